/*
 * Drives the game-over screen as a state machine that Update advances: the shutters close, a
 * 500-ms wait passes, the view fades to black and, when interactive, back in with music, another
 * wait passes, and then three SLIDING_MOVEINFO records carry the game-over picture and the two
 * choices in. Once every slide has stopped and SetRunning has turned the menu on, the choice items
 * appear and Up, Down and Z pick one. Draw layers shutters, fade, slides and items in that order.
 */
#include "player/GameOver.h"

#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/sound/Sound.h"
#include "player/HudDraw.h"
#include "platform/win/Win.h"

namespace {

const char kIndex[] = "SystemIndex.txt";
const char kShutterClose[] = ".\\GameData\\System\\SeShutterClose.wav";
const char kMusic[] = ".\\GameData\\System\\BgmGameOver.wav";
const char kVoice[] = ".\\GameData\\System\\CvGameOver.wav";
const char* const kShutterFile[2] = {".\\GameData\\System\\GameOver1.bmp", ".\\GameData\\System\\GameOver2.bmp"};

// The shutter travel grows by the current speed on each update, which starts at 25 and is stepped
// by kShutterStep, until it reaches kShutterClosed.
const float kShutterSpeed = 25.0f;
const float kShutterStep = -0.9765625f;
const float kShutterClosed = 320.0f;
const float kGravity = 1.0f;
// A landing reverses the falling speed and halves it: a landing at 12 px per update bounces up at
// 6.
const float kBounce = -0.5f;
const float kFadeStep = 0.03f;

struct ITEMDEF {
    const char* pszNormal;
    const char* pszSelected;
    float x, y;
};

// Items 3 to 6 are made as the pause menu makes them, though this screen never shows them.
const ITEMDEF kItems[GAMEOVER_ITEM_NUM] = {
    {nullptr, nullptr, 0.0f, 0.0f},
    {"ChallengeAgain1.bmp", "ChallengeAgain2.bmp", 319.0f, 268.0f},
    {"ReturnToTitle1.bmp", "ReturnToTitle2.bmp", 319.0f, 316.0f},
    {"Really.bmp", nullptr, 320.0f, 213.0f},
    {"Really.bmp", nullptr, 262.0f, 264.0f},
    {"Really.bmp", nullptr, 376.0f, 263.0f},
    {nullptr, nullptr, 318.0f, 260.0f},
};
// The last item is a 17 x 17 cell cut from the top-left of Really.bmp.
const RECT kMarkRect = {0, 0, 17, 17};

const char* const kSlideRegion[GAMEOVER_SLIDE_NUM] = {"GameOver.bmp", "ChallengeAgain1.bmp", "ReturnToTitle1.bmp"};

struct SLIDEDEF {
    float x, y;
    float fSpeed;
    float fTargetX;
    float fGroundY;
};

// Each row holds start x, start y, sideways speed, target x and ground y: the game-over picture
// enters from the right at -15, the two choices from the left at 15.
const SLIDEDEF kSlides[GAMEOVER_SLIDE_NUM] = {
    {640.0f, -70.0f, -15.0f, 30.0f, 30.0f},
    {-200.0f, 262.0f, 15.0f, 417.0f, 362.0f},
    {-200.0f, 310.0f, 15.0f, 417.0f, 410.0f},
};

} // namespace

// ---- SLIDING_MOVEINFO -----------------------------------------------------------------------------

SLIDING_MOVEINFO::SLIDING_MOVEINFO(const D3DVECTOR& vStart, float fSpeed, float fTargetX, float fGroundY)
    : m_vStart(vStart), m_fStartSpeed(fSpeed), m_fTargetX(fTargetX), m_fGroundY(fGroundY)
{
    Reset();
}

void SLIDING_MOVEINFO::Reset()
{
    m_vPos = m_vStart;
    m_Horizontal.Set(m_fStartSpeed, 0.0f, 0.0f, 0.0f, 0);
    m_Vertical.Set(0.0f, kGravity, 0.0f, 0.0f, 0);
    m_nPhase = PHASE_FALL;
}

void SLIDING_MOVEINFO::StartBraking()
{
    const float v = m_Horizontal.fValue;
    const float d = std::fabs(m_fTargetX - m_vPos.x);
    // Already there (or no speed to brake): stop on the spot rather than divide by nothing.
    if (d < 0.5f || v == 0.0f) {
        m_vPos.x = m_fTargetX;
        m_Horizontal.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
        m_Horizontal.nReached = 1;
        return;
    }
    // Braking at v*v/(2d) is the even deceleration that takes speed v to zero over distance d,
    // applied against the direction of travel: at 15 px per update with 45 px left, the rate is
    // 2.5.
    const float fBrake = v * v / (2.0f * d);
    if (v > 0.0f) {
        m_Horizontal.Set(v, -fBrake, 0.0f, v, 1);
    } else {
        m_Horizontal.Set(v, fBrake, v, 0.0f, 1);
    }
}

void SLIDING_MOVEINFO::Update()
{
    // The position moves by the current speeds before Step changes them, so the first update moves
    // by the start speed alone.
    m_vPos.x += m_Horizontal.fValue;
    m_vPos.y += m_Vertical.fValue;
    m_Horizontal.Step();
    m_Vertical.Step();
    const bool bRight = m_fStartSpeed > 0.0f;
    // x never passes the target in the start direction, so a slide that reaches it while still
    // falling waits there, and StartBraking then finds d under 0.5.
    if (bRight ? m_vPos.x > m_fTargetX : m_vPos.x < m_fTargetX) {
        m_vPos.x = m_fTargetX;
    }
    // The first landing bounces; the second stops vertical motion and begins braking.
    if (m_nPhase == PHASE_FALL && m_vPos.y >= m_fGroundY) {
        m_vPos.y = m_fGroundY;
        m_Vertical.fValue *= kBounce;
        m_nPhase = PHASE_BOUNCE;
    } else if (m_nPhase == PHASE_BOUNCE && m_vPos.y >= m_fGroundY) {
        m_vPos.y = m_fGroundY;
        m_Vertical.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
        StartBraking();
        m_nPhase = PHASE_SLIDE;
    }
    // Once braking reports the target reached, which is also what IsFinished reads, x is pinned to
    // it.
    if (m_Horizontal.nReached) {
        m_vPos.x = m_fTargetX;
    }
}

// ---- CGameOver ------------------------------------------------------------------------------------

CGameOver::CGameOver()
{
    for (int i = 0; i < GAMEOVER_SLIDE_NUM; i++) {
        const SLIDEDEF& d = kSlides[i];
        m_Slide[i] = SLIDING_MOVEINFO(D3DVECTOR{{d.x}, {d.y}, {0.0f}}, d.fSpeed, d.fTargetX, d.fGroundY);
    }
    m_ShutterSpeed.Set(kShutterSpeed, kShutterStep, 0.0f, kShutterSpeed, 1);
}

int CGameOver::Load(IDirect3DDevice7* lpDevice)
{
    for (int i = 0; i < GAMEOVER_ITEM_NUM; i++) {
        const ITEMDEF& d = kItems[i];
        m_Item[i].m_fX = d.x;
        m_Item[i].m_fY = d.y;
        // Items without a selected picture get an empty key; items 0 and 6 have no normal picture
        // and are not loaded here; any failure ends Load with 0 and leaves later pictures
        // unloaded.
        const IMGKEY keySelected = {d.pszSelected ? kIndex : nullptr, d.pszSelected};
        if (d.pszNormal && !m_Item[i].LoadImages(lpDevice, IMGKEY{kIndex, d.pszNormal}, keySelected)) {
            return 0;
        }
    }
    IDirectDrawSurface7* lpReally = LoadIndexSurface(lpDevice, IMGKEY{kIndex, "Really.bmp"}, MEM_SYSTEM);
    const int bMark = lpReally && m_Item[GAMEOVER_ITEM_NUM - 1].CreateFromSurface(lpDevice, lpReally, &kMarkRect);
    SafeRelease(lpReally);
    if (!bMark) {
        return 0;
    }
    for (int i = 0; i < GAMEOVER_SLIDE_NUM; i++) {
        if (!m_SlidePicture[i].LoadFromIndex(lpDevice, IMGKEY{kIndex, kSlideRegion[i]}, nullptr, MEM_SYSTEM)) {
            return 0;
        }
        m_SlidePicture[i].SetColorKeyGreen();
    }
    for (int i = 0; i < 2; i++) {
        if (!m_Shutter[i].LoadFromFile(lpDevice, kShutterFile[i], nullptr, MEM_SYSTEM)) {
            return 0;
        }
        m_Shutter[i].SetColorKeyGreen();
    }
    m_Fade.Init();
    return 1;
}

void CGameOver::LatchMenuKeys()
{
    m_Up.Latch(IsMenuKeyDown(VK_UP));
    m_Down.Latch(IsMenuKeyDown(VK_DOWN));
    m_Z.Latch(IsMenuKeyDown('Z'));
}

void CGameOver::Start(int bInteractive)
{
    // All five key edges take the keys' present state before any Rise call.
    LatchMenuKeys();
    m_Left.Latch(IsMenuKeyDown(VK_LEFT));
    m_Right.Latch(IsMenuKeyDown(VK_RIGHT));
    for (CMenuItem& item : m_Item) {
        item.Hide();
        item.Deselect();
    }
    for (SLIDING_MOVEINFO& slide : m_Slide) {
        slide.Reset();
    }
    m_nResult = RESULT_NONE;
    m_nState = STATE_SHUTTERS;
    m_fShutter = 0.0f;
    m_ShutterSpeed.Set(kShutterSpeed, kShutterStep, 0.0f, kShutterSpeed, 1);
    m_bWaiting = 0;
    m_Fade.SetKind(CFadePlane::KIND_OUT_BLACK);
    m_Fade.SetSpeed(kFadeStep);
    m_Fade.Stop();
    m_bMenuActive = 0;
    m_bInteractive = bInteractive;
    m_nSelect = ITEM_CONTINUE;
    m_bHidden = 0;
}

int CGameOver::IsWaitOver()
{
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // The first call only starts the wait; later calls return 1 once more than 500 ms have passed,
    // and clearing m_bWaiting lets the wait after the fade start afresh.
    if (!m_bWaiting) {
        m_bWaiting = 1;
        m_dwWaitStart = dwNow;
        return 0;
    }
    if (dwNow - m_dwWaitStart <= WAIT_MS) {
        return 0;
    }
    m_bWaiting = 0;
    return 1;
}

void CGameOver::UpdateShutters()
{
    // Once m_fShutter is clamped to kShutterClosed, this block is skipped, so the close sound
    // plays once and later calls only run the wait.
    if (m_fShutter < kShutterClosed) {
        m_fShutter += m_ShutterSpeed.fValue;
        m_ShutterSpeed.Step();
        if (m_fShutter < kShutterClosed) {
            return;
        }
        m_fShutter = kShutterClosed;
        PlaySoundFile(kShutterClose);
    }
    if (IsWaitOver()) {
        m_nState = STATE_FADE;
        m_Fade.SetKind(CFadePlane::KIND_OUT_BLACK);
        m_Fade.Start();
    }
}

void CGameOver::UpdateFade()
{
    m_Fade.Update();
    if (!m_Fade.IsDone()) {
        return;
    }
    // On the update that finishes the fade out, an interactive screen turns it into a fade in at
    // once, so the state that IsFinished looks for lasts only in playback.
    if (m_Fade.m_nKind == CFadePlane::KIND_OUT_BLACK) {
        // Playback stays black here: the stage ends the replay.
        if (m_bInteractive) {
            m_Fade.SetKind(CFadePlane::KIND_IN_BLACK);
            m_Fade.Start();
            PlaySoundFile(kMusic);
        }
        return;
    }
    if (IsWaitOver()) {
        m_nState = STATE_SLIDE_IN;
        m_Fade.Stop();
        PlaySoundFile(kVoice);
    }
}

void CGameOver::UpdateSlides()
{
    bool bAllFinished = true;
    // Finished slides are no longer updated; all of them must be finished, and the menu turned on
    // by SetRunning, before the items show.
    for (SLIDING_MOVEINFO& slide : m_Slide) {
        if (!slide.IsFinished()) {
            slide.Update();
        }
        bAllFinished = bAllFinished && slide.IsFinished();
    }
    if (!bAllFinished || !m_bMenuActive) {
        return;
    }
    for (int i = ITEM_NONE; i <= ITEM_TITLE; i++) {
        m_Item[i].ShowNow();
    }
    m_nSelect = ITEM_CONTINUE;
    m_Item[ITEM_CONTINUE].Select();
    m_Item[ITEM_TITLE].Deselect();
    m_nState = STATE_MENU;
    // The keys are latched again as the menu opens, so the edges start from the keys' state at
    // that moment.
    LatchMenuKeys();
}

void CGameOver::UpdateMenuInput()
{
    // All five edges are read on every update, even when the state ignores them, so each keeps its
    // key's latest state; Left and Right are read only for that.
    const int bUp = m_Up.Rise(IsMenuKeyDown(VK_UP));
    const int bDown = m_Down.Rise(IsMenuKeyDown(VK_DOWN));
    m_Left.Rise(IsMenuKeyDown(VK_LEFT));
    m_Right.Rise(IsMenuKeyDown(VK_RIGHT));
    const int bZ = m_Z.Rise(IsMenuKeyDown('Z'));
    // The choice is made once; what follows is only its pictures going.
    if (m_nState != STATE_MENU || m_nResult != RESULT_NONE) {
        return;
    }
    // Up and Down both toggle, since there are only two choices.
    if (bUp || bDown) {
        const int nOther = m_nSelect;
        m_nSelect = m_nSelect == ITEM_CONTINUE ? ITEM_TITLE : ITEM_CONTINUE;
        m_Item[m_nSelect].Select();
        m_Item[nOther].Deselect();
        PlayMenuMove();
    }
    if (!bZ) {
        return;
    }
    // Only Continue pops the items out; Title leaves them standing and only sets the result.
    if (m_nSelect == ITEM_CONTINUE) {
        m_nResult = RESULT_CONTINUE;
        for (int i = ITEM_NONE; i <= ITEM_TITLE; i++) {
            m_Item[i].StartPopOut();
        }
    } else {
        m_nResult = RESULT_TITLE;
    }
    PlayMenuDecide();
}

void CGameOver::Update()
{
    if (m_bHidden) {
        return;
    }
    if (m_bMenuActive) {
        UpdateMenuInput();
    }
    switch (m_nState) {
    case STATE_SHUTTERS:
        UpdateShutters();
        break;
    case STATE_FADE:
        UpdateFade();
        break;
    case STATE_SLIDE_IN:
        UpdateSlides();
        break;
    case STATE_MENU:
        for (CMenuItem& item : m_Item) {
            item.Update();
        }
        break;
    default:
        break;
    }
}

int CGameOver::IsFinished()
{
    return !m_bHidden && m_nState == STATE_FADE && m_Fade.m_nKind == CFadePlane::KIND_OUT_BLACK &&
           m_Fade.IsDone();
}

void CGameOver::Hide()
{
    for (CMenuItem& item : m_Item) {
        item.Hide();
    }
    m_bHidden = 1;
}

int CGameOver::DrawShutters(IDirectDrawSurface7* lpSurface)
{
    const int nPos = (int)m_fShutter;
    // The left shutter stands at nPos - 320 and the right one at SCREEN_WIDTH - nPos: at 0 both
    // are just outside the view, and at 320 both have moved 320 px in.
    const int bLeft = BltKeyedCell(lpSurface, m_Shutter[0].GetSurface(), nullptr, nPos - (int)kShutterClosed, 0);
    const int bRight = BltKeyedCell(lpSurface, m_Shutter[1].GetSurface(), nullptr, SCREEN_WIDTH - nPos, 0);
    return bLeft && bRight;
}

// A record's x is the picture's leading edge: its right edge while it comes in from the left, its
// left edge while it comes in from the right; its y is the picture's top.
int CGameOver::DrawSlides(IDirectDrawSurface7* lpSurface)
{
    // In the menu the choices stand as menu items; the game-over picture stays where it landed.
    const int nSlides = m_nState == STATE_MENU ? 1 : GAMEOVER_SLIDE_NUM;
    int bOk = 1;
    for (int i = 0; i < nSlides; i++) {
        const D3DVECTOR v = m_Slide[i].GetPosition();
        int w = 0, h = 0;
        m_SlidePicture[i].GetSize(&w, &h);
        const int x = kSlides[i].fSpeed > 0.0f ? (int)v.x - w : (int)v.x;
        bOk &= BltKeyedCell(lpSurface, m_SlidePicture[i].GetSurface(), nullptr, x, (int)v.y);
    }
    return bOk;
}

int CGameOver::Draw(IDirectDrawSurface7* lpSurface, IDirect3DDevice7* lpDevice)
{
    if (m_bHidden) {
        return 1;
    }
    int bOk = DrawShutters(lpSurface);
    // The fade is drawn through the 3D device in its own scene, only in the fade state and only
    // when BeginScene succeeds.
    if (m_nState == STATE_FADE && lpDevice && SUCCEEDED(lpDevice->BeginScene())) {
        bOk &= m_Fade.Draw(lpDevice);
        lpDevice->EndScene();
    }
    if (m_nState >= STATE_SLIDE_IN) {
        bOk &= DrawSlides(lpSurface);
    }
    // Items are drawn in every state; Start hides them, so they show only after UpdateSlides calls
    // ShowNow.
    for (CMenuItem& item : m_Item) {
        bOk &= item.Draw(lpSurface);
    }
    return bOk;
}
