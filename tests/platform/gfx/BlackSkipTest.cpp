// Added (ONE/ONE) and shadowing (ZERO / INVSRCCOLOR, the message text's shadow) textured drawing
// skips texels that are black: each picture, target and depth, must be the one the general
// per-pixel loop draws, whatever the texture's black runs, the quad's placement, scale, turn and
// cut, the address mode, colours, specular, key and depth states.
#include <cmath>
#include <vector>

#include "GfxFixture.h"
#include "platform/d3d/PixelOps.h"
#include "platform/d3d/Rasterizer.h"
#include "platform/ddraw/DDObjects.h"
#include "platform/ddraw/NonBlackBounds.h"
#include "platform/ddraw/PixelFormat.h"

namespace {

uint32_t Next(uint32_t* pSeed)
{
    *pSeed = *pSeed * 214013u + 2531011u;
    return *pSeed >> 8;
}

// A black texel of the kind, with the alpha bits (which do not count) varied.
uint16_t Black(const DDPIXELFORMAT& pf, uint32_t nRand)
{
    return (uint16_t)(nRand & pf.dwRGBAlphaBitMask);
}

// A texel that is not black.
uint16_t Lit(const DDPIXELFORMAT& pf, uint32_t nRand)
{
    const uint16_t w = (uint16_t)nRand;
    return (w & ~pf.dwRGBAlphaBitMask) ? w : (uint16_t)(w | pf.dwBBitMask);
}

class BlackSkipTest : public TexturedGfxTest {
protected:
    // A glow: a black border of a few rows and columns, rows whose black runs at the start and the
    // end have every length from none to the whole row, black texels inside too, and the first and
    // last columns lit in a row of their own. nTop and nBottom more black rows above and below
    // it, as around a sprite's cell in a larger texture; the whole moved up nUp rows, going round.
    void MakeGlow(PIXELKIND eKind, int w, int h, uint32_t nSeed, int nTop = 0, int nBottom = 0, int nUp = 0)
    {
        const DDPIXELFORMAT pf = MakePixelFormat(eKind);
        NewTexture(eKind, w, h);
        if (HasFatalFailure()) {
            return;
        }
        for (int y = 0; y < h; y++) {
            const int nLeft = (y * 5 + 3) % (w + 1), nRight = std::max(nLeft, w - (y * 3) % (w + 1));
            for (int x = 0; x < w; x++) {
                const uint32_t r = Next(&nSeed);
                bool bLit = x >= nLeft && x < nRight && r % 5 != 0;
                if (y == 1) {
                    bLit = x == 0 || x == w - 1;  // the edges alone
                } else if (y < 1 || y >= h - 2 || y < nTop || y >= h - nBottom) {
                    bLit = false;
                }
                Row16(m_pTex, (y + h - nUp) % h)[x] = bLit ? Lit(pf, r) : Black(pf, r);
            }
        }
        DDCOLORKEY ck = {(DWORD)Row16(m_pTex, h / 2)[w / 2], (DWORD)Row16(m_pTex, h / 2)[w / 2]};
        ASSERT_EQ(m_pTex->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
        ASSERT_EQ(m_pDev->SetTexture(0, m_pTex), DD_OK);
    }

    // Added, or with bShadow the target darkened by the source colour.
    void Additive(bool bZ, bool bZWrite, bool bKey, bool bSpecular, bool bShadow = false)
    {
        ModulateTexture();
        m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
        m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, bShadow ? D3DBLEND_ZERO : D3DBLEND_ONE);
        m_pDev->SetRenderState(D3DRENDERSTATE_DESTBLEND, bShadow ? D3DBLEND_INVSRCCOLOR : D3DBLEND_ONE);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, bZ);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
        m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, bZWrite);
        m_pDev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, bKey);
        m_pDev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, bSpecular);
    }

    // A quad of screen rectangle (l, t)-(r, b) at world depth z with texture corners, in colours
    // c (all four) or c and c2 (left and right), specular spec.
    void Draw(float l, float t, float r, float b, float u0, float v0, float u1, float v1, D3DCOLOR c, D3DCOLOR c2,
              D3DCOLOR spec, float z = 0.0f, float zRight = 0.0f)
    {
        D3DLVERTEX v[4];
        Quad(v, l, t, r, b, z, c, u0, v0, u1, v1);
        v[1].color = v[2].color = c2;
        v[1].z = v[2].z = zRight;
        for (D3DLVERTEX& x : v) {
            x.specular = spec;
        }
        ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
    }

    // Quads at one texel per pixel, scaled up and down, mirrored, running off the texture (wrapped
    // or clamped by the address mode), and hanging over every screen edge.
    void DrawSet(int nTexW, int nTexH, D3DCOLOR c, D3DCOLOR c2, D3DCOLOR spec, float zRight)
    {
        const float fW = (float)nTexW, fH = (float)nTexH;
        struct QUAD {
            float l, t, r, b, u0, v0, u1, v1;
        };
        const QUAD quads[] = {
            {10, 10, 10 + fW, 10 + fH, 0, 0, 1, 1},
            {60.5f, 12.25f, 60.5f + fW, 12.25f + fH, 0, 0, 1, 1},
            {120, 5, 120 + 2.37f * fW, 5 + 1.6f * fH, 0, 0, 1, 1},
            {300, 8, 300 + 0.6f * fW, 8 + 0.45f * fH, 0, 0, 1, 1},
            {400, 10, 400 + fW, 10 + fH, 1, 0, 0, 1},
            {470, 10, 470 + fW, 10 + fH, 0, 1, 1, 0},
            {10, 150, 10 + 2 * fW, 150 + fH, -0.5f, 0, 1.5f, 1},
            {150, 150, 150 + 2 * fW, 150 + 2 * fH, 0.25f, -0.75f, 1.75f, 1.25f},
            {-7.5f, 250, -7.5f + fW, 250 + fH, 0, 0, 1, 1},
            {640 - 0.5f * fW, 260, 640 + 0.5f * fW, 260 + fH, 0, 0, 1, 1},
            {300, -0.5f * fH, 300 + fW, 0.5f * fH, 0, 0, 1, 1},
            {350.3f, 480 - 0.3f * fH, 350.3f + fW, 480 + 0.7f * fH, 0, 0, 1, 1},
            {251, 331, 251 + fW, 331 + fH, 0, 20 / fH, 1, 1 + 20 / fH},  // from a late row round the texture
        };
        for (const QUAD& q : quads) {
            Draw(q.l, q.t, q.r, q.b, q.u0, q.v0, q.u1, q.v1, c, c2, spec, 0.0f, zRight);
            if (HasFatalFailure()) {
                return;
            }
        }
    }

    // A target of varied colours that every add changes, and depths a little nearer and farther
    // than the quads' at world z 0 (view z 240 between planes 1 and 1000).
    void Background()
    {
        const int nQuadZ = DepthToZ16(239.0f / 999.0f);
        for (int y = 0; y < 480; y++) {
            uint16_t* pD = Row16(m_pBack, y);
            uint16_t* pZ = Row16(m_pZ, y);
            for (int x = 0; x < 640; x++) {
                const uint32_t h = (uint32_t)(x * 7919 + y * 104729) * 2654435761u;
                pD[x] = (uint16_t)((h >> 16) & 0x7BEF);
                pZ[x] = (uint16_t)(nQuadZ + (int)(h >> 8 & 7) - 3);
            }
        }
    }

    // The picture (target and depth) of draw() with the fast paths off and on; *pSeed (if given)
    // the same for both draws, and left as the second left it.
    template <class F>
    void BothWays(F draw, std::vector<uint16_t>* pGeneral, std::vector<uint16_t>* pFast, uint32_t* pSeed = nullptr)
    {
        const uint32_t nSeed = pSeed ? *pSeed : 0;
        for (int nFast = 0; nFast < 2; nFast++) {
            CRasterizer::EnableFastPaths(nFast == 1);
            Background();
            if (pSeed) {
                *pSeed = nSeed;
            }
            draw();
            *(nFast ? pFast : pGeneral) = Snapshot();
        }
        CRasterizer::EnableFastPaths(true);
    }

    // The world matrix: scaled, then turned by fAngle, then moved to (x, y).
    void Place(float fAngle, float fScaleX, float fScaleY, float x, float y)
    {
        D3DXMATRIX mTurn, mScale, mMove, m;
        D3DXMatrixRotationZ(&mTurn, fAngle);
        D3DXMatrixScaling(&mScale, fScaleX, fScaleY, 1.0f);
        D3DXMatrixTranslation(&mMove, x, y, 0.0f);
        D3DXMatrixMultiply(&m, &mScale, &mTurn);
        D3DXMatrixMultiply(&m, &m, &mMove);
        m_pDev->SetTransform(D3DTRANSFORMSTATE_WORLD, &m);
    }

    // TurnedAndScaledQuadsDrawnAsTheGeneralPathDrawsThem on a glow of the given kind and size.
    void TurnedAndScaled(PIXELKIND eKind, int w, int h);

    // The pictures of BothWays alike, and the draw changed a good many pixels of the background.
    void ExpectAlikeAndDrawn(const std::vector<uint16_t>& general, const std::vector<uint16_t>& fast, int nRound)
    {
        EXPECT_TRUE(general == fast) << "round " << nRound;
        Background();
        EXPECT_GT(Changed(Snapshot(), fast), 200u) << "round " << nRound;
    }

    // 32 rounds in random states (depth, key, highlight, added or darkening, lit, fan or strip)
    // of eight white quads each, placed, scaled and turned at random, whose corners colour(v)
    // changes: each drawn by BothWays, alike. How many rounds changed pixels.
    template <class F>
    int QuadRounds(uint32_t* pSeed, F colour)
    {
        auto fraction = [pSeed] { return (float)(Next(pSeed) % 65536u) / 65536.0f; };
        int nChanged = 0;
        for (int nRound = 0; nRound < 32; nRound++) {
            const uint32_t nState = Next(pSeed);
            const bool bZ = nState % 2 == 0, bZWrite = bZ && nState / 2 % 2 == 0, bKey = nState / 4 % 4 == 0;
            const bool bSpecular = nState / 16 % 4 != 0, bShadow = nState / 64 % 3 == 0, bLit = nState / 192 % 5 == 0;
            const bool bStrip = nState / 960 % 3 == 0;
            std::vector<uint16_t> general, fast;
            BothWays(
                [&] {
                    Additive(bZ, bZWrite, bKey, bSpecular, bShadow);
                    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, bLit);
                    for (int i = 0; i < 8; i++) {
                        const float fScale = 0.2f + 2.8f * fraction();
                        Place(Next(pSeed) % 4 == 0 ? 6.3f * fraction() : 0.0f, fScale, fScale,
                              -60.0f + 760.0f * fraction(), 60.0f - 600.0f * fraction());
                        D3DLVERTEX v[4];
                        Quad(v, -16, -16, 16, 16, 0.0f, 0xFFFFFFFF);
                        colour(v);
                        if (bStrip) {
                            std::swap(v[2], v[3]);
                        }
                        const D3DPRIMITIVETYPE eType = bStrip ? D3DPT_TRIANGLESTRIP : D3DPT_TRIANGLEFAN;
                        ASSERT_EQ(m_pDev->DrawPrimitive(eType, D3DFVF_LVERTEX, v, 4, 0), DD_OK);
                    }
                    Place(0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
                    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
                },
                &general, &fast, pSeed);
            if (HasFatalFailure()) {
                return nChanged;
            }
            EXPECT_TRUE(general == fast) << "round " << nRound;
            Background();
            nChanged += Changed(Snapshot(), fast) > 0;
        }
        return nChanged;
    }

    void DropTexture()
    {
        m_pDev->SetTexture(0, nullptr);
        m_pTex->Release();
        m_pTex = nullptr;
    }

    static size_t Changed(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); i++) {
            n += a[i] != b[i];
        }
        return n;
    }
};

TEST_F(BlackSkipTest, GlowsDrawnAsTheGeneralPathDrawsThem)
{
    struct TEX {
        PIXELKIND eKind;
        int w, h;
        bool bClamp;
        int nTop, nBottom;  // black rows more
        int nUp;
    };
    // The last two as a burst's spark: its cell in a texture wrapped by mask, black rows around
    // it; in the last its lit first row the texture's first, below black rows that it follows
    // going round.
    const TEX texes[] = {{PK_R5G6B5, 40, 24, false, 0, 0, 0},  {PK_A1R5G5B5, 33, 17, true, 0, 0, 0},
                         {PK_A4R4G4B4, 16, 16, false, 0, 0, 0}, {PK_R5G6B5, 96, 72, true, 0, 0, 0},
                         {PK_X1R5G5B5, 32, 32, false, 7, 12, 0}, {PK_X1R5G5B5, 32, 32, false, 0, 12, 1}};
    int nCases = 0;
    for (const TEX& t : texes) {
        MakeGlow(t.eKind, t.w, t.h, (uint32_t)(t.w * t.h), t.nTop, t.nBottom, t.nUp);
        ASSERT_FALSE(HasFatalFailure());
        const DWORD dwAddress = t.bClamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        m_pDev->SetTextureStageState(0, D3DTSS_ADDRESSU, dwAddress);
        m_pDev->SetTextureStageState(0, D3DTSS_ADDRESSV, dwAddress);
        for (int nVariant = 0; nVariant < 24; nVariant++) {
            const bool bZ = nVariant % 3 != 0, bZWrite = nVariant % 3 == 2, bKey = nVariant % 2 == 1;
            const int nColour = nVariant / 3 % 4;  // white, a colour, Gouraud, specular
            const bool bShadow = nVariant >= 12;
            const D3DCOLOR c = nColour == 0 ? 0xFFFFFFFF : RGBA_MAKE(230, 140, 60, 255);
            const D3DCOLOR c2 = nColour == 2 ? RGBA_MAKE(20, 250, 120, 255) : c;
            const D3DCOLOR spec = nColour == 3 ? RGB_MAKE(nVariant % 2 ? 0 : 30, 0, 0) : 0;
            const float zRight = nVariant % 4 == 1 ? -100.0f : 0.0f;  // nearer along each row
            std::vector<uint16_t> general, fast;
            BothWays(
                [&] {
                    Additive(bZ, bZWrite, bKey, nColour == 3, bShadow);
                    DrawSet(t.w, t.h, c, c2, spec, zRight);
                },
                &general, &fast);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(general == fast) << "kind " << t.eKind << " " << t.w << "x" << t.h << " variant " << nVariant;
            Background();
            EXPECT_GT(Changed(Snapshot(), fast), 200u) << "variant " << nVariant;
            nCases++;
        }
        m_pDev->SetTexture(0, nullptr);
        m_pTex->Release();
        m_pTex = nullptr;
    }
    EXPECT_EQ(nCases, 6 * 24);
}

// The main gun's set-up: a bullet cell turned to every angle, scaled and moved by the world matrix,
// depth tested and not written; and the same as a shadow. Also on textures wrapped by mask, five
// bits a channel, as the bursts' pictures are, one of them a single texel wide.
TEST_F(BlackSkipTest, TurnedAndScaledQuadsDrawnAsTheGeneralPathDrawsThem)
{
    struct TEX {
        PIXELKIND eKind;
        int w, h;
    };
    for (const TEX& t : {TEX{PK_R5G6B5, 96, 72}, TEX{PK_X1R5G5B5, 64, 64}, TEX{PK_X1R5G5B5, 1, 64}}) {
        TurnedAndScaled(t.eKind, t.w, t.h);
        if (HasFatalFailure()) {
            return;
        }
        m_pDev->SetTexture(0, nullptr);
        m_pTex->Release();
        m_pTex = nullptr;
    }
}

void BlackSkipTest::TurnedAndScaled(PIXELKIND eKind, int w, int h)
{
    SCOPED_TRACE(eKind);
    MakeGlow(eKind, w, h, 4242);
    ASSERT_FALSE(HasFatalFailure());
    for (int nTurn = 0; nTurn < 32; nTurn++) {
        const float fAngle = (float)(nTurn % 16) * 0.4f;
        std::vector<uint16_t> general, fast;
        BothWays(
            [&] {
                Additive(true, false, false, false, nTurn >= 16);
                for (int i = 0; i < 6; i++) {
                    Place(fAngle + (float)i * 0.07f, 1.0f + 0.3f * (float)(i % 3), 1.0f - 0.2f * (float)(i % 2),
                          60.0f + 100.0f * (float)i, -80.0f - 60.0f * (float)(i % 4));
                    Draw(-48, -36, 48, 36, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
                Place(0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
            },
            &general, &fast);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(general == fast) << "angle " << fAngle << (nTurn >= 16 ? " shadow" : "");
    }
}

// Random quads as the bursts and the bosses' smoke draw them: added, one colour all over (white, a
// grey, a colour, black; with a highlight or without), scaled up and down, moved by fractions of a
// pixel, mostly square to the screen, some turned, some mirrored or starting anywhere in a texture
// wrapped by mask, some hanging over the screen's edges, a few with one corner of another colour;
// with and without key and a depth test.
TEST_F(BlackSkipTest, RandomQuadsDrawnAsTheGeneralPathDrawsThem)
{
    struct TEX {
        PIXELKIND eKind;
        int w, h;
    };
    uint32_t nSeed = 2024;
    auto fraction = [&nSeed] { return (float)(Next(&nSeed) % 65536u) / 65536.0f; };
    const D3DCOLOR colours[] = {0xFFFFFFFF, RGBA_MAKE(140, 140, 140, 255), RGBA_MAKE(230, 140, 60, 255),
                                RGBA_MAKE(255, 255, 254, 255), RGBA_MAKE(0, 0, 0, 255)};
    for (const TEX& t : {TEX{PK_X1R5G5B5, 64, 64}, TEX{PK_X1R5G5B5, 32, 32}, TEX{PK_R5G6B5, 32, 16},
                         TEX{PK_A1R5G5B5, 16, 64}}) {
        SCOPED_TRACE(t.eKind);
        MakeGlow(t.eKind, t.w, t.h, nSeed, t.h / 8, t.h / 8);
        ASSERT_FALSE(HasFatalFailure());
        for (int nRound = 0; nRound < 24; nRound++) {
            const uint32_t nState = Next(&nSeed);
            const bool bZ = nState % 3 == 0, bKey = nState / 3 % 4 == 0, bSpecular = nState / 12 % 3 == 0;
            std::vector<uint16_t> general, fast;
            BothWays(
                [&] {
                    Additive(bZ, false, bKey, bSpecular);
                    for (int i = 0; i < 10; i++) {
                        const D3DCOLOR c = colours[Next(&nSeed) % 5];
                        const uint32_t nSpec = Next(&nSeed);
                        const D3DCOLOR spec = nSpec % 2 ? RGB_MAKE(nSpec / 2 % 40, 0, nSpec / 80 % 40) : 0;
                        const bool bTurned = Next(&nSeed) % 4 == 0;
                        const float fScaleX = 0.2f + 2.8f * fraction();
                        const float fScaleY = Next(&nSeed) % 2 ? fScaleX : 0.2f + 2.8f * fraction();
                        const float fAngle = bTurned ? 6.3f * fraction() : 0.0f;
                        const float x = -60.0f + 760.0f * fraction();
                        Place(fAngle, fScaleX, fScaleY, x, 60.0f - 600.0f * fraction());
                        const float u0 = Next(&nSeed) % 2 ? 0.0f : 4.0f * fraction() - 2.0f;
                        const float v0 = Next(&nSeed) % 2 ? 0.0f : 4.0f * fraction() - 2.0f;
                        const float fDir = Next(&nSeed) % 4 == 0 ? -1.0f : 1.0f;
                        Draw(-32, -32, 32, 32, u0, v0, u0 + fDir, v0 + 1.0f, c, c, spec);
                        if (HasFatalFailure()) {
                            return;
                        }
                        // Now and then a quad whose last corner has a colour of its own: its
                        // first triangle is one colour, its second is not, and is not shaded
                        // beside the first.
                        if (Next(&nSeed) % 4 == 0) {
                            D3DLVERTEX q[4];
                            Quad(q, -32, -32, 32, 32, 0.0f, c, u0, v0, u0 + fDir, v0 + 1.0f);
                            q[3].color = c == colours[1] ? colours[2] : colours[1];
                            for (D3DLVERTEX& x : q) {
                                x.specular = spec;
                            }
                            ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, q, 4, 0), DD_OK);
                        }
                    }
                    Place(0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
                },
                &general, &fast, &nSeed);
            ASSERT_FALSE(HasFatalFailure());
            ExpectAlikeAndDrawn(general, fast, nRound);
        }
        DropTexture();
    }
}

// Many quads in one draw, as a list: some a fan round a corner on the middle of their left edge,
// whose triangles start at that corner and mostly have the same v on every row while covering other
// rows, some two triangles from their top left corner; quads side by side cover the same rows with
// other v. Each triangle's black end rows must be its own, whatever the draw's triangle before found.
TEST_F(BlackSkipTest, FansOfManyQuadsInOneDrawDrawnAsTheGeneralPathDrawsThem)
{
    uint32_t nSeed = 4711;
    MakeGlow(PK_X1R5G5B5, 32, 32, nSeed, 7, 12);
    ASSERT_FALSE(HasFatalFailure());
    for (int nRound = 0; nRound < 20; nRound++) {
        std::vector<D3DLVERTEX> list;
        float t = 20.0f, b = 60.0f, v0 = 0.0f;
        for (int q = 0; q < 12; q++) {
            const uint32_t r = Next(&nSeed);
            if (r % 3 != 0) {  // other rows; else the rows before, the texture moved up or down
                t = 10.0f + (float)(r / 3 % 400) + 0.25f * (float)(r / 1200 % 4);
                b = t + 8.0f + (float)(r / 4800 % 60) + 0.5f * (float)(r / 288000 % 2);
                v0 = 0.0f;
            } else {
                v0 = (float)(r / 3 % 9) / 16.0f - 0.25f;
            }
            const float l = 10.0f + (float)(Next(&nSeed) % 560), w = 8.0f + (float)(Next(&nSeed) % 60);
            const float fMid = t + (b - t) * (float)(1 + Next(&nSeed) % 3) / 4.0f;
            const float xs[7] = {l, l, l + w / 2, l + w, l + w, l + w / 2, l};
            const float ys[7] = {fMid, t, t, t, b, b, b};
            D3DLVERTEX v[7];
            for (int i = 0; i < 7; i++) {
                v[i] = D3DLVERTEX{};
                v[i].x = xs[i];
                v[i].y = -ys[i];
                v[i].color = 0xFFFFFFFF;
                v[i].tu = (xs[i] - l) / w;
                v[i].tv = v0 + (ys[i] - t) / (b - t);
            }
            if (Next(&nSeed) % 2 == 0) {
                for (int i = 1; i + 1 < 7; i++) {
                    list.insert(list.end(), {v[0], v[i], v[i + 1]});
                }
            } else {  // two triangles of every row, from the top left corner
                list.insert(list.end(), {v[1], v[3], v[4], v[1], v[4], v[6]});
            }
        }
        std::vector<uint16_t> general, fast;
        BothWays(
            [&] {
                Additive(false, false, false, nRound % 2 == 1);
                ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, list.data(), (DWORD)list.size(), 0),
                          DD_OK);
            },
            &general, &fast);
        ASSERT_FALSE(HasFatalFailure());
        ExpectAlikeAndDrawn(general, fast, nRound);
    }
    DropTexture();
}

// A burst's faded spark: a texture black throughout (its alpha bits varied), added or darkening,
// the highlight on or off and its colour black at every corner or not at one, with and without
// key, depth test and depth writes, quads and strips placed at random; lit by the device or not.
// A draw that adds no highlight is left before its vertices are transformed, and must leave the
// target and the depths as the general loop does.
TEST_F(BlackSkipTest, BlackTexturesDrawnAsTheGeneralPathDrawsThem)
{
    uint32_t nSeed = 77;
    int nChanged = 0;
    for (const PIXELKIND eKind : {PK_X1R5G5B5, PK_R5G6B5, PK_A4R4G4B4}) {
        SCOPED_TRACE(eKind);
        const DDPIXELFORMAT pf = MakePixelFormat(eKind);
        NewTexture(eKind, 32, 32);
        ASSERT_FALSE(HasFatalFailure());
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                Row16(m_pTex, y)[x] = Black(pf, Next(&nSeed));
            }
        }
        ASSERT_EQ(m_pDev->SetTexture(0, m_pTex), DD_OK);
        nChanged += QuadRounds(&nSeed, [&nSeed](D3DLVERTEX* v) {
            // Mostly black at every corner, as the bursts' are; now and then not at one.
            const uint32_t nSpec = Next(&nSeed);
            if (nSpec % 3 == 0) {
                v[nSpec / 3 % 4].specular = RGBA_MAKE(nSpec / 12 % 2 ? 0 : 40, 0, nSpec / 24 % 2 ? 0 : 3, 0);
            }
            v[nSpec / 96 % 4].specular |= RGBA_MAKE(0, 0, 0, 200);  // alpha is no colour
        });
        ASSERT_FALSE(HasFatalFailure());
        DropTexture();
    }
    // Some rounds add a highlight, or write depths: the comparison sees pixels that change.
    EXPECT_GT(nChanged, 10);
}

TEST_F(BlackSkipTest, BlackVerticesDrawnAsTheGeneralPathDrawsThem)
{
    uint32_t nSeed = 91;
    int nChanged = 0;
    for (const PIXELKIND eKind : {PK_X1R5G5B5, PK_R5G6B5, PK_A4R4G4B4}) {
        SCOPED_TRACE(eKind);
        MakeGlow(eKind, 32, 32, Next(&nSeed));
        ASSERT_FALSE(HasFatalFailure());
        nChanged += QuadRounds(&nSeed, [&nSeed](D3DLVERTEX* v) {
            // Black at every corner, in any alpha, as the flash fountain's burnt-out particles
            // are; now and then a colour or a highlight at one.
            const uint32_t nColour = Next(&nSeed);
            for (int i = 0; i < 4; i++) {
                v[i].color = RGBA_MAKE(0, 0, 0, Next(&nSeed) % 256);
            }
            if (nColour % 4 == 0) {
                v[nColour / 4 % 4].color |= RGBA_MAKE(nColour / 16 % 2 ? 0 : 1, 0, nColour / 32 % 2 ? 0 : 30, 0);
            }
            if (nColour / 64 % 5 == 0) {
                v[nColour / 320 % 4].specular = RGBA_MAKE(0, 20, 0, 0);
            }
        });
        ASSERT_FALSE(HasFatalFailure());
        DropTexture();
    }
    // Some rounds add a colour or a highlight, light the vertices or write depths: the comparison
    // sees pixels that change.
    EXPECT_GT(nChanged, 10);
}

// Beams as a laser draws them, strips of narrow quads widening along their length, turned and
// tested by each depth function without writing depth: at one depth throughout, at the depth
// the background's are around, at either end of the range (where some functions pass nothing),
// or at depths that change along them.
TEST_F(BlackSkipTest, DepthTestedStripsDrawnAsTheGeneralPathDrawsThem)
{
    uint32_t nSeed = 5150;
    auto fraction = [&nSeed] { return (float)(Next(&nSeed) % 65536u) / 65536.0f; };
    const DWORD dwFuncs[] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_EQUAL,        D3DCMP_LESSEQUAL,
                             D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
    const float fDepths[] = {0.0f, 1.0f, 239.0f / 999.0f, -0.0f, 0.5f};
    MakeGlow(PK_X1R5G5B5, 32, 16, nSeed, 2, 2);
    ASSERT_FALSE(HasFatalFailure());
    for (int nRound = 0; nRound < 48; nRound++) {
        const DWORD dwFunc = dwFuncs[nRound % 8];
        const uint32_t nState = Next(&nSeed);
        const bool bKey = nState % 4 == 0, bSpecular = nState / 4 % 2 == 0;
        std::vector<uint16_t> general, fast;
        BothWays(
            [&] {
                Additive(true, false, bKey, bSpecular);
                m_pDev->SetRenderState(D3DRENDERSTATE_ZFUNC, dwFunc);
                for (int nBeam = 0; nBeam < 4; nBeam++) {
                    const uint32_t nSpec = Next(&nSeed);
                    const D3DCOLOR spec = nSpec % 2 ? RGB_MAKE(0, 0, nSpec / 2 % 60) : 0;
                    const float fAngle = Next(&nSeed) % 3 == 0 ? 0.0f : 6.3f * fraction();
                    const float ax = std::cos(fAngle), ay = std::sin(fAngle);
                    const float x0 = 40.0f + 560.0f * fraction(), y0 = 40.0f + 400.0f * fraction();
                    const bool bSloped = Next(&nSeed) % 4 == 0;
                    const float z = fDepths[Next(&nSeed) % 5];
                    D3DTLVERTEX v[64] = {};
                    for (int i = 0; i < 32; i++) {
                        const float fAlong = 5.0f * (float)i, fHalf = 2.0f + 6.0f * std::log((float)(4 * i + 1));
                        for (int nSide = 0; nSide < 2; nSide++) {
                            const float fAcross = nSide ? -fHalf : fHalf;
                            D3DTLVERTEX& w = v[2 * i + nSide];
                            w.sx = x0 + ax * fAlong - ay * fAcross;
                            w.sy = y0 + ay * fAlong + ax * fAcross;
                            w.sz = bSloped ? fraction() : z;
                            w.rhw = 1.0f;
                            w.color = RGBA_MAKE(255, 255, 255, 255);
                            w.specular = spec;
                            w.tu = (float)(i & 1);
                            w.tv = (float)nSide;
                        }
                    }
                    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 64, 0), DD_OK);
                }
            },
            &general, &fast, &nSeed);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(general == fast) << "round " << nRound;
    }
    m_pDev->SetTexture(0, nullptr);
    m_pTex->Release();
    m_pTex = nullptr;
}

// Through a viewport smaller than the target, quads cut by each of its edges.
TEST_F(BlackSkipTest, QuadsCutByTheViewportDrawnAsTheGeneralPathDrawsThem)
{
    MakeGlow(PK_R5G6B5, 40, 24, 77);
    ASSERT_FALSE(HasFatalFailure());
    D3DVIEWPORT7 vp = {37, 23, 501, 397, 0.0f, 1.0f};
    ASSERT_EQ(m_pDev->SetViewport(&vp), DD_OK);
    std::vector<uint16_t> general, fast;
    BothWays(
        [&] {
            Additive(false, false, false, false);
            DrawSet(40, 24, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0.0f);
        },
        &general, &fast);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(general == fast);
}

// A texture that is black all over draws nothing, and a texture written after its bounds were
// taken draws its new texels.
TEST_F(BlackSkipTest, BoundsFollowTheTexture)
{
    MakeGlow(PK_R5G6B5, 32, 16, 5);
    ASSERT_FALSE(HasFatalFailure());
    for (int y = 0; y < 16; y++) {
        std::fill(Row16(m_pTex, y), Row16(m_pTex, y) + 32, (uint16_t)0);
    }
    std::vector<uint16_t> before, after;
    Background();
    before = Snapshot();
    Additive(false, false, false, false);
    for (int i = 0; i < 3; i++) {
        Draw(100.0f + 40.0f * (float)i, 100, 132.0f + 40.0f * (float)i, 116, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0);
    }
    EXPECT_TRUE(Snapshot() == before);
    // One lit texel at a corner, then one in the middle: each shows where it is.
    const int at[2][2] = {{31, 15}, {16, 8}};
    for (int i = 0; i < 2; i++) {
        const int* p = at[i];
        Row16(m_pTex, p[1])[p[0]] = 0x0841;
        Background();
        Draw(300, 200, 332, 216, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0);
        Draw(300, 200, 332, 216, 0, 0, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0);
        int nChanged = 0;
        for (int y = 195; y < 220; y++) {
            for (int x = 295; x < 340; x++) {
                nChanged += Px(x, y) != before[(size_t)y * 1280 + x];
            }
        }
        EXPECT_EQ(nChanged, i + 1) << p[0] << "," << p[1];
        EXPECT_NE(Px(300 + p[0], 200 + p[1]), before[(size_t)(200 + p[1]) * 1280 + 300 + p[0]]);
    }
}

TEST(NonBlackBoundsTest, RowsAndRectangleOfTheTexelsThatAreNotBlack)
{
    // 6 x 4 A1R5G5B5: alpha alone is black.
    const uint16_t texels[4][6] = {
        {0x8000, 0x0000, 0x8000, 0x0000, 0x0000, 0x8000},
        {0x8000, 0x0001, 0x0000, 0x8000, 0x0400, 0x0000},
        {0x7C00, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
        {0x0000, 0x0000, 0x0000, 0x8000, 0x0020, 0x0000},
    };
    CNonBlackBounds b;
    b.Build(reinterpret_cast<const uint8_t*>(texels), 12, 6, 4, PK_A1R5G5B5);
    ASSERT_TRUE(b.IsBuilt());
    const int want[4][2] = {{0, 0}, {1, 5}, {0, 1}, {4, 5}};
    for (int y = 0; y < 4; y++) {
        EXPECT_EQ(b.RowLeft(y), want[y][0]) << y;
        EXPECT_EQ(b.RowRight(y), want[y][1]) << y;
    }
    EXPECT_EQ(b.Left(), 0);
    EXPECT_EQ(b.Right(), 5);
    EXPECT_EQ(b.Top(), 1);
    EXPECT_EQ(b.Bottom(), 4);
    EXPECT_FALSE(b.IsBlack());
    EXPECT_FALSE(b.IsFull());
    const uint16_t black[2][2] = {{0x8000, 0}, {0, 0x8000}};
    b.Build(reinterpret_cast<const uint8_t*>(black), 4, 2, 2, PK_A1R5G5B5);
    EXPECT_TRUE(b.IsBlack());
    const uint16_t full[2][2] = {{1, 0}, {0, 0x7FFF}};  // black inside a row does not matter
    b.Build(reinterpret_cast<const uint8_t*>(full), 4, 2, 2, PK_R5G6B5);
    EXPECT_FALSE(b.IsFull());
    const uint16_t lit[2][2] = {{1, 1}, {0x0800, 0x0020}};
    b.Build(reinterpret_cast<const uint8_t*>(lit), 4, 2, 2, PK_R5G6B5);
    EXPECT_TRUE(b.IsFull());
    b.Clear();
    EXPECT_FALSE(b.IsBuilt());
}

#if defined(__SSE2__)
// The field-wise add against widening, adding with saturation and truncating, for every pair of
// values of each field (the other fields varied alongside).
TEST(BlackSkipSumTest, FieldwiseAddIsTheWidenedSaturatingAdd)
{
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b += 8) {
            alignas(16) uint16_t wa[8], wb[8], got[8];
            for (int i = 0; i < 8; i++) {
                const int nB = b + i;
                wa[i] = (uint16_t)(((a & 31) << 11) | (a << 5) | (a & 31));
                wb[i] = (uint16_t)(((nB & 31) << 11) | (nB << 5) | ((nB * 7) & 31));
            }
            const __m128i sum = AddSat565x8(_mm_load_si128(reinterpret_cast<const __m128i*>(wa)),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(wb)));
            _mm_store_si128(reinterpret_cast<__m128i*>(got), sum);
            for (int i = 0; i < 8; i++) {
                const uint32_t x = Expand565(wa[i]), y = Expand565(wb[i]);
                const uint16_t want = Pack565(std::min(255u, ((x >> 16) & 0xFF) + ((y >> 16) & 0xFF)),
                                              std::min(255u, ((x >> 8) & 0xFF) + ((y >> 8) & 0xFF)),
                                              std::min(255u, (x & 0xFF) + (y & 0xFF)));
                ASSERT_EQ(got[i], want) << std::hex << wa[i] << " + " << wb[i];
            }
        }
    }
}
#endif

} // namespace

// The table the texel loops decode two-byte texels by holds, for every value of every two-byte
// kind, what DecodeArgb makes of it.
TEST(ArgbTableTest, EveryValueOfEachTwoByteKindDecodesAsDecodeArgb)
{
    for (const PIXELKIND eKind : {PK_R5G6B5, PK_X1R5G5B5, PK_A1R5G5B5, PK_A4R4G4B4}) {
        const uint32_t* pTable = ArgbTable16(eKind);
        ASSERT_NE(pTable, nullptr) << eKind;
        for (uint32_t v = 0; v < 65536; v++)
            ASSERT_EQ(pTable[v], DecodeArgb(eKind, v)) << "kind " << eKind << " value " << v;
    }
    EXPECT_EQ(ArgbTable16(PK_A8R8G8B8), nullptr);
}
