/*
 * Blends a source DirectDraw surface into a destination pixel by pixel, through a channel
 * operation that turns a destination and a source channel value into a new destination value
 * capped at the channel's maximum. BlendBlt locks both surfaces (only once when they are the
 * same), checks the rectangles and bit counts, then walks the destination rows, picking each
 * source row by the height ratio and handing the row to BlendRow16 or BlendRow32. On 5-6-5
 * surfaces with no colour key, the add, half add and mix can take a packed path chosen through
 * s_nPackedMode, and whatever pixels it leaves go through the per-pixel rule. The tinted flash
 * copies are built on BlendBltHalfAdd.
 */
#include "engine/picture/Blender.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/CpuInfo.h"
#include "engine/picture/SurfaceUtil.h"

namespace {

// -1 lets the processor probe decide, 0 turns the packed path off and 1 forces it on. It is read
// on every BlendBlt, so a change applies from the next blend.
std::atomic<int> s_nPackedMode{-1};

bool UsePackedPath()
{
    const int nMode = s_nPackedMode.load();
    return nMode < 0 ? HasMMX() != 0 : nMode != 0;
}

bool RectOnSurface(const RECT& rc, const DDSURFACEDESC2& desc)
{
    // Right and bottom are exclusive, and an empty or inverted rectangle fails. For example, {0,
    // 0, 640, 480} fits a 640 x 480 surface, but {0, 0, 641, 480} does not.
    return rc.left >= 0 && rc.top >= 0 && rc.left < rc.right && rc.top < rc.bottom && rc.right <= (LONG)desc.dwWidth &&
           rc.bottom <= (LONG)desc.dwHeight;
}

struct CHANNELS {
    DWORD dwR, dwG, dwB;
    int nGW, nBW;
    BYTE bMaxR, bMaxG, bMaxB;
};

// For 5-6-5 this gives nGW 6, nBW 5 and maxima 31, 63, 31; for 8-8-8 each maximum is 255.
CHANNELS ChannelsOf(const DDPIXELFORMAT& pf)
{
    CHANNELS c;
    c.dwR = pf.dwRBitMask;
    c.dwG = pf.dwGBitMask;
    c.dwB = pf.dwBBitMask;
    c.nGW = CountBits(c.dwG);
    c.nBW = CountBits(c.dwB);
    c.bMaxR = (BYTE)((1u << CountBits(c.dwR)) - 1);
    c.bMaxG = (BYTE)((1u << c.nGW) - 1);
    c.bMaxB = (BYTE)((1u << c.nBW) - 1);
    return c;
}

DWORD BlendPixel(DWORD dwDest, DWORD dwSrc, const CHANNELS& d, const CHANNELS& s, PFNBLENDOP pfnOp)
{
    BYTE dr, dg, db, sr, sg, sb;
    // Red is shifted down by the green and blue widths and blue is cut with the low byte of its
    // mask, so channels must lie red, green, blue from high to low.
    SplitPixelChannels(dwDest, d.dwR, d.dwG, d.dwB, d.nGW, (BYTE)d.dwB, d.nBW, &dr, &dg, &db);
    SplitPixelChannels(dwSrc, s.dwR, s.dwG, s.dwB, s.nGW, (BYTE)s.dwB, s.nBW, &sr, &sg, &sb);
    pfnOp(&dr, sr, d.bMaxR);
    pfnOp(&dg, sg, d.bMaxG);
    pfnOp(&db, sb, d.bMaxB);
    // The channels are packed back into the destination's layout; for 5-6-5, red goes to bit 11 (6
    // + 5) and green to bit 5.
    return ((DWORD)dr << (d.nGW + d.nBW)) | ((DWORD)dg << d.nBW) | db;
}

// Lanes where a 16-bit sum (at most 126) exceeds nMax become nMax.
uint64_t SaturateLanes(uint64_t qwSum, unsigned nMax)
{
    // Each lane is biased so that its bit 15 is set exactly when the sum exceeds nMax. With nMax
    // 31 the bias is 0x7FE0, so a sum of 40 becomes 0x8008 (over) while 31 becomes 0x7FFF (not
    // over). A sum of at most 126 never carries into the next lane.
    const uint64_t qwBias = ReplicateWord16(0x8000u - (nMax + 1));
    const uint64_t qwOver = ((qwSum + qwBias) >> 15) & ReplicateWord16(1);
    // Turns each lane's 0 or 1 into 0x0000 or 0xFFFF.
    const uint64_t qwMask = (qwOver << 16) - qwOver;
    return (qwSum & ~qwMask) | (ReplicateWord16(nMax) & qwMask);
}

// The mix of 5-6-5 pixels eight at a time; returns how many it did, the rest being left to the
// per-pixel rule. The message window's panel is a 640 x 200 mix made on the tick a message opens,
// where the per-pixel rule took some 13 million instructions.
int MixRow565(uint16_t* pDest, const uint16_t* pSrc, int n)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i m5 = _mm_set1_epi16(0x1F);
    const __m128i m6 = _mm_set1_epi16(0x3F);
    const __m128i kDest = _mm_set1_epi16(140);
    const __m128i kSrc = _mm_set1_epi16(115);
    // At most 63 x 140 + 63 x 115 = 16065: no lane overflows, and a signed minimum serves.
    const auto mix = [&](__m128i dc, __m128i sc, __m128i max) {
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(dc, kDest), _mm_mullo_epi16(sc, kSrc));
        return _mm_min_epi16(_mm_srli_epi16(sum, 8), max);
    };
    for (; x + 8 <= n; x += 8) {
        const __m128i dv = _mm_loadu_si128((const __m128i*)(pDest + x));
        const __m128i sv = _mm_loadu_si128((const __m128i*)(pSrc + x));
        // A logical shift by 11 leaves red alone in each lane, so it needs no mask.
        const __m128i r = mix(_mm_srli_epi16(dv, 11), _mm_srli_epi16(sv, 11), m5);
        const __m128i g = mix(_mm_and_si128(_mm_srli_epi16(dv, 5), m6), _mm_and_si128(_mm_srli_epi16(sv, 5), m6), m6);
        const __m128i b = mix(_mm_and_si128(dv, m5), _mm_and_si128(sv, m5), m5);
        // For example, green 63 in both pixels gives (63 x 140 + 63 x 115) >> 8 = 62.
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
        _mm_storeu_si128((__m128i*)(pDest + x), out);
    }
#else
    (void)pDest;
    (void)pSrc;
    (void)n;
#endif
    return x;
}

void BlendRow16(uint16_t* pDest, const uint16_t* pSrc, int n, const CHANNELS& d, const CHANNELS& s, PFNBLENDOP pfnOp,
                bool bKey, DWORD dwKey, bool bPacked)
{
    int x = 0;
    // Without SSE2, MixRow565 returns 0 and every pixel of the mix goes to the loop below.
    if (bPacked && pfnOp == BlendMix) {
        x = MixRow565(pDest, pSrc, n);
    } else if (bPacked) {
        const bool bHalf = pfnOp == BlendHalfAdd;
        for (; x + 4 <= n; x += 4) {
            uint64_t qwD, qwS;
            // memcpy moves four 16-bit pixels through a 64-bit word whatever their alignment.
            std::memcpy(&qwD, pDest + x, 8);
            std::memcpy(&qwS, pSrc + x, 8);
            qwD = PackedAdd565(qwD, qwS, bHalf);
            std::memcpy(pDest + x, &qwD, 8);
        }
    }
    // Finishes the pixels the packed steps left over, or the whole row when no packed path
    // applies.
    for (; x < n; x++) {
        // A 16-bit source pixel is compared whole against the key.
        if (bKey && pSrc[x] == dwKey) {
            continue;
        }
        pDest[x] = (uint16_t)BlendPixel(pDest[x], pSrc[x], d, s, pfnOp);
    }
}

void BlendRow32(uint32_t* pDest, const uint32_t* pSrc, int n, const CHANNELS& d, const CHANNELS& s, PFNBLENDOP pfnOp,
                bool bKey, DWORD dwKey)
{
    for (int x = 0; x < n; x++) {
        // Only the source's colour bits are compared with the key.
        if (bKey && (pSrc[x] & (s.dwR | s.dwG | s.dwB)) == dwKey) {
            continue;
        }
        // The destination's bits outside its three channel masks are kept as they were.
        const DWORD dwRest = pDest[x] & ~(d.dwR | d.dwG | d.dwB);
        pDest[x] = dwRest | BlendPixel(pDest[x], pSrc[x], d, s, pfnOp);
    }
}

bool Is565(const DDPIXELFORMAT& pf)
{
    return pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x07E0 && pf.dwBBitMask == 0x001F;
}

} // namespace

void BlendAdd(BYTE* pbDest, BYTE bSrc, BYTE bMax)
{
    // The sum is formed in unsigned, so 200 + 200 = 400 does not wrap before it is capped.
    const unsigned n = (unsigned)*pbDest + bSrc;
    *pbDest = (BYTE)(n < bMax ? n : bMax);
}

void BlendHalfAdd(BYTE* pbDest, BYTE bSrc, BYTE bMax)
{
    const unsigned n = (unsigned)*pbDest + (bSrc >> 1);
    *pbDest = (BYTE)(n < bMax ? n : bMax);
}

void BlendStrong(BYTE* pbDest, BYTE bSrc, BYTE bMax)
{
    // For d = s = 255: (14025 + 51000) >> 8 = 254.
    const unsigned n = (((unsigned)*pbDest * 55 + (unsigned)bSrc * 200) >> 8) & 0xFF;
    *pbDest = (BYTE)(n < bMax ? n : bMax);
}

void BlendMix(BYTE* pbDest, BYTE bSrc, BYTE bMax)
{
    // For d = 20, s = 10: (2800 + 1150) >> 8 = 15.
    const unsigned n = ((unsigned)*pbDest * 140 + (unsigned)bSrc * 115) >> 8;
    *pbDest = (BYTE)(n < bMax ? n : bMax);
}

uint64_t ReplicateWord16(DWORD dwValue)
{
    const uint64_t w = dwValue & 0xFFFFu;
    return w | (w << 16) | (w << 32) | (w << 48);
}

void SplitPixelChannels(DWORD dwPixel, DWORD dwRedMask, DWORD dwGreenMask, DWORD dwBlueMask, int nGreenWidth,
                        BYTE bBlueMask, int nBlueWidth, BYTE* pbRed, BYTE* pbGreen, BYTE* pbBlue)
{
    (void)dwBlueMask;
    *pbRed = (BYTE)((dwPixel & dwRedMask) >> (nGreenWidth + nBlueWidth));
    *pbGreen = (BYTE)((dwPixel & dwGreenMask) >> nBlueWidth);
    *pbBlue = (BYTE)(dwPixel & bBlueMask);
}

// Each channel is pulled out into its own lanes, added, capped and shifted back. With bHalf, the
// source is shifted one more bit and its mask narrowed by a bit, so a red of 31 adds 15, as s >> 1
// would.
uint64_t PackedAdd565(uint64_t qwDest, uint64_t qwSrc, bool bHalf)
{
    const uint64_t qw5 = ReplicateWord16(0x1F);
    const uint64_t qw6 = ReplicateWord16(0x3F);
    const int nHalf = bHalf ? 1 : 0;
    const uint64_t r = SaturateLanes(((qwDest >> 11) & qw5) + ((qwSrc >> (11 + nHalf)) & ReplicateWord16(0x1Fu >> nHalf)), 31);
    const uint64_t g = SaturateLanes(((qwDest >> 5) & qw6) + ((qwSrc >> (5 + nHalf)) & ReplicateWord16(0x3Fu >> nHalf)), 63);
    const uint64_t b = SaturateLanes((qwDest & qw5) + ((qwSrc >> nHalf) & ReplicateWord16(0x1Fu >> nHalf)), 31);
    return (r << 11) | (g << 5) | b;
}

void SetBlendPackedPath(int nMode)
{
    s_nPackedMode = nMode;
}

int BlendBlt(IDirectDrawSurface7* lpDest, const RECT* prcDest, IDirectDrawSurface7* lpSrc, const RECT* prcSrc,
             PFNBLENDOP pfnOp)
{
    if (!lpDest || !lpSrc || !pfnOp) {
        return 0;
    }
    DDSURFACEDESC2 src, dst;
    // The source is locked first; if locking the destination fails, the source is unlocked before
    // returning 0.
    if (!LockSurfaceRetrying(lpSrc, &src)) {
        return 0;
    }
    // One surface cannot be locked twice, so both descriptions share the single lock.
    if (lpDest == lpSrc) {
        dst = src;
    } else if (!LockSurfaceRetrying(lpDest, &dst)) {
        lpSrc->Unlock(nullptr);
        return 0;
    }
    const RECT rcD = prcDest ? *prcDest : RECT{0, 0, (LONG)dst.dwWidth, (LONG)dst.dwHeight};
    const RECT rcS = prcSrc ? *prcSrc : RECT{0, 0, (LONG)src.dwWidth, (LONG)src.dwHeight};
    const DWORD dwBits = dst.ddpfPixelFormat.dwRGBBitCount;
    int nResult = 0;
    // Nothing is drawn, and 0 is returned, when a rectangle lies off its surface or the two bit
    // counts differ.
    if (RectOnSurface(rcD, dst) && RectOnSurface(rcS, src) && dwBits == src.ddpfPixelFormat.dwRGBBitCount) {
        const CHANNELS d = ChannelsOf(dst.ddpfPixelFormat);
        const CHANNELS s = ChannelsOf(src.ddpfPixelFormat);
        // The key is honoured only when the source description carries a source colour key.
        const bool bKey = (src.dwFlags & DDSD_CKSRCBLT) != 0;
        const DWORD dwKey = src.ddckCKSrcBlt.dwColorSpaceLowValue;
        const int nDestH = rcD.bottom - rcD.top;
        const int nSrcH = rcS.bottom - rcS.top;
        // Columns map one to one, up to the narrower of the two rectangles.
        const int nCols = std::min(rcD.right - rcD.left, rcS.right - rcS.left);
        const float fStep = (float)nSrcH / (float)nDestH;
        // The packed routines never test a key, so any colour key forces the per-pixel path.
        const bool bPacked = !bKey && UsePackedPath() && nCols >= 2 && (pfnOp == BlendAdd || pfnOp == BlendHalfAdd || pfnOp == BlendMix) &&
                             Is565(dst.ddpfPixelFormat) && Is565(src.ddpfPixelFormat);
        for (int r = 0; r < nDestH; r++) {
            // With nSrcH 100 and nDestH 200, the step is 0.5 and row 199 reads source row 99. The
            // clamp below keeps float rounding from reaching row nSrcH.
            int nSrcRow = (int)((float)r * fStep);
            if (nSrcRow >= nSrcH) {
                nSrcRow = nSrcH - 1;
            }
            // Pitch is in bytes, so the row is found in bytes before the pointer is cast to
            // pixels.
            uint8_t* pD = (uint8_t*)dst.lpSurface + (size_t)(rcD.top + r) * dst.lPitch;
            const uint8_t* pS = (const uint8_t*)src.lpSurface + (size_t)(rcS.top + nSrcRow) * src.lPitch;
            if (dwBits == 16) {
                BlendRow16((uint16_t*)pD + rcD.left, (const uint16_t*)pS + rcS.left, nCols, d, s, pfnOp, bKey, dwKey,
                           bPacked);
            } else if (dwBits == 32) {
                BlendRow32((uint32_t*)pD + rcD.left, (const uint32_t*)pS + rcS.left, nCols, d, s, pfnOp, bKey, dwKey);
            }
        }
        nResult = 1;
    }
    // A shared lock is released once, through lpSrc.
    if (lpDest != lpSrc) {
        lpDest->Unlock(nullptr);
    }
    lpSrc->Unlock(nullptr);
    return nResult;
}

int BlendBltAdd(IDirectDrawSurface7* lpDest, const RECT* prcDest, IDirectDrawSurface7* lpSrc, const RECT* prcSrc)
{
    return BlendBlt(lpDest, prcDest, lpSrc, prcSrc, BlendAdd);
}

int BlendBltHalfAdd(IDirectDrawSurface7* lpDest, const RECT* prcDest, IDirectDrawSurface7* lpSrc, const RECT* prcSrc)
{
    return BlendBlt(lpDest, prcDest, lpSrc, prcSrc, BlendHalfAdd);
}

int BlendBltStrong(IDirectDrawSurface7* lpDest, const RECT* prcDest, IDirectDrawSurface7* lpSrc, const RECT* prcSrc)
{
    return BlendBlt(lpDest, prcDest, lpSrc, prcSrc, BlendStrong);
}

int BlendBltMix(IDirectDrawSurface7* lpDest, const RECT* prcDest, IDirectDrawSurface7* lpSrc, const RECT* prcSrc)
{
    return BlendBlt(lpDest, prcDest, lpSrc, prcSrc, BlendMix);
}

int BlendBltOp(IDirectDrawSurface7* lpDest, const RECT* prcDest, IDirectDrawSurface7* lpSrc, const RECT* prcSrc,
               PFNBLENDOP pfnOp)
{
    return BlendBlt(lpDest, prcDest, lpSrc, prcSrc, pfnOp);
}

// ---- The flash copies (declared with the surface functions) -------------------------------------
namespace {

// A plane copy of the source filled with fill = masks picked by bRedOnly, blended half into it.
IDirectDrawSurface7* MakeTintedCopy(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSurface, bool bRedOnly)
{
    int w = 0, h = 0;
    GetSurfaceSize(lpSurface, &w, &h);
    if (!lpSurface || w <= 0 || h <= 0) {
        return nullptr;
    }
    IDirectDrawSurface7* lpCopy = CreateDevicePlaneSurface(lpDevice, w, h, MEM_VIDEO);
    if (!lpCopy) {
        return nullptr;
    }
    IDirectDrawSurface7* lpTint = nullptr;
    // The whole source is copied first, so the tint is blended into the copy and never into
    // lpSurface.
    bool bOk = lpCopy->Blt(nullptr, lpSurface, nullptr, DDBLT_WAIT, nullptr) == DD_OK;
    if (bOk) {
        lpTint = CreateDevicePlaneSurface(lpDevice, w, h, MEM_VIDEO);
        bOk = lpTint != nullptr;
    }
    if (bOk) {
        DWORD dwR = 0, dwG = 0;
        GetRGBMasks(lpTint, &dwR, &dwG, nullptr);
        DDBLTFX fx = {};
        fx.dwSize = sizeof(fx);
        // The tint is the red mask alone, or red and green together, filled at full channel value.
        fx.dwFillColor = bRedOnly ? dwR : (dwR | dwG);
        bOk = lpTint->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) == DD_OK &&
              BlendBltHalfAdd(lpCopy, nullptr, lpTint, nullptr) != 0;
    }
    // The tint surface is released whether or not the steps succeed; the copy is released only on
    // failure.
    SafeRelease(lpTint);
    if (!bOk) {
        SafeRelease(lpCopy);
        return nullptr;
    }
    SetSourceColorKey(lpCopy, GetFlashColorKey(lpCopy));
    return lpCopy;
}

} // namespace

// Red and green are half added into a copy of the picture.
IDirectDrawSurface7* CreateBlendedCopy(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSurface)
{
    return MakeTintedCopy(lpDevice, lpSurface, false);
}

// Only red is half added into a copy of the picture.
IDirectDrawSurface7* CreateBlendedCopyRed(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpSurface)
{
    return MakeTintedCopy(lpDevice, lpSurface, true);
}
