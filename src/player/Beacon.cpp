/*
 * Runs a stage marker in the mode chosen at Load. In danger mode a CPopSurface pops in at the
 * point from SetPoint, shifted by the view offset that CScrollableSet passes to SetScrollSpeed,
 * and pops out once SHOW_MS has passed. In boss-warning mode two CMIBoss bands cut from one tiled
 * strip scroll in opposite directions beside a CMsgWin. The warning sound repeats until the window
 * starts closing, and then the bands pop out. Start registers the beacon with CScrollableSet and
 * Stop unregisters it. IsFinished, Update and Draw follow only the parts that belong to the
 * current mode.
 */
#include "player/Beacon.h"

#include "engine/motion/AppTimer.h"
#include "engine/picture/BmpIndex.h"
#include "engine/sound/Sound.h"

namespace {

const char kSystemIndex[] = "SystemIndex.txt";
const char kBossIndex[] = "BossIndex.txt";
const char kWarningSound[] = ".\\GameData\\System\\Warning.wav";
const char kChatSound[] = ".\\GameData\\System\\Chat.wav";
// Six empty text steps: the window stays for three seconds.
const char kWarningText[] = "\\s\\s\\s\\s\\s";

// Both bands share one x and sit at two heights, scrolling at the same speed in opposite
// directions.
const float kBandX = 180.0f;
const float kBandY[2] = {156.0f, 324.0f};
const float kBandSpeed[2] = {-3.0f, 3.0f};

// The band piece repeated side by side until the strip spans the screen; null on failure.
IDirectDrawSurface7* MakeBandStrip(IDirect3DDevice7* lpDevice)
{
    IDirectDrawSurface7* lpPiece = LoadIndexSurface(lpDevice, IMGKEY{kBossIndex, "BossWarning2.bmp"}, MEM_SYSTEM);
    int w = 0, h = 0;
    GetSurfaceSize(lpPiece, &w, &h);
    // A piece without width would never fill the strip.
    if (!lpPiece || w <= 0 || h <= 0) {
        SafeRelease(lpPiece);
        return nullptr;
    }
    // Ceiling division, so the copies cover at least SCREEN_WIDTH; a width that divides it exactly
    // adds no spare copy.
    const int nCopies = (SCREEN_WIDTH + w - 1) / w;
    IDirectDrawSurface7* lpStrip = CreateDevicePlaneSurface(lpDevice, nCopies * w, h, MEM_SYSTEM);
    // Copying goes on only while lpStrip is non-null; a failed blit hands the strip to
    // SafeRelease.
    for (int i = 0; lpStrip && i < nCopies; i++) {
        RECT rcDest = {i * w, 0, (i + 1) * w, h};
        if (!BltOk(lpStrip, &rcDest, lpPiece, nullptr, DDBLT_WAIT, nullptr)) {
            SafeRelease(lpStrip);
        }
    }
    // The piece is given back on this path whatever happened to the strip; the strip, or null,
    // goes to the caller.
    lpPiece->Release();
    return lpStrip;
}

} // namespace

int CBeacon::Load(IDirect3DDevice7* lpDevice, int bBossWarning)
{
    // The mode is stored here, and every later method branches on it.
    m_bBossWarning = bBossWarning;
    if (bBossWarning) {
        return LoadWarning(lpDevice);
    }
    if (!m_Pop.LoadImages(lpDevice, IMGKEY{kSystemIndex, "DangerBeacon1.bmp"}, IMGKEY{kSystemIndex, "DangerBeacon2.bmp"})) {
        return 0;
    }
    int w = 0;
    CBmpIndex* pIndex = CBmpIndexSet::GetInstance().Find(kSystemIndex);
    if (pIndex) {
        // The height is the first danger image's region size; when the index is not found,
        // m_nHeight keeps its old value and Load still returns 1.
        pIndex->GetRegionSize("DangerBeacon1.bmp", &w, &m_nHeight);
    }
    return 1;
}

int CBeacon::LoadWarning(IDirect3DDevice7* lpDevice)
{
    // One strip feeds both bands and is released once both have been created from it.
    IDirectDrawSurface7* lpStrip = MakeBandStrip(lpDevice);
    if (!lpStrip) {
        return 0;
    }
    int bOk = 1;
    for (int i = 0; i < 2; i++) {
        CMIBoss& band = m_Band[i];
        bOk &= band.CreateFromSurface(lpDevice, lpStrip, nullptr);
        band.m_fX = kBandX;
        band.m_fY = kBandY[i];
        band.m_fScrollSpeed = kBandSpeed[i];
        // Bands start deselected and hidden, so they stay invisible until Start pops them in.
        band.Deselect();
        band.Hide();
    }
    lpStrip->Release();
    MSGINFO msg;
    msg.strText = kWarningText;
    bOk &= m_Window.Create(lpDevice, IMGKEY{kBossIndex, "BossWarning1.bmp"}, msg);
    m_Window.m_fTargetX = 319.0f;
    m_Window.m_fTargetY = 240.0f;
    m_Window.m_fTargetZ = 0.0f;
    // In warning mode GetHeight reports the window's height, not a picture's.
    m_nHeight = m_Window.GetHeight();
    return bOk;
}

void CBeacon::Start(int bChat)
{
    // One timestamp serves both the warning repeat timer and the show timer.
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    if (m_bBossWarning) {
        m_nWarningCount = 0;
        m_dwWarningStart = dwNow;
        // The first warning sounds at Start; UpdateWarning adds WARNING_REPEATS more, each one
        // more than WARNING_PERIOD_MS after the last.
        PlaySoundFile(kWarningSound);
        for (CMIBoss& band : m_Band) {
            band.StartPopIn();
        }
        m_Window.Open();
    } else {
        m_Pop.Start();
    }
    // The chat sound is independent of the mode and can play on top of the warning.
    if (bChat) {
        PlaySoundFile(kChatSound);
    }
    m_dwShowStart = dwNow;
    m_bPopOutStarted = 0;
    CScrollableSet::Register(this);
}

void CBeacon::Stop()
{
    // Parts of both modes are stopped whatever the mode, so Stop works before or after either kind
    // of Load.
    m_Pop.Stop();
    m_Pop.Reset();
    for (CMIBoss& band : m_Band) {
        band.Hide();
    }
    m_Window.Close();
    CScrollableSet::Unregister(this);
    // Out of the registry the view no longer reaches it: the offset of a stage that has ended would
    // otherwise place the first frame of its next start, where a replay could differ.
    m_fOffsetY = 0.0f;
}

int CBeacon::IsFinished()
{
    if (m_bBossWarning) {
        // Warning mode ends only when both bands are hidden and the window is closed.
        return m_Band[0].IsHidden() && m_Band[1].IsHidden() && m_Window.IsClosed();
    }
    return m_Pop.IsFinished();
}

void CBeacon::UpdateWarning()
{
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Unsigned difference; with 2 repeats the count stops at 2 after the sounds at 0, more than 1
    // s and more than 2 s.
    if (m_nWarningCount < WARNING_REPEATS && dwNow - m_dwWarningStart > WARNING_PERIOD_MS) {
        PlaySoundFile(kWarningSound);
        m_nWarningCount++;
        m_dwWarningStart = dwNow;
    }
    for (CMIBoss& band : m_Band) {
        band.Update();
    }
    m_Window.Update();
    // Bands pop out only after the window has reached its closing state; the FLAG_CLOSING check
    // keeps StartPopOut from restarting on every update.
    if (m_Window.GetState() != CMsgWin::STATE_CLOSING) {
        return;
    }
    for (CMIBoss& band : m_Band) {
        if (!band.IsHidden() && !(band.GetFlags() & CMenuItem::FLAG_CLOSING)) {
            band.StartPopOut();
        }
    }
}

void CBeacon::UpdateDanger()
{
    // m_bPopOutStarted makes the pop-out start only once, on the first update after SHOW_MS.
    if (!m_bPopOutStarted && CAppTimer::GetElapsed(0) - m_dwShowStart > SHOW_MS) {
        m_Pop.StartPopOut();
        m_bPopOutStarted = 1;
    }
    m_Pop.Update();
}

void CBeacon::Update()
{
    if (IsFinished()) {
        return;
    }
    if (m_bBossWarning) {
        UpdateWarning();
    } else {
        UpdateDanger();
    }
}

int CBeacon::Draw(IDirectDrawSurface7* lpSurface)
{
    if (IsFinished()) {
        return 1;
    }
    if (m_bBossWarning) {
        // && stops early, so band 1 is skipped if band 0 fails; the window in the next line is
        // drawn first and always.
        const int bBands = m_Band[0].Draw(lpSurface) && m_Band[1].Draw(lpSurface);
        return m_Window.Draw(lpSurface) && bBands;
    }
    // The picture's position is set again on each draw, so a new scroll offset takes effect on the
    // next frame.
    m_Pop.m_fX = (float)GetDrawX();
    m_Pop.m_fY = (float)GetDrawY();
    return m_Pop.Draw(lpSurface);
}
