/*
 * Loads a menu entry's normal picture and optional highlighted picture, owns both surfaces until
 * Release, and animates a vertical scale. StartPopIn and StartPopOut set a scale run and a state
 * flag. Update steps the run and, when it reaches its end, either shows the entry fully or hides
 * it. Draw squeezes the picture to the scaled height around m_fX, m_fY. CMIBoss adds a horizontal
 * offset: its Update wraps the offset and its Draw uses it to tile the picture across the screen.
 */
#include "engine/widget/MenuItem.h"

#include <algorithm>

#include "engine/picture/Blender.h"
#include "engine/picture/DSurface.h"
#include "engine/widget/WidgetDraw.h"

CMenuItem::CMenuItem()
{
    // A scale value of 0 means an item drawn before any pop-in or ShowNow has zero height, and
    // Draw skips it.
    m_Scale.Set(0.0f, 0.0f, 0.0f, 0.0f, 1);
}

void CMenuItem::SetPicture(IDirectDrawSurface7* lpSurface)
{
    // The entry owns its picture: the surface held before is released before it is replaced, and
    // the size and the green key come from the new one.
    SafeRelease(m_lpNormal);
    m_lpNormal = lpSurface;
    GetSurfaceSize(lpSurface, &m_nWidth, &m_nHeight);
    SetColorKeyGreen(lpSurface);
}

BOOL CMenuItem::LoadImage(IDirect3DDevice7* lpDevice, const IMGKEY& key)
{
    IDirectDrawSurface7* lpSurface = LoadIndexSurface(lpDevice, key, MEM_SYSTEM);
    if (!lpSurface) {
        return 0;
    }
    SetPicture(lpSurface);
    return 1;
}

BOOL CMenuItem::LoadImages(IDirect3DDevice7* lpDevice, const IMGKEY& key, const IMGKEY& keyHighlight)
{
    const BOOL bOk = LoadImage(lpDevice, key);
    // A null highlight key leaves any highlight loaded earlier in place.
    if (!keyHighlight.IsNULL()) {
        SafeRelease(m_lpHighlight);
        m_lpHighlight = LoadIndexSurface(lpDevice, keyHighlight, MEM_SYSTEM);
        if (m_lpHighlight) {
            SetColorKeyGreen(m_lpHighlight);
        }
    }
    return bOk;
}

BOOL CMenuItem::LoadImageFiles(IDirect3DDevice7* lpDevice, const char* pszPath, const char* pszHighlightPath)
{
    IDirectDrawSurface7* lpSurface = pszPath ? LoadBitmapSurface(lpDevice, pszPath, MEM_SYSTEM) : nullptr;
    if (!lpSurface) {
        return 0;
    }
    SetPicture(lpSurface);
    if (!pszHighlightPath) {
        return 1;
    }
    // By this point the normal picture has already been replaced, so a failed highlight load
    // returns 0 with the new normal picture kept.
    SafeRelease(m_lpHighlight);
    m_lpHighlight = LoadBitmapSurface(lpDevice, pszHighlightPath, MEM_SYSTEM);
    if (!m_lpHighlight) {
        return 0;
    }
    SetColorKeyGreen(m_lpHighlight);
    return 1;
}

BOOL CMenuItem::CreateFromSurface(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSource, const RECT* prc)
{
    IDirectDrawSurface7* lpSurface = CreateSurfaceCopyByDevice(lpDevice, lpSource, prc, MEM_SYSTEM);
    if (!lpSurface) {
        return 0;
    }
    SetPicture(lpSurface);
    return 1;
}

void CMenuItem::Release()
{
    SafeRelease(m_lpNormal);
    SafeRelease(m_lpHighlight);
}

void CMenuItem::StartPopIn()
{
    // The scale starts at 0, with a step of 0.3 and bounds 0 and 1.
    m_Scale.Set(0.0f, 0.3f, 0.0f, 1.0f, 1);
    m_bHidden = 0;
    // Clearing the other two states matters because Update tests FLAG_OPENING first. If both
    // OPENING and CLOSING were set, the end of a pop-out would be taken as an opening.
    m_dwFlags = (m_dwFlags & ~(DWORD)(FLAG_FULL | FLAG_CLOSING)) | FLAG_OPENING;
}

void CMenuItem::StartPopOut()
{
    // This mirrors StartPopIn: the scale starts full at 1 and steps by -0.3 toward 0.
    m_Scale.Set(1.0f, -0.3f, 0.0f, 1.0f, 1);
    m_bHidden = 0;
    m_dwFlags = (m_dwFlags & ~(DWORD)(FLAG_FULL | FLAG_OPENING)) | FLAG_CLOSING;
}

void CMenuItem::ShowNow()
{
    m_Scale.SetConstant(1.0f);
    m_dwFlags |= FLAG_FULL;
    m_bHidden = 0;
}

void CMenuItem::Update()
{
    // Only a running pop animation advances. An item that is fully shown or hidden keeps its
    // scale.
    if (m_bHidden || !(m_dwFlags & (FLAG_OPENING | FLAG_CLOSING))) {
        return;
    }
    m_Scale.Step();
    if (!m_Scale.nReached) {
        return;
    }
    if (m_dwFlags & FLAG_OPENING) {
        ShowNow();
    } else {
        Hide();
    }
}

BOOL CMenuItem::Draw(IDirectDrawSurface7* lpSurface)
{
    // The height follows the pop scale. For example, a scale of 0.6 on a 50-pixel picture gives 30
    // rows, and a scale of 0 skips the draw.
    const int h = DrawnHeight();
    if (m_bHidden || h <= 0 || !m_lpNormal) {
        return 1;
    }
    RECT rcSrc, rcDest;
    GetCentredClippedRects(m_fX, m_fY, m_nWidth, h, &rcSrc, &rcDest);
    if (!m_bClipSource) {
        rcSrc = RECT{0, 0, m_nWidth, m_nHeight};
    }
    if (!(m_dwFlags & FLAG_SELECTED) && m_lpHighlight) {
        // Not chosen: the background shows through the normal picture.
        return BlendBltStrong(lpSurface, &rcDest, m_lpNormal, &rcSrc);
    }
    // A selected item, or any item without a highlight, is copied with the green key. So with no
    // highlight, selection does not change how the item looks.
    IDirectDrawSurface7* lpPicture = m_lpHighlight ? m_lpHighlight : m_lpNormal;
    return BltOk(lpSurface, &rcDest, lpPicture, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
}

void CMIBoss::Update()
{
    if (!m_bHidden) {
        // The offset wraps once per update into the range 0..width. For example, width 800, speed
        // 3 and offset 799 give 802, then 2. A negative speed from 0 gives width minus the speed.
        m_fOffset += m_fScrollSpeed;
        if (m_fOffset > (float)m_nWidth) {
            m_fOffset -= (float)m_nWidth;
        } else if (m_fOffset < 0.0f) {
            m_fOffset += (float)m_nWidth;
        }
    }
    CMenuItem::Update();
}

BOOL CMIBoss::Draw(IDirectDrawSurface7* lpSurface)
{
    const int h = DrawnHeight();
    if (m_bHidden || h <= 0 || !m_lpNormal) {
        return 1;
    }
    // The band is vertically centred on m_fY. Each source rect keeps the picture's full height, so
    // Blt squeezes it into the h rows of the pop animation.
    const int nTop = (int)m_fY - h / 2;
    const int o = (int)m_fOffset;
    const DWORD dwFlags = DDBLT_WAIT | DDBLT_KEYSRC;
    // The head of the picture, starting at source column 0, is placed at screen x o. It is drawn
    // only while o is still on the screen.
    if (m_fOffset < (float)SCREEN_WIDTH) {
        // The picture's start, from the offset rightwards.
        const int nRight = std::min(SCREEN_WIDTH, o + (m_nWidth - o));
        RECT rcSrc = {0, 0, nRight - o, m_nHeight};
        RECT rcDest = {o, nTop, nRight, nTop + h};
        if (!IsRectEmpty(rcDest)) {
            lpSurface->Blt(&rcDest, m_lpNormal, &rcSrc, dwFlags, nullptr);
        }
    }
    // Its end, wrapped round to the screen's left edge.
    const int nEnd = std::min(o, SCREEN_WIDTH);
    // For example, with width 1000 and offset 300, source columns 700..1000 fill screen columns
    // 0..300 and meet the head drawn from x 300. At offset 0 this rect is empty and nothing is
    // drawn.
    RECT rcSrc = {m_nWidth - o, 0, m_nWidth - o + nEnd, m_nHeight};
    RECT rcDest = {0, nTop, nEnd, nTop + h};
    if (!IsRectEmpty(rcDest)) {
        lpSurface->Blt(&rcDest, m_lpNormal, &rcSrc, dwFlags, nullptr);
    }
    return 1;
}
