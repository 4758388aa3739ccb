// How a triangle's pixels are found row by row: its attribute planes, its edges stepped from one
// row to the next, and each row's span handed to what shades it. The rasteriser and the files that
// shade one mode's rows each (rows/) share it.
#pragma once
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d/PixelOps.h"
#include "platform/d3d/Rasterizer.h"

// The functions here are static, each file's own, as they were while the rasteriser was one file:
// the compiler inlines a function only its own file calls, and called once, whatever its size, and
// the row loops' speed hangs on what is inlined into them (the same code shared between files cost
// the boss deaths' grey rows a twentieth more instructions).
constexpr int kSubPixel = 256;
constexpr int kHalfPixel = kSubPixel / 2;

// Attribute planes of one triangle: value = base + dx * (x - x0) + dy * (y - y0).
// The arrays run on to a whole number of four-float groups (the rest 0), for RowStart.
constexpr int kPlaneWidth = (ATTR_COUNT + 3) / 4 * 4;

struct PLANES {
    float x0, y0;
    float base[kPlaneWidth];
    float dx[kPlaneWidth];
    float dy[kPlaneWidth];
};

// Bit g of a group mask stands for attributes 4g to 4g + 3.
constexpr unsigned kAllGroups = (1u << (kPlaneWidth / 4)) - 1;
static_assert(ATTR_U / 4 == ATTR_V / 4, "the texture coordinates share a group");

#if defined(__SSE2__)
// Attributes i to i + 3 at offset (fx, fy) from the planes' origin, as RowStart finds them.
[[gnu::always_inline]] inline __m128 GroupAt(const PLANES& pl, int i, __m128 vfx, __m128 vfy)
{
    const __m128 vx = _mm_mul_ps(_mm_loadu_ps(pl.dx + i), vfx);
    const __m128 vy = _mm_mul_ps(_mm_loadu_ps(pl.dy + i), vfy);
    return _mm_add_ps(_mm_add_ps(_mm_loadu_ps(pl.base + i), vx), vy);
}
#endif

// The attributes at offset (fx, fy) from the planes' origin: base + dx * fx + dy * fy, each in
// that order, four at a time where SSE is there (the same float operations either way); only the
// groups of nGroups where SSE is there.
[[gnu::always_inline]] inline void RowStart(const PLANES& pl, float fx, float fy, float* at, unsigned nGroups)
{
#if defined(__SSE2__)
    static_assert(kPlaneWidth == 12, "three groups");
    // Rows whose spans find what they read themselves (a grey's red, a texture's coordinates) read
    // no group: the loops that walk them then spend nothing here on the row's offsets.
    if (nGroups == 0) {
        return;
    }
    const __m128 vfx = _mm_set1_ps(fx), vfy = _mm_set1_ps(fy);
    auto group = [&](int i) { _mm_storeu_ps(at + i, GroupAt(pl, i, vfx, vfy)); };
    if (nGroups & 1) {
        group(0);
    }
    if (nGroups & 2) {
        group(4);
    }
    if (nGroups & 4) {
        group(8);
    }
#else
    (void)nGroups;
    for (int i = 0; i < ATTR_COUNT; i++) {
        at[i] = pl.base[i] + pl.dx[i] * fx + pl.dy[i] * fy;
    }
#endif
}

// v in texels at row y of a triangle whose v does not change along rows, before TexelFixed.
// The span computes v as base + dx * fx + dy * fy; with dx 0 the middle term is a zero, which
// leaves the sum as it is, whatever the span's first pixel.
[[maybe_unused]] static float RowTexels(const PIXELSTATE& ps, const PLANES& pl, int64_t y)
{
    const float fy = (float)y + 0.5f - pl.y0;
    return (pl.base[ATTR_V] + pl.dy[ATTR_V] * fy) * ps.fTexH;
}

// Whether the texel row of row y of such a triangle is all black.
[[maybe_unused]] static bool IsBlackRow(const PIXELSTATE& ps, const PLANES& pl, int64_t y)
{
    return IsBlackTexelRow(ps, TexelFixed(RowTexels(ps, pl, y)));
}

// One edge as an integer function of the pixel centre; Test(x) tells whether a centre is inside.
struct EDGE {
    int64_t dx, dy, ax, ay;
    int64_t nBias;  // 0 when the edge owns the pixels on it, else 1
};

[[maybe_unused]] static EDGE MakeEdge(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    EDGE e;
    e.dx = bx - ax;
    e.dy = by - ay;
    e.ax = ax;
    e.ay = ay;
    const bool bOwned = (e.dy < 0) || (e.dy == 0 && e.dx > 0);  // left edge, or top edge
    e.nBias = bOwned ? 0 : 1;
    return e;
}

// An edge's limit on the rows of a triangle. The limit is floor(m / P) for a numerator m that grows
// by the same amount from one row to the next, so it is kept as quotient and remainder and stepped
// row by row: one division per edge and triangle instead of one per edge and row, the same limits.
struct EDGESTEP {
    int64_t A = 0;       // -dy; 0 for a level edge, which limits no column
    int64_t P = 1;       // kSubPixel * |A|
    int64_t q = 0;       // floor(m / P)
    int64_t r = 0;       // m - q * P, in [0, P)
    int64_t nStepQ = 0;  // the row's growth of m, as quotient and remainder by P
    int64_t nStepR = 0;
};

[[maybe_unused]] static EDGESTEP StartEdge(const EDGE& e, int64_t yc)
{
    EDGESTEP s;
    s.A = -e.dy;
    if (s.A == 0) {
        return s;
    }
    // m is minus the numerator of the pixel-centre test's division: the inside columns begin at
    // -floor(m / P) on an edge going up and end at floor(m / P) on one going down.
    const int64_t K = e.dx * (yc - e.ay) + e.dy * e.ax;
    const int64_t m = K + (int64_t)kHalfPixel * s.A - e.nBias;
    s.P = (int64_t)kSubPixel * (s.A > 0 ? s.A : -s.A);
    s.q = FloorDiv(m, s.P);
    s.r = m - s.q * s.P;
    const int64_t nStep = e.dx * kSubPixel;
    s.nStepQ = FloorDiv(nStep, s.P);
    s.nStepR = nStep - s.nStepQ * s.P;
    return s;
}

// Without a branch: whether the remainder carries is as good as random from row to row.
[[maybe_unused]] static void StepEdge(EDGESTEP* s)
{
    const int64_t r = s->r + s->nStepR;
    const int64_t nCarry = r >= s->P ? 1 : 0;
    s->q += s->nStepQ + nCarry;
    s->r = r - (s->P & -nCarry);
}

// A triangle of a strip kept back (see DrawPrimitives) to be shaded beside the next, whose rows it
// shares: a laser segment's two triangles each give a row two or three pixels, and the rows of
// both walked at once, both spans of a row shaded as one group of eight and their texture
// coordinates found at once, cost less than each on its own. Each span is shaded no later than
// the first other span of its row: a pixel of two spans is written in their triangles' order.
struct HELDSPANS {
    bool bHold = false;     // the next triangle that ShadeWrappedRows shades is kept here
    bool bWaiting = false;  // a triangle is kept, and shaded alone by pfnShade
    void (*pfnShade)(const PIXELSTATE&, HELDSPANS&) = nullptr;
#if defined(__SSE2__)
    TEXSPANS ts = {};   // its triangle's, pointing to k
    SPANSIMD k = {};    // a copy: the next triangle may make the draw's constants again
    DEPTHRANGE range = {};
#endif
    PLANES pl = {};     // its triangle's, which give a span's texture coordinates
    EDGE e[3] = {};     // its edges
    int64_t nRowT = 0;  // its rows, before any level edge cuts them
    int64_t nRowB = -1;
};

// Shades the triangle p keeps, if any: before any other span of its rows is, and at the end of a pair.
[[maybe_unused]] static void ShadeHeldSpans(const PIXELSTATE& ps, HELDSPANS* p)
{
    if (p && p->bWaiting) {
        p->pfnShade(ps, *p);
    }
}

// A triangle's rows [nRowT, nRowB] and what cuts them.
struct ROWS {
    const EDGE* e;  // three
    const PLANES* pPlanes;
    int64_t nRowT, nRowB;
    bool bBlackRowsSkip;  // v is the same along a row: rows whose texels are all black add nothing
    unsigned nGroups = kAllGroups;  // the attribute groups the spans read
    bool bBlackEndsSkip = false;  // so are those at the top and the bottom, looked at before any edge
    BLACKENDS* pEnds = nullptr;   // what the draw's triangle before found of those, if any
    HELDSPANS* pHeld = nullptr;  // a triangle kept back before, shaded before any of these
};

// How many texel rows after texel row index i, going by nDir (1 or -1), lie outside the bounds'
// rectangle on the same side of it, without going round or past the texture's edge: all black.
[[maybe_unused]] static int64_t BlackRowsPast(const PIXELSTATE& ps, int64_t i, int64_t nDir)
{
    const int nH = ps.nTexH;
    if (!ps.bWrapV && (i < 0 || i >= nH)) {
        return 0;
    }
    const int ty = WrapTexel(i * ((int64_t)1 << 32), nH, ps.bWrapV);
    const int nTop = ps.pBounds->Top(), nBottom = ps.pBounds->Bottom();
    if (ty >= nBottom) {
        return nDir > 0 ? nH - 1 - ty : ty - nBottom;
    }
    if (ty < nTop) {
        return nDir > 0 ? nTop - 1 - ty : ty;
    }
    return 0;
}

// How many of the nCount rows from y0 on, going by nStep (1 or -1), have black texel rows one
// after another from the first, as IsBlackRow finds them (see DropBlackEndRows).
[[maybe_unused]] static int64_t BlackRowsFrom(const PIXELSTATE& ps, const PLANES& pl, int64_t y0, int64_t nStep, int64_t nCount)
{
    auto rowByRow = [&] {
        int64_t n = 0;
        while (n < nCount && IsBlackRow(ps, pl, y0 + nStep * n)) {
            n++;
        }
        return n;
    };
    const int64_t yLast = y0 + nStep * (nCount - 1);
    const float f0 = RowTexels(ps, pl, y0), fLast = RowTexels(ps, pl, yLast);
    if (!(std::fabs(f0) < 1.0e9f && std::fabs(fLast) < 1.0e9f)) {
        return rowByRow();
    }
    // Each step of the sum is rounded the same way, so v moves one way only from row to row, and
    // TexelFixed keeps its order inside +-1e9: the texel index does too, from i0 to iLast.
    const int64_t i0 = TexelFixed(f0) >> 32, iLast = TexelFixed(fLast) >> 32;
    auto black = [&](int64_t i) { return IsBlackTexelRow(ps, i * ((int64_t)1 << 32)); };
    if (!black(i0)) {
        return 0;
    }
    // The black texel rows from i0 on towards iLast, as far as iEnd; a run longer than the
    // texture goes round it or along a clamped edge, which rows one by one settle.
    const int64_t nDir = iLast > i0 ? 1 : -1;
    int64_t iEnd = i0;
    while (iEnd != iLast) {
        // Rows outside the bounds' rectangle are black: those are passed at once, as far as iLast.
        const int64_t nRun = std::min(BlackRowsPast(ps, iEnd, nDir), (iLast - iEnd) * nDir);
        if (nRun > 0) {
            iEnd += nRun * nDir;
        } else if (black(iEnd + nDir)) {
            iEnd += nDir;
        } else {
            break;
        }
        if ((iEnd - i0) * nDir > ps.nTexH) {
            return rowByRow();
        }
    }
    if (iEnd == iLast) {
        return nCount;
    }
    // The rows whose index lies in [i0, iEnd] come first; the last of them is found by halves.
    auto inside = [&](int64_t k) {
        const int64_t i = TexelFixed(RowTexels(ps, pl, y0 + nStep * k)) >> 32;
        return nDir > 0 ? i <= iEnd : i >= iEnd;
    };
    int64_t nIn = 0, nOut = nCount - 1;  // inside(nIn), !inside(nOut)
    // v moves by about as much from each row to the next, so the last of them is most often the
    // row before the straight line from the first row's v to the last one's reaches the end of
    // texel row iEnd: two looks there settle it, the halves whatever they leave.
    const double fEnd = (double)(nDir > 0 ? iEnd + 1 : iEnd), fSpan = (double)fLast - (double)f0;
    const double fGuess = fSpan != 0.0 ? (fEnd - (double)f0) / fSpan * (double)nOut : -1.0;
    if (fGuess > 0.0 && fGuess < (double)nOut) {
        const int64_t k = (int64_t)fGuess;
        if (!inside(k)) {
            nOut = k;
        } else {
            nIn = k;
            if (!inside(k + 1)) {
                nOut = k + 1;
            }
        }
    }
    while (nOut - nIn > 1) {
        const int64_t k = nIn + (nOut - nIn) / 2;
        (inside(k) ? nIn : nOut) = k;
    }
    return nIn + 1;
}

// Drops the rows at the top and the bottom whose texel rows are all black (bBlackEndsSkip): a
// sprite's picture seldom fills its texture, whose black rows would each cost an edge step and a
// look at the texture. Only a few rows' v are found for them, as their spans would find them.
// A quad's two triangles share their first corner, where their planes start, and mostly their rows
// and the v of every row (the same float bits, by the same sums): the second finds its rows among
// what the first found (pEnds), within a draw, whose texture stays.
[[maybe_unused]] static void DropBlackEndRows(const PIXELSTATE& ps, ROWS* pRows)
{
    const PLANES& pl = *pRows->pPlanes;
    if (pRows->nRowT > pRows->nRowB) {
        return;
    }
    BLACKENDS* p = pRows->pEnds;
    const uint32_t nBaseV = std::bit_cast<uint32_t>(pl.base[ATTR_V]), nDyV = std::bit_cast<uint32_t>(pl.dy[ATTR_V]);
    const uint32_t nY0 = std::bit_cast<uint32_t>(pl.y0);
    if (p && p->bKnown && p->nBaseV == nBaseV && p->nDyV == nDyV && p->nY0 == nY0 && p->nRowT == pRows->nRowT &&
        p->nRowB == pRows->nRowB) {
        pRows->nRowT = p->nKeptT;
        pRows->nRowB = p->nKeptB;
        return;
    }
    const int64_t nRowT = pRows->nRowT, nRowB = pRows->nRowB;
    pRows->nRowT += BlackRowsFrom(ps, pl, pRows->nRowT, 1, pRows->nRowB - pRows->nRowT + 1);
    if (pRows->nRowT < pRows->nRowB) {
        pRows->nRowB -= BlackRowsFrom(ps, pl, pRows->nRowB, -1, pRows->nRowB - pRows->nRowT);
    }
    if (p) {
        *p = BLACKENDS{true, nBaseV, nDyV, nY0, nRowT, nRowB, pRows->nRowT, pRows->nRowB};
    }
}

// A level edge limits no column: a row centre is inside it when dx * (yc - ay) >= its bias, which
// for a top edge (going right, owning its pixels) is yc >= ay and for a bottom edge yc < ay. So it
// only narrows the rows.
[[maybe_unused]] static void CutRowsByLevelEdge(const EDGE& e, int64_t* pRowT, int64_t* pRowB)
{
    if (e.dx > 0) {
        *pRowT = std::max(*pRowT, CeilDiv(e.ay - kHalfPixel, kSubPixel));
    } else {
        *pRowB = std::min(*pRowB, FloorDiv(e.ay - kHalfPixel - 1, kSubPixel));
    }
}

// The span of row y, its columns [nL, nR], and what is to be done for it: shade(y, x0, x1, at)
// with at the attributes at its first pixel's centre, unless it is empty or a row whose texels are
// all black.
template <class F>
[[gnu::always_inline]] inline void ShadeRow(const PIXELSTATE& ps, const ROWS& rows, int64_t y, int64_t nL, int64_t nR,
                                            F& shade)
{
    const PLANES& pl = *rows.pPlanes;
    if (nL > nR || (rows.bBlackRowsSkip && IsBlackRow(ps, pl, y))) {
        return;
    }
    float at[kPlaneWidth];
    RowStart(pl, (float)nL + 0.5f - pl.x0, (float)y + 0.5f - pl.y0, at, rows.nGroups);
    shade((int)y, (int)nL, (int)nR + 1, at);
}

#if defined(__SSE2__)
// The steps of a left and a right edge (lanes 0 and 1) in 32 bits, four lanes at once: StepEdge
// for both in a few instructions, where their limits and remainders hold in 32 bits on every row.
struct EDGEPAIR {
    __m128i q, r, nStepQ, nStepR, P;
    __m128i nTop;  // P - 1, the largest remainder: one compare then finds where it carries
};

// Whether StepEdge keeps s within 32 bits for nRows rows: the quotient moves by at most its step
// and one a row, and the remainder stays below P, where adding a step below P keeps it.
[[maybe_unused]] static bool FitsInt32(const EDGESTEP& s, int64_t nRows)
{
    constexpr int64_t kMax = (int64_t)1 << 30;
    const int64_t nStep = s.nStepQ < 0 ? -s.nStepQ : s.nStepQ;
    return s.P <= kMax && s.q > -kMax && s.q < kMax && nStep < kMax && (s.q < 0 ? -s.q : s.q) + nRows * (nStep + 1) < kMax;
}

[[maybe_unused]] static EDGEPAIR PairEdges(const EDGESTEP& l, const EDGESTEP& r)
{
    return EDGEPAIR{_mm_setr_epi32((int)l.q, (int)r.q, 0, 0), _mm_setr_epi32((int)l.r, (int)r.r, 0, 0),
                    _mm_setr_epi32((int)l.nStepQ, (int)r.nStepQ, 0, 0), _mm_setr_epi32((int)l.nStepR, (int)r.nStepR, 0, 0),
                    _mm_setr_epi32((int)l.P, (int)r.P, 1, 1), _mm_setr_epi32((int)l.P - 1, (int)r.P - 1, 0, 0)};
}

// StepEdge of both edges.
[[gnu::always_inline]] inline void StepEdges(EDGEPAIR* e)
{
    const __m128i r = _mm_add_epi32(e->r, e->nStepR);
    const __m128i carry = _mm_cmpgt_epi32(r, e->nTop);  // all ones where r >= P
    e->q = _mm_sub_epi32(_mm_add_epi32(e->q, e->nStepQ), carry);
    e->r = _mm_sub_epi32(r, _mm_and_si128(e->P, carry));
}
#endif

// A row's shading in two steps, for a triangle whose spans read no attribute group (ROWS::nGroups
// 0), or for two triangles' rows: Prepare(y, x0, x1), or Prepare(y, a0, a1, b0, b1), finds what the
// row's spans need from their position alone (their texel positions); Finish(what) shades them.
// Called as one, it is shade of ForEachRowOf or of ForEachRowOfTwo.
template <class P, class S>
struct TWOSTEPROW {
    P prepare;
    S finish;
    template <class... A>
    [[gnu::always_inline]] auto Prepare(A... a)
    {
        return prepare(a...);
    }
    template <class T>
    [[gnu::always_inline]] void Finish(const T& what) { finish(what); }
    [[gnu::always_inline]] void operator()(int y, int x0, int x1, float*) { finish(prepare(y, x0, x1)); }
    // A row of two triangles' (ForEachRowOfTwo): Prepare(y, a0, a1, b0, b1) for both spans.
    [[gnu::always_inline]] void operator()(int y, int a0, int a1, int b0, int b1) { finish(prepare(y, a0, a1, b0, b1)); }
};

#if defined(__SSE2__)
// Rows [nRowT, nRowB] of ForEachRowOf's edges e for a shade of two steps (TWOSTEPROW), each row's
// span prepared before the row above it is finished. A turned beam's spans are a few pixels each:
// what a span costs is mostly the chain from its edges to its texel position, through float sums
// and conversions, and on to its texels, which a span shaded whole began only once the span before
// it had been issued; prepared a row ahead, the next chain runs while this row is shaded. The
// rows are still shaded in order, each as it was.
template <class F>
[[gnu::always_inline]] inline void ShadeRowsAhead(const PIXELSTATE& ps, const ROWS& rows, int64_t nRowT, int64_t nRowB,
                                                  EDGEPAIR e, F& shade)
{
    decltype(shade.Prepare(0, 0, 0)) ahead{};
    bool bAhead = false;
    for (int64_t y = nRowT; y <= nRowB; y++) {
        const int nL = std::max(ps.nClipL, -_mm_cvtsi128_si32(e.q));
        const int nR = std::min(ps.nClipR - 1, _mm_cvtsi128_si32(_mm_srli_si128(e.q, 4)));
        StepEdges(&e);
        if (nL > nR || (rows.bBlackRowsSkip && IsBlackRow(ps, *rows.pPlanes, y))) {
            continue;
        }
        const auto next = shade.Prepare((int)y, nL, nR + 1);
        if (bAhead) {
            shade.Finish(ahead);
        }
        ahead = next;
        bAhead = true;
    }
    if (bAhead) {
        shade.Finish(ahead);
    }
}
#endif

// Calls shade(y, x0, x1, at) for the span [x0, x1) of each of rows [nRowT, nRowB] with pixels in
// it, at holding the attributes at its first pixel's centre: st[0, kLeft) are the edges that limit
// the columns on the left, the next kRight those on the right (known in number, the steps stay in
// registers). Rows whose edges' steps need 64 bits (a triangle thousands of pixels tall or wide)
// are shaded by once, which is shade called out of line: the span's body, large for the common
// set-ups, is compiled into the one loop that shades nearly every row, and once more in once.
template <int kLeft, int kRight, class F, class G>
static void ForEachRowOf(const PIXELSTATE& ps, const ROWS& rows, int64_t nRowT, int64_t nRowB, const EDGESTEP* pSt, F shade,
                  G once)
{
#if defined(__SSE2__)
    if (kLeft == 1 && kRight == 1 && FitsInt32(pSt[0], nRowB - nRowT + 1) && FitsInt32(pSt[1], nRowB - nRowT + 1)) {
        EDGEPAIR e = PairEdges(pSt[0], pSt[1]);
        if constexpr (requires { shade.Prepare(0, 0, 0); }) {
            ShadeRowsAhead(ps, rows, nRowT, nRowB, e, shade);
            return;
        }
        for (int64_t y = nRowT; y <= nRowB; y++) {
            const int nL = std::max(ps.nClipL, -_mm_cvtsi128_si32(e.q));
            const int nR = std::min(ps.nClipR - 1, _mm_cvtsi128_si32(_mm_srli_si128(e.q, 4)));
            StepEdges(&e);
            ShadeRow(ps, rows, y, nL, nR, shade);
        }
        return;
    }
#endif
    EDGESTEP st[kLeft + kRight];
    std::copy(pSt, pSt + kLeft + kRight, st);
    for (int64_t y = nRowT; y <= nRowB; y++) {
        int64_t nL = ps.nClipL, nR = ps.nClipR - 1;
        for (int i = 0; i < kLeft; i++) {
            nL = std::max(nL, -st[i].q);
            StepEdge(&st[i]);
        }
        for (int i = kLeft; i < kLeft + kRight; i++) {
            nR = std::min(nR, st[i].q);
            StepEdge(&st[i]);
        }
        ShadeRow(ps, rows, y, nL, nR, once);
    }
}

// Rows [nRowT, nRowB] of ForEachRowOf, the edges in the order given (the left ones first) started
// at the first of them.
template <int kLeft, int kRight, class F, class G>
static void RowsBetween(const PIXELSTATE& ps, const ROWS& rows, int64_t nRowT, int64_t nRowB, const EDGE* const* ppEdge, F shade,
                 G once)
{
    nRowT = std::max(nRowT, rows.nRowT);
    nRowB = std::min(nRowB, rows.nRowB);
    if (nRowT > nRowB) {
        return;
    }
    EDGESTEP st[kLeft + kRight];
    for (int i = 0; i < kLeft + kRight; i++) {
        st[i] = StartEdge(*ppEdge[i], nRowT * kSubPixel + kHalfPixel);
    }
    ForEachRowOf<kLeft, kRight>(ps, rows, nRowT, nRowB, st, shade, once);
}

// A run of a triangle's rows whose columns the same edges limit: pEdge[0, nLeft) on the left, the
// next nRight on the right.
struct ROWPIECE {
    int64_t nRowT, nRowB;
    const EDGE* pEdge[3];
    int nLeft, nRight;
};

// Calls piece(nRowT, nRowB, ppEdge, nLeft, nRight) for each run of a triangle's rows, from the top
// (at most three): rows [nRowT, nRowB] within those of *pRows, whose columns the edges ppEdge[0,
// nLeft) limit on the left and the next nRight on the right. An edge going up limits the columns
// on the left, one going down on the right; a level edge only narrows the rows (those of *pRows).
// Of two edges on one side the upper one alone limits the rows whose centres lie above the vertex
// they share and the lower one those below it: the other's line runs outside the triangle there
// (on the row of the vertex itself both are looked at).
template <class F>
[[gnu::always_inline]] inline void ForEachPiece(ROWS* pRows, F piece)
{
    const EDGE* e = pRows->e;
    const EDGE* pLeft[2] = {};
    const EDGE* pRight[2] = {};
    int nLeft = 0, nRight = 0;
    for (int i = 0; i < 3; i++) {
        if (e[i].dy == 0) {
            CutRowsByLevelEdge(e[i], &pRows->nRowT, &pRows->nRowB);
        } else if (e[i].dy < 0) {
            pLeft[nLeft++] = &e[i];
        } else {
            pRight[nRight++] = &e[i];
        }
    }
    if (pRows->nRowT > pRows->nRowB) {
        return;
    }
    // A triangle of some area has an edge going up and one going down, and at most one level edge.
    if (nLeft == 1 && nRight == 1) {
        const EDGE* pEdges[2] = {pLeft[0], pRight[0]};
        piece(pRows->nRowT, pRows->nRowB, pEdges, 1, 1);
        return;
    }
    const EDGE** pPair = nLeft == 2 ? pLeft : pRight;
    const EDGE* pOne = nLeft == 2 ? pRight[0] : pLeft[0];
    auto top = [](const EDGE* p) { return std::min(p->ay, p->ay + p->dy); };
    const EDGE* pUpper = top(pPair[0]) < top(pPair[1]) ? pPair[0] : pPair[1];
    const EDGE* pLower = pUpper == pPair[0] ? pPair[1] : pPair[0];
    const int64_t yMid = std::max(pUpper->ay, pUpper->ay + pUpper->dy);
    const int64_t nAbove = FloorDiv(yMid - kHalfPixel - 1, kSubPixel);  // the last row centred above it
    const int64_t nBelow = FloorDiv(yMid - kHalfPixel, kSubPixel) + 1;  // the first row centred below it
    const EDGE* pUpperPair[2] = {nLeft == 2 ? pUpper : pOne, nLeft == 2 ? pOne : pUpper};
    const EDGE* pLowerPair[2] = {nLeft == 2 ? pLower : pOne, nLeft == 2 ? pOne : pLower};
    piece(pRows->nRowT, nAbove, pUpperPair, 1, 1);
    if (nBelow - nAbove == 2) {
        const EDGE* pAll[3] = {pLeft[0], nLeft == 2 ? pLeft[1] : pRight[0], pRight[nRight - 1]};
        piece(nAbove + 1, nAbove + 1, pAll, nLeft, nRight);
    }
    piece(nBelow, pRows->nRowB, pLowerPair, 1, 1);
}

// The runs of ForEachPiece that have rows, into pPieces (room for three); how many.
[[maybe_unused]] static int RowPieces(ROWS rows, ROWPIECE* pPieces)
{
    int n = 0;
    ForEachPiece(&rows, [&](int64_t nRowT, int64_t nRowB, const EDGE* const* ppEdge, int nLeft, int nRight) {
        nRowT = std::max(nRowT, rows.nRowT);
        nRowB = std::min(nRowB, rows.nRowB);
        if (nRowT <= nRowB) {
            pPieces[n++] = ROWPIECE{nRowT, nRowB, {ppEdge[0], ppEdge[1], nLeft + nRight == 3 ? ppEdge[2] : nullptr},
                                    nLeft, nRight};
        }
    });
    return n;
}

// ForEachRowOf for a triangle's rows, run by run (ForEachPiece).
template <class F>
static void ForEachRow(const PIXELSTATE& ps, const ROWS& rowsIn, F shade)
{
    ShadeHeldSpans(ps, rowsIn.pHeld);
    ROWS rows = rowsIn;
    if (rows.bBlackEndsSkip) {
        DropBlackEndRows(ps, &rows);
    }
    // The rare rows (see ForEachRowOf), and the one row centred on a vertex where two edges on one
    // side meet, are shaded by one out-of-line copy of shade.
    auto once = [&shade](int y, int x0, int x1, float* at) __attribute__((noinline)) { shade(y, x0, x1, at); };
    ForEachPiece(&rows, [&](int64_t nRowT, int64_t nRowB, const EDGE* const* ppEdge, int nLeft, int nRight)
                            __attribute__((always_inline)) {
        if (nLeft + nRight == 2) {
            RowsBetween<1, 1>(ps, rows, nRowT, nRowB, ppEdge, shade, once);
        } else if (nLeft == 2) {
            RowsBetween<2, 1>(ps, rows, nRowT, nRowB, ppEdge, once, once);
        } else {
            RowsBetween<1, 2>(ps, rows, nRowT, nRowB, ppEdge, once, once);
        }
    });
}

// Where one of two triangles' runs of rows (RowPieces) has got to: the run, and its edges' steps
// at the row reached once it is begun.
struct PIECEWALK {
    const ROWPIECE* pPiece;
    const ROWPIECE* pEnd;
    bool bBegun;
    EDGESTEP st[3];
};

// The span [*pX0, *pX1) of the row the walk has reached in its run, the walk then stepped to the
// next row; ForEachRowOf's columns.
[[maybe_unused]] static void StepPiece(const PIXELSTATE& ps, PIECEWALK* w, int* pX0, int* pX1)
{
    int64_t nL = ps.nClipL, nR = ps.nClipR - 1;
    const ROWPIECE& p = *w->pPiece;
    for (int i = 0; i < p.nLeft; i++) {
        nL = std::max(nL, -w->st[i].q);
        StepEdge(&w->st[i]);
    }
    for (int i = p.nLeft; i < p.nLeft + p.nRight; i++) {
        nR = std::min(nR, w->st[i].q);
        StepEdge(&w->st[i]);
    }
    *pX0 = (int)nL;
    *pX1 = nL > nR ? (int)nL : (int)nR + 1;
}

#if defined(__SSE2__)
// The steps of two triangles' left and right edges (lanes 0 to 3) as EDGEPAIR holds them.
[[maybe_unused]] static EDGEPAIR FourEdges(const EDGESTEP* a, const EDGESTEP* b)
{
    return EDGEPAIR{_mm_setr_epi32((int)a[0].q, (int)a[1].q, (int)b[0].q, (int)b[1].q),
                    _mm_setr_epi32((int)a[0].r, (int)a[1].r, (int)b[0].r, (int)b[1].r),
                    _mm_setr_epi32((int)a[0].nStepQ, (int)a[1].nStepQ, (int)b[0].nStepQ, (int)b[1].nStepQ),
                    _mm_setr_epi32((int)a[0].nStepR, (int)a[1].nStepR, (int)b[0].nStepR, (int)b[1].nStepR),
                    _mm_setr_epi32((int)a[0].P, (int)a[1].P, (int)b[0].P, (int)b[1].P),
                    _mm_setr_epi32((int)a[0].P - 1, (int)a[1].P - 1, (int)b[0].P - 1, (int)b[1].P - 1)};
}

// Lane i of v.
template <int i>
static int Lane32(__m128i v)
{
    return _mm_cvtsi128_si32(_mm_shuffle_epi32(v, i));
}
#endif

#if defined(__SSE2__)
// The limit a step that FitsInt32 holds for nRows rows reaches on the last of them: StepEdge
// nRows - 1 times, at once.
[[maybe_unused]] static int64_t LastLimit(const EDGESTEP& s, int64_t nRows)
{
    const int64_t k = nRows - 1;
    return s.q + k * s.nStepQ + (s.r + k * s.nStepR) / s.P;
}

// Whether the clip rectangle leaves the columns of nRows rows of a left and a right edge st (as
// ForEachRowOfTwo steps them) as they are: a limit moves one way only, or stays, so its first and
// last rows bound it.
[[maybe_unused]] static bool UnclippedRows(const PIXELSTATE& ps, const EDGESTEP* st, int64_t nRows)
{
    const int64_t nLeft = std::max(st[0].q, LastLimit(st[0], nRows));
    const int64_t nRight = std::max(st[1].q, LastLimit(st[1], nRows));
    return -nLeft >= ps.nClipL && nRight <= ps.nClipR - 1;
}

// What a shade of two steps (TWOSTEPROW) prepares for a row of two triangles; for any other
// shade, nothing (an int left unused).
template <class F>
struct PREPAREDPAIR {
    using TYPE = int;
};

template <class F>
    requires requires(F& f) { f.Prepare(0, 0, 0, 0, 0); }
struct PREPAREDPAIR<F> {
    using TYPE = decltype(std::declval<F&>().Prepare(0, 0, 0, 0, 0));
};

// Rows y to yEnd of ForEachRowOfTwo's two runs, their four edges e stepped at once, shade called
// for each with pixels. kClip: the columns are clipped; without, UnclippedRows found that
// clipping would leave them as they are.
template <bool kClip, class F>
[[gnu::always_inline]] inline void StepTwoRuns(const PIXELSTATE& ps, EDGEPAIR* pE, int64_t y, int64_t yEnd, F& shade)
{
    EDGEPAIR e = *pE;
    const int nClipL = ps.nClipL, nClipR = ps.nClipR - 1;
    typename PREPAREDPAIR<F>::TYPE ahead{};
    bool bAhead = false;
    auto left = [&](int nLimit) { return kClip ? std::max(nClipL, -nLimit) : -nLimit; };
    auto right = [&](int n0, int nLimit) { return std::max(n0, (kClip ? std::min(nClipR, nLimit) : nLimit) + 1); };
    for (int64_t yRow = y; yRow <= yEnd; yRow++) {
        const int a0 = left(_mm_cvtsi128_si32(e.q));
        const int a1 = right(a0, Lane32<1>(e.q));
        const int b0 = left(Lane32<2>(e.q));
        const int b1 = right(b0, Lane32<3>(e.q));
        StepEdges(&e);
        // Neither span ends before it begins: whether either has pixels is whether both have some.
        if ((a1 - a0) + (b1 - b0) <= 0) {
            continue;
        }
        // A shade of two steps (TWOSTEPROW) prepares each row before the row above it is finished,
        // as ShadeRowsAhead does.
        if constexpr (requires { shade.Prepare(0, 0, 0, 0, 0); }) {
            const auto next = shade.Prepare((int)yRow, a0, a1, b0, b1);
            if (bAhead) {
                shade.Finish(ahead);
            }
            ahead = next;
            bAhead = true;
        } else {
            shade((int)yRow, a0, a1, b0, b1);
        }
    }
    if constexpr (requires { shade.Prepare(0, 0, 0, 0, 0); }) {
        if (bAhead) {
            shade.Finish(ahead);
        }
    }
    *pE = e;
}
#endif

// Calls shade(y, a0, a1, b0, b1) for each row of two triangles a and b (their runs of rows, pa and
// pb, each nA and nB of them) where either has a span: [a0, a1) and [b0, b1), each empty where it
// ends at or before its start; the same spans as ForEachRow finds for each. Rows where each of the
// two has one edge on each side within 32 bits (nearly all of a strip's rows) step the four edges
// at once, shaded by shade inline where the clip rectangle does not cut their columns and by once
// where it does; the others by scalar steps and once, shade called out of line.
template <class F, class G>
static void ForEachRowOfTwo(const PIXELSTATE& ps, const ROWPIECE* pa, int nA, const ROWPIECE* pb, int nB, F shade, G once)
{
    PIECEWALK w[2] = {PIECEWALK{pa, pa + nA, false, {}}, PIECEWALK{pb, pb + nB, false, {}}};
    auto first = [](const PIECEWALK& x) {
        return x.pPiece < x.pEnd ? x.pPiece->nRowT : std::numeric_limits<int64_t>::max();
    };
    int64_t y = std::min(first(w[0]), first(w[1]));
    while (w[0].pPiece < w[0].pEnd || w[1].pPiece < w[1].pEnd) {
        // The rows from y to yEnd, where each walk stays in its run or out of any.
        int64_t yEnd = std::numeric_limits<int64_t>::max();
        bool bIn[2];
        for (int k = 0; k < 2; k++) {
            PIECEWALK& x = w[k];
            bIn[k] = x.pPiece < x.pEnd && x.pPiece->nRowT <= y;
            if (bIn[k]) {
                yEnd = std::min(yEnd, x.pPiece->nRowB);
                if (!x.bBegun) {
                    for (int i = 0; i < x.pPiece->nLeft + x.pPiece->nRight; i++) {
                        x.st[i] = StartEdge(*x.pPiece->pEdge[i], y * kSubPixel + kHalfPixel);
                    }
                    x.bBegun = true;
                }
            } else if (x.pPiece < x.pEnd) {
                yEnd = std::min(yEnd, x.pPiece->nRowT - 1);
            }
        }
        if (!bIn[0] && !bIn[1]) {
            y = yEnd + 1;
            continue;
        }
        const int64_t nRows = yEnd - y + 1;
#if defined(__SSE2__)
        auto fits = [nRows](const PIECEWALK& x) {
            return x.pPiece->nLeft + x.pPiece->nRight == 2 && FitsInt32(x.st[0], nRows) && FitsInt32(x.st[1], nRows);
        };
        if (bIn[0] && bIn[1] && fits(w[0]) && fits(w[1])) {
            EDGEPAIR e = FourEdges(w[0].st, w[1].st);
            // Runs the clip rectangle does not cut (nearly all of a beam's) are stepped without
            // clipping, and shaded inline; those it cuts by once.
            if (UnclippedRows(ps, w[0].st, nRows) && UnclippedRows(ps, w[1].st, nRows)) {
                StepTwoRuns<false>(ps, &e, y, yEnd, shade);
            } else {
                StepTwoRuns<true>(ps, &e, y, yEnd, once);
            }
            w[0].st[0].q = _mm_cvtsi128_si32(e.q), w[0].st[0].r = _mm_cvtsi128_si32(e.r);
            w[0].st[1].q = Lane32<1>(e.q), w[0].st[1].r = Lane32<1>(e.r);
            w[1].st[0].q = Lane32<2>(e.q), w[1].st[0].r = Lane32<2>(e.r);
            w[1].st[1].q = Lane32<3>(e.q), w[1].st[1].r = Lane32<3>(e.r);
        } else
#endif
        {
            for (int64_t yRow = y; yRow <= yEnd; yRow++) {
                int a0 = 0, a1 = 0, b0 = 0, b1 = 0;
                if (bIn[0]) {
                    StepPiece(ps, &w[0], &a0, &a1);
                }
                if (bIn[1]) {
                    StepPiece(ps, &w[1], &b0, &b1);
                }
                if (a1 > a0 || b1 > b0) {
                    once((int)yRow, a0, a1, b0, b1);
                }
            }
        }
        for (int k = 0; k < 2; k++) {
            if (bIn[k] && yEnd == w[k].pPiece->nRowB) {
                w[k].pPiece++;
                w[k].bBegun = false;
            }
        }
        y = yEnd + 1;
    }
}
