/*
 * Renders a string once into a green-keyed picture, plus for kind 0 a dark copy drawn one pixel
 * down and right beneath it, then flies it as a layer-0 drawable. Start copies the start point,
 * restarts the speed and registers the object so the shared UpdateAll and DrawAll drive it; Update
 * moves it along m_fAngle until m_nLifetime updates pass. Release stops first, so the object
 * leaves the table before its pictures go.
 */
#include "engine/widget/TextSurface.h"

#include <cmath>
#include <cstring>

#include "engine/picture/TextSprite.h"
#include "engine/widget/WidgetDraw.h"

namespace {

// The shadowed text: advance, shadow and front font heights, chunk, and the two colours.
constexpr int kShadowAdvance = 15;
constexpr int kShadowFontHeight = 34;
constexpr int kFrontFontHeight = 30;
constexpr int kShadowChunk = 2;
constexpr COLORREF kTextColor = 0xFFFFFF;
constexpr COLORREF kShadowColor = 0x3F3F3F;

// Centres the picture on x, y: 100 by 34 at (200, 50) starts at (150, 33), then clipped.
BOOL DrawImageAt(IDirectDrawSurface7* lpDest, const CDSurface& image, int x, int y)
{
    int w, h;
    image.GetSize(&w, &h);
    RECT rcSrc, rcDest;
    GetClippedBltRects(x - w / 2, y - h / 2, w, h, &rcSrc, &rcDest);
    return BltOk(lpDest, &rcDest, image.GetSurface(), &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
}

} // namespace

CTextSurface::CTextSurface()
{
    // The speed is all zero until the caller sets it.
    std::memset(&m_Speed, 0, sizeof(m_Speed));
}

CTextSurface::~CTextSurface()
{
    Release();
}

void CTextSurface::SetStartPos(float x, float y, float z)
{
    m_fStartX = x;
    m_fStartY = y;
    m_fStartZ = z;
}

BOOL CTextSurface::Create(IDirect3DDevice7* lpDevice, const char* pszText, int nKind)
{
    if (!pszText) {
        return 0;
    }
    m_strText = pszText;
    const int nLength = (int)m_strText.size();
    if (nKind) {
        IDirectDrawSurface7* lpText = CreateOutlinedTextSurface(lpDevice, pszText, nLength);
        return lpText ? SetSurfaces(lpDevice, lpText, nullptr) : 0;
    }
    IDirectDrawSurface7* lpText = CreateShadowTextSurface(lpDevice, pszText, nLength, kShadowAdvance,
                                                          kShadowFontHeight, kFrontFontHeight, kTextColor, kShadowChunk);
    IDirectDrawSurface7* lpShadow = CreateShadowTextSurface(
        lpDevice, pszText, nLength, kShadowAdvance, kShadowFontHeight, kFrontFontHeight, kShadowColor, kShadowChunk);
    // Either failing releases both, and the pictures held before stay.
    if (!lpText || !lpShadow) {
        SafeRelease(lpText);
        SafeRelease(lpShadow);
        return 0;
    }
    return SetSurfaces(lpDevice, lpText, lpShadow);
}

BOOL CTextSurface::SetSurfaces(IDirect3DDevice7*, IDirectDrawSurface7* lpText, IDirectDrawSurface7* lpShadow)
{
    IDirectDrawSurface7* lpSurfaces[2] = {lpText, lpShadow};
    for (int i = 0; i < 2; i++) {
        if (lpSurfaces[i]) {
            m_Image[i].Attach(lpSurfaces[i]);
            m_Image[i].SetColorKeyGreen();
        }
    }
    return 1;
}

void CTextSurface::Release()
{
    Stop();
    m_Image[0].Release();
    m_Image[1].Release();
}

void CTextSurface::Start()
{
    // Stopping first makes a restart of a running text join the table afresh.
    Stop();
    m_fX = m_fStartX;
    m_fY = m_fStartY;
    m_fZ = m_fStartZ;
    m_Speed.Restart();
    m_nCount = 0;
    m_bStopped = 0;
    // With layer 0 full Register leaves the text out, and the set does not drive it.
    CShowableSet::Register(this, 0);
}

void CTextSurface::Stop()
{
    m_bStopped = 1;
    // For a text not in the table this only sets the flag.
    CShowableSet::Unregister(this, 0);
}

void CTextSurface::Update()
{
    if (m_bStopped) {
        return;
    }
    // Moves by the current speed, then steps it; angle 0 at speed 2 adds 2 to x.
    m_fX += std::cos(m_fAngle) * m_Speed.fValue;
    m_fY += std::sin(m_fAngle) * m_Speed.fValue;
    m_Speed.Step();
    if (++m_nCount >= m_nLifetime) {
        Stop();
    }
}

BOOL CTextSurface::Draw(IDirectDrawSurface7* lpSurface)
{
    if (m_bStopped) {
        return 1;
    }
    // The shadow goes first so the front covers it; a failed shadow blit returns 0 without drawing
    // the front.
    if (m_Image[1].GetSurface() && !DrawImageAt(lpSurface, m_Image[1], (int)m_fX + 1, (int)m_fY + 1)) {
        return 0;
    }
    return m_Image[0].GetSurface() ? DrawImageAt(lpSurface, m_Image[0], (int)m_fX, (int)m_fY) : 1;
}
