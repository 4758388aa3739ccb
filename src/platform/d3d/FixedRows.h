// The rows of a triangle of one colour throughout (a glow's, a sprite's, a beam's), in each
// shading mode. Every mode's row loops are large: each mode's are compiled in a file of their own
// (rows/), so that they compile side by side.
#pragma once
#include "platform/d3d/TriangleRows.h"

#if defined(__SSE2__)
// The rows of a triangle of one colour throughout on a texture wrapped by mask, without depth or
// (kDepth) tested and not written, its spans shaded in mode kMode. Each span finds its texture
// coordinates (and depth) itself, at once, and looks at its texel row from the texel position it
// needs anyway.
template <int kMode, bool kDepth>
void ShadeWrappedRows(const PIXELSTATE& ps, const ROWS& rows, const TEXSPANS& ts)
{
    static_assert(ATTR_U % 4 == 0 && ATTR_V == ATTR_U + 1 && ATTR_Z == 0, "u and v lead a group, depth another");
    ROWS wrapped = rows;
    wrapped.bBlackRowsSkip = false;
    wrapped.nGroups = 0;
    const PLANES& pl = *rows.pPlanes;
    // The spans skip a black texel row only where v stays the same along it (see ShadeWrappedSpan);
    // with no change in v at all each row's v is the one IsBlackRow finds.
    wrapped.bBlackEndsSkip = ts.bBounds && pl.dx[ATTR_V] == 0.0f;
    const __m128 size = _mm_setr_ps(ps.fTexW, ps.fTexH, 0.0f, 0.0f);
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
    ForEachRow(ps, wrapped, [&](int y, int x0, int x1, float*) __attribute__((always_inline)) {
        const __m128 vfx = _mm_set1_ps((float)x0 + 0.5f - pl.x0), vfy = _mm_set1_ps((float)y + 0.5f - pl.y0);
        int64_t nU, nV;
        TexelFixedPair(_mm_mul_ps(GroupAt(pl, ATTR_U, vfx, vfy), size), &nU, &nV);
        if (kDepth && !bFlat) {
            range = DepthRangeOf(ps.dwZFunc, DepthToZ16(_mm_cvtss_f32(GroupAt(pl, ATTR_Z, vfx, vfy))));
            if (range.bNone) {
                return;
            }
        }
        ShadeWrappedSpan<kMode, kDepth>(ps, ts, y, x0, x1, nU, nV, &range);
    });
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
