/*
 * Renders one character into a bitmap for smooth text and caches such bitmaps per character.
 * Create asks GDI for the glyph's grey-level outline and sizes a black, screen-compatible bitmap
 * to the character's text extent. PlaceGlyph then loads the outline into a DIB section whose
 * colour table turns each coverage level into a grey, and blits it to the glyph's place in that
 * bitmap. CAntiCharCache owns the bitmaps it holds, keyed by the character's one or two bytes, and
 * deletes them on Clear or destruction.
 */
#include "engine/widget/AntiCharBmp.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/frame/WinMain.h"
#include "rvm/rvm_stl.h"

namespace {

// FIXED values of 1.0 on the diagonal, so the glyph is fetched untransformed.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Fills the DIB header block: a top-down w x h bitmap of the format's depth whose colour table
// maps each coverage level to its grey.
void FillHeader(BITMAPINFO* pbmi, const GLYPHMETRICS& gm, DWORD dwSize, UINT uFormat, int nMaxLevel)
{
    BITMAPINFOHEADER& h = pbmi->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = static_cast<LONG>(gm.gmBlackBoxX);
    // A negative height makes the DIB top-down, which matches the row order of GetGlyphOutline's
    // bitmaps.
    h.biHeight = -static_cast<LONG>(gm.gmBlackBoxY);
    h.biPlanes = 1;
    h.biBitCount = uFormat == GGO_BITMAP ? 1 : 8;
    h.biCompression = BI_RGB;
    h.biSizeImage = dwSize;
    RGBQUAD* pColors = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(pbmi) + sizeof(BITMAPINFOHEADER));
    const int nLevels = CAntiCharBmp::GetLevelCount(uFormat);
    // Example: GGO_GRAY2_BITMAP has 5 levels, so entries 0 to 4 are filled and the rest of the 256
    // stay zero from GHND.
    for (int v = 0; v < nLevels; v++) {
        const BYTE grey = static_cast<BYTE>(CAntiCharBmp::GetLevelGrey(v, nLevels, nMaxLevel));
        pColors[v] = RGBQUAD{grey, grey, grey, 0};
    }
}

}  // namespace

CAntiCharBmp::~CAntiCharBmp() { Release(); }

int CAntiCharBmp::GetLevelCount(UINT uFormat)
{
    switch (uFormat) {
    case GGO_BITMAP:
        return 2;
    case GGO_GRAY2_BITMAP:
        return 5;
    case GGO_GRAY4_BITMAP:
        return 17;
    case GGO_GRAY8_BITMAP:
        return 65;
    default:
        return 0;
    }
}

int CAntiCharBmp::GetLevelGrey(int nLevel, int nLevels, int nMaxLevel)
{
    if (nLevels < 2) {
        return 0;
    }
    // The product is widened so that large maxima cannot overflow. Example: with 17 levels up to
    // 255, level 8 gives 8 * 255 / 16 = 127.
    return static_cast<int>(static_cast<int64_t>(nLevel) * nMaxLevel / (nLevels - 1));
}

void CAntiCharBmp::Release()
{
    if (m_hDC) {
        DeleteDC(m_hDC);  // lets go of the bitmap first
    }
    if (m_hBitmap) {
        DeleteObject(m_hBitmap);
    }
    if (m_hHeader) {
        GlobalFree(m_hHeader);
    }
    // Every handle and size is cleared, so Create can start over and a second Release does
    // nothing.
    m_dwCode = 0;
    m_hBitmap = nullptr;
    m_hDC = nullptr;
    m_hHeader = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nCellIncX = m_nCellIncY = 0;
}

int CAntiCharBmp::Create(int, HFONT hFont, const char* pszChar, int nLength, UINT uFormat, int nMaxLevel)
{
    Release();
    if (!pszChar || nLength <= 0 || GetLevelCount(uFormat) == 0) {
        return 0;
    }
    HDC hWindowDC = ::GetDC(g_hWnd);
    HGDIOBJ hOldFont = SelectObject(hWindowDC, hFont);
    const BYTE lead = static_cast<BYTE>(pszChar[0]);
    // A lead byte with a second byte available forms one double-byte code with the lead in the
    // high byte; otherwise the single byte is the code.
    const DWORD dwCode =
        (IsDBCSLeadByte(lead) && nLength >= 2) ? (static_cast<DWORD>(lead) << 8) | static_cast<BYTE>(pszChar[1]) : lead;
    GLYPHMETRICS gm = {};
    // With a zero-size buffer the call only reports how many bytes the glyph needs; 0 means the
    // glyph has no pixels, and Create then fails.
    const DWORD dwSize = GetGlyphOutlineA(hWindowDC, dwCode, uFormat, &gm, 0, nullptr, &kIdentity);
    int nResult = 0;
    SIZE extent = {0, 0};
    if (dwSize != GDI_ERROR && dwSize >= 1 && GetTextExtentPoint32A(hWindowDC, pszChar, nLength, &extent)) {
        m_nWidth = extent.cx;
        m_nHeight = extent.cy;
        m_hDC = CreateCompatibleDC(hWindowDC);
        // The bitmap covers the whole text extent, which can be wider than the glyph's black box,
        // and is cleared to black before the glyph goes in.
        m_hBitmap = CreateCompatibleBitmap(hWindowDC, extent.cx, extent.cy);
        rvm::vector<BYTE> glyph(dwSize);
        if (m_hBitmap && SelectObject(m_hDC, m_hBitmap) && PatBlt(m_hDC, 0, 0, extent.cx, extent.cy, BLACKNESS) &&
            GetGlyphOutlineA(hWindowDC, dwCode, uFormat, &gm, dwSize, glyph.data(), &kIdentity) == dwSize &&
            PlaceGlyph(hWindowDC, gm, glyph.data(), dwSize, uFormat, nMaxLevel)) {
            m_dwCode = dwCode;
            m_nCellIncX = gm.gmCellIncX;
            m_nCellIncY = gm.gmCellIncY;
            nResult = 1;
        }
    }
    // The window DC gets its font back and is released on every path, success or failure.
    SelectObject(hWindowDC, hOldFont);
    ::ReleaseDC(g_hWnd, hWindowDC);
    if (!nResult) {
        // Drops any DC, bitmap or header already made, so a failed Create leaves the object empty.
        Release();
    }
    return nResult;
}

bool CAntiCharBmp::PlaceGlyph(HDC hWindowDC, const GLYPHMETRICS& gm, const void* pGlyph, DWORD dwSize, UINT uFormat,
                              int nMaxLevel)
{
    // The header block stays in m_hHeader after Create returns; Release frees it.
    m_hHeader = GlobalAlloc(GHND, ANTICHAR_HEADER_BYTES);
    BITMAPINFO* pbmi = static_cast<BITMAPINFO*>(GlobalLock(m_hHeader));
    if (!pbmi) {
        return false;
    }
    FillHeader(pbmi, gm, dwSize, uFormat, nMaxLevel);
    void* pBits = nullptr;
    HBITMAP hDib = CreateDIBSection(hWindowDC, pbmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    GlobalUnlock(m_hHeader);
    if (!hDib) {
        DebugPrintLastError(GetLastError());
        return false;
    }
    BITMAP bm = {};
    GetObjectA(hDib, sizeof(bm), &bm);
    // GetGlyphOutline bitmap rows are DWORD-aligned like DIB rows, so the glyph copies straight
    // in, and the copy never exceeds the DIB's size.
    std::memcpy(pBits, pGlyph, std::min<size_t>(dwSize, static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight));

    TEXTMETRICA tm = {};
    GetTextMetricsA(hWindowDC, &tm);
    HDC hDibDC = CreateCompatibleDC(hWindowDC);
    HGDIOBJ hOldBitmap = SelectObject(hDibDC, hDib);
    const int x = gm.gmptGlyphOrigin.x;
    // GDI gives the glyph's top-left relative to the baseline with y pointing up, so the ascent
    // minus it is the row below the cell top. Example: ascent 14 and origin y 12 put the glyph at
    // row 2.
    const int y = tm.tmAscent - gm.gmptGlyphOrigin.y;
    // The blit is clipped to the character bitmap; a glyph lying wholly outside is not drawn but
    // still counts as placed.
    const int w = std::min(static_cast<int>(gm.gmBlackBoxX), m_nWidth - x);
    const int h = std::min(static_cast<int>(gm.gmBlackBoxY), m_nHeight - y);
    if (w > 0 && h > 0) {
        // The blit converts the palette greys to the screen format of the character bitmap.
        BitBlt(m_hDC, x, y, w, h, hDibDC, 0, 0, SRCCOPY);
    }
    SelectObject(hDibDC, hOldBitmap);
    DeleteDC(hDibDC);
    DeleteObject(hDib);
    return true;
}

CAntiCharCache::~CAntiCharCache() { Clear(); }

rvm::string CAntiCharCache::CharKey(const char* pszChar)
{
    // A null pointer and an empty string share the same empty key.
    if (!pszChar || !*pszChar) {
        return rvm::string();
    }
    // A lead byte followed by the terminator is keyed as a single byte.
    const bool bDouble = IsDBCSLeadByte(static_cast<BYTE>(pszChar[0])) && pszChar[1] != '\0';
    return rvm::string(pszChar, bDouble ? 2 : 1);
}

void CAntiCharCache::Add(const char* pszChar, CAntiCharBmp* pGlyph)
{
    if (!pGlyph) {
        return;
    }
    // The map takes ownership of the glyph; when the key already exists, the offered glyph is
    // deleted unless it is the same pointer already stored.
    auto [it, bInserted] = m_glyphs.emplace(CharKey(pszChar), pGlyph);
    if (!bInserted && it->second != pGlyph) {
        delete pGlyph;
    }
}

CAntiCharBmp* CAntiCharCache::Find(const char* pszChar) const
{
    auto it = m_glyphs.find(CharKey(pszChar));
    // The cache keeps ownership of the glyph it returns.
    return it == m_glyphs.end() ? nullptr : it->second;
}

void CAntiCharCache::Clear()
{
    for (auto& entry : m_glyphs) {
        delete entry.second;
    }
    m_glyphs.clear();
}
