// The software device: fill convention, depth, keys, blending, lighting, stage operations, culling
// and clipping, checked pixel by pixel where the rule is exact.
#include <algorithm>
#include <set>
#include <utility>

#include "GfxFixture.h"
#include "platform/d3d/D3DObjects.h"
#include "platform/d3d/Rasterizer.h"

namespace {

// Every channel at its top value in the 5-6-5 back buffer, where 0xF800, 0x07E0 and 0x001F are
// pure red, green and blue.
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kMidGrey = 0x7BEF;  // black at alpha .5 over white: 127 in every channel

// Sixteen-bit texture format with the top bit as a one-bit alpha and five bits per colour. For
// example, 0xFC00 is opaque full red, while the key colour 0x03E0 is full green with the alpha bit
// clear.
DDPIXELFORMAT A1R5G5B5()
{
    DDPIXELFORMAT pf = {};
    pf.dwSize = sizeof(pf);
    // DDPF_ALPHAPIXELS is what makes the alpha mask below count; without it the format would read
    // as plain RGB.
    pf.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
    pf.dwRGBBitCount = 16;
    pf.dwRGBAlphaBitMask = 0x8000;
    pf.dwRBitMask = 0x7C00;
    pf.dwGBitMask = 0x03E0;
    pf.dwBBitMask = 0x001F;
    return pf;
}

// A pretransformed vertex at screen position (x, y), halfway in depth, of one colour.
D3DTLVERTEX ScreenVertex(float x, float y, D3DCOLOR color)
{
    D3DTLVERTEX v = {};
    v.sx = x;
    v.sy = y;
    // Depth 0.5 lands in the 16-bit Z buffer as 0.5 x 65535 = 32767.5, rounded to 32768, as the
    // pretransformed and clear tests expect.
    v.sz = 0.5f;
    // An rhw of 1 means no perspective weighting, so colours and texture coordinates interpolate
    // linearly in screen space.
    v.rhw = 1.0f;
    v.color = color;
    return v;
}

// Adds pixel-counting and set-up helpers to the shared GfxTest fixture. Every check reads the 640
// x 480 back buffer directly after a draw.
class RasterTest : public GfxTest {
protected:
    // Pixels of the back buffer that differ from a value.
    std::set<std::pair<int, int>> Changed(uint16_t wBackground)
    {
        // The set holds (x, y) pairs, so its size is the number of touched pixels and an empty set
        // means nothing was drawn.
        std::set<std::pair<int, int>> s;
        // Scans the whole 640 x 480 target, so pixels drawn outside the expected area are caught
        // too.
        for (int y = 0; y < 480; y++) {
            const uint16_t* p = Row16(m_pBack, y);
            for (int x = 0; x < 640; x++) {
                if (p[x] != wBackground) {
                    s.insert({x, y});
                }
            }
        }
        return s;
    }

    // Turns the target into a coverage counter: blending is ONE + ONE and depth is off, so a pixel
    // covered once by colour (8, 8, 8) reads 0x0841 = (8>>3)<<11 | (8>>2)<<5 | (8>>3). A pixel
    // covered twice reads double that.
    void Additive()
    {
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    }

    // A texture of the given format whose texels the caller fills; 16-bit formats only.
    IDirectDrawSurface7* Texture(int w, int h, const DDPIXELFORMAT& pf)
    {
        // System-memory texture surface of the given format; the caller writes texels through row
        // pointers and releases it.
        return MakeSurface(m_pDD, w, h, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &pf);
    }
};

TEST_F(RasterTest, QuadCoversPixelCentresWithTopLeftRule)
{
    // Additive blending makes any pixel hit by both triangles of the quad show up as a doubled
    // value.
    Additive();
    // The corners sit half a pixel and a quarter pixel off the grid, so some pixel centres fall
    // exactly on the left edge and others fall between rows.
    ASSERT_EQ(DrawQuad(10.5f, 20.25f, 50.5f, 60.75f, 0.0f, RGB_MAKE(8, 8, 8)), DD_OK);
    // The background is compared against 0, so any changed pixel was covered by the quad.
    const auto s = Changed(0);
    // Columns 10..49 (centre 10.5 lies on the owned left edge, 50.5 on the right edge), rows 20..60.
    EXPECT_EQ(s.size(), 40u * 41u);
    EXPECT_TRUE(s.count({10, 20}));
    EXPECT_TRUE(s.count({49, 60}));
    // Column 50's centre, 50.5, lies on the right edge, which is not owned, so it stays untouched.
    EXPECT_FALSE(s.count({50, 30}));
    EXPECT_FALSE(s.count({9, 30}));
    // A pixel on the shared diagonal of the two triangles must still carry exactly one
    // contribution of (8, 8, 8).
    for (const auto& p : s) {
        ASSERT_EQ(Px(p.first, p.second), 0x0841) << "a pixel drawn twice";  // 8,8,8 once
    }
}

TEST_F(RasterTest, SharedEdgesTouchEachPixelOnce)
{
    Additive();
    // An irregular convex polygon, drawn as fans from two different corners.
    const float px[6] = {100.3f, 180.9f, 240.2f, 230.7f, 150.1f, 90.6f};
    const float py[6] = {50.2f, 40.6f, 110.3f, 200.9f, 230.4f, 140.8f};
    std::set<std::pair<int, int>> first;
    // The same hexagon is split into a fan from corner 0 and then from corner 3, so the interior
    // diagonals differ between the two runs while the outline stays the same.
    for (int nStart : {0, 3}) {
        // Clears colour between the two runs so each run's coverage is measured on its own.
        m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        D3DLVERTEX v[6];
        for (int i = 0; i < 6; i++) {
            // Rotates the corner order; with nStart 3 the fan is 3, 4, 5, 0, 1, 2.
            const int k = (nStart + i) % 6;
            D3DLVERTEX corner[4];
            // A zero-sized Quad at one point is used only to build a vertex with the fixture's
            // other fields filled; only corner[0] is kept.
            Quad(corner, px[k], py[k], px[k], py[k], 0.0f, RGB_MAKE(8, 8, 8));
            v[i] = corner[0];
        }
        ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 6, 0), DD_OK);
        const auto s = Changed(0);
        for (const auto& p : s) {
            // Inside one triangulation, pixels on shared diagonals must not be drawn twice.
            ASSERT_EQ(Px(p.first, p.second), 0x0841) << "double at " << p.first << "," << p.second;
        }
        if (nStart == 0) {
            first = s;
            // Guards against a vacuous pass in which almost nothing is drawn.
            EXPECT_GT(s.size(), 10000u);
        } else {
            // Equal pixel sets from both fans mean no edge pixel was dropped or added by a
            // particular split.
            EXPECT_EQ(s, first) << "the two triangulations cover different pixels: a gap or a double";
        }
    }
}

// Triangles of every shape the row loop tells apart (a level edge at top or bottom, two edges on
// the left or on the right, corners on pixel centres, on whole pixels and between), in both
// windings, cover exactly the pixels whose centres the definition puts inside: every edge
// function of the 1/256-pixel corners non-negative, zero only on an owned (top or left) edge.
// After the first 300, some reach a corner thousands of pixels away (whose edges the row loop
// steps in 64 bits), some hang over the target's left edge or lie beyond it, and some are cut by
// a viewport narrower than the probed area, on either side of which a triangle may lie whole; the
// last ones end just short of, on or just past the centres of the first or last column drawn.
TEST_F(RasterTest, TrianglesCoverThePixelCentresInsideThem)
{
    Additive();
    // The generated triangles come in both windings, and the reference check below handles both,
    // so culling must not remove any.
    m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    // Fixed seed and a linear congruential step (214013, 2531011), taking the high 16 bits modulo
    // n. The run is the same every time, so a failing triangle number can be replayed.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 214013 + 2531011;
        return (int)((seed >> 16) % (uint32_t)n);
    };
    // All the fractions are multiples of 1/256: 0.8125 is 208/256. The conversion to 1/256 units
    // below is therefore exact.
    const float kFractions[4] = {0.0f, 0.5f, 0.25f, 0.8125f};
    // vpCut spans columns 30..99 and rows 10..109, cutting through the 140 x 120 area the check
    // probes.
    const D3DVIEWPORT7 vpAll = {0, 0, 640, 480, 0.0f, 1.0f}, vpCut = {30, 10, 70, 100, 0.0f, 1.0f};
    int nCovered = 0;
    // Offsets from a pixel centre: just before it, on it, just after it, and a quarter pixel away.
    const float kNearCentre[4] = {-1.0f / 256.0f, 0.0f, 1.0f / 256.0f, 0.25f};
    for (int nTri = 0; nTri < 524; nTri++) {
        float fx[3], fy[3];
        for (int i = 0; i < 3; i++) {
            // x lies in 20..99.8125 and y in 20..79.8125: an integer from next, a fraction from
            // the table, and 20.
            fx[i] = (float)next(80) + kFractions[next(4)] + 20.0f;
            fy[i] = (float)next(60) + kFractions[next(4)] + 20.0f;
        }
        if (nTri >= 500) {
            // An edge straight down at a column centre give or take a little, the rest of the
            // triangle off the side it is near: the first column of the target or of vpCut, or
            // vpCut's last.
            const int nSide = (nTri - 500) / 8;
            // With nTri % 4 the edge is nudged by -1/256, 0, +1/256 or 0.25 around that column
            // centre.
            const float fEdge = (nSide == 0 ? 0.5f : (nSide == 1 ? 30.5f : 99.5f)) + kNearCentre[nTri % 4];
            const float fOff = nSide == 2 ? 40.0f : -40.0f;
            const float fTurn = nTri % 8 < 4 ? 1.0f : -1.0f;  // both windings
            const float fCornerX[3] = {fEdge, fEdge + fOff, fEdge}, fCornerY[3] = {30.0f, 45.0f + fTurn, 60.0f};
            std::copy(fCornerX, fCornerX + 3, fx);
            std::copy(fCornerY, fCornerY + 3, fy);
        }
        if (nTri % 5 == 0) {
            // Every fifth triangle gets a horizontal edge, which tests whether a level edge is
            // owned as a top edge.
            fy[1] = fy[0];  // a level edge
        }
        const bool bVaried = nTri >= 300 && nTri < 500;
        if (bVaried && nTri % 7 == 3) {
            // Moves the third corner 20000 and 30000 pixels away. The signs depend on parity, so
            // the long edges cross the probed area at varied slopes.
            fx[2] += nTri % 2 ? 20000.0f : -20000.0f;
            fy[2] += nTri % 3 ? 30000.0f : -30000.0f;
        }
        if (bVaried && nTri % 3 == 1) {
            for (float& f : fx) {
                // Shifts the whole triangle 70 pixels left: x becomes -50..29.8, so it hangs over
                // the target's left edge or lies entirely beyond it.
                f -= 70.0f;
            }
        }
        // The last 24 use the full viewport for the target's first column and vpCut otherwise. In
        // the varied range, every fourth triangle, from 302 on, is cut by vpCut.
        const D3DVIEWPORT7& vp = nTri >= 500 ? (nTri < 508 ? vpAll : vpCut) : (bVaried && nTri % 4 == 2 ? vpCut : vpAll);
        // The clear runs under the full viewport because Clear is cut to the current viewport.
        // Leftovers outside vpCut would otherwise survive and be counted as wrong pixels.
        ASSERT_EQ(m_pDev->SetViewport(const_cast<D3DVIEWPORT7*>(&vpAll)), DD_OK);
        m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        ASSERT_EQ(m_pDev->SetViewport(const_cast<D3DVIEWPORT7*>(&vp)), DD_OK);
        D3DTLVERTEX v[3];
        for (int i = 0; i < 3; i++) {
            v[i] = ScreenVertex(fx[i], fy[i], RGB_MAKE(8, 8, 8));
        }
        ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0), DD_OK);
        // The reference works in 64-bit integers of 1/256 pixel. Far corners near 20099.8 become
        // about 5.1 million units, and edge products reach about 10^13, beyond 32 bits.
        int64_t X[3], Y[3];
        for (int i = 0; i < 3; i++) {
            // Every coordinate is a multiple of 1/256 well within float precision, so this
            // truncation loses nothing.
            X[i] = (int64_t)(fx[i] * 256.0f);
            Y[i] = (int64_t)(fy[i] * 256.0f);
        }
        // Twice the signed area. Zero marks a degenerate triangle, which covers no pixel.
        const int64_t nArea = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
        if (nArea < 0) {
            // Swapping two corners gives every triangle one orientation, so the same edge-function
            // sign rule fits both windings.
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
        }
        size_t nWrong = 0;
        for (int py = 0; py < 120; py++) {
            for (int px = 0; px < 140; px++) {
                // The expectation starts from viewport membership and a non-zero area; each edge
                // test below can then only clear it.
                bool bIn = nArea != 0 && px >= (int)vp.dwX && px < (int)(vp.dwX + vp.dwWidth) && py >= (int)vp.dwY &&
                           py < (int)(vp.dwY + vp.dwHeight);
                for (int i = 0; i < 3; i++) {
                    const int j = (i + 1) % 3;
                    const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
                    // Edge function at the pixel centre, px*256 + 128, in the same 1/256 units as
                    // the corners.
                    const int64_t f = dx * (py * 256 + 128 - Y[i]) - dy * (px * 256 + 128 - X[i]);
                    // Owned edges are those running up the screen, or level edges running right.
                    // After the swap these are the top and left edges.
                    const bool bOwned = dy < 0 || (dy == 0 && dx > 0);
                    bIn = bIn && (f > 0 || (f == 0 && bOwned));
                }
                nCovered += bIn;
                // A pixel counts as drawn only if it reads exactly 0x0841, so a pixel blended
                // twice also counts as wrong.
                nWrong += bIn != (Px(px, py) == 0x0841);
            }
        }
        ASSERT_EQ(nWrong, 0u) << "triangle " << nTri;
    }
    // Restores the full viewport so later draws in this test and its teardown are not cut to
    // vpCut.
    ASSERT_EQ(m_pDev->SetViewport(const_cast<D3DVIEWPORT7*>(&vpAll)), DD_OK);
    // Over 524 triangles the coverage total must be large, so the pixel checks cannot pass by
    // drawing nothing.
    EXPECT_GT(nCovered, 100000);
}

TEST_F(RasterTest, FaderFlatColourWithNoTextureBound)
{
    FillAll(m_pBack, kWhite);
    Fade(0.0f, 0.5f);
    // Both corners and the centre are checked, so the fade must cover the whole target with no
    // untouched border.
    EXPECT_EQ(Px(0, 0), kMidGrey);
    EXPECT_EQ(Px(639, 479), kMidGrey);
    EXPECT_EQ(Px(320, 240), kMidGrey);

    FillAll(m_pBack, 0);
    Fade(1.0f, 0.5f);
    // 0x8410 is (16<<11)|(32<<5)|16.
    EXPECT_EQ(Px(100, 100), 0x8410);  // white at .5 over black: 128 in every channel

    FillAll(m_pBack, 0x1234);
    Fade(1.0f, 1.0f);
    // At alpha 1 the fade replaces every pixel with its colour, leaving no pixel other than white.
    EXPECT_EQ(Changed(kWhite).size(), 0u);
    Fade(0.0f, 1.0f);
    EXPECT_EQ(Changed(0).size(), 0u);

    FillAll(m_pBack, 0x1234);
    Fade(0.0f, 0.0f);  // a finished fade-in: drawn fully transparent
    EXPECT_EQ(Changed(0x1234).size(), 0u);
    // The corner value being unchanged means the fade's full-screen draw left depth alone.
    EXPECT_EQ(Zv(5, 5), 0xFFFF);  // Z writes were off
}

TEST_F(RasterTest, AdditiveBlendSaturatesEachChannel)
{
    FillAll(m_pBack, 0x632C);  // (99, 101, 99) when widened to 8 bits
    Additive();
    ASSERT_EQ(DrawQuad(0, 0, 4, 4, 0.0f, RGB_MAKE(200, 100, 50)), DD_OK);
    // Traced per channel: red 200 + 99 = 299 saturates to 255, which is 31. Green 100 + 101 = 201,
    // and 201>>2 = 50. Blue 50 + 99 = 149, and 149>>3 = 18.
    EXPECT_EQ(Px(1, 1), (31 << 11) | (50 << 5) | 18);  // (255, 201, 149)
    // Pixel (4, 4) lies on the quad's right and bottom edges, which are not owned, so it keeps the
    // background.
    EXPECT_EQ(Px(4, 4), 0x632C);
}

TEST_F(RasterTest, BlendFactorsAgainstKnownValues)
{
    struct CASE {
        DWORD dwSrc, dwDest;
        uint16_t wWant;
    };
    // Source (255, 0, 0) alpha 128 over destination white.
    const CASE cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0xF800},
        {D3DBLEND_ZERO, D3DBLEND_ONE, 0xFFFF},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, (31 << 11) | (31 << 5) | 15},  // (255, 127, 127)
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xF800},
        {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0x07FF},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0xF800},
        {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, 0x0000},
        {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0xF800},
    };
    // Blending is on for every case; only the two factors change between cases.
    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    // No texture is bound, so the stage selects the diffuse alpha of 128 as the source alpha.
    m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);  // diffuse alpha (no texture)
    m_pDev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (const CASE& c : cases) {
        // The white target and the cleared depth are reset per case, so each draw at depth 0
        // passes and blends against the same destination.
        FillAll(m_pBack, kWhite);
        m_pDev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, c.dwSrc);
        m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, c.dwDest);
        ASSERT_EQ(DrawQuad(0, 0, 2, 2, 0.0f, RGBA_MAKE(255, 0, 0, 128)), DD_OK);
        // For SRCALPHA / INVSRCALPHA: 128/255 of red plus 127/255 of white gives (255, 127, 127).
        // For DESTALPHA, the target has no alpha bits and blends as alpha 1.
        EXPECT_EQ(Px(0, 0), c.wWant) << "blend " << c.dwSrc << "/" << c.dwDest;
    }
}

TEST_F(RasterTest, DepthLessEqualPassesEqualDepthBitForBit)
{
    // This first quad goes onto cleared depth and fills colour red and depth z0 over pixels 0..7.
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0.0f, RGB_MAKE(255, 0, 0)), DD_OK);
    const uint16_t z0 = Zv(3, 3);
    // World z 0 maps to depth 239/999, because the depth range runs from world -239 to 760.
    // 15662865 / 999 = 15678.54, which rounds to 15679.
    EXPECT_EQ(z0, (uint16_t)(239.0f / 999.0f * 65535.0f + 0.5f));
    // Both corners hold the same z0 as the centre: depth over a flat quad is constant, with no
    // rounding drift across it.
    EXPECT_EQ(Zv(0, 0), z0);
    EXPECT_EQ(Zv(7, 7), z0);
    // This passes only because the default comparison accepts equal depth bit for bit.
    ASSERT_EQ(DrawQuad(2, 2, 6, 6, 0.0f, RGB_MAKE(0, 255, 0)), DD_OK);  // equal depth: passes
    EXPECT_EQ(Px(3, 3), 0x07E0);
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 10.0f, RGB_MAKE(0, 0, 255)), DD_OK);  // behind: fails
    EXPECT_EQ(Px(3, 3), 0x07E0);
    // The blue quad behind failed everywhere, so even pixels outside the green quad keep the first
    // red.
    EXPECT_EQ(Px(0, 0), 0xF800);
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, -10.0f, RGB_MAKE(0, 0, 255)), DD_OK);  // in front: passes
    EXPECT_EQ(Px(0, 0), 0x001F);
    // A draw that passes the depth test also writes its nearer depth.
    EXPECT_LT(Zv(0, 0), z0);

    m_pDev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
    const uint16_t zNear = Zv(0, 0);
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, -10.0f, RGB_MAKE(255, 255, 255)), DD_OK);  // equal: LESS fails
    EXPECT_EQ(Px(0, 0), 0x001F);
    // A failed test leaves both colour and depth as they were.
    EXPECT_EQ(Zv(0, 0), zNear);
}

TEST_F(RasterTest, DepthWriteOffAndDepthOff)
{
    m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, -100.0f, RGB_MAKE(255, 0, 0)), DD_OK);
    EXPECT_EQ(Px(1, 1), 0xF800);
    // 0xFFFF is the cleared far depth. With writes off, the red draw passed the test but left
    // depth unchanged.
    EXPECT_EQ(Zv(1, 1), 0xFFFF);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 100.0f, RGB_MAKE(0, 255, 0)), DD_OK);  // nothing nearer was written
    EXPECT_EQ(Px(1, 1), 0x07E0);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 500.0f, RGB_MAKE(0, 0, 255)), DD_OK);  // no test, no write
    EXPECT_EQ(Px(1, 1), 0x001F);
    // With depth off, nothing is written, so the depth stored by the green draw stays uniform.
    EXPECT_EQ(Zv(1, 1), Zv(2, 2));
    // 739 = 500 + 239 is the depth z 500 would have written. It must be absent.
    EXPECT_NE(Zv(1, 1), (uint16_t)(739.0f / 999.0f * 65535.0f + 0.5f));
}

TEST_F(RasterTest, TextureColourKeyDiscardsColourAndDepth)
{
    const DDPIXELFORMAT pf = A1R5G5B5();
    IDirectDrawSurface7* pTex = Texture(4, 4, pf);
    ASSERT_NE(pTex, nullptr);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) {
            // Key (pure green, alpha clear) on the diagonal, opaque red elsewhere.
            Row16(pTex, y)[x] = (x == y) ? 0x03E0 : 0xFC00;
        }
    }
    // Low and high are both 0x03E0, so exactly the green texel value is keyed.
    DDCOLORKEY ck = {0x03E0, 0x03E0};
    pTex->SetColorKey(DDCKEY_SRCBLT, &ck);
    // Blue background, so a keyed texel is seen as blue showing through.
    FillAll(m_pBack, 0x001F);
    m_pDev->SetTexture(0, pTex);
    // Modulating the white diffuse by the texture gives the texel colour itself: 0xFC00 in the
    // texture becomes 0xF800 in the 5-6-5 target.
    ModulateTexture();
    m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    D3DLVERTEX v[4];
    Quad(v, 100, 100, 104, 104, 0.0f, 0xFFFFFFFF);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) {
            if (x == y) {
                EXPECT_EQ(Px(100 + x, 100 + y), 0x001F);
                // A keyed texel is discarded before the depth write, so its depth stays at the
                // cleared 0xFFFF.
                EXPECT_EQ(Zv(100 + x, 100 + y), 0xFFFF);
            } else {
                EXPECT_EQ(Px(100 + x, 100 + y), 0xF800);
                // Drawn texels did write depth.
                EXPECT_NE(Zv(100 + x, 100 + y), 0xFFFF);
            }
        }
    }
    // Keying off: the key colour is drawn.
    m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
    EXPECT_EQ(Px(100, 100), 0x07E0);
    m_pDev->SetTexture(0, nullptr);
    // A count of 0 after unbinding shows the device kept no reference of its own.
    EXPECT_EQ(pTex->Release(), 0u);
}

TEST_F(RasterTest, SpriteVerticesSampleEachTexelOnce)
{
    // A 5 x 3 picture in an 8 x 4 texture, drawn with the half-texel inset the sprites use.
    const DDPIXELFORMAT pf = [] {
        DDPIXELFORMAT f = {};
        f.dwSize = sizeof(f);
        f.dwFlags = DDPF_RGB;
        f.dwRGBBitCount = 16;
        f.dwRBitMask = 0xF800;
        f.dwGBitMask = 0x07E0;
        f.dwBBitMask = 0x001F;
        return f;
    }();
    IDirectDrawSurface7* pTex = Texture(8, 4, pf);
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 8; x++) {
            // Gives every texel a distinct value: x steps by 0x0841 and rows by 0x1000. A texel
            // sampled twice or skipped shows up.
            Row16(pTex, y)[x] = (uint16_t)(0x0841 * (x + 1) + 0x1000 * y);
        }
    }
    m_pDev->SetTexture(0, pTex);
    ModulateTexture();
    D3DLVERTEX v[4];
    // Texel coordinates run from 0.5 to 4.5 over 5 pixels. Pixel x samples 0.5 + 4(x + 0.5)/5,
    // that is 0.9, 1.7, 2.5, 3.3 and 4.1, so each lands in texel 0..4 once.
    Quad(v, 200, 300, 205, 303, 0.0f, 0xFFFFFFFF, 0.5f / 8, 0.5f / 4, 4.5f / 8, 2.5f / 4);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 5; x++) {
            EXPECT_EQ(Px(200 + x, 300 + y), Row16(pTex, y)[x]) << x << "," << y;
        }
    }
    m_pDev->SetTexture(0, nullptr);
    pTex->Release();
}

TEST_F(RasterTest, LightingOfQuadFacingTheLight)
{
    D3DMATERIAL7 mtrl = {};
    // Diffuse (0.5, 0.25, 1) becomes (128, 64, 255) at full N.L.
    mtrl.diffuse = D3DCOLORVALUE{{0.5f}, {0.25f}, {1.0f}, {1.0f}};
    m_pDev->SetMaterial(&mtrl);
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    // The stage passes the lit diffuse through untouched, so the pixel shows the lighting result
    // alone.
    m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_pDev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3DVERTEX v[4] = {};
    const float xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, -4, -4};
    for (int i = 0; i < 4; i++) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        // The quad lies in the z = 0 plane. Here its normal points toward -z; the loop below flips
        // it to +z.
        v[i].nz = -1.0f;
    }
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 4, 0), DD_OK);
    EXPECT_EQ(Px(1, 1), ((128 >> 3) << 11) | ((64 >> 2) << 5) | 31);  // (128, 64, 255): diffuse x N.L = 1
    // Facing away: only the (zero) ambient material remains.
    for (D3DVERTEX& x : v) {
        x.nz = 1.0f;
    }
    // Same quad and material; only the normals now point away from the light.
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 4, 0), DD_OK);
    EXPECT_EQ(Px(1, 1), 0);
    // Ambient: render-state ambient x material ambient + light ambient x material ambient.
    mtrl.ambient = D3DCOLORVALUE{{0.25f}, {0.0f}, {0.0f}, {0.0f}};
    m_pDev->SetMaterial(&mtrl);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 4, 0), DD_OK);
    EXPECT_EQ(Px(1, 1), (128 >> 3) << 11);  // (.25 + .25) x 255 = 127.5 -> 128
}

TEST_F(RasterTest, CullModesFollowScreenWinding)
{
    D3DLVERTEX v[4];
    Quad(v, 0, 0, 4, 4, 0.0f, RGB_MAKE(255, 255, 255));  // clockwise on screen
    // Reversing the corner order flips the screen winding while covering the same pixels.
    D3DLVERTEX r[4] = {v[0], v[3], v[2], v[1]};          // counter-clockwise
    struct CASE {
        DWORD dwCull;
        bool bClockwiseDrawn, bCounterDrawn;
    };
    for (const CASE& c : {CASE{D3DCULL_CCW, true, false}, CASE{D3DCULL_CW, false, true}, CASE{D3DCULL_NONE, true, true}}) {
        m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, c.dwCull);
        for (int k = 0; k < 2; k++) {
            // Colour and depth are cleared per draw, so each trial depends only on its cull mode
            // and winding.
            m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, k == 0 ? v : r, 4, 0), DD_OK);
            // Pixel (1, 1) lies inside both triangles of the quad, so white there means the face
            // was not culled.
            EXPECT_EQ(Px(1, 1) == kWhite, k == 0 ? c.bClockwiseDrawn : c.bCounterDrawn) << c.dwCull << " " << k;
        }
    }
}

TEST_F(RasterTest, ClippingAtEveryEdgeAndDepthRange)
{
    Additive();
    // A quad far larger than the screen: every pixel once, nothing outside.
    ASSERT_EQ(DrawQuad(-5000, -4000, 6000, 5000, 0.0f, RGB_MAKE(8, 8, 8)), DD_OK);
    // Additive blending makes this count both completeness and single coverage: every pixel once.
    EXPECT_EQ(Changed(0).size(), 640u * 480u);
    EXPECT_EQ(Px(0, 0), 0x0841);
    EXPECT_EQ(Px(639, 479), 0x0841);
    // Hanging over each edge.
    m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(DrawQuad(-10, -10, 10, 10, 0.0f, RGB_MAKE(8, 8, 8)), DD_OK);
    ASSERT_EQ(DrawQuad(630, 470, 650, 490, 0.0f, RGB_MAKE(8, 8, 8)), DD_OK);
    // 10 x 10 = 100 pixels remain in each corner: 0..9 and 630..639 by 470..479.
    EXPECT_EQ(Changed(0).size(), 200u);
    // Depth: world z in [-239, 760] is inside; beyond is cut away.
    m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(DrawQuad(0, 0, 4, 4, 761.0f, RGB_MAKE(8, 8, 8)), DD_OK);
    // One unit beyond the far limit (761) and one beyond the near limit (-240) must both be cut
    // away entirely.
    ASSERT_EQ(DrawQuad(0, 0, 4, 4, -240.0f, RGB_MAKE(8, 8, 8)), DD_OK);
    EXPECT_EQ(Changed(0).size(), 0u);
    ASSERT_EQ(DrawQuad(0, 0, 4, 4, 759.0f, RGB_MAKE(8, 8, 8)), DD_OK);
    // One unit inside the far limit (759) draws the full 4 x 4 = 16 pixels.
    EXPECT_EQ(Changed(0).size(), 16u);
    // A quad tilted through the far plane keeps only its near part.
    m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    D3DLVERTEX v[4];
    Quad(v, 0, 0, 100, 10, 0.0f, RGB_MAKE(8, 8, 8));
    v[1].z = v[2].z = 1520.0f;  // x = 50 is at z = 760
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
    // Column 48 lies before the crossing at x = 50 and is drawn; column 52 lies past it and is
    // not.
    EXPECT_NE(Px(48, 5), 0);
    EXPECT_EQ(Px(52, 5), 0);
}

// The planes a vertex lies outside of are found four at a time on the fast paths: over triangles
// thrown across every clip plane (and onto some of them exactly), under the game's projection and a
// perspective one whose w goes to zero and below, they clip as they do plane by plane.
TEST_F(RasterTest, ClipPlanesFoundTogetherAsOneByOne)
{
    // Additive blending over overlapping triangles makes any difference between the two paths
    // accumulate into visible pixels.
    SelectDiffuse();
    Additive();
    // w is view z, because _34 is 1. Depth is 1.001(z - 1)/z, which is 0 at view z 1 and 1 at view
    // z 1001. Those are world -239 and 761, both in kEdges.
    D3DMATRIX mPerspective = {};
    mPerspective._11 = 0.75f;
    mPerspective._22 = 1.0f;
    mPerspective._33 = 1.001f;
    mPerspective._34 = 1.0f;
    mPerspective._43 = -1.001f;
    // World coordinates on a plane of either projection (view z is world z + 240), or anywhere.
    const float kEdges[] = {-240.0f, -239.0f, 760.0f, -1600.0f, 1920.0f, 0.0f, -0.0f, 1001.0f - 240.0f, 1.0f - 240.0f};
    auto scene = [&](bool bFast, bool bPerspective) {
        CRasterizer::EnableFastPaths(bFast);
        D3DMATRIX mOrtho = {};
        // The current projection is saved so it can be put back after each scene.
        m_pDev->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &mOrtho);
        if (bPerspective) {
            m_pDev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &mPerspective);
        }
        m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The fast and general runs of one projection use the same seed, so they draw the same
        // triangles.
        uint32_t s = bPerspective ? 777 : 4242;
        auto next = [&s](int n) {
            s = s * 214013 + 2531011;
            // Takes bits 12..31 of the state before the modulus.
            return (int)(s >> 12 & 0xFFFFF) % n;
        };
        auto coord = [&](float fLow, float fHigh) {
            // One coordinate in four is taken from the table, so some vertices land exactly on a
            // clip plane or on signed zero.
            if (next(4) == 0) {
                return kEdges[next((int)(sizeof kEdges / sizeof kEdges[0]))];
            }
            return fLow + (fHigh - fLow) * (float)next(100000) / 100000.0f;
        };
        D3DLVERTEX v[3 * 80];
        for (D3DLVERTEX& w : v) {
            w = D3DLVERTEX{};
            w.x = coord(-3000.0f, 3600.0f);
            w.y = coord(-2800.0f, 2300.0f);
            w.z = coord(-700.0f, 1400.0f);
            // Each channel is 1..12, never 0, so the vertex colours are always non-zero.
            w.color = RGB_MAKE(next(12) + 1, next(12) + 1, next(12) + 1);
        }
        m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, v, 3 * 80, 0);
        // Puts the saved projection back so the next scene and later tests see the original
        // transform.
        m_pDev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &mOrtho);
        return Snapshot();
    };
    for (bool bPerspective : {false, true}) {
        const std::vector<uint16_t> fast = scene(true, bPerspective);
        const std::vector<uint16_t> general = scene(false, bPerspective);
        // The general run left fast paths off; they are turned back on before anything else draws.
        CRasterizer::EnableFastPaths(true);
        EXPECT_TRUE(fast == general) << bPerspective;
        // Guards against a pass in which almost everything is clipped away.
        EXPECT_GT(std::count_if(fast.begin(), fast.end(), [](uint16_t w) { return w != 0 && w != 0xFFFF; }), 20000);
    }
}

// What a draw finds from the states, the viewport, the target and the texture is kept for the
// draws after it until one of them changes: draws with each of those changed in between come out as
// they do when all is found again for every draw (a state and the viewport set to what they hold
// make it so).
TEST_F(RasterTest, DrawsFindChangedStatesAgain)
{
    const DDPIXELFORMAT pf = A1R5G5B5();
    IDirectDrawSurface7* pTex[3] = {Texture(32, 16, pf), Texture(8, 32, pf), Texture(24, 20, pf)};
    uint32_t seed = 31;
    for (IDirectDrawSurface7* p : pTex) {
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof(desc);
        p->GetSurfaceDesc(&desc);
        for (int y = 0; y < (int)desc.dwHeight; y++) {
            for (int x = 0; x < (int)desc.dwWidth; x++) {
                seed = seed * 214013 + 2531011;
                // Setting the top bit makes every texel opaque in A1R5G5B5, so no random texel
                // matches a key by its alpha.
                Row16(p, y)[x] = (uint16_t)(seed >> 16 | 0x8000);
            }
        }
    }
    // Records alpha blending off and U clamp as one block; applying it later changes two states in
    // one call.
    m_pDev->BeginStateBlock();
    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    m_pDev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    DWORD dwOpaque = 0;
    ASSERT_EQ(m_pDev->EndStateBlock(&dwOpaque), D3D_OK);

    // Every scene first sets all the states it relies on, so both runs start from the same device
    // state.
    auto scene = [&](bool bFindAll) {
        ModulateTexture();
        m_pDev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
        D3DVIEWPORT7 vpAll = {0, 0, 640, 480, 0.0f, 1.0f};
        m_pDev->SetViewport(&vpAll);
        m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RGB_MAKE(20, 40, 60), 1.0f, 0);
        // Key 0x0001 never matches an opaque texel. This undoes the key set later in the scene by
        // the first run.
        DDCOLORKEY ckNone = {0x0001, 0x0001};
        pTex[1]->SetColorKey(DDCKEY_SRCBLT, &ckNone);
        int n = 0;
        auto draw = [&]() {
            // In the reference run, a render state and the current viewport are set again before
            // each draw. As the header describes, this makes each draw find everything afresh.
            if (bFindAll) {
                m_pDev->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
                D3DVIEWPORT7 vpNow = {};
                m_pDev->GetViewport(&vpNow);
                m_pDev->SetViewport(&vpNow);
            }
            D3DLVERTEX v[4];
            // Positions step by 47 and 29 modulo the screen range, with fractional corners.
            // Texture coordinates from -0.6 to 2.3 reach beyond 0..1, so wrap and clamp give
            // different pictures.
            const float x = (float)(n * 47 % 520) + 10.3f, y = (float)(n * 29 % 380) + 5.6f;
            Quad(v, x, y, x + 81.7f, y + 63.2f, (float)(n % 3) * 20.0f, RGB_MAKE(200, 160 - n * 9, 90 + n * 7), -0.6f,
                 0.2f, 2.3f, 1.7f);
            m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0);
            n++;
        };
        m_pDev->SetTexture(0, pTex[0]);
        draw();
        draw();
        m_pDev->SetTexture(0, pTex[1]);  // another size
        draw();
        DDCOLORKEY ck = {0, 0};
        // Keys a value that texel (5, 3) actually holds, so keying discards some texels.
        ck.dwColorSpaceLowValue = ck.dwColorSpaceHighValue = Row16(pTex[1], 3)[5];
        pTex[1]->SetColorKey(DDCKEY_SRCBLT, &ck);  // the same texture keyed
        draw();
        m_pDev->SetTexture(0, pTex[2]);  // not a power of two
        draw();
        D3DVIEWPORT7 vp = {40, 30, 400, 300, 0.0f, 1.0f};
        m_pDev->SetViewport(&vp);
        draw();
        // Turns blending off and switches U to clamp together through the recorded block.
        m_pDev->ApplyStateBlock(dwOpaque);
        draw();
        m_pDev->SetTexture(0, nullptr);
        draw();
        m_pDev->SetTexture(0, pTex[0]);
        draw();
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        draw();
        m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCCOLOR);
        draw();
        m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
        draw();
        m_pDev->SetTexture(0, nullptr);
        return Snapshot();
    };
    const std::vector<uint16_t> kept = scene(false);
    const std::vector<uint16_t> found = scene(true);
    EXPECT_TRUE(kept == found);
    // (20, 40, 60) in 5-6-5 is (2, 10, 7).
    const uint16_t wClear = (20 >> 3) << 11 | (40 >> 2) << 5 | (60 >> 3);
    // Guards against a pass in which few pixels were drawn.
    EXPECT_GT(std::count_if(kept.begin(), kept.end(), [&](uint16_t w) { return w != wClear && w != 0xFFFF; }), 20000);
    m_pDev->DeleteStateBlock(dwOpaque);
    for (IDirectDrawSurface7* p : pTex) {
        p->Release();
    }
}

TEST_F(RasterTest, StageOperationsOnDiffuseAndFactor)
{
    struct CASE {
        DWORD dwOp, dwArg1, dwArg2;
        uint16_t wWant;
    };
    // Diffuse (64, 128, 192); texture factor (128, 128, 128) alpha 64.
    const CASE cases[] = {
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TFACTOR, ((64 >> 3) << 11) | ((128 >> 2) << 5) | (192 >> 3)},
        {D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TFACTOR, 0x8410},
        {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, ((32 >> 3) << 11) | ((64 >> 2) << 5) | (96 >> 3)},
        {D3DTOP_MODULATE2X, D3DTA_DIFFUSE, D3DTA_TFACTOR, ((64 >> 3) << 11) | ((128 >> 2) << 5) | (192 >> 3)},
        {D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TFACTOR, ((192 >> 3) << 11) | ((255 >> 2) << 5) | (255 >> 3)},
        {D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_DIFFUSE, ((64 >> 3) << 11)},
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, 0, ((191 >> 3) << 11) | ((127 >> 2) << 5) | (63 >> 3)},
        {D3DTOP_SELECTARG1, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE, 0, ((64 >> 3) << 11) | ((64 >> 2) << 5) | (64 >> 3)},
        {D3DTOP_BLENDFACTORALPHA, D3DTA_DIFFUSE, D3DTA_TFACTOR, ((112 >> 3) << 11) | ((128 >> 2) << 5) | (144 >> 3)},
        {D3DTOP_DISABLE, D3DTA_TFACTOR, D3DTA_TFACTOR, ((64 >> 3) << 11) | ((128 >> 2) << 5) | (192 >> 3)},
    };
    // Alpha 64 feeds BLENDFACTORALPHA and ALPHAREPLICATE in the table. The factor colour 128 per
    // channel serves the other cases.
    m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, RGBA_MAKE(128, 128, 128, 64));
    // Depth is off, so each case redraws the same pixels regardless of the previous one.
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    for (const CASE& c : cases) {
        m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, c.dwOp);
        m_pDev->SetTextureStageState(0, D3DTSS_COLORARG1, c.dwArg1);
        m_pDev->SetTextureStageState(0, D3DTSS_COLORARG2, c.dwArg2);
        ASSERT_EQ(DrawQuad(0, 0, 2, 2, 0.0f, RGB_MAKE(64, 128, 192)), DD_OK);
        // For BLENDFACTORALPHA, a = 64/255: 64a + 128(1 - a) is about 112 and 192a + 128(1 - a) is
        // about 144. For SUBTRACT, 128 - 192 clamps to 0.
        EXPECT_EQ(Px(0, 0), c.wWant) << "op " << c.dwOp;
    }
    m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, 24);  // not one we draw
    EXPECT_EQ(DrawQuad(0, 0, 2, 2, 0.0f, 0), D3DERR_UNSUPPORTEDCOLOROPERATION);
}

TEST_F(RasterTest, SpecularAddedAfterTexturingWhenEnabled)
{
    D3DLVERTEX v[4];
    Quad(v, 0, 0, 2, 2, 0.0f, RGB_MAKE(100, 0, 0));
    for (D3DLVERTEX& x : v) {
        x.specular = RGB_MAKE(200, 0, 40);
    }
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
    // With specular disabled, only the diffuse red 100 reaches the pixel.
    EXPECT_EQ(Px(0, 0), (100 >> 3) << 11);
    m_pDev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
    // Red 100 + 200 saturates to 31; blue 0 + 40 gives 40>>3 = 5.
    EXPECT_EQ(Px(0, 0), (31 << 11) | (40 >> 3));
}

TEST_F(RasterTest, GouraudColoursAndLines)
{
    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
    D3DLVERTEX v[4];
    // A 256 x 1 strip, black on the left corners and white on the right. Colour ramps across the
    // row by about one step per pixel.
    Quad(v, 0, 0, 256, 1, 0.0f, 0);
    v[1].color = v[2].color = RGB_MAKE(255, 255, 255);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
    EXPECT_EQ(Px(0, 0), 0);  // centre .5 of 256: 0.498 -> 0
    EXPECT_EQ(Px(255, 0), 0xFFFF);
    // Colour rises from left to right across the strip.
    EXPECT_LT(Px(100, 0), Px(200, 0));
    D3DLVERTEX line[4];
    Quad(line, 10.5f, 100.5f, 10.5f, 100.5f, 0.0f, RGB_MAKE(255, 0, 0));
    // Both ends share the y and colour of the first vertex; only x moves, to 20.5.
    line[1] = line[0];
    line[1].x = 20.5f;
    m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, line, 2, 0), DD_OK);
    // Columns 10..19 are drawn from a start at 10.5 to an end at 20.5.
    EXPECT_EQ(Changed(0).size(), 10u);  // the last pixel is left out
    EXPECT_EQ(Px(10, 100), 0xF800);
    EXPECT_EQ(Px(20, 100), 0);
}

TEST_F(RasterTest, IndexedAndStripPrimitives)
{
    m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    D3DLVERTEX v[4];
    Quad(v, 0, 0, 4, 4, 0.0f, RGB_MAKE(255, 255, 255));
    // Strip order: top-left, top-right, bottom-left, bottom-right; the second triangle is flipped
    // for culling, so both survive CCW culling.
    D3DLVERTEX strip[4] = {v[0], v[1], v[3], v[2]};
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, strip, 4, 0), DD_OK);
    EXPECT_EQ(Changed(0).size(), 16u);
    m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Two triangles over the same four corners draw the same 16 pixels as the strip.
    WORD idx[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, v, 4, idx, 6, 0), DD_OK);
    EXPECT_EQ(Changed(0).size(), 16u);
    WORD bad[3] = {0, 1, 4};
    // Index 4 points past the 4 vertices passed, so the call is refused.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, v, 4, bad, 3, 0), DDERR_INVALIDPARAMS);
    // 0x1 names no vertex layout the device draws.
    EXPECT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0x1, v, 3, 0), D3DERR_INVALIDVERTEXFORMAT);
    // Primitive types run from 1 to 6, so 9 is refused.
    EXPECT_EQ(m_pDev->DrawPrimitive((D3DPRIMITIVETYPE)9, D3DFVF_LVERTEX, v, 3, 0), D3DERR_INVALIDPRIMITIVETYPE);
}

TEST_F(RasterTest, PretransformedVerticesAreScreenPositions)
{
    D3DTLVERTEX v[4];
    const float xs[4] = {10, 14, 14, 10}, ys[4] = {20, 20, 24, 24};
    for (int i = 0; i < 4; i++) {
        v[i] = ScreenVertex(xs[i], ys[i], RGB_MAKE(0, 0, 255));
    }
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v, 4, 0), DD_OK);
    // Corners on whole pixels cover columns 10..13 by rows 20..23, which is 16 pixels.
    EXPECT_EQ(Changed(0).size(), 16u);
    EXPECT_EQ(Px(10, 20), 0x001F);
    EXPECT_EQ(Zv(10, 20), 32768);
}

TEST_F(RasterTest, ScenesDoNotNestButDrawingOutsideIsAllowed)
{
    // Ending a scene that was never begun is an error.
    EXPECT_EQ(m_pDev->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    EXPECT_EQ(m_pDev->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(m_pDev->EndScene(), D3D_OK);
    // Drawing after EndScene still succeeds and writes pixels.
    EXPECT_EQ(DrawQuad(0, 0, 1, 1, 0.0f, RGB_MAKE(255, 255, 255)), D3D_OK);
    EXPECT_EQ(Px(0, 0), kWhite);
}

TEST_F(RasterTest, ClearCutsRectanglesToTheViewport)
{
    D3DVIEWPORT7 vp = {10, 10, 20, 20, 0.0f, 1.0f};
    ASSERT_EQ(m_pDev->SetViewport(&vp), D3D_OK);
    // The rectangle 0..15 meets the viewport, which starts at 10, only in columns and rows 10..14.
    D3DRECT rc = {{0}, {0}, {15}, {15}};
    ASSERT_EQ(m_pDev->Clear(1, &rc, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RGB_MAKE(255, 0, 0), 0.5f, 0), D3D_OK);
    // 5 x 5 = 25 pixels.
    EXPECT_EQ(Changed(0).size(), 25u);
    EXPECT_EQ(Px(10, 10), 0xF800);
    EXPECT_EQ(Zv(14, 14), 32768);
    // Pixel (15, 15) lies outside the cut rectangle, so its depth keeps the far value.
    EXPECT_EQ(Zv(15, 15), 0xFFFF);
    // 630 + 20 = 650 runs past the 640-wide target.
    D3DVIEWPORT7 bad = {630, 0, 20, 20, 0.0f, 1.0f};
    EXPECT_EQ(m_pDev->SetViewport(&bad), DDERR_INVALIDPARAMS);
}

// The specialised loops for the keyed opaque and the additive set-ups must give exactly what the
// general loop gives.
TEST_F(RasterTest, FastPathsMatchTheGeneralPath)
{
    const DDPIXELFORMAT pf = A1R5G5B5();
    IDirectDrawSurface7* pTex = Texture(32, 16, pf);
    uint32_t seed = 12345;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 32; x++) {
            seed = seed * 214013 + 2531011;
            const uint16_t w = (uint16_t)(seed >> 16);
            // One texel in five is the key colour; the rest are opaque random colours.
            Row16(pTex, y)[x] = (w % 5 == 0) ? 0x03E0 : (uint16_t)(w | 0x8000);
        }
    }
    DDCOLORKEY ck = {0x03E0, 0x03E0};
    pTex->SetColorKey(DDCKEY_SRCBLT, &ck);
    m_pDev->SetTexture(0, pTex);
    m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    m_pDev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    ModulateTexture();

    auto scene = [&](bool bFast) {
        CRasterizer::EnableFastPaths(bFast);
        m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, RGB_MAKE(30, 60, 90), 1.0f, 0);
        uint32_t s = 99;
        for (int n = 0; n < 40; n++) {
            s = s * 214013 + 2531011;
            // Centres fall in 40..551 by 100..355, so many of the 40 quads overlap.
            const float cx = (float)(s >> 16 & 511) + 40.0f, cy = (float)(s >> 8 & 255) + 100.0f;
            D3DLVERTEX v[4];
            Quad(v, cx - 37.3f, cy - 21.7f, cx + 41.9f, cy + 19.1f, (float)(n % 7) * 10.0f - 30.0f,
                 RGBA_MAKE(255, 255 - n * 3, 128 + n, 255), -0.3f, 0.1f, 2.7f, 1.9f);
            v[1].color = RGB_MAKE(n * 6, 255, 90);  // Gouraud across the quad
            v[2].specular = RGB_MAKE(40, 0, n);
            v[3].x += (float)(n % 5) * 3.1f;  // not a rectangle
            const bool bAdd = n % 2 == 1;
            m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, bAdd);
            // The source factor is ONE either way; only the destination factor switches between
            // replace and add.
            m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, bAdd ? D3DBLEND_ONE : D3DBLEND_ONE);
            m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, bAdd ? D3DBLEND_ONE : D3DBLEND_ZERO);
            // Depth writes are on only for the opaque draws, so additive ones are tested against
            // depth but leave it unchanged.
            m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, !bAdd);
            m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0);
        }
        std::vector<uint16_t> out;
        for (int y = 0; y < 480; y++) {
            // Colour and depth rows are interleaved, so the fast path must match the general path
            // in depth as well as colour.
            out.insert(out.end(), Row16(m_pBack, y), Row16(m_pBack, y) + 640);
            out.insert(out.end(), Row16(m_pZ, y), Row16(m_pZ, y) + 640);
        }
        return out;
    };
    const std::vector<uint16_t> fast = scene(true);
    const std::vector<uint16_t> general = scene(false);
    CRasterizer::EnableFastPaths(true);
    EXPECT_TRUE(fast == general);

    // Unlit white rectangles without depth: the tightest loop.
    auto flat = [&](bool bFast) {
        CRasterizer::EnableFastPaths(bFast);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
        m_pDev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
        m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, RGB_MAKE(30, 60, 90), 1.0f, 0);
        for (int n = 0; n < 30; n++) {
            D3DLVERTEX v[4];
            const float x = (float)(n * 19 % 500) + 0.37f, y = (float)(n * 31 % 380) + 0.61f;
            Quad(v, x, y, x + 97.3f, y + 61.9f, 0.0f, 0xFFFFFFFF, -0.7f, 0.3f, 3.1f, 1.3f);
            // Alternates opaque and additive draws. Keying is on for two of every three, so each
            // loop variant is reached.
            m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, n % 2);
            m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, n % 2 ? D3DBLEND_ONE : D3DBLEND_ZERO);
            m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, n % 3 != 0);
            m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0);
        }
        std::vector<uint16_t> out;
        for (int y = 0; y < 480; y++) {
            out.insert(out.end(), Row16(m_pBack, y), Row16(m_pBack, y) + 640);
        }
        return out;
    };
    // The flat scene compares colour only, because depth is off.
    EXPECT_TRUE(flat(true) == flat(false));
    CRasterizer::EnableFastPaths(true);
    // (30, 60, 90) in 5-6-5 is (3, 15, 11).
    const uint16_t wClear = (30 >> 3) << 11 | (60 >> 2) << 5 | (90 >> 3);
    // Guards the textured comparison against a pass in which little was drawn.
    EXPECT_GT(std::count_if(fast.begin(), fast.end(), [&](uint16_t w) { return w != wClear && w != 0xFFFF; }),
              50000);
    m_pDev->SetTexture(0, nullptr);
    pTex->Release();
}

} // namespace
