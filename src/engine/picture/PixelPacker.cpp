/*
 * Works out, from a pixel format's three masks, the shifts and repeat factors that CPixelPacker's
 * inline Pack and Unpack apply per pixel; the two free functions build a packer for a single
 * conversion.
 */
#include "engine/picture/PixelPacker.h"

int CountBits(DWORD dwWord)
{
    int n = 0;
    // dwWord &= dwWord - 1 clears the lowest set bit, so the loop runs once per set bit: 0xF800
    // takes 5 passes.
    for (; dwWord; dwWord &= dwWord - 1) {
        n++;
    }
    return n;
}

int MaskShift(DWORD dwMask)
{
    if (!dwMask) {
        return 0;
    }
    int n = 0;
    while (!(dwMask & 1)) {
        dwMask >>= 1;
        n++;
    }
    return n;
}

CPixelPacker::CPixelPacker(const DDPIXELFORMAT& pf)
    : m_Channels{MakeChannel(pf.dwRBitMask), MakeChannel(pf.dwGBitMask), MakeChannel(pf.dwBBitMask)}
{
}

CPixelPacker::CHANNEL CPixelPacker::MakeChannel(DWORD dwMask)
{
    CHANNEL c = {};
    c.dwMask = dwMask;
    c.nShift = MaskShift(dwMask);
    const int nWidth = CountBits(dwMask);
    if (nWidth == 0) {
        return c;  // the mask keeps every result 0
    }
    // For the 5-bit red mask 0xF800, the shift is 11, the pack right is 3 and the pack left is 11;
    // 2 copies give a repeat of 0x21 and an unpack right of 2, so 31 unpacks as 31 * 0x21 >> 2 =
    // 255.
    c.nPackRight = nWidth >= 8 ? 0 : 8 - nWidth;
    c.nPackLeft = (nWidth >= 8 ? nWidth - 8 : 0) + c.nShift;
    if (nWidth >= 8) {
        c.nRepeat = 1;
        c.nUnpackRight = nWidth - 8;
        return c;
    }
    // The copies do not overlap (the value is below 2^width), so adding them is placing them.
    const int nCopies = (8 + nWidth - 1) / nWidth;
    for (int i = 0; i < nCopies; i++) {
        c.nRepeat |= 1u << (i * nWidth);
    }
    c.nUnpackRight = nCopies * nWidth - 8;
    return c;
}

DWORD PackColorToFormat(uint32_t dwRgb, const DDPIXELFORMAT& pf)
{
    return CPixelPacker(pf).Pack(dwRgb);
}

uint32_t UnpackColorFromFormat(DWORD dwPixel, const DDPIXELFORMAT& pf)
{
    return CPixelPacker(pf).Unpack(dwPixel);
}
