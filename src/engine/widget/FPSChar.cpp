/*
 * Draws the frame-rate readout from two colour-keyed cockpit surfaces: a label blit followed by
 * digit cells cut from a strip at a fixed cell size. SetNumber formats the number into m_Text, and
 * Draw lays that text out one cell per character to the right of the label. While g_bFPSExtra is
 * set, g_szFPSExtra follows between an opening glyph and a closing glyph.
 */
#include "engine/widget/FPSChar.h"

#include <cstdio>

#include "engine/picture/SurfaceUtil.h"

char g_szFPSExtra[8] = "00";
int g_bFPSExtra = 0;

CFPSChar& GetFPSChar()
{
    // Built on the first call and destroyed at exit.
    static CFPSChar s_FPSChar;
    return s_FPSChar;
}

void CFPSChar::SetNumber(int n)
{
    char szText[32];
    // Zero-pads to the digit count: 7 gives "07", 123 gives "123" and -5 gives "-5".
    snprintf(szText, sizeof(szText), "%0*d", GetDigitCount(), n);
    m_nNumber = n;
    m_Text = szText;
}

int CFPSChar::Load(IDirect3DDevice7* lpDevice)
{
    Release();
    m_lpDigits = LoadIndexSurface(lpDevice, IMGKEY{"CockpitIndex.txt", "FPSNumbers.bmp"}, MEM_VIDEO);
    m_lpLabel = LoadIndexSurface(lpDevice, IMGKEY{"CockpitIndex.txt", "FPS.bmp"}, MEM_VIDEO);
    if (!m_lpDigits || !m_lpLabel) {
        // If either surface is missing, neither stays loaded.
        Release();
        return 0;
    }
    SetColorKeyGreen(m_lpDigits);
    SetColorKeyGreen(m_lpLabel);
    return 1;
}

void CFPSChar::Release()
{
    SafeRelease(m_lpLabel);
    SafeRelease(m_lpDigits);
}

int CFPSChar::Draw(IDirectDrawSurface7* lpDest)
{
    const int x = (int)m_fX, y = (int)m_fY;
    RECT rcDest = {x, y, x + FPS_LABEL_WIDTH, y + FPS_CELL_HEIGHT};
    if (!lpDest || !m_lpLabel || lpDest->Blt(&rcDest, m_lpLabel, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr) != DD_OK) {
        return 0;
    }
    const int nX = x + FPS_LABEL_WIDTH;
    DrawDigits(lpDest, nX, y, FPS_CELL_WIDTH, FPS_CELL_HEIGHT, m_Text.c_str());
    if (g_bFPSExtra) {
        int nPos = (int)m_Text.size();
        // Example: with "60", the opening glyph takes position 2, "00" takes positions 3 and 4,
        // and the closing glyph takes position 5.
        DrawCell(lpDest, nX, y, FPS_CELL_WIDTH, FPS_CELL_HEIGHT, FPS_GLYPH_OPEN, nPos++);
        DrawDigits(lpDest, nX + nPos * FPS_CELL_WIDTH, y, FPS_CELL_WIDTH, FPS_CELL_HEIGHT, g_szFPSExtra);
        for (const char* p = g_szFPSExtra; *p; p++) {
            nPos++;
        }
        DrawCell(lpDest, nX, y, FPS_CELL_WIDTH, FPS_CELL_HEIGHT, FPS_GLYPH_CLOSE, nPos);
    }
    return 1;
}

int CFPSChar::DrawDigits(IDirectDrawSurface7* lpDest, int x, int y, int nCellW, int nCellH, const char* pszText)
{
    int nResult = 1;
    for (int i = 0; pszText && pszText[i]; i++) {
        const char c = pszText[i];
        if (c < '0' || c > '9') {
            continue;  // a sign or any other character would address cells off the strip
        }
        // Example: '7' maps to cell 6, which spans source x 48 to 56.
        const int nCell = c == '0' ? 9 : c - '1';
        if (!DrawCell(lpDest, x, y, nCellW, nCellH, nCell, i)) {
            nResult = 0;
        }
    }
    return nResult;
}

int CFPSChar::DrawCell(IDirectDrawSurface7* lpDest, int x, int y, int nCellW, int nCellH, int nCell, int nPosition)
{
    if (!lpDest || !m_lpDigits) {
        return 0;
    }
    RECT rcSrc = {nCell * nCellW, 0, (nCell + 1) * nCellW, nCellH};
    // nPosition counts cells to the right of x, so a skipped character still leaves its gap.
    RECT rcDest = {x + nPosition * nCellW, y, x + (nPosition + 1) * nCellW, y + nCellH};
    return lpDest->Blt(&rcDest, m_lpDigits, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr) == DD_OK ? 1 : 0;
}
