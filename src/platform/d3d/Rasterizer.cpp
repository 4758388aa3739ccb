#include "platform/d3d/Rasterizer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d/FixedRows.h"
#include "platform/d3d/PixelOps.h"
#include "platform/d3d/TriangleRows.h"
#include "platform/ddraw/DDObjects.h"

namespace {

std::atomic<bool> g_bFastPaths{true};

// Guard band: primitives are clipped only where they reach this many viewports away.
constexpr float kGuardBand = 4.0f;

int64_t Snap(float f)
{
    return (int64_t)std::floor((double)f * kSubPixel + 0.5);
}

bool ParseFVF(DWORD dwFVF, FVFLAYOUT* p)
{
    const DWORD dwKnown = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_RESERVED1 | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                          D3DFVF_TEXCOUNT_MASK | 0xFFFF0000u;
    if ((dwFVF & ~dwKnown) || (dwFVF & D3DFVF_RESERVED0)) {
        return false;
    }
    const DWORD dwPos = dwFVF & D3DFVF_POSITION_MASK;
    int nOffset = 0;
    p->bRHW = false;
    if (dwPos == D3DFVF_XYZ) {
        nOffset = 12;
    } else if (dwPos == D3DFVF_XYZRHW) {
        nOffset = 16;
        p->bRHW = true;
    } else if (dwPos >= 0x6) {
        nOffset = 12 + 4 * (int)((dwPos - 0x4) / 2);  // XYZB1..XYZB5: blend weights follow
    } else {
        return false;
    }
    p->nNormal = -1;
    if (dwFVF & D3DFVF_NORMAL) {
        if (p->bRHW) {
            return false;
        }
        p->nNormal = nOffset;
        nOffset += 12;
    }
    if (dwFVF & D3DFVF_RESERVED1) {
        nOffset += 4;
    }
    p->nDiffuse = -1;
    if (dwFVF & D3DFVF_DIFFUSE) {
        p->nDiffuse = nOffset;
        nOffset += 4;
    }
    p->nSpecular = -1;
    if (dwFVF & D3DFVF_SPECULAR) {
        p->nSpecular = nOffset;
        nOffset += 4;
    }
    const int nTexCount = (int)((dwFVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (nTexCount > D3DDP_MAXTEXCOORD) {
        return false;
    }
    p->nTex = nTexCount > 0 ? nOffset : -1;
    nOffset += 8 * nTexCount;
    p->nStride = nOffset;
    return true;
}

DWORD ReadDword(const uint8_t* p)
{
    DWORD d;
    std::memcpy(&d, p, 4);
    return d;
}

void ReadFloats(const uint8_t* p, float* pOut, int n)
{
    std::memcpy(pOut, p, sizeof(float) * n);
}

#if !defined(__SSE2__)
void SetColor(PVERTEX& v, int nSlot, DWORD dwArgb, bool bAlpha)
{
    v.a[nSlot] = (float)RGBA_GETRED(dwArgb);
    v.a[nSlot + 1] = (float)RGBA_GETGREEN(dwArgb);
    v.a[nSlot + 2] = (float)RGBA_GETBLUE(dwArgb);
    if (bAlpha) {
        v.a[nSlot + 3] = (float)RGBA_GETALPHA(dwArgb);
    }
}
#endif

// Puts a vertex in front of the eye on the screen (see Rasterizer.h). Inline: it is done for every
// vertex a draw transforms.
[[gnu::always_inline]] inline void ToScreen(const SCREENMAP& m, PVERTEX& v)
{
    const float fInv = 1.0f / v.cw;
    v.sx = m.fX + (v.cx * fInv + 1.0f) * m.fHalfW;
    v.sy = m.fY + (1.0f - v.cy * fInv) * m.fHalfH;
    v.a[ATTR_Z] = m.fMinZ + v.cz * fInv * m.fDepth;
}

// The vertex's own colours, as they are drawn without lighting: a vertex without a diffuse colour
// comes in white, one without a highlight colour black. Inline: it is done for every vertex.
[[gnu::always_inline]] inline void SetUnlitColors(PVERTEX& v, DWORD dwDiffuse, DWORD dwHighlight)
{
#if defined(__SSE2__)
    // The bytes of both as four whole numbers each, turned to floats at once (exactly, as one by
    // one), red first.
    static_assert(ATTR_G == ATTR_R + 1 && ATTR_B == ATTR_R + 2 && ATTR_A == ATTR_R + 3 && ATTR_SB == ATTR_SR + 2,
                  "colours in order");
    const __m128i zero = _mm_setzero_si128();
    auto channels = [&zero](DWORD dwArgb) {
        const __m128i bgra = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)dwArgb), zero), zero);
        return _mm_cvtepi32_ps(_mm_shuffle_epi32(bgra, _MM_SHUFFLE(3, 0, 1, 2)));
    };
    _mm_storeu_ps(&v.a[ATTR_R], channels(dwDiffuse));
    const __m128 spec = channels(dwHighlight);
    _mm_storel_pi(reinterpret_cast<__m64*>(&v.a[ATTR_SR]), spec);
    _mm_store_ss(&v.a[ATTR_SB], _mm_movehl_ps(spec, spec));
#else
    SetColor(v, ATTR_R, dwDiffuse, true);
    SetColor(v, ATTR_SR, dwHighlight, false);
#endif
}

D3DCOLORVALUE ColorOf(DWORD dwArgb)
{
    return D3DCOLORVALUE{{RGBA_GETRED(dwArgb) / 255.0f}, {RGBA_GETGREEN(dwArgb) / 255.0f},
                         {RGBA_GETBLUE(dwArgb) / 255.0f}, {RGBA_GETALPHA(dwArgb) / 255.0f}};
}

float To255(float f)
{
    return std::min(std::max(f, 0.0f), 1.0f) * 255.0f;
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Normalize(float* v)
{
    const float fLen = std::sqrt(Dot(v, v));
    if (fLen > 0.0f) {
        v[0] /= fLen;
        v[1] /= fLen;
        v[2] /= fLen;
    }
}

float PlaneDistance(const PVERTEX& v, int nPlane)
{
    switch (nPlane) {
    case 0: return v.cz;
    case 1: return v.cw - v.cz;
    case 2: return kGuardBand * v.cw + v.cx;
    case 3: return kGuardBand * v.cw - v.cx;
    case 4: return kGuardBand * v.cw + v.cy;
    default: return kGuardBand * v.cw - v.cy;
    }
}

constexpr int kPlaneCount = 6;

// Each plane by its own number, so that no switch or loop is gone through for it.
unsigned OutCodeByPlanes(const PVERTEX& v)
{
    static_assert(kPlaneCount == 6, "six planes");
    auto out = [&v](int i) { return PlaneDistance(v, i) >= 0.0f ? 0u : 1u << i; };
    return out(0) | out(1) | out(2) | out(3) | out(4) | out(5);
}

// OutCodeByPlanes, inline: it is done for every vertex a draw transforms.
[[gnu::always_inline]] inline unsigned OutCode(const PVERTEX& v)
{
#if defined(__SSE2__)
    // The six distances of PlaneDistance, four and two at a time: g - c is g + -c to the bit, and
    // the first, 0 + cz, differs from cz only in a zero's sign, which >= 0 does not see.
    static_assert(offsetof(PVERTEX, cy) == offsetof(PVERTEX, cx) + 4 && offsetof(PVERTEX, cw) == offsetof(PVERTEX, cx) + 12,
                  "clip coordinates side by side");
    const __m128 c = _mm_loadu_ps(&v.cx);  // cx, cy, cz, cw
    const __m128 g = _mm_mul_ps(_mm_set1_ps(kGuardBand), _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3)));
    const __m128 flip = _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f);
    // 0, cw, g, g plus cz, -cz, cx, -cx.
    const __m128 base = _mm_and_ps(_mm_shuffle_ps(c, g, _MM_SHUFFLE(0, 0, 3, 3)),
                                   _mm_castsi128_ps(_mm_setr_epi32(0, -1, -1, -1)));
    const __m128 d03 = _mm_add_ps(base, _mm_xor_ps(_mm_shuffle_ps(c, c, _MM_SHUFFLE(0, 0, 2, 2)), flip));
    // g, g plus cy, -cy (the other two lanes 0 + 0).
    const __m128 d45 = _mm_add_ps(_mm_movelh_ps(g, _mm_setzero_ps()),
                                  _mm_xor_ps(_mm_movelh_ps(_mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 1, 1, 1)), _mm_setzero_ps()), flip));
    const __m128 zero = _mm_setzero_ps();
    const unsigned nIn = (unsigned)_mm_movemask_ps(_mm_cmpge_ps(d03, zero)) | (unsigned)_mm_movemask_ps(_mm_cmpge_ps(d45, zero)) << 4;
    return ~nIn & 0x3Fu;
#else
    return OutCodeByPlanes(v);
#endif
}

// The point t of the way from the inside vertex toward the outside one. Always walking from the
// inside vertex makes a shared edge give the same point in both primitives.
PVERTEX Between(const PVERTEX& vIn, const PVERTEX& vOut, float t)
{
    PVERTEX r;
    r.cx = vIn.cx + (vOut.cx - vIn.cx) * t;
    r.cy = vIn.cy + (vOut.cy - vIn.cy) * t;
    r.cz = vIn.cz + (vOut.cz - vIn.cz) * t;
    r.cw = vIn.cw + (vOut.cw - vIn.cw) * t;
    r.sx = r.sy = 0.0f;
    for (int i = 0; i < ATTR_COUNT; i++) {
        r.a[i] = vIn.a[i] + (vOut.a[i] - vIn.a[i]) * t;
    }
    return r;
}

void ClipPolygon(const std::vector<PVERTEX>& in, std::vector<PVERTEX>& out, int nPlane)
{
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; i++) {
        const PVERTEX& s = in[i];
        const PVERTEX& e = in[(i + 1) % n];
        const float ds = PlaneDistance(s, nPlane);
        const float de = PlaneDistance(e, nPlane);
        const bool bSIn = ds >= 0.0f;
        const bool bEIn = de >= 0.0f;
        if (bSIn) {
            out.push_back(s);
        }
        if (bSIn && !bEIn) {
            out.push_back(Between(s, e, ds / (ds - de)));
        } else if (!bSIn && bEIn) {
            out.push_back(Between(e, s, de / (de - ds)));
        }
    }
}

void SetupPlanes(const PVERTEX& a, const PVERTEX& b, const PVERTEX& c, const int64_t* X, const int64_t* Y,
                 int64_t nArea2, bool bFlat, const PVERTEX& vFlat, PLANES* p)
{
    const double x0 = (double)X[0] / kSubPixel, y0 = (double)Y[0] / kSubPixel;
    const double x1 = (double)X[1] / kSubPixel - x0, y1 = (double)Y[1] / kSubPixel - y0;
    const double x2 = (double)X[2] / kSubPixel - x0, y2 = (double)Y[2] / kSubPixel - y0;
    const double fArea = (double)nArea2 / ((double)kSubPixel * kSubPixel);
    p->x0 = (float)x0;
    p->y0 = (float)y0;
    for (int i = ATTR_COUNT; i < kPlaneWidth; i++) {
        p->base[i] = p->dx[i] = p->dy[i] = 0.0f;
    }
#if defined(__SSE2__)
    // Two attributes at a time, each lane the same double operations as below.
    static_assert(ATTR_COUNT % 2 == 0, "attributes in pairs");
    const __m128d vx1 = _mm_set1_pd(x1), vy1 = _mm_set1_pd(y1), vx2 = _mm_set1_pd(x2), vy2 = _mm_set1_pd(y2);
    const __m128d vArea = _mm_set1_pd(fArea);
    auto pair = [](const float* pf) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pf))));
    };
    auto store = [](float* pf, __m128d v) { _mm_storel_pi(reinterpret_cast<__m64*>(pf), _mm_cvtpd_ps(v)); };
    for (int i = 0; i < ATTR_COUNT; i += 2) {
        const __m128d v0 = pair(a.a + i);
        const __m128d d1 = _mm_sub_pd(pair(b.a + i), v0), d2 = _mm_sub_pd(pair(c.a + i), v0);
        p->base[i] = a.a[i];
        p->base[i + 1] = a.a[i + 1];
        store(p->dx + i, _mm_div_pd(_mm_sub_pd(_mm_mul_pd(d1, vy2), _mm_mul_pd(d2, vy1)), vArea));
        store(p->dy + i, _mm_div_pd(_mm_sub_pd(_mm_mul_pd(d2, vx1), _mm_mul_pd(d1, vx2)), vArea));
    }
#else
    for (int i = 0; i < ATTR_COUNT; i++) {
        const double v0 = a.a[i];
        const double d1 = (double)b.a[i] - v0, d2 = (double)c.a[i] - v0;
        p->base[i] = a.a[i];
        p->dx[i] = (float)((d1 * y2 - d2 * y1) / fArea);
        p->dy[i] = (float)((d2 * x1 - d1 * x2) / fArea);
    }
#endif
    if (bFlat) {
        for (int i = ATTR_R; i <= ATTR_SB; i++) {
            p->base[i] = vFlat.a[i];
            p->dx[i] = p->dy[i] = 0.0f;
        }
    }
}

#if defined(__SSE2__)
// The rows of a grey triangle (GreyRowsOf), their spans blended a batch at a time by kBlend (a direct
// call), or by blend where kBlend is null, or shaded by ShadeSpan where its red is not finite. The
// blends read red alone, so the row finds no group of attributes and red is found here, by the float
// operations RowStart would use for its lane; a span that goes by ShadeSpan finds them all, by the
// same float operations as the row would have. Each row has a span of its own, so the spans kept
// for a batch and those shaded at once share no pixel.
template <GREYBLEND kBlend>
void ShadeGreyRows(const PIXELSTATE& ps, const ROWS& rowsIn, TEXSPANS& ts, const GREYRECORDS& g, GREYBLEND blend)
{
    constexpr int kBatch = 32;
    ROWS rows = rowsIn;
    const unsigned nGroups = rows.nGroups;
    rows.nGroups = 0;
    const PLANES& pl = *rows.pPlanes;
    // The batch is filled through a pointer: the spans' int fields cannot be taken for it, so the
    // row loop need not load it again after each span's stores.
    GREYROWSPAN spans[kBatch];
    GREYROWSPAN* pNext = spans;
    const auto flush = [&]() __attribute__((noinline)) {
        const int nSpans = (int)(pNext - spans);
        if constexpr (kBlend == nullptr) {
            blend(ps, g, spans, nSpans, pl.dx[ATTR_R]);
        } else {
            kBlend(ps, g, spans, nSpans, pl.dx[ATTR_R]);
        }
        pNext = spans;
    };
    ForEachRow(ps, rows, [&](int y, int x0, int x1, float* at) __attribute__((always_inline)) {
        const float fx = (float)x0 + 0.5f - pl.x0, fy = (float)y + 0.5f - pl.y0;
        const float fRed = pl.base[ATTR_R] + pl.dx[ATTR_R] * fx + pl.dy[ATTR_R] * fy;
        if (std::isfinite(fRed)) {
            *pNext++ = GREYROWSPAN{y, x0, x1, fRed};
            if (pNext == spans + kBatch) {
                flush();
            }
        } else {
            RowStart(pl, fx, fy, at, nGroups);
            ShadeSpan(ps, ts, y, x0, x1, at, pl.dx);
        }
    });
    if (pNext != spans) {
        flush();
    }
}
#endif

// The decoding of a 16-bit texture's R, G, B (see PIXELSTATE) and its texel table, found once for
// each format: popcount is a library call on the machines the build aims at.
void FindTexFormat(PIXELKIND eKind, const DDPIXELFORMAT& pf, TEXFORMAT* p)
{
    const DWORD dwMasks[3] = {pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask};
    p->nKind = eKind;
    p->pLut = ArgbTable16(eKind);
    p->bChannels = true;
    for (int i = 0; i < 3; i++) {
        p->dwMasks[i] = dwMasks[i];
        p->nShift[i] = dwMasks[i] ? std::countr_zero(dwMasks[i]) : 0;
        p->nBits[i] = std::popcount(dwMasks[i]);
        // Widening by one repeat of the top bits is the decoding rule only for 4..8 bits.
        if (p->nBits[i] < 4 || p->nBits[i] > 8) {
            p->bChannels = false;
        }
    }
}

// The first and last pixels along one axis whose centres lie in [nMin, nMax] (subpixels), held
// to [nClipLo, nClipHi): a triangle's rows, or the columns around it.
void CentredPixels(int64_t nMin, int64_t nMax, int nClipLo, int nClipHi, int64_t* pFirst, int64_t* pLast)
{
    *pFirst = std::max<int64_t>(CeilDiv(nMin - kHalfPixel, kSubPixel), nClipLo);
    *pLast = std::min<int64_t>(FloorDiv(nMax - kHalfPixel, kSubPixel), nClipHi - 1);
}

} // namespace

int VertexStride(DWORD dwFVF)
{
    FVFLAYOUT lay;
    return ParseFVF(dwFVF, &lay) ? lay.nStride : 0;
}

CRasterizer::CRasterizer() = default;
CRasterizer::~CRasterizer() = default;

void CRasterizer::EnableFastPaths(bool bEnable)
{
    g_bFastPaths = bEnable;
}

HRESULT CRasterizer::Begin(const DRAWSTATE& ds)
{
    // What the states, the viewport and the target give a draw holds while the device's numbers
    // for them are those of the draw before (and it is tested with depth or without, as then), what
    // the texture gives while its number is: an explosion's quads come one a draw, in one set of
    // states, mostly with another texture. Where the pixels are is looked at for every draw: a
    // surface's buffer may move.
    const bool bFast = g_bFastPaths;
    const bool bStatesKept =
        m_bBegun && ds.nStates == m_nBegunStates && (ds.pZ != nullptr) == m_bBegunDepth && bFast == m_bBegunFast;
    const bool bTextureKept = bStatesKept && ds.nTexture == m_nBegunTexture;
    m_ds = ds;
    m_bBegun = false;  // until this one succeeds
    PIXELSTATE& ps = m_ps;
    if (!bStatesKept) {
        const HRESULT hr = BeginStates(ds);
        if (FAILED(hr)) {
            return hr;
        }
    }
    ps.pTarget = reinterpret_cast<uint16_t*>(ds.pTarget->Bits());
    if (ps.pZ) {
        ps.pZ = reinterpret_cast<uint16_t*>(ds.pZ->Bits());
    }
    if (!bTextureKept) {
        const HRESULT hr = BeginTexture(ds);
        if (FAILED(hr)) {
            return hr;
        }
        ps.nFastPath = bFast ? ChooseFastPath(ps) : FAST_NONE;
        ps.bSkipBlack = BlackKeepsTarget(ps.nFastPath) && !(ps.pZ && ps.bZWrite) && ds.pTexture != ds.pTarget;
    } else if (ds.pTexture) {
        ps.pTex = ds.pTexture->Bits();
    }
    // A texture's key may be set between draws.
    CDDSurface* pTex = ds.pTexture;
    ps.bKey = false;
    ps.dwKey = ps.dwKeyMask = 0;
    if (pTex && ds.pRender[D3DRENDERSTATE_COLORKEYENABLE] && pTex->HasSrcKey()) {
        const uint32_t dwAll = ps.nTexBpp == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        ps.bKey = true;
        ps.dwKeyMask = dwAll & ~pTex->Format().dwRGBAlphaBitMask;
        ps.dwKey = pTex->SrcKey().dwColorSpaceLowValue & ps.dwKeyMask;
    }
    m_bBegun = true;
    m_nBegunStates = ds.nStates;
    m_nBegunTexture = ds.nTexture;
    m_bBegunDepth = ds.pZ != nullptr;
    m_bBegunFast = bFast;
    return D3D_OK;
}

HRESULT CRasterizer::BeginStates(const DRAWSTATE& ds)
{
    PIXELSTATE& ps = m_ps;
    ps = PIXELSTATE{};
    const DWORD* rs = ds.pRender;
    const DWORD* ts = ds.pStage0;
    CDDSurface* pT = ds.pTarget;
    ps.lTargetPitch = pT->Pitch() / 2;
    const D3DVIEWPORT7& vp = *ds.pViewport;
    m_screen = SCREENMAP{(float)vp.dwX,         (float)vp.dwY, (float)vp.dwWidth * 0.5f, (float)vp.dwHeight * 0.5f,
                         vp.dvMinZ, vp.dvMaxZ - vp.dvMinZ};
    ps.nClipL = (int)std::min<DWORD>(vp.dwX, (DWORD)pT->Width());
    ps.nClipT = (int)std::min<DWORD>(vp.dwY, (DWORD)pT->Height());
    ps.nClipR = (int)std::min<int64_t>((int64_t)vp.dwX + vp.dwWidth, pT->Width());
    ps.nClipB = (int)std::min<int64_t>((int64_t)vp.dwY + vp.dwHeight, pT->Height());
    if (ds.pZ && rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE) {
        ps.pZ = reinterpret_cast<uint16_t*>(ds.pZ->Bits());
        ps.lZPitch = ds.pZ->Pitch() / 2;
        ps.bZTest = true;
        ps.dwZFunc = rs[D3DRENDERSTATE_ZFUNC];
        ps.bZWrite = rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    }
    ps.dwColorOp = ts[D3DTSS_COLOROP];
    ps.dwColorArg1 = ts[D3DTSS_COLORARG1];
    ps.dwColorArg2 = ts[D3DTSS_COLORARG2];
    ps.dwAlphaOp = ts[D3DTSS_ALPHAOP];
    ps.dwAlphaArg1 = ts[D3DTSS_ALPHAARG1];
    ps.dwAlphaArg2 = ts[D3DTSS_ALPHAARG2];
    if (ps.dwColorOp < D3DTOP_DISABLE || ps.dwColorOp > D3DTOP_BLENDCURRENTALPHA) {
        return D3DERR_UNSUPPORTEDCOLOROPERATION;
    }
    if (ps.dwAlphaOp < D3DTOP_DISABLE || ps.dwAlphaOp > D3DTOP_BLENDCURRENTALPHA) {
        return D3DERR_UNSUPPORTEDALPHAOPERATION;
    }
    if ((ps.dwColorArg1 & D3DTA_SELECTMASK) > D3DTA_SPECULAR || (ps.dwColorArg2 & D3DTA_SELECTMASK) > D3DTA_SPECULAR) {
        return D3DERR_UNSUPPORTEDCOLORARG;
    }
    if ((ps.dwAlphaArg1 & D3DTA_SELECTMASK) > D3DTA_SPECULAR || (ps.dwAlphaArg2 & D3DTA_SELECTMASK) > D3DTA_SPECULAR) {
        return D3DERR_UNSUPPORTEDALPHAARG;
    }
    ps.dwTFactor = rs[D3DRENDERSTATE_TEXTUREFACTOR];
    ps.bSpecular = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    ps.bAlphaTest = rs[D3DRENDERSTATE_ALPHATESTENABLE] != 0;
    ps.dwAlphaFunc = rs[D3DRENDERSTATE_ALPHAFUNC];
    ps.dwAlphaRef = rs[D3DRENDERSTATE_ALPHAREF] & 0xFF;
    ps.bBlend = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    ps.dwSrcBlend = rs[D3DRENDERSTATE_SRCBLEND];
    ps.dwDestBlend = rs[D3DRENDERSTATE_DESTBLEND];
    ps.bFlat = rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
    // The records found under other states no longer hold.
    DWORD dwStates[kRecordStates];
    RecordStatesOf(ps, dwStates);
    if (m_nState == 0 || std::memcmp(dwStates, m_dwRecordStates, sizeof dwStates) != 0) {
        std::memcpy(m_dwRecordStates, dwStates, sizeof dwStates);
        m_nState++;
    }
    ps.pRecords = m_records;
    ps.nState = m_nState;
    ps.pGreys = m_greys;
    return D3D_OK;
}

HRESULT CRasterizer::BeginTexture(const DRAWSTATE& ds)
{
    PIXELSTATE& ps = m_ps;
    // What the texture drawn before left.
    ps.pTex = nullptr;
    ps.lTexPitch = 0;
    ps.nTexW = ps.nTexH = ps.nTexBpp = 0;
    ps.fTexW = ps.fTexH = 0.0f;
    ps.pTexLut = nullptr;
    ps.bWrapU = ps.bWrapV = ps.bPow2U = ps.bPow2V = false;
    ps.bPow2Rows = false;
    ps.nTexRowUp = 0;
    ps.nTexRowKeep = 0;
    ps.bTexChannels = false;
    for (int i = 0; i < 3; i++) {
        ps.nTexShift[i] = ps.nTexBits[i] = 0;
    }
    CDDSurface* pTex = ds.pTexture;
    if (!pTex) {
        return D3D_OK;
    }
    const DWORD* ts = ds.pStage0;
    const PIXELKIND eKind = pTex->Kind();
    if (eKind == PK_Z16 || eKind == PK_UNKNOWN) {
        return D3DERR_WRONGTEXTUREFORMAT;
    }
    ps.pTex = pTex->Bits();
    ps.lTexPitch = pTex->Pitch();
    ps.nTexW = pTex->Width();
    ps.nTexH = pTex->Height();
    ps.fTexW = (float)ps.nTexW;
    ps.fTexH = (float)ps.nTexH;
    ps.nTexBpp = BytesPerPixel(eKind);
    ps.bWrapU = ts[D3DTSS_ADDRESSU] != D3DTADDRESS_CLAMP;
    ps.bWrapV = ts[D3DTSS_ADDRESSV] != D3DTADDRESS_CLAMP;
    ps.bPow2U = ps.bWrapU && (ps.nTexW & (ps.nTexW - 1)) == 0;
    ps.bPow2V = ps.bWrapV && (ps.nTexH & (ps.nTexH - 1)) == 0;
    // A texture's rows are a power of two bytes apart where its width is a power of two; that is
    // looked at rather than assumed.
    if (ps.bPow2U && ps.bPow2V && ps.lTexPitch > 0 && (ps.lTexPitch & (ps.lTexPitch - 1)) == 0) {
        const int nPitchBits = std::countr_zero((unsigned long)ps.lTexPitch);
        if (nPitchBits + std::countr_zero((unsigned)ps.nTexH) <= 32) {
            ps.bPow2Rows = true;
            ps.nTexRowUp = nPitchBits;
            ps.nTexRowKeep = (uint64_t)(ps.nTexH - 1) << nPitchBits;
        }
    }
    if (ps.nTexBpp == 2) {
        const DDPIXELFORMAT& pf = pTex->Format();
        TEXFORMAT& f = m_texFormat;
        if (f.nKind != eKind || f.dwMasks[0] != pf.dwRBitMask || f.dwMasks[1] != pf.dwGBitMask ||
            f.dwMasks[2] != pf.dwBBitMask) {
            FindTexFormat(eKind, pf, &f);
        }
        ps.pTexLut = f.pLut;
        ps.bTexChannels = f.bChannels;
        for (int i = 0; i < 3; i++) {
            ps.nTexShift[i] = f.nShift[i];
            ps.nTexBits[i] = f.nBits[i];
        }
    }
    return D3D_OK;
}

void CRasterizer::LightVertex(const float* pPos, const float* pNormal, DWORD dwDiffuse, DWORD dwSpecular,
                              bool bHasDiffuse, bool bHasSpecular, PVERTEX& out) const
{
    const DWORD* rs = m_ds.pRender;
    const D3DMATERIAL7& m = *m_ds.pMaterial;
    D3DCOLORVALUE md = m.diffuse, ma = m.ambient, ms = m.specular, me = m.emissive;
    if (rs[D3DRENDERSTATE_COLORVERTEX]) {
        auto pick = [&](DWORD dwSource, D3DCOLORVALUE& c) {
            if (dwSource == D3DMCS_COLOR1 && bHasDiffuse) {
                c = ColorOf(dwDiffuse);
            } else if (dwSource == D3DMCS_COLOR2 && bHasSpecular) {
                c = ColorOf(dwSpecular);
            }
        };
        pick(rs[D3DRENDERSTATE_DIFFUSEMATERIALSOURCE], md);
        pick(rs[D3DRENDERSTATE_AMBIENTMATERIALSOURCE], ma);
        pick(rs[D3DRENDERSTATE_SPECULARMATERIALSOURCE], ms);
        pick(rs[D3DRENDERSTATE_EMISSIVEMATERIALSOURCE], me);
    }
    const D3DMATRIX& w = *m_ds.pWorld;
    const float wp[3] = {pPos[0] * w._11 + pPos[1] * w._21 + pPos[2] * w._31 + w._41,
                         pPos[0] * w._12 + pPos[1] * w._22 + pPos[2] * w._32 + w._42,
                         pPos[0] * w._13 + pPos[1] * w._23 + pPos[2] * w._33 + w._43};
    float n[3] = {0.0f, 0.0f, 0.0f};
    if (pNormal) {
        n[0] = pNormal[0] * w._11 + pNormal[1] * w._21 + pNormal[2] * w._31;
        n[1] = pNormal[0] * w._12 + pNormal[1] * w._22 + pNormal[2] * w._32;
        n[2] = pNormal[0] * w._13 + pNormal[1] * w._23 + pNormal[2] * w._33;
        if (rs[D3DRENDERSTATE_NORMALIZENORMALS]) {
            Normalize(n);
        }
    }
    const D3DCOLORVALUE ga = ColorOf(rs[D3DRENDERSTATE_AMBIENT]);
    float c[3] = {me.r + ga.r * ma.r, me.g + ga.g * ma.g, me.b + ga.b * ma.b};
    float s[3] = {0.0f, 0.0f, 0.0f};
    const D3DMATRIX& v = *m_ds.pView;
    float toEye[3] = {-v._13, -v._23, -v._33};
    Normalize(toEye);
    for (size_t i = 0; i < m_ds.nLights; i++) {
        if (!m_ds.pLightOn[i]) {
            continue;
        }
        const D3DLIGHT7& L = m_ds.pLights[i];
        float dir[3];
        float fAtt = 1.0f;
        if (L.dltType == D3DLIGHT_DIRECTIONAL) {
            dir[0] = -L.dvDirection.x;
            dir[1] = -L.dvDirection.y;
            dir[2] = -L.dvDirection.z;
            Normalize(dir);
        } else {
            dir[0] = L.dvPosition.x - wp[0];
            dir[1] = L.dvPosition.y - wp[1];
            dir[2] = L.dvPosition.z - wp[2];
            const float fDist = std::sqrt(Dot(dir, dir));
            if (L.dvRange > 0.0f && fDist > L.dvRange) {
                continue;
            }
            Normalize(dir);
            const float fDen = L.dvAttenuation0 + L.dvAttenuation1 * fDist + L.dvAttenuation2 * fDist * fDist;
            fAtt = fDen > 0.0f ? 1.0f / fDen : 1.0f;
        }
        c[0] += fAtt * L.dcvAmbient.r * ma.r;
        c[1] += fAtt * L.dcvAmbient.g * ma.g;
        c[2] += fAtt * L.dcvAmbient.b * ma.b;
        const float fNL = std::max(0.0f, Dot(n, dir));
        if (fNL <= 0.0f) {
            continue;
        }
        c[0] += fAtt * L.dcvDiffuse.r * md.r * fNL;
        c[1] += fAtt * L.dcvDiffuse.g * md.g * fNL;
        c[2] += fAtt * L.dcvDiffuse.b * md.b * fNL;
        if (rs[D3DRENDERSTATE_SPECULARENABLE]) {
            float h[3] = {dir[0] + toEye[0], dir[1] + toEye[1], dir[2] + toEye[2]};
            Normalize(h);
            const float fNH = std::max(0.0f, Dot(n, h));
            const float fP = m.power > 0.0f ? std::pow(fNH, m.power) : 1.0f;
            s[0] += fAtt * L.dcvSpecular.r * ms.r * fP;
            s[1] += fAtt * L.dcvSpecular.g * ms.g * fP;
            s[2] += fAtt * L.dcvSpecular.b * ms.b * fP;
        }
    }
    out.a[ATTR_R] = To255(c[0]);
    out.a[ATTR_G] = To255(c[1]);
    out.a[ATTR_B] = To255(c[2]);
    out.a[ATTR_A] = To255(md.a);
    out.a[ATTR_SR] = To255(s[0]);
    out.a[ATTR_SG] = To255(s[1]);
    out.a[ATTR_SB] = To255(s[2]);
}

void CRasterizer::TransformVertices(const FVFLAYOUT& lay, const void* pVertices, DWORD dwCount)
{
    m_bPretransformed = lay.bRHW;
    // Only grown: sized down and up again from draw to draw it would clear vertices written over anyway.
    if (m_verts.size() < dwCount) {
        m_verts.resize(dwCount);
    }
    const uint8_t* p = static_cast<const uint8_t*>(pVertices);
    if (lay.bRHW) {
        TransformAs<true, false>(lay, p, dwCount);
    } else if (m_ds.pRender[D3DRENDERSTATE_LIGHTING] != 0) {
        TransformAs<false, true>(lay, p, dwCount);
    } else {
        TransformAs<false, false>(lay, p, dwCount);
    }
}

// The loop of TransformVertices for one kind of vertex: the layout's offsets and the matrix are
// read once, not again after each vertex written (a float written may be the matrix's, for all
// the compiler knows), and the position is read at its known size.
template <bool kRHW, bool kLighting>
void CRasterizer::TransformAs(const FVFLAYOUT& lay, const uint8_t* p, DWORD dwCount)
{
    const int nDiffuse = lay.nDiffuse, nSpecular = lay.nSpecular, nTex = lay.nTex, nNormal = lay.nNormal;
    const int nStride = lay.nStride;
    const D3DMATRIX m = *m_ds.pCombined;
    const SCREENMAP screen = m_screen;
    PVERTEX* pOut = m_verts.data();
    const bool bFast = g_bFastPaths;  // tests compare the four-at-a-time out codes with the planes one by one
    for (DWORD i = 0; i < dwCount; i++, p += nStride) {
        PVERTEX& v = pOut[i];
        float pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        ReadFloats(p, pos, kRHW ? 4 : 3);
        const DWORD dwDiffuse = nDiffuse >= 0 ? ReadDword(p + nDiffuse) : 0xFFFFFFFFu;
        const DWORD dwSpecular = nSpecular >= 0 ? ReadDword(p + nSpecular) : 0u;
        if (nTex >= 0) {
            ReadFloats(p + nTex, &v.a[ATTR_U], 2);
        } else {
            v.a[ATTR_U] = v.a[ATTR_V] = 0.0f;
        }
        if (kRHW) {
            v.sx = pos[0];
            v.sy = pos[1];
            v.a[ATTR_Z] = pos[2];
            v.cx = v.cy = v.cz = 0.0f;
            v.cw = 1.0f;
            v.nOutCode = 0;
            SetUnlitColors(v, dwDiffuse, dwSpecular);
            continue;
        }
        v.cx = pos[0] * m._11 + pos[1] * m._21 + pos[2] * m._31 + m._41;
        v.cy = pos[0] * m._12 + pos[1] * m._22 + pos[2] * m._32 + m._42;
        v.cz = pos[0] * m._13 + pos[1] * m._23 + pos[2] * m._33 + m._43;
        v.cw = pos[0] * m._14 + pos[1] * m._24 + pos[2] * m._34 + m._44;
        if (kLighting) {
            float normal[3];
            if (nNormal >= 0) {
                ReadFloats(p + nNormal, normal, 3);
            }
            LightVertex(pos, nNormal >= 0 ? normal : nullptr, dwDiffuse, dwSpecular, nDiffuse >= 0, nSpecular >= 0, v);
        } else {
            SetUnlitColors(v, dwDiffuse, dwSpecular);
        }
        v.nOutCode = bFast ? OutCode(v) : OutCodeByPlanes(v);
        if (v.cw > 0.0f) {
            ToScreen(screen, v);
        }
    }
}

HRESULT CRasterizer::Draw(D3DPRIMITIVETYPE eType, DWORD dwFVF, const void* pVertices, DWORD dwCount,
                          const WORD* pIndices, DWORD dwIndexCount)
{
    // The layout of the format drawn before is kept: draws mostly come in one format.
    if (!m_bLayoutKnown || dwFVF != m_dwLayoutFVF) {
        FVFLAYOUT found;
        if (!ParseFVF(dwFVF, &found)) {
            return D3DERR_INVALIDVERTEXFORMAT;
        }
        m_layout = found;
        m_dwLayoutFVF = dwFVF;
        m_bLayoutKnown = true;
    }
    const FVFLAYOUT& lay = m_layout;
    if (eType < D3DPT_POINTLIST || eType > D3DPT_TRIANGLEFAN) {
        return D3DERR_INVALIDPRIMITIVETYPE;
    }
    if (!pVertices || dwCount == 0) {
        return dwCount == 0 ? D3D_OK : DDERR_INVALIDPARAMS;
    }
    const DWORD n = pIndices ? dwIndexCount : dwCount;
    if (pIndices) {
        for (DWORD k = 0; k < dwIndexCount; k++) {
            if (pIndices[k] >= dwCount) {
                return DDERR_INVALIDPARAMS;
            }
        }
    }
    m_ds.pTarget->MarkWritten();
    if (m_ps.pZ && m_ps.bZWrite) {
        m_ds.pZ->MarkWritten();
    }
    // The texture's bounds stay as they are (no one writes it) while they are in use. Bounds that
    // cut nothing are not worth looking at.
    std::unique_lock<std::mutex> lock;
    if (m_ps.bSkipBlack) {
        lock = m_ds.pTexture->LockDerived();
        const CNonBlackBounds* pBounds = m_ds.pTexture->NonBlackBounds();
        m_ps.pBounds = pBounds && !pBounds->IsFull() ? pBounds : nullptr;
        // Triangles of a texture black throughout, or of black vertices, added or darkening and
        // with no highlight added, change no pixel (see Triangle and MakeFixedSpans): a burst's
        // faded sparks and the flash fountain's burnt-out particles, a quad a draw, need not even
        // be transformed.
        const uint8_t* p = static_cast<const uint8_t*>(pVertices);
        const bool bBlackTexture = m_ps.pBounds && m_ps.pBounds->IsBlack();
        if (eType >= D3DPT_TRIANGLELIST && (bBlackTexture || !AddsColour(lay, p, dwCount)) &&
            !AddsHighlight(lay, p, dwCount)) {
            m_ps.pBounds = nullptr;
            return D3D_OK;
        }
    }
    TransformVertices(lay, pVertices, dwCount);
    m_ends.bKnown = false;
#if defined(__SSE2__)
    if (!m_pFixed) {
        m_pFixed = std::make_unique<FIXEDCOLOURS>();
    }
    KeepFixedColours(m_ps, m_pFixed.get());
#endif
    if (!m_pHeld) {
        m_pHeld = std::make_unique<HELDSPANS>();
    }
    m_pDrawZ = m_ps.pZ;
    DrawPrimitives(eType, pIndices, n);
    // What the triangles dropped is the next draw's again (Begin keeps m_ps between draws).
    m_ps.pZ = m_pDrawZ;
    m_ps.pBounds = nullptr;
    return D3D_OK;
}

// Whether some pixel of the draw's vertices may have a highlight colour other than black added:
// with the highlight on, unless the vertices are not lit here and the highlight colour of every
// one is black (interpolated, black throughout).
bool CRasterizer::AddsHighlight(const FVFLAYOUT& lay, const uint8_t* p, DWORD dwCount) const
{
    if (!m_ps.bSpecular) {
        return false;
    }
    if (!lay.bRHW && m_ds.pRender[D3DRENDERSTATE_LIGHTING] != 0) {
        return true;
    }
    return lay.nSpecular >= 0 && AnyColourAt(lay, p, dwCount, lay.nSpecular);
}

// Whether some pixel of the draw's vertices may have a colour other than black: unless the
// vertices are not lit here and the colour of every one is black (interpolated, black
// throughout; a vertex without a colour is white).
bool CRasterizer::AddsColour(const FVFLAYOUT& lay, const uint8_t* p, DWORD dwCount) const
{
    if (!lay.bRHW && m_ds.pRender[D3DRENDERSTATE_LIGHTING] != 0) {
        return true;
    }
    return lay.nDiffuse < 0 || AnyColourAt(lay, p, dwCount, lay.nDiffuse);
}

// Whether the colour at byte nOffset of some vertex is not black (its alpha is no colour).
bool CRasterizer::AnyColourAt(const FVFLAYOUT& lay, const uint8_t* p, DWORD dwCount, int nOffset)
{
    for (DWORD i = 0; i < dwCount; i++, p += lay.nStride) {
        if ((ReadDword(p + nOffset) & 0x00FFFFFFu) != 0) {
            return true;
        }
    }
    return false;
}

// Inline in DrawPrimitives: nearly every triangle lies inside every plane.
[[gnu::always_inline]] inline void CRasterizer::ClippedTriangle(const PVERTEX& a, const PVERTEX& b, const PVERTEX& c)
{
    if (m_bPretransformed || (a.nOutCode | b.nOutCode | c.nOutCode) == 0) {
        Triangle(a, b, c);
        return;
    }
    CutTriangle(a, b, c);
}

void CRasterizer::DrawPrimitives(D3DPRIMITIVETYPE eType, const WORD* pIndices, DWORD n)
{
    auto at = [&](DWORD k) -> const PVERTEX& { return m_verts[pIndices ? pIndices[k] : k]; };
    switch (eType) {
    case D3DPT_POINTLIST:
        for (DWORD k = 0; k < n; k++) {
            Point(at(k));
        }
        break;
    case D3DPT_LINELIST:
        for (DWORD k = 0; k + 1 < n; k += 2) {
            ClippedLine(at(k), at(k + 1));
        }
        break;
    case D3DPT_LINESTRIP:
        for (DWORD k = 0; k + 1 < n; k++) {
            ClippedLine(at(k), at(k + 1));
        }
        break;
    case D3DPT_TRIANGLELIST:
        for (DWORD k = 0; k + 2 < n; k += 3) {
            ClippedTriangle(at(k), at(k + 1), at(k + 2));
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        // The two triangles of each of a strip's quads (a laser's segments) share rows: the first
        // is kept back for the second to be shaded beside it, row by row (see ShadeWrappedRows).
        // Whatever is still kept is shaded after the second.
        for (DWORD k = 0; k + 2 < n; k++) {
            if (k & 1) {
                ClippedTriangle(at(k + 1), at(k), at(k + 2));
                m_pHeld->bHold = false;
                ShadeHeldSpans(m_ps, m_pHeld.get());
            } else {
                m_pHeld->bHold = k + 3 < n;
                ClippedTriangle(at(k), at(k + 1), at(k + 2));
            }
        }
        m_pHeld->bHold = false;
        ShadeHeldSpans(m_ps, m_pHeld.get());
        break;
    case D3DPT_TRIANGLEFAN:
        // A quad's fan (a sprite's): its first triangle is kept back for the second to be shaded
        // beside it, as a strip's are (see ShadeWrappedRows).
        for (DWORD k = 1; k + 1 < n; k++) {
            m_pHeld->bHold = n == 4 && k == 1;
            ClippedTriangle(at(0), at(k), at(k + 1));
        }
        m_pHeld->bHold = false;
        ShadeHeldSpans(m_ps, m_pHeld.get());
        break;
    }
}

void CRasterizer::CutTriangle(const PVERTEX& a, const PVERTEX& b, const PVERTEX& c)
{
    const unsigned c0 = a.nOutCode, c1 = b.nOutCode, c2 = c.nOutCode;
    if (c0 & c1 & c2) {
        return;
    }
    m_clipA.assign({a, b, c});
    const unsigned nAny = c0 | c1 | c2;
    for (int i = 0; i < kPlaneCount && m_clipA.size() >= 3; i++) {
        if (nAny & (1u << i)) {
            ClipPolygon(m_clipA, m_clipB, i);
            m_clipA.swap(m_clipB);
        }
    }
    if (m_clipA.size() < 3) {
        return;
    }
    for (PVERTEX& v : m_clipA) {
        ToScreen(m_screen, v);
    }
    for (size_t i = 1; i + 1 < m_clipA.size(); i++) {
        Triangle(m_clipA[0], m_clipA[i], m_clipA[i + 1]);
    }
}

// A beam's strip crosses the screen, and its draw's rectangle takes in the few places where
// something nearer was drawn: the clear of all of that rectangle, and a test of every pixel
// against it, cost the beam more than its colours. Most of its triangles lie where the clear
// still waits, and pass every test.
void CRasterizer::DepthForTriangle(int64_t nRowT, int64_t nRowB, int64_t nMinX, int64_t nMaxX)
{
    int64_t nFirst = 0, nLast = 0;
    CentredPixels(nMinX, nMaxX, m_ps.nClipL, m_ps.nClipR, &nFirst, &nLast);
    const int l = (int)nFirst, r = (int)nLast + 1;
    const int t = (int)nRowT, b = (int)nRowB + 1;
    CDDSurface* pZ = m_ds.pZ;
    const bool bMoot = pZ->IsFillWaiting(l, t, r, b, 0xFFFF);
    if (!bMoot) {
        pZ->ResolveFillFor(l, t, r, b, false);
    }
    uint16_t* pWant = bMoot ? nullptr : m_pDrawZ;
    if (pWant != m_ps.pZ) {
        // A triangle kept back is shaded with the depth it was set up for. (It shares an edge with
        // this one, so one that had the clear done under it had it done under this one too: this
        // one is then tested as well. Clipping can part them.)
        ShadeHeldSpans(m_ps, m_pHeld.get());
        m_ps.pZ = pWant;
    }
}

void CRasterizer::Triangle(const PVERTEX& a, const PVERTEX& b, const PVERTEX& c)
{
    // A texture that is black throughout, added, adds nothing to any span (see NonBlackPart): the
    // faded sparks of a burst.
    if (SkipsBlackSpans(m_ps) && m_ps.pBounds->IsBlack()) {
        return;
    }
    const PVERTEX* v[3] = {&a, &b, &c};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; i++) {
        if (!std::isfinite(v[i]->sx) || !std::isfinite(v[i]->sy)) {
            return;
        }
        X[i] = Snap(v[i]->sx);
        Y[i] = Snap(v[i]->sy);
    }
    int64_t nArea2 = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (nArea2 == 0) {
        return;
    }
    // On screen (y down) a positive area runs clockwise.
    const DWORD dwCull = m_ds.pRender[D3DRENDERSTATE_CULLMODE];
    if ((dwCull == D3DCULL_CCW && nArea2 < 0) || (dwCull == D3DCULL_CW && nArea2 > 0)) {
        return;
    }
    if (nArea2 < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        nArea2 = -nArea2;
    }
    const PIXELSTATE& ps = m_ps;
    const int64_t nMinY = std::min({Y[0], Y[1], Y[2]});
    const int64_t nMaxY = std::max({Y[0], Y[1], Y[2]});
    int64_t nRowT = 0, nRowB = 0;
    CentredPixels(nMinY, nMaxY, ps.nClipT, ps.nClipB, &nRowT, &nRowB);
    if (nRowT > nRowB) {
        return;
    }
    // A triangle whose corners all lie left of the first column's centres or right of the last
    // one's (a laser's strip running off the screen) covers none of them: its rows are all empty.
    const int64_t nMinX = std::min({X[0], X[1], X[2]});
    const int64_t nMaxX = std::max({X[0], X[1], X[2]});
    if (nMaxX < (int64_t)ps.nClipL * kSubPixel + kHalfPixel || nMinX > (int64_t)(ps.nClipR - 1) * kSubPixel + kHalfPixel) {
        return;
    }
    if (m_ds.bDepthByTriangle) {
        DepthForTriangle(nRowT, nRowB, nMinX, nMaxX);
    }
    const EDGE e[3] = {MakeEdge(X[0], Y[0], X[1], Y[1]), MakeEdge(X[1], Y[1], X[2], Y[2]),
                       MakeEdge(X[2], Y[2], X[0], Y[0])};
    PLANES pl;
    SetupPlanes(*v[0], *v[1], *v[2], X, Y, nArea2, ps.bFlat, a, &pl);
    // With v the same along a row, a row whose texels are all black adds nothing (see ShadeSpan).
    const bool bBlackRowsSkip = pl.dx[ATTR_V] == 0.0f && SkipsBlackSpans(ps);
    TEXSPANS ts;
    const bool bTexFast = ps.nFastPath == FAST_TEX_OPAQUE || BlackKeepsTarget(ps.nFastPath);
    if (bTexFast) {
        MakeTexSpans(ps, pl.base, pl.dx, pl.dy, &ts);
    }
    ROWS rows = {e, &pl, nRowT, nRowB, bBlackRowsSkip, kAllGroups, bBlackRowsSkip, &m_ends, m_pHeld.get()};
    // Untextured spans (ShadeSpanFlat, ShadeSpanGouraud and the eight-pixel ones) read no texture
    // coordinates: a boss's explosion disc has many rows.
    if (ps.nFastPath == FAST_UNTEXTURED) {
        rows.nGroups = kAllGroups & ~(1u << (ATTR_U / 4));
    }
#if defined(__SSE2__)
    // The game's glows and sprites: one colour throughout, each span shaded the same way.
    if (bTexFast && ts.bEights && ts.bFixedColor) {
        MakeFixedSpans(ps, m_pFixed.get(), &ts);
        if (ts.bNothing) {
            return;
        }
        // Their spans read the texture coordinates, and depth where it is tested.
        rows.nGroups = 1u << (ATTR_U / 4) | (ps.pZ ? 1u << (ATTR_Z / 4) : 0u);
        switch (ts.nMode) {
        case SHADE_OPAQUE: ShadeFixedRows<SHADE_OPAQUE>(ps, rows, ts); break;
        case SHADE_ADD565: ShadeFixedRows<SHADE_ADD565>(ps, rows, ts); break;
        case SHADE_ADD555: ShadeFixedRows<SHADE_ADD555>(ps, rows, ts); break;
        case SHADE_ADD_LIT555: ShadeFixedRows<SHADE_ADD_LIT555>(ps, rows, ts); break;
        case SHADE_ADD555_BLUE: ShadeFixedRows<SHADE_ADD555_BLUE>(ps, rows, ts); break;
        case SHADE_OPAQUE_LIT555: ShadeFixedRows<SHADE_OPAQUE_LIT555>(ps, rows, ts); break;
        case SHADE_SHADOW: ShadeFixedRows<SHADE_SHADOW>(ps, rows, ts); break;
        default: ShadeFixedRows<SHADE_ADD>(ps, rows, ts); break;
        }
        return;
    }
#endif
    // The common set-ups shade their spans inline in the row loop.
    switch (ps.nFastPath) {
    case FAST_TEX_ADDITIVE:
        ForEachRow(ps, rows, [&](int y, int x0, int x1, float* at) {
            ShadeSpanTexModulate<FAST_TEX_ADDITIVE>(ps, ts, y, x0, x1, at, pl.dx);
        });
        break;
    case FAST_TEX_OPAQUE:
        ForEachRow(ps, rows, [&](int y, int x0, int x1, float* at) {
            ShadeSpanTexModulate<FAST_TEX_OPAQUE>(ps, ts, y, x0, x1, at, pl.dx);
        });
        break;
    case FAST_TEX_SHADOW:
        ForEachRow(ps, rows, [&](int y, int x0, int x1, float* at) {
            ShadeSpanTexModulate<FAST_TEX_SHADOW>(ps, ts, y, x0, x1, at, pl.dx);
        });
        break;
    default:
#if defined(__SSE2__)
        // A boss's explosion disc: what its spans' greys go by is found once for the triangle. The
        // disc's greys and the effects' fans, added, are blended by a direct call.
        if (const GREYRECORDS* pGreys = nullptr; const GREYBLEND blend = GreyRowsOf(ps, pl.base, pl.dx, pl.dy, &pGreys)) {
            constexpr int kBoth = GREYADD_SQUARE | GREYADD_GREY;
            if (blend == BlendGreys<true, GREYADD_SQUARE>) {
                ShadeGreyRows<BlendGreys<true, GREYADD_SQUARE>>(ps, rows, ts, *pGreys, blend);
            } else if (blend == BlendGreys<true, kBoth>) {
                ShadeGreyRows<BlendGreys<true, kBoth>>(ps, rows, ts, *pGreys, blend);
            } else {
                ShadeGreyRows<nullptr>(ps, rows, ts, *pGreys, blend);
            }
            break;
        }
#endif
        ForEachRow(ps, rows, [&](int y, int x0, int x1, float* at) { ShadeSpan(ps, ts, y, x0, x1, at, pl.dx); });
        break;
    }
}

void CRasterizer::ClippedLine(const PVERTEX& a, const PVERTEX& b)
{
    if (m_bPretransformed) {
        Line(a, b);
        return;
    }
    const unsigned c0 = a.nOutCode, c1 = b.nOutCode;
    if ((c0 | c1) == 0) {
        Line(a, b);
        return;
    }
    if (c0 & c1) {
        return;
    }
    PVERTEX p = a, q = b;
    for (int i = 0; i < kPlaneCount; i++) {
        const float dp = PlaneDistance(p, i), dq = PlaneDistance(q, i);
        if (dp >= 0.0f && dq >= 0.0f) {
            continue;
        }
        if (dp < 0.0f && dq < 0.0f) {
            return;
        }
        if (dp < 0.0f) {
            p = Between(q, p, dq / (dq - dp));
        } else {
            q = Between(p, q, dp / (dp - dq));
        }
    }
    ToScreen(m_screen, p);
    ToScreen(m_screen, q);
    Line(p, q);
}

void CRasterizer::Line(const PVERTEX& a, const PVERTEX& b)
{
    if (!std::isfinite(a.sx) || !std::isfinite(a.sy) || !std::isfinite(b.sx) || !std::isfinite(b.sy)) {
        return;
    }
    const float fdx = b.sx - a.sx, fdy = b.sy - a.sy;
    const float fLen = std::max(std::fabs(fdx), std::fabs(fdy));
    const int nSteps = (int)std::min(std::floor(fLen + 0.5f), 65536.0f);
    // One pixel per step along the longer axis; the last pixel is left for the next segment.
    for (int k = 0; k < nSteps; k++) {
        const float t = (float)k / (float)nSteps;
        const int x = (int)std::floor(a.sx + fdx * t);
        const int y = (int)std::floor(a.sy + fdy * t);
        if (x < m_ps.nClipL || x >= m_ps.nClipR || y < m_ps.nClipT || y >= m_ps.nClipB) {
            continue;
        }
        float at[ATTR_COUNT];
        for (int i = 0; i < ATTR_COUNT; i++) {
            at[i] = a.a[i] + (b.a[i] - a.a[i]) * t;
        }
        ShadePixel(m_ps, x, y, at, TexelFixed(at[ATTR_U] * m_ps.fTexW), TexelFixed(at[ATTR_V] * m_ps.fTexH));
    }
}

void CRasterizer::Point(const PVERTEX& a)
{
    if (!m_bPretransformed && a.nOutCode) {
        return;
    }
    if (!std::isfinite(a.sx) || !std::isfinite(a.sy)) {
        return;
    }
    const float fx = std::floor(a.sx), fy = std::floor(a.sy);
    if (fx < (float)m_ps.nClipL || fx >= (float)m_ps.nClipR || fy < (float)m_ps.nClipT || fy >= (float)m_ps.nClipB) {
        return;
    }
    ShadePixel(m_ps, (int)fx, (int)fy, a.a, TexelFixed(a.a[ATTR_U] * m_ps.fTexW),
               TexelFixed(a.a[ATTR_V] * m_ps.fTexH));
}
