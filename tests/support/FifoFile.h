// A FIFO in place of a data file, for the tests that the game never waits on one. Should a read
// wait on it after all, a guard thread opens the other end after a generous minute and closes it
// again, which ends the wait: the test then fails on what it read instead of hanging.
#pragma once
#include <condition_variable>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class CFifoFile {
public:
    explicit CFifoFile(const std::string& strPath) : m_strPath(strPath)
    {
        std::filesystem::path p(strPath);
        if (p.has_parent_path())
            std::filesystem::create_directories(p.parent_path());
        m_bMade = ::mkfifo(strPath.c_str(), 0600) == 0;
        m_Guard = std::thread([this] { Guard(); });
    }
    ~CFifoFile()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_bDone = true;
        }
        m_Done.notify_all();
        m_Guard.join();
        ::unlink(m_strPath.c_str());
    }
    CFifoFile(const CFifoFile&) = delete;
    CFifoFile& operator=(const CFifoFile&) = delete;
    bool IsMade() const { return m_bMade; }

private:
    void Guard()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (m_Done.wait_for(lock, std::chrono::seconds(60), [this] { return m_bDone; }))
            return;
        // A reader waits in open() or read(): an open writer that closes at once lets it go on.
        while (!m_Done.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_bDone; })) {
            const int fd = ::open(m_strPath.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }

    std::string m_strPath;
    bool m_bMade = false;
    std::mutex m_Lock;
    std::condition_variable m_Done;
    bool m_bDone = false;
    std::thread m_Guard;
};
