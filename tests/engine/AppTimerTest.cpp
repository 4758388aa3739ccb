/*
 * Tests CAppTimer, a set of indexed timers that read either a frame clock or the host's real
 * clock. The frame clock moves 16.666 ms on each FrameTick, summed in single precision and read
 * truncated. ClockOnlyHost stands in for the host, so real time moves only when a test adds to
 * m_dwNow. The fixture installs that host before resetting the frame clock and every timer, and it
 * restores the previous host afterwards. The cases cover accumulation, elapsed time on each clock,
 * pausing, wrap-round, clock switches, indices out of range and restarts of the frame clock.
 */
#include <gtest/gtest.h>
#include "engine/motion/AppTimer.h"
#include "platform/host/Host.h"
#include "platform/win/Win.h"

namespace {

// Only the clock of a host matters to the timers: a counter the test moves by hand.
class ClockOnlyHost : public IHost {
public:
    // Starting at 1000 rather than 0 lets a test tell a real reading from an untouched zero;
    // timers reset in SetUp record 1000.
    uint32_t m_dwNow = 1000;

    bool CreateMainWindow(const char*, const char*, int, int, int, int, bool) override { return false; }
    void ShowMainWindow() override {}
    void RaiseMainWindow() override {}
    void DestroyMainWindow() override {}
    bool HasMainWindow() const override { return false; }
    // The comma operator stores both sizes in one statement.
    void GetScreenSize(int* pW, int* pH) override { *pW = 1024, *pH = 768; }
    void ShowCursor(bool) override {}
    bool PollEvent(HOSTEVENT*) override { return false; }
    void WaitEvent(uint32_t) override {}
    bool IsKeyDown(int) override { return false; }
    uint32_t NowMs() override { return m_dwNow; }
    // A sleep advances the counter at once, so waiting costs no real time.
    void SleepMs(uint32_t dwMs) override { m_dwNow += dwMs; }
    bool Present(const uint16_t*, int, int, int) override { return true; }
    void MessageBox(const char*, const char*) override {}
    void FrameTick() override {}
};

class AppTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old host is kept for TearDown. SetHost comes before ResetAll so the timers take
        // their real start from this counter.
        m_pOldHost = GetHost();
        SetHost(&m_host);
        CAppTimer::ResetFrameClock();
        for (int i = 0; i < CAppTimer::TIMER_COUNT; i++) {
            CAppTimer::Resume(i);
        }
        CAppTimer::SetClock(CAppTimer::CLOCK_FRAME);
        CAppTimer::ResetAll();
    }
    void TearDown() override { SetHost(m_pOldHost); }

    static void Frames(int n)
    {
        for (int i = 0; i < n; i++) {
            CAppTimer::FrameTick();
        }
    }

    ClockOnlyHost m_host;
    IHost* m_pOldHost = nullptr;
};

}  // namespace

TEST_F(AppTimerTest, FrameClockAccumulatesPointSixSixSixInSinglePrecision)
{
    EXPECT_EQ(CAppTimer::GetFrameClock(), 0u);
    Frames(1);
    EXPECT_EQ(CAppTimer::GetFrameClock(), 16u);
    Frames(2);
    EXPECT_EQ(CAppTimer::GetFrameClock(), 49u);  // 48 + trunc(1.998)
    Frames(57);
    EXPECT_EQ(CAppTimer::GetFrameClock(), 999u);  // two thirds would give 1000
    // After 1000 and 3600 frames the float sum stays below the exact 16666 and 60000 ms.
    Frames(940);
    EXPECT_EQ(CAppTimer::GetFrameClock(), 16665u);
    Frames(2600);
    EXPECT_EQ(CAppTimer::GetFrameClock(), 59997u);
}

TEST_F(AppTimerTest, ElapsedOnBothClocksFromReset)
{
    // Timer 3 is reset after 10 frames and 250 ms, then runs 3 frames and 40 ms.
    Frames(10);
    m_host.m_dwNow += 250;
    CAppTimer::Reset(3);
    Frames(3);
    m_host.m_dwNow += 40;
    EXPECT_EQ(CAppTimer::GetElapsedOn(3, CAppTimer::CLOCK_REAL), 40u);
    // 13 frames read 208 + trunc(8.658) = 216, 10 frames read 160 + trunc(6.66) = 166.
    EXPECT_EQ(CAppTimer::GetElapsedOn(3, CAppTimer::CLOCK_FRAME), 50u);
    EXPECT_EQ(CAppTimer::GetElapsed(3), 50u);
    // Timer 0 was reset at 0 frames and 1000 ms.
    EXPECT_EQ(CAppTimer::GetElapsed(0), 216u);
    // 250 + 40 ms have passed on the host counter since SetUp.
    EXPECT_EQ(CAppTimer::GetElapsedOn(0, CAppTimer::CLOCK_REAL), 290u);
}

TEST_F(AppTimerTest, PauseFreezesAndResumeContinuesWithoutJump)
{
    // Six frames read 99.996, which truncates to 99, and 100 ms pass before the pause.
    Frames(6);
    m_host.m_dwNow += 100;
    CAppTimer::Pause(0);
    EXPECT_EQ(CAppTimer::IsPaused(0), 1);
    const DWORD dwFrame = CAppTimer::GetElapsed(0);
    const DWORD dwReal = CAppTimer::GetElapsedOn(0, CAppTimer::CLOCK_REAL);
    EXPECT_EQ(dwFrame, 99u);
    EXPECT_EQ(dwReal, 100u);

    Frames(30);
    m_host.m_dwNow += 5000;
    EXPECT_EQ(CAppTimer::GetElapsed(0), dwFrame);
    EXPECT_EQ(CAppTimer::GetElapsedOn(0, CAppTimer::CLOCK_FRAME), dwFrame);
    EXPECT_EQ(CAppTimer::GetElapsedOn(0, CAppTimer::CLOCK_REAL), dwReal);

    // A second pause keeps the first frozen value.
    CAppTimer::Pause(0);
    // The resume carries on from the frozen readings, so the 30 frames and 5000 ms spent paused
    // are never counted.
    CAppTimer::Resume(0);
    EXPECT_EQ(CAppTimer::IsPaused(0), 0);
    EXPECT_EQ(CAppTimer::GetElapsed(0), dwFrame);
    EXPECT_EQ(CAppTimer::GetElapsedOn(0, CAppTimer::CLOCK_REAL), dwReal);
    m_host.m_dwNow += 7;
    EXPECT_EQ(CAppTimer::GetElapsedOn(0, CAppTimer::CLOCK_REAL), dwReal + 7);

    // Resuming a running timer changes nothing; other timers never paused.
    CAppTimer::Resume(0);
    EXPECT_EQ(CAppTimer::GetElapsedOn(0, CAppTimer::CLOCK_REAL), dwReal + 7);
    EXPECT_EQ(CAppTimer::IsPaused(1), 0);
    // Timer 1 saw all the real time: 100 + 5000 + 7 = 5107 ms.
    EXPECT_EQ(CAppTimer::GetElapsedOn(1, CAppTimer::CLOCK_REAL), 5107u);
}

TEST_F(AppTimerTest, RealClockWrapKeepsTheSpan)
{
    // Unsigned subtraction keeps the span across the wrap: 0x20 - 0xFFFFFFF0 is 0x30 modulo 2^32.
    m_host.m_dwNow = 0xFFFFFFF0u;
    CAppTimer::Reset(2);
    m_host.m_dwNow = 0x20;
    EXPECT_EQ(CAppTimer::GetElapsedOn(2, CAppTimer::CLOCK_REAL), 0x30u);
}

TEST_F(AppTimerTest, SetClockCarriesElapsedValuesOver)
{
    // The switch to the real clock keeps the frame reading of 999 rather than the 1234 ms that
    // really passed. The switch back keeps 1009. One frame then adds 17, because the clock goes
    // from 999.96 to 1016.6 and the readings truncate from 999 to 1016.
    Frames(60);
    m_host.m_dwNow += 1234;
    CAppTimer::SetClock(CAppTimer::CLOCK_REAL);
    EXPECT_EQ(CAppTimer::GetElapsed(0), 999u);
    m_host.m_dwNow += 10;
    EXPECT_EQ(CAppTimer::GetElapsed(0), 1009u);
    CAppTimer::SetClock(CAppTimer::CLOCK_FRAME);
    EXPECT_EQ(CAppTimer::GetElapsed(0), 1009u);
    Frames(1);
    EXPECT_EQ(CAppTimer::GetElapsed(0), 1026u);
}

TEST_F(AppTimerTest, BadIndicesAreHarmless)
{
    // Indices -1 and 10 and clock 2 lie outside the ranges, so calls with them do nothing and
    // reads give 0.
    CAppTimer::Pause(-1);
    CAppTimer::Pause(10);
    CAppTimer::Reset(10);
    EXPECT_EQ(CAppTimer::IsPaused(10), 0);
    EXPECT_EQ(CAppTimer::GetElapsed(-1), 0u);
    EXPECT_EQ(CAppTimer::GetElapsedOn(0, 2), 0u);
}

TEST_F(AppTimerTest, RestartedFrameClockKeepsReadingsAndRepeatsItsSteps)
{
    // Two histories of different length before the restart: afterwards both step alike.
    for (int nBefore : {1, 1234}) {
        CAppTimer::ResetFrameClock();
        CAppTimer::ResetAll();
        Frames(nBefore);
        CAppTimer::Reset(2);
        Frames(2);
        CAppTimer::Pause(4);
        const DWORD dw0 = CAppTimer::GetElapsed(0), dw2 = CAppTimer::GetElapsed(2), dw4 = CAppTimer::GetElapsed(4);
        // The restart sets the frame clock to 0 and keeps each timer's reading. After it, three
        // frames add 49, as they do from a fresh clock, however long the clock ran before. The
        // paused timer 4 gains nothing until its resume.
        CAppTimer::RestartFrameClock();
        EXPECT_EQ(CAppTimer::GetFrameClock(), 0u);
        EXPECT_EQ(CAppTimer::GetElapsed(0), dw0);
        EXPECT_EQ(CAppTimer::GetElapsed(2), dw2);
        EXPECT_EQ(CAppTimer::GetElapsed(4), dw4);
        Frames(3);
        EXPECT_EQ(CAppTimer::GetElapsed(2), dw2 + 49u) << nBefore;
        EXPECT_EQ(CAppTimer::GetElapsed(4), dw4);
        CAppTimer::Resume(4);
        Frames(57);
        EXPECT_EQ(CAppTimer::GetElapsed(4), dw4 + 999u - 49u);  // the clock at 60 passes less at 3
    }
}
