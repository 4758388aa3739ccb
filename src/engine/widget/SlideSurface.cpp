/*
 * Rolls a vertical strip of equally high frames through a one-frame window. CSlideSurfBase keeps
 * the roll in strip pixels: Setup fixes frame size and count, SlideTo picks a target, a signed
 * speed and the distance left, Move advances once per update and wraps at the strip's ends, and
 * Draw blits the one or two frames the window spans. CSlideSurface owns the strip, makes it from a
 * source picture and moves its roller only while shown; it starts hidden. Until Setup runs the
 * frame count is 0, so SlideTo and Draw do nothing.
 */
#include "engine/widget/SlideSurface.h"

#include <cmath>

#include "engine/picture/DSurface.h"

// ---- CSlideSurfBase -------------------------------------------------------------------------------

void CSlideSurfBase::Init()
{
    m_fSlideSpeed = 8.0f;
    m_fDeceleration = 0.0f;
}

void CSlideSurfBase::Setup(IDirectDrawSurface7* lpStrip, int nWindowWidth, int nFrameHeight, int nFrameCount)
{
    if (!lpStrip) {
        return;
    }
    int nHeight;
    GetSurfaceSize(lpStrip, &m_nStripWidth, &nHeight);
    m_nWindowWidth = nWindowWidth;
    m_nFrameHeight = nFrameHeight;
    // The count is clamped to 0..SLIDE_FRAME_MAX and the strip height comes from it, not from the
    // surface's height.
    m_nFrameCount = nFrameCount < 0 ? 0 : (nFrameCount > SLIDE_FRAME_MAX ? SLIDE_FRAME_MAX : nFrameCount);
    m_nStripHeight = nFrameHeight * m_nFrameCount;
    for (int i = 0; i < SLIDE_FRAME_MAX; i++) {
        // Tops are filled for all ten slots so FrameTop answers for any index SetFrame accepts.
        m_fFrameTop[i] = (float)(i * nFrameHeight);
    }
}

void CSlideSurfBase::SetFrame(int i)
{
    if (i < 0 || i >= SLIDE_FRAME_MAX) {
        return;
    }
    m_nTarget = i;
    m_fPosition = FrameTop(i);
    m_fSpeed = 0.0f;
    m_fRemaining = 0.0f;
}

void CSlideSurfBase::SlideTo(int i, int bDirect)
{
    if (i < 0 || i >= m_nFrameCount) {
        return;
    }
    m_fSpeed = m_fSlideSpeed;
    // With four frames 32 high, from target 0 to 3: remaining 32 and speed -8; Move takes position
    // 0 to -8, wrapped to 120, then 112, 104 and 96, frame 3's top.
    if (bDirect && i == m_nFrameCount - 1 && m_nTarget == 0) {
        // One frame backwards across the strip's start.
        m_nTarget = i;
        m_fRemaining = (float)m_nFrameHeight;
        m_fSpeed = -m_fSlideSpeed;
        return;
    }
    m_nTarget = i;
    const float d = FrameTop(i) - m_fPosition;
    if (!bDirect) {
        // Forward only: a target behind is reached round the end, e.g. strip 128, position 96,
        // frame 1 at 32: d = -64, remaining 64.
        m_fRemaining = d >= 0.0f ? d : (float)m_nStripHeight + d;
        return;
    }
    m_fRemaining = std::fabs(d);
    if (d < 0.0f) {
        m_fSpeed = -m_fSlideSpeed;
    }
}

void CSlideSurfBase::Move()
{
    m_fPosition += m_fSpeed;
    m_fRemaining -= std::fabs(m_fSpeed);
    if (m_fRemaining < 0.0f) {
        m_fRemaining = 0.0f;
        const float fTop = FrameTop(m_nTarget);
        // A step that went past the target's top in its direction of travel is pulled back onto
        // it.
        if ((m_fSpeed > 0.0f && m_fPosition > fTop) || (m_fSpeed < 0.0f && m_fPosition < fTop)) {
            m_fPosition = fTop;
        }
    }
    if (m_fSpeed < 0.0f) {
        m_fSpeed += m_fDeceleration;
    } else if (m_fSpeed > 0.0f) {
        m_fSpeed -= m_fDeceleration;
    }
    // In a 128 strip, -8 becomes 120, and reaching 127 goes to 0.
    if (m_fPosition < 0.0f) {
        m_fPosition += (float)m_nStripHeight;
    } else if (m_fPosition >= (float)(m_nStripHeight - 1)) {
        m_fPosition = 0.0f;
    }
}

BOOL CSlideSurfBase::Draw(IDirectDrawSurface7* lpDest, IDirectDrawSurface7* lpStrip, float x, float y)
{
    if (!lpStrip || m_nFrameCount <= 0) {
        return 0;
    }
    const float p = m_fPosition;
    const int h = m_nFrameHeight;
    const int nLast = m_nFrameCount - 1;
    int nUpper = nLast;
    int nLower = 0;
    int nSplit = 0;
    // The window lies inside the strip and the first frame top within it splits it: h 32 at
    // position 40 finds top 64, split 24, so frame 1 is squeezed into the upper 24 rows and frame
    // 2 into the lower 8.
    if (p + (float)h <= (float)m_nStripHeight) {
        for (int k = 0; k < m_nFrameCount; k++) {
            const float t = FrameTop(k);
            if (p <= t && t < p + (float)h) {
                nSplit = (int)(t - p);
                nUpper = k == 0 ? nLast : k - 1;
                nLower = k;
                break;
            }
        }
    } else {
        // The window crosses the strip's end: the last frame takes the upper part and frame 0 the
        // rest, e.g. position 120 in 128 gives split 8.
        nSplit = (int)((float)m_nStripHeight - p);
    }
    const int x0 = (int)x;
    const int y0 = (int)y;
    // Split 0, as when the position sits exactly on a frame top, skips the upper piece.
    if (nSplit > 0) {
        RECT rcSrc = {0, nUpper * h, m_nWindowWidth, (nUpper + 1) * h};
        RECT rcDest = {x0, y0, x0 + m_nWindowWidth, y0 + nSplit};
        if (!BltOk(lpDest, &rcDest, lpStrip, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr)) {
            return 0;
        }
    }
    if (nSplit >= h) {
        return 1;
    }
    RECT rcSrc = {0, nLower * h, m_nWindowWidth, (nLower + 1) * h};
    RECT rcDest = {x0, y0 + nSplit, x0 + m_nWindowWidth, y0 + h};
    return BltOk(lpDest, &rcDest, lpStrip, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
}

// ---- CSlideSurface --------------------------------------------------------------------------------

BOOL CSlideSurface::CreateStrip(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSource, int nWindowWidth,
                                int nFrameHeight, int nFrameCount, PFNSTRIPBUILDER pfnBuilder)
{
    if (nFrameCount > SLIDE_FRAME_MAX || !lpSource) {
        return 0;
    }
    // The old strip goes first, so a failed build leaves none.
    Release();
    if (pfnBuilder) {
        m_lpStrip = pfnBuilder(lpDevice, lpSource, nWindowWidth, nFrameHeight, nFrameCount);
    } else {
        // Without a builder the strip is a video-memory copy of the whole source.
        m_lpStrip = CreateSurfaceCopyByDevice(lpDevice, lpSource, nullptr, MEM_VIDEO);
    }
    if (!m_lpStrip) {
        return 0;
    }
    SetColorKeyGreen(m_lpStrip);
    m_Roller.Setup(m_lpStrip, nWindowWidth, nFrameHeight, nFrameCount);
    return 1;
}

BOOL CSlideSurface::TakeSource(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSource, int nWindowWidth,
                               int nFrameHeight, int nFrameCount, PFNSTRIPBUILDER pfnBuilder)
{
    if (!lpSource) {
        return 0;
    }
    const BOOL bOk = CreateStrip(lpDevice, lpSource, nWindowWidth, nFrameHeight, nFrameCount, pfnBuilder);
    // The source is released whether or not the strip was made; a null source, as from a failed
    // load, gives 0.
    lpSource->Release();
    return bOk;
}

BOOL CSlideSurface::LoadFromIndex(IDirect3DDevice7* lpDevice, const IMGKEY& key, int nWindowWidth, int nFrameHeight,
                                  int nFrameCount, PFNSTRIPBUILDER pfnBuilder)
{
    return TakeSource(lpDevice, LoadIndexSurface(lpDevice, key, MEM_SYSTEM), nWindowWidth, nFrameHeight,
                      nFrameCount, pfnBuilder);
}

BOOL CSlideSurface::LoadFromFile(IDirect3DDevice7* lpDevice, const char* pszPath, int nWindowWidth, int nFrameHeight,
                                 int nFrameCount, PFNSTRIPBUILDER pfnBuilder)
{
    return TakeSource(lpDevice, LoadBitmapSurface(lpDevice, pszPath, MEM_SYSTEM), nWindowWidth, nFrameHeight,
                      nFrameCount, pfnBuilder);
}

void CSlideSurface::Release()
{
    SafeRelease(m_lpStrip);
}

void CSlideSurface::Show()
{
    m_Roller.SetFrame(0);
    m_bHidden = 0;
}

void CSlideSurface::Update()
{
    if (!m_bHidden) {
        m_Roller.Move();
    }
}

BOOL CSlideSurface::Draw(IDirectDrawSurface7* lpDest)
{
    return m_bHidden ? 1 : m_Roller.Draw(lpDest, m_lpStrip, m_fX, m_fY);
}
