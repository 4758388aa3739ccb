/*
 * Draws a script message in a window that unfolds, grows to fit the text and types it a piece at a
 * time, with an animated prompt for the prompt state. CScriptMsg walks its text by pieces (a one-
 * or two-byte character, or a backslash and the character after it) and tells where each glyph
 * goes. CScriptMsgWin fills the shared glyph cache through CacheGlyphs first; Open measures the
 * current message, and Update moves it through the unfold, grow, typing and done states, while
 * ShowAll or ShowWholeText bring the prompt. Glyphs are copied into a row of text-sprite textures,
 * and Draw puts the green-tinted panel, the shadowed text and the prompt on screen.
 */
#include "scene/ScriptMsgWin.h"

#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/picture/Blender.h"
#include "engine/base/Log.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/TextSprite.h"
#include "engine/frame/WinMain.h"
#include "platform/d3d/D3DX.h"
#include "scene/ScriptShot.h"
#include "rvm/rvm_stl.h"

namespace {

// Unfold: 5 frames, 50 ms apart.
const int kUnfoldFrames = 5;
const DWORD kUnfoldPeriod = 50;
// Prompt: 2 frames, 500 ms apart; DrawPrompt cuts the prompt picture into this many frames.
const int kPromptFrames = 2;
const DWORD kPromptPeriod = 500;
// The growing corner's speed cap, in pixels per Update call.
const float kTopSpeed = 50.0f;

// A blank renders no pixels; it still has to move the pen on.
bool IsBlank(const char* p, int n)
{
    const unsigned char c0 = static_cast<unsigned char>(p[0]);
    // p[1] is read only when the piece is two bytes long.
    return (n == 1 && c0 == ' ') || (n == 2 && c0 == 0x81 && static_cast<unsigned char>(p[1]) == 0x40);
}

DWORD Now()
{
    return CAppTimer::GetElapsed(0);
}

} // namespace

// ---- Glyphs ---------------------------------------------------------------------------------------

const CAntiCharBmp* SCRIPTGLYPHS::Find(const char* pszChar) const
{
    // Without a cache nothing is found.
    return pCache ? pCache->Find(pszChar) : nullptr;
}

int SCRIPTGLYPHS::Advance(const char* pszChar) const
{
    // Blanks are measured once with GDI in CacheGlyphs, since they render no pixels.
    if (pBlankWidths) {
        auto it = pBlankWidths->find(CAntiCharCache::CharKey(pszChar));
        if (it != pBlankWidths->end()) {
            return it->second;
        }
    }
    const CAntiCharBmp* pGlyph = Find(pszChar);
    return pGlyph ? pGlyph->GetWidth() : 0;
}

// ---- One message ----------------------------------------------------------------------------------

int CScriptMsg::CharLength(const char* p, int nLeft)
{
    if (nLeft <= 0) {
        return 0;
    }
    // A lead byte in the last place counts as a single byte.
    return nLeft >= 2 && IsDBCSLeadByte(static_cast<BYTE>(p[0])) ? 2 : 1;
}

int CScriptMsg::PieceLength(const char* p, int nLeft)
{
    // A lone backslash at the end is a one-byte piece and is taken as text, since markup needs n >
    // 1.
    if (nLeft >= 2 && p[0] == '\\') {
        return 1 + CharLength(p + 1, nLeft - 1);
    }
    return CharLength(p, nLeft);
}

void CScriptMsg::ResetTyping()
{
    m_nCursor = 0;
    m_nPenX = 0;
    m_nPenY = 0;
    m_bWaiting = 0;
}

int CScriptMsg::Step(const SCRIPTGLYPHS& glyphs, DWORD dwNow, int bNoWait, GLYPHPLACE* pPlace)
{
    pPlace->pGlyph = nullptr;
    // The DWORD difference stays right across a timer wrap; bNoWait ends any wait at once.
    if (m_bWaiting && (bNoWait || static_cast<DWORD>(dwNow - m_dwWaitStart) >= m_dwWait)) {
        m_bWaiting = 0;
    }
    if (m_bWaiting || IsFinished()) {
        return 0;
    }
    const char* p = m_strText.c_str() + m_nCursor;
    const int nLeft = static_cast<int>(m_strText.size()) - m_nCursor;
    const int n = PieceLength(p, nLeft);
    int bWait = 1;
    // Every character waits the character time; \s replaces it with the pause, other markup waits
    // not at all.
    m_dwWait = SCRIPTMSG_CHAR_WAIT;
    if (p[0] == '\\' && n > 1) {
        // Markup draws nothing: \s pauses, \n starts a new line at once, anything else is dropped.
        if (p[1] == 's') {
            m_dwWait = SCRIPTMSG_PAUSE_WAIT;
        } else {
            bWait = 0;
            if (p[1] == 'n') {
                m_nPenX = 0;
                m_nPenY += glyphs.nLineStep;
            }
        }
    } else {
        const CAntiCharBmp* pGlyph = glyphs.Find(p);
        // A glyph of zero size places nothing but still moves the pen.
        if (pGlyph && pGlyph->GetWidth() > 0 && pGlyph->GetHeight() > 0) {
            *pPlace = GLYPHPLACE{pGlyph, m_nPenX, m_nPenY};
        }
        m_nPenX += glyphs.Advance(p);
    }
    m_nCursor += n;
    if (bWait) {
        m_bWaiting = 1;
        m_dwWaitStart = dwNow;
    }
    // A call can use up a piece and still return 0, for markup or a blank.
    return pPlace->pGlyph != nullptr;
}

SIZE CScriptMsg::Measure(const SCRIPTGLYPHS& glyphs) const
{
    SIZE size = {0, 0};
    int nLineWidth = 0, nLineHeight = 0;
    const int nText = static_cast<int>(m_strText.size());
    // Pen moves as in Step, so the size matches what typing will fill.
    for (int i = 0; i < nText;) {
        const char* p = m_strText.c_str() + i;
        const int n = PieceLength(p, nText - i);
        if (p[0] == '\\' && n > 1) {
            if (p[1] == 'n') {
                // An empty line still takes the room the pen moves down by.
                size.cy += nLineHeight > 0 ? nLineHeight : glyphs.nLineStep;
                nLineWidth = nLineHeight = 0;
            }
        } else {
            const CAntiCharBmp* pGlyph = glyphs.Find(p);
            nLineWidth += glyphs.Advance(p);
            if (pGlyph && pGlyph->GetHeight() > nLineHeight) {
                nLineHeight = pGlyph->GetHeight();
            }
            if (nLineWidth > size.cx) {
                size.cx = nLineWidth;
            }
        }
        i += n;
    }
    // The last line has no \n, so its height is added here. Worked: "ab\ncd" with 16-pixel glyphs
    // is 32 high; empty text is 0 by 0.
    size.cy += nLineHeight;
    return size;
}

// ---- Frame animation ------------------------------------------------------------------------------

void FRAMEANIM::Start(int nFrames, DWORD dwPeriodMs, DWORD dwNow)
{
    // At least one frame, so the modulo below never divides by zero.
    nCount = nFrames > 0 ? nFrames : 1;
    dwPeriod = dwPeriodMs;
    dwStart = dwNow;
    nFrame = 0;
    bRunning = 1;
}

int FRAMEANIM::Advance(DWORD dwNow)
{
    // At most one step per call; the period counts again from now, so lost time is not caught up.
    if (!bRunning || static_cast<DWORD>(dwNow - dwStart) < dwPeriod) {
        return 0;
    }
    // Worked: with 2 frames the frame runs 0, 1, 0, 1.
    nFrame = (nFrame + 1) % nCount;
    dwStart = dwNow;
    return 1;
}

// ---- The window -----------------------------------------------------------------------------------

CScriptMsgWin::~CScriptMsgWin()
{
    Release();
}

int CScriptMsgWin::Load(IDirect3DDevice7* lpDevice, const char* pszPromptFile)
{
    Release();
    IDirectDrawSurface7* lpPlane =
        CreateDevicePlaneSurface(lpDevice, SCRIPTMSG_SPRITE_SIZE, SCRIPTMSG_SPRITE_SIZE, MEM_VIDEO);
    // One black plane is the first picture of every text sprite.
    int bOk = lpPlane && FillSurfaceColor(lpPlane, 0.0f, 0.0f, 0.0f, nullptr);
    for (int i = 0; i < SCRIPTMSG_SPRITES && bOk; i++) {
        bOk = m_TextSprite[i].Create(lpDevice, lpPlane, nullptr);
    }
    SafeRelease(lpPlane);
    m_lpPanel = CreateDevicePlaneSurface(lpDevice, SCRIPTMSG_PANEL_WIDTH, SCRIPTMSG_PANEL_HEIGHT, MEM_VIDEO);
    m_lpGreen = CreateDevicePlaneSurface(lpDevice, SCRIPTMSG_PANEL_WIDTH, SCRIPTMSG_PANEL_HEIGHT, MEM_VIDEO);
    // The green plane is the tint that DrawPanel mixes into the captured scene.
    bOk = bOk && m_lpPanel && m_lpGreen && FillSurfaceColor(m_lpGreen, 0.0f, 0.5f, 0.0f, nullptr);
    if (!bOk) {
        // After any failure all is freed, so the window is either fully made or empty.
        Release();
        return 0;
    }
    // The prompt is optional; without it DrawPrompt draws nothing.
    if (pszPromptFile && m_Prompt.LoadFromFile(lpDevice, pszPromptFile, nullptr, MEM_VIDEO)) {
        m_Prompt.SetColorKeyGreen();
    }
    // A dirty panel makes the first draw capture the scene.
    m_bPanelDirty = 1;
    m_bHidden = 1;
    return 1;
}

void CScriptMsgWin::Release()
{
    m_bHidden = 1;
    m_pMsg = nullptr;
    for (CSprite& sprite : m_TextSprite) {
        sprite.Release();
    }
    if (m_hFont) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
    SafeRelease(m_lpPanel);
    SafeRelease(m_lpGreen);
    m_Prompt.Release();
    m_BlankWidths.clear();
    m_pCache = nullptr;
}

HFONT CScriptMsgWin::GetFont()
{
    if (!m_hFont) {
        HDC hdc = ::GetDC(g_hWnd);
        // 96 when no screen context is had.
        const int nDpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
        ::ReleaseDC(g_hWnd, hdc);
        // Worked: a 12-point size at 96 dpi gives 16 pixels per line.
        m_nLineStep = MulDiv(SCRIPTMSG_POINTS, nDpi, 72);
        // A negative height asks GDI for that character height rather than cell height.
        m_hFont = CreateTextFont(0, FONT_UI_GOTHIC, -m_nLineStep, 0);
    }
    return m_hFont;
}

int CScriptMsgWin::CacheGlyphs(const char* pszText, int nLength, CAntiCharCache* pCache,
                               rvm::vector<rvm::string>* pReports)
{
    if (!pszText || !pCache) {
        return 0;
    }
    // Remembered so GetGlyphs finds these glyphs when typing.
    m_pCache = pCache;
    HFONT hFont = GetFont();
    int bOk = 1;
    for (int i = 0; i < nLength;) {
        const char* p = pszText + i;
        const int n = CScriptMsg::PieceLength(p, nLength - i);
        i += n;
        // Markup and cached characters are skipped, so each character is made once per cache.
        if ((p[0] == '\\' && n > 1) || pCache->Find(p)) {
            continue;
        }
        CAntiCharBmp* pGlyph = new CAntiCharBmp;
        if (hFont && pGlyph->Create(0, hFont, p, n, GGO_GRAY4_BITMAP, 255)) {
            pCache->Add(p, pGlyph);
        } else if (hFont && IsBlank(p, n)) {
            HDC hdc = ::GetDC(g_hWnd);
            HGDIOBJ hOld = SelectObject(hdc, hFont);
            SIZE extent = {0, 0};
            GetTextExtentPoint32A(hdc, p, n, &extent);
            SelectObject(hdc, hOld);
            ::ReleaseDC(g_hWnd, hdc);
            m_BlankWidths[CAntiCharCache::CharKey(p)] = extent.cx;
            // The empty glyph is still added, so Find succeeds and the blank is not measured
            // again; Step skips it for its zero size.
            pCache->Add(p, pGlyph);
        } else {
            // A failed character is reported and freed; the rest of the text is still tried.
            ReportScriptError(pReports, "ERROR 36 : 文字の作成に失敗しました。['%s']\n",
                              CAntiCharCache::CharKey(p).c_str());
            delete pGlyph;
            bOk = 0;
        }
    }
    return bOk;
}

SCRIPTGLYPHS CScriptMsgWin::GetGlyphs() const
{
    // Points at the window's own blank widths, good while the window lives.
    return SCRIPTGLYPHS{m_pCache, &m_BlankWidths, m_nLineStep};
}

void CScriptMsgWin::SetPosition(int x, int y)
{
    m_nX = x;
    m_nY = y;
}

void CScriptMsgWin::Open()
{
    SIZE text = {0, 0};
    if (m_pMsg) {
        text = m_pMsg->Measure(GetGlyphs());
    }
    m_nTextWidth = text.cx;
    // Text size plus a margin on each side.
    m_fTargetW = static_cast<float>(text.cx) + 2.0f * SCRIPTMSG_MARGIN;
    m_fTargetH = static_cast<float>(text.cy) + 2.0f * SCRIPTMSG_MARGIN;
    // The corner starts at the window's place: the window begins with no size.
    m_fCornerX = static_cast<float>(m_nX);
    m_fCornerY = static_cast<float>(m_nY);
    for (CSprite& sprite : m_TextSprite) {
        // The previous message's glyphs are cleared.
        sprite.ClearPicture();
    }
    m_Anim.Start(kUnfoldFrames, kUnfoldPeriod, Now());
    m_nState = STATE_UNFOLD;
    m_bHidden = 0;
}

void CScriptMsgWin::ShowAll()
{
    // Already prompting: the animation keeps running and is not restarted.
    if (m_nState == STATE_PROMPT) {
        return;
    }
    // The corner snaps to the full size.
    m_fCornerX = static_cast<float>(m_nX) + m_fTargetW;
    m_fCornerY = static_cast<float>(m_nY) + m_fTargetH;
    m_Anim.Start(kPromptFrames, kPromptPeriod, Now());
    m_nState = STATE_PROMPT;
}

void CScriptMsgWin::StartTyping()
{
    // ShowAll snaps the corner to full size; its state is then replaced by typing.
    ShowAll();
    m_nState = STATE_TYPING;
    if (m_pMsg) {
        m_pMsg->ResetTyping();
    }
}

void CScriptMsgWin::FinishText()
{
    if (!m_pMsg) {
        return;
    }
    const SCRIPTGLYPHS glyphs = GetGlyphs();
    GLYPHPLACE place;
    while (!m_pMsg->IsFinished()) {
        // With bNoWait every wait ends at once, so each call takes one more piece.
        if (m_pMsg->Step(glyphs, Now(), 1, &place)) {
            PutGlyph(place);
        }
    }
}

void CScriptMsgWin::ShowWholeText()
{
    if (m_bHidden || !m_pMsg) {
        return;
    }
    // From unfold or grow the typing is started first; typing or done keep the text already typed.
    if (m_nState == STATE_UNFOLD || m_nState == STATE_GROW) {
        StartTyping();
    }
    FinishText();
    ShowAll();
}

void CScriptMsgWin::Update()
{
    if (m_bHidden) {
        return;
    }
    const DWORD dwNow = Now();
    switch (m_nState) {
    case STATE_UNFOLD:
        // Worked: the fifth frame (4) comes after four 50 ms steps, some 200 ms, and growing
        // starts.
        if (m_Anim.Advance(dwNow) && m_Anim.nFrame == kUnfoldFrames - 1) {
            StartGrowing();
        }
        break;
    case STATE_GROW:
        UpdateGrowing();
        break;
    case STATE_TYPING:
        TypeStep(dwNow);
        break;
    case STATE_PROMPT:
        m_Anim.Advance(dwNow);
        break;
    default:
        break;
    }
}

// The corner speeds up over the first half of the diagonal and slows to rest over the second.
void CScriptMsgWin::StartGrowing()
{
    m_fDistance = std::sqrt(m_fTargetW * m_fTargetW + m_fTargetH * m_fTargetH);
    const float v = m_fDistance < kTopSpeed ? m_fDistance : kTopSpeed;
    // a = v * v / d, so speeding up from rest over half the diagonal reaches v. Worked: a 200 by
    // 150 target gives d 250, v 50 and a 10.
    m_fAccel = m_fDistance > 0.0f ? v * v / m_fDistance : 0.0f;
    m_Speed.Set(0.0f, m_fAccel, 0.0f, v, 1);
    // The corner moves along the diagonal, so width and height grow in proportion.
    m_fAngle = std::atan2(m_fTargetH, m_fTargetW);
    m_fRemaining = m_fDistance;
    m_nState = STATE_GROW;
}

void CScriptMsgWin::UpdateGrowing()
{
    m_fCornerX += m_Speed.fValue * std::cos(m_fAngle);
    m_fCornerY += m_Speed.fValue * std::sin(m_fAngle);
    m_fRemaining -= m_Speed.fValue;
    // Braking starts once half the diagonal or less remains.
    const bool bBraking = m_fRemaining <= m_fDistance * 0.5f;
    m_Speed.fStep = bBraking ? -m_fAccel : m_fAccel;
    m_Speed.Step();
    // Braking can come to rest a little short of the corner: it is reached all the same.
    if (m_fRemaining <= 0.0f || (bBraking && m_Speed.fValue <= 0.0f)) {
        StartTyping();
    }
}

void CScriptMsgWin::TypeStep(DWORD dwNow)
{
    if (!m_pMsg) {
        // With no message, typing is done at once.
        m_nState = STATE_DONE;
        return;
    }
    GLYPHPLACE place;
    if (m_pMsg->Step(GetGlyphs(), dwNow, 0, &place)) {
        PutGlyph(place);
    }
    if (m_pMsg->IsFinished()) {
        m_nState = STATE_DONE;
    }
}

// Into every text texture the glyph overlaps: one that crosses an edge is split, and whatever lies
// beyond the three textures is cut off.
void CScriptMsgWin::PutGlyph(const GLYPHPLACE& place)
{
    const CAntiCharBmp& glyph = *place.pGlyph;
    for (int i = 0; i < SCRIPTMSG_SPRITES; i++) {
        // x is the glyph's place within texture i; with 256-pixel textures, a 12-wide glyph at 250
        // lands at 250 in texture 0 and at -6 in texture 1.
        const int x = place.x - SCRIPTMSG_SPRITE_SIZE * i;
        IDirectDrawSurface7* lpTexture = m_TextSprite[i].GetTexture();
        HDC hdc = nullptr;
        // A texture that is missing or whose DC cannot be had is skipped.
        if (x >= SCRIPTMSG_SPRITE_SIZE || x + glyph.GetWidth() <= 0 || !lpTexture || FAILED(lpTexture->GetDC(&hdc))) {
            continue;
        }
        BitBlt(hdc, x, place.y, glyph.GetWidth(), glyph.GetHeight(), glyph.GetDC(), 0, 0, SRCCOPY);
        lpTexture->ReleaseDC(hdc);
    }
}

// ---- Drawing --------------------------------------------------------------------------------------

RECT CScriptMsgWin::GetRect() const
{
    // The bottom-right is the growing corner, cut to whole pixels.
    return RECT{m_nX, m_nY, static_cast<LONG>(m_fCornerX), static_cast<LONG>(m_fCornerY)};
}

void CScriptMsgWin::Draw(IDirectDrawSurface7* lpDest, IDirect3DDevice7* lpDevice, int dx, int dy)
{
    if (m_bHidden) {
        return;
    }
    DrawPanel(lpDest, dx, dy);
    // No text while the window unfolds or grows.
    if (m_nState == STATE_DONE || m_nState == STATE_TYPING || m_nState == STATE_PROMPT) {
        DrawText(lpDevice, dx, dy);
    }
    if (m_nState == STATE_PROMPT) {
        DrawPrompt(lpDest, dx, dy);
    }
}

// The scene behind the window, darkened and tinted green; blended again only when it changed.
void CScriptMsgWin::DrawPanel(IDirectDrawSurface7* lpDest, int dx, int dy)
{
    const RECT rc = GetRect();
    const int x = rc.left + dx, y = rc.top + dy;
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // The screen is taken as 640 by 480; a window not wholly on it, or empty, draws no panel at
    // all.
    if (!lpDest || x < 0 || y < 0 || x + w > 640 || y + h > 480 || w < 1 || h < 1) {
        return;
    }
    if (m_bPanelDirty) {
        // A panel-sized part of the scene at the window's place, cut to the screen, is captured
        // once and reused while the window grows.
        RECT rcScreen = {x, y, x + SCRIPTMSG_PANEL_WIDTH, y + SCRIPTMSG_PANEL_HEIGHT};
        rcScreen.right = rcScreen.right > 640 ? 640 : rcScreen.right;
        rcScreen.bottom = rcScreen.bottom > 480 ? 480 : rcScreen.bottom;
        RECT rcPanel = {0, 0, rcScreen.right - x, rcScreen.bottom - y};
        m_lpPanel->Blt(&rcPanel, lpDest, &rcScreen, DDBLT_WAIT, nullptr);
        BlendBltMix(m_lpPanel, &rcPanel, m_lpGreen, &rcPanel);
        m_bPanelDirty = 0;
    }
    // Never more than the panel holds.
    w = w > SCRIPTMSG_PANEL_WIDTH ? SCRIPTMSG_PANEL_WIDTH : w;
    h = h > SCRIPTMSG_PANEL_HEIGHT ? SCRIPTMSG_PANEL_HEIGHT : h;
    RECT rcSrc = {0, 0, w, h};
    RECT rcDest = {x, y, x + w, y + h};
    lpDest->Blt(&rcDest, m_lpPanel, &rcSrc, DDBLT_WAIT, nullptr);
}

// A dark shadow one pixel down and right (ZERO / INVSRCCOLOR), then the text added on top.
void CScriptMsgWin::DrawText(IDirect3DDevice7* lpDevice, int dx, int dy)
{
    if (!lpDevice || FAILED(lpDevice->BeginScene())) {
        return;
    }
    // Half a texture size is added to the corner and margin to reach the first text sprite's
    // place.
    const float x = static_cast<float>(m_nX + dx) + SCRIPTMSG_MARGIN + SCRIPTMSG_SPRITE_SIZE / 2;
    const float y = static_cast<float>(m_nY + dy) + SCRIPTMSG_MARGIN + SCRIPTMSG_SPRITE_SIZE / 2;
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    lpDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO);
    // With these factors the result is the scene times (1 - text), so bright text darkens the
    // scene and black leaves it unchanged.
    lpDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCCOLOR);
    DrawTextSprites(lpDevice, x + 1.0f, y + 1.0f);
    // Back to plain additive for the text itself.
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    DrawTextSprites(lpDevice, x, y);
    lpDevice->EndScene();
}

// Only the textures the text reaches: a black texture neither darkens nor adds anything.
void CScriptMsgWin::DrawTextSprites(IDirect3DDevice7* lpDevice, float x, float y)
{
    // Worked: 300 pixels of text with 256-pixel textures draws textures 0 and 1.
    for (int i = 0; i < SCRIPTMSG_SPRITES && i * SCRIPTMSG_SPRITE_SIZE < m_nTextWidth; i++) {
        D3DXMATRIX mat;
        D3DXMatrixTranslation(&mat, x + static_cast<float>(SCRIPTMSG_SPRITE_SIZE * i), -y, 0.0f);
        m_TextSprite[i].Draw(lpDevice, &mat);
    }
}

// The prompt's frame straddles the bottom edge near the right-hand corner.
void CScriptMsgWin::DrawPrompt(IDirectDrawSurface7* lpDest, int dx, int dy)
{
    int w = 0, h = 0;
    m_Prompt.GetSize(&w, &h);
    // The prompt picture holds its frames side by side; a 64-wide picture gives 32-wide frames.
    const int nFrameW = w / kPromptFrames;
    if (!lpDest || !m_Prompt.GetSurface() || nFrameW <= 0 || h <= 0) {
        return;
    }
    const RECT rc = GetRect();
    RECT rcSrc, rcDest;
    // Six pixels in from the right, centred on the bottom edge.
    GetClippedBltRects(rc.right - nFrameW - 6 + dx, rc.bottom - h / 2 + dy, nFrameW, h, &rcSrc, &rcDest);
    if (rcDest.right <= rcDest.left || rcDest.bottom <= rcDest.top) {
        return;
    }
    // The source moves to the current frame after clipping, so the clipped offset is kept.
    rcSrc.left += nFrameW * m_Anim.nFrame;
    rcSrc.right += nFrameW * m_Anim.nFrame;
    m_Prompt.BltTo(lpDest, &rcDest, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
}
