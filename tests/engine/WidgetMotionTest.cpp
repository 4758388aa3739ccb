// Pop-in images, slide surfaces, menu items and text surfaces: their motion update by update, and
// what they put on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/widget/MenuItem.h"
#include "engine/widget/PopSurface.h"
#include "engine/widget/ShowableSet.h"
#include "engine/widget/SlideSurface.h"
#include "engine/widget/TextSurface.h"
#include "engine/WidgetFixture.h"

namespace {

// Rounds to two decimals so that float steps accumulated over several updates compare equal with
// the literal lists.
std::vector<float> Rounded(const std::vector<float>& v)
{
    std::vector<float> r;
    for (float f : v) {
        r.push_back(std::round(f * 100.0f) / 100.0f);
    }
    return r;
}

class Widgets : public CWidgetFixture {
protected:
    void SetUp() override
    {
        CWidgetFixture::SetUp();
        // Each widget test starts from a back buffer filled with 0, so any nonzero pixel was drawn
        // by the test.
        FillBack(0);
    }
};

} // namespace

// ---- Pop-in images ----------------------------------------------------------------------------------

TEST(PopSurface, PopsTwiceAndComesToRestAtFullSize)
{
    CPopSurface pop;
    pop.Start();
    std::vector<float> scales;
    for (int i = 0; i < 12; i++) {
        pop.Update();
        scales.push_back(pop.GetPopScale().fValue);
    }
    // The scale climbs by 0.4 to 1.2, overshoots to 1.5 and drops to 1.1. It then restarts low at
    // 0.18 and climbs by 0.4 again to 1.2, before settling at exactly 1.0.
    EXPECT_EQ(Rounded(scales),
              (std::vector<float>{0.4f, 0.8f, 1.2f, 1.5f, 1.1f, 0.18f, 0.58f, 0.98f, 1.2f, 1.0f, 1.0f, 1.0f}));
}

TEST(PopSurface, PopOutFlattensInFourUpdates)
{
    CPopSurface pop;
    pop.StartPopOut();  // finished: nothing
    // Popping out before any pop was started leaves the mode at MODE_POP.
    EXPECT_EQ(pop.GetMode(), CPopSurface::MODE_POP);
    pop.Start();
    pop.StartPopOut();
    std::vector<float> heights;
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(pop.IsFinished(), 0);
        pop.Update();
        heights.push_back(pop.GetHeightScale().fValue);
    }
    // Height falls by 0.3 per update from full size and is clamped at 0 on the fourth update,
    // while width stays at 1.
    EXPECT_EQ(Rounded(heights), (std::vector<float>{0.7f, 0.4f, 0.1f, 0.0f}));
    EXPECT_EQ(pop.IsFinished(), 1);
    EXPECT_EQ(pop.GetWidthScale().fValue, 1.0f);
}

TEST(PopSurface, BurstStretchesUpwardsAndDrifts)
{
    CPopSurface pop;
    // m_fY is set before Start; the burst then moves it 16 upwards over four updates, ending at
    // 84.
    pop.m_fY = 100.0f;
    pop.Start();
    pop.StartBurst();
    std::vector<float> heights, widths;
    for (int i = 0; i < 4; i++) {
        pop.Update();
        heights.push_back(pop.GetHeightScale().fValue);
        widths.push_back(pop.GetWidthScale().fValue);
    }
    // Height grows by 0.3 and width shrinks by 0.15 per update; the fourth step clamps height at
    // 2.0 as width reaches 0.4, and the burst is then finished.
    EXPECT_EQ(Rounded(heights), (std::vector<float>{1.3f, 1.6f, 1.9f, 2.0f}));
    EXPECT_EQ(Rounded(widths), (std::vector<float>{0.85f, 0.7f, 0.55f, 0.4f}));
    EXPECT_EQ(pop.m_fY, 84.0f);
    EXPECT_EQ(pop.IsFinished(), 1);
}

TEST_F(Widgets, PopBlinksEverySecondTickAtTwentyMilliseconds)
{
    CPopSurface pop;
    pop.Start();
    std::vector<int> images;
    for (int i = 0; i < 6; i++) {
        // The frame clock advances before each update, and the image index alternates every two
        // ticks after a single first tick of image 0.
        Tick();
        pop.Update();
        images.push_back(pop.GetImageIndex());
    }
    EXPECT_EQ(images, (std::vector<int>{0, 1, 1, 0, 0, 1}));
    // Turning the blink off returns to image 0 at once.
    pop.SetBlink(0);
    EXPECT_EQ(pop.GetImageIndex(), 0);
}

TEST_F(Widgets, APopHalfOffTheRightEdgeShowsItsVisibleHalf)
{
    IDirectDrawSurface7* lp = MakePicture(40, 20, 0xF800);
    FillRect(lp, 20, 0, 20, 20, 0x001F);
    CPopSurface pop;
    const RECT rc = {0, 0, 40, 20};
    // The rectangle covers the whole 40 x 20 picture: 0xF800 on its left half and 0x001F on its
    // right half.
    ASSERT_EQ(pop.LoadImageFiles(g_lpD3DDevice, lp, &rc, nullptr), 1);
    lp->Release();
    pop.Start();
    // Ten updates reach the end of the pop, where the scale is exactly 1.
    for (int i = 0; i < 10; i++) {
        pop.Update();
    }
    ASSERT_EQ(pop.GetPopScale().fValue, 1.0f);
    // Centred on x 640, the picture spans 620 to 659, so only its left, 0xF800 half lands inside
    // the right edge, and pixel 619 stays clear.
    pop.m_fX = 640.0f;
    pop.m_fY = 100.0f;
    ASSERT_EQ(pop.Draw(g_lpDDSBack), 1);
    EXPECT_EQ(BackPixel(620, 95), 0xF800);
    EXPECT_EQ(BackPixel(639, 105), 0xF800);
    EXPECT_EQ(BackPixel(619, 95), 0);
}

TEST_F(Widgets, AClippedPopAtDoubleSizeCutsThePictureInProportion)
{
    IDirectDrawSurface7* lp = MakePicture(40, 20, 0xF800);
    FillRect(lp, 20, 0, 20, 20, 0x001F);
    CPopSurface pop;
    ASSERT_EQ(pop.LoadImageFiles(g_lpD3DDevice, lp, nullptr, nullptr), 1);
    lp->Release();
    pop.Start();
    pop.StartBurst();
    for (int i = 0; i < 3; i++) {
        pop.Update();  // height 1.9, width 0.55: 22 x 38
    }
    // At x 0 the 22-wide picture spans -11 to 10, so the visible columns must come from the
    // source's right, 0x001F half, cut in proportion; pixel 11 stays clear.
    pop.m_fX = 0.0f;  // left half of the stretched picture off screen
    pop.m_fY = 100.0f;
    ASSERT_EQ(pop.Draw(g_lpDDSBack), 1);
    EXPECT_EQ(BackPixel(0, 100), 0x001F);
    EXPECT_EQ(BackPixel(10, 100), 0x001F);
    EXPECT_EQ(BackPixel(11, 100), 0);
}

// ---- Slide surfaces ---------------------------------------------------------------------------------

namespace {

// Four frames 16 high on a 10-wide strip, frame i in colour 0x0800 * (i + 1).
IDirectDrawSurface7* MakeStrip()
{
    IDirectDrawSurface7* lp = CreateDevicePlaneSurface(g_lpD3DDevice, 10, 64, MEM_SYSTEM);
    for (int i = 0; i < 4; i++) {
        DDBLTFX fx = {};
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = (DWORD)(0x0800 * (i + 1));
        RECT rc = {0, 16 * i, 10, 16 * i + 16};
        lp->Blt(&rc, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    SetColorKeyGreen(lp);
    return lp;
}

// Moves the slide n steps and records the position after each one.
std::vector<float> Roll(CSlideSurfBase& s, int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; i++) {
        s.Move();
        v.push_back(s.GetPosition());
    }
    return v;
}

} // namespace

TEST_F(Widgets, TheDrumRollsForwardsAndRoundThroughItsEnd)
{
    IDirectDrawSurface7* lp = MakeStrip();
    CSlideSurfBase s;
    // Frames are 10 wide and 16 high with 4 of them, so a position is 16 times the frame index and
    // the drum wraps at 64.
    s.Setup(lp, 10, 16, 4);
    s.SetFrame(1);
    s.SlideTo(3, 0);
    // From frame 1 at 16, each Move adds 8 towards frame 3 at 48 and then stays there.
    EXPECT_EQ(Roll(s, 5), (std::vector<float>{24, 32, 40, 48, 48}));
    s.SlideTo(0, 0);
    // Direction 0 rolls forwards, so going from 3 to 0 passes 56 and wraps round to 0 instead of
    // rolling back.
    EXPECT_EQ(Roll(s, 3), (std::vector<float>{56, 0, 0}));
    s.SlideTo(3, 1);
    // Direction 1 rolls backwards: from 0 the position wraps to 56, then reaches 48.
    EXPECT_EQ(Roll(s, 3), (std::vector<float>{56, 48, 48}));
    s.SlideTo(9, 0);  // no such frame
    // An out-of-range target is ignored, so the frame stays 3.
    EXPECT_EQ(s.GetFrame(), 3);
    lp->Release();
}

TEST_F(Widgets, TheWindowSqueezesTheTwoFramesThatMeetInIt)
{
    IDirectDrawSurface7* lp = MakeStrip();
    CSlideSurfBase s;
    s.Setup(lp, 10, 16, 4);
    s.SetFrame(0);
    s.SlideTo(1, 1);
    // A speed of 8 means one Move covers half of a 16-high frame.
    s.SetSlideSpeed(8.0f);
    s.Move();  // position 8
    // The 16 rows drawn at y 50 split 8 and 8 between frame 0 (0x0800) and frame 1 (0x1000), and
    // row 66 is left untouched.
    ASSERT_EQ(s.Draw(g_lpDDSBack, lp, 100.0f, 50.0f), 1);
    EXPECT_EQ(BackPixel(105, 50), 0x0800);
    EXPECT_EQ(BackPixel(105, 57), 0x0800);
    EXPECT_EQ(BackPixel(105, 58), 0x1000);
    EXPECT_EQ(BackPixel(105, 65), 0x1000);
    EXPECT_EQ(BackPixel(105, 66), 0);
    // SetFrame jumps straight to frame 1, so the whole window shows its colour.
    s.SetFrame(1);
    ASSERT_EQ(s.Draw(g_lpDDSBack, lp, 100.0f, 50.0f), 1);
    EXPECT_EQ(BackPixel(105, 50), 0x1000);
    EXPECT_EQ(BackPixel(105, 65), 0x1000);
    lp->Release();
}

TEST_F(Widgets, ASlideSurfaceTakesAtMostTenFrames)
{
    IDirectDrawSurface7* lp = MakeStrip();
    CSlideSurface s;
    // More than ten frames are refused with 0.
    EXPECT_EQ(s.CreateStrip(g_lpD3DDevice, lp, 10, 16, 11, nullptr), 0);
    EXPECT_EQ(s.CreateStrip(g_lpD3DDevice, lp, 10, 16, 4, nullptr), 1);
    // A slide surface not yet shown draws nothing but still returns 1.
    EXPECT_EQ(s.Draw(g_lpDDSBack), 1);  // hidden
    EXPECT_EQ(BackPixel(0, 0), 0);
    s.Show();
    s.SlideTo(2, 1);
    for (int i = 0; i < 4; i++) {
        s.Update();
    }
    // Four updates move from 0 to 32, 8 per update, and the window then shows frame 2's colour
    // 0x1800.
    EXPECT_EQ(s.GetRoller().GetPosition(), 32.0f);
    EXPECT_EQ(s.Draw(g_lpDDSBack), 1);
    EXPECT_EQ(BackPixel(5, 5), 0x1800);
    lp->Release();
}

// ---- Menu items -------------------------------------------------------------------------------------

namespace {

void MakeItem(CMenuItem& item)
{
    IDirectDrawSurface7* lp = CreateDevicePlaneSurface(g_lpD3DDevice, 200, 40, MEM_SYSTEM);
    DDBLTFX fx = {};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0xFFFF;
    lp->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    // ASSERT_EQ in a void helper returns only from the helper, so the test itself carries on after
    // a failure here.
    ASSERT_EQ(item.CreateFromSurface(g_lpD3DDevice, lp, nullptr), 1);
    lp->Release();
}

} // namespace

TEST(MenuItem, OpensAndClosesInFourUpdates)
{
    CMenuItem item;
    // A fresh item is hidden and not selected.
    EXPECT_EQ(item.IsHidden(), 1);
    EXPECT_EQ(item.GetFlags(), (DWORD)CMenuItem::FLAG_NOT_SELECTED);
    item.StartPopIn();
    std::vector<float> scales;
    for (int i = 0; i < 4; i++) {
        item.Update();
        scales.push_back(item.GetScale().fValue);
    }
    // The pop-in scale rises by 0.3 per update and is clamped at 1.0, which sets FLAG_FULL; the
    // pop-out falls by 0.3 to 0 and hides the item again.
    EXPECT_EQ(Rounded(scales), (std::vector<float>{0.3f, 0.6f, 0.9f, 1.0f}));
    EXPECT_TRUE(item.GetFlags() & CMenuItem::FLAG_FULL);
    EXPECT_EQ(item.IsHidden(), 0);
    item.StartPopOut();
    scales.clear();
    for (int i = 0; i < 4; i++) {
        item.Update();
        scales.push_back(item.GetScale().fValue);
    }
    EXPECT_EQ(Rounded(scales), (std::vector<float>{0.7f, 0.4f, 0.1f, 0.0f}));
    EXPECT_EQ(item.IsHidden(), 1);
    item.Select();
    // Selection state sits in the low two flag bits.
    EXPECT_EQ(item.GetFlags() & 3u, (DWORD)CMenuItem::FLAG_SELECTED);
    item.Deselect();
    EXPECT_EQ(item.GetFlags() & 3u, (DWORD)CMenuItem::FLAG_NOT_SELECTED);
}

TEST_F(Widgets, AHalfOpenItemSqueezesTheWholePictureAboutItsCentre)
{
    CMenuItem item;
    MakeItem(item);
    item.m_fX = 320.0f;
    item.m_fY = 240.0f;
    item.StartPopIn();
    item.Update();  // 0.3
    ASSERT_EQ(item.Draw(g_lpDDSBack), 1);
    // 200 x 12 centred on (320, 240).
    EXPECT_EQ(BackPixel(220, 234), 0xFFFF);
    // 40 * 0.3 = 12 rows, so rows 234 to 245 are drawn; only the height is scaled, and columns 220
    // to 419 keep the full width.
    EXPECT_EQ(BackPixel(419, 245), 0xFFFF);
    EXPECT_EQ(BackPixel(220, 233), 0);
    EXPECT_EQ(BackPixel(220, 246), 0);
    EXPECT_EQ(BackPixel(219, 240), 0);
}

TEST_F(Widgets, ADeselectedItemWithAHighlightIsBlendedOverTheBackground)
{
    const RECT rcKey = {0, 0, 4, 10};  // a keyed margin on the left
    ASSERT_TRUE(WriteBmp("Normal.bmp", 20, 10, 0xFFFFFF, &rcKey, 0x00FF00));
    ASSERT_TRUE(WriteBmp("High.bmp", 20, 10, 0xFF0000, &rcKey, 0x00FF00));
    CMenuItem item;
    ASSERT_EQ(item.LoadImageFiles(g_lpD3DDevice, "Normal.bmp", "High.bmp"), 1);
    item.ShowNow();
    item.m_fX = 50.0f;
    item.m_fY = 50.0f;
    FillBack(0x001F);
    ASSERT_EQ(item.Draw(g_lpDDSBack), 1);
    // (55 * background + 200 * white) / 256 per channel; the keyed margin leaves the background.
    EXPECT_EQ(BackPixel(50, 50), (WORD)((24 << 11) | (49 << 5) | ((55 * 31 + 200 * 31) / 256)));
    // The 20-wide item centred on 50 starts at 40, so columns 40 to 43 are the keyed margin and
    // keep the background.
    EXPECT_EQ(BackPixel(41, 50), 0x001F);
    item.Select();
    ASSERT_EQ(item.Draw(g_lpDDSBack), 1);
    // Once selected, the highlight is drawn without blending, so 24-bit 0xFF0000 arrives as
    // 0xF800.
    EXPECT_EQ(BackPixel(50, 50), 0xF800);
    EXPECT_EQ(BackPixel(41, 50), 0x001F);
    // A missing file makes loading fail with 0.
    EXPECT_EQ(item.LoadImageFiles(g_lpD3DDevice, "Missing.bmp", nullptr), 0);
}

TEST_F(Widgets, TheMarqueeWrapsOnlyAboveItsWidth)
{
    IDirectDrawSurface7* lp = MakePicture(640, 10, 0xF800);
    FillRect(lp, 540, 0, 100, 10, 0x001F);
    CMIBoss band;
    ASSERT_EQ(band.CreateFromSurface(g_lpD3DDevice, lp, nullptr), 1);
    lp->Release();
    band.ShowNow();
    band.m_fY = 100.0f;
    // An offset of 100 puts the band's last 100 columns, the 0x001F part, at x 0 to 99, with its
    // start following from x 100.
    band.SetOffset(100.0f);
    ASSERT_EQ(band.Draw(g_lpDDSBack), 1);
    EXPECT_EQ(BackPixel(0, 100), 0x001F);
    EXPECT_EQ(BackPixel(99, 100), 0x001F);
    EXPECT_EQ(BackPixel(100, 100), 0xF800);
    EXPECT_EQ(BackPixel(639, 100), 0xF800);
    band.m_fScrollSpeed = 4.0f;
    band.SetOffset(636.0f);
    // At speed 4 the offset 636 reaches exactly 640 and is kept; only the next update, which goes
    // past the width, wraps it back to 4.
    band.Update();
    EXPECT_EQ(band.GetOffset(), 640.0f);
    FillBack(0);
    ASSERT_EQ(band.Draw(g_lpDDSBack), 1);
    // An offset equal to the width draws the band unshifted.
    EXPECT_EQ(BackPixel(0, 100), 0xF800);
    EXPECT_EQ(BackPixel(639, 100), 0x001F);
    band.Update();
    EXPECT_EQ(band.GetOffset(), 4.0f);
}

// ---- Text surfaces ----------------------------------------------------------------------------------

TEST_F(Widgets, TextRisesAlongItsAngleWhileTheSpeedEases)
{
    // CShowableSet is shared static state, so each test clears it before registering anything.
    CShowableSet::Clear();
    CTextSurface text;
    text.SetStartPos(100.0f, 100.0f, 0.0f);
    text.m_fAngle = 0.0f;
    text.m_Speed.Set(4.0f, -0.5f, 0.0f, 4.0f, 1);
    text.m_nLifetime = 60;
    text.Start();
    // Start registers the text in layer 0 of the set.
    EXPECT_EQ(CShowableSet::GetAt(0, 0), &text);
    std::vector<float> xs;
    for (int i = 0; i < 10; i++) {
        text.Update();
        xs.push_back(text.m_fX);
    }
    // The x steps are 4, 3.5, 3 and so on down to 0.5, then 0: the speed falls by 0.5 per update
    // until it stops, and angle 0 moves along x only.
    EXPECT_EQ(xs, (std::vector<float>{104, 107.5f, 110.5f, 113, 115, 116.5f, 117.5f, 118, 118, 118}));
    for (int i = 10; i < 59; i++) {
        text.Update();
    }
    EXPECT_EQ(text.IsStopped(), 0);
    text.Update();
    // The text stops on its 60th update, matching m_nLifetime, and leaves the set.
    EXPECT_EQ(text.IsStopped(), 1);
    EXPECT_EQ(CShowableSet::GetAt(0, 0), nullptr);
}

TEST_F(Widgets, TheShadowLiesOnePixelRightAndBelowTheText)
{
    CShowableSet::Clear();
    CTextSurface text;
    // The second picture is the shadow.
    ASSERT_EQ(text.SetSurfaces(g_lpD3DDevice, MakePicture(10, 10, 0xFFFF), MakePicture(10, 10, 0x0841)), 1);
    text.SetStartPos(50.0f, 50.0f, 0.0f);
    text.Start();
    ASSERT_EQ(text.Draw(g_lpDDSBack), 1);
    // The 10 x 10 text is centred on (50, 50), covering 45 to 54, and the shadow is the same
    // square moved one pixel right and down. So (55, 55) and (46, 55) show only shadow, while (45,
    // 55) lies outside both squares.
    EXPECT_EQ(BackPixel(45, 45), 0xFFFF);
    EXPECT_EQ(BackPixel(54, 54), 0xFFFF);
    EXPECT_EQ(BackPixel(55, 55), 0x0841);
    EXPECT_EQ(BackPixel(46, 55), 0x0841);
    EXPECT_EQ(BackPixel(45, 55), 0);
}

TEST_F(Widgets, DrawAllDrawsLayerOneThenTheScenesThenLayerZero)
{
    CShowableSet::Clear();
    CTextSurface over, under;
    ASSERT_EQ(over.SetSurfaces(g_lpD3DDevice, MakePicture(10, 10, 0xFFFF), nullptr), 1);
    ASSERT_EQ(under.SetSurfaces(g_lpD3DDevice, MakePicture(10, 10, 0xF800), nullptr), 1);
    over.SetStartPos(50.0f, 50.0f, 0.0f);
    under.SetStartPos(55.0f, 50.0f, 0.0f);
    over.Start();
    under.Start();
    CShowableSet::Unregister(&under, 0);
    // Layer 1 is drawn before layer 0, so over covers the shared columns 50 to 54 and x 55 shows
    // only under.
    CShowableSet::Register(&under, 1);
    // Text surfaces keep the default 3D draw: the result is 0, the pictures are drawn all the same.
    EXPECT_EQ(CShowableSet::DrawAll(g_lpDDSBack, g_lpD3DDevice), 0);
    EXPECT_EQ(BackPixel(54, 50), 0xFFFF);
    EXPECT_EQ(BackPixel(55, 50), 0xF800);
    under.Stop();
    // under was moved into layer 1 by hand, so it is taken out of layer 1 by hand as well.
    CShowableSet::Unregister(&under, 1);
}
