// Untextured drawing through the span loops that work out the colour once (flat) or once per change
// of colour (Gouraud), against the general per-pixel loop: target and Z buffer must be the same bit
// for bit over blends, alphas, depth states, stage set-ups and clipped edges. The fade plane's own
// set-up is also checked pixel by pixel, and single grey spans (a disc's) whose floats cross every
// place where their rounding could be predicted wrong.
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "GfxFixture.h"
#include "platform/d3d/PixelOps.h"
#include "platform/d3d/Rasterizer.h"
#include "platform/ddraw/PixelFormat.h"

namespace {

// A quad in screen pixels with the world z of each corner (l,t r,t r,b l,b).
struct FLATQUAD {
    float l, t, r, b;
    float z[4];
    bool bGouraud;  // unlit only: a different colour at each corner
    int nGreys = 0;  // with bGouraud, greys alone (a GREYQUAD)
};

// Grey quads: alpha and specular the same at every corner, as a disc's; the specular the corner's grey
// too; and alpha changing from row to row, which the spans of one triangle cannot share.
enum GREYQUAD { GREYQUAD_NONE, GREYQUAD_DISC, GREYQUAD_GREY_SPECULAR, GREYQUAD_ALPHA_STEPS };

std::vector<FLATQUAD> FlatQuads()
{
    std::vector<FLATQUAD> q;
    const int widths[] = {1, 3, 7, 8, 9, 15, 16, 17, 63, 65};
    float y = 3.3f;
    for (const int w : widths) {
        q.push_back({10.37f, y, 10.37f + (float)w, y + 4.0f, {0, 0, 0, 0}, false});
        y += 7.0f;
    }
    q.push_back({-20.0f, 100.0f, 45.0f, 140.0f, {10, 10, 10, 10}, false});        // cut at the left
    q.push_back({600.25f, 150.5f, 671.0f, 190.0f, {-20, -20, -20, -20}, false});  // at the right
    q.push_back({200.0f, -13.0f, 261.0f, 20.0f, {0, 0, 0, 0}, false});            // at the top
    q.push_back({250.7f, 455.2f, 350.1f, 500.9f, {5, 5, 5, 5}, false});           // at the bottom
    q.push_back({300.0f, 200.0f, 400.0f, 260.0f, {0, 150, 300, 60}, false});      // depth changes
    q.push_back({450.0f, 250.0f, 530.0f, 300.0f, {0, 0, 0, 0}, true});
    // Long spans whose colours change every few pixels, as across a boss's explosion disc; one cut
    // at the right.
    q.push_back({210.5f, 300.25f, 660.0f, 390.0f, {0, 40, 80, 20}, true});
    q.push_back({215.25f, 392.5f, 639.5f, 478.0f, {0, 0, 0, 0}, true});
    q.push_back({5.5f, 402.25f, 210.0f, 470.5f, {0, 0, 0, 0}, true, GREYQUAD_DISC});
    q.push_back({-30.0f, 290.0f, 205.0f, 318.0f, {0, 30, 60, 10}, true, GREYQUAD_DISC});  // cut at the left
    q.push_back({5.5f, 3.25f, 180.0f, 60.5f, {0, 0, 0, 0}, true, GREYQUAD_GREY_SPECULAR});
    q.push_back({100.5f, 62.25f, 300.0f, 98.5f, {0, 0, 0, 0}, true, GREYQUAD_ALPHA_STEPS});
    q.push_back({40.0f, 320.0f, 200.0f, 380.0f, {0, 0, 0, 0}, false});
    q.push_back({100.0f, 350.0f, 180.0f, 400.0f, {0, 0, 0, 0}, false});  // over the last at the same depth
    return q;
}

struct BLENDCASE {
    bool bOn;
    DWORD dwSrc, dwDest;
};

const BLENDCASE kBlends[] = {
    {false, D3DBLEND_ONE, D3DBLEND_ZERO},
    {true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    {true, D3DBLEND_ONE, D3DBLEND_ONE},
    {true, D3DBLEND_SRCALPHA, D3DBLEND_DESTALPHA},
    {true, D3DBLEND_ZERO, D3DBLEND_ONE},
    {true, D3DBLEND_ONE, D3DBLEND_ZERO},
    {true, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
    {true, D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCCOLOR},
    {true, D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE},
    {true, D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO},
    {true, D3DBLEND_SRCALPHASAT, D3DBLEND_INVSRCALPHA},
    {true, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA},
    {true, D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCALPHA},
};

struct DEPTHCASE {
    bool bOn, bWrite;
    DWORD dwFunc;
};

const DEPTHCASE kDepths[] = {
    {false, false, D3DCMP_LESSEQUAL},  {true, false, D3DCMP_LESSEQUAL}, {true, true, D3DCMP_LESSEQUAL},
    {true, true, D3DCMP_LESS},         {true, false, D3DCMP_EQUAL},     {true, true, D3DCMP_GREATER},
    {true, true, D3DCMP_NOTEQUAL},     {true, false, D3DCMP_GREATEREQUAL}, {true, true, D3DCMP_NEVER},
    {true, true, D3DCMP_ALWAYS},
};

class FlatSpanTest : public GfxTest {
protected:
    void TearDown() override
    {
        CRasterizer::EnableFastPaths(true);
        GfxTest::TearDown();
    }

    // Stage set-ups: the fade plane's (the texture argument reads the diffuse colour when no texture
    // is bound), plain diffuse, and one with the texture factor, complements and specular; the
    // highlight colour added to the first two with bSpecular.
    void SetStage(int nStage, bool bSpecular)
    {
        m_pDev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, nStage == 2 || bSpecular);
        if (nStage == 0) {
            FadeStage();
        } else if (nStage == 1) {
            SelectDiffuse();
        } else {
            m_pDev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, RGBA_MAKE(180, 220, 90, 200));
            m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            m_pDev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
            m_pDev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            m_pDev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_ADD);
            m_pDev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
            m_pDev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        }
    }

    // The quads unlit in colour c (alpha included), or lit by normals facing the light with a
    // material of alpha fAlpha.
    void DrawQuads(bool bLit, D3DCOLOR c, float fAlpha)
    {
        m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, bLit);
        if (bLit) {
            D3DMATERIAL7 mtrl = {};
            mtrl.diffuse = D3DCOLORVALUE{{0.6f}, {0.35f}, {0.2f}, {fAlpha}};
            mtrl.ambient = D3DCOLORVALUE{{0.1f}, {0.15f}, {0.05f}, {0.0f}};
            m_pDev->SetMaterial(&mtrl);
        }
        for (const FLATQUAD& q : m_quads) {
            const float xs[4] = {q.l, q.r, q.r, q.l}, ys[4] = {q.t, q.t, q.b, q.b};
            if (bLit) {
                D3DVERTEX v[4] = {};
                for (int i = 0; i < 4; i++) {
                    v[i].x = xs[i];
                    v[i].y = -ys[i];
                    v[i].z = q.z[i];
                    v[i].nz = -1.0f;
                }
                ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_VERTEX, v, 4, 0), DD_OK);
                continue;
            }
            D3DLVERTEX v[4];
            Quad(v, q.l, q.t, q.r, q.b, 0.0f, c);
            for (int i = 0; i < 4; i++) {
                v[i].z = q.z[i];
                v[i].specular = RGB_MAKE(30, 70, 5);
            }
            if (q.bGouraud && q.nGreys != GREYQUAD_NONE) {
                v[0].color = (c & 0xFF000000u) | 0xF0F0F0u;
                v[2].color = c & 0xFF000000u;
                v[3].color = (c & 0xFF000000u) | 0x303030u;
                for (int i = 0; i < 4 && q.nGreys == GREYQUAD_GREY_SPECULAR; i++) {
                    v[i].specular = v[i].color & 0xFFFFFFu;
                }
                if (q.nGreys == GREYQUAD_ALPHA_STEPS) {  // from row to row only: each span's alpha is fixed
                    v[2].color = 0xC0000000u;
                    v[3].color = 0xC0303030u;
                }
            } else if (q.bGouraud) {
                v[1].color = RGBA_MAKE(10, 250, 90, 40);
                v[2].color = RGBA_MAKE(250, 30, 200, 250);
                v[3].specular = RGB_MAKE(90, 0, 160);
            }
            ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
        }
    }

    std::vector<FLATQUAD> m_quads = FlatQuads();
};

TEST_F(FlatSpanTest, UntexturedSpansMatchTheGeneralPath)
{
    CRasterizer::EnableFastPaths(false);
    const std::vector<uint16_t> zProbe = ProbeDepths([&] { DrawQuads(false, 0xFFFFFFFF, 1.0f); });
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t alphas[] = {0, 128, 255};
    size_t nCase = 0, nChanged = 0;
    for (const BLENDCASE& bc : kBlends) {
        for (const uint32_t a : alphas) {
            for (const DEPTHCASE& dc : kDepths) {
                const bool bLit = nCase % 2 == 1;
                const int nStage = (int)(nCase / 2 % 3);
                const bool bFlatShade = nCase % 7 == 3;
                const bool bAlphaTest = nCase % 5 == 1;
                std::vector<uint16_t> pictures[2];
                for (int nFast = 0; nFast < 2; nFast++) {
                    CRasterizer::EnableFastPaths(nFast == 1);
                    PaintBackground(zProbe);
                    SetStage(nStage, nCase % 4 == 0);
                    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, bc.bOn);
                    m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, bc.dwSrc);
                    m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, bc.dwDest);
                    m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, dc.bOn ? D3DZB_TRUE : D3DZB_FALSE);
                    m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, dc.bWrite);
                    m_pDev->SetRenderState(D3DRENDERSTATE_ZFUNC, dc.dwFunc);
                    m_pDev->SetRenderState(D3DRENDERSTATE_SHADEMODE, bFlatShade ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
                    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, bAlphaTest);
                    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
                    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 100);
                    DrawQuads(bLit, RGBA_MAKE(200, 90, 40, a), (float)a / 255.0f);
                    ASSERT_FALSE(HasFatalFailure());
                    pictures[nFast] = Snapshot();
                }
                CRasterizer::EnableFastPaths(false);
                PaintBackground(zProbe);
                nChanged += Snapshot() != pictures[1];
                ASSERT_TRUE(pictures[0] == pictures[1])
                    << "case " << nCase << ": blend " << bc.bOn << " " << bc.dwSrc << "/" << bc.dwDest << " alpha "
                    << a << " depth " << dc.bOn << " write " << dc.bWrite << " func " << dc.dwFunc << " stage "
                    << nStage << (nCase % 4 == 0 ? " highlight" : "") << (bLit ? " lit" : " unlit") << (bFlatShade ? " flat" : "")
                    << (bAlphaTest ? " alpha-tested" : "");
                nCase++;
            }
        }
    }
    EXPECT_EQ(nCase, std::size(kBlends) * 3 * std::size(kDepths));
    // Not every set-up changes a pixel (NEVER, KEEP-like blends without depth writes), but most do.
    EXPECT_GT(nChanged, nCase * 2 / 3);
}

// The fade plane: a full-screen lit quad in the material colour, SRCALPHA / INVSRCALPHA, depth
// tested and not written.
class FaderSpanTest : public FlatSpanTest {
protected:
    void SetUp() override
    {
        FlatSpanTest::SetUp();
        m_quads = {{0.0f, 0.0f, 640.0f, 480.0f, {0, 0, 0, 0}, false}};
    }

    // Draws the plane at a level of white (1) or black (0) and alpha with the fast paths on and
    // off; both pictures must be the same, and the fast one is returned.
    std::vector<uint16_t> FadeBoth(float fLevel, float fAlpha)
    {
        std::vector<uint16_t> pictures[2];
        for (int nFast = 0; nFast < 2; nFast++) {
            CRasterizer::EnableFastPaths(nFast == 1);
            PaintBackground(m_zProbe);
            Fade(fLevel, fAlpha);
            pictures[nFast] = Snapshot();
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << "level " << fLevel << " alpha " << fAlpha;
        return pictures[1];
    }

    std::vector<uint16_t> Background()
    {
        PaintBackground(m_zProbe);
        return Snapshot();
    }

    void SetUpProbe()
    {
        m_zProbe = ProbeDepths([&] { DrawQuads(true, 0, 1.0f); });
        m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    }

    std::vector<uint16_t> m_zProbe;
};

TEST_F(FaderSpanTest, AlphaZeroChangesNothing)
{
    SetUpProbe();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(FadeBoth(1.0f, 0.0f) == Background());
    EXPECT_TRUE(FadeBoth(0.0f, 0.0f) == Background());
}

// At alpha 1 every pixel that passes the depth test (one at or behind the plane) takes the plane's
// colour; the Z buffer is not written.
TEST_F(FaderSpanTest, AlphaOneFillsWhereTheDepthTestPasses)
{
    SetUpProbe();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint16_t> before = Background();
    for (const float fLevel : {0.0f, 1.0f}) {
        const std::vector<uint16_t> after = FadeBoth(fLevel, 1.0f);
        const uint16_t wPlane = fLevel > 0.0f ? 0xFFFF : 0x0000;
        size_t nFilled = 0, nWrong = 0;
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++) {
                const size_t i = (size_t)y * 1280 + x;
                const bool bPass = m_zProbe[(size_t)y * 640 + x] <= before[i + 640];
                nFilled += bPass;
                nWrong += after[i] != (bPass ? wPlane : before[i]);
                nWrong += after[i + 640] != before[i + 640];
            }
        }
        EXPECT_EQ(nWrong, 0u) << "level " << fLevel;
        EXPECT_GT(nFilled, 150000u);
        EXPECT_LT(nFilled, 250000u);
    }
}

// White at alpha 128 over (r, g, b): each channel is 255 * 128 / 255 + c * 127 / 255, rounded.
TEST_F(FaderSpanTest, HalfAlphaMixesEachChannelExactly)
{
    SetUpProbe();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint16_t> before = Background();
    const std::vector<uint16_t> after = FadeBoth(1.0f, 128.0f / 255.0f);
    size_t nMixed = 0, nWrong = 0;
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            const size_t i = (size_t)y * 1280 + x;
            const uint16_t wDst = before[i];
            uint16_t wExpected = wDst;
            if (m_zProbe[(size_t)y * 640 + x] <= before[i + 640]) {
                const uint32_t d = Expand565(wDst);
                auto mix = [](uint32_t c) { return 128 + (2 * 127 * c + 255) / 510; };
                wExpected = Pack565(mix((d >> 16) & 0xFF), mix((d >> 8) & 0xFF), mix(d & 0xFF));
                nMixed++;
            }
            nWrong += after[i] != wExpected;
        }
    }
    EXPECT_EQ(nWrong, 0u);
    EXPECT_GT(nMixed, 150000u);
}

// One grey span: red, green and blue start at fStart and step by fStep, for n pixels.
struct GREYRAMP {
    float fStart, fStep;
    int n;
};

float Ulp(float f)
{
    return std::nextafter(std::fabs(f), std::numeric_limits<float>::infinity()) - std::fabs(f);
}

// A small generator of its own, so the cases are the same on every run.
uint32_t NextRandom(uint32_t* pSeed)
{
    *pSeed = *pSeed * 214013u + 2531011u;
    return *pSeed >> 8;
}

std::vector<GREYRAMP> GreyRamps()
{
    std::vector<GREYRAMP> v;
    // Across each binade's edge, up and down, by steps from a few units of the last place to many
    // 8-bit values a pixel.
    const float steps[] = {1e-9f, 3e-7f, 1.0f / 4096, 0.0137f, 0.1f, 1.0f / 3, 0.5f, 0.77f, 1.0f, 2.5f, 9.3f, 40.0f};
    for (int k = -4; k <= 8; k++) {
        const float fEdge = std::ldexp(1.0f, k);
        for (const float d : steps) {
            for (const float fSign : {1.0f, -1.0f}) {
                v.push_back({fEdge - fSign * 5.0f * d, fSign * d, 40});
                v.push_back({fEdge, fSign * d, 24});
                v.push_back({std::nextafter(fEdge, 0.0f), fSign * Ulp(fEdge) * 0.75f, 24});
            }
        }
        // Onto the edge by a few units at a time, from either side, the last step landing short of it.
        const float fBelow = Ulp(std::nextafter(fEdge, 0.0f));
        for (const float fUnits : {0.7f, 1.3f, 2.6f, 3.7f}) {
            v.push_back({fEdge + 3.0f * Ulp(fEdge), -fUnits * Ulp(fEdge), 12});
            v.push_back({fEdge - 5.0f * fBelow, fUnits * fBelow, 12});
            v.push_back({-fEdge - 3.0f * Ulp(fEdge), fUnits * Ulp(fEdge), 12});
        }
    }
    // Onto and off each 8-bit value's threshold, a unit of the last place at a time or a few.
    for (int k = 1; k < 256; k += 3) {
        const float t = (float)k - 0.5f;
        for (const float fUlps : {1.0f, -1.0f, 3.0f, -2.0f, 0.6f}) {
            v.push_back({t - 4.0f * fUlps * Ulp(t), fUlps * Ulp(t), 12});
        }
    }
    // Steps of an odd number of half units (ties, which round to even), of whole units and of
    // quarter units, in several binades.
    for (const float fBase : {0.75f, 3.0f, 100.0f, 200.0f, 254.5f}) {
        for (const float fUnits : {0.5f, 1.5f, 2.5f, 1.0f, 2.0f, 0.25f, 0.75f}) {
            v.push_back({fBase, fUnits * Ulp(fBase), 64});
            v.push_back({fBase, -fUnits * Ulp(fBase), 64});
            v.push_back({std::nextafter(fBase, 0.0f), fUnits * Ulp(fBase), 64});
        }
    }
    // Negatives, zeros, denormals and crossings of zero; values far past 255 and sums that overflow.
    const GREYRAMP odd[] = {{-3.7f, 0.05f, 200},   {2.1f, -0.031f, 300},   {0.0f, 0.01f, 50},    {-0.0f, 0.3f, 50},
                            {1e-40f, 1e-41f, 20},  {-1e-40f, 0.2f, 20},    {0.0f, -1e-41f, 20},  {-300.0f, 1.7f, 400},
                            {3e38f, 3e38f, 9},     {-3e38f, -2e38f, 9},    {1e30f, -1e29f, 30},  {255.0f, 0.001f, 30},
                            {256.0f, -0.01f, 200}, {0.49999997f, 1e-9f, 8}, {0.5f, -3e-8f, 8}};
    v.insert(v.end(), std::begin(odd), std::end(odd));
    // Screen-wide spans, up and down the whole range.
    v.push_back({0.1f, 255.0f / 640.0f, 640});
    v.push_back({254.9f, -255.0f / 640.0f, 640});
    v.push_back({300.0f, -0.9f, 640});
    v.push_back({-5.0f, 0.0123f, 640});
    uint32_t nSeed = 12345;
    for (int i = 0; i < 600; i++) {
        const float fStart = (float)((int)(NextRandom(&nSeed) % 32000u) - 2000) / 97.0f;
        const float fMag = std::ldexp(1.0f + (float)(NextRandom(&nSeed) % 1000u) / 1000.0f,
                                      (int)(NextRandom(&nSeed) % 30u) - 25);
        v.push_back({fStart, NextRandom(&nSeed) % 2 ? fMag : -fMag, 1 + (int)(NextRandom(&nSeed) % 640u)});
    }
    return v;
}

// Draw states for the grey spans: added as a disc is (the texture argument reads the diffuse colour),
// the same with the highlight colour, added with the highlight colour, mixed by alpha, written, and
// two whose greys are not plain (the target multiplied by the grey, and a stage that tints each
// channel apart).
struct GREYSTATE {
    DWORD dwColorOp, dwArg1, dwArg2;
    bool bSpecular, bBlend;
    DWORD dwSrc, dwDest;
};

const GREYSTATE kGreyStates[] = {
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, false, true, D3DBLEND_ONE, D3DBLEND_ONE},
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, true, D3DBLEND_ONE, D3DBLEND_ONE},
    {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, true, true, D3DBLEND_ONE, D3DBLEND_ONE},
    {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, false, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    {D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_DIFFUSE, true, false, D3DBLEND_ONE, D3DBLEND_ZERO},
    {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, false, true, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
    {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_DIFFUSE, false, true, D3DBLEND_ONE, D3DBLEND_ONE},
};

// Grey spans through the untextured span loops against the general per-pixel loop, span by span in
// one row of a patterned target: every pixel must be the same.
TEST(GreySpanTest, GreyRampsShadeAsTheGeneralLoopShadesThem)
{
    constexpr int kWidth = 656;
    std::vector<COLOURRECORD> records(kColourRecords);
    GREYRECORDS greys[2] = {};
    std::vector<uint16_t> rows[2] = {std::vector<uint16_t>(kWidth), std::vector<uint16_t>(kWidth)};
    PIXELSTATE ps = {};
    ps.nClipR = kWidth;
    ps.nClipB = 1;
    ps.lTargetPitch = kWidth;
    ps.dwAlphaOp = D3DTOP_SELECTARG1;
    ps.dwAlphaArg1 = D3DTA_DIFFUSE;
    ps.dwAlphaArg2 = D3DTA_DIFFUSE;
    ps.dwTFactor = RGBA_MAKE(180, 220, 90, 200);
    ps.pRecords = records.data();
    const std::vector<GREYRAMP> ramps = GreyRamps();
    size_t nSpans = 0, nChanged = 0;
    uint32_t nTermsSeen = 0;  // a bit for each way of the greys' adds, looked up or worked out
    // Each span under every state in turn, the states changing from span to span as draws between a
    // disc's change them.
    for (const GREYRAMP& r : ramps) {
        for (const int nSpecular : {0, 1}) {  // fixed, or the grey itself
            // Alpha 254 mixes in each grey below 128 whole, so its adds follow a rule only so far.
            for (const float fAlpha : {255.0f, 128.0f, 254.0f}) {
                for (const GREYSTATE& st : kGreyStates) {
                    ps.dwColorOp = st.dwColorOp;
                    ps.dwColorArg1 = st.dwArg1;
                    ps.dwColorArg2 = st.dwArg2;
                    ps.bSpecular = st.bSpecular;
                    ps.bBlend = st.bBlend;
                    ps.dwSrcBlend = st.dwSrc;
                    ps.dwDestBlend = st.dwDest;
                    ps.nState++;  // as the rasteriser numbers a change of states
                    // A fixed highlight colour, grey at alphas below 255: it raises every grey's add.
                    const bool bGreyHighlight = fAlpha != 255.0f;
                    float at[ATTR_COUNT] = {0.5f, r.fStart, r.fStart, r.fStart, fAlpha, bGreyHighlight ? 90.0f : 30.0f,
                                            bGreyHighlight ? 90.0f : 70.0f, bGreyHighlight ? 90.0f : 5.0f};
                    float dx[ATTR_COUNT] = {0.001f, r.fStep, r.fStep, r.fStep, 0.0f, 0.0f, 0.0f, 0.0f};
                    for (int i = ATTR_SR; i <= ATTR_SB && nSpecular; i++) {
                        at[i] = r.fStart;
                        dx[i] = r.fStep;
                    }
                    const int x0 = (int)(nSpans % 13);
                    uint32_t nSeed = (uint32_t)nSpans;
                    std::vector<uint16_t> before(kWidth);
                    for (uint16_t& w : before) {
                        w = (uint16_t)NextRandom(&nSeed);
                    }
                    for (int nFast = 0; nFast < 2; nFast++) {
                        rows[nFast] = before;
                        ps.pTarget = rows[nFast].data();
                        ps.nFastPath = nFast ? FAST_UNTEXTURED : FAST_NONE;
                        ps.pGreys = nFast ? greys : nullptr;
                        float a[ATTR_COUNT];
                        std::memcpy(a, at, sizeof(a));
                        TEXSPANS ts = {};
                        ShadeSpan(ps, ts, 0, x0, x0 + r.n, a, dx);
                    }
                    nChanged += rows[1] != before;
                    for (const GREYRECORDS& g : greys) {
                        nTermsSeen |= g.bFound && g.bPlain ? 1u << g.nTerms : 0u;
                    }
                    ASSERT_TRUE(rows[0] == rows[1])
                        << "start " << r.fStart << " step " << r.fStep << " (" << std::hexfloat << r.fStart << ", "
                        << r.fStep << std::defaultfloat << ") n " << r.n << " state " << (&st - kGreyStates)
                        << " specular " << nSpecular << " alpha " << fAlpha;
                    nSpans++;
                }
            }
        }
    }
    EXPECT_EQ(nSpans, std::size(kGreyStates) * 6 * ramps.size());
    EXPECT_GT(nChanged, nSpans / 2);
    EXPECT_EQ(nTermsSeen, 1u << GREYADD_TABLE | 1u << GREYADD_GREY | 1u << GREYADD_SQUARE |
                              1u << (GREYADD_SQUARE | GREYADD_GREY));
}

// Random grey fans as a boss's explosion disc and the effects' fans are drawn (added, the texture
// argument reading the diffuse colour, the highlight colour the grey itself or fixed; now and then
// mixed by alpha), their greys often near those that add nothing and those that saturate, over a
// target with white patches: with the fast paths on and off every pixel must be the same.
TEST_F(FlatSpanTest, RandomGreyFansMatchTheGeneralPath)
{
    const std::vector<uint16_t> zProbe(640 * 480, 0xFFFF);
    const uint32_t greys[] = {0, 1, 11, 12, 13, 40, 128, 156, 157, 158, 200, 254, 255};
    uint32_t nSeed = 777;
    const auto grey = [&] {
        const uint32_t r = NextRandom(&nSeed);
        return r % 3 == 0 ? r / 3 % 256 : greys[r / 3 % std::size(greys)];
    };
    size_t nChanged = 0, nWhite = 0;
    for (int nCase = 0; nCase < 48; nCase++) {
        const bool bModulate = NextRandom(&nSeed) % 3 != 0;
        const int nSpecular = (int)(NextRandom(&nSeed) % 3);  // none, the grey, a fixed colour
        const uint32_t nBlend = NextRandom(&nSeed) % 8;  // ONE / ONE mostly
        const uint32_t a = nBlend < 6 ? 255 : NextRandom(&nSeed) % 256;
        const uint32_t nFixed = grey();
        const int nRim = 3 + (int)(NextRandom(&nSeed) % 40);
        const bool bBlackRim = NextRandom(&nSeed) % 2 == 0;
        const float cx = (float)(NextRandom(&nSeed) % 840) - 100.0f, cy = (float)(NextRandom(&nSeed) % 680) - 100.0f;
        const float fRadius = 2.0f + (float)(NextRandom(&nSeed) % 4000) / 10.0f;
        std::vector<D3DLVERTEX> v((size_t)nRim + 2);
        for (size_t i = 0; i < v.size(); i++) {
            const float fAngle = (float)i * 6.2831853f / (float)nRim;
            const float r = i == 0 ? 0.0f : fRadius;
            const uint32_t c = i == 0 || !bBlackRim ? grey() : 0;
            v[i] = D3DLVERTEX{};
            v[i].x = cx + r * std::cos(fAngle);
            v[i].y = -(cy + r * std::sin(fAngle));
            v[i].color = a << 24 | c * 0x010101u;
            v[i].specular = nSpecular == 1 ? c * 0x010101u : nFixed * 0x010101u;
        }
        v.back() = v[1];
        const auto paint = [&] {
            PaintBackground(zProbe);
            for (int y = 0; y < 480; y++) {
                uint16_t* pD = Row16(m_pBack, y);
                for (int x = (y / 16 * 37) % 200; x < 640; x += 200) {
                    std::fill(pD + x, pD + std::min(x + 90, 640), (uint16_t)0xFFFF);
                }
            }
        };
        std::vector<uint16_t> pictures[2];
        for (int nFast = 0; nFast < 2; nFast++) {
            CRasterizer::EnableFastPaths(nFast == 1);
            paint();
            if (bModulate) {
                ModulateTexture();
            } else {
                SelectDiffuse();
            }
            m_pDev->SetTexture(0, nullptr);
            m_pDev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, nSpecular != 0);
            m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
            m_pDev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
            m_pDev->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
            m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
            m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, nBlend < 7 ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
            m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, nBlend < 6 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v.data(), (DWORD)v.size(), 0), DD_OK);
            pictures[nFast] = Snapshot();
        }
        paint();
        const std::vector<uint16_t> before = Snapshot();
        nChanged += before != pictures[1];
        for (size_t i = 0; i < before.size(); i++) {
            nWhite += before[i] != 0xFFFF && pictures[1][i] == 0xFFFF;
        }
        ASSERT_TRUE(pictures[0] == pictures[1])
            << "case " << nCase << " modulate " << bModulate << " specular " << nSpecular << " blend " << nBlend
            << " alpha " << a << " rim " << nRim << " centre " << cx << "," << cy << " radius " << fRadius;
    }
    EXPECT_GT(nChanged, 40u);
    EXPECT_GT(nWhite, 100000u);  // pixels that the fans turned white
}

#if defined(__SSE2__)
// The walk of a grey's floats eight pixels at a time against the float adds it stands for: each
// pixel's 8-bit value must be the float's, and after every eight the next pixel's float must be the
// same bit for bit, whether the walk plans its stretches all the way to 0 or adds near it, whether
// it adds none, some or all of the first pixels, and whether it finds its plans anew or keeps them
// from walk to walk (of the same step, and of others before).
TEST(GreySpanTest, RampWalkStepsAsFloatAddsStep)
{
    size_t nPixels = 0;
    RAMPPLAN plans[kRampPlans] = {};
    for (const GREYRAMP& r : GreyRamps()) {
        for (const float fNear : {0.0f, 8.0f * std::fabs(r.fStep)}) {
            for (const int nAdded : {0, 11, r.n, 0}) {
                RAMPWALK w = {r.fStep, fNear, BitsOfFloat(r.fStart), 0, 0, nAdded, _mm_setzero_si128(),
                              _mm_setzero_si128(), nAdded == 11 ? nullptr : plans};
                float f = r.fStart;
                for (int i = 0; i < r.n; i += 8) {
                    alignas(16) uint16_t levels[8];
                    _mm_store_si128(reinterpret_cast<__m128i*>(levels), NextGreys(w));
                    for (int j = 0; j < 8; j++) {
                        ASSERT_EQ(levels[j], Channel8(f)) << "pixel " << i + j << " of " << std::hexfloat << r.fStart
                                                          << " + " << r.fStep;
                        f += r.fStep;
                        nPixels++;
                    }
                    ASSERT_EQ(w.nBits, BitsOfFloat(f)) << "pixel " << i + 8 << " of " << std::hexfloat << r.fStart
                                                       << " + " << r.fStep;
                }
            }
        }
    }
    EXPECT_GT(nPixels, 500000u);
}
#endif

} // namespace
