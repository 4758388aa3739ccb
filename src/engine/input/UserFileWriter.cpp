/*
 * Writes a file the player keeps on a second thread through WriteUserFile. Start copies the path
 * and starts a thread that waits while m_bHeld is true, then writes m_Bytes and sets the state to
 * over. TakeResult hands back the outcome only once the state is over, and resets the state to
 * idle.
 */
#include "engine/input/UserFileWriter.h"

#include <cstdio>

#include "engine/input/KeyRecorder.h"
#include "platform/win/Sync.h"

CUserFileWriter::~CUserFileWriter()
{
    // Releasing first keeps destruction from blocking on a thread still held.
    Wait();
}

int CUserFileWriter::Start(const char* pszPath)
{
    // A second Start while one is under way gets 0.
    if (IsStarted()) {
        return 0;
    }
    snprintf(m_szPath, sizeof(m_szPath), "%s", pszPath ? pszPath : "");
    m_nState.store(STATE_WRITING, std::memory_order_release);
    // The thread is made by this one, so it writes as this one may (a thread's rights are its own).
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadProc, this, 0, nullptr));
    // Without a thread, the write runs here, so the state still reaches over.
    if (!m_hThread) {
        Write();
    }
    return 1;
}

unsigned CUserFileWriter::ThreadProc(void* pArg)
{
    CUserFileWriter* pWriter = static_cast<CUserFileWriter*>(pArg);
    pWriter->m_bHeld.wait(true);
    pWriter->Write();
    return 0;
}

void CUserFileWriter::Write()
{
    // Both results are stored before the release store, so an acquire load that sees STATE_OVER
    // also sees them.
    m_bWritten = WriteUserFile(m_szPath, m_Bytes.data(), static_cast<uint32_t>(m_Bytes.size()), &m_nWhy);
    m_nState.store(STATE_OVER, std::memory_order_release);
}

int CUserFileWriter::TakeResult(int* pbWritten, int* pnWhy)
{
    if (m_nState.load(std::memory_order_acquire) != STATE_OVER) {
        return 0;
    }
    Join();
    if (pbWritten) {
        *pbWritten = m_bWritten;
    }
    if (pnWhy) {
        *pnWhy = m_nWhy;
    }
    m_nState.store(STATE_IDLE, std::memory_order_release);
    return 1;
}

void CUserFileWriter::Wait()
{
    LetGo();
    Join();
}

void CUserFileWriter::LetGo()
{
    m_bHeld.store(false);
    m_bHeld.notify_all();
}

void CUserFileWriter::Join()
{
    if (!m_hThread) {
        return;
    }
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}
