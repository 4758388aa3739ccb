/*
 * Shows one or two green-keyed pictures that scale in with a bouncing pop and later shrink or
 * stretch away. Every loader passes its result through KeyPicture, which keys a picture only when
 * it loaded. m_bFinished is set from construction, so Update and Draw do nothing until Start
 * clears it. Update runs the pop scale, or after StartPopOut or StartBurst the separate height and
 * width scales with a vertical drift, and flips the shown picture on a timer. Draw blits the
 * current picture scaled about m_fX, m_fY.
 */
#include "engine/widget/PopSurface.h"

#include <algorithm>
#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/widget/WidgetDraw.h"

CPopSurface::CPopSurface()
{
    // Reset sets the motion only; m_bFinished keeps its initial 1.
    Reset();
}

BOOL CPopSurface::KeyPicture(int i, BOOL bLoaded)
{
    if (bLoaded) {
        m_Image[i].SetColorKeyGreen();
    }
    return bLoaded ? 1 : 0;
}

BOOL CPopSurface::LoadImage(IDirect3DDevice7* lpDevice, const IMGKEY& key)
{
    return KeyPicture(0, m_Image[0].LoadFromIndex(lpDevice, key, nullptr, MEM_SYSTEM));
}

BOOL CPopSurface::LoadImages(IDirect3DDevice7* lpDevice, const IMGKEY& key0, const IMGKEY& key1)
{
    const BOOL bFirst = LoadImage(lpDevice, key0);
    if (key1.IsNULL()) {
        return bFirst;
    }
    // The second load runs even when the first failed; the result is 1 only when both succeeded.
    const BOOL bSecond = KeyPicture(1, m_Image[1].LoadFromIndex(lpDevice, key1, nullptr, MEM_SYSTEM));
    return bFirst && bSecond ? 1 : 0;
}

BOOL CPopSurface::LoadImageFiles(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSource, const RECT* prc0,
                                 const RECT* prc1)
{
    if (!KeyPicture(0, m_Image[0].Create(lpDevice, lpSource, prc0, MEM_SYSTEM))) {
        return 0;
    }
    return prc1 ? KeyPicture(1, m_Image[1].Create(lpDevice, lpSource, prc1, MEM_SYSTEM)) : 1;
}

BOOL CPopSurface::LoadFiles(IDirect3DDevice7* lpDevice, const char* pszPath0, const char* pszPath1)
{
    if (!KeyPicture(0, m_Image[0].LoadFromFile(lpDevice, pszPath0, nullptr, MEM_SYSTEM))) {
        return 0;
    }
    return pszPath1 ? KeyPicture(1, m_Image[1].LoadFromFile(lpDevice, pszPath1, nullptr, MEM_SYSTEM)) : 1;
}

void CPopSurface::Release()
{
    m_Image[0].Release();
    m_Image[1].Release();
}

void CPopSurface::SetBlink(int bOn)
{
    m_bBlink = bOn;
    if (!bOn) {
        m_nImage = 0;
    }
}

void CPopSurface::Reset()
{
    // The pop scale starts at 0 and uses m_fPopSpeed as its step; width and height rest at 1.
    m_Pop.Set(0.0f, m_fPopSpeed, 0.0f, 1.5f, 1);
    m_Height.Set(1.0f, 0.0f, 0.0f, 0.0f, 0);
    m_Width.Set(1.0f, 0.0f, 0.0f, 0.0f, 0);
    m_fDrift = 0.0f;
    m_nImage = 0;
    m_nMode = MODE_POP;
}

void CPopSurface::Start()
{
    Reset();
    // The period and stamp are set on each Start, so the first flip comes one full period after
    // it.
    m_dwBlinkPeriod = m_dwBlinkSetting;
    m_dwBlinkStamp = CAppTimer::GetElapsed(0);
    m_nPopCount = 0;
    m_bFinished = 0;
}

void CPopSurface::StartPopOut()
{
    if (m_bFinished) {
        return;
    }
    // Only the height changes; the width scale is left as it is.
    m_Height.Set(1.0f, -0.3f, 0.0f, 1.0f, 1);
    m_nMode = MODE_STRETCH;
}

void CPopSurface::StartBurst()
{
    if (m_bFinished) {
        return;
    }
    m_Height.Set(1.0f, 0.3f, 0.0f, 2.0f, 1);
    m_Width.Set(1.0f, -0.15f, 0.0f, 1.0f, 1);
    // In stretch mode Update adds this to m_fY on each call, so a burst rises 4 pixels per update.
    m_fDrift = -4.0f;
    m_nMode = MODE_STRETCH;
}

// Up past full size, down to 0.9, a second smaller pop from a fifth of that, then rest at 1.
void CPopSurface::UpdatePop()
{
    m_Pop.Step();
    if (!m_Pop.nReached) {
        return;
    }
    // The sign of the step tells which leg ended: negative is the fall, positive the rise.
    const float s = m_Pop.fStep;
    if (s < 0.0f) {
        // m_nPopCount, cleared by Start, allows one second pop; after that pop's fall the scale is
        // held at 1.
        if (m_nPopCount < 1) {
            m_Pop.Set(m_Pop.fValue * 0.2f, m_fPopSpeed, 0.0f, 1.2f, 1);
            m_nPopCount++;
        } else {
            m_Pop.SetConstant(1.0f);
        }
    } else if (s > 0.0f) {
        // The fall uses the rise's step size with its sign turned.
        m_Pop.Set(m_Pop.fValue, -std::fabs(s), 0.9f, 1.6f, 1);
    }
}

void CPopSurface::UpdateBlink()
{
    if (m_bBlinkBusy) {
        return;
    }
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Unsigned subtraction keeps the gap right across a timer wrap; a flip needs a gap strictly
    // greater than the period.
    if (dwNow - m_dwBlinkStamp > m_dwBlinkPeriod) {
        m_nImage = m_bBlink ? 1 - m_nImage : 0;
        m_dwBlinkStamp = dwNow;
    }
}

void CPopSurface::Update()
{
    if (m_bFinished) {
        return;
    }
    if (m_nMode == MODE_POP) {
        UpdatePop();
    } else {
        m_Height.Step();
        m_Width.Step();
        m_fY += m_fDrift;
        if (m_Height.nReached) {
            Stop();
        }
    }
    UpdateBlink();
}

namespace {

// The part of a picture of size nFull that shows in a span stretched to nSpan and cut by the given
// amounts on either side, in picture pixels.
void KeepVisibleSpan(int nFull, int nSpan, int nCutLow, int nCutHigh, LONG* pLow, LONG* pHigh)
{
    *pLow = std::clamp(nCutLow * nFull / nSpan, 0, nFull);
    *pHigh = std::clamp(nFull - nCutHigh * nFull / nSpan, 0, nFull);
}

} // namespace

BOOL CPopSurface::Draw(IDirectDrawSurface7* lpSurface)
{
    if (m_bFinished) {
        return 1;
    }
    // A blink to a second picture that has no surface falls back to the first.
    CDSurface& image = m_Image[m_nImage].GetSurface() ? m_Image[m_nImage] : m_Image[0];
    int w0, h0;
    image.GetSize(&w0, &h0);
    const ACCINFO& sx = m_nMode == MODE_POP ? m_Pop : m_Width;
    const ACCINFO& sy = m_nMode == MODE_POP ? m_Pop : m_Height;
    const int w = (int)(sx.fValue * (float)w0);
    const int h = (int)(sy.fValue * (float)h0);
    // A zero-sized picture, as at the start of a pop, draws nothing but counts as success.
    if (w <= 0 || h <= 0) {
        return 1;
    }
    RECT rcClip, rcDest;
    GetCentredClippedRects(m_fX, m_fY, w, h, &rcClip, &rcDest);
    if (IsRectEmpty(rcDest)) {
        return 1;
    }
    // What is cut off the stretched picture is cut off the picture in proportion.
    RECT rcSrc;
    // E.g. w0 100 stretched to w 150 with 30 cut on the left and none on the right: left
    // 30*100/150 = 20, right 100 - 0 = 100.
    KeepVisibleSpan(w0, w, rcClip.left, w - rcClip.right, &rcSrc.left, &rcSrc.right);
    KeepVisibleSpan(h0, h, rcClip.top, h - rcClip.bottom, &rcSrc.top, &rcSrc.bottom);
    return BltOk(lpSurface, &rcDest, image.GetSurface(), &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
}
