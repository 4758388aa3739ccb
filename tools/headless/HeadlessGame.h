// The game as headless runs drive it. The loading thread works in real time while the fake clock
// runs ticks as fast as they come, so the ticks a load takes would depend on the machine: the first
// loading frame, once drawn, waits (in real time) for the load, and the pass that finds it done is
// always the next loading pass, which makes a run's ticks, key script, shots and clock readings
// repeat exactly. On the real clock a load takes the ticks it takes, as in the window.
#pragma once
#include <time.h>

#include <chrono>
#include <thread>

#include "engine/frame/GameFrame.h"
#include "engine/frame/WinMain.h"
#include "platform/host/HostHeadless.h"
#include "platform/win/Win.h"
#include "scene/Game.h"

class CHeadlessGame : public CGame {
public:
    // The wait comes after the pass, so the loading picture is on the screen while the run waits.
    // A load entered outside a render pass (the debug start enters it in Init) would meet its end
    // check in its first pass, before any wait: a load quicker than the way to that pass (a busy
    // machine that holds the frame loop back) would end there, two ticks before one that outlasts
    // it. Its first pass is drawn without the check, so every load ends in its second pass.
    void Render(IDirectDrawSurface7* lpDest, IDirect3DDevice7* lpDevice) override
    {
        if (m_bWaitForLoads && GetState() == STATE_LOADING && !m_bLoadingShown)
            DrawScene(lpDest, lpDevice);
        else
            CGame::Render(lpDest, lpDevice);
        m_bLoadingShown = GetState() == STATE_LOADING;
        // The opening is read on the loading thread through the logo's second-long pause and taken at
        // its end: the pass that starts the reading waits for it, as the pause would in a window, so
        // that the pause's ticks run beside no load and its end never waits.
        if ((m_bLoadingShown || IsOpeningLoading()) && m_bWaitForLoads && !IsLoadDone()) {
            const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            const double fCpuStart = ThreadCpuMs();
            for (int nWaited = 0; !IsLoadDone() && nWaited < kMaxLoadWaitMs; nWaited++)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            NoteWait(start, fCpuStart);
        }
        if (m_bWaitForWrites && GetFileWriter().IsStarted()) {
            const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
            const double fCpuStart = ThreadCpuMs();
            GetFileWriter().Wait();
            NoteWait(start, fCpuStart);
        }
    }

    // A game run again starts with nothing on the screen.
    bool Init(IDirect3DDevice7* lpDevice) override
    {
        m_bLoadingShown = false;
        return CGame::Init(lpDevice);
    }

    // The real time spent waiting for loads and writes so far, which a timing of the game's own work
    // leaves out.
    std::chrono::steady_clock::duration GetLoadWait() const { return m_LoadWait; }
    // The same waits on this thread's CPU clock, in ms: the wake-ups of the polls, a few ms a load.
    double GetLoadWaitCpuMs() const { return m_fLoadWaitCpuMs; }

    static double ThreadCpuMs()
    {
        timespec ts = {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
    }

    bool m_bWaitForLoads = true;
    // A replay the list saves, and the settings their screen saves, are written in real time as
    // well: the pass that starts the write waits for it, so that the list always says saved (or why
    // not), and the settings screen leaves or says why not, on the next pass.
    bool m_bWaitForWrites = true;

private:
    void NoteWait(std::chrono::steady_clock::time_point start, double fCpuStart)
    {
        m_LoadWait += std::chrono::steady_clock::now() - start;
        m_fLoadWaitCpuMs += ThreadCpuMs() - fCpuStart;
    }

    static constexpr int kMaxLoadWaitMs = 60000;
    // The last pass ended in the loading state: its picture is on the screen.
    bool m_bLoadingShown = false;
    std::chrono::steady_clock::duration m_LoadWait{};
    double m_fLoadWaitCpuMs = 0.0;
};

// The whole program in this process on the host, start-up to shutdown, closed at tick nCloseTick
// unless it ends before: the program's exit status.
inline int RunOnHost(CHostHeadless& host, IGameFrame& game, uint32_t nCloseTick)
{
    HOSTSCRIPTCMD close = {};
    close.nTick = nCloseTick;
    close.op = HSOP_CLOSE;
    host.Schedule(close);
    SetHost(&host);
    ResetWindowSystem();
    SetGameFrame(&game);
    const int nResult = RunApplication(nullptr, SW_SHOWNORMAL);
    SetGameFrame(nullptr);
    ResetWindowSystem();
    SetHost(nullptr);
    return nResult;
}
