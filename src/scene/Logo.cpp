/*
 * Runs the start-up sequence as a state machine advanced by one Update per tick. Load must come
 * first: it makes the bar, the caution picture and a full-screen white plane. StartCaution or
 * StartBar picks the entry, Update moves between states, and Draw and DrawFade paint each tick.
 * Every timed pause goes through STATE_WAIT, which holds a start time, a length and the state to
 * take when the time is up.
 */
#include "scene/Logo.h"

#include "engine/input/Input.h"
#include "engine/base/Param.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/frame/WinMain.h"
#include "scene/Game.h"
#include "scene/Opening.h"
#include "scene/SceneTime.h"

int CLogo::Load(IDirect3DDevice7* lpDevice)
{
    // Releasing first lets a second Load start from nothing instead of keeping surfaces from the
    // last one.
    Release();
    m_Fader.Init();
    if (!m_Bar.Load(lpDevice) || !m_Caution.LoadFromFile(lpDevice, CAUTION_PICTURE, nullptr, MEM_VIDEO)) {
        return 0;
    }
    if (!m_White.Attach(CreateDevicePlaneSurface(lpDevice, SCREEN_WIDTH, SCREEN_HEIGHT, MEM_VIDEO))) {
        return 0;
    }
    // The plane is filled white once here, and the fill's result becomes Load's result.
    return m_White.FillColor(1.0f, 1.0f, 1.0f);
}

void CLogo::Release()
{
    m_Bar.Release();
    m_Caution.Release();
    m_White.Release();
}

void CLogo::StartFade(int nKind)
{
    m_Fader.SetKind(nKind);
    m_Fader.SetSpeed(kFadeStep);
    m_Fader.Start();
}

void CLogo::StartCaution()
{
    m_Fader.Init();
    StartFade(CFadePlane::KIND_IN_WHITE);
    m_nState = STATE_CAUTION_IN;
}

void CLogo::StartBar()
{
    m_Fader.Init();
    m_Fader.Stop();
    m_Bar.Reset();
    Wait(BAR_DELAY_MS, STATE_BAR);
}

void CLogo::Wait(int nMs, int nNext)
{
    m_dwWait = (DWORD)nMs;
    // The start time taken here is what HasPassed in Update measures the length against.
    m_dwWaitStart = SceneNow();
    m_nNextState = nNext;
    m_nState = STATE_WAIT;
}

// The pause's tick count is the same however long the reading takes: the game's loading thread reads
// the opening through the pause, and its end waits for the thread. Without the game it is read at
// the end, on this thread.
bool CLogo::IsOpeningPlayed() const
{
    return m_pOpening && GetParamInt("PLAY_OPENING", 0, 1);
}

void CLogo::StartOpeningLoad()
{
    if (m_pGame && IsOpeningPlayed()) {
        m_pGame->StartOpeningLoad();
    }
}

void CLogo::FinishOpeningLoad()
{
    // Without the game, the opening is read here on this thread, replacing any script loaded
    // before.
    if (!IsOpeningPlayed()) {
        return;
    }
    if (m_pGame) {
        m_pGame->FinishOpeningLoad();
        return;
    }
    m_pOpening->Unload();
    m_pOpening->Load(g_lpD3DDevice, OPENING_FOLDER);
}

// Any key of the game, any joystick button, or Enter.
bool CLogo::IsInput() const
{
    return CInputState::IsAnyInput() || CInputState::IsAnyJoyButton() || GetAsyncKeyState(VK_RETURN) < 0;
}

void CLogo::Update()
{
    switch (m_nState) {
    case STATE_CAUTION_IN:
        if (m_Fader.IsDone()) {
            // The wait is set before LoadAll runs, so its start time is taken before the load and
            // not after it.
            Wait(CAUTION_MS, STATE_CAUTION_WAIT);
            // The pictures and settings every later scene needs are read behind the caution screen.
            if (m_pGame) {
                m_pGame->LoadAll(g_lpD3DDevice);
            }
        }
        m_Fader.Update();
        break;
    case STATE_WAIT:
        if (HasPassed(m_dwWaitStart, m_dwWait)) {
            // Only the bar and the opening load need a start action here; any other next state
            // simply takes over.
            m_nState = m_nNextState;
            if (m_nState == STATE_BAR) {
                m_Bar.Start();
            } else if (m_nState == STATE_OPENING_LOAD) {
                // For example, the bar ends, a 1000 ms wait follows, then this state starts the
                // opening load and gives it another 1000 ms before it is finished and the fade to
                // white begins.
                m_dwDelayStart = SceneNow();
                m_dwDelay = OPENING_DELAY_MS;
                StartOpeningLoad();
            }
        }
        break;
    case STATE_CAUTION_WAIT:
        if (IsInput()) {
            StartFade(CFadePlane::KIND_OUT_WHITE);
            m_nState = STATE_CAUTION_OUT;
        }
        break;
    case STATE_CAUTION_OUT:
        m_Fader.Update();
        if (m_Fader.IsDone()) {
            // A zero-length wait sends the bar through the same path StartBar uses.
            Wait(0, STATE_BAR);
        }
        break;
    case STATE_BAR:
        m_Bar.Update();
        if (m_Bar.GetState() == CBriskoBar::STATE_DONE) {
            Wait(AFTER_BAR_MS, STATE_OPENING_LOAD);
        }
        break;
    case STATE_OPENING_LOAD:
        if (HasPassed(m_dwDelayStart, m_dwDelay)) {
            FinishOpeningLoad();
            StartFade(CFadePlane::KIND_OUT_WHITE);
            m_nState = STATE_FADE_OUT;
        }
        break;
    case STATE_FADE_OUT:
        m_Fader.Update();
        if (m_Fader.IsDone()) {
            m_nState = STATE_FINISHED;
        }
        break;
    default:
        break;
    }
}

void CLogo::Draw(IDirectDrawSurface7* lpDest)
{
    // Once the sequence has finished, nothing is drawn.
    if (m_nState == STATE_FINISHED || !lpDest) {
        return;
    }
    if (m_White.GetSurface()) {
        lpDest->Blt(nullptr, m_White.GetSurface(), nullptr, DDBLT_WAIT, nullptr);
    }
    // The caution picture also covers the wait that leads into the caution wait, so it shows from
    // the fade-in until the fade-out.
    const bool bCaution = m_nState == STATE_CAUTION_IN || m_nState == STATE_CAUTION_OUT ||
                          m_nState == STATE_CAUTION_WAIT ||
                          (m_nState == STATE_WAIT && m_nNextState == STATE_CAUTION_WAIT);
    // The bar is drawn in every wait, including the one before the caution wait, but there the
    // caution picture is blitted after it and covers the whole screen.
    const bool bBar = m_nState == STATE_BAR || m_nState == STATE_OPENING_LOAD || m_nState == STATE_FADE_OUT ||
                      m_nState == STATE_WAIT;
    if (bBar) {
        m_Bar.Draw(lpDest);
    }
    if (bCaution && m_Caution.GetSurface()) {
        lpDest->Blt(nullptr, m_Caution.GetSurface(), nullptr, DDBLT_WAIT, nullptr);
    }
}

void CLogo::DrawFade(IDirect3DDevice7* lpDevice)
{
    // The fade is drawn through the 3D device, and only while it is still running.
    if (!m_Fader.IsDone()) {
        m_Fader.Draw(lpDevice);
    }
}
