/*
 * Finds, for each row of a picture, the first and last column whose colour is not black, and the
 * rectangle around all such pixels. For two-byte kinds where being non-black comes down to having
 * any of a fixed set of bits, ColourBits finds those bits once and RowEnds16 tests them eight
 * pixels at a time from both row ends. Other kinds decode every pixel. Build resets everything
 * through Clear before filling the row bounds and the rectangle.
 */
#include "platform/ddraw/NonBlackBounds.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/ddraw/PixelRow.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The bits of a two-byte kind whose being set makes its colour other than black, or 0 where that
// does not say it for every value (then each pixel is decoded). Found once per kind.
uint16_t ColourBits(PIXELKIND eKind, const uint32_t* pTable)
{
    // One mask per kind, each found under its own once_flag, so the 65536-value check runs once
    // per kind; the table given on that first call decides it.
    static std::array<uint16_t, PK_COUNT> s_bits;
    static std::once_flag s_once[PK_COUNT];
    std::call_once(s_once[eKind], [eKind, pTable] {
        uint16_t wBits = 0;
        // A bit counts when the value with only that bit set decodes to a colour other than black.
        for (int b = 0; b < 16; b++) {
            wBits |= (pTable[1u << b] & 0x00FFFFFFu) ? (uint16_t)(1u << b) : 0;
        }
        // The bits are kept only if, for every value, being non-black matches having one of them
        // set; one mismatch falls back to 0.
        for (uint32_t v = 0; v < 65536; v++) {
            if (((pTable[v] & 0x00FFFFFFu) != 0) != ((v & wBits) != 0)) {
                wBits = 0;
                break;
            }
        }
        s_bits[eKind] = wBits;
    });
    return s_bits[eKind];
}

// The first and last columns of a row of n two-byte pixels with any of wBits set, -1 for none:
// eight at a time, a row being mostly black.
void RowEnds16(const uint8_t* pRow, int n, uint16_t wBits, int* pFirst, int* pLast)
{
    *pFirst = *pLast = -1;
    auto lit = [&](int x) {
        uint16_t w;
        std::memcpy(&w, pRow + x * 2, 2);
        return (w & wBits) != 0;
    };
    int x = 0;
#if defined(__SSE2__)
    const __m128i bits = _mm_set1_epi16((short)wBits), zero = _mm_setzero_si128();
    // Nonzero when any of the eight pixels from column at has a bit of wBits: the inverted compare
    // mask is 0 only when all eight lanes are zero.
    auto group = [&](int at) {
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + at * 2)), bits);
        return ~_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)) & 0xFFFF;
    };
    for (; x + 8 <= n && !group(x); x += 8) {
    }
#endif
    // Finishes what the groups left: with n = 20 the groups test columns 0-15 and this loop tests
    // 16-19.
    for (; x < n && !lit(x); x++) {
    }
    if (x == n) {
        return;
    }
    *pFirst = x;
    int e = n;
#if defined(__SSE2__)
    for (; e - 8 >= x && !group(e - 8); e -= 8) {
    }
#endif
    // Always halts: pixel x is lit, and the groups above never step past it.
    while (!lit(e - 1)) {
        e--;
    }
    *pLast = e - 1;
}

}  // namespace

void CNonBlackBounds::Clear()
{
    m_rowLeft.clear();
    m_rowRight.clear();
    m_nLeft = m_nTop = m_nRight = m_nBottom = 0;
    m_bFull = false;
    m_bBuilt = false;
}

void CNonBlackBounds::Build(const uint8_t* pBits, long lPitch, int nWidth, int nHeight, PIXELKIND eKind)
{
    Clear();
    const int nBpp = BytesPerPixel(eKind);
    const uint32_t* pTable = nBpp == 2 ? ArgbTable16(eKind) : nullptr;
    m_rowLeft.assign((size_t)nHeight, 0);
    m_rowRight.assign((size_t)nHeight, 0);
    int nLeft = nWidth, nRight = 0, nTop = nHeight, nBottom = 0;
    bool bFull = true;
    const uint16_t wBits = pTable ? ColourBits(eKind, pTable) : 0;
    for (int y = 0; y < nHeight; y++) {
        const uint8_t* pRow = pBits + (long)y * lPitch;
        int nFirst = -1, nLast = -1;
        if (wBits) {
            RowEnds16(pRow, nWidth, wBits, &nFirst, &nLast);
        }
        // Runs only when wBits is 0; otherwise RowEnds16 has already given the ends.
        for (int x = 0; x < nWidth && !wBits; x++) {
            const uint32_t v = ReadRowPixel(pRow, x, nBpp);
            const uint32_t dwArgb = pTable ? pTable[v] : DecodeArgb(eKind, v);
            if (dwArgb & 0x00FFFFFFu) {
                nFirst = nFirst < 0 ? x : nFirst;
                nLast = x;
            }
        }
        bFull = bFull && nFirst == 0 && nLast == nWidth - 1;
        if (nFirst < 0) {
            continue;
        }
        // Black rows keep the 0 and 0 from the assign, so IsRowBlack sees equal ends.
        m_rowLeft[(size_t)y] = (uint16_t)nFirst;
        m_rowRight[(size_t)y] = (uint16_t)(nLast + 1);
        nLeft = std::min(nLeft, nFirst);
        nRight = std::max(nRight, nLast + 1);
        nTop = std::min(nTop, y);
        nBottom = y + 1;
    }
    // nRight stays 0 only when no pixel is lit; the rectangle then keeps Clear's zeros.
    if (nRight > 0) {
        m_nLeft = nLeft;
        m_nTop = nTop;
        m_nRight = nRight;
        m_nBottom = nBottom;
    }
    m_bFull = bFull;
    m_bBuilt = true;
}
