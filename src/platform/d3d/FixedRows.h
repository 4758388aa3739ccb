// The rows of a triangle of one colour throughout (a glow's, a sprite's, a beam's), in each
// shading mode. Every mode's row loops are large: each mode's are compiled in a file of their own
// (rows/), so that they compile side by side.
#pragma once
#include "platform/d3d/TriangleRows.h"

#if defined(__SSE2__)
// The planes of u and v of two triangles a and b side by side, a's in lanes 0 and 1 and b's in 2
// and 3, for SpanTexels, and the constants it takes: kept with them, they are read where they are
// used rather than made again on every row.
struct UVPAIR {
    __m128 x0, y0, base, dx, dy, size;
    __m128 half, sign, tiny, huge;
    __m128d scale;
};

[[maybe_unused]] static UVPAIR PairUV(const PLANES& a, const PLANES& b, __m128 size)
{
    auto two = [](const float* pa, const float* pb) {
        return _mm_setr_ps(pa[ATTR_U], pa[ATTR_V], pb[ATTR_U], pb[ATTR_V]);
    };
    return UVPAIR{_mm_setr_ps(a.x0, a.x0, b.x0, b.x0), _mm_setr_ps(a.y0, a.y0, b.y0, b.y0), two(a.base, b.base),
                  two(a.dx, b.dx), two(a.dy, b.dy), _mm_movelh_ps(size, size), _mm_set1_ps(0.5f),
                  _mm_set1_ps(-0.0f), _mm_set1_ps(0x1p-9f), _mm_set1_ps(1.0e9f), _mm_set1_pd(4294967296.0)};
}

// The texel positions in texels, before TexelFixed, of row y at the columns in x (xa, xa, xb, xb).
[[gnu::always_inline]] inline __m128 PairTexelsAt(const UVPAIR& p, int y, __m128i x)
{
    const __m128 fx = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(x), p.half), p.x0);
    const __m128 fy = _mm_sub_ps(_mm_add_ps(_mm_set1_ps((float)y), p.half), p.y0);
    return _mm_mul_ps(_mm_add_ps(_mm_add_ps(p.base, _mm_mul_ps(p.dx, fx)), _mm_mul_ps(p.dy, fy)), p.size);
}

// The texel position at the first pixel of a span from column x0 of row y of the triangle of uv
// (PairUV of its planes twice), by the constants uv keeps rather than ones made again on every row.
[[gnu::always_inline]] inline void OwnSpanTexel(const UVPAIR& p, int y, int x0, int64_t* pU, int64_t* pV)
{
    const __m128 t = PairTexelsAt(p, y, _mm_set1_epi32(x0));
    const __m128 abs = _mm_andnot_ps(p.sign, t);
    const __m128 in = _mm_and_ps(_mm_cmpge_ps(abs, p.tiny), _mm_cmplt_ps(abs, p.huge));
    if ((_mm_movemask_ps(in) & 3) == 3) {
        const __m128d d = _mm_mul_pd(_mm_cvtps_pd(t), p.scale);
        *pU = _mm_cvttsd_si64(d);
        *pV = _mm_cvttsd_si64(_mm_unpackhi_pd(d, d));
        return;
    }
    TexelFixedPair(t, pU, pV);
}

// The texel positions at the first pixels of a span from column xa of row y of triangle a and of
// one from column xb of triangle b, both at once: each lane goes by the same float operations as
// the position a span of a triangle walked alone finds (ShadeOwnRows: int to float, and the sums
// and products rounded alike), so the positions are the same. Each pair of lanes comes out as
// TexelFixedPair makes it whatever the other pair holds, so a row with one span only takes its own.
[[gnu::always_inline]] inline void SpanTexels(const UVPAIR& p, int y, int xa, int xb, WRAPSPAN* pA, WRAPSPAN* pB)
{
    const __m128 t = PairTexelsAt(p, y, _mm_setr_epi32(xa, xa, xb, xb));
    // TexelFixedPair of both pairs, the one truncation of all four lanes tested at once.
    const __m128 abs = _mm_andnot_ps(p.sign, t);
    const __m128 in = _mm_and_ps(_mm_cmpge_ps(abs, p.tiny), _mm_cmplt_ps(abs, p.huge));
    if (_mm_movemask_ps(in) == 0xF) {
        const __m128d a = _mm_mul_pd(_mm_cvtps_pd(t), p.scale), b = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(t, t)), p.scale);
        pA->nU = _mm_cvttsd_si64(a);
        pA->nV = _mm_cvttsd_si64(_mm_unpackhi_pd(a, a));
        pB->nU = _mm_cvttsd_si64(b);
        pB->nV = _mm_cvttsd_si64(_mm_unpackhi_pd(b, b));
        return;
    }
    TexelFixedPair(t, &pA->nU, &pA->nV);
    TexelFixedPair(_mm_movehl_ps(t, t), &pB->nU, &pB->nV);
}

// Spans a and b of row y of ShadeWrappedRows<kMode, kDepth>'s triangles, one after the other, where
// they are not shaded together (kPlain: PlainSpans of their constants, the same for both).
template <int kMode, bool kDepth, bool kPlain>
[[gnu::noinline]] static void ShadeTwoSpans(const PIXELSTATE& ps, const TEXSPANS& tsA, const WRAPSPAN& a, const TEXSPANS& tsB,
                                     const WRAPSPAN& b, int y, const DEPTHRANGE* pRange)
{
    ShadeWrappedSpan<kMode, kDepth, kPlain>(ps, tsA, y, a.x0, a.x1, a.nU, a.nV, pRange);
    ShadeWrappedSpan<kMode, kDepth, kPlain>(ps, tsB, y, b.x0, b.x1, b.nU, b.nV, pRange);
}

// The rows of the triangle h keeps (see ShadeWrappedRows).
[[maybe_unused]] static ROWS HeldRows(const HELDSPANS& h)
{
    return ROWS{h.e, &h.pl, h.nRowT, h.nRowB, false, 0, false, nullptr, nullptr};
}

// The rows of a triangle of ShadeWrappedRows<kMode, kDepth> (*pWrapped, ts) shaded beside those of
// the one held before it (of the same constants, so the same kPlain, and depth range), both
// walked at once: the two spans of a row find their texture coordinates at once and are shaded in
// one group where they meet; the held one's span first where they are not. Without pWrapped the
// held triangle's alone (ts then its own): ShadeOwnRows is called once, and so inlined.
template <int kMode, bool kDepth, bool kPlain>
static void ShadeBesideHeld(const PIXELSTATE& ps, const ROWS* pWrapped, const TEXSPANS& ts, HELDSPANS& held,
                            DEPTHRANGE range)
{
    held.bWaiting = false;
    const PLANES& pl = pWrapped ? *pWrapped->pPlanes : held.pl;
    const __m128 size = _mm_setr_ps(ps.fTexW, ps.fTexH, 0.0f, 0.0f);
    const UVPAIR uv = PairUV(held.pl, pl, size);
    ROWPIECE pa[3], pb[3];
    const int nA = RowPieces(HeldRows(held), pa);
    const int nB = pWrapped ? RowPieces(*pWrapped, pb) : 0;
    // Asked once: in the row loop the two's constants were read again on every row.
    const bool bMeet = PairsMeet(held.ts, ts);
    auto row = [&](int y, int a0, int a1, int b0, int b1) __attribute__((always_inline)) {
        WRAPSPAN a = {a0, a1, 0, 0}, b = {b0, b1, 0, 0};
        SpanTexels(uv, y, a0, b0, &a, &b);
        const bool bA = a1 > a0;
        if (bA && b1 > b0) {
            if (!bMeet || !ShadeWrappedPair<kMode, kDepth>(ps, held.ts, a, ts, b, y, &range)) {
                ShadeTwoSpans<kMode, kDepth, kPlain>(ps, held.ts, a, ts, b, y, &range);
            }
            return;
        }
        // The one span of the row: its position was found with the other's, which costs no more
        // than finding it alone.
        const WRAPSPAN& one = bA ? a : b;
        ShadeWrappedSpan<kMode, kDepth, kPlain>(ps, bA ? held.ts : ts, y, one.x0, one.x1, one.nU, one.nV, &range);
    };
    auto once = [&row](int y, int a0, int a1, int b0, int b1) __attribute__((noinline)) { row(y, a0, a1, b0, b1); };
    ForEachRowOfTwo(ps, pa, nA, pb, nB, row, once);
}

// The rows of a triangle of ShadeWrappedRows<kMode, kDepth> that is neither kept back nor shaded
// beside a kept one, each span finding its texture coordinates (and, unless bFlat, its
// depth range) itself. kPlain (PlainSpans of its constants) is chosen once for the triangle, so
// the row loop tests none of what it stands for.
template <int kMode, bool kDepth, bool kPlain>
static void ShadeOwnRows(const PIXELSTATE& ps, const ROWS& wrapped, const TEXSPANS& ts, bool bFlat, DEPTHRANGE range)
{
    const PLANES& pl = *wrapped.pPlanes;
    const UVPAIR uv = PairUV(pl, pl, _mm_setr_ps(ps.fTexW, ps.fTexH, 0.0f, 0.0f));
    ForEachRow(ps, wrapped, [&](int y, int x0, int x1, float*) __attribute__((always_inline)) {
        int64_t nU, nV;
        OwnSpanTexel(uv, y, x0, &nU, &nV);
        if (kDepth && !bFlat) {
            const __m128 vfx = _mm_set1_ps((float)x0 + 0.5f - pl.x0), vfy = _mm_set1_ps((float)y + 0.5f - pl.y0);
            range = DepthRangeOf(ps.dwZFunc, DepthToZ16(_mm_cvtss_f32(GroupAt(pl, ATTR_Z, vfx, vfy))));
            if (range.bNone) {
                return;
            }
        }
        ShadeWrappedSpan<kMode, kDepth, kPlain>(ps, ts, y, x0, x1, nU, nV, &range);
    });
}

// The triangle kept back by ShadeWrappedRows<kMode, kDepth>, shaded alone (HELDSPANS::pfnShade):
// one at one depth, or none.
template <int kMode, bool kDepth>
[[gnu::noinline]] static void ShadeHeld(const PIXELSTATE& ps, HELDSPANS& h)
{
    if (PlainSpans<kMode>(h.k)) {
        ShadeBesideHeld<kMode, kDepth, true>(ps, nullptr, h.ts, h, h.range);
    } else {
        ShadeBesideHeld<kMode, kDepth, false>(ps, nullptr, h.ts, h, h.range);
    }
}

// Whether two depth ranges are the same.
[[maybe_unused]] static bool SameRange(const DEPTHRANGE& a, const DEPTHRANGE& b)
{
    const __m128i eq = _mm_and_si128(_mm_cmpeq_epi16(a.lo, b.lo), _mm_cmpeq_epi16(a.w, b.w));
    return _mm_movemask_epi8(eq) == 0xFFFF && a.bNone == b.bNone;
}

// The rows of a triangle of one colour throughout on a texture wrapped by mask, without depth or
// (kDepth) tested and not written, its spans shaded in mode kMode. Each span finds its texture
// coordinates (and depth) itself, at once, and looks at its texel row from the texel position it
// needs anyway. A triangle of one depth (or none) is kept back where rows.pHeld asks for it, and
// one after such a triangle, shaded alike, is walked with it row by row: the two spans of a row
// find their texture coordinates at once and are shaded in one group of eight where they meet
// (ShadeWrappedPair).
template <int kMode, bool kDepth>
static void ShadeWrappedRows(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts)
{
    static_assert(ATTR_U % 4 == 0 && ATTR_V == ATTR_U + 1 && ATTR_Z == 0, "u and v lead a group, depth another");
    ROWS wrapped = rows;
    wrapped.bBlackRowsSkip = false;
    wrapped.nGroups = 0;
    wrapped.pHeld = nullptr;
    const PLANES& pl = *rows.pPlanes;
    // The spans skip a black texel row only where v stays the same along it (see ShadeWrappedSpan);
    // with no change in v at all each row's v is the one IsBlackRow finds.
    wrapped.bBlackEndsSkip = ts.bBounds && pl.dx[ATTR_V] == 0.0f;
    // A triangle at one depth throughout (a sprite's, a beam's) has the depth every span would find,
    // base + 0 * fx + 0 * fy being base (or +0 for -0, the same depth) where the offsets fx, fy
    // from the planes' origin are finite: its range is found once.
    const bool bFlat = kDepth && pl.dx[ATTR_Z] == 0.0f && pl.dy[ATTR_Z] == 0.0f && std::fabs(pl.x0) < 1e30f &&
                       std::fabs(pl.y0) < 1e30f;
    DEPTHRANGE range = {};
    if (bFlat) {
        range = DepthRangeOf(ps.dwZFunc, DepthToZ16(pl.base[ATTR_Z]));
        if (range.bNone) {
            return;
        }
    }
    HELDSPANS* pHeld = rows.pHeld;
    const bool bKeeps = pHeld && (!kDepth || bFlat);
    // Rows looked at for black texel rows at the ends are walked one triangle at a time.
    const bool bPairs = bKeeps && !wrapped.bBlackEndsSkip;
    if (bPairs && pHeld->bWaiting && pHeld->pfnShade == &ShadeHeld<kMode, kDepth> &&
        std::memcmp(&pHeld->k, ts.pK, sizeof(SPANSIMD)) == 0 && (!kDepth || SameRange(pHeld->range, range))) {
        if (PlainSpans<kMode>(*ts.pK)) {
            ShadeBesideHeld<kMode, kDepth, true>(ps, &wrapped, ts, *pHeld, range);
        } else {
            ShadeBesideHeld<kMode, kDepth, false>(ps, &wrapped, ts, *pHeld, range);
        }
        return;
    }
    ShadeHeldSpans(ps, pHeld);
    // Only a triangle whose spans are all short enough to share a group with the next one's is
    // worth keeping back.
    auto narrow = [&rows] {
        const EDGE* e = rows.e;
        return std::max({e[0].ax, e[1].ax, e[2].ax}) - std::min({e[0].ax, e[1].ax, e[2].ax}) <
               (int64_t)kFewPixels * kSubPixel;
    };
    if (bPairs && pHeld->bHold && narrow()) {
        pHeld->bHold = false;
        pHeld->bWaiting = true;
        pHeld->pfnShade = &ShadeHeld<kMode, kDepth>;
        pHeld->ts = ts;
        std::memcpy(&pHeld->k, ts.pK, sizeof(SPANSIMD));
        pHeld->ts.pK = &pHeld->k;
        pHeld->range = range;
        pHeld->pl = pl;
        std::copy(rows.e, rows.e + 3, pHeld->e);
        pHeld->nRowT = rows.nRowT;
        pHeld->nRowB = rows.nRowB;
        return;
    }
    if (PlainSpans<kMode>(*ts.pK)) {
        ShadeOwnRows<kMode, kDepth, true>(ps, wrapped, ts, bFlat, range);
    } else {
        ShadeOwnRows<kMode, kDepth, false>(ps, wrapped, ts, bFlat, range);
    }
}

// The rows of a triangle of one colour throughout, its spans shaded in mode kMode.
template <int kMode>
void ShadeFixedRows(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts)
{
    if (ts.bPow2 && !ps.pZ) {
        ShadeWrappedRows<kMode, false>(ps, rows, ts);
    } else if (ts.bPow2 && !ps.bZWrite) {
        ShadeWrappedRows<kMode, true>(ps, rows, ts);
    } else {
        ForEachRow(ps, rows, [&](int y, int x0, int x1, float* at) { ShadeFixedSpan<kMode>(ps, ts, y, x0, x1, at); });
    }
}

extern template void ShadeFixedRows<SHADE_OPAQUE>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
extern template void ShadeFixedRows<SHADE_ADD>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
extern template void ShadeFixedRows<SHADE_ADD565>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
extern template void ShadeFixedRows<SHADE_ADD555>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
extern template void ShadeFixedRows<SHADE_ADD_LIT555>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
extern template void ShadeFixedRows<SHADE_ADD555_BLUE>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
extern template void ShadeFixedRows<SHADE_OPAQUE_LIT555>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
extern template void ShadeFixedRows<SHADE_SHADOW>(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts);
#endif
