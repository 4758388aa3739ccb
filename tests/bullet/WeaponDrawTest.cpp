// The enemy weapons drawn on the software device from the generated pictures: the laser's flare
// across its strip, in its cycling colours, the missile and the familiar blitted where their
// boxes say, and one frame of every weapon together (written for looking at when ZORVA_LOOK_DIR
// names a folder).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "BulletFixture.h"
#include "bullet/BulletHooks.h"
#include "bullet/EBCharge.h"
#include "bullet/EBFamiliar.h"
#include "bullet/EBHammer.h"
#include "bullet/EBHoming.h"
#include "bullet/EBMine.h"
#include "bullet/EBLaserEx.h"
#include "bullet/EBMissile.h"
#include "bullet/EBRoundEx.h"
#include "bullet/EBVulcanEx.h"
#include "engine/picture/BmpIndex.h"
#include "engine/base/Param.h"
#include "pack/teskFile.h"
#include "platform/d3d/D3DX.h"
#include "platform/host/Png565.h"
#include "player/PBullet.h"
#include "support/DeviceFixture.h"
#include "support/GeneratedData.h"

namespace {

// Reads the top five bits of a 565 pixel, the red field: 0xF800 gives 31 and 0x001F gives 0.
int Red(WORD w)
{
    return (w >> 11) & 0x1F;
}
// Reads the low five bits of a 565 pixel, the blue field, so Blue and Red compare on the same
// 0..31 scale.
int Blue(WORD w)
{
    return w & 0x1F;
}

// Each test starts from a black back buffer, empty object sets and freshly loaded system indexes
// and bullet pictures; TearDown releases those pictures and indexes in the reverse order of
// loading.
class WeaponDraw : public CDeviceFixture {
protected:
    void SetUp() override
    {
        CDeviceFixture::SetUp();
        LinkGeneratedData();
        CFile reset(1);
        ClearParams();
        CAppTimer::SetClock(CAppTimer::CLOCK_FRAME);
        CAppTimer::ResetFrameClock();
        CAppTimer::ResetAll();
        Clean();
        ASSERT_EQ(LoadSystemIndexes(g_lpD3DDevice), 1);
        LoadBulletImages(g_lpD3DDevice);
        ASSERT_EQ(CPBullet::LoadImages(g_lpD3DDevice), 1);
        // Black is the only value LitRows and the colour checks treat as unlit, so the first draw
        // starts on zero.
        g_lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    void TearDown() override
    {
        Clean();
        CPBullet::ReleaseImages();
        ReleaseBulletImages();
        ReleaseSystemIndexes();
        ClearParams();
        CDeviceFixture::TearDown();
    }
    static void Clean()
    {
        // Runs both before and after each test, so explosions, pooled objects and set members from
        // one test cannot appear in the next one's frames.
        ResetExplosions();
        ClearExpBombScrollPool();
        CCrushableSet::Clear();
        CScrollableSet::Clear();
        CShowableSet::Clear();
    }
    // One game frame per pass; the scroll position and speed are pinned to 0 after the bullets
    // move, so a world x of 200 stays at screen column 200.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; i++) {
            CAppTimer::FrameTick();
            CShowableSet::UpdateAll();
            MoveEnemyBullets();
            CScrollableSet::SetScrollPos(0.0f);
            CScrollableSet::SetScrollSpeed(0.0f);
            CScrollableSet::Tick();
        }
    }
    // The 2D blits go to the back surface outside the scene, then the 3D pass draws over them, so
    // one buffer holds both kinds of weapon; the identity world keeps world and screen aligned.
    void Draw()
    {
        g_lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        D3DXMATRIX mWorld;
        D3DXMatrixIdentity(&mWorld);
        g_lpD3DDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
        EXPECT_EQ(DrawEnemyBullets2D(g_lpDDSBack), 1);
        ASSERT_EQ(g_lpD3DDevice->BeginScene(), D3D_OK);
        EXPECT_EQ(DrawEnemyBullets3D(g_lpD3DDevice), 1);
        g_lpD3DDevice->EndScene();
    }
    // Writes nothing unless the variable is set; otherwise it copies the 640 x 480 buffer into a
    // PNG with a pitch of 640 * 2 bytes.
    void Look(const char* pszName)
    {
        const char* pszDir = std::getenv("ZORVA_LOOK_DIR");
        if (!pszDir)
            return;
        std::vector<uint16_t> pixels(640 * 480);
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                pixels[y * 640 + x] = BackPixel(x, y);
        WritePng565((std::string(pszDir) + "/" + pszName).c_str(), pixels.data(), 640 * 2, 640, 480);
    }
    // The first and last lit rows of a column.
    void LitRows(int x, int* pTop, int* pBottom)
    {
        *pTop = 480;
        *pBottom = -1;
        // Scans the whole column; a column with no lit pixel keeps top 480 and bottom -1, which
        // the tests read as empty.
        for (int y = 0; y < 480; y++) {
            if (BackPixel(x, y)) {
                *pTop = std::min(*pTop, y);
                *pBottom = y;
            }
        }
    }
};

// The laser is fired at x 100 facing right and drawn once it holds, in colour 0 and then in colour
// 2.
TEST_F(WeaponDraw, TheLaserFlaresAlongItsStripFromItsOriginInItsCyclingColours)
{
    CEBLaserEx laser;
    ASSERT_EQ(laser.Load(g_lpD3DDevice), 1);
    for (int c = 0; c < EBLASER_COLOR_NUM; c++)
        for (int k = 0; k < CEBLaserEx::TEX_KINDS; k++)
            ASSERT_NE(CEBLaserEx::GetTexture(c, k), nullptr);
    laser.m_fScaleStart = 0.2f;
    laser.SetPosition(D3DVECTOR{{100.0f}, {-240.0f}, {0.0f}});
    laser.m_nDirection = 1;
    laser.Fire();
    // Bounded at 200 updates so a laser that never reaches the holding state fails the assertions
    // below instead of hanging the test.
    for (int i = 0; i < 200 && laser.m_nState != CEBLaserEx::STATE_HOLDING; i++)
        Step();
    // The colour is set after the steps so the draw does not show whichever colour the cycle
    // reached.
    laser.m_nColor = 0;
    Draw();
    Look("laser-full-width.png");
    // Nothing behind the origin; from the head's length beyond it the beam widens as ln(4k + 1).
    int t = 0, b = 0;
    // Column 90 lies 10 px behind the origin at 100, where no pixel may be lit.
    LitRows(90, &t, &b);
    EXPECT_EQ(b, -1);
    int nLastHalf = 0;
    for (int k : {4, 20, 60, 90}) {
        // Samples 2 px into step k of 5 px past column 164: k = 20 gives column 266.
        const int x = 164 + 5 * k + 2;
        LitRows(x, &t, &b);
        ASSERT_GE(b, 0) << k;
        const float h = laser.HalfWidth(k);
        // The half-width gets 2 px of slack on each side before truncation, and the mid-row must
        // stay within 1.5 px of row 240.
        EXPECT_GE(t, (int)(240.0f - h - 2.0f)) << k;
        EXPECT_LE(b, (int)(240.0f + h + 2.0f)) << k;
        EXPECT_NEAR((t + b) / 2.0f, 240.0f, 1.5f) << k;
        // Every sampled span must be at least as tall as the one before it, which makes the
        // widening monotone along the strip.
        EXPECT_GE(b - t, nLastHalf) << k;
        nLastHalf = b - t;
    }
    // Additive on black, blue first; two colours on the red one.
    const WORD wBlue = BackPixel(400, 240 + 10);
    EXPECT_GT(Blue(wBlue), Red(wBlue));
    laser.m_nColor = 2;
    Draw();
    const WORD wRed = BackPixel(400, 240 + 10);
    EXPECT_GT(Red(wRed), Blue(wRed));
    // The world transform is the caller's again afterwards.
    D3DMATRIX m;
    // _41 and _42 are the translation of the world matrix; zeros there mean the draw left the
    // identity set by Draw.
    g_lpD3DDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &m);
    EXPECT_EQ(m._41, 0.0f);
    EXPECT_EQ(m._42, 0.0f);
}

TEST_F(WeaponDraw, TheMissileAndTheFamiliarAreBlittedWhereTheirBoxesSay)
{
    CEBMissile m;
    ASSERT_EQ(m.Load(g_lpD3DDevice), 1);
    m.SetPosition(D3DVECTOR{{200.0f}, {-200.0f}, {0.0f}});
    m.Fire();
    Draw();
    // Left x - w/2, top -trunc(y + h/2): centred on (200, 200), 16 px above its hit box.
    int t = 0, b = 0;
    LitRows(200, &t, &b);
    // The lit run in column 200 must fit within half the picture's height above and below row 200.
    EXPECT_GE(t, 200 - m.m_nHeight / 2);
    EXPECT_LE(b, 200 + m.m_nHeight / 2);
    D3DVECTOR q[4];
    m.GetHitQuad(q);
    // The hit quad's mid-row less 16 must be exactly 200, so the box centre sits at row 216.
    EXPECT_EQ((q[0].y + q[2].y) / 2.0f - 16.0f, 200.0f);
    // Mirrored, column i shows the picture's column w - 1 - i.
    const int nLeft = 200 - m.m_nWidth / 2;
    // Records row 200 unmirrored so the mirrored draw can be compared column by column.
    std::vector<WORD> normal;
    for (int i = 0; i < m.m_nWidth; i++)
        normal.push_back(BackPixel(nLeft + i, 200));
    m.m_nFacing = -1;
    Draw();
    for (int i = 0; i < m.m_nWidth; i++)
        EXPECT_EQ(BackPixel(nLeft + i, 200), normal[m.m_nWidth - 1 - i]) << i;
    m.Stop();

    // The test drops its own surface reference right after Load, so the later draw relies only on
    // what Load kept.
    IDirectDrawSurface7* lpFamiliar = nullptr;
    CBmpIndex index;
    ASSERT_EQ(index.LoadIndex(g_lpD3DDevice, ".\\GameData\\Stage05\\", "BossRX93Index.txt"), 1);
    lpFamiliar = index.CreateSurfaceByDevice(g_lpD3DDevice, "NM_Familiar.bmp", nullptr, MEM_SYSTEM);
    ASSERT_NE(lpFamiliar, nullptr);
    CEBFamiliar f;
    ASSERT_EQ(f.Load(g_lpD3DDevice, lpFamiliar, nullptr), 1);
    lpFamiliar->Release();
    EXPECT_EQ(f.m_Item.GetKind(), EBFAMILIAR_ITEM_KIND);
    EXPECT_EQ(f.m_Missiles[0].m_bSmallBox, 1);
    f.Launch(200.0f);
    // Sixty updates after launching at x 200, the familiar is drawn at its moving position.
    Step(60);
    Draw();
    float x = 0.0f, y = 0.0f;
    f.GetDrawPos(&x, &y);
    LitRows((int)f.m_vPos.x, &t, &b);
    EXPECT_GE(t, (int)y);
    EXPECT_LE(b, (int)y + f.m_nHeight);
    // Two pixels left of the draw position, row 216 must stay black: nothing is drawn before the
    // picture's left edge.
    EXPECT_EQ(BackPixel((int)x - 2, 216), 0);
    f.Stop();
}

TEST_F(WeaponDraw, EveryWeaponInOneFrame)
{
    CEBLaserEx laser;
    laser.Load(g_lpD3DDevice);
    laser.m_fScaleStart = 0.3f;
    laser.m_fGrowth = 40.0f;
    laser.m_nDirection = -1;
    laser.SetPosition(D3DVECTOR{{600.0f}, {-120.0f}, {0.0f}});
    CEBCharge charge;
    charge.SetPosition(D3DVECTOR{{560.0f}, {-330.0f}, {0.0f}});
    CEBMissile missiles[4];
    // Two strengths up and two down; each vertical speed steps back towards 0 and is bounded
    // between 0 and its start, so 5.5 falls by 0.1 within [0, 5.5].
    const float kVert[4] = {5.5f, 2.2f, -5.5f, -2.2f};
    for (int i = 0; i < 4; i++) {
        missiles[i].Load(g_lpD3DDevice);
        ACCINFO horz{}, vert{};
        horz.Set(5.0f, -0.3f, -100.0f, 5.0f, 1);
        vert.Set(kVert[i], kVert[i] > 0.0f ? -0.1f : 0.1f, std::min(0.0f, kVert[i]), std::max(0.0f, kVert[i]), 1);
        missiles[i].SetAccInfo(horz, vert);
        missiles[i].SetPosition(D3DVECTOR{{420.0f}, {-240.0f}, {0.0f}});
    }
    CEBHoming homing;
    homing.Load(g_lpD3DDevice);
    homing.SetPosition(D3DVECTOR{{560.0f}, {-420.0f}, {0.0f}});
    homing.m_fLaunchHeading = 3.14159f;
    CEBVulcanEx vulcan;
    ASSERT_EQ(vulcan.Load(g_lpD3DDevice, 4), 1);
    vulcan.SetMuzzlePoint(600.0f, -40.0f, 0.0f);
    CEBRoundEx ring;
    CBmpIndex index;
    ASSERT_EQ(index.LoadIndex(g_lpD3DDevice, ".\\GameData\\Stage05\\", "BossRX93Index.txt"), 1);
    IDirectDrawSurface7* lpForce = index.CreateSurfaceByDevice(g_lpD3DDevice, "NM_Force.bmp", nullptr, MEM_SYSTEM);
    IDirectDrawSurface7* lpFamiliar = index.CreateSurfaceByDevice(g_lpD3DDevice, "NM_Familiar.bmp", nullptr, MEM_SYSTEM);
    ASSERT_EQ(ring.Load(g_lpD3DDevice, lpForce), 1);
    ring.SetPosition(170.0f, -330.0f, 0.0f);
    CEBFamiliar familiar;
    ASSERT_EQ(familiar.Load(g_lpD3DDevice, lpFamiliar, nullptr), 1);
    SafeRelease(lpForce);
    SafeRelease(lpFamiliar);

    // The charge, ring and familiar get 30 updates' start and the vulcan fires 8 before the draw,
    // so every weapon is mid-flight in the same frame.
    charge.Fire();
    ring.Fire();
    familiar.Launch(380.0f);
    Step(30);
    laser.Fire();
    for (CEBMissile& m : missiles)
        m.Fire();
    const D3DVECTOR target{{150.0f}, {-440.0f}, {0.0f}};
    homing.Fire(&target);
    Step(6);
    vulcan.Fire(0);
    Step(8);
    Draw();
    Look("enemy-weapons.png");
    // Each probe sits on one weapon: row 120 crosses the laser fired at y -120 facing left from x
    // 600.
    EXPECT_NE(BackPixel(300, 120), 0);                                      // the laser
    EXPECT_NE(BackPixel((int)vulcan.m_Segments[0].x, 40), 0);               // a vulcan segment
    EXPECT_NE(BackPixel((int)familiar.m_vPos.x, (int)familiar.m_vPos.y + 16), 0);  // the familiar
}

// The first boss's mine and hammer from its index: the mine over its position, the hammer's head at
// the end of its chain and the links between it and the anchor.
TEST_F(WeaponDraw, TheMineAndTheSwingingHammerAreDrawnWhereTheyAre)
{
    // The mine and hammer pictures come from the first stage's boss index, and the surfaces are
    // released once both Loads have taken them.
    CBmpIndex index;
    ASSERT_EQ(index.LoadIndex(g_lpD3DDevice, ".\\GameData\\Stage01\\", "BossRX78Index.txt"), 1);
    IDirectDrawSurface7* lpMine = index.CreateSurfaceByDevice(g_lpD3DDevice, EBMINE_FILE, nullptr, MEM_SYSTEM);
    IDirectDrawSurface7* lpHead = index.CreateSurfaceByDevice(g_lpD3DDevice, EBHAMMER_HEAD_FILE, nullptr, MEM_SYSTEM);
    IDirectDrawSurface7* lpChain = index.CreateSurfaceByDevice(g_lpD3DDevice, EBHAMMER_CHAIN_FILE, nullptr, MEM_SYSTEM);
    CEBMine mine;
    CEBHammer hammer;
    ASSERT_EQ(mine.Load(g_lpD3DDevice, lpMine), 1);
    ASSERT_EQ(hammer.Load(g_lpD3DDevice, lpHead, lpChain), 1);
    SafeRelease(lpMine);
    SafeRelease(lpHead);
    SafeRelease(lpChain);
    mine.SetPosition(D3DVECTOR{{200.0f}, {-300.0f}, {0.0f}});
    mine.SetTargetX(200.0f);
    mine.Fire();
    hammer.SetPosition(D3DVECTOR{{400.0f}, {-200.0f}, {0.0f}});
    hammer.StartSwing();
    Step(40);
    Draw();
    Look("boss-mine-hammer.png");
    // The mine's ball, dark grey: neither the cleared black nor the key.
    D3DVECTOR v;
    mine.GetPosition(&v);
    // World y is negative screen row, so the mine at world y -300 is checked at row 300.
    EXPECT_NE(BackPixel((int)v.x, (int)-v.y), 0);
    float x, y;
    hammer.GetHeadPos(&x, &y);
    EXPECT_NE(BackPixel((int)x, (int)-y), 0);
    // The third link lies halfway along the chain.
    float cx = (x - 400.0f) * 0.4f + 400.0f, cy = (y + 200.0f) * 0.4f - 200.0f;
    EXPECT_NE(BackPixel((int)cx, (int)-cy), 0);
    // (100, 100) is far from both objects and must stay the cleared black.
    EXPECT_EQ(BackPixel(100, 100), 0);
}

} // namespace
