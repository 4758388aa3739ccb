// The software pipeline of the device: vertex transform and lighting, clipping, and the
// rasterisation of triangles, lines and points into a 16-bit RGB565 target with a 16-bit Z buffer.
//
// Rules (fixed, so that pictures are the same on every machine):
// - Row vectors: clip = (x, y, z, 1) * World * View * Projection; screen x = X + (x/w + 1) * W/2,
//   screen y = Y + (1 - y/w) * H/2, depth = MinZ + z/w * (MaxZ - MinZ). Primitives are clipped to
//   0 <= z <= w and to a guard band of four viewports; pixels are cut to the viewport.
// - Screen positions are snapped to 1/256 pixel. Pixel (x, y) is covered when its centre
//   (x + .5, y + .5) lies inside the triangle, or on an edge that is a top edge (horizontal, the
//   inside below it) or a left edge: two triangles sharing an edge cover each pixel once.
// - Colours and texture coordinates are interpolated linearly in screen space (Gouraud); a colour
//   channel is rounded to 0..255 at each pixel. Depth is rounded to 16 bits (z * 65535 + .5).
// - Texture sampling is by point: texel floor(u * width), floor(v * height), wrapped (or clamped).
//   Along a span the texel position starts at round(u * width * 2^32) / 2^32 and steps by the
//   rounded per-pixel change in the same units, so every path fetches the same texel.
// - Products of two 8-bit values are a * b / 255 rounded to nearest; blending saturates each
//   channel at 255 and truncates to 5/6/5 bits when written. The target has no alpha: DESTALPHA
//   reads as 255.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/D3D.h"
#include "platform/d3d/PixelState.h"

class CDDSurface;
struct FIXEDCOLOURS;
struct HELDSPANS;

// What a 16-bit texture format gives a draw's PIXELSTATE (pTexLut, bTexChannels, nTexShift,
// nTexBits), kept for the format of the texture drawn last.
struct TEXFORMAT {
    int nKind = -1;  // the PIXELKIND it holds for; -1: none yet
    DWORD dwMasks[3] = {};
    const uint32_t* pLut = nullptr;
    bool bChannels = false;
    int nShift[3] = {}, nBits[3] = {};
};

constexpr int D3D_MAX_STAGES = 8;

// Everything one draw needs from the device, by pointer (valid for the draw).
struct DRAWSTATE {
    CDDSurface* pTarget;
    CDDSurface* pZ;
    CDDSurface* pTexture;  // stage 0; null when none is bound
    const D3DMATRIX* pWorld;
    const D3DMATRIX* pView;
    const D3DMATRIX* pCombined;
    const D3DVIEWPORT7* pViewport;
    const D3DMATERIAL7* pMaterial;
    const D3DLIGHT7* pLights;
    const BOOL* pLightOn;
    size_t nLights;
    const DWORD* pRender;  // render states by number
    const DWORD* pStage0;  // texture stage 0 states by number
    // Numbers the device moves on whenever a render or stage state, the viewport or the target
    // changes (nStates), or another texture is set on stage 0 (nTexture).
    uint64_t nStates;
    uint64_t nTexture;
    // The depth buffer's clear to the far plane still waits, and is left to each triangle: one
    // whose pixels all wait for it passes every test (see CD3DDevice::DepthIsMoot) and is drawn
    // without depth; another has the clear under it done first.
    bool bDepthByTriangle;
};

struct PVERTEX {
    float cx, cy, cz, cw;  // clip space
    unsigned nOutCode;     // the clip planes it lies outside of, as bits; of transformed vertices only
    float sx, sy;          // screen position
    float a[ATTR_COUNT];   // depth 0..1, colours 0..255, texture coordinates
};

// Where the fields of a vertex are, from its flexible vertex format.
struct FVFLAYOUT {
    bool bRHW;
    int nNormal, nDiffuse, nSpecular, nTex;  // byte offsets, -1 when absent
    int nStride;
};

// The viewport's numbers as a clip-space vertex is put on the screen with, found once a draw.
struct SCREENMAP {
    float fX, fY, fHalfW, fHalfH, fMinZ, fDepth;  // fDepth: MaxZ - MinZ
};

// The rows a draw's last triangle with black texel rows at its ends kept of those it was given,
// and the bits of the v plane they were found by: the texture's are the same for the whole draw.
struct BLACKENDS {
    bool bKnown;  // false until a triangle of the draw finds them
    uint32_t nBaseV, nDyV, nY0;
    int64_t nRowT, nRowB;
    int64_t nKeptT, nKeptB;
};

// Bytes per vertex of a flexible vertex format; 0 for one the rasteriser refuses.
int VertexStride(DWORD dwFVF);

class CRasterizer {
public:
    CRasterizer();
    ~CRasterizer();
    // Checks the draw state (unsupported stage operations fail) and takes it for the next draws.
    HRESULT Begin(const DRAWSTATE& ds);
    HRESULT Draw(D3DPRIMITIVETYPE eType, DWORD dwFVF, const void* pVertices, DWORD dwCount, const WORD* pIndices,
                 DWORD dwIndexCount);
    // Tests turn the specialised pixel loops off to compare them with the general one.
    static void EnableFastPaths(bool bEnable);

private:
    // Begin's part from the states, the viewport and the target, and the part from the texture.
    HRESULT BeginStates(const DRAWSTATE& ds);
    HRESULT BeginTexture(const DRAWSTATE& ds);
    void DrawPrimitives(D3DPRIMITIVETYPE eType, const WORD* pIndices, DWORD n);
    bool AddsHighlight(const FVFLAYOUT& lay, const uint8_t* p, DWORD dwCount) const;
    bool AddsColour(const FVFLAYOUT& lay, const uint8_t* p, DWORD dwCount) const;
    static bool AnyColourAt(const FVFLAYOUT& lay, const uint8_t* p, DWORD dwCount, int nOffset);
    void TransformVertices(const FVFLAYOUT& lay, const void* pVertices, DWORD dwCount);
    template <bool kRHW, bool kLighting>
    void TransformAs(const FVFLAYOUT& lay, const uint8_t* p, DWORD dwCount);
    void LightVertex(const float* pPos, const float* pNormal, DWORD dwDiffuse, DWORD dwSpecular, bool bHasDiffuse,
                     bool bHasSpecular, PVERTEX& out) const;
    void Triangle(const PVERTEX& a, const PVERTEX& b, const PVERTEX& c);
    // With DRAWSTATE::bDepthByTriangle, whether a triangle of rows [nRowT, nRowB] and columns
    // between nMinX and nMaxX (subpixels) is tested for depth: m_ps.pZ then set as it says.
    void DepthForTriangle(int64_t nRowT, int64_t nRowB, int64_t nMinX, int64_t nMaxX);
    void ClippedTriangle(const PVERTEX& a, const PVERTEX& b, const PVERTEX& c);
    // ClippedTriangle for one that some plane cuts.
    void CutTriangle(const PVERTEX& a, const PVERTEX& b, const PVERTEX& c);
    void Line(const PVERTEX& a, const PVERTEX& b);
    void ClippedLine(const PVERTEX& a, const PVERTEX& b);
    void Point(const PVERTEX& a);

    DRAWSTATE m_ds = {};
    // The numbers of the draw state m_ps was last made from (none while m_bBegun is false), whether
    // that draw tested depth, and whether the fast paths were on.
    bool m_bBegun = false;
    uint64_t m_nBegunStates = 0;
    uint64_t m_nBegunTexture = 0;
    bool m_bBegunDepth = false;
    bool m_bBegunFast = false;
    SCREENMAP m_screen = {};
    bool m_bPretransformed = false;
    // The layout of the format m_dwLayoutFVF, the last one drawn (none while m_bLayoutKnown is false).
    bool m_bLayoutKnown = false;
    DWORD m_dwLayoutFVF = 0;
    FVFLAYOUT m_layout = {false, -1, -1, -1, -1, 0};
    std::vector<PVERTEX> m_verts;  // the draw's at its front; it only grows
    std::vector<PVERTEX> m_clipA, m_clipB;
    PIXELSTATE m_ps = {};
    uint16_t* m_pDrawZ = nullptr;  // m_ps.pZ as the draw began, which DepthForTriangle may drop
    TEXFORMAT m_texFormat;
    std::unique_ptr<FIXEDCOLOURS> m_pFixed;  // made by the first draw that needs it, then kept
    std::unique_ptr<HELDSPANS> m_pHeld;      // the spans a strip's triangle keeps back (made by the first draw)
    COLOURRECORD m_records[kColourRecords] = {};
    GREYRECORDS m_greys[2] = {};
    BLACKENDS m_ends = {false, 0, 0, 0, 0, 0, 0, 0};
    uint64_t m_nState = 0;  // 0: no records yet
    DWORD m_dwRecordStates[kRecordStates] = {};
};
