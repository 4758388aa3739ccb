/*
 * Turns byte strings into pictures by drawing them with GDI into the context of a DirectDraw work
 * surface that was first filled pure green, then copying the used rectangle into a new surface of
 * that size, which is returned to the caller. The outlined form measures the text on the screen's
 * context before any surface exists and sizes its work surface from that measurement. The shadowed
 * form draws into a fixed 500 x 50 work surface in chunks and cuts the result by advance and
 * height. In both, the fonts and pens are selected out again before the context is released and
 * the objects are deleted.
 */
#include "engine/picture/TextSprite.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/picture/SurfaceUtil.h"

namespace {

// The ring around outlined text, walked clockwise from the right.
const POINT kOutline[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Prints at most nLength bytes with %.*s, so the text need not be zero-terminated.
void ReportCreateFailure(const char* pszText, int nLength)
{
    DebugPrintf("%.*s のテキストスプライトの作成に失敗しました\n", nLength, pszText);
}

// Copies the rectangle of the source into the top-left of a new plane surface of its size. A
// failed copy is reported and still gives the (empty) surface; null when the surface can't be had.
IDirectDrawSurface7* CopyToNewSurface(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSrc, RECT rc,
                                      const char* pszText, int nLength)
{
    // The new surface has the rectangle's size, so the Blt with a null destination rectangle
    // copies pixel for pixel without stretching.
    IDirectDrawSurface7* lpResult = CreateDevicePlaneSurface(lpDevice, rc.right - rc.left, rc.bottom - rc.top, MEM_VIDEO);
    if (!lpResult) {
        ReportCreateFailure(pszText, nLength);
        return nullptr;
    }
    if (lpResult->Blt(nullptr, lpSrc, &rc, DDBLT_WAIT, nullptr) != DD_OK) {
        DebugPrintf("テキストサーフェスのBltに失敗しました。[%.*s]\n", nLength, pszText);
    }
    return lpResult;
}

// The end of a chunk of nChunk bytes from nStart, moved past a trail byte so that no character of
// two bytes is cut in half.
int ChunkEnd(const char* pszText, int nLength, int nStart, int nChunk)
{
    int i = nStart;
    const int nWanted = std::min(nLength, nStart + nChunk);
    // A lead byte takes its trail byte with it unless it is the last byte, so i never passes
    // nLength. Example: "A" then a two-byte character, nLength 3, nStart 0, nChunk 2: i goes 0 to
    // 1, then 1 to 3, giving a 3-byte chunk.
    while (i < nWanted) {
        i += (IsDBCSLeadByte(static_cast<BYTE>(pszText[i])) && i + 1 < nLength) ? 2 : 1;
    }
    return i;
}

}  // namespace

HFONT CreateTextFont(int, const char* pszFace, int nHeight, int nEscapement)
{
    // Width 0 lets GDI choose the width that matches the height; the first parameter is ignored.
    return CreateFontA(nHeight, 0, nEscapement, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, pszFace);
}

int DrawGothicText(HDC hdc, int x, int y, const char* pszText, int nLength, int nHeight)
{
    // A font is made and deleted on every call; it is selected out before DeleteObject, because
    // GDI must not delete a font that is still selected into a context.
    HFONT hFont = CreateTextFont(0, FONT_UI_GOTHIC, nHeight, 0);
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    TextOutA(hdc, x, y, pszText, nLength);
    SelectObject(hdc, hOld);
    DeleteObject(hFont);
    return 1;
}

SIZE DrawTextWithFont(HDC hdc, int x, int y, const char* pszText, int nLength, HFONT hFont, COLORREF color)
{
    const COLORREF oldColor = SetTextColor(hdc, color);
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    SIZE size = {0, 0};
    // The extent is measured with the same font just before drawing, so it matches what TextOutA
    // writes.
    GetTextExtentPoint32A(hdc, pszText, nLength, &size);
    TextOutA(hdc, x, y, pszText, nLength);
    SelectObject(hdc, hOld);
    SetTextColor(hdc, oldColor);
    return size;
}

IDirectDrawSurface7* CreateOutlinedTextSurface(IDirect3DDevice7* lpDevice, const char* pszText, int nLength)
{
    // This reference is released on every exit past this point.
    IDirectDraw7* lpDD = GetDeviceDirectDraw(lpDevice);
    if (!lpDD) {
        return nullptr;
    }
    HDC hScreen = GetDC(nullptr);
    // A negative height asks for the character height: 12 points at 96 dots per inch is MulDiv(12,
    // 96, 72) = 16, so -16. The screen context is used because the work surface can only be sized
    // after measuring.
    HFONT hFont = CreateTextFont(0, FONT_UI_GOTHIC,
                                 -MulDiv(OUTLINED_TEXT_POINTS, GetDeviceCaps(hScreen, LOGPIXELSY), 72), 0);
    HGDIOBJ hOldScreenFont = SelectObject(hScreen, hFont);
    SIZE size = {0, 0};
    // A null font or a failed measurement leaves bMeasured false, which skips creating the surface
    // and leads to the failure path.
    const BOOL bMeasured = hFont && GetTextExtentPoint32A(hScreen, pszText, nLength, &size);
    SelectObject(hScreen, hOldScreenFont);
    ReleaseDC(nullptr, hScreen);

    // The text is drawn at (1, 1) and the ring shifts it one pixel each way, so a 40-pixel extent
    // covers columns 0 to 41 of the 43 (40 + 3) allocated.
    IDirectDrawSurface7* lpWork = bMeasured ? CreatePlaneSurface(lpDD, size.cx + 3, size.cy + 3, MEM_VIDEO) : nullptr;
    if (!lpWork) {
        ReportCreateFailure(pszText, nLength);
        DeleteObject(hFont);
        lpDD->Release();
        return nullptr;
    }
    // Filling with pure green first leaves every pixel the text does not touch at the key colour
    // of keyed pictures.
    FillSurfaceColor(lpWork, 0.0f, 1.0f, 0.0f, nullptr);
    HDC hdc = nullptr;
    // If the context cannot be had, the green surface is still copied and returned, without text.
    if (lpWork->GetDC(&hdc) == DD_OK) {
        const int nOldMode = SetBkMode(hdc, TRANSPARENT);
        HPEN hPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ hOldPen = SelectObject(hdc, hPen);
        HGDIOBJ hOldFont = SelectObject(hdc, hFont);
        SetTextColor(hdc, OUTLINE_TEXT_COLOR);
        // The ring is drawn first, at the eight neighbouring offsets, and the white text last at
        // the centre so that it covers the ring's inner pixels; the reverse order would leave red
        // over the letters.
        for (const POINT& d : kOutline) {
            TextOutA(hdc, 1 + d.x, 1 + d.y, pszText, nLength);
        }
        SetTextColor(hdc, RGB(255, 255, 255));
        TextOutA(hdc, 1, 1, pszText, nLength);
        SelectObject(hdc, hOldFont);
        SelectObject(hdc, hOldPen);
        SetBkMode(hdc, nOldMode);
        DeleteObject(hPen);
        lpWork->ReleaseDC(hdc);
    }
    DeleteObject(hFont);

    const RECT rc = {0, 0, size.cx + 3, size.cy + 3};
    // The copy, or null, is the only result; the work surface and the DirectDraw reference are
    // released right after.
    IDirectDrawSurface7* lpResult = CopyToNewSurface(lpDevice, lpWork, rc, pszText, nLength);
    lpWork->Release();
    lpDD->Release();
    return lpResult;
}

IDirectDrawSurface7* CreateShadowTextSurface(IDirect3DDevice7* lpDevice, const char* pszText, int nLength, int nAdvance,
                                             int nShadowHeight, int nFrontHeight, COLORREF color, int nChunk)
{
    return CreateShadowTextSurfaceFace(lpDevice, pszText, nLength, nAdvance, nShadowHeight, nFrontHeight, color, nChunk,
                                       FONT_MS_GOTHIC);
}

IDirectDrawSurface7* CreateShadowTextSurfaceFace(IDirect3DDevice7* lpDevice, const char* pszText, int nLength,
                                                 int nAdvance, int nShadowHeight, int nFrontHeight, COLORREF color,
                                                 int nChunk, const char* pszFace)
{
    // The work surface has a fixed size; GDI clips text that runs past it, and the result
    // rectangle is clamped to it below.
    IDirectDrawSurface7* lpWork =
        CreateDevicePlaneSurface(lpDevice, SHADOW_TEXT_WORK_WIDTH, SHADOW_TEXT_WORK_HEIGHT, MEM_VIDEO);
    if (!lpWork) {
        ReportCreateFailure(pszText, nLength);
        return nullptr;
    }
    FillSurfaceColor(lpWork, 0.0f, 1.0f, 0.0f, nullptr);
    HFONT hShadow = CreateTextFont(0, pszFace, nShadowHeight, 0);
    HFONT hFront = CreateTextFont(0, pszFace, nFrontHeight, 0);
    HDC hdc = nullptr;
    // With nChunk 0 or less, or with no context, nothing is drawn and the result is the green
    // surface alone.
    if (nChunk > 0 && lpWork->GetDC(&hdc) == DD_OK) {
        const int nOldMode = SetBkMode(hdc, TRANSPARENT);
        const COLORREF oldColor = GetTextColor(hdc);
        HPEN hPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ hOldPen = SelectObject(hdc, hPen);
        // Selecting the shadow font here saves the context's original font for the end, because
        // DrawTextWithFont restores only what was selected just before its own call.
        HGDIOBJ hOldFont = SelectObject(hdc, hShadow);
        for (int nStart = 0; nStart < nLength;) {
            const int nEnd = ChunkEnd(pszText, nLength, nStart, nChunk);
            // A chunk's x comes from its byte offset, not from measured widths: with nAdvance 8
            // and 2-byte chunks of "ABCD", the chunks land at x = 1 and x = 17.
            const int x = 1 + nAdvance * nStart;
            DrawTextWithFont(hdc, x, 1, pszText + nStart, nEnd - nStart, hShadow, SHADOW_TEXT_COLOR);
            DrawTextWithFont(hdc, x, 1, pszText + nStart, nEnd - nStart, hFront, color);
            // Because nChunk > 0, ChunkEnd always returns more than nStart, so the loop ends.
            nStart = nEnd;
        }
        SelectObject(hdc, hOldFont);
        SelectObject(hdc, hOldPen);
        SetBkMode(hdc, nOldMode);
        SetTextColor(hdc, oldColor);
        DeleteObject(hPen);
        lpWork->ReleaseDC(hdc);
    }
    // The width is length times advance plus one and the height is the shadow height plus one,
    // each kept between 1 and the work surface: 10 bytes at advance 8 give 81, and 100 bytes give
    // 801, cut to 500.
    const RECT rc = {0, 0, std::clamp(nLength * nAdvance + 1, 1, SHADOW_TEXT_WORK_WIDTH),
                     std::clamp(nShadowHeight + 1, 1, SHADOW_TEXT_WORK_HEIGHT)};
    IDirectDrawSurface7* lpResult = CopyToNewSurface(lpDevice, lpWork, rc, pszText, nLength);
    // The fonts are deleted only after the context has been released with its original font
    // selected back.
    DeleteObject(hShadow);
    DeleteObject(hFront);
    lpWork->Release();
    return lpResult;
}

BOOL DrawSurfaceText(IDirectDrawSurface7* lpSurface, int x, int y, const char* pszText, int nHeight, int bShadow,
                     int nLength)
{
    HDC hdc = nullptr;
    // A null surface or text, or a context that cannot be had, returns 0 without drawing.
    if (!lpSurface || !pszText || lpSurface->GetDC(&hdc) != DD_OK) {
        return 0;
    }
    if (nLength < 0) {
        nLength = (int)std::strlen(pszText);
    }
    const int nOldMode = SetBkMode(hdc, TRANSPARENT);
    // The black shadow is drawn first, one pixel down and to the right, so that the white text
    // lies over it.
    if (bShadow) {
        SetTextColor(hdc, RGB(0, 0, 0));
        DrawGothicText(hdc, x + 1, y + 1, pszText, nLength, nHeight);
    }
    SetTextColor(hdc, 0xFFFFFF);
    DrawGothicText(hdc, x, y, pszText, nLength, nHeight);
    SetBkMode(hdc, nOldMode);
    lpSurface->ReleaseDC(hdc);
    return 1;
}
