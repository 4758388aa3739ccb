// Per-pixel work of the rasteriser: depth test, texture fetch and colour key, the stage-0 colour
// and alpha operations, specular add, alpha test and blending into RGB565. The specialised span
// loops at the end do the same arithmetic for the game's common set-ups, only with the state
// tests taken out of the loop; spans of one colour without depth go eight pixels at a time (SSE2),
// as do untextured Gouraud spans. Added (ONE/ONE) and shadow (ZERO / INVSRCCOLOR) spans leave out
// the texels that are black, which change nothing, by the texture's bounds of the others.
#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d/PixelState.h"
#include "platform/ddraw/NonBlackBounds.h"
#include "platform/ddraw/PixelFormat.h"

// a * b / 255 rounded to nearest, for 8-bit a and b.
inline uint32_t Mul255(uint32_t a, uint32_t b)
{
    const uint32_t p = a * b + 128;
    return (p + (p >> 8)) >> 8;
}

inline uint32_t Sat255(int v)
{
    return v < 0 ? 0u : (v > 255 ? 255u : (uint32_t)v);
}

inline uint16_t DepthToZ16(float z)
{
    if (!(z > 0.0f)) {
        return 0;
    }
    if (z >= 1.0f) {
        return 0xFFFF;
    }
    return (uint16_t)(z * 65535.0f + 0.5f);
}

// An interpolated colour channel (0..255 as float) as an 8-bit value.
inline uint32_t Channel8(float f)
{
    if (!(f > 0.0f)) {
        return 0;
    }
    return f >= 255.0f ? 255u : (uint32_t)(f + 0.5f);
}

struct RGBA8 {
    uint32_t r, g, b, a;
};

inline RGBA8 Diffuse8(const float* at)
{
    return RGBA8{Channel8(at[ATTR_R]), Channel8(at[ATTR_G]), Channel8(at[ATTR_B]), Channel8(at[ATTR_A])};
}

inline RGBA8 Specular8(const float* at)
{
    return RGBA8{Channel8(at[ATTR_SR]), Channel8(at[ATTR_SG]), Channel8(at[ATTR_SB]), 0};
}

// n copies of w from p on.
inline void FillWords(uint16_t* p, size_t n, uint16_t w)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi16((short)w);
    for (; i + 8 <= n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
    }
#endif
    for (; i < n; i++) {
        p[i] = w;
    }
}

inline RGBA8 FromArgb(uint32_t c)
{
    return RGBA8{(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24};
}

inline bool Compare(DWORD dwFunc, uint32_t v, uint32_t ref)
{
    switch (dwFunc) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return v < ref;
    case D3DCMP_EQUAL: return v == ref;
    case D3DCMP_LESSEQUAL: return v <= ref;
    case D3DCMP_GREATER: return v > ref;
    case D3DCMP_NOTEQUAL: return v != ref;
    case D3DCMP_GREATEREQUAL: return v >= ref;
    default: return true;
    }
}

// Texture positions along a span are stepped in texels as 32.32 fixed point, so every path finds
// the same texel: a coordinate u becomes round(u * size * 2^32), halves rounded up; the texel is its
// integer part. Below 1e9 texels a float times 2^32 is exact in a double, and where adding a half
// is not exact the product is an even whole number, which the sum rounds back to; the floor is the
// truncation less one where that went up. A value of 1e9 texels or more (or not a number) becomes 0.
// From 2^-9 texel on a float's last bit is worth 2^-32 or more: the product is whole, which the
// rounding leaves as it is, and its truncation is all.
inline int64_t TexelFixed(float fTexels)
{
    const float fAbs = std::fabs(fTexels);
    if (fAbs >= 0x1p-9f && fAbs < 1.0e9f) {
        return (int64_t)((double)fTexels * 4294967296.0);
    }
    if (!(fAbs < 1.0e9f)) {
        return 0;
    }
    const double f = (double)fTexels * 4294967296.0 + 0.5;
    const int64_t n = (int64_t)f;
    return n - (f < (double)n ? 1 : 0);
}

#if defined(__SSE2__)
// TexelFixed of lanes 0 and 1 of v, both at once where both take the one truncation.
[[gnu::always_inline]] inline void TexelFixedPair(__m128 v, int64_t* pA, int64_t* pB)
{
    const __m128 abs = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    const __m128 in = _mm_and_ps(_mm_cmpge_ps(abs, _mm_set1_ps(0x1p-9f)), _mm_cmplt_ps(abs, _mm_set1_ps(1.0e9f)));
    if ((_mm_movemask_ps(in) & 3) == 3) {
        const __m128d d = _mm_mul_pd(_mm_cvtps_pd(v), _mm_set1_pd(4294967296.0));
        *pA = _mm_cvttsd_si64(d);
        *pB = _mm_cvttsd_si64(_mm_unpackhi_pd(d, d));
        return;
    }
    *pA = TexelFixed(_mm_cvtss_f32(v));
    *pB = TexelFixed(_mm_cvtss_f32(_mm_shuffle_ps(v, v, 1)));
}
#endif

inline int WrapTexel(int64_t nFixed, int n, bool bWrap)
{
    int64_t i = nFixed >> 32;  // floor
    if (bWrap && n > 0 && (n & (n - 1)) == 0) {
        return (int)(i & (n - 1));  // the modulo below, without a division
    }
    if (bWrap) {
        i %= n;
        return (int)(i < 0 ? i + n : i);
    }
    return (int)std::min<int64_t>(std::max<int64_t>(i, 0), n - 1);
}

inline uint32_t FetchTexel(const PIXELSTATE& ps, int64_t nU, int64_t nV)
{
    const int x = WrapTexel(nU, ps.nTexW, ps.bWrapU);
    const int y = WrapTexel(nV, ps.nTexH, ps.bWrapV);
    const uint8_t* pRow = ps.pTex + (long)y * ps.lTexPitch;
    return ps.nTexBpp == 2 ? reinterpret_cast<const uint16_t*>(pRow)[x] : reinterpret_cast<const uint32_t*>(pRow)[x];
}

inline uint32_t TexelArgb(const PIXELSTATE& ps, uint32_t dwRaw)
{
    return ps.pTexLut ? ps.pTexLut[dwRaw] : dwRaw;
}

inline RGBA8 StageArg(DWORD dwArg, const RGBA8& dif, const RGBA8& tex, const RGBA8& spec, const RGBA8& tf)
{
    RGBA8 v;
    switch (dwArg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: v = tex; break;
    case D3DTA_TFACTOR: v = tf; break;
    case D3DTA_SPECULAR: v = spec; break;
    default: v = dif; break;  // DIFFUSE, and CURRENT (the diffuse colour at stage 0)
    }
    if (dwArg & D3DTA_ALPHAREPLICATE) {
        v.r = v.g = v.b = v.a;
    }
    if (dwArg & D3DTA_COMPLEMENT) {
        v = RGBA8{255 - v.r, 255 - v.g, 255 - v.b, 255 - v.a};
    }
    return v;
}

inline uint32_t StageOp(DWORD dwOp, uint32_t x1, uint32_t x2, uint32_t alpha)
{
    switch (dwOp) {
    case D3DTOP_SELECTARG1: return x1;
    case D3DTOP_SELECTARG2: return x2;
    case D3DTOP_MODULATE: return Mul255(x1, x2);
    case D3DTOP_MODULATE2X: return std::min(255u, 2 * Mul255(x1, x2));
    case D3DTOP_MODULATE4X: return std::min(255u, 4 * Mul255(x1, x2));
    case D3DTOP_ADD: return std::min(255u, x1 + x2);
    case D3DTOP_ADDSIGNED: return Sat255((int)x1 + (int)x2 - 128);
    case D3DTOP_ADDSIGNED2X: return Sat255(2 * ((int)x1 + (int)x2 - 128));
    case D3DTOP_SUBTRACT: return Sat255((int)x1 - (int)x2);
    case D3DTOP_ADDSMOOTH: return x1 + x2 - Mul255(x1, x2);
    case D3DTOP_BLENDTEXTUREALPHAPM: return std::min(255u, x1 + Mul255(x2, 255 - alpha));
    default: return std::min(255u, Mul255(x1, alpha) + Mul255(x2, 255 - alpha));  // the BLEND...ALPHA ops
    }
}

// The alpha a BLEND...ALPHA operation weighs its arguments by.
inline uint32_t OpAlpha(DWORD dwOp, const RGBA8& dif, const RGBA8& tex, const RGBA8& tf)
{
    switch (dwOp) {
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDTEXTUREALPHAPM: return tex.a;
    case D3DTOP_BLENDFACTORALPHA: return tf.a;
    default: return dif.a;  // BLENDDIFFUSEALPHA, BLENDCURRENTALPHA
    }
}

// Stage 0: a texture argument with no texture bound reads as the current (diffuse) colour.
inline RGBA8 CombineStage(const PIXELSTATE& ps, const RGBA8& dif, const RGBA8& tex, const RGBA8& spec)
{
    if (ps.dwColorOp == D3DTOP_DISABLE) {
        return dif;
    }
    const RGBA8 tf = FromArgb(ps.dwTFactor);
    const RGBA8 c1 = StageArg(ps.dwColorArg1, dif, tex, spec, tf);
    const RGBA8 c2 = StageArg(ps.dwColorArg2, dif, tex, spec, tf);
    const uint32_t dwColorAlpha = OpAlpha(ps.dwColorOp, dif, tex, tf);
    RGBA8 out;
    out.r = StageOp(ps.dwColorOp, c1.r, c2.r, dwColorAlpha);
    out.g = StageOp(ps.dwColorOp, c1.g, c2.g, dwColorAlpha);
    out.b = StageOp(ps.dwColorOp, c1.b, c2.b, dwColorAlpha);
    if (ps.dwAlphaOp == D3DTOP_DISABLE) {
        out.a = dif.a;
    } else {
        const RGBA8 a1 = StageArg(ps.dwAlphaArg1, dif, tex, spec, tf);
        const RGBA8 a2 = StageArg(ps.dwAlphaArg2, dif, tex, spec, tf);
        out.a = StageOp(ps.dwAlphaOp, a1.a, a2.a, OpAlpha(ps.dwAlphaOp, dif, tex, tf));
    }
    return out;
}

inline void BlendFactors(DWORD dwSrc, DWORD dwDest, const RGBA8& s, const RGBA8& d, RGBA8* pFs, RGBA8* pFd)
{
    auto factor = [&](DWORD f) -> RGBA8 {
        switch (f) {
        case D3DBLEND_ZERO: return RGBA8{0, 0, 0, 0};
        case D3DBLEND_SRCCOLOR: return s;
        case D3DBLEND_INVSRCCOLOR: return RGBA8{255 - s.r, 255 - s.g, 255 - s.b, 255 - s.a};
        case D3DBLEND_SRCALPHA: return RGBA8{s.a, s.a, s.a, s.a};
        case D3DBLEND_INVSRCALPHA: return RGBA8{255 - s.a, 255 - s.a, 255 - s.a, 255 - s.a};
        case D3DBLEND_DESTALPHA: return RGBA8{255, 255, 255, 255};
        case D3DBLEND_INVDESTALPHA: return RGBA8{0, 0, 0, 0};
        case D3DBLEND_DESTCOLOR: return d;
        case D3DBLEND_INVDESTCOLOR: return RGBA8{255 - d.r, 255 - d.g, 255 - d.b, 255 - d.a};
        case D3DBLEND_SRCALPHASAT: return RGBA8{0, 0, 0, 255};  // min(source alpha, 1 - destination alpha)
        default: return RGBA8{255, 255, 255, 255};              // ONE
        }
    };
    if (dwSrc == D3DBLEND_BOTHSRCALPHA || dwSrc == D3DBLEND_BOTHINVSRCALPHA) {
        const uint32_t a = dwSrc == D3DBLEND_BOTHSRCALPHA ? s.a : 255 - s.a;
        *pFs = RGBA8{a, a, a, a};
        *pFd = RGBA8{255 - a, 255 - a, 255 - a, 255 - a};
        return;
    }
    *pFs = factor(dwSrc);
    *pFd = factor(dwDest);
}

inline uint16_t BlendPixel(const PIXELSTATE& ps, const RGBA8& s, uint16_t wDest)
{
    const RGBA8 d = FromArgb(Expand565(wDest));
    RGBA8 fs, fd;
    BlendFactors(ps.dwSrcBlend, ps.dwDestBlend, s, d, &fs, &fd);
    return Pack565(std::min(255u, Mul255(s.r, fs.r) + Mul255(d.r, fd.r)),
                   std::min(255u, Mul255(s.g, fs.g) + Mul255(d.g, fd.g)),
                   std::min(255u, Mul255(s.b, fs.b) + Mul255(d.b, fd.b)));
}

// Stage 0, the specular add and the alpha test: false when the alpha test discards the pixel.
inline bool PixelColour(const PIXELSTATE& ps, const RGBA8& dif, const RGBA8& tex, const RGBA8& spec, RGBA8* pOut)
{
    RGBA8 out = CombineStage(ps, dif, tex, spec);
    if (ps.bSpecular) {
        out.r = std::min(255u, out.r + spec.r);
        out.g = std::min(255u, out.g + spec.g);
        out.b = std::min(255u, out.b + spec.b);
    }
    if (ps.bAlphaTest && !Compare(ps.dwAlphaFunc, out.a, ps.dwAlphaRef)) {
        return false;
    }
    *pOut = out;
    return true;
}

// The general path: one pixel with every state honoured; nU, nV are the texel position.
inline void ShadePixel(const PIXELSTATE& ps, int x, int y, const float* at, int64_t nU, int64_t nV)
{
    uint16_t* pZ = nullptr;
    uint16_t z16 = 0;
    if (ps.pZ) {
        z16 = DepthToZ16(at[ATTR_Z]);
        pZ = ps.pZ + (long)y * ps.lZPitch + x;
        if (!Compare(ps.dwZFunc, z16, *pZ)) {
            return;
        }
    }
    const RGBA8 dif = Diffuse8(at);
    const RGBA8 spec = Specular8(at);
    RGBA8 tex = dif;
    if (ps.pTex) {
        const uint32_t dwRaw = FetchTexel(ps, nU, nV);
        if (ps.bKey && (dwRaw & ps.dwKeyMask) == ps.dwKey) {
            return;
        }
        tex = FromArgb(TexelArgb(ps, dwRaw));
    }
    RGBA8 out;
    if (!PixelColour(ps, dif, tex, spec, &out)) {
        return;
    }
    uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch + x;
    *pD = ps.bBlend ? BlendPixel(ps, out, *pD) : Pack565(out.r, out.g, out.b);
    if (pZ && ps.bZWrite) {
        *pZ = z16;
    }
}

enum FASTPATH {
    FAST_NONE = 0,
    FAST_TEX_OPAQUE,    // texture x diffuse, written as it is (the keyed, lit sprite set-up)
    FAST_TEX_ADDITIVE,  // texture x diffuse, added with saturation (the glow set-up)
    FAST_TEX_SHADOW,    // texture x diffuse darkening the target (ZERO / INVSRCCOLOR: the text's shadow)
    FAST_UNTEXTURED,    // no texture bound: flat and Gouraud colours, any stage, blend and depth state
};

inline bool IsPlainArg(DWORD dwArg, DWORD dwWhat)
{
    return dwArg == dwWhat || (dwWhat == D3DTA_DIFFUSE && dwArg == D3DTA_CURRENT);
}

inline int ChooseFastPath(const PIXELSTATE& ps)
{
    if (!ps.pTex) {
        return FAST_UNTEXTURED;
    }
    if (!ps.pTex || !ps.pTexLut || ps.bAlphaTest || ps.dwColorOp != D3DTOP_MODULATE) {
        return FAST_NONE;
    }
    const bool bTexDif = (IsPlainArg(ps.dwColorArg1, D3DTA_TEXTURE) && IsPlainArg(ps.dwColorArg2, D3DTA_DIFFUSE)) ||
                         (IsPlainArg(ps.dwColorArg2, D3DTA_TEXTURE) && IsPlainArg(ps.dwColorArg1, D3DTA_DIFFUSE));
    if (!bTexDif) {
        return FAST_NONE;
    }
    if (!ps.bBlend) {
        return FAST_TEX_OPAQUE;
    }
    if (ps.dwSrcBlend == D3DBLEND_ONE && ps.dwDestBlend == D3DBLEND_ONE) {
        return FAST_TEX_ADDITIVE;
    }
    if (ps.dwSrcBlend == D3DBLEND_ZERO && ps.dwDestBlend == D3DBLEND_INVSRCCOLOR) {
        return FAST_TEX_SHADOW;
    }
    return FAST_NONE;
}

// Whether a source colour of black leaves the target as it is: added, or darkening by nothing
// (d * 255 / 255 is d).
inline bool BlackKeepsTarget(int nFastPath)
{
    return nFastPath == FAST_TEX_ADDITIVE || nFastPath == FAST_TEX_SHADOW;
}

// Whether the n texel positions from P by D (32.32) all have P's integer part: the run keeps to
// one texel row (or column), however its index wraps.
inline bool KeepsTexel(int64_t P, int64_t D, int n)
{
    int64_t nSteps, nLast;
    // The positions lie between the first and the last, unless the sum runs past what 64 bits hold.
    if (__builtin_mul_overflow(D, (int64_t)(n - 1), &nSteps) || __builtin_add_overflow(P, nSteps, &nLast)) {
        return false;
    }
    return (P >> 32) == (nLast >> 32);
}

// Whether n pixels from texel position nU stepping by nDU take columns c, c + 1, ... c + n - 1 of a
// row nW texels wide, c = nU >> 32. A step between half a texel and two takes one or two columns at
// a time, or none or one: the last column n - 1 past the first says every step took one. A sprite
// drawn a pixel wider or narrower than its texture steps so, and within a span mostly keeps to it.
inline bool TexelsSideBySide(int64_t nU, int64_t nDU, int n, int nW)
{
    const int64_t nFirst = nU >> 32;
    if (nDU < ((int64_t)1 << 31) || nDU >= ((int64_t)2 << 32) || nFirst < 0 || nFirst + n > nW || n <= 0) {
        return false;
    }
    return ((nU + (int64_t)(n - 1) * nDU) >> 32) == nFirst + n - 1;
}

// The raw texels of n pixels from texel position (nU, nV) stepping by (nDU, nDV), by the general
// fetch rule. A run that lies within one texture row is returned in place; others are gathered
// into pBuf. bInside: every position lies inside the texture, where wrapping and clamping leave
// the texel index as it is.
inline const uint16_t* TexelRun(const PIXELSTATE& ps, int64_t nU, int64_t nV, int64_t nDU, int64_t nDV, int n,
                                bool bInside, uint16_t* pBuf)
{
    const bool bPow2U = ps.bPow2U, bPow2V = ps.bPow2V;
    const int64_t nMaskU = ps.nTexW - 1, nMaskV = ps.nTexH - 1;
    // A short span's v seldom moves it to another texture row.
    if (nDV == 0 || KeepsTexel(nV, nDV, n)) {
        const int ty = bPow2V ? (int)((nV >> 32) & nMaskV) : WrapTexel(nV, ps.nTexH, ps.bWrapV);
        const uint16_t* pRow = reinterpret_cast<const uint16_t*>(ps.pTex + (long)ty * ps.lTexPitch);
        const int64_t nFirst = nU >> 32;
        // One texel per pixel inside the row: wrapping and clamping leave every index as it is.
        if (nDU == (int64_t)1 << 32 && nFirst >= 0 && nFirst + n <= ps.nTexW) {
            return pRow + nFirst;
        }
        if (bInside) {
            for (int i = 0; i < n; i++, nU += nDU) {
                pBuf[i] = pRow[nU >> 32];
            }
            return pBuf;
        }
        if (bPow2U) {
            for (int i = 0; i < n; i++, nU += nDU) {
                pBuf[i] = pRow[(nU >> 32) & nMaskU];
            }
            return pBuf;
        }
        for (int i = 0; i < n; i++, nU += nDU) {
            pBuf[i] = pRow[WrapTexel(nU, ps.nTexW, ps.bWrapU)];
        }
        return pBuf;
    }
    if (bInside) {
        for (int i = 0; i < n; i++, nU += nDU, nV += nDV) {
            pBuf[i] = reinterpret_cast<const uint16_t*>(ps.pTex + (long)(nV >> 32) * ps.lTexPitch)[nU >> 32];
        }
        return pBuf;
    }
    for (int i = 0; i < n; i++, nU += nDU, nV += nDV) {
        if (bPow2U && bPow2V) {
            const uint8_t* pRow = ps.pTex + (long)((nV >> 32) & nMaskV) * ps.lTexPitch;
            pBuf[i] = reinterpret_cast<const uint16_t*>(pRow)[(nU >> 32) & nMaskU];
        } else {
            pBuf[i] = (uint16_t)FetchTexel(ps, nU, nV);
        }
    }
    return pBuf;
}

inline int64_t FloorDiv(int64_t n, int64_t d)
{
    int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) {
        q--;
    }
    return q;
}

inline int64_t CeilDiv(int64_t n, int64_t d)
{
    return -FloorDiv(-n, d);
}

// Whether the n texel positions from P by D (32.32) all lie in [0, nSize) texels.
inline bool StaysInside(int64_t P, int64_t D, int n, int nSize)
{
    const int64_t nEnd = (int64_t)nSize << 32;
    int64_t nSteps, nLast;
    // A last position past what 64 bits hold is outside. Below 0 is far above nEnd, unsigned.
    if (__builtin_mul_overflow(D, (int64_t)(n - 1), &nSteps) || __builtin_add_overflow(P, nSteps, &nLast)) {
        return false;
    }
    return ((uint64_t)P < (uint64_t)nEnd) & ((uint64_t)nLast < (uint64_t)nEnd);
}

// ceil(num / d) for d > 0, held to [nMin, nMax] (nMin <= nMax), with fRcp about 1 / d: the estimate
// from the reciprocal is mended by products, which the bounds keep near num, so it is exact and
// needs no division.
inline int64_t CeilDivWithin(int64_t num, int64_t d, double fRcp, int64_t nMin, int64_t nMax)
{
    const double fEstimate = (double)num * fRcp;
    int64_t q = fEstimate <= (double)nMin ? nMin : (fEstimate >= (double)nMax ? nMax : (int64_t)fEstimate);
    while (q < nMax && q * d < num) {
        q++;
    }
    while (q > nMin && (q - 1) * d >= num) {
        q--;
    }
    return q;
}

// Narrows [*pLo, *pHi) to the pixels i of a span whose texel position P + i * D (32.32) lies in
// [L, R); fRcp is 1 / |D|. Every position of the span lies inside the texture (StaysInside), so
// nothing overflows. An empty result has *pLo == *pHi.
inline void NarrowToBand(int64_t P, int64_t D, double fRcp, int64_t L, int64_t R, int* pLo, int* pHi)
{
    int64_t nLo = *pLo, nHi = *pHi;
    if (nLo >= nHi) {
        return;
    }
    // Where the span's first or last position already lies in the band, that end stays.
    const int64_t nLast = P + (nHi - 1) * D;
    if (D == 0) {
        nHi = (P >= L && P < R) ? nHi : nLo;
    } else if (D > 0) {
        // P + i * D >= L from i = ceil((L - P) / D) on; < R up to ceil((R - P) / D).
        nLo = P >= L ? nLo : CeilDivWithin(L - P, D, fRcp, nLo, nHi);
        nHi = nLast < R ? nHi : CeilDivWithin(R - P, D, fRcp, nLo, nHi);
    } else {
        // Going down: < R from floor((R - P) / D) + 1 = ceil((P - R + 1) / -D) on, and >= L up to
        // ceil((P - L + 1) / -D).
        nLo = P < R ? nLo : CeilDivWithin(P - R + 1, -D, fRcp, nLo, nHi);
        nHi = nLast >= L ? nHi : CeilDivWithin(P - L + 1, -D, fRcp, nLo, nHi);
    }
    *pLo = (int)nLo;
    *pHi = (int)nHi;
}

// Whether the draw skips spans whose texels are all black (added, or a shadow: they change nothing).
inline bool SkipsBlackSpans(const PIXELSTATE& ps)
{
    return BlackKeepsTarget(ps.nFastPath) && ps.pBounds && !ps.bSpecular;
}

// Whether texel row nV (32.32), which a span with no change in v fetches throughout, is all black.
inline bool IsBlackTexelRow(const PIXELSTATE& ps, int64_t nV)
{
    return ps.pBounds->IsRowBlack(WrapTexel(nV, ps.nTexH, ps.bWrapV));
}

// NarrowToBand to texels [nFirst, nEnd) of nSize, which needs nothing when that is all of them.
inline void NarrowToTexels(int64_t P, int64_t D, double fRcp, int nFirst, int nEnd, int nSize, int* pLo, int* pHi)
{
    if (nFirst > 0 || nEnd < nSize) {
        NarrowToBand(P, D, fRcp, (int64_t)nFirst << 32, (int64_t)nEnd << 32, pLo, pHi);
    }
}

// The part [*pLo, *pHi) of a span of n pixels, texel position (nU, nV) stepping by (nDU, nDV), whose
// texels may be other than black (the rest add nothing); *pbInside tells whether every position
// lies inside the texture. fRcpDU, fRcpDV: 1 / |nDU|, 1 / |nDV|.
inline void NonBlackPart(const PIXELSTATE& ps, int64_t nU, int64_t nV, int64_t nDU, int64_t nDV, double fRcpDU,
                         double fRcpDV, int n, int* pLo, int* pHi, bool* pbInside)
{
    const CNonBlackBounds& b = *ps.pBounds;
    const bool bInsideU = StaysInside(nU, nDU, n, ps.nTexW);
    *pbInside = bInsideU && StaysInside(nV, nDV, n, ps.nTexH);
    *pLo = 0;
    *pHi = n;
    if (b.IsBlack()) {
        *pHi = 0;
    } else if (nDV == 0) {
        // One texture row, whichever way its index wraps: its own bounds.
        const int ty = WrapTexel(nV, ps.nTexH, ps.bWrapV);
        if (IsBlackTexelRow(ps, nV)) {
            *pHi = 0;
        } else if (bInsideU) {
            NarrowToTexels(nU, nDU, fRcpDU, b.RowLeft(ty), b.RowRight(ty), ps.nTexW, pLo, pHi);
        }
    } else if (*pbInside) {
        NarrowToTexels(nU, nDU, fRcpDU, b.Left(), b.Right(), ps.nTexW, pLo, pHi);
        NarrowToTexels(nV, nDV, fRcpDV, b.Top(), b.Bottom(), ps.nTexH, pLo, pHi);
    }
}

#if defined(__SSE2__)
// A constant-colour span eight pixels at a time, each channel in a 16-bit lane. Every value stays
// within 0..255 in the low byte, so an unsigned saturating byte add is min(255, a + b).
struct SPANSIMD {
    __m128i shift[3], mask[3], up[3], down[3];  // texel channel: v = (t >> shift) & mask, (v << up) | (v >> down)
    __m128i color[3], spec[3];
    __m128i keyMask, key;
    bool bLit, bKey;
    bool bSpecular;  // a specular colour other than black is added
    bool bSum565;  // an RGB565 texel, white and no specular: added, the fields simply add (AddSat565x8)
    bool b555;     // an X1R5G5B5 or A1R5G5B5 texel
    bool bSum555;  // the same for such a texel (AddSat555x8)
    bool bBlue555; // the same but for a specular colour of blue alone (AddSat555x8<true>)
    DWORD dwZFunc;
    bool bZWrite;
};

inline SPANSIMD MakeSpanSimd(const PIXELSTATE& ps, uint32_t r, uint32_t g, uint32_t b, uint32_t sr, uint32_t sg,
                             uint32_t sb)
{
    SPANSIMD k;
    const uint32_t color[3] = {r, g, b}, spec[3] = {sr, sg, sb};
    for (int i = 0; i < 3; i++) {
        const int nBits = ps.nTexBits[i];
        k.shift[i] = _mm_cvtsi32_si128(ps.nTexShift[i]);
        k.mask[i] = _mm_set1_epi16((short)((1 << nBits) - 1));
        k.up[i] = _mm_cvtsi32_si128(8 - nBits);
        k.down[i] = _mm_cvtsi32_si128(2 * nBits - 8);
        k.color[i] = _mm_set1_epi16((short)color[i]);
        k.spec[i] = _mm_set1_epi16((short)spec[i]);
    }
    k.bLit = (r & g & b) != 255;  // x * 255 / 255 is x
    k.bSpecular = (sr | sg | sb) != 0;
    k.bSum565 = !k.bLit && (sr | sg | sb) == 0 && ps.nTexShift[0] == 11 && ps.nTexBits[0] == 5 &&
                ps.nTexShift[1] == 5 && ps.nTexBits[1] == 6 && ps.nTexShift[2] == 0 && ps.nTexBits[2] == 5;
    k.b555 = ps.nTexShift[0] == 10 && ps.nTexBits[0] == 5 && ps.nTexShift[1] == 5 && ps.nTexBits[1] == 5 &&
             ps.nTexShift[2] == 0 && ps.nTexBits[2] == 5;
    k.bSum555 = !k.bLit && (sr | sg | sb) == 0 && k.b555;
    k.bBlue555 = !k.bLit && (sr | sg) == 0 && sb != 0 && k.b555;
    k.bKey = ps.bKey;
    k.keyMask = _mm_set1_epi16((short)ps.dwKeyMask);
    k.key = _mm_set1_epi16((short)ps.dwKey);
    k.dwZFunc = ps.dwZFunc;
    k.bZWrite = ps.bZWrite;
    return k;
}

// What MakeSpanSimd reads of the pixel state: constants made under the same states hold again.
constexpr int kSpanSimdStates = 11;
inline void SpanSimdStatesOf(const PIXELSTATE& ps, DWORD* pStates)
{
    const DWORD dwStates[kSpanSimdStates] = {(DWORD)ps.nTexShift[0], (DWORD)ps.nTexShift[1], (DWORD)ps.nTexShift[2],
                                             (DWORD)ps.nTexBits[0],  (DWORD)ps.nTexBits[1],  (DWORD)ps.nTexBits[2],
                                             ps.bKey,                ps.dwKeyMask,           ps.dwKey,
                                             ps.dwZFunc,             ps.bZWrite};
    std::memcpy(pStates, dwStates, sizeof dwStates);
}

// Mul255 of eight lanes: with p = a * b + 128, (p + (p >> 8)) >> 8 is p * 257 >> 16 for every
// product of two bytes, which is one high-half multiply.
inline __m128i Mul255x8(__m128i a, __m128i b)
{
    const __m128i p = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(p, _mm_set1_epi16(257));
}

// A 5- or 6-bit field of a 16-bit pixel (RGB565, or a texel of five bits a channel) widened to 8
// bits, (v << (8 - kBits)) | (v >> (2 * kBits - 8)). Its two parts never overlap, so it is
// v * (2^kBits + 1) / 2^(2 * kBits - 8) rounded down: one multiply-high of the field where it lies,
// or, where that multiplier would not fit in 16 bits, of the field moved to the top of the lane.
template <int kShift, int kBits>
inline __m128i Field565(__m128i w)
{
    constexpr int kTop = 16 - kBits;
    constexpr bool kInPlace = ((1 << kBits) + 1) << (24 - 2 * kBits - kShift) <= 0xFFFF;
    constexpr int kAt = kInPlace ? kShift : kTop;
    const __m128i v = kInPlace ? _mm_and_si128(w, _mm_set1_epi16((short)(((1 << kBits) - 1) << kShift)))
                               : _mm_slli_epi16(w, kTop - kShift);
    return _mm_mulhi_epu16(v, _mm_set1_epi16((short)(((1 << kBits) + 1) << (24 - 2 * kBits - kAt))));
}

// Eight 8-bit channel triples (one per 16-bit lane) truncated into RGB565. Each field is cut out
// where it ends up, by the masks of a pixel's red and green fields, which the loops that widen a
// pixel's fields hold already: one constant fewer each leaves them a register more.
inline __m128i Pack565x8(__m128i r, __m128i g, __m128i b)
{
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi16(r, 8), _mm_set1_epi16((short)0xF800)),
                                     _mm_and_si128(_mm_slli_epi16(g, 3), _mm_set1_epi16(0x07E0))),
                        _mm_srli_epi16(b, 3));
}

// Two RGB565 words added field by field, each field saturating. A 5-bit field widened to 8 bits
// gains less than one unit of its own, and two such gains reach one only where the sum saturates
// anyway (likewise for 6 bits): so for a white texel with no specular this is exactly the widened
// channels added with saturation and truncated back.
inline __m128i AddSat565x8(__m128i a, __m128i b)
{
    // Each field moved to the top of its lane, where an unsigned saturating add saturates it. Red,
    // there already, is added to b whole: a's red below it is 0, so b's lower fields carry into
    // nothing and saturate only a sum that saturates anyway.
    const __m128i top5 = _mm_set1_epi16((short)0xF800), top6 = _mm_set1_epi16((short)0xFC00);
    const __m128i g6 = _mm_set1_epi16(0x07E0);
    const __m128i r = _mm_and_si128(_mm_adds_epu16(_mm_and_si128(a, top5), b), top5);
    const __m128i g = _mm_and_si128(
        _mm_adds_epu16(_mm_slli_epi16(_mm_and_si128(a, g6), 5), _mm_slli_epi16(_mm_and_si128(b, g6), 5)), top6);
    const __m128i bl = _mm_adds_epu16(_mm_slli_epi16(a, 11), _mm_slli_epi16(b, 11));
    return _mm_or_si128(_mm_or_si128(r, _mm_srli_epi16(g, 5)), _mm_srli_epi16(bl, 11));
}

// Eight texels of five bits a channel (the top bit, alpha, left out) added to eight RGB565
// pixels as AddSat565x8 adds: red and blue field by field, as there; green, five bits onto six,
// widened to 8 bits and added with saturation. With kBlue the 8-bit blue specBlue is added to each
// texel's blue first: blue then goes widened too, the texel's, specBlue and the pixel's added with
// saturation (which is the same in either order).
template <bool kBlue = false>
inline __m128i AddSat555x8(__m128i raw, __m128i dst, __m128i specBlue = _mm_setzero_si128())
{
    const __m128i top5 = _mm_set1_epi16((short)0xF800);
    const __m128i r = _mm_and_si128(_mm_adds_epu16(_mm_and_si128(_mm_slli_epi16(raw, 1), top5), dst), top5);
    const __m128i g = _mm_adds_epu8(Field565<5, 5>(raw), Field565<5, 6>(dst));
    const __m128i rg = _mm_or_si128(r, _mm_and_si128(_mm_slli_epi16(g, 3), _mm_set1_epi16(0x07E0)));
    if (kBlue) {
        const __m128i b = _mm_adds_epu8(_mm_adds_epu8(Field565<0, 5>(raw), specBlue), Field565<0, 5>(dst));
        return _mm_or_si128(rg, _mm_srli_epi16(b, 3));
    }
    const __m128i bl = _mm_adds_epu16(_mm_slli_epi16(raw, 11), _mm_slli_epi16(dst, 11));
    return _mm_or_si128(rg, _mm_srli_epi16(bl, 11));
}

// How eight pixels are shaded: written as they come, added, added field by field (bSum565,
// bSum555; and bBlue555, with a specular blue), or added or written from a texel of five bits a
// channel at fixed places (b555), whose widening needs no shift counts from the span's constants.
enum SHADEMODE {
    SHADE_OPAQUE,
    SHADE_ADD,
    SHADE_ADD565,
    SHADE_ADD555,
    SHADE_ADD_LIT555,
    SHADE_ADD555_BLUE,
    SHADE_OPAQUE_LIT555,
    SHADE_SHADOW
};

// A texel channel c widened to 8 bits, times channel i of the colour, plus that of the highlight colour;
// kLit: the colour is known not to be white and the highlight colour to be black, which adds nothing.
template <bool kLit = false>
inline __m128i LitChannel(const SPANSIMD& k, __m128i c, int i)
{
    if (kLit || k.bLit) {
        c = Mul255x8(c, k.color[i]);
    }
    return kLit ? c : _mm_adds_epu8(c, k.spec[i]);
}

// Channel i of eight texels widened to 8 bits, times the colour, plus the specular colour.
template <bool kLit = false>
inline __m128i TexelChannel(const SPANSIMD& k, __m128i raw, int i)
{
    const __m128i v = _mm_and_si128(_mm_srl_epi16(raw, k.shift[i]), k.mask[i]);
    return LitChannel<kLit>(k, _mm_or_si128(_mm_sll_epi16(v, k.up[i]), _mm_srl_epi16(v, k.down[i])), i);
}

// Whether mode kMode multiplies the texels by the colour (where it is not white).
constexpr bool MultipliesColour(int kMode)
{
    return kMode != SHADE_ADD565 && kMode != SHADE_ADD555 && kMode != SHADE_ADD555_BLUE;
}

// Eight pixels of ShadeSpanTexModulate's arithmetic for a constant colour, before key and depth;
// kLit: the colour is known not to be white, the highlight colour to be black.
template <int kMode, bool kLit = false>
[[gnu::always_inline]] inline __m128i ShadeEight(const SPANSIMD& k, __m128i raw, __m128i dst)
{
    if (kMode == SHADE_ADD565) {
        return AddSat565x8(raw, dst);
    }
    if (kMode == SHADE_ADD555) {
        return AddSat555x8(raw, dst);
    }
    if (kMode == SHADE_ADD555_BLUE) {
        return AddSat555x8<true>(raw, dst, k.spec[2]);
    }
    constexpr bool kAdd = kMode == SHADE_ADD || kMode == SHADE_ADD_LIT555;
    // Channel by channel, written out: as a loop over the three, the compiler keeps it a loop.
    __m128i r, g, b;
    if (kMode == SHADE_ADD_LIT555 || kMode == SHADE_OPAQUE_LIT555) {
        // Each field widened where it lies: its constants are read from memory by the instructions
        // that take them, and need no register.
        r = LitChannel<kLit>(k, Field565<10, 5>(raw), 0);
        g = LitChannel<kLit>(k, Field565<5, 5>(raw), 1);
        b = LitChannel<kLit>(k, Field565<0, 5>(raw), 2);
    } else {
        r = TexelChannel<kLit>(k, raw, 0);
        g = TexelChannel<kLit>(k, raw, 1);
        b = TexelChannel<kLit>(k, raw, 2);
    }
    if (kAdd) {
        r = _mm_adds_epu8(r, Field565<11, 5>(dst));
        g = _mm_adds_epu8(g, Field565<5, 6>(dst));
        b = _mm_adds_epu8(b, Field565<0, 5>(dst));
    }
    if (kMode == SHADE_SHADOW) {
        // ZERO / INVSRCCOLOR: min(255, s * 0 / 255 + d * (255 - s) / 255), which never saturates.
        const __m128i all = _mm_set1_epi16(255);
        r = Mul255x8(Field565<11, 5>(dst), _mm_sub_epi16(all, r));
        g = Mul255x8(Field565<5, 6>(dst), _mm_sub_epi16(all, g));
        b = Mul255x8(Field565<0, 5>(dst), _mm_sub_epi16(all, b));
    }
    return Pack565x8(r, g, b);
}

// The lanes where Compare(dwFunc, z, ref) holds; SSE2 compares signed words, hence the bias.
inline __m128i DepthPass8(DWORD dwFunc, __m128i z, __m128i ref)
{
    const __m128i bias = _mm_set1_epi16((short)0x8000);
    const __m128i all = _mm_set1_epi16(-1);
    const __m128i a = _mm_xor_si128(z, bias), b = _mm_xor_si128(ref, bias);
    switch (dwFunc) {
    case D3DCMP_NEVER: return _mm_setzero_si128();
    case D3DCMP_LESS: return _mm_cmplt_epi16(a, b);
    case D3DCMP_EQUAL: return _mm_cmpeq_epi16(a, b);
    case D3DCMP_LESSEQUAL: return _mm_xor_si128(_mm_cmpgt_epi16(a, b), all);
    case D3DCMP_GREATER: return _mm_cmpgt_epi16(a, b);
    case D3DCMP_NOTEQUAL: return _mm_xor_si128(_mm_cmpeq_epi16(a, b), all);
    case D3DCMP_GREATEREQUAL: return _mm_xor_si128(_mm_cmplt_epi16(a, b), all);
    default: return all;
    }
}

inline __m128i Select8(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The first n < 8 words at p in the low lanes, the rest 0. The pieces are built in a register: a
// 16-byte load of a temporary written in smaller pieces would wait for those writes.
inline __m128i LoadFew(const uint16_t* p, int n)
{
    __m128i v = _mm_setzero_si128();
    int i = 0;
    if (n & 4) {
        v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        i = 4;
    }
    if (n & 2) {
        uint32_t d;
        std::memcpy(&d, p + i, sizeof(d));
        const __m128i t = _mm_cvtsi32_si128((int)d);
        v = i ? _mm_or_si128(v, _mm_slli_si128(t, 8)) : t;
        i += 2;
    }
    if (n & 1) {
        switch (i) {
        case 0: v = _mm_insert_epi16(v, p[0], 0); break;
        case 2: v = _mm_insert_epi16(v, p[2], 2); break;
        case 4: v = _mm_insert_epi16(v, p[4], 4); break;
        default: v = _mm_insert_epi16(v, p[6], 6); break;
        }
    }
    return v;
}

// The low n < 8 lanes of v to p.
inline void StoreFew(uint16_t* p, __m128i v, int n)
{
    int i = 0;
    if (n & 4) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        v = _mm_srli_si128(v, 8);
        i = 4;
    }
    if (n & 2) {
        const uint32_t d = (uint32_t)_mm_cvtsi128_si32(v);
        std::memcpy(p + i, &d, sizeof(d));
        v = _mm_srli_si128(v, 4);
        i += 2;
    }
    if (n & 1) {
        p[i] = (uint16_t)_mm_cvtsi128_si32(v);
    }
}

// Lanes [0, n) of eight set, the rest clear.
inline __m128i FirstLanes(int n)
{
    static const uint16_t kLanes[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLanes + 8 - n));
}

// Calls f(d, z, src) for each group of eight pixels of a span of n: d the target's pixels and z the
// depth buffer's (each written back after, z only with bZWrite), src those of pSrc (depths or
// texels of the pixels). pZ and pSrc may be null, and their lanes then read 0. The last few pixels
// are read and written only as far as the span goes.
// With bRoom the target row holds eight pixels from the last group's first on, and pSrc eight
// words: that group is read whole and only its own pixels written back changed.
template <class F>
[[gnu::always_inline]] inline void ByEights(uint16_t* pD, uint16_t* pZ, const uint16_t* pSrc, int n, bool bZWrite, F f,
                                            bool bRoom = false)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD + i));
        __m128i z = pZ ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pZ + i)) : zero;
        const __m128i src = pSrc ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + i)) : zero;
        f(d, z, src);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pD + i), d);
        if (pZ && bZWrite) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pZ + i), z);
        }
    }
    if (i == n) {
        return;
    }
    const int nLeft = n - i;
    if (bRoom && !pZ) {
        const __m128i dOld = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD + i));
        __m128i d = dOld, z = zero;
        f(d, z, pSrc ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pSrc + i)) : zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pD + i), Select8(FirstLanes(nLeft), d, dOld));
        return;
    }
    __m128i d = LoadFew(pD + i, nLeft);
    __m128i z = pZ ? LoadFew(pZ + i, nLeft) : zero;
    const __m128i src = pSrc ? LoadFew(pSrc + i, nLeft) : zero;
    f(d, z, src);
    StoreFew(pD + i, d, nLeft);
    if (pZ && bZWrite) {
        StoreFew(pZ + i, z, nLeft);
    }
}

// The lanes of eight textured pixels that are drawn: not keyed, and (bDepth) passing the depth
// test of z against zBuf, which then takes z in them.
[[gnu::always_inline]] inline __m128i PassEight(const SPANSIMD& k, __m128i& zBuf, __m128i raw, __m128i z, bool bDepth)
{
    __m128i pass = _mm_set1_epi16(-1);
    if (k.bKey) {
        pass = _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(raw, k.keyMask), k.key), pass);
    }
    if (bDepth) {
        pass = _mm_and_si128(pass, DepthPass8(k.dwZFunc, z, zBuf));
        zBuf = Select8(pass, z, zBuf);
    }
    return pass;
}

// Eight textured pixels dst from their raw texels; with bDepth, zBuf holds the depth buffer's
// values, z the span's depth. A keyed texel leaves its pixel and depth alone, as does a failed
// depth test.
template <int kMode>
[[gnu::always_inline]] inline void TexEight(const SPANSIMD& k, __m128i& dst, __m128i& zBuf, __m128i raw, __m128i z,
                                            bool bDepth)
{
    __m128i out = ShadeEight<kMode>(k, raw, dst);
    const __m128i pass = PassEight(k, zBuf, raw, z, bDepth);
    if (k.bKey || bDepth) {
        out = Select8(pass, out, dst);
    }
    dst = out;
}

// n pixels from pD (and pZ, null without depth) on, all at depth z16, the texel position starting
// at (nU, nV) and stepping by (nDU, nDV). With bRoom the target row holds pixels up to the eight
// that the last pixel is in.
template <int kMode>
inline void ShadeRunsConst(const PIXELSTATE& ps, const SPANSIMD& k, uint16_t* pD, uint16_t* pZ, uint16_t z16, int n,
                           int64_t nU, int64_t nV, int64_t nDU, int64_t nDV, bool bInside, bool bRoom = false)
{
    constexpr int kRun = 64;
    alignas(16) uint16_t buf[kRun];
    const __m128i z = _mm_set1_epi16((short)z16);
    while (n > 0) {
        const int m = std::min(n, kRun);
        const uint16_t* pRaw = TexelRun(ps, nU, nV, nDU, nDV, m, bInside, buf);
        // A gathered run's buffer holds eight words from its last group's first on.
        ByEights(
            pD, pZ, pRaw, m, k.bZWrite,
            [&](__m128i& d, __m128i& zBuf, __m128i raw) { TexEight<kMode>(k, d, zBuf, raw, z, pZ != nullptr); },
            bRoom && pRaw == buf);
        // The same wrap-around sums as stepping pixel by pixel.
        nU = (int64_t)((uint64_t)nU + (uint64_t)m * (uint64_t)nDU);
        nV = (int64_t)((uint64_t)nV + (uint64_t)m * (uint64_t)nDV);
        pD += m;
        if (pZ) {
            pZ += m;
        }
        n -= m;
    }
}

// How a span of the draw's fast path nFastPath in the colours of k is shaded, eight pixels at a time.
inline int ShadeModeOf(int nFastPath, const SPANSIMD& k)
{
    switch (nFastPath) {
    case FAST_TEX_OPAQUE: return k.b555 ? SHADE_OPAQUE_LIT555 : SHADE_OPAQUE;
    case FAST_TEX_SHADOW: return SHADE_SHADOW;
    default:
        return k.bSum565    ? SHADE_ADD565
               : k.bSum555  ? SHADE_ADD555
               : k.bBlue555 ? SHADE_ADD555_BLUE
               : k.b555     ? SHADE_ADD_LIT555
                            : SHADE_ADD;
    }
}

// ShadeRunsConst in mode nMode, chosen once for the span.
inline void ShadeSpanConst(const PIXELSTATE& ps, const SPANSIMD& k, int nMode, uint16_t* pD, uint16_t* pZ, uint16_t z16,
                           int n, int64_t nU, int64_t nV, int64_t nDU, int64_t nDV, bool bInside)
{
    switch (nMode) {
    case SHADE_OPAQUE_LIT555: ShadeRunsConst<SHADE_OPAQUE_LIT555>(ps, k, pD, pZ, z16, n, nU, nV, nDU, nDV, bInside); break;
    case SHADE_OPAQUE: ShadeRunsConst<SHADE_OPAQUE>(ps, k, pD, pZ, z16, n, nU, nV, nDU, nDV, bInside); break;
    case SHADE_SHADOW: ShadeRunsConst<SHADE_SHADOW>(ps, k, pD, pZ, z16, n, nU, nV, nDU, nDV, bInside); break;
    case SHADE_ADD565: ShadeRunsConst<SHADE_ADD565>(ps, k, pD, pZ, z16, n, nU, nV, nDU, nDV, bInside); break;
    case SHADE_ADD555: ShadeRunsConst<SHADE_ADD555>(ps, k, pD, pZ, z16, n, nU, nV, nDU, nDV, bInside); break;
    case SHADE_ADD555_BLUE: ShadeRunsConst<SHADE_ADD555_BLUE>(ps, k, pD, pZ, z16, n, nU, nV, nDU, nDV, bInside); break;
    case SHADE_ADD_LIT555: ShadeRunsConst<SHADE_ADD_LIT555>(ps, k, pD, pZ, z16, n, nU, nV, nDU, nDV, bInside); break;
    default: ShadeRunsConst<SHADE_ADD>(ps, k, pD, pZ, z16, n, nU, nV, nDU, nDV, bInside); break;
    }
}

// The first n <= 8 words at p, the rest 0.
inline __m128i LoadUpTo8(const uint16_t* p, int n)
{
    return n == 8 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)) : LoadFew(p, n);
}

inline void StoreUpTo8(uint16_t* p, __m128i v, int n)
{
    if (n == 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        StoreFew(p, v, n);
    }
}

// ShadeRunsConst for a span of 1 to 8 pixels, where its loops and buffers cost more than the pixels.
// With bRoom the target row holds eight pixels from pD on: they are read and written whole, the
// pixels past the span written back as they were.
template <int kMode>
inline void ShadeFewConst(const PIXELSTATE& ps, const SPANSIMD& k, uint16_t* pD, uint16_t* pZ, uint16_t z16, int n,
                          int64_t nU, int64_t nV, int64_t nDU, int64_t nDV, bool bInside, bool bRoom)
{
    alignas(16) uint16_t buf[8] = {};
    const uint16_t* pRaw = TexelRun(ps, nU, nV, nDU, nDV, n, bInside, buf);
    const __m128i raw = pRaw == buf ? _mm_load_si128(reinterpret_cast<const __m128i*>(buf)) : LoadUpTo8(pRaw, n);
    const __m128i dOld = bRoom ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD)) : LoadUpTo8(pD, n);
    __m128i d = dOld;
    __m128i zBuf = pZ ? LoadUpTo8(pZ, n) : _mm_setzero_si128();
    TexEight<kMode>(k, d, zBuf, raw, _mm_set1_epi16((short)z16), pZ != nullptr);
    if (bRoom) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pD), Select8(FirstLanes(n), d, dOld));
    } else {
        StoreUpTo8(pD, d, n);
    }
    if (pZ && k.bZWrite) {
        StoreUpTo8(pZ, zBuf, n);
    }
}
#endif

#if defined(__SSE2__)
// n pixels from pD (and pZ, null without depth) on, all at depth z16, whose texels are those from
// pIn on, side by side. With bRoom the target row and the texels hold eight from the last group's
// first on. bBlackKept: a texel of 0 leaves its pixel as it is, so a group of eight such changes
// at most its depths.
template <int kMode>
inline void ShadeInPlace(const SPANSIMD& k, uint16_t* pD, uint16_t* pZ, uint16_t z16, int n, const uint16_t* pIn,
                         bool bRoom, bool bBlackKept)
{
    const __m128i z = _mm_set1_epi16((short)z16), zero = _mm_setzero_si128();
    int i = 0;
    for (; bBlackKept && i + 8 <= n; i += 8) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn + i));
        __m128i zBuf = pZ ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pZ + i)) : zero;
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(raw, zero)) == 0xFFFF) {
            if (pZ && k.bZWrite) {
                PassEight(k, zBuf, raw, z, true);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pZ + i), zBuf);
            }
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD + i));
        TexEight<kMode>(k, d, zBuf, raw, z, pZ != nullptr);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pD + i), d);
        if (pZ && k.bZWrite) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pZ + i), zBuf);
        }
    }
    ByEights(
        pD + i, pZ ? pZ + i : nullptr, pIn + i, n - i, k.bZWrite,
        [&](__m128i& d, __m128i& zBuf, __m128i raw) __attribute__((always_inline)) {
            TexEight<kMode>(k, d, zBuf, raw, z, pZ != nullptr);
        },
        bRoom);
}
#endif

#if defined(__SSE2__)
// n pixels from pD (and pZ, null without depth) on, all at depth z16, whose texels lie in texture
// row pRow at columns (nU >> 32) & nMask, nU stepping by nDU: eight at a time, the texels gathered
// straight into the lanes. The lanes past the last pixel take its texel again, which lies in the
// row whatever the mask.
template <int kMode>
inline void ShadeRunInRow(const SPANSIMD& k, uint16_t* pD, uint16_t* pZ, uint16_t z16, int n, const uint16_t* pRow,
                          int64_t nU, int64_t nDU, int64_t nMask, bool bRoom)
{
    const __m128i z = _mm_set1_epi16((short)z16);
    int nLeft = n;
    ByEights(
        pD, pZ, nullptr, n, k.bZWrite,
        [&](__m128i& d, __m128i& zBuf, __m128i) __attribute__((always_inline)) {
            __m128i raw;
            if (nLeft >= 8) {
                raw = GatherLanes<8>([&]() __attribute__((always_inline)) {
                    const int t = pRow[(nU >> 32) & nMask];
                    nU = (int64_t)((uint64_t)nU + (uint64_t)nDU);
                    return t;
                });
            } else {
                int i = 0;
                raw = GatherLanes<8>([&]() __attribute__((always_inline)) {
                    const int t = pRow[(nU >> 32) & nMask];
                    nU = ++i < nLeft ? (int64_t)((uint64_t)nU + (uint64_t)nDU) : nU;
                    return t;
                });
            }
            nLeft -= 8;
            TexEight<kMode>(k, d, zBuf, raw, z, pZ != nullptr);
        },
        bRoom);
}
#endif

// What a textured span finds the same on every row of a triangle, found once for it: the texel
// steps and which loop the spans take. The eight-pixel constants are made again only when a row's
// colours differ from those they were made for, which on most triangles is never.
struct TEXSPANS {
    int64_t nDU, nDV;
    double fRcpDU, fRcpDV;  // 1 / |nDU|, 1 / |nDV|; 0 for a step of 0
    bool bConstColor;  // the colours do not change along a row
    bool bConstSpec;   // the specular colour does not
    bool bPow2;        // both sizes powers of two, both wrapped, rows a power of two bytes apart: wrapping is a mask
    bool bEights;      // constant-colour spans of one depth go eight pixels at a time
    bool bFixedColor;  // the colours are the same all over the triangle: these
    bool bUnitU;       // u steps by one texel a pixel, either way
    bool bSteepV;      // v steps by a quarter of a texel a pixel or more, either way
    uint32_t r, g, b, sr, sg, sb;
    // A texture wrapped by mask takes column (P << nColumnUp & nColumnKeep) >> nColumnDown of texel
    // position P (32.32): the column's bits at the top of the position, where wrapping is what
    // carries out of 64 bits (ShadeRunWrapped). nColumnStep is nDU moved up alike. A texture one
    // texel wide has column 0 throughout: nothing is kept.
    int nColumnUp, nColumnDown;
    uint64_t nColumnKeep, nColumnStep;
    // nDV moved up alike for a row (PIXELSTATE::nTexRowUp).
    uint64_t nRowStep;
#if defined(__SSE2__)
    uint64_t nSimdColors;  // the colours k was made for; none while bSimdMade is false
    bool bSimdMade;
    SPANSIMD k;
    // With bFixedColor and bEights (MakeFixedSpans): the eight-pixel constants of the triangle's
    // colours, how every span is shaded, whether the triangle adds nothing at all, and whether
    // spans look at the texture's bounds.
    const SPANSIMD* pK;
    int nMode;
    bool bNothing;
    bool bBounds;
    bool bBlackKept;  // a texel whose word is 0 leaves its pixel as it was (its depth aside)
#endif
};

// base, dx, dy: the triangle's attribute planes (value = base + dx * x + dy * y), each of at least
// eight floats.
inline void MakeTexSpans(const PIXELSTATE& ps, const float* base, const float* dx, const float* dy, TEXSPANS* pts)
{
#if defined(__SSE2__)
    // The slopes that are zero, four at a time: bits 1 to 3 of the first four attributes are R, G
    // and B, of the next four SR, SG and SB (the planes run on past them).
    static_assert(ATTR_R == 1 && ATTR_B == 3 && ATTR_SR == 5 && ATTR_SB == 7, "colours after depth and alpha");
    const __m128 zero = _mm_setzero_ps();
    auto zeros = [&](const float* p) { return _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(p), zero)) & 0xE; };
    pts->bConstSpec = zeros(dx + 4) == 0xE;
    pts->bConstColor = pts->bConstSpec && zeros(dx) == 0xE;
    // Planes of no slope give their base at every pixel: base + 0 * x + 0 * y is base.
    pts->bFixedColor = pts->bConstColor && zeros(dy) == 0xE && zeros(dy + 4) == 0xE;
#else
    pts->bConstSpec = dx[ATTR_SR] == 0.0f && dx[ATTR_SG] == 0.0f && dx[ATTR_SB] == 0.0f;
    pts->bConstColor = pts->bConstSpec && dx[ATTR_R] == 0.0f && dx[ATTR_G] == 0.0f && dx[ATTR_B] == 0.0f;
    // Planes of no slope give their base at every pixel: base + 0 * x + 0 * y is base.
    pts->bFixedColor = pts->bConstColor && dy[ATTR_R] == 0.0f && dy[ATTR_G] == 0.0f && dy[ATTR_B] == 0.0f &&
                       dy[ATTR_SR] == 0.0f && dy[ATTR_SG] == 0.0f && dy[ATTR_SB] == 0.0f;
#endif
    if (pts->bFixedColor) {
        pts->r = Channel8(base[ATTR_R]);
        pts->g = Channel8(base[ATTR_G]);
        pts->b = Channel8(base[ATTR_B]);
        pts->sr = ps.bSpecular ? Channel8(base[ATTR_SR]) : 0;
        pts->sg = ps.bSpecular ? Channel8(base[ATTR_SG]) : 0;
        pts->sb = ps.bSpecular ? Channel8(base[ATTR_SB]) : 0;
    }
    // Begin found each size wrapped and a power of two, and a row's offset a shift of its index.
    pts->bPow2 = ps.bPow2Rows;
    pts->nDU = TexelFixed(dx[ATTR_U] * ps.fTexW);
    pts->nDV = TexelFixed(dx[ATTR_V] * ps.fTexH);
    pts->fRcpDU = pts->nDU ? 1.0 / std::fabs((double)pts->nDU) : 0.0;
    pts->fRcpDV = pts->nDV ? 1.0 / std::fabs((double)pts->nDV) : 0.0;
    pts->bUnitU = pts->nDU == (int64_t)1 << 32 || pts->nDU == -((int64_t)1 << 32);
    pts->bSteepV = pts->nDV >= (int64_t)1 << 30 || pts->nDV <= -((int64_t)1 << 30);
    // The same for every span of the triangle, found here once rather than for each.
    const int nBits = ps.nTexW > 0 ? std::countr_zero((unsigned)ps.nTexW) : 0;
    pts->nColumnUp = nBits ? 32 - nBits : 0;
    pts->nColumnDown = nBits ? 64 - nBits : 63;
    pts->nColumnKeep = nBits ? ~(uint64_t)0 : 0;
    pts->nColumnStep = ((uint64_t)pts->nDU << pts->nColumnUp) & pts->nColumnKeep;
    pts->nRowStep = (uint64_t)pts->nDV << ps.nTexRowUp;
    pts->bEights = false;
#if defined(__SSE2__)
    // With depth, only a span of one depth: stepping it is sequential float arithmetic.
    pts->bEights = pts->bConstColor && ps.bTexChannels && (!ps.pZ || dx[ATTR_Z] == 0.0f);
    pts->bSimdMade = false;
    pts->nSimdColors = 0;
#endif
}

// Texture x diffuse (+ specular) over a span, opaque, added or a shadow: the same arithmetic as
// ShadePixel for these states. kFast is the draw's fast path, which tells the blend.
template <int kFast>
inline void ShadeSpanTexModulate(const PIXELSTATE& ps, TEXSPANS& ts, int y, int x0, int x1, float* at,
                                 const float* dx)
{
    uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch;
    uint16_t* pZRow = ps.pZ ? ps.pZ + (long)y * ps.lZPitch : nullptr;
    const bool bConstColor = ts.bConstColor;
    uint32_t r = ts.r, g = ts.g, b = ts.b, sr = ts.sr, sg = ts.sg, sb = ts.sb;
    if (!ts.bFixedColor) {
        r = Channel8(at[ATTR_R]);
        g = Channel8(at[ATTR_G]);
        b = Channel8(at[ATTR_B]);
        sr = sg = sb = 0;
        if (ps.bSpecular) {
            sr = Channel8(at[ATTR_SR]);
            sg = Channel8(at[ATTR_SG]);
            sb = Channel8(at[ATTR_SB]);
        }
    }
    const bool bPow2 = ts.bPow2;
    int64_t nU = TexelFixed(at[ATTR_U] * ps.fTexW), nV = TexelFixed(at[ATTR_V] * ps.fTexH);
    const int64_t nDU = ts.nDU, nDV = ts.nDV;
    const int64_t nMaskU = ps.nTexW - 1, nMaskV = ps.nTexH - 1;
    // Only the attributes that change are stepped; the others keep their exact start values,
    // as the general loop's adds of zero would.
    const bool bWhite = bConstColor && r == 255 && g == 255 && b == 255;
    // Pixels [x0 + nLo, x0 + nHi) may change; a black texel elsewhere adds nothing, unless a
    // specular colour is added to it.
    int nLo = 0, nHi = x1 - x0;
    bool bInside = false;
    const bool bNoSpecular = !ps.bSpecular || (ts.bConstSpec && (sr | sg | sb) == 0);
    // Any texel times black, plus no specular, adds nothing: a glow faded out.
    constexpr bool kAdd = kFast == FAST_TEX_ADDITIVE, kBlackKeeps = kFast != FAST_TEX_OPAQUE;
    if (kBlackKeeps && ps.bSkipBlack && bConstColor && bNoSpecular && (r | g | b) == 0) {
        return;
    }
    if (kBlackKeeps && ps.pBounds && bNoSpecular) {
        NonBlackPart(ps, nU, nV, nDU, nDV, ts.fRcpDU, ts.fRcpDV, x1 - x0, &nLo, &nHi, &bInside);
        if (nLo >= nHi) {
            return;
        }
    }
#if defined(__SSE2__)
    if (ts.bEights) {
        const uint16_t z16 = pZRow ? DepthToZ16(at[ATTR_Z]) : 0;
        const uint64_t nColors = (uint64_t)(r | g << 8 | b << 16) | (uint64_t)(sr | sg << 8 | sb << 16) << 24;
        if (!ts.bSimdMade || (!ts.bFixedColor && ts.nSimdColors != nColors)) {
            ts.k = MakeSpanSimd(ps, r, g, b, sr, sg, sb);
            ts.nSimdColors = nColors;
            ts.bSimdMade = true;
        }
        // The same wrap-around sums as stepping pixel by pixel.
        const int64_t nFirstU = (int64_t)((uint64_t)nU + (uint64_t)nLo * (uint64_t)nDU);
        const int64_t nFirstV = (int64_t)((uint64_t)nV + (uint64_t)nLo * (uint64_t)nDV);
        ShadeSpanConst(ps, ts.k, ShadeModeOf(kFast, ts.k), pD + x0 + nLo, pZRow ? pZRow + x0 + nLo : nullptr,
                             z16, nHi - nLo, nFirstU, nFirstV, nDU, nDV, bInside);
        return;
    }
#endif
    for (int x = x0; x < x1; x++, nU += nDU, nV += nDV) {
        if (x != x0) {
            at[ATTR_Z] += dx[ATTR_Z];
            if (!bConstColor) {
                for (int i = ATTR_R; i <= ATTR_SB; i++) {
                    at[i] += dx[i];
                }
            }
        }
        if (x - x0 < nLo) {
            continue;
        }
        if (x - x0 >= nHi) {
            break;
        }
        uint16_t z16 = 0;
        if (pZRow) {
            z16 = DepthToZ16(at[ATTR_Z]);
            if (!Compare(ps.dwZFunc, z16, pZRow[x])) {
                continue;
            }
        }
        uint32_t dwRaw;
        if (bPow2) {
            // Wrapping by mask is the general rule's modulo for power-of-two sizes.
            const int tx = (int)((nU >> 32) & nMaskU);
            const int ty = (int)((nV >> 32) & nMaskV);
            dwRaw = reinterpret_cast<const uint16_t*>(ps.pTex + (long)ty * ps.lTexPitch)[tx];
        } else {
            dwRaw = FetchTexel(ps, nU, nV);
        }
        if (ps.bKey && (dwRaw & ps.dwKeyMask) == ps.dwKey) {
            continue;
        }
        if (!bConstColor) {
            r = Channel8(at[ATTR_R]);
            g = Channel8(at[ATTR_G]);
            b = Channel8(at[ATTR_B]);
            if (ps.bSpecular) {
                sr = Channel8(at[ATTR_SR]);
                sg = Channel8(at[ATTR_SG]);
                sb = Channel8(at[ATTR_SB]);
            }
        }
        const uint32_t t = ps.pTexLut[dwRaw];
        uint32_t outR = (t >> 16) & 0xFF, outG = (t >> 8) & 0xFF, outB = t & 0xFF;
        if (!bWhite) {  // x * 255 / 255 is x
            outR = Mul255(outR, r);
            outG = Mul255(outG, g);
            outB = Mul255(outB, b);
        }
        outR = std::min(255u, outR + sr);
        outG = std::min(255u, outG + sg);
        outB = std::min(255u, outB + sb);
        if (kAdd) {
            const uint32_t d = Expand565(pD[x]);
            outR = std::min(255u, outR + ((d >> 16) & 0xFF));
            outG = std::min(255u, outG + ((d >> 8) & 0xFF));
            outB = std::min(255u, outB + (d & 0xFF));
        } else if (kFast == FAST_TEX_SHADOW) {
            const uint32_t d = Expand565(pD[x]);
            outR = Mul255((d >> 16) & 0xFF, 255 - outR);
            outG = Mul255((d >> 8) & 0xFF, 255 - outG);
            outB = Mul255(d & 0xFF, 255 - outB);
        }
        pD[x] = Pack565(outR, outG, outB);
        if (pZRow && ps.bZWrite) {
            pZRow[x] = z16;
        }
    }
}

#if defined(__SSE2__)
// Spans this short skip the look at the texture's bounds: shading their few pixels, black ones
// included (which add nothing), costs less.
constexpr int kFewPixels = 8;

// The eight-pixel constants of a draw's triangles of one colour throughout, kept from one triangle
// to the next: the quads of a draw, or a laser's strip, mostly share their colour.
struct FIXEDCOLOURS {
    bool bMade = false;
    uint64_t nColors = 0;  // the colours k was made for
    DWORD dwStates[kSpanSimdStates] = {};  // and the states (SpanSimdStatesOf)
    SPANSIMD k;
};

// Keeps the constants from the draw before where its states are the same for them: the sprites
// of an explosion are drawn one quad a draw, mostly in one colour.
inline void KeepFixedColours(const PIXELSTATE& ps, FIXEDCOLOURS* p)
{
    DWORD dwStates[kSpanSimdStates];
    SpanSimdStatesOf(ps, dwStates);
    if (std::memcmp(dwStates, p->dwStates, sizeof dwStates) != 0) {
        std::memcpy(p->dwStates, dwStates, sizeof dwStates);
        p->bMade = false;
    }
}

// For a triangle of one colour throughout whose spans go eight pixels at a time (bFixedColor and
// bEights): what ShadeSpanTexModulate would find again on every row. pLast holds the constants of
// the triangle before (KeepFixedColours), if any, which are made again only for other colours.
inline void MakeFixedSpans(const PIXELSTATE& ps, FIXEDCOLOURS* pLast, TEXSPANS* pts)
{
    const uint32_t r = pts->r, g = pts->g, b = pts->b, sr = pts->sr, sg = pts->sg, sb = pts->sb;
    const uint64_t nColors = (uint64_t)(r | g << 8 | b << 16) | (uint64_t)(sr | sg << 8 | sb << 16) << 24;
    if (!pLast->bMade || pLast->nColors != nColors) {
        pLast->k = MakeSpanSimd(ps, r, g, b, sr, sg, sb);
        pLast->nColors = nColors;
        pLast->bMade = true;
    }
    pts->pK = &pLast->k;
    const SPANSIMD& k = pLast->k;
    pts->nMode = ShadeModeOf(ps.nFastPath, k);
    const bool bNoSpecular = !ps.bSpecular || (sr | sg | sb) == 0;
    const bool bBlackKeeps = BlackKeepsTarget(ps.nFastPath);
    pts->bNothing = bBlackKeeps && ps.bSkipBlack && bNoSpecular && (r | g | b) == 0;
    pts->bBounds = bBlackKeeps && ps.pBounds && bNoSpecular;
    pts->bBlackKept = bBlackKeeps && bNoSpecular && ps.pTex != reinterpret_cast<const uint8_t*>(ps.pTarget);
}

// The depths a test passes at one depth throughout, as a range that may wrap around: those d with
// (d - lo) mod 65536 <= w, lo and w in every lane. Every comparison but one that nothing passes
// is such a range; a test found once for many pixels then takes three instructions a group and no
// choice of comparison.
struct DEPTHRANGE {
    __m128i lo, w;
    bool bNone;
};

// The range of depths of the buffer that Compare(dwFunc, z16, d) passes.
inline DEPTHRANGE DepthRangeOf(DWORD dwFunc, uint16_t z16)
{
    const uint32_t z = z16;
    uint32_t lo = 0, w = 0xFFFF;
    bool bNone = false;
    switch (dwFunc) {
    case D3DCMP_NEVER: bNone = true; break;
    case D3DCMP_LESS: bNone = z == 0xFFFF, lo = z + 1, w = 0xFFFE - z; break;
    case D3DCMP_EQUAL: lo = z, w = 0; break;
    case D3DCMP_LESSEQUAL: lo = z, w = 0xFFFF - z; break;
    case D3DCMP_GREATER: bNone = z == 0, w = z - 1; break;
    case D3DCMP_NOTEQUAL: lo = z + 1, w = 0xFFFE; break;
    case D3DCMP_GREATEREQUAL: w = z; break;
    default: break;
    }
    return DEPTHRANGE{_mm_set1_epi16((short)(uint16_t)lo), _mm_set1_epi16((short)(uint16_t)w), bNone};
}

// The lanes of zBuf within r (see DEPTHRANGE).
inline __m128i DepthInRange8(const DEPTHRANGE& r, __m128i zBuf)
{
    return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(zBuf, r.lo), r.w), _mm_setzero_si128());
}

// The depth buffer of a span that tests depth without writing it, at one depth throughout: the
// depths from its first pixel on, the range of them that passes (found once for many spans), and
// the buffer's pitch (in pixels).
struct SPANDEPTH {
    const uint16_t* pZ;
    const DEPTHRANGE* pRange;
    long lPitch;
};

// Eight pixels from pD (column x) on, of which the first n are a span's (n <= 8), shaded from
// their raw texels over dOld, what they were; where the row holds all eight (bRoom) they are
// written back whole with only the span's changed. With kDepth they are tested against the depths
// from dz.pZ + i on. kPlain: k is known to have no key and, where the mode multiplies by it
// (MultipliesColour), a colour other than white and no highlight colour.
template <int kMode, bool kDepth = false, bool kPlain = false>
[[gnu::always_inline]] inline void ShadeGroupOver(const SPANSIMD& k, uint16_t* pD, __m128i raw, __m128i dOld, int n,
                                                  bool bRoom, const SPANDEPTH* pDepth, int i, int x)
{
    __m128i d = ShadeEight<kMode, kPlain>(k, raw, dOld);
    if (kDepth) {
        const uint16_t* pZ = pDepth->pZ + i;
        const __m128i zBuf = x + 8 <= pDepth->lPitch ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pZ)) : LoadUpTo8(pZ, n);
        __m128i pass = DepthInRange8(*pDepth->pRange, zBuf);
        if (!kPlain && k.bKey) {
            pass = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(raw, k.keyMask), k.key), pass);
        }
        d = Select8(pass, d, dOld);
    } else if (!kPlain && k.bKey) {
        d = Select8(_mm_cmpeq_epi16(_mm_and_si128(raw, k.keyMask), k.key), dOld, d);
    }
    if (n == 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pD), d);
    } else if (bRoom) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pD), Select8(FirstLanes(n), d, dOld));
    } else {
        StoreFew(pD, d, n);
    }
}

// ShadeGroupOver of the pixels at pD as they are.
template <int kMode, bool kDepth = false, bool kPlain = false>
[[gnu::always_inline]] inline void ShadeGroup(const SPANSIMD& k, uint16_t* pD, __m128i raw, int n, bool bRoom,
                                              const SPANDEPTH* pDepth = nullptr, int i = 0, int x = 0)
{
    const __m128i dOld = bRoom ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD)) : LoadUpTo8(pD, n);
    ShadeGroupOver<kMode, kDepth, kPlain>(k, pD, raw, dOld, n, bRoom, pDepth, i, x);
}

// The raw texels next() gives, one for each of the first kLanes lanes (4 or 8), the rest 0. The
// lanes are written out: an insert takes its lane as a constant.
template <int kLanes, class NEXT>
[[gnu::always_inline]] inline __m128i GatherLanes(NEXT next)
{
    __m128i v = _mm_cvtsi32_si128(next());
    v = _mm_insert_epi16(v, next(), 1);
    v = _mm_insert_epi16(v, next(), 2);
    v = _mm_insert_epi16(v, next(), 3);
    if (kLanes == 8) {
        v = _mm_insert_epi16(v, next(), 4);
        v = _mm_insert_epi16(v, next(), 5);
        v = _mm_insert_epi16(v, next(), 6);
        v = _mm_insert_epi16(v, next(), 7);
    }
    return v;
}

// The n pixels from pD (column x) on, eight at a time, from(i) stepping through the raw texels
// from pixel i on; with kFew n is at most 8, one group; with kDepth tested against pDepth's
// depths; kPlain as for ShadeGroup. Where there are eight or more, a last group short of eight is
// taken as the eight that end the span instead, overlapping the group before: those read before
// that group writes them, each pixel of the overlap comes out as it did there (what a pixel
// becomes depends on its texel, what it was and its depth alone), and no group needs a mask.
template <int kMode, bool kFew, bool kDepth, bool kPlain, class FROM>
[[gnu::always_inline]] inline void ShadeGroups(const SPANSIMD& k, uint16_t* pD, int x, int n, long lPitch,
                                               const SPANDEPTH* pDepth, FROM from)
{
    if (!kFew && n >= 8) {
        const int nLast = n - 8;
        const __m128i dLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD + nLast));
        for (int i = 0; i < nLast; i += 8) {
            ShadeGroup<kMode, kDepth, kPlain>(k, pD + i, GatherLanes<8>(from(i)), 8, true, pDepth, i, x + i);
        }
        ShadeGroupOver<kMode, kDepth, kPlain>(k, pD + nLast, GatherLanes<8>(from(nLast)), dLast, 8, true, pDepth,
                                              nLast, x + nLast);
        return;
    }
    ShadeGroup<kMode, kDepth, kPlain>(k, pD, n <= 4 ? GatherLanes<4>(from(0)) : GatherLanes<8>(from(0)), n,
                                      x + 8 <= lPitch, pDepth, 0, x);
}

// The n pixels from pD (column x) on of a span of a texture wrapped by mask, without depth or
// (kDepth) tested against pDepth's, from texel position (nU, nV): eight at a time, their texels
// gathered by mask, or read in place where the span takes one texel a pixel along a row without
// wrapping. By mask every position is a texel, so a group gathers four or eight whatever its
// pixels; those past the span are not written. With kFew the span has 1 to 8 pixels, which are
// gathered whatever their step. kPlain as for ShadeGroup.
template <int kMode, bool kFew, bool kDepth, bool kPlain = false>
[[gnu::always_inline]] inline void ShadeRunWrapped(const PIXELSTATE& ps, const TEXSPANS& ts, uint16_t* pD, int x,
                                                   int n, int64_t nU, int64_t nV, const SPANDEPTH* pDepth)
{
    const uint64_t nDU = (uint64_t)ts.nDU, nDV = (uint64_t)ts.nDV;
    const int64_t nMaskU = ps.nTexW - 1, nMaskV = ps.nTexH - 1;
    const long lPitch = ps.lTargetPitch;
    const uint8_t* pTex = ps.pTex;
    const long lTexPitch = ps.lTexPitch;
    // The same wrap-around sums as stepping pixel by pixel, from pixel i on as from the first. A
    // depth-tested span of a few pixels whose v changes fast (a turned beam's, across it) seldom
    // keeps to one texel row: it is walked by both positions without finding out, which would
    // cost it about what the one row saves. Sprites drawn without depth, scaled down and turned,
    // keep to one more often, and are tested.
    if (nDV == 0 || ((!kFew || !kDepth || !ts.bSteepV) && KeepsTexel(nV, (int64_t)nDV, n))) {
        const uint16_t* pRow = reinterpret_cast<const uint16_t*>(pTex + ((nV >> 32) & nMaskV) * lTexPitch);
        const int64_t nFirst = (nU >> 32) & nMaskU;
        if (!kFew && nDU == (uint64_t)1 << 32 && nFirst + n <= ps.nTexW) {
            const uint16_t* pIn = pRow + nFirst;
            if (n >= 8) {
                // Every group's eight texels and pixels lie inside the span, so inside the texture
                // row and the target row; the last overlaps the one before as in ShadeGroups.
                const int nLast = n - 8;
                const __m128i dLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD + nLast));
                for (int i = 0; i < nLast; i += 8) {
                    ShadeGroup<kMode, kDepth, kPlain>(*ts.pK, pD + i,
                                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn + i)), 8,
                                                      true, pDepth, i, x + i);
                }
                ShadeGroupOver<kMode, kDepth, kPlain>(*ts.pK, pD + nLast,
                                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn + nLast)),
                                                      dLast, 8, true, pDepth, nLast, x + nLast);
                return;
            }
            // Read whole where the row holds eight texels from there.
            const __m128i raw = nFirst + 8 <= ps.nTexW ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pIn))
                                                       : LoadUpTo8(pIn, n);
            ShadeGroup<kMode, kDepth, kPlain>(*ts.pK, pD, raw, n, x + 8 <= lPitch, pDepth, 0, x);
            return;
        }
        // The column's bits moved to the top of the position (TEXSPANS::nColumnUp): wrapping by
        // mask is then what carries out of 64 bits, and the column one shift. Moved up with the
        // sums, they are the same sums' bits.
        const int nDown = ts.nColumnDown;
        const uint64_t nTop = ((uint64_t)nU << ts.nColumnUp) & ts.nColumnKeep;
        const uint64_t nStep = ts.nColumnStep;
        uint64_t nAt = nTop;
        auto next = [&]() __attribute__((always_inline)) {
            const int t = pRow[nAt >> nDown];
            nAt += nStep;
            return t;
        };
        ShadeGroups<kMode, kFew, kDepth, kPlain>(*ts.pK, pD, x, n, lPitch, pDepth,
                                                 [&](int i) __attribute__((always_inline)) {
            nAt = nTop + (uint64_t)i * nStep;
            return next;
        });
        return;
    }
    // Both positions moved up (TEXSPANS::nColumnUp, PIXELSTATE::nTexRowUp): the column is one
    // shift and the row's offset in bytes a shift and a mask, with no product by the pitch. Moved
    // up with the sums, they are the same sums' bits.
    const int nDown = ts.nColumnDown;
    const uint64_t nTopU = ((uint64_t)nU << ts.nColumnUp) & ts.nColumnKeep, nStepU = ts.nColumnStep;
    const uint64_t nTopV = (uint64_t)nV << ps.nTexRowUp, nStepV = ts.nRowStep, nRowKeep = ps.nTexRowKeep;
    uint64_t nAtU = nTopU, nAtV = nTopV;
    auto next = [&]() __attribute__((always_inline)) {
        const int t = reinterpret_cast<const uint16_t*>(pTex + ((nAtV >> 32) & nRowKeep))[nAtU >> nDown];
        nAtU += nStepU;
        nAtV += nStepV;
        return t;
    };
    ShadeGroups<kMode, kFew, kDepth, kPlain>(*ts.pK, pD, x, n, lPitch, pDepth, [&](int i) __attribute__((always_inline)) {
        nAtU = nTopU + (uint64_t)i * nStepU;
        nAtV = nTopV + (uint64_t)i * nStepV;
        return next;
    });
}

// Narrows [*pLo, *pHi) to about the pixels i of a span of n whose texel position P + i * D
// (32.32, every one inside the texture) lies in texels [nFirst, nEnd); fRcp is 1 / |D|. The ends
// are estimates by the reciprocal, which may take in a pixel or two more on either side: it needs
// no division and no mending, and what it takes in outside the band is black, which adds nothing.
// The band's ends, as pixel indices, are found to well within one pixel: the estimate is near
// them only where they are near the span, whose length a double holds many times over.
[[gnu::always_inline]] inline void AroundBand(int64_t P, int64_t D, double fRcp, int nFirst, int nEnd, int n, int* pLo,
                                              int* pHi)
{
    const int64_t L = (int64_t)nFirst << 32, R = (int64_t)nEnd << 32;
    if (D == 0) {
        if (P < L || P >= R) {
            *pHi = *pLo;
        }
        return;
    }
    // Going up the pixels in the band are those from (L - P) / D to before (R - P) / D; going down
    // those after (P - R) / -D up to (P - L) / -D. The first is at least the floor of the estimate
    // of the lower end, and the last less than the floor of the estimate of the upper end plus 2.
    // Both ends side by side, each held to [0, n] before its truncation.
    const __m128d ends = _mm_unpacklo_pd(_mm_cvtsi64_sd(_mm_setzero_pd(), D > 0 ? L - P : P - R),
                                         _mm_cvtsi64_sd(_mm_setzero_pd(), D > 0 ? R - P : P - L));
    const __m128d est = _mm_add_pd(_mm_mul_pd(ends, _mm_set1_pd(fRcp)), _mm_setr_pd(0.0, 2.0));
    const __m128i held = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(est, _mm_setzero_pd()), _mm_set1_pd((double)n)));
    const int nLo = _mm_cvtsi128_si32(held), nHi = _mm_cvtsi128_si32(_mm_srli_si128(held, 4));
    *pLo = std::max(*pLo, nLo);
    *pHi = std::max(*pLo, std::min(*pHi, nHi));
}

// About the part [*pLo, *pHi) of a span of n pixels along one texel row of a texture wrapped by
// mask, whose texels may be other than black: those in the row's columns [nLeft, nRight). At one
// texel a pixel, either way, pixel i takes texel column c0 + i or c0 - i, and the part is exact;
// at other steps it is AroundBand's. Where the span does not stay inside the texture (whatever
// wraps), all of it.
[[gnu::always_inline]] inline void AroundNonBlackInRow(const TEXSPANS& ts, int nW, int64_t nU, int nLeft, int nRight,
                                                       int n, int* pLo, int* pHi)
{
    if (ts.bUnitU) {
        const int64_t c0 = nU >> 32;
        const bool bUp = ts.nDU > 0;
        const int64_t cFirst = bUp ? c0 : c0 - (n - 1), cEnd = bUp ? c0 + n : c0 + 1;
        if (cFirst >= 0 && cEnd <= nW) {
            const int64_t nLo = bUp ? nLeft - c0 : c0 - nRight + 1, nHi = bUp ? nRight - c0 : c0 - nLeft + 1;
            *pLo = (int)std::clamp<int64_t>(nLo, 0, n);
            *pHi = (int)std::clamp<int64_t>(nHi, *pLo, n);
        }
        return;
    }
    if ((nLeft > 0 || nRight < nW) && StaysInside(nU, ts.nDU, n, nW)) {
        AroundBand(nU, ts.nDU, ts.fRcpDU, nLeft, nRight, n, pLo, pHi);
    }
}

// About the part [*pLo, *pHi) of a span of n pixels of a texture wrapped by mask whose v changes
// along it, whose texels may be other than black, by AroundBand: where it does not stay inside
// the texture (whatever wraps), all of it.
[[gnu::always_inline]] inline void AroundNonBlack(const PIXELSTATE& ps, const TEXSPANS& ts, int64_t nU, int64_t nV,
                                                  int n, int* pLo, int* pHi)
{
    const CNonBlackBounds& b = *ps.pBounds;
    const int nW = ps.nTexW, nH = ps.nTexH;
    const bool bCutU = b.Left() > 0 || b.Right() < nW, bCutV = b.Top() > 0 || b.Bottom() < nH;
    if ((bCutU || bCutV) && StaysInside(nU, ts.nDU, n, nW) && StaysInside(nV, ts.nDV, n, nH)) {
        if (bCutU) {
            AroundBand(nU, ts.nDU, ts.fRcpDU, b.Left(), b.Right(), n, pLo, pHi);
        }
        if (bCutV) {
            AroundBand(nV, ts.nDV, ts.fRcpDV, b.Top(), b.Bottom(), n, pLo, pHi);
        }
    }
}

// Whether the spans of a triangle of mode kMode and constants k have no key and a colour that is
// not white, without a highlight, or one the mode does not multiply by: their groups then look at
// none of these (kPlain of ShadeGroup). The same for every span of a triangle, so found once.
template <int kMode>
inline bool PlainSpans(const SPANSIMD& k)
{
    return !k.bKey && ((k.bLit && !k.bSpecular) || !MultipliesColour(kMode));
}

// A span of more than 8 pixels of a texture wrapped by mask, without depth or (kDepth) tested
// against pDepth's: its part that may be other than black, eight pixels at a time. A span along
// one texel row comes already narrowed to its row's part. Inline in the row loop: a call for each
// span cost a boss's smoke and a burst's sparks more than the larger loop, their spans being short,
// and the eight-pixel constants stay where the row loop keeps them. kPlain: PlainSpans(*ts.pK).
template <int kMode, bool kDepth, bool kPlain>
[[gnu::always_inline]] inline void ShadeLongWrapped(const PIXELSTATE& ps, const TEXSPANS& ts, uint16_t* pD, int x, int n,
                                        int64_t nU, int64_t nV, const SPANDEPTH* pDepth)
{
    int nLo = 0, nHi = n;
    SPANDEPTH depth;
    if (ts.bBounds && ts.nDV != 0) {
        AroundNonBlack(ps, ts, nU, nV, n, &nLo, &nHi);
        if (nLo >= nHi) {
            return;
        }
        // The same wrap-around sums as stepping pixel by pixel.
        nU = (int64_t)((uint64_t)nU + (uint64_t)nLo * (uint64_t)ts.nDU);
        nV = (int64_t)((uint64_t)nV + (uint64_t)nLo * (uint64_t)ts.nDV);
        if (kDepth) {
            depth = *pDepth;
            depth.pZ += nLo;
            pDepth = &depth;
        }
    }
    ShadeRunWrapped<kMode, false, kDepth, kPlain>(ps, ts, pD + nLo, x + nLo, nHi - nLo, nU, nV, pDepth);
}

// A span [x0, x1) of row y of such a triangle whose texture is wrapped by mask, without depth or
// (kDepth) tested by the range of depths *pRange passes (one with some) and not written, from
// texel position (nU, nV) at its first pixel: the same pixels as ShadeSpanTexModulate. A span whose
// texels all lie in one black row adds nothing. kPlain: PlainSpans(*ts.pK), found for the
// triangle.
template <int kMode, bool kDepth, bool kPlain>
[[gnu::always_inline]] inline void ShadeWrappedSpan(const PIXELSTATE& ps, const TEXSPANS& ts, int y, int x0, int x1,
                                                    int64_t nU, int64_t nV, const DEPTHRANGE* pRange)
{
    int nLo = 0, nHi = x1 - x0;
    if (ts.bBounds && ts.nDV == 0) {
        const int ty = (int)((nV >> 32) & (ps.nTexH - 1));
        const int nLeft = ps.pBounds->RowLeft(ty), nRight = ps.pBounds->RowRight(ty);
        if (nLeft == nRight) {
            return;
        }
        if (nHi > kFewPixels) {
            AroundNonBlackInRow(ts, ps.nTexW, nU, nLeft, nRight, nHi, &nLo, &nHi);
            if (nLo >= nHi) {
                return;
            }
            // The same wrap-around sum as stepping pixel by pixel.
            nU = (int64_t)((uint64_t)nU + (uint64_t)nLo * (uint64_t)ts.nDU);
        }
    }
    const int x = x0 + nLo, n = nHi - nLo;
    uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch + x;
    // Without depth the spans never look at it.
    SPANDEPTH depth;
    if (kDepth) {
        depth = SPANDEPTH{ps.pZ + (long)y * ps.lZPitch + x, pRange, ps.lZPitch};
    }
    const SPANDEPTH* pDepth = kDepth ? &depth : nullptr;
    if (n <= kFewPixels) {
        ShadeRunWrapped<kMode, true, kDepth, kPlain>(ps, ts, pD, x, n, nU, nV, pDepth);
    } else {
        ShadeLongWrapped<kMode, kDepth, kPlain>(ps, ts, pD, x, n, nU, nV, pDepth);
    }
}

// A span [x0, x1) of a row of a triangle of ShadeWrappedSpan's and the texel position (nU, nV) at its
// first pixel.
struct WRAPSPAN {
    int x0, x1;
    int64_t nU, nV;
};

// A span's texel positions along a texture wrapped by mask: its column position nU stepped by nDU,
// and with kRows its row position nV stepped by nDV; without, it keeps to texel row pRow.
struct TEXELWALK {
    const uint16_t* pRow;
    int64_t nU, nDU, nV, nDV;
};

// The raw texel of the walk's position, the walk then stepped to the next pixel's: by mask every
// position is a texel.
template <bool kRows>
[[gnu::always_inline]] inline int NextTexel(const PIXELSTATE& ps, TEXELWALK& w)
{
    const uint16_t* pRow = w.pRow;
    if (kRows) {
        pRow = reinterpret_cast<const uint16_t*>(ps.pTex + ((w.nV >> 32) & (int64_t)(ps.nTexH - 1)) * ps.lTexPitch);
        w.nV = (int64_t)((uint64_t)w.nV + (uint64_t)w.nDV);
    }
    const int t = pRow[(w.nU >> 32) & (int64_t)(ps.nTexW - 1)];
    w.nU = (int64_t)((uint64_t)w.nU + (uint64_t)w.nDU);
    return t;
}

// The raw texels of two spans that meet: the first kLeft lanes of the left one's (l), the lanes
// after those of the right one's (r); kLanes of them (4 or 8). Each lane goes in its place at once:
// no lanes to move up afterwards. Past the right span the lanes go on along it, which by mask
// finds a texel there too.
template <int kLeft, int kLanes, bool kRows>
[[gnu::always_inline]] inline __m128i GatherMeetingLanes(const PIXELSTATE& ps, TEXELWALK l, TEXELWALK r)
{
    int i = 0;
    auto next = [&]() __attribute__((always_inline)) { return NextTexel<kRows>(ps, i++ < kLeft ? l : r); };
    return GatherLanes<kLanes>(next);
}

// GatherMeetingLanes of spans of nL and n - nL pixels (n at most 8, each at least 1).
template <bool kRows>
[[gnu::always_inline]] inline __m128i GatherMeeting(const PIXELSTATE& ps, const TEXELWALK& l, const TEXELWALK& r, int nL,
                                                    int n)
{
    if (n <= 4) {
        switch (nL) {
        case 1: return GatherMeetingLanes<1, 4, kRows>(ps, l, r);
        case 2: return GatherMeetingLanes<2, 4, kRows>(ps, l, r);
        default: return GatherMeetingLanes<3, 4, kRows>(ps, l, r);
        }
    }
    switch (nL) {
    case 1: return GatherMeetingLanes<1, 8, kRows>(ps, l, r);
    case 2: return GatherMeetingLanes<2, 8, kRows>(ps, l, r);
    case 3: return GatherMeetingLanes<3, 8, kRows>(ps, l, r);
    case 4: return GatherMeetingLanes<4, 8, kRows>(ps, l, r);
    case 5: return GatherMeetingLanes<5, 8, kRows>(ps, l, r);
    case 6: return GatherMeetingLanes<6, 8, kRows>(ps, l, r);
    default: return GatherMeetingLanes<7, 8, kRows>(ps, l, r);
    }
}

// Whether spans of two triangles of ShadeWrappedSpan's (tsA, tsB) may be shaded in one group by
// ShadeWrappedPair: neither skips a black texel row.
inline bool PairsMeet(const TEXSPANS& tsA, const TEXSPANS& tsB)
{
    return !(tsA.bBounds && (tsA.nDV == 0 || tsB.nDV == 0));
}

// Spans a and b of row y of two triangles of ShadeWrappedSpan's (tsA, tsB: theirs, of the same
// constants and mode, the same depth range *pRange), shaded as it shades each, in one group where
// they meet and together have no more than eight pixels. Such spans share no pixel, and a group
// is shaded lane by lane from the lanes' texels alone, so each pixel comes out as from its own
// span. A short span whose texel row is black is left by ShadeWrappedSpan: spans that may be such
// are not put together: the caller asks PairsMeet of the two triangles, once for all their rows.
// Whether they were.
template <int kMode, bool kDepth>
[[gnu::always_inline]] inline bool ShadeWrappedPair(const PIXELSTATE& ps, const TEXSPANS& tsA, const WRAPSPAN& a,
                                                    const TEXSPANS& tsB, const WRAPSPAN& b, int y,
                                                    const DEPTHRANGE* pRange)
{
    const int n = (a.x1 - a.x0) + (b.x1 - b.x0);
    if (n > kFewPixels || (a.x1 != b.x0 && b.x1 != a.x0)) {
        return false;
    }
    const bool bAFirst = a.x1 == b.x0;
    const WRAPSPAN& l = bAFirst ? a : b;
    const WRAPSPAN& r = bAFirst ? b : a;
    const TEXSPANS& tsL = bAFirst ? tsA : tsB;
    const TEXSPANS& tsR = bAFirst ? tsB : tsA;
    const int nL = l.x1 - l.x0;
    const int nR = r.x1 - r.x0;
    if (nL <= 0 || nR <= 0) {
        return false;
    }
    // The texels go straight to their lanes, by texel rows found once where each span keeps to
    // one (most often) and lane by lane where not.
    auto row = [&ps](int64_t nV) {
        return reinterpret_cast<const uint16_t*>(ps.pTex + ((nV >> 32) & (int64_t)(ps.nTexH - 1)) * ps.lTexPitch);
    };
    const TEXELWALK wl = {row(l.nV), l.nU, tsL.nDU, l.nV, tsL.nDV}, wr = {row(r.nV), r.nU, tsR.nDU, r.nV, tsR.nDV};
    const bool bRows = (tsL.nDV != 0 && !KeepsTexel(l.nV, tsL.nDV, nL)) || (tsR.nDV != 0 && !KeepsTexel(r.nV, tsR.nDV, nR));
    const __m128i raw = bRows ? GatherMeeting<true>(ps, wl, wr, nL, n) : GatherMeeting<false>(ps, wl, wr, nL, n);
    const int x = l.x0;
    uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch + x;
    SPANDEPTH depth;
    if (kDepth) {
        depth = SPANDEPTH{ps.pZ + (long)y * ps.lZPitch + x, pRange, ps.lZPitch};
    }
    ShadeGroup<kMode, kDepth>(*tsB.pK, pD, raw, n, x + 8 <= ps.lTargetPitch, kDepth ? &depth : nullptr, 0, x);
    return true;
}

// A span [x0, x1) of row y of such a triangle with depth or a texture not wrapped by mask, at the
// attributes at its first pixel: the same pixels as ShadeSpanTexModulate, without finding again
// what MakeFixedSpans found.
template <int kMode>
inline void ShadeFixedSpan(const PIXELSTATE& ps, const TEXSPANS& ts, int y, int x0, int x1, const float* at)
{
    const int n = x1 - x0;
    int64_t nU = TexelFixed(at[ATTR_U] * ps.fTexW), nV = TexelFixed(at[ATTR_V] * ps.fTexH);
    const int64_t nDU = ts.nDU, nDV = ts.nDV;
    uint16_t* pZ = ps.pZ ? ps.pZ + (long)y * ps.lZPitch + x0 : nullptr;
    const uint16_t z16 = pZ ? DepthToZ16(at[ATTR_Z]) : 0;
    int nLo = 0, nHi = n;
    bool bInside;
    if (ts.bBounds && n > kFewPixels) {
        NonBlackPart(ps, nU, nV, nDU, nDV, ts.fRcpDU, ts.fRcpDV, n, &nLo, &nHi, &bInside);
        if (nLo >= nHi) {
            return;
        }
        // The same wrap-around sums as stepping pixel by pixel.
        nU = (int64_t)((uint64_t)nU + (uint64_t)nLo * (uint64_t)nDU);
        nV = (int64_t)((uint64_t)nV + (uint64_t)nLo * (uint64_t)nDV);
    } else {
        // Wrapping by mask takes the texels as they are inside the texture and wherever else.
        bInside = !ts.bPow2 && StaysInside(nU, nDU, n, ps.nTexW) && StaysInside(nV, nDV, n, ps.nTexH);
    }
    const int x = x0 + nLo, m = nHi - nLo;
    uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch + x;
    if (pZ) {
        pZ += nLo;
    }
    // A span that keeps to one texture row, inside the texture or wrapped by mask: its texels go
    // straight into the lanes.
    if ((bInside || ts.bPow2) && (nDV == 0 || KeepsTexel(nV, nDV, m))) {
        const int64_t nMaskU = ts.bPow2 ? ps.nTexW - 1 : ~(int64_t)0, nMaskV = ts.bPow2 ? ps.nTexH - 1 : ~(int64_t)0;
        const uint16_t* pRow = reinterpret_cast<const uint16_t*>(ps.pTex + ((nV >> 32) & nMaskV) * ps.lTexPitch);
        const bool bRoom = x + (m + 7) / 8 * 8 <= ps.lTargetPitch;
        // The texels side by side within the row (a sprite at about its own size, a message's
        // text): read in place, eight at a time, where the last group may read past the span only
        // if the texture row still holds them.
        const int64_t nFirst = nU >> 32;
        if (TexelsSideBySide(nU, nDU, m, ps.nTexW)) {
            const bool bTexRoom = nFirst + (m + 7) / 8 * 8 <= ps.nTexW;
            ShadeInPlace<kMode>(*ts.pK, pD, pZ, z16, m, pRow + nFirst, bRoom && bTexRoom, ts.bBlackKept);
            return;
        }
        ShadeRunInRow<kMode>(*ts.pK, pD, pZ, z16, m, pRow, nU, nDU, nMaskU, bRoom);
    } else if (m <= 8) {
        ShadeFewConst<kMode>(ps, *ts.pK, pD, pZ, z16, m, nU, nV, nDU, nDV, bInside, x + 8 <= ps.lTargetPitch);
    } else {
        ShadeRunsConst<kMode>(ps, *ts.pK, pD, pZ, z16, m, nU, nV, nDU, nDV, bInside, x + (m + 7) / 8 * 8 <= ps.lTargetPitch);
    }
}
#endif

// Untextured spans. The stage result depends only on the 8-bit diffuse and specular colours, so it
// is found once per colour; blends whose factors do not read the destination colour turn into one
// multiply-add per channel, and the few that do keep the general blend.
enum PLANKIND {
    PLAN_KEEP,     // the target keeps its pixel (e.g. SRCALPHA / INVSRCALPHA at alpha 0)
    PLAN_FILL,     // every pixel becomes wFill (no blend, or a blend that ignores the target)
    PLAN_BLEND,    // channel c becomes min(255, add[c] + d * mul[c] / 255)
    PLAN_GENERAL,  // BlendPixel per pixel
};

// What one source colour does to a target pixel that passes the depth test.
struct SPANPLAN {
    int nKind;
    RGBA8 s;
    uint16_t wFill;
    uint32_t add[3], mul[3];
};

inline bool BlendReadsDest(const PIXELSTATE& ps)
{
    if (ps.dwSrcBlend == D3DBLEND_BOTHSRCALPHA || ps.dwSrcBlend == D3DBLEND_BOTHINVSRCALPHA) {
        return false;
    }
    const auto reads = [](DWORD f) { return f == D3DBLEND_DESTCOLOR || f == D3DBLEND_INVDESTCOLOR; };
    return reads(ps.dwSrcBlend) || reads(ps.dwDestBlend);
}

inline SPANPLAN PlanColour(const PIXELSTATE& ps, const RGBA8& s)
{
    SPANPLAN k = {};
    k.s = s;
    if (!ps.bBlend) {
        k.nKind = PLAN_FILL;
        k.wFill = Pack565(s.r, s.g, s.b);
        return k;
    }
    if (BlendReadsDest(ps)) {
        k.nKind = PLAN_GENERAL;
        return k;
    }
    // Destination alpha reads as 255 whatever the pixel, so these factors are the general ones.
    RGBA8 fs, fd;
    BlendFactors(ps.dwSrcBlend, ps.dwDestBlend, s, RGBA8{0, 0, 0, 255}, &fs, &fd);
    const uint32_t src[3] = {s.r, s.g, s.b}, fsrc[3] = {fs.r, fs.g, fs.b}, fdst[3] = {fd.r, fd.g, fd.b};
    bool bKeep = true, bFill = true;
    for (int i = 0; i < 3; i++) {
        k.add[i] = Mul255(src[i], fsrc[i]);
        k.mul[i] = fdst[i];
        // d * 255 / 255 is d, and a 5/6-bit field widened to 8 bits truncates back to itself.
        bKeep = bKeep && k.add[i] == 0 && k.mul[i] == 255;
        bFill = bFill && k.mul[i] == 0;
    }
    k.nKind = bKeep ? PLAN_KEEP : (bFill ? PLAN_FILL : PLAN_BLEND);
    k.wFill = Pack565(k.add[0], k.add[1], k.add[2]);
    return k;
}

inline uint16_t PlannedColour(const PIXELSTATE& ps, const SPANPLAN& k, uint16_t wDest)
{
    switch (k.nKind) {
    case PLAN_KEEP: return wDest;
    case PLAN_FILL: return k.wFill;
    case PLAN_BLEND: {
        const uint32_t d = Expand565(wDest);
        return Pack565(std::min(255u, k.add[0] + Mul255((d >> 16) & 0xFF, k.mul[0])),
                       std::min(255u, k.add[1] + Mul255((d >> 8) & 0xFF, k.mul[1])),
                       std::min(255u, k.add[2] + Mul255(d & 0xFF, k.mul[2])));
    }
    default: return BlendPixel(ps, k.s, wDest);
    }
}

// Depth test, colour and depth write of one pixel; pZ is null without depth.
inline void PlannedPixel(const PIXELSTATE& ps, const SPANPLAN& k, uint16_t* pD, uint16_t* pZ, uint16_t z16)
{
    if (pZ && !Compare(ps.dwZFunc, z16, *pZ)) {
        return;
    }
    *pD = PlannedColour(ps, k, *pD);
    if (pZ && ps.bZWrite) {
        *pZ = z16;
    }
}

#if defined(__SSE2__)
struct PLANSIMD {
    __m128i add[3], mul[3], fill;
    int nKind;
    DWORD dwZFunc;
    bool bZWrite;
};

inline PLANSIMD MakePlanSimd(const PIXELSTATE& ps, const SPANPLAN& k)
{
    PLANSIMD v;
    for (int i = 0; i < 3; i++) {
        v.add[i] = _mm_set1_epi16((short)k.add[i]);
        v.mul[i] = _mm_set1_epi16((short)k.mul[i]);
    }
    v.fill = _mm_set1_epi16((short)k.wFill);
    v.nKind = k.nKind;
    v.dwZFunc = ps.dwZFunc;
    v.bZWrite = ps.bZWrite;
    return v;
}

inline __m128i Planned8(const PLANSIMD& k, __m128i dst)
{
    switch (k.nKind) {
    case PLAN_FILL: return k.fill;
    case PLAN_BLEND:
        return Pack565x8(_mm_adds_epu8(k.add[0], Mul255x8(Field565<11, 5>(dst), k.mul[0])),
                         _mm_adds_epu8(k.add[1], Mul255x8(Field565<5, 6>(dst), k.mul[1])),
                         _mm_adds_epu8(k.add[2], Mul255x8(Field565<0, 5>(dst), k.mul[2])));
    default: return dst;
    }
}

// Eight pixels dst of a planned span with depths z; with bDepth, zBuf holds the depth buffer's values.
inline void PlannedEight(const PLANSIMD& k, __m128i& dst, __m128i& zBuf, __m128i z, bool bDepth)
{
    __m128i out = Planned8(k, dst);
    if (bDepth) {
        const __m128i pass = DepthPass8(k.dwZFunc, z, zBuf);
        out = Select8(pass, out, dst);
        zBuf = Select8(pass, z, zBuf);
    }
    dst = out;
}

// n pixels from pD (and pZ) on; pDepth holds their depths, or is null when every one is z16.
inline void PlannedRun(const PLANSIMD& k, uint16_t* pD, uint16_t* pZ, const uint16_t* pDepth, uint16_t z16, int n)
{
    const __m128i zAll = _mm_set1_epi16((short)z16);
    ByEights(pD, pZ, pDepth, n, k.bZWrite, [&](__m128i& d, __m128i& zBuf, __m128i depth) {
        PlannedEight(k, d, zBuf, pDepth ? depth : zAll, pZ != nullptr);
    });
}
#endif

inline bool ColourConstant(const float* dx)
{
    for (int i = ATTR_R; i <= ATTR_SB; i++) {
        if (dx[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

// A span of one colour: the stage result and blend plan once, then depth and blend per pixel. Only
// depth is stepped; the general loop's adds of zero leave the colours as they are.
inline void ShadeSpanFlat(const PIXELSTATE& ps, int y, int x0, int x1, const float* at, const float* dx)
{
    const RGBA8 dif = Diffuse8(at);
    RGBA8 s;
    if (!PixelColour(ps, dif, dif, Specular8(at), &s)) {
        return;
    }
    const SPANPLAN k = PlanColour(ps, s);
    uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch + x0;
    uint16_t* pZ = ps.pZ ? ps.pZ + (long)y * ps.lZPitch + x0 : nullptr;
    if (k.nKind == PLAN_KEEP && !(pZ && ps.bZWrite)) {
        return;
    }
    const int n = x1 - x0;
    if (!pZ && k.nKind == PLAN_FILL) {
        FillWords(pD, (size_t)n, k.wFill);
        return;
    }
    float fZ = at[ATTR_Z];
#if defined(__SSE2__)
    if (k.nKind != PLAN_GENERAL) {
        const PLANSIMD v = MakePlanSimd(ps, k);
        if (!pZ || dx[ATTR_Z] == 0.0f) {
            PlannedRun(v, pD, pZ, nullptr, DepthToZ16(fZ), n);
            return;
        }
        constexpr int kRun = 64;
        alignas(16) uint16_t depth[kRun];
        for (int i = 0; i < n; i += kRun) {
            const int m = std::min(n - i, kRun);
            for (int j = 0; j < m; j++) {
                if (i + j != 0) {
                    fZ += dx[ATTR_Z];
                }
                depth[j] = DepthToZ16(fZ);
            }
            PlannedRun(v, pD + i, pZ + i, depth, 0, m);
        }
        return;
    }
#endif
    for (int i = 0; i < n; i++) {
        if (i != 0) {
            fZ += dx[ATTR_Z];
        }
        PlannedPixel(ps, k, pD + i, pZ ? pZ + i : nullptr, pZ ? DepthToZ16(fZ) : 0);
    }
}

// A span whose colours change: the stage result and blend plan are found again only when the 8-bit
// colours change, which along a Gouraud span is seldom.
inline void ShadeSpanGouraud(const PIXELSTATE& ps, int y, int x0, int x1, float* at, const float* dx)
{
    uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch;
    uint16_t* pZRow = ps.pZ ? ps.pZ + (long)y * ps.lZPitch : nullptr;
    uint64_t nLast = ~0ull;  // no pair of 8-bit colours packs to this
    bool bPass = false;
    SPANPLAN k = {};
    for (int x = x0; x < x1; x++) {
        if (x != x0) {
            for (int i = ATTR_Z; i <= ATTR_SB; i++) {
                at[i] += dx[i];
            }
        }
        uint16_t z16 = 0;
        if (pZRow) {
            z16 = DepthToZ16(at[ATTR_Z]);
            if (!Compare(ps.dwZFunc, z16, pZRow[x])) {
                continue;
            }
        }
        const RGBA8 dif = Diffuse8(at), spec = Specular8(at);
        const uint64_t nKey = (uint64_t)(dif.r | dif.g << 8 | dif.b << 16 | dif.a << 24) |
                              (uint64_t)(spec.r | spec.g << 8 | spec.b << 16) << 32;
        if (nKey != nLast) {
            nLast = nKey;
            RGBA8 s;
            bPass = PixelColour(ps, dif, dif, spec, &s);
            if (bPass) {
                k = PlanColour(ps, s);
            }
        }
        if (!bPass) {
            continue;
        }
        pD[x] = PlannedColour(ps, k, pD[x]);
        if (pZRow && ps.bZWrite) {
            pZRow[x] = z16;
        }
    }
}

#if defined(__SSE2__)
// What one pixel of a Gouraud span does to its target pixel, in eight 16-bit lanes: the plan's
// add and mul of each channel, all ones where the stage and alpha test pass, and the pixel's depth.
// Every plan but PLAN_GENERAL is such a blend: a fill is add + d * 0 / 255, and PLAN_KEEP is
// 0 + d * 255 / 255, which is d.
enum { REC_ADD = 0, REC_MUL = 3, REC_PASS = 6, REC_Z = 7 };

// The record of the 8-bit colours packed in nKey (red to specular blue in bytes 1 to 7), its depth 0.
inline __m128i GouraudRecord(const PIXELSTATE& ps, uint64_t nKey)
{
    const auto byte = [nKey](int i) { return (uint32_t)(nKey >> (8 * i)) & 0xFF; };
    const RGBA8 dif = {byte(1), byte(2), byte(3), byte(4)}, spec = {byte(5), byte(6), byte(7), 0};
    RGBA8 s;
    if (!PixelColour(ps, dif, dif, spec, &s)) {
        return _mm_setzero_si128();
    }
    uint32_t add[3] = {s.r, s.g, s.b}, mul[3] = {0, 0, 0};
    if (ps.bBlend) {
        const SPANPLAN k = PlanColour(ps, s);
        std::copy(k.add, k.add + 3, add);
        std::copy(k.mul, k.mul + 3, mul);
    }
    return _mm_setr_epi16((short)add[0], (short)add[1], (short)add[2], (short)mul[0], (short)mul[1], (short)mul[2],
                          -1, 0);
}

// Eight records of eight words each turned into eight words of each record field: lane j of
// out[i] is word i of in[j].
inline void RecordLanes(const __m128i* in, __m128i* out)
{
    __m128i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm_unpacklo_epi16(in[i], in[i + 1]);
        t[i + 1] = _mm_unpackhi_epi16(in[i], in[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm_unpacklo_epi32(t[i], t[i + 2]);
        u[i + 1] = _mm_unpackhi_epi32(t[i], t[i + 2]);
        u[i + 2] = _mm_unpacklo_epi32(t[i + 1], t[i + 3]);
        u[i + 3] = _mm_unpackhi_epi32(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; i++) {
        out[2 * i] = _mm_unpacklo_epi64(u[i], u[i + 4]);
        out[2 * i + 1] = _mm_unpackhi_epi64(u[i], u[i + 4]);
    }
}

// Whether every record of the draw's blend keeps the whole target colour (mul 255 in every channel,
// as an added glow's ONE does): d * 255 / 255 is d for every byte, so no multiply is needed.
inline bool BlendKeepsTarget(const PIXELSTATE& ps)
{
    const bool bBoth = ps.dwSrcBlend == D3DBLEND_BOTHSRCALPHA || ps.dwSrcBlend == D3DBLEND_BOTHINVSRCALPHA;
    return ps.bBlend && !bBoth && (ps.dwDestBlend == D3DBLEND_ONE || ps.dwDestBlend == D3DBLEND_DESTALPHA);
}

// Channel c of eight pixels dst, blended by the records' fields: with kKeeps (BlendKeepsTarget),
// the target's channel as it is.
template <bool kKeeps, int kShift, int kBits>
[[gnu::always_inline]] inline __m128i BlendChannel(__m128i add, __m128i mul, __m128i dst)
{
    const __m128i d = Field565<kShift, kBits>(dst);
    return _mm_adds_epu8(add, kKeeps ? d : Mul255x8(d, mul));
}

template <bool kKeeps, int kShift, int kBits>
[[gnu::always_inline]] inline __m128i RecordChannel(const __m128i* f, int c, __m128i dst)
{
    return BlendChannel<kKeeps, kShift, kBits>(f[REC_ADD + c], f[REC_MUL + c], dst);
}

// Eight pixels dst of a Gouraud span from their records; with bDepth, zBuf holds the depth
// buffer's values. A pixel that fails a test keeps its colour and depth.
template <bool kKeeps>
[[gnu::always_inline]] inline void GouraudEight(const __m128i* pRecords, DWORD dwZFunc, bool bDepth, __m128i& dst,
                                                __m128i& zBuf)
{
    __m128i f[8];
    RecordLanes(pRecords, f);
    const __m128i out = Pack565x8(RecordChannel<kKeeps, 11, 5>(f, 0, dst), RecordChannel<kKeeps, 5, 6>(f, 1, dst),
                                  RecordChannel<kKeeps, 0, 5>(f, 2, dst));
    __m128i pass = f[REC_PASS];
    if (bDepth) {
        pass = _mm_and_si128(pass, DepthPass8(dwZFunc, f[REC_Z], zBuf));
        zBuf = Select8(pass, f[REC_Z], zBuf);
    }
    dst = Select8(pass, out, dst);
}

// The record of the colours nKey, from the rasteriser's records where they hold it for this state;
// nSum is the sum of the colours' bytes (at most 7 * 255), which takes the greys of a disc (its
// diffuse and specular alike), or any one channel's ramp, each to a record of its own.
inline __m128i KeptGouraudRecord(const PIXELSTATE& ps, uint64_t nKey, uint32_t nSum)
{
    static_assert(kColourRecords == 1024, "six times 255 greys apart");
    COLOURRECORD& e = ps.pRecords[nSum & (kColourRecords - 1)];
    if (e.nKey != nKey || e.nState != ps.nState) {
        e.nKey = nKey;
        e.nState = ps.nState;
        _mm_store_si128(reinterpret_cast<__m128i*>(e.w), GouraudRecord(ps, nKey));
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(e.w));
}

// The 8-bit values (rounded as Channel8 rounds them) of four attributes.
[[gnu::always_inline]] inline __m128i Rounded8(__m128 v)
{
    const __m128 zero = _mm_setzero_ps(), top = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    return _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(_mm_max_ps(v, zero), top), half));
}

inline uint32_t BitsOfFloat(float f)
{
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    return n;
}

inline float FloatOfBits(uint32_t n)
{
    float f;
    std::memcpy(&f, &n, sizeof(f));
    return f;
}

// A colour channel stepped along a span pixel by pixel with float adds, walked a stretch at a time.
// Within one binade every float is a whole number of its last place's unit u, and v + d rounds to
// v plus the same whole number of units whatever v, unless d is an odd number of half units (a tie,
// which rounds to even and so alternates): so as long as the sums stay inside the binade, the
// pixels' bit patterns step by one constant, and their rounded values can be worked out side by side.
struct RAMPWALK {
    float fStep;
    float fNear;     // eight steps: values nearer 0 than this are in binades too short to plan
    uint32_t nBits;  // the next pixel's value
    int32_t nUlps;   // the step of the bit patterns while nLeft lasts
    int nLeft;       // pixels from the next on whose patterns are nBits + j * nUlps; 0: not yet known
    int nAdded;      // pixels from the next on taken by float adds whatever their values (see NextGreys)
    __m128i first4;  // 0 to 3 steps of the bit patterns, and four steps, while nLeft lasts
    __m128i step4;
    RAMPPLAN* pPlans;  // kRampPlans plans kept from span to span (GREYRECORDS::plans), or null
};

// How the walk's bit patterns step by float adds of the step bits nStep from a value of sign and
// exponent nKey (exponent neither 0 nor 255): by nUlps units of its last place each add, found from
// nKey and nStep alone, and kept (RAMPPLAN::nKey) for the next span of a triangle, whose step is the
// same. A step of an odd number of half units (a tie) steps so only from an even value; a step that
// leaves the binade at once does not step so at all.
[[gnu::noinline]] inline RAMPPLAN RampPlanOf(uint32_t nKey, uint32_t nStep)
{
    RAMPPLAN p = {nStep, nKey, 0, RAMP_NONE, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const uint32_t d = nStep;
    const int e = (int)(nKey & 0xFF);
    int ed = (int)(d >> 23 & 0xFF);
    int64_t md = d & 0x7FFFFF;
    if (ed == 0) {
        ed = 1;  // a denormal step has the smallest exponent and no leading one
    } else {
        md |= 0x800000;
    }
    // |d| / u is md * 2^(ed - e), rounded to a whole number of units as the sum rounds.
    const int nShift = e - ed;
    const bool bShrinks = ((nKey >> 8) ^ (d >> 31)) & 1;
    int64_t s = 0;
    int nKind = RAMP_STEPS;
    if (nShift <= 0) {
        if (nShift < -1 || ed == 0xFF) {
            return p;
        }
        s = md << -nShift;
    } else if (nShift < 26) {
        const int64_t r = md & ((int64_t(1) << nShift) - 1), half = int64_t(1) << (nShift - 1);
        s = (md >> nShift) + (r > half ? 1 : 0);
        if (r == half) {
            // A tie rounds to the even one of m + t and m + t + 1, t the step's whole units below
            // it: from an even m that is the same even step every time; an odd m takes one add.
            nKind = RAMP_EVEN_STEPS;
            const int64_t t = bShrinks ? -s - 1 : s;
            s = (t & 1) ? t + 1 : t;
            s = bShrinks ? -s : s;
        }
    }
    // Past 25 places the step is under a quarter unit: the sum rounds back to v.
    if (bShrinks) {
        s = -s;  // the magnitude shrinks
    }
    p.nUlps = (int32_t)s;
    p.nKind = nKind;
    for (int j = 0; j < 4; j++) {
        p.nFirst4[j] = (int32_t)((uint32_t)s * (uint32_t)j);
        p.nStep4[j] = (int32_t)((uint32_t)s * 4u);
    }
    return p;
}

// How far the walk steps exactly from w.nBits on. A zero, a denormal, an infinity or a NaN, a tie
// from an odd value and a step that leaves the binade at once are taken one pixel at a time, by a
// float add.
[[gnu::always_inline]] inline void PlanRamp(RAMPWALK& w)
{
    w.nUlps = 0;
    w.nLeft = 1;
    const uint32_t v = w.nBits, nKey = v >> 23, nStep = BitsOfFloat(w.fStep);
    if ((nKey & 0xFF) == 0 || (nKey & 0xFF) == 0xFF) {
        return;
    }
    RAMPPLAN own;
    const RAMPPLAN* p = &own;
    if (w.pPlans) {
        RAMPPLAN& kept = w.pPlans[nKey & (kRampPlans - 1)];
        if (kept.nKey != nKey || kept.nStep != nStep) {
            kept = RampPlanOf(nKey, nStep);
        }
        p = &kept;
    } else {
        own = RampPlanOf(nKey, nStep);
    }
    const int64_t m = (v & 0x7FFFFF) | 0x800000;
    if (p->nKind == RAMP_NONE || (p->nKind == RAMP_EVEN_STEPS && (m & 1))) {
        return;
    }
    const int64_t s = p->nUlps;
    // The sum stays inside the binade while the magnitude in units, m + j * s, is within
    // [2^23 + 1, 2^24 - 1]: the exact sum is then within half a unit of it and inside too.
    int64_t q = m > (1 << 23) ? 1 << 30 : 0;  // a zero step keeps v, unless v is the binade's least
    if (s > 0) {
        q = (uint32_t)((1 << 24) - 1 - m) / (uint32_t)s;
    } else if (s < 0) {
        q = (uint32_t)std::max<int64_t>(m - (1 << 23) - 1, 0) / (uint32_t)-s;
    }
    w.nUlps = (int32_t)s;
    w.nLeft = (int)std::min<int64_t>(q, 1 << 30) + 1;
    w.first4 = _mm_load_si128(reinterpret_cast<const __m128i*>(p->nFirst4));
    w.step4 = _mm_load_si128(reinterpret_cast<const __m128i*>(p->nStep4));
}

// The rounded values (Rounded8) of the next eight pixels of the walk, by float adds one after another.
[[gnu::always_inline]] inline __m128i AddRamp(RAMPWALK& w)
{
    const __m128 d = _mm_set_ss(w.fStep);
    __m128 f[9];
    f[0] = _mm_castsi128_ps(_mm_cvtsi32_si128((int)w.nBits));
#pragma GCC unroll 8
    for (int j = 1; j < 9; j++) {
        f[j] = _mm_add_ss(f[j - 1], d);
    }
    w.nBits = (uint32_t)_mm_cvtsi128_si32(_mm_castps_si128(f[8]));
    const __m128 lo = _mm_movelh_ps(_mm_unpacklo_ps(f[0], f[1]), _mm_unpacklo_ps(f[2], f[3]));
    const __m128 hi = _mm_movelh_ps(_mm_unpacklo_ps(f[4], f[5]), _mm_unpacklo_ps(f[6], f[7]));
    return _mm_packs_epi32(Rounded8(lo), Rounded8(hi));
}

// The rounded values (Rounded8) of the next eight pixels of the walk. Eight that lie inside a
// stretch with the pixel after them are worked out side by side; the others, those near 0, and the
// first nAdded pixels (a span too short for a plan and its set-up to pay) are added as
// the general loop adds them.
[[gnu::always_inline]] inline __m128i NextGreys(RAMPWALK& w)
{
    if (w.nLeft == 0 && w.nAdded <= 0 && !(std::fabs(FloatOfBits(w.nBits)) < w.fNear)) {
        PlanRamp(w);
    }
    if (w.nLeft > 8) {
        const __m128i bits = _mm_add_epi32(_mm_set1_epi32((int)w.nBits), w.first4);
        w.nLeft -= 8;
        w.nBits += 8u * (uint32_t)w.nUlps;
        return _mm_packs_epi32(Rounded8(_mm_castsi128_ps(bits)),
                               Rounded8(_mm_castsi128_ps(_mm_add_epi32(bits, w.step4))));
    }
    w.nLeft = 0;
    w.nAdded -= 8;
    return AddRamp(w);
}

// The adds of eight greys v (each below 256) worked out as the sum, held at 255, of black's add and
// the terms kTerms names: the grey modulated by itself (a disc's grey, untextured, modulates the
// texture argument, which reads the diffuse colour, by the diffuse colour) and the grey itself (a
// grey highlight colour added, or the grey selected). The bytewise adds saturate a lane's low byte at
// 255 and leave its high byte 0.
template <int kTerms>
[[gnu::always_inline]] inline __m128i WorkedGreyAdds(__m128i v, __m128i black)
{
    __m128i a = black;
    if (kTerms & GREYADD_SQUARE) {
        a = _mm_adds_epu8(a, Mul255x8(v, v));
    }
    if (kTerms & GREYADD_GREY) {
        a = _mm_adds_epu8(a, v);
    }
    return a;
}

// Whether every grey's add in g.wAdd is WorkedGreyAdds<kTerms>'s, found by that very code.
template <int kTerms>
inline bool GreyAddsFollow(const GREYRECORDS& g)
{
    const __m128i black = _mm_set1_epi16((short)g.wAdd[0]);
    __m128i v = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), diff = _mm_setzero_si128();
    for (int i = 0; i < 256; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.wAdd + i));
        diff = _mm_or_si128(diff, _mm_xor_si128(a, WorkedGreyAdds<kTerms>(v, black)));
        v = _mm_add_epi16(v, _mm_set1_epi16(8));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi16(diff, _mm_setzero_si128())) == 0xFFFF;
}

// A record key's bit that no key has (its byte 0 is the depth's, left 0): the specular colour is the
// grey too, and nRest holds only the alpha.
constexpr uint64_t kGreySpecular = 1;

// What a whole span of greys does, found without walking them: nothing (every grey adds 0 to a
// target kept as it is), white (every grey adds 255), or each pixel its own.
enum GREYSPANFATE { GREYFATE_EACH, GREYFATE_NOTHING, GREYFATE_WHITE };

// How far past a grey k a value may be found and still be taken as rounding to k (GREYRECORDS::fZeroTop
// and fFullFrom), and the size past which a span's values are not looked at.
constexpr float kGreyFateRoom = 1.0f / 16;
constexpr float kGreyFateFar = 511.0f;

// The fate of n greys from fStart on by float adds of fStep (both finite), from the first value and
// the last one's exact sum fStart + (n - 1) * fStep, between which every exact sum lies. Each add
// rounds by at most 2^-24 of its sum, so the walk's j-th value lies within n * 2^-24 * 512 < 1/8 of
// fStart + j * fStep while n is below 4096 and the sums below 511 in size (which the last one's float
// sum, off by less than 2^-13, tells); a value at most k + 1/4 rounds (Rounded8: 0.5 added, then
// cut) to at most k, and one at least k - 1/4 to at least k, for k from 0 to 255: below 0 and past
// 255 values are clamped to them. So k + kGreyFateRoom and k - kGreyFateRoom leave room enough.
template <bool kKeeps>
[[gnu::always_inline]] inline GREYSPANFATE GreySpanFate(const GREYRECORDS& g, float fStart, float fStep, int n)
{
    const float fLast = fStart + (float)(n - 1) * fStep;
    const float fLo = std::min(fStart, fLast), fHi = std::max(fStart, fLast);
    if (kKeeps && fHi <= g.fZeroTop && fLo > -kGreyFateFar && n < 4096) {
        return GREYFATE_NOTHING;
    }
    if (fLo >= g.fFullFrom && fHi < kGreyFateFar && n < 4096) {
        return GREYFATE_WHITE;
    }
    return GREYFATE_EACH;
}

// FindGreys past its first look: the states changed, or the bytes nRest.
[[gnu::noinline]] inline const GREYRECORDS& FindGreysAgain(const PIXELSTATE& ps, uint64_t nRest)
{
    GREYRECORDS& g = ps.pGreys[nRest & kGreySpecular];
    DWORD dwStates[kRecordStates];
    if (g.bFound && g.nRest == nRest) {
        RecordStatesOf(ps, dwStates);
        if (std::equal(dwStates, dwStates + kRecordStates, g.dwStates)) {
            g.nState = ps.nState;
            return g;
        }
    }
    g.bFound = true;
    g.nState = ps.nState;
    RecordStatesOf(ps, g.dwStates);
    g.nRest = nRest;
    g.bPlain = true;
    for (uint32_t i = 0; i < 256; i++) {
        alignas(16) uint16_t w[8];
        const uint64_t nSpecular = (nRest & kGreySpecular) ? i * 0x0101010000000000ull : 0;
        const uint64_t nKey = (nRest & ~kGreySpecular) | nSpecular | i * 0x01010100ull;
        _mm_store_si128(reinterpret_cast<__m128i*>(w), GouraudRecord(ps, nKey));
        if (i == 0) {
            std::copy(w + REC_MUL, w + REC_MUL + 3, g.wMul);
        }
        g.bPlain = g.bPlain && w[REC_PASS] == 0xFFFF && w[REC_ADD] == w[REC_ADD + 1] && w[REC_ADD] == w[REC_ADD + 2] &&
                   std::equal(w + REC_MUL, w + REC_MUL + 3, g.wMul);
        g.wAdd[i] = w[REC_ADD];
    }
    int nZeroTop = -1, nFullFrom = 256;
    while (nZeroTop < 255 && g.wAdd[nZeroTop + 1] == 0) {
        nZeroTop++;
    }
    while (nFullFrom > 0 && g.wAdd[nFullFrom - 1] == 255) {
        nFullFrom--;
    }
    g.fZeroTop = nZeroTop >= 0 ? (float)nZeroTop + kGreyFateRoom : -kGreyFateFar;
    g.fFullFrom = nFullFrom <= 255 ? (float)nFullFrom - kGreyFateRoom : kGreyFateFar;
    g.nTerms = GREYADD_TABLE;
    if (GreyAddsFollow<GREYADD_SQUARE>(g)) {
        g.nTerms = GREYADD_SQUARE;
    } else if (GreyAddsFollow<GREYADD_SQUARE | GREYADD_GREY>(g)) {
        g.nTerms = GREYADD_SQUARE | GREYADD_GREY;
    } else if (GreyAddsFollow<GREYADD_GREY>(g)) {
        g.nTerms = GREYADD_GREY;
    }
    return g;
}

// The draw's GREYRECORDS for the alpha and highlight colour bytes nRest (a record key's bytes 4 to 7,
// or the alpha and kGreySpecular), found again when the states or those bytes change. Every span of a
// disc but its first finds them as they are, so that look is made here, inline.
inline const GREYRECORDS& FindGreys(const PIXELSTATE& ps, uint64_t nRest)
{
    const GREYRECORDS& g = ps.pGreys[nRest & kGreySpecular];
    if (g.bFound && g.nRest == nRest && g.nState == ps.nState) {
        return g;
    }
    return FindGreysAgain(ps, nRest);
}

// The adds (GREYRECORDS::wAdd) of eight greys.
[[gnu::always_inline]] inline __m128i GreyAdds(const uint16_t* pAdd, __m128i v)
{
    __m128i a = _mm_cvtsi32_si128(pAdd[_mm_extract_epi16(v, 0)]);
    a = _mm_insert_epi16(a, pAdd[_mm_extract_epi16(v, 1)], 1);
    a = _mm_insert_epi16(a, pAdd[_mm_extract_epi16(v, 2)], 2);
    a = _mm_insert_epi16(a, pAdd[_mm_extract_epi16(v, 3)], 3);
    a = _mm_insert_epi16(a, pAdd[_mm_extract_epi16(v, 4)], 4);
    a = _mm_insert_epi16(a, pAdd[_mm_extract_epi16(v, 5)], 5);
    a = _mm_insert_epi16(a, pAdd[_mm_extract_epi16(v, 6)], 6);
    return _mm_insert_epi16(a, pAdd[_mm_extract_epi16(v, 7)], 7);
}

// How a span goes by ShadeSpanGreys: no depth, one grey in red, green and blue stepped alike (their
// floats the same bit for bit) and finite, alpha not stepped, and the specular colour either not
// stepped or the very same grey.
enum GREYSPAN { GREYS_NONE, GREYS_FIXED_SPECULAR, GREYS_GREY_SPECULAR };

inline GREYSPAN GreySpanOf(const PIXELSTATE& ps, const float* at, const float* dx)
{
    const auto same = [at, dx](int i) {
        return BitsOfFloat(at[i]) == BitsOfFloat(at[ATTR_R]) && BitsOfFloat(dx[i]) == BitsOfFloat(dx[ATTR_R]);
    };
    if (ps.pZ || !ps.pGreys || !same(ATTR_G) || !same(ATTR_B) || !std::isfinite(at[ATTR_R]) ||
        !std::isfinite(dx[ATTR_R]) || dx[ATTR_A] != 0.0f) {
        return GREYS_NONE;
    }
    if (dx[ATTR_SR] == 0.0f && dx[ATTR_SG] == 0.0f && dx[ATTR_SB] == 0.0f) {
        return GREYS_FIXED_SPECULAR;
    }
    return same(ATTR_SR) && same(ATTR_SG) && same(ATTR_SB) ? GREYS_GREY_SPECULAR : GREYS_NONE;
}

// Spans shorter than this are walked by float adds only: a plan and the set-up of its stretch cost
// about as much as adding this many pixels.
constexpr int kPlannedRamp = 40;

// A span [x0, x1) of row y of grey pixels, fStart the grey at its first pixel's centre.
struct GREYROWSPAN {
    int y, x0, x1;
    float fStart;
};

// The greys of spans p[0, nSpans), each walked from its fStart by float adds of fStep, blended from
// their adds eight at a time: worked out by the terms kTerms (GREYRECORDS::nTerms), or looked up. A
// span whose greys all add 0 to a kept target is left as it is, and one whose greys all add 255
// turns white. A triangle's rows come a batch at a time: the call, the constants and the registers
// they take are paid once for the batch, and a disc's spans are short enough for that to count.
template <bool kKeeps, int kTerms>
inline void BlendGreys(const PIXELSTATE& ps, const GREYRECORDS& g, const GREYROWSPAN* p, int nSpans, float fStep)
{
    const __m128i mul[3] = {_mm_set1_epi16((short)g.wMul[0]), _mm_set1_epi16((short)g.wMul[1]),
                            _mm_set1_epi16((short)g.wMul[2])};
    const __m128i black = _mm_set1_epi16((short)g.wAdd[0]);
    const float fNear = 8.0f * std::fabs(fStep);
    for (const GREYROWSPAN* pEnd = p + nSpans; p != pEnd; p++) {
        const int n = p->x1 - p->x0;
        const GREYSPANFATE eFate = GreySpanFate<kKeeps>(g, p->fStart, fStep, n);
        if (eFate == GREYFATE_NOTHING) {
            continue;
        }
        uint16_t* pD = ps.pTarget + (long)p->y * ps.lTargetPitch + p->x0;
        // Where the row goes on for eight pixels past the span, its last few pixels are read and
        // written as a whole group, those past the span written back as they were. The walk's lanes
        // past the span hold greys too, which the table has.
        const bool bRoom = p->x1 + 7 <= ps.lTargetPitch;
        if (eFate == GREYFATE_WHITE) {
            ByEights(
                pD, nullptr, nullptr, n, false, [](__m128i& d, __m128i&, __m128i) { d = _mm_set1_epi16(-1); },
                bRoom);
            continue;
        }
        RAMPWALK walk = {fStep, fNear, BitsOfFloat(p->fStart), 0, 0, n < kPlannedRamp ? n : 0, _mm_setzero_si128(),
                         _mm_setzero_si128(), g.plans};
        const auto blend = [&](__m128i d) __attribute__((always_inline)) {
            const __m128i v = NextGreys(walk);
            const __m128i a = kTerms == GREYADD_TABLE ? GreyAdds(g.wAdd, v) : WorkedGreyAdds<kTerms>(v, black);
            return Pack565x8(BlendChannel<kKeeps, 11, 5>(a, mul[0], d), BlendChannel<kKeeps, 5, 6>(a, mul[1], d),
                             BlendChannel<kKeeps, 0, 5>(a, mul[2], d));
        };
        // The groups but the last, whole; then the last one, one to eight pixels, read whole where the
        // row has room (or it is whole), else only as far as the span goes. One copy of the blend for
        // each keeps the body small enough to stay inline, with the walk in registers.
        int i = 0;
        for (; i + 8 < n; i += 8) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pD + i), blend(d));
        }
        const int nLast = n - i;
        const bool bWhole = bRoom || nLast == 8;
        const __m128i dOld =
            bWhole ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(pD + i)) : LoadFew(pD + i, nLast);
        const __m128i d = Select8(FirstLanes(nLast), blend(dOld), dOld);
        if (bWhole) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pD + i), d);
        } else {
            StoreFew(pD + i, d, nLast);
        }
    }
}

// A grey span as ShadeSpanGouraudEightsAs shades it, when its greys' records are plain: the greys'
// 8-bit values are walked a stretch at a time, and eight pixels are blended from their adds at once.
// false (nothing drawn) when they are not plain.
// The GREYRECORDS of a grey span of kind eKind starting at at (ShadeSpanGreys), for its alpha and
// highlight colour.
inline const GREYRECORDS& GreysOfSpan(const PIXELSTATE& ps, GREYSPAN eKind, const float* at)
{
    const __m128i w = _mm_packs_epi32(_mm_setzero_si128(), Rounded8(_mm_loadu_ps(at + ATTR_A)));
    uint64_t nRest = (uint64_t)_mm_cvtsi128_si64(_mm_srli_si128(_mm_packus_epi16(w, w), 4)) << 32;
    if (eKind == GREYS_GREY_SPECULAR) {
        nRest = (nRest & 0xFF00000000ull) | kGreySpecular;
    }
    return FindGreys(ps, nRest);
}

typedef void (*GREYBLEND)(const PIXELSTATE& ps, const GREYRECORDS& g, const GREYROWSPAN* p, int nSpans,
                          float fStep);

// The BlendGreys that blends the plain greys g.
template <bool kKeeps>
inline GREYBLEND GreyBlendOf(const GREYRECORDS& g)
{
    constexpr int kBoth = GREYADD_SQUARE | GREYADD_GREY;
    switch (g.nTerms) {
    case GREYADD_SQUARE: return BlendGreys<kKeeps, GREYADD_SQUARE>;
    case kBoth: return BlendGreys<kKeeps, kBoth>;
    case GREYADD_GREY: return BlendGreys<kKeeps, GREYADD_GREY>;
    default: return BlendGreys<kKeeps, GREYADD_TABLE>;
    }
}

template <bool kKeeps>
inline bool ShadeSpanGreys(const PIXELSTATE& ps, GREYSPAN eKind, int y, int x0, int x1, const float* at,
                           const float* dx)
{
    const GREYRECORDS& g = GreysOfSpan(ps, eKind, at);
    if (!g.bPlain) {
        return false;
    }
    const GREYROWSPAN span = {y, x0, x1, at[ATTR_R]};
    GreyBlendOf<kKeeps>(g)(ps, g, &span, 1, dx[ATTR_R]);
    return true;
}

// ShadeSpanGouraud for a blend that does not read the target, eight pixels at a time. Depth and
// colours are stepped with the same float adds, four attributes a lane-wise add, and rounded to
// 8 bits as Channel8 rounds them (clamped first: a maximum with 0 takes a NaN or either zero to
// +0); a pixel's record is looked up again only when its 8-bit colours change. A run's records are
// then blended in groups of eight. Alpha and specular that do not change along the span (a disc's)
// are rounded once: adding a zero step changes at most a zero's sign, which rounds the same.
template <bool kKeeps>
inline void ShadeSpanGouraudEightsAs(const PIXELSTATE& ps, int y, int x0, int x1, const float* at, const float* dx)
{
    static_assert(ATTR_Z == 0 && ATTR_R == 1 && ATTR_A == 4 && ATTR_SB == 7, "depth, diffuse and specular in two groups");
    uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch + x0;
    uint16_t* pZ = ps.pZ ? ps.pZ + (long)y * ps.lZPitch + x0 : nullptr;
    __m128 v0 = _mm_loadu_ps(at), v1 = _mm_loadu_ps(at + 4);
    const __m128 d0 = _mm_loadu_ps(dx), d1 = _mm_loadu_ps(dx + 4);
    // Any step other than a zero, a NaN's too, is taken pixel by pixel.
    const bool bStep1 = _mm_movemask_ps(_mm_cmpneq_ps(d1, _mm_setzero_ps())) != 0;
    __m128i c1 = Rounded8(v1);
    const __m128i colours = _mm_set_epi32(0, 0, -1, -256);  // bytes 1 to 7, the depth's byte 0 left out
    uint64_t nLast = ~0ull;  // no colours pack to this: the depth's byte is left 0
    __m128i rec = _mm_setzero_si128();
    constexpr int kRun = 64;
    __m128i records[kRun];
    const int n = x1 - x0;
    for (int i = 0; i < n; i += kRun) {
        const int m = std::min(n - i, kRun);
        for (int j = 0; j < m; j++) {
            if (i + j != 0) {
                v0 = _mm_add_ps(v0, d0);
                if (bStep1) {
                    v1 = _mm_add_ps(v1, d1);
                    c1 = Rounded8(v1);
                }
            }
            const __m128i w = _mm_packs_epi32(Rounded8(v0), c1);
            const __m128i bytes = _mm_and_si128(_mm_packus_epi16(w, w), colours);
            const uint64_t nKey = (uint64_t)_mm_cvtsi128_si64(bytes);
            if (nKey != nLast) {
                nLast = nKey;
                rec = KeptGouraudRecord(ps, nKey, (uint32_t)_mm_cvtsi128_si32(_mm_sad_epu8(bytes, _mm_setzero_si128())));
            }
            records[j] = pZ ? _mm_insert_epi16(rec, DepthToZ16(_mm_cvtss_f32(v0)), REC_Z) : rec;
        }
        // The last group's lanes past the span are blended but not written.
        for (int j = m; j % 8 != 0; j++) {
            records[j] = _mm_setzero_si128();
        }
        const __m128i* pRecords = records;
        ByEights(pD + i, pZ ? pZ + i : nullptr, nullptr, m, ps.bZWrite, [&](__m128i& d, __m128i& zBuf, __m128i) {
            GouraudEight<kKeeps>(pRecords, ps.dwZFunc, pZ != nullptr, d, zBuf);
            pRecords += 8;
        });
    }
}

// The BlendGreys that every span of an untextured triangle with attribute planes base + dx * x +
// dy * y would go to through ShadeSpan, with the greys' records it would find, or nullptr where
// its spans go their own ways: each span's attributes are worked out lane by lane by the same float
// operations, so red, green, blue (and a grey highlight colour) whose planes are the same bit for bit
// are the same in every span, and alpha and a fixed highlight colour that do not change across the
// triangle round the same in every span. A span whose red is not finite still goes by ShadeSpan.
inline GREYBLEND GreyRowsOf(const PIXELSTATE& ps, const float* base, const float* dx, const float* dy,
                            const GREYRECORDS** ppGreys)
{
    if (ps.nFastPath != FAST_UNTEXTURED || ColourConstant(dx) || (ps.bBlend && BlendReadsDest(ps))) {
        return nullptr;
    }
    const GREYSPAN eKind = GreySpanOf(ps, base, dx);
    const auto same = [dy](int i) { return BitsOfFloat(dy[i]) == BitsOfFloat(dy[ATTR_R]); };
    const auto fixed = [dy](int i) { return dy[i] == 0.0f; };
    const bool bFixed = eKind == GREYS_FIXED_SPECULAR && fixed(ATTR_SR) && fixed(ATTR_SG) && fixed(ATTR_SB);
    const bool bGrey = eKind == GREYS_GREY_SPECULAR && same(ATTR_SR) && same(ATTR_SG) && same(ATTR_SB);
    if (!(bFixed || bGrey) || !same(ATTR_G) || !same(ATTR_B) || !fixed(ATTR_A)) {
        return nullptr;
    }
    const GREYRECORDS& g = GreysOfSpan(ps, eKind, base);
    if (!g.bPlain) {
        return nullptr;
    }
    *ppGreys = &g;
    return BlendKeepsTarget(ps) ? GreyBlendOf<true>(g) : GreyBlendOf<false>(g);
}

inline void ShadeSpanGouraudEights(const PIXELSTATE& ps, int y, int x0, int x1, const float* at, const float* dx)
{
    const GREYSPAN eGreys = GreySpanOf(ps, at, dx);
    if (BlendKeepsTarget(ps)) {
        if (!(eGreys != GREYS_NONE && ShadeSpanGreys<true>(ps, eGreys, y, x0, x1, at, dx))) {
            ShadeSpanGouraudEightsAs<true>(ps, y, x0, x1, at, dx);
        }
    } else if (!(eGreys != GREYS_NONE && ShadeSpanGreys<false>(ps, eGreys, y, x0, x1, at, dx))) {
        ShadeSpanGouraudEightsAs<false>(ps, y, x0, x1, at, dx);
    }
}
#endif

// ShadeSpan pixel by pixel, as every state allows. Out of line, so that ShadeSpan sets up no frame
// for it on its way to a fast path: a disc has thousands of spans a frame.
[[gnu::noinline]] inline void ShadeSpanPixels(const PIXELSTATE& ps, int y, int x0, int x1, float* at, const float* dx)
{
    int64_t nU = 0, nV = 0, nDU = 0, nDV = 0;
    if (ps.pTex) {
        nU = TexelFixed(at[ATTR_U] * ps.fTexW);
        nV = TexelFixed(at[ATTR_V] * ps.fTexH);
        nDU = TexelFixed(dx[ATTR_U] * ps.fTexW);
        nDV = TexelFixed(dx[ATTR_V] * ps.fTexH);
    }
    for (int x = x0; x < x1; x++, nU += nDU, nV += nDV) {
        if (x != x0) {
            for (int i = 0; i < ATTR_COUNT; i++) {
                at[i] += dx[i];
            }
        }
        ShadePixel(ps, x, y, at, nU, nV);
    }
}

// A span [x0, x1) of row y; at holds the attributes at the first pixel's centre and dx their step.
// ts: the triangle's MakeTexSpans, for the textured fast paths.
inline void ShadeSpan(const PIXELSTATE& ps, TEXSPANS& ts, int y, int x0, int x1, float* at, const float* dx)
{
    switch (ps.nFastPath) {
    case FAST_TEX_OPAQUE: ShadeSpanTexModulate<FAST_TEX_OPAQUE>(ps, ts, y, x0, x1, at, dx); return;
    case FAST_TEX_ADDITIVE: ShadeSpanTexModulate<FAST_TEX_ADDITIVE>(ps, ts, y, x0, x1, at, dx); return;
    case FAST_TEX_SHADOW: ShadeSpanTexModulate<FAST_TEX_SHADOW>(ps, ts, y, x0, x1, at, dx); return;
    case FAST_UNTEXTURED:
        if (ColourConstant(dx)) {
            ShadeSpanFlat(ps, y, x0, x1, at, dx);
            return;
        }
#if defined(__SSE2__)
        if (!(ps.bBlend && BlendReadsDest(ps))) {
            ShadeSpanGouraudEights(ps, y, x0, x1, at, dx);
            return;
        }
#endif
        ShadeSpanGouraud(ps, y, x0, x1, at, dx);
        return;
    default: ShadeSpanPixels(ps, y, x0, x1, at, dx); return;
    }
}
