// A file the player keeps, written on a thread of its own: the write syncs the file and its folder
// to the disk, which takes 10 to 600 ms of a real disk, and the game's ticks must not wait for it.
// The owner fills the bytes, starts the write, and asks once a tick whether it is over; the thread
// touches nothing but the bytes, the path and the result, and nothing else touches those while it
// runs. A write is never given up: waiting for it (at the end of the program) lets it finish.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/win/WinTypes.h"
#include "rvm/rvm_stl.h"

class CUserFileWriter {
public:
    CUserFileWriter() = default;
    // Waits for a write under way.
    ~CUserFileWriter();
    CUserFileWriter(const CUserFileWriter&) = delete;
    CUserFileWriter& operator=(const CUserFileWriter&) = delete;

    // The bytes of the next write, for the owner to fill while none is started. Kept from one
    // write to the next, so that a save allocates only when it outgrows the one before.
    rvm::vector<uint8_t>& GetBytes() { return m_Bytes; }
    // Writes the bytes to the path as WriteUserFile does, on a thread started for it (here, at
    // once, when none can be made). 0 when one is started already.
    int Start(const char* pszPath);
    // From Start until its result is taken.
    int IsStarted() const { return m_nState.load(std::memory_order_acquire) != STATE_IDLE; }
    // Once the write is over: 1 with whether the file was written and why not (USERFILE_*), and
    // the writer takes the next write. 0 while none is over.
    int TakeResult(int* pbWritten, int* pnWhy);
    // Returns once no write is under way; a held one is let go first.
    void Wait();
    // For tests that look at the game while a write is under way: a held writer begins no write
    // until it is let go or waited for.
    void Hold() { m_bHeld.store(true); }
    void LetGo();

private:
    enum { STATE_IDLE, STATE_WRITING, STATE_OVER };

    static unsigned ThreadProc(void* pArg);
    void Write();
    void Join();

    rvm::vector<uint8_t> m_Bytes;
    char m_szPath[MAX_PATH] = {};
    int m_bWritten = 0;
    int m_nWhy = 0;
    HANDLE m_hThread = nullptr;
    std::atomic<int> m_nState{STATE_IDLE};
    std::atomic<bool> m_bHeld{false};
};
