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
    const __m128i x = _mm_unpacklo_epi32(_mm_cvtsi32_si128(xa), _mm_cvtsi32_si128(xb));
    const __m128 t = PairTexelsAt(p, y, _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 1, 0, 0)));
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

// Row y of two triangles walked together, the spans a and b with their first texel positions
// (SpanTexels): what a row prepares before the row above it is shaded (TWOSTEPROW).
struct PAIRROW {
    int y;
    WRAPSPAN a, b;
};

// Row y's spans [a0, a1) and [b0, b1) of the triangles of uv, with their first texel positions.
[[gnu::always_inline]] inline PAIRROW PairRow(const UVPAIR& uv, int y, int a0, int a1, int b0, int b1)
{
    PAIRROW p = {y, {a0, a1, 0, 0}, {b0, b1, 0, 0}};
    SpanTexels(uv, y, a0, b0, &p.a, &p.b);
    return p;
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

// Whether the rows of ShadeBesideHeld's two triangles (tsA the held one's) may be shaded by
// ShadeHeldFirst, whatever their spans: either may share a group with the other (PairsMeet), so
// that neither skips a black texel row, the texture is wider than a texel (TEXSPANS::nColumnKeep
// keeps every bit), and a span's last texel position, at most seven steps of v from its first,
// cannot run past what 64 bits hold, a first position being under 2^62 either way (TexelFixed):
// KeepsTexel then needs no test of that.
[[maybe_unused]] static bool MeetsHeldFirst(const TEXSPANS& tsA, const TEXSPANS& tsB)
{
    auto small = [](int64_t nDV) { return nDV > -((int64_t)1 << 59) && nDV < ((int64_t)1 << 59); };
    return PairsMeet(tsA, tsB) && PairsMeet(tsB, tsA) && tsA.nColumnKeep == ~(uint64_t)0 && small(tsA.nDV) &&
           small(tsB.nDV);
}

// What ShadeHeldFirst reads on every row of ShadeBesideHeld's two triangles (A the held one), found
// once for the two: the pixel state's and both triangles' constants, with the column and row steps
// moved up (TEXSPANS::nColumnUp, PIXELSTATE::nTexRowUp). A copy the row loop keeps stays in
// registers or on its stack; read through the pixel state and the constants, each was read again,
// and some worked out again, on every row after the store to the target, which may have written
// anything.
struct MEETWALK {
    const uint8_t* pTex;
    long lTexPitch;
    int64_t nMaskV;
    uint64_t nRowKeep;
    int nRowUp;
    int nColumnUp, nColumnDown;
    int64_t nDVA, nDVB;
    uint64_t nStepUA, nStepUB, nStepVA, nStepVB;
    uint16_t* pTarget;
    long lTargetPitch;
    uint16_t* pZ;
    long lZPitch;
    const SPANSIMD* pK;
    int nMost;  // the most pixels of a row shaded at once: kFewPixels, or 0 where MeetsHeldFirst refused
};

[[maybe_unused]] static MEETWALK MeetWalk(const PIXELSTATE& ps, const TEXSPANS& tsA, const TEXSPANS& tsB)
{
    const int nMost = MeetsHeldFirst(tsA, tsB) ? kFewPixels : 0;
    return MEETWALK{ps.pTex,          ps.lTexPitch,  ps.nTexH - 1,    ps.nTexRowKeep,  ps.nTexRowUp,
                    tsA.nColumnUp,    tsA.nColumnDown, tsA.nDV,       tsB.nDV,         tsA.nColumnStep,
                    tsB.nColumnStep,  tsA.nRowStep,    tsB.nRowStep,  ps.pTarget,      ps.lTargetPitch,
                    ps.pZ,            ps.lZPitch,      tsB.pK,        nMost};
}

// The raw texels of a group whose first kLeft lanes (0 to 8) are left()'s and the rest right()'s,
// as GatherMeetingLanes puts them: past a span the lanes go on along it, which by mask finds a
// texel there too, and their pixels are left as they were.
template <int kLeft, class L, class R>
[[gnu::always_inline]] inline __m128i GatherHeldFirstLanes(L& left, R& right)
{
    int i = 0;
    return GatherLanes<8>([&]() __attribute__((always_inline)) { return i++ < kLeft ? left() : right(); });
}

// GatherHeldFirstLanes of nL left lanes.
template <class L, class R>
[[gnu::always_inline]] inline __m128i GatherHeldFirst(int nL, L& left, R& right)
{
    switch (nL) {
    case 0: return GatherHeldFirstLanes<0>(left, right);
    case 1: return GatherHeldFirstLanes<1>(left, right);
    case 2: return GatherHeldFirstLanes<2>(left, right);
    case 3: return GatherHeldFirstLanes<3>(left, right);
    case 4: return GatherHeldFirstLanes<4>(left, right);
    case 5: return GatherHeldFirstLanes<5>(left, right);
    case 6: return GatherHeldFirstLanes<6>(left, right);
    case 7: return GatherHeldFirstLanes<7>(left, right);
    default: return GatherHeldFirstLanes<8>(left, right);
    }
}

// Spans a (the held triangle's) and b of row y of ShadeBesideHeld's, where the row has one of them
// only or b begins where a ends, and eight pixels or fewer in all: shaded in one group, as
// ShadeWrappedPair or ShadeWrappedSpan shades them, the same texels in the same lanes of the same
// group. Nearly every row of a beam's segment is such, and is shaded without the tests and the
// reading again of constants of the rows that are not. w: MeetWalk of the two, which lets no row
// through where MeetsHeldFirst refused. Whether they were shaded.
template <int kMode, bool kDepth, bool kPlain>
[[gnu::always_inline]] inline bool ShadeHeldFirst(const MEETWALK& w, const WRAPSPAN& a, const WRAPSPAN& b, int y,
                                                  const DEPTHRANGE* pRange)
{
    const int nA = a.x1 - a.x0, nB = b.x1 - b.x0;
    // The row has pixels: a alone where b has none, b alone where a has none.
    int x = a.x0, n = nA + nB, nL = nA;
    if (nB <= 0) {
        n = nA, nL = kFewPixels;
    } else if (nA <= 0) {
        x = b.x0, n = nB, nL = 0;
    } else if (a.x1 != b.x0) {
        return false;
    }
    if (n > w.nMost) {
        return false;
    }
    // KeepsTexel of both at once, each last position having its first's integer part; a span that
    // is not there takes no step.
    const int64_t nLastA = a.nV + (int64_t)(std::max(nA, 1) - 1) * w.nDVA;
    const int64_t nLastB = b.nV + (int64_t)(std::max(nB, 1) - 1) * w.nDVB;
    const bool bKeep = (((uint64_t)(a.nV ^ nLastA) | (uint64_t)(b.nV ^ nLastB)) >> 32) == 0;
    const int nDown = w.nColumnDown;
    uint64_t nAtA = (uint64_t)a.nU << w.nColumnUp;
    uint64_t nAtB = (uint64_t)b.nU << w.nColumnUp;
    __m128i raw;
    if (bKeep) {
        auto row = [&w](int64_t nV) __attribute__((always_inline)) {
            return reinterpret_cast<const uint16_t*>(w.pTex + ((nV >> 32) & w.nMaskV) * w.lTexPitch);
        };
        const uint16_t* pRowA = row(a.nV);
        const uint16_t* pRowB = row(b.nV);
        auto left = [&]() __attribute__((always_inline)) {
            const int t = pRowA[nAtA >> nDown];
            nAtA += w.nStepUA;
            return t;
        };
        auto right = [&]() __attribute__((always_inline)) {
            const int t = pRowB[nAtB >> nDown];
            nAtB += w.nStepUB;
            return t;
        };
        raw = GatherHeldFirst(nL, left, right);
    } else {
        uint64_t nAtVA = (uint64_t)a.nV << w.nRowUp, nAtVB = (uint64_t)b.nV << w.nRowUp;
        auto left = [&]() __attribute__((always_inline)) {
            const int t = reinterpret_cast<const uint16_t*>(w.pTex + ((nAtVA >> 32) & w.nRowKeep))[nAtA >> nDown];
            nAtA += w.nStepUA;
            nAtVA += w.nStepVA;
            return t;
        };
        auto right = [&]() __attribute__((always_inline)) {
            const int t = reinterpret_cast<const uint16_t*>(w.pTex + ((nAtVB >> 32) & w.nRowKeep))[nAtB >> nDown];
            nAtB += w.nStepUB;
            nAtVB += w.nStepVB;
            return t;
        };
        raw = GatherHeldFirst(nL, left, right);
    }
    uint16_t* pD = w.pTarget + (long)y * w.lTargetPitch + x;
    SPANDEPTH depth;
    if (kDepth) {
        depth = SPANDEPTH{w.pZ + (long)y * w.lZPitch + x, pRange, w.lZPitch};
    }
    ShadeGroup<kMode, kDepth, kPlain>(*w.pK, pD, raw, n, x + 8 <= w.lTargetPitch, kDepth ? &depth : nullptr, 0, x);
    return true;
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
    const MEETWALK walk = MeetWalk(ps, held.ts, ts);
    // The walk is copied into the lambda: the row loop keeps a copy of the lambda of its own, and
    // with it one of the walk that no pointer reaches, which stays where the loop put it.
    auto prepare = [&uv](int y, int a0, int a1, int b0, int b1) __attribute__((always_inline)) {
        return PairRow(uv, y, a0, a1, b0, b1);
    };
    auto finish = [&, walk](const PAIRROW& p) __attribute__((always_inline)) {
        const int y = p.y, a0 = p.a.x0, a1 = p.a.x1, b0 = p.b.x0, b1 = p.b.x1;
        WRAPSPAN a = p.a, b = p.b;
        if (ShadeHeldFirst<kMode, kDepth, kPlain>(walk, a, b, y, &range)) {
            return;
        }
        // Copies whose addresses the calls below take: a and b stay in registers on the rows above.
        const WRAPSPAN sa = a, sb = b;
        const bool bA = a1 > a0;
        if (bA && b1 > b0) {
            if (!bMeet || !ShadeWrappedPair<kMode, kDepth>(ps, held.ts, sa, ts, sb, y, &range)) {
                ShadeTwoSpans<kMode, kDepth, kPlain>(ps, held.ts, sa, ts, sb, y, &range);
            }
            return;
        }
        // The one span of the row: its position was found with the other's, which costs no more
        // than finding it alone.
        const WRAPSPAN& one = bA ? sa : sb;
        ShadeWrappedSpan<kMode, kDepth, kPlain>(ps, bA ? held.ts : ts, y, one.x0, one.x1, one.nU, one.nV, &range);
    };
    TWOSTEPROW<decltype(prepare), decltype(finish)> row{prepare, finish};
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
    struct OWNSPAN {
        int y, x0, x1;
        int64_t nU, nV;
        DEPTHRANGE range;  // unless bFlat
    };
    auto prepare = [&](int y, int x0, int x1) __attribute__((always_inline)) {
        OWNSPAN s{y, x0, x1, 0, 0, {}};
        OwnSpanTexel(uv, y, x0, &s.nU, &s.nV);
        if (kDepth && !bFlat) {
            const __m128 vfx = _mm_set1_ps((float)x0 + 0.5f - pl.x0), vfy = _mm_set1_ps((float)y + 0.5f - pl.y0);
            s.range = DepthRangeOf(ps.dwZFunc, DepthToZ16(_mm_cvtss_f32(GroupAt(pl, ATTR_Z, vfx, vfy))));
        }
        return s;
    };
    auto finish = [&](const OWNSPAN& s) __attribute__((always_inline)) {
        const DEPTHRANGE* pRange = kDepth && !bFlat ? &s.range : &range;
        if (kDepth && !bFlat && pRange->bNone) {
            return;
        }
        ShadeWrappedSpan<kMode, kDepth, kPlain>(ps, ts, s.y, s.x0, s.x1, s.nU, s.nV, pRange);
    };
    ForEachRow(ps, wrapped, TWOSTEPROW<decltype(prepare), decltype(finish)>{prepare, finish});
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

// A sprite's quad drawn as a fan of two triangles whose v is the same along every row (upright,
// scaled, not turned) shares its rows between them: each row is one triangle's span and the other's
// beside it. A burst's sparks are such quads by the thousand a second, each a few pixels of picture
// in a texture 32 texels square: walked apart, every span found its edges, texel position and
// non-black part and shaded a short group of its own, which cost several times its pixels. Walked
// together (ShadeUprightPair), a row's two spans share the edge steps and the texel positions and
// are shaded as one run, a group across the seam taking its first lanes from the left span's
// texels and the rest from the right one's.

// Spans a and b of a row of ShadeUprightPair's that do not lie side by side (near a quad's
// corners, or where clipping split a triangle) or whose texel row is black, each shaded on its own,
// a's first.
template <int kMode, bool kPlain>
[[gnu::noinline]] static void ShadeSpansApart(const PIXELSTATE& ps, const TEXSPANS& tsA, const WRAPSPAN& a,
                                              const TEXSPANS& tsB, const WRAPSPAN& b, int y)
{
    if (a.x1 > a.x0) {
        ShadeWrappedSpan<kMode, false, kPlain>(ps, tsA, y, a.x0, a.x1, a.nU, a.nV, nullptr);
    }
    if (b.x1 > b.x0) {
        ShadeWrappedSpan<kMode, false, kPlain>(ps, tsB, y, b.x0, b.x1, b.nU, b.nV, nullptr);
    }
}

// The rows of the triangle h keeps, of ShadeUprightPair's, shaded alone (HELDSPANS::pfnShade).
template <int kMode>
[[gnu::noinline]] static void ShadeHeldUpright(const PIXELSTATE& ps, HELDSPANS& h)
{
    h.bWaiting = false;
    ROWS rows = HeldRows(h);
    rows.bBlackEndsSkip = true;
    if (PlainSpans<kMode>(h.k)) {
        ShadeOwnRows<kMode, false, true>(ps, rows, h.ts, false, DEPTHRANGE{});
    } else {
        ShadeOwnRows<kMode, false, false>(ps, rows, h.ts, false, DEPTHRANGE{});
    }
}

// The rows of a triangle of ShadeWrappedRows<kMode, false> (wrapped, ts) shaded beside those of
// the upright one held before it, of the same constants: each pixel from the texel its own span's
// walk finds, by the same sums from the same first position as ShadeWrappedSpan. A run is not
// narrowed to its texel row's non-black part: a pixel outside it has a black texel, which leaves
// it as it was (TEXSPANS::bBounds), and a sprite's rows are mostly picture, so looking for the part
// cost the sparks and the smoke more than the groups it left out.
template <int kMode, bool kPlain>
static void ShadeUprightPair(const PIXELSTATE& ps, const ROWS& wrapped, const TEXSPANS& ts, HELDSPANS& held)
{
    held.bWaiting = false;
    const TEXSPANS& tsA = held.ts;
    ROWS ra = HeldRows(held), rb = wrapped;
    ra.bBlackEndsSkip = rb.bBlackEndsSkip = true;
    ra.pEnds = rb.pEnds;
    DropBlackEndRows(ps, &ra);
    DropBlackEndRows(ps, &rb);
    ROWPIECE pa[3], pb[3];
    const int nA = RowPieces(ra, pa);
    const int nB = RowPieces(rb, pb);
    const UVPAIR uv = PairUV(held.pl, *wrapped.pPlanes, _mm_setr_ps(ps.fTexW, ps.fTexH, 0.0f, 0.0f));
    const SPANSIMD& k = *ts.pK;
    const int nDown = ts.nColumnDown;
    const uint64_t nStepA = tsA.nColumnStep, nStepB = ts.nColumnStep;
    const int nUp = ts.nColumnUp;
    const uint64_t nKeep = ts.nColumnKeep;
    const int64_t nMaskV = ps.nTexH - 1;
    auto prepare = [&uv](int y, int a0, int a1, int b0, int b1) __attribute__((always_inline)) {
        return PairRow(uv, y, a0, a1, b0, b1);
    };
    auto finish = [&](const PAIRROW& p) __attribute__((always_inline)) {
        const int y = p.y, a0 = p.a.x0, a1 = p.a.x1, b0 = p.b.x0, b1 = p.b.x1;
        const WRAPSPAN& a = p.a;
        const WRAPSPAN& b = p.b;
        if (a1 <= a0 || b1 <= b0 || (a1 != b0 && b1 != a0)) {
            ShadeSpansApart<kMode, kPlain>(ps, tsA, a, ts, b, y);
            return;
        }
        const bool bAFirst = a1 == b0;
        const int tyA = (int)((a.nV >> 32) & nMaskV), tyB = (int)((b.nV >> 32) & nMaskV);
        if (ps.pBounds->IsRowBlack(tyA) || ps.pBounds->IsRowBlack(tyB)) {
            ShadeSpansApart<kMode, kPlain>(ps, tsA, a, ts, b, y);
            return;
        }
        const WRAPSPAN& l = bAFirst ? a : b;
        const WRAPSPAN& r = bAFirst ? b : a;
        const uint64_t nStepL = bAFirst ? nStepA : nStepB, nStepR = bAFirst ? nStepB : nStepA;
        auto texRow = [&ps](int ty) { return reinterpret_cast<const uint16_t*>(ps.pTex + ty * ps.lTexPitch); };
        const uint16_t* pRowL = texRow(bAFirst ? tyA : tyB);
        const uint16_t* pRowR = texRow(bAFirst ? tyB : tyA);
        // The left span's pixels, up to the seam, take their texels from its walk; the rest, and
        // the lanes of the last group past the run (not written), from the right one's.
        const int x = l.x0, nSeam = l.x1, n = r.x1 - x;
        uint64_t nAtL = ((uint64_t)l.nU << nUp) & nKeep;
        uint64_t nAtR = ((uint64_t)r.nU << nUp) & nKeep;
        auto left = [&]() __attribute__((always_inline)) {
            const int t = pRowL[nAtL >> nDown];
            nAtL += nStepL;
            return t;
        };
        auto right = [&]() __attribute__((always_inline)) {
            const int t = pRowR[nAtR >> nDown];
            nAtR += nStepR;
            return t;
        };
        uint16_t* pD = ps.pTarget + (long)y * ps.lTargetPitch + x;
        const long lPitch = ps.lTargetPitch;
        // The group from pixel i on, its lanes in order: each walk steps once a lane it gives.
        auto gather = [&](int i) __attribute__((always_inline)) {
            const int nL = nSeam - (x + i);
            return nL >= 8 ? GatherLanes<8>(left) : nL <= 0 ? GatherLanes<8>(right) : GatherHeldFirst(nL, left, right);
        };
        int i = 0;
        for (; i + 8 < n; i += 8) {
            ShadeGroup<kMode, false, kPlain>(k, pD + i, gather(i), 8, true);
        }
        ShadeGroup<kMode, false, kPlain>(k, pD + i, gather(i), n - i, x + i + 8 <= lPitch);
    };
    TWOSTEPROW<decltype(prepare), decltype(finish)> row{prepare, finish};
    auto once = [&row](int y, int a0, int a1, int b0, int b1) __attribute__((noinline)) { row(y, a0, a1, b0, b1); };
    ForEachRowOfTwo(ps, pa, nA, pb, nB, row, once);
}

// Keeps the triangle of rows and ts back in *pHeld, shaded by pfnShade unless the next one is
// shaded beside it.
[[maybe_unused]] static void HoldTriangle(const ROWS& rows, const TEXSPANS& ts, DEPTHRANGE range,
                                          void (*pfnShade)(const PIXELSTATE&, HELDSPANS&), HELDSPANS* pHeld)
{
    pHeld->bHold = false;
    pHeld->bWaiting = true;
    pHeld->pfnShade = pfnShade;
    pHeld->ts = ts;
    std::memcpy(&pHeld->k, ts.pK, sizeof(SPANSIMD));
    pHeld->ts.pK = &pHeld->k;
    pHeld->range = range;
    pHeld->pl = *rows.pPlanes;
    std::copy(rows.e, rows.e + 3, pHeld->e);
    pHeld->nRowT = rows.nRowT;
    pHeld->nRowB = rows.nRowB;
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
    // A sprite's quad (see ShadeUprightPair). One that takes a texel a pixel along its rows reads
    // eight at once where it keeps inside the texture, walked alone, which a run across the seam
    // could not.
    const bool bUpright = !kDepth && pHeld && wrapped.bBlackEndsSkip && !ts.bUnitU;
    if (bUpright && pHeld->bWaiting && pHeld->pfnShade == &ShadeHeldUpright<kMode> &&
        std::memcmp(&pHeld->k, ts.pK, sizeof(SPANSIMD)) == 0) {
        if (PlainSpans<kMode>(*ts.pK)) {
            ShadeUprightPair<kMode, true>(ps, wrapped, ts, *pHeld);
        } else {
            ShadeUprightPair<kMode, false>(ps, wrapped, ts, *pHeld);
        }
        return;
    }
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
    if (bUpright && pHeld->bHold) {
        HoldTriangle(rows, ts, range, &ShadeHeldUpright<kMode>, pHeld);
        return;
    }
    // Only a triangle whose spans are all short enough to share a group with the next one's is
    // worth keeping back.
    auto narrow = [&rows] {
        const EDGE* e = rows.e;
        return std::max({e[0].ax, e[1].ax, e[2].ax}) - std::min({e[0].ax, e[1].ax, e[2].ax}) <
               (int64_t)kFewPixels * kSubPixel;
    };
    if (bPairs && pHeld->bHold && narrow()) {
        HoldTriangle(rows, ts, range, &ShadeHeld<kMode, kDepth>, pHeld);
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
