/*
 * Prepares and releases the shared setup for the screen tests: the device, generated data, params,
 * key map, the frame clock with every timer resumed and reset, the system indexes and, when it
 * starts, sound. TearDown releases these in near reverse order and frees sound only if m_bSound
 * was set.
 */
#include "player/ScreenFixture.h"

#include "engine/picture/BmpIndex.h"
#include "engine/input/KeyRecorder.h"
#include "engine/sound/PCMManagerTask.h"
#include "engine/base/Param.h"
#include "engine/widget/ShowableSet.h"
#include "engine/sound/Sound.h"
#include "pack/teskFile.h"
#include "support/GeneratedData.h"

void CScreenFixture::SetUp()
{
    CDeviceFixture::SetUp();
    LinkGeneratedData();
    CFile reset(1);
    ClearParams();
    CKeyRecorder::InitKeyMap();
    CAppTimer::SetClock(CAppTimer::CLOCK_FRAME);
    CAppTimer::ResetFrameClock();
    for (int i = 0; i < CAppTimer::TIMER_COUNT; i++)
        CAppTimer::Resume(i);
    CAppTimer::ResetAll();
    ASSERT_EQ(LoadSystemIndexes(g_lpD3DDevice), 1);
    // Sound is optional; if InitSound fails, m_bSound stays false and the sound helpers are
    // skipped.
    if (InitSound(nullptr) == 1) {
        g_PCMManagerTask.Init();
        m_bSound = true;
    }
}

void CScreenFixture::TearDown()
{
    CScrollableSet::Clear();
    if (m_bSound) {
        g_PCMManagerTask.Release();
        ReleaseSound();
    }
    ReleaseSystemIndexes();
    CKeyRecorder::ClearKeyMap();
    ClearParams();
    CDeviceFixture::TearDown();
}

int CScreenFixture::WasPlayed(const char* pszPath)
{
    const int nSlot = m_bSound ? g_PCMManagerTask.FindSystemSlot(pszPath) : -1;
    // A slot of -1 (no sound or no such path) gives -1; otherwise the result is 1 when the slot is
    // requested and 0 when it is not.
    return nSlot < 0 ? -1 : g_PCMManagerTask.GetState(PCM_BANK_SYSTEM, nSlot) == PCM_STATE_REQUESTED;
}

void CScreenFixture::ClearSounds()
{
    if (m_bSound)
        g_PCMManagerTask.Update();
}

int CScreenFixture::CountBack(int x0, int y0, int x1, int y1, WORD wColor)
{
    int n = 0;
    // The rectangle is half-open, so (0, 0, 640, 480) checks exactly 640 * 480 pixels, and x1 <=
    // x0 counts nothing.
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            n += BackPixel(x, y) == wColor;
    return n;
}
