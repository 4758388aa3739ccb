/*
 * Tests for CFlashable, the timed flash state. They run on the CAppTimer frame clock, so elapsed
 * time moves only through FrameTick or through a start time set by hand. Each test resets the
 * flash, starts it and checks IsFlashing against the 20 ms duration.
 */
#include <gtest/gtest.h>

#include "engine/motion/AppTimer.h"
#include "engine/frame/WinMain.h"
#include "stage/Flashable.h"

namespace {

class FlashableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CAppTimer::ResetFrameClock();
        CAppTimer::SetClock(CAppTimer::CLOCK_FRAME);
        CAppTimer::Reset(0);
        // Ten ticks put the clock far enough past zero that start times such as now - 21 do not
        // wrap below zero as DWORDs.
        for (int i = 0; i < 10; i++)
            CAppTimer::FrameTick();
    }
};

} // namespace

TEST_F(FlashableTest, DefaultFlashTimeIsTwentyMilliseconds)
{
    CFlashable f;
    f.Reset();
    EXPECT_EQ(f.m_dwDuration, 20u);
    EXPECT_EQ(g_nObjFlashTime, 20);
}

TEST_F(FlashableTest, ElapsedEqualToTheDurationStillFlashesOneMoreEndsIt)
{
    CFlashable f;
    f.Reset();
    f.Start();
    DWORD now = CAppTimer::GetElapsed(0);
    // The end test is strict. With 20 ms elapsed, Update returns 20 and the flash stays on. Only
    // at 21 ms does it stop, clearing m_bFlashing and setting m_bExpired.
    f.m_dwStartTime = now - 20;
    EXPECT_EQ(f.Update(), 20u);
    EXPECT_TRUE(f.IsFlashing());
    f.m_dwStartTime = now - 21;
    f.Update();
    EXPECT_FALSE(f.IsFlashing());
    EXPECT_EQ(f.m_bFlashing, 0);
    EXPECT_EQ(f.m_bExpired, 1);
}

TEST_F(FlashableTest, FlashEndsOnTheFrameClock)
{
    CFlashable f;
    f.Reset();
    f.Start();
    CAppTimer::FrameTick();  // 16.67 ms
    f.Update();
    EXPECT_TRUE(f.IsFlashing());
    // Two ticks give about 33 ms, past the 20 ms duration, while one tick (about 17 ms) is not.
    CAppTimer::FrameTick();  // 33 ms
    f.Update();
    EXPECT_FALSE(f.IsFlashing());
}

TEST_F(FlashableTest, ResetWhileFlashingDoesNotLeaveTheFlashOn)
{
    CFlashable f;
    f.Reset();
    f.Start();
    f.Reset();
    EXPECT_FALSE(f.IsFlashing());
    f.Start();
    EXPECT_TRUE(f.IsFlashing());
    f.Stop();
    EXPECT_FALSE(f.IsFlashing());
    EXPECT_EQ(f.m_bFlashing, 0);
}
