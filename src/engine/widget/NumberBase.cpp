/*
 * Provides numbers drawn from digit pictures. CNumberBase stores a value and its zero-padded text.
 * CPointNumber shares one static digit surface across all instances. Start registers the number
 * with CShowableSet at layer 0 and Stop unregisters it. Between those calls, Update moves the
 * number up, holds it, then stops it, and Draw cuts each digit from the shared surface.
 * CSlideNumber turns a horizontal row of digit cells into a vertical strip it owns, for subclasses
 * to draw from.
 */
#include "engine/widget/NumberBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/motion/AppTimer.h"
#include "engine/widget/WidgetDraw.h"

// ---- CNumberBase ----------------------------------------------------------------------------------

CNumberBase::CNumberBase()
{
    // The text reads "0" until the first SetNumber.
    m_szText[0] = '0';
    m_szText[1] = '\0';
}

void CNumberBase::SetNumber(int nNumber)
{
    m_nNumber = nNumber;
    // The padding width is clamped so it fits the 32-byte buffer. For example, with 2 digits, 7
    // gives "07" and -7 gives "-7". The width is only a minimum, so 123 gives "123".
    const int nWidth = std::clamp(GetDigitCount(), 0, (int)sizeof(m_szText) - 1);
    snprintf(m_szText, sizeof(m_szText), "%0*d", nWidth, nNumber);
}

// ---- CPointNumber ---------------------------------------------------------------------------------

CDSurface CPointNumber::s_Digits;

CPointNumber::CPointNumber()
{
    // The speed starts at zero, so a number is not moved before Start.
    m_Speed.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
}

CPointNumber::~CPointNumber()
{
    // Stopping unregisters the number, so a destroyed number does not stay in the showable set.
    Stop();
}

BOOL CPointNumber::LoadImage(IDirect3DDevice7* lpDevice)
{
    const IMGKEY key = {"CockpitIndex.txt", "LvNumbers.bmp"};
    // The digit surface is static, so this one load serves every CPointNumber.
    if (!s_Digits.LoadFromIndex(lpDevice, key, nullptr, MEM_VIDEO)) {
        return 0;
    }
    s_Digits.SetColorKeyGreen();
    return 1;
}

void CPointNumber::ReleaseImage()
{
    s_Digits.Release();
}

void CPointNumber::AttachImage(IDirectDrawSurface7* lpSurface)
{
    // The previous picture is released first. A null surface leaves no digits, and Draw then blits
    // from a null source.
    s_Digits.Release();
    if (lpSurface) {
        s_Digits.Attach(lpSurface);
        s_Digits.SetColorKeyGreen();
    }
}

void CPointNumber::Start(float fSpeed, float fDistance, DWORD dwHoldMs)
{
    // Stopping first means a restart never registers the same number twice.
    Stop();
    m_dwHoldTime = dwHoldMs;
    m_nUpdateCount = 0;
    m_bStopped = 0;
    CShowableSet::Register(this, 0);
    // The negated comparison also sends a NaN distance to the hold.
    if (!(fDistance > 0.0f)) {
        // No distance to rise over: the braking rule would divide by zero.
        m_Speed.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
        StartHold();
        return;
    }
    const float fSign = fSpeed > 0.0f ? 1.0f : (fSpeed < 0.0f ? -1.0f : 0.0f);
    // Step = -sign * v^2 / (2d), the constant braking that ends the speed at 0 after d. For
    // example, a speed of 4 over a distance of 8 gives a step of -1 with bounds 0 and 4, and a
    // speed of -4 gives +1 with bounds -4 and 0.
    const float fStep = -fSign * fSpeed * fSpeed / (2.0f * fDistance);
    m_Speed.Set(fSpeed, fStep, std::min(fSpeed, 0.0f), std::max(fSpeed, 0.0f), 1);
    m_bMoving = 1;
}

void CPointNumber::StartHold()
{
    // The hold time counts from the moment the movement ends.
    m_dwHoldStart = CAppTimer::GetElapsed(0);
    m_bMoving = 0;
}

void CPointNumber::Stop()
{
    m_bStopped = 1;
    CShowableSet::Unregister(this, 0);
}

void CPointNumber::Update()
{
    if (m_bStopped) {
        return;
    }
    // After 300 updates the number stops whatever its hold time.
    if (++m_nUpdateCount > LIFE_UPDATES) {
        Stop();
        return;
    }
    if (m_bMoving) {
        m_fY -= m_Speed.fValue;
        m_Speed.Step();
        if (m_Speed.nReached) {
            StartHold();
        }
    }
    // The hold check runs in the same update in which the movement ends.
    if (!m_bMoving && CAppTimer::GetElapsed(0) - m_dwHoldStart > m_dwHoldTime) {
        Stop();
    }
}

BOOL CPointNumber::Draw(IDirectDrawSurface7* lpSurface)
{
    IDirectDrawSurface7* lpDigits = s_Digits.GetSurface();
    if (m_bStopped) {
        return 1;
    }
    const int n = (int)strlen(m_szText);
    // The text is centred on m_fX and drawn 60 pixels above m_fY. For example, "150" starts 15
    // pixels left of m_fX.
    int x = (int)m_fX - (n * DIGIT_WIDTH) / 2;
    const int y = (int)m_fY - RISE_OFFSET;
    for (int i = 0; i < n; i++, x += DIGIT_WIDTH) {
        const char c = m_szText[i];
        // A minus sign (or anything but a digit) has no cell of its own: it leaves a gap.
        if (c < '0' || c > '9') {
            continue;
        }
        // The cells run in the order 1..9, 0: '1' maps to cell 0, '9' to cell 8 and '0' to cell 9.
        const int nCell = c == '0' ? 9 : c - '1';
        RECT rcSrc, rcDest;
        GetClippedBltRects(x, y, DIGIT_WIDTH, DIGIT_HEIGHT, &rcSrc, &rcDest);
        // A digit wholly off screen is skipped; the rest of the number is still drawn.
        if (IsRectEmpty(rcDest)) {
            continue;
        }
        // Shifting down by one digit height selects the picture's second row.
        ShiftRect(&rcSrc, nCell * DIGIT_WIDTH, DIGIT_HEIGHT);
        if (!BltOk(lpSurface, &rcDest, lpDigits, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr)) {
            // The first failed blit returns 0, leaving the remaining digits undrawn.
            return 0;
        }
    }
    return 1;
}

// ---- CSlideNumber ---------------------------------------------------------------------------------

CSlideNumber::CSlideNumber()
{
    // The qualified name runs this class's Init during construction.
    CSlideNumber::Init();
}

CSlideNumber::~CSlideNumber()
{
    CSlideNumber::Release();
}

void CSlideNumber::Init()
{
    m_lpStrip = nullptr;
    m_bHidden = 1;
}

IDirectDrawSurface7* CSlideNumber::BuildDigitStrip(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSource,
                                                   int nDigitWidth, int nDigitHeight)
{
    if (!lpSource || nDigitWidth <= 0 || nDigitHeight <= 0) {
        return nullptr;
    }
    // The strip is one digit wide and ten digits tall.
    IDirectDrawSurface7* lpStrip = CreateDevicePlaneSurface(lpDevice, nDigitWidth, 10 * nDigitHeight, MEM_SYSTEM);
    if (!lpStrip) {
        return nullptr;
    }
    for (int k = 0; k < 10; k++) {
        // Row k takes the cell that shows digit k: row 0 takes cell 9, the '0', and row 3 takes
        // cell 2. For example, with 12-pixel digits, row 3 takes source x 24.
        const int sx = (k >= 1 ? k - 1 : 9) * nDigitWidth;
        RECT rcSrc = {sx, 0, sx + nDigitWidth, nDigitHeight};
        RECT rcDest = {0, k * nDigitHeight, nDigitWidth, (k + 1) * nDigitHeight};
        if (!BltOk(lpStrip, &rcDest, lpSource, &rcSrc, DDBLT_WAIT, nullptr)) {
            // A half-made strip is not kept.
            lpStrip->Release();
            return nullptr;
        }
    }
    // The copies are made without the key, so green pixels are copied as they are and then keyed
    // on the strip.
    SetColorKeyGreen(lpStrip);
    return lpStrip;
}

BOOL CSlideNumber::TakeSource(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSource, int nDigitWidth,
                              int nDigitHeight)
{
    // The digit size is stored even when the load failed.
    m_nDigitWidth = nDigitWidth;
    m_nDigitHeight = nDigitHeight;
    if (!lpSource) {
        return 0;
    }
    // The old strip is released before the new one is built, so a failed build leaves none. A null
    // source returns earlier and keeps the old strip.
    CSlideNumber::Release();
    m_lpStrip = BuildDigitStrip(lpDevice, lpSource, nDigitWidth, nDigitHeight);
    // The loaded source is only needed to build the strip, so this function releases it.
    lpSource->Release();
    return m_lpStrip ? 1 : 0;
}

BOOL CSlideNumber::Load(IDirect3DDevice7* lpDevice, const IMGKEY& key, int nDigitWidth, int nDigitHeight)
{
    return TakeSource(lpDevice, LoadIndexSurface(lpDevice, key, MEM_SYSTEM), nDigitWidth, nDigitHeight);
}

BOOL CSlideNumber::LoadFile(IDirect3DDevice7* lpDevice, const char* pszPath, int nDigitWidth, int nDigitHeight)
{
    return TakeSource(lpDevice, LoadBitmapSurface(lpDevice, pszPath, MEM_SYSTEM), nDigitWidth, nDigitHeight);
}

void CSlideNumber::Release()
{
    SafeRelease(m_lpStrip);
}

void CSlideNumber::AddNumber(int nDelta)
{
    // The qualified call bypasses any subclass SetNumber.
    CNumberBase::SetNumber(m_nNumber + nDelta);
}
