/*
 * Drives CFadePlane through its four kinds. Kinds 0 and 2 start at alpha 0 and rise; kinds 1 and 3
 * start at alpha 1 and fall. Kinds 0 and 1 are white and kinds 2 and 3 are black. Each Update
 * moves alpha by 0.01 until IsDone, and Stop ends a fade where it stands. Draw advances the fade
 * only when g_bUpdateOnly is 1 and draws when it is 0, which is why RunFrame calls it twice per
 * frame. The draw tests check screen coverage, the depth test against pictures drawn earlier, and
 * the device states Draw leaves behind.
 */
#include <gtest/gtest.h>

#include "engine/widget/FadePlane.h"
#include "engine/picture/RenderState.h"
#include "support/DeviceFixture.h"

namespace {

int UpdatesUntilDone(CFadePlane& fade)
{
    int n = 0;
    // The cap of 1000 ends the loop for a fade that never finishes; 1000 is then returned.
    while (!fade.IsDone() && n < 1000) {
        fade.Update();
        n++;
    }
    return n;
}

CFadePlane StartedFade(int nKind)
{
    // Init comes first, then SetKind, then Start; the object is returned by value, so it is
    // copyable.
    CFadePlane fade;
    fade.Init();
    fade.SetKind(nKind);
    fade.Start();
    return fade;
}

} // namespace

TEST(FadePlane, RisingFadesFinishOnTheHundredAndFirstStepAtExactlyOne)
{
    for (int nKind : {CFadePlane::KIND_OUT_WHITE, CFadePlane::KIND_OUT_BLACK}) {
        CFadePlane fade = StartedFade(nKind);
        EXPECT_EQ(fade.GetAlpha(), 0.0f);
        for (int i = 0; i < 100; i++) {
            fade.Update();
        }
        // Single-precision steps of 0.01 stay just under 1 after a hundred.
        EXPECT_FALSE(fade.IsDone());
        // A hundred float additions of 0.01 reach only 0.99999934, so the hundredth step does not
        // finish the fade.
        EXPECT_EQ(fade.GetAlpha(), 0.99999934f);
        fade.Update();
        EXPECT_TRUE(fade.IsDone());
        // The finishing step sets alpha to exactly 1.0, rather than to the sum of the steps.
        EXPECT_EQ(fade.GetAlpha(), 1.0f);
    }
}

TEST(FadePlane, FallingFadesFinishOnTheNinetyFirstStepAtExactlyZero)
{
    for (int nKind : {CFadePlane::KIND_IN_WHITE, CFadePlane::KIND_IN_BLACK}) {
        CFadePlane fade = StartedFade(nKind);
        EXPECT_EQ(fade.GetAlpha(), 1.0f);
        for (int i = 0; i < 90; i++) {
            fade.Update();
        }
        EXPECT_FALSE(fade.IsDone());
        // After 90 steps from 1, alpha is still 0.10000066; the next step ends the fade and sets
        // alpha to exactly 0 instead of stepping down to about 0.09.
        EXPECT_EQ(fade.GetAlpha(), 0.10000066f);
        fade.Update();
        EXPECT_TRUE(fade.IsDone());
        EXPECT_EQ(fade.GetAlpha(), 0.0f);
    }
    CFadePlane fade = StartedFade(CFadePlane::KIND_IN_BLACK);
    EXPECT_EQ(UpdatesUntilDone(fade), 91);
}

TEST(FadePlane, KindsSetColourAndDirection)
{
    struct {
        int nKind;
        float fColour;
        float fAlpha;
    } const kCases[] = {{0, 1.0f, 0.0f}, {1, 1.0f, 1.0f}, {2, 0.0f, 0.0f}, {3, 0.0f, 1.0f}};
    for (const auto& c : kCases) {
        CFadePlane fade = StartedFade(c.nKind);
        EXPECT_EQ(fade.m_fColor[0], c.fColour);
        EXPECT_EQ(fade.m_fColor[1], c.fColour);
        EXPECT_EQ(fade.m_fColor[2], c.fColour);
        EXPECT_EQ(fade.GetAlpha(), c.fAlpha);
        EXPECT_FALSE(fade.IsDone());
    }
}

TEST(FadePlane, AnUnknownKindStartsNothingAndWaitsForStop)
{
    // Before, after a finished fade, and in the middle of one: the picture stays as it stands.
    for (int nKind : {-1, 4, 7}) {
        for (int nStepsBefore : {0, 200, 30}) {
            // 0 steps checks before any update and 200 checks after a rising fade has finished; 30
            // steps is mid-way through a falling fade.
            CFadePlane fade = StartedFade(nStepsBefore == 30 ? CFadePlane::KIND_IN_BLACK : CFadePlane::KIND_OUT_WHITE);
            for (int i = 0; i < nStepsBefore; i++) {
                fade.Update();
            }
            const float fAlpha = fade.GetAlpha();
            const float fColour = fade.m_fColor[0];
            fade.SetKind(nKind);
            // After Start with an unknown kind, 300 updates change neither alpha nor colour and
            // the fade never reports done; only Stop ends it.
            fade.Start();
            for (int i = 0; i < 300; i++) {
                fade.Update();
            }
            EXPECT_FALSE(fade.IsDone()) << nKind << " after " << nStepsBefore;
            EXPECT_EQ(fade.GetAlpha(), fAlpha);
            EXPECT_EQ(fade.m_fColor[0], fColour);
            fade.Stop();
            EXPECT_TRUE(fade.IsDone());
            // A known kind afterwards fades as ever.
            fade.SetKind(CFadePlane::KIND_OUT_BLACK);
            fade.Start();
            // A known kind started afterwards needs the full 101 updates, so Start resets alpha.
            EXPECT_EQ(UpdatesUntilDone(fade), 101);
        }
    }
}

TEST(FadePlane, StopEndsAFadeWhereItStands)
{
    CFadePlane fade = StartedFade(CFadePlane::KIND_OUT_BLACK);
    for (int i = 0; i < 10; i++) {
        fade.Update();
    }
    fade.Stop();
    const float fAlpha = fade.GetAlpha();
    // Update after Stop leaves alpha unchanged.
    fade.Update();
    EXPECT_TRUE(fade.IsDone());
    EXPECT_EQ(fade.GetAlpha(), fAlpha);
}

class FadePlaneDraw : public CDeviceFixture {
protected:
    // One frame as the loop runs it: an update pass, then a render pass.
    void RunFrame(CFadePlane& fade)
    {
        // The update pass steps the fade; the render pass draws it inside BeginScene and EndScene.
        g_bUpdateOnly = 1;
        fade.Draw(g_lpD3DDevice);
        g_bUpdateOnly = 0;
        g_lpD3DDevice->BeginScene();
        fade.Draw(g_lpD3DDevice);
        g_lpD3DDevice->EndScene();
    }
};

TEST_F(FadePlaneDraw, OnlyTheUpdatePassStepsTheFade)
{
    CFadePlane fade = StartedFade(CFadePlane::KIND_OUT_BLACK);
    g_bUpdateOnly = 0;
    for (int i = 0; i < 5; i++) {
        // With g_bUpdateOnly at 0, Draw returns 1 and leaves alpha untouched, however often it is
        // called.
        EXPECT_EQ(fade.Draw(g_lpD3DDevice), 1);
    }
    EXPECT_EQ(fade.GetAlpha(), 0.0f);
    RunFrame(fade);
    RunFrame(fade);
    // Two frames mean two update passes: alpha is 0.01 + 0.01.
    EXPECT_EQ(fade.GetAlpha(), 0.02f);
}

TEST_F(FadePlaneDraw, FinishedFadesCoverTheScreenInTheirColour)
{
    struct {
        int nKind;
        WORD wExpected;
    } const kCases[] = {{CFadePlane::KIND_OUT_BLACK, 0x0000}, {CFadePlane::KIND_OUT_WHITE, 0xFFFF}};
    for (const auto& c : kCases) {
        CFadePlane fade = StartedFade(c.nKind);
        int nFrames = 0;
        while (!fade.IsDone() && nFrames < 200) {
            RunFrame(fade);
            nFrames++;
        }
        EXPECT_EQ(nFrames, 101);
        // The back buffer is filled with 0x1234 and Z is cleared to 1.0, so any pixel that changes
        // shows the fader's colour; corners and centre are then sampled.
        FillBack(0x1234);
        g_lpD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        g_bUpdateOnly = 0;
        fade.Draw(g_lpD3DDevice);
        for (int y : {0, 239, 479}) {
            for (int x : {0, 320, 639}) {
                EXPECT_EQ(BackPixel(x, y), c.wExpected) << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(FadePlaneDraw, AFinishedFadeInLeavesThePictureAsItWas)
{
    CFadePlane fade = StartedFade(CFadePlane::KIND_IN_WHITE);
    while (!fade.IsDone()) {
        RunFrame(fade);
    }
    FillBack(0x1234);
    g_bUpdateOnly = 0;
    fade.Draw(g_lpD3DDevice);
    // A fade-in that has finished draws at alpha 0, so the 0x1234 fill survives.
    EXPECT_EQ(BackPixel(0, 0), 0x1234);
    EXPECT_EQ(BackPixel(639, 479), 0x1234);
}

TEST_F(FadePlaneDraw, PassesOverPicturesDrawnAtTheSameDepth)
{
    // A quad at depth 0 writes Z; the fader at depth 0 must still cover it (less or equal).
    g_lpD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    D3DLVERTEX quad[4] = {};
    const float corner[4][2] = {{100, -100}, {200, -100}, {200, -200}, {100, -200}};
    for (int i = 0; i < 4; i++) {
        quad[i].x = corner[i][0];
        quad[i].y = corner[i][1];
        quad[i].color = 0xFF00FF00;
    }
    g_lpD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    g_lpD3DDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    g_lpD3DDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, quad, 4, 0);
    ASSERT_NE(BackPixel(150, 150), 0x0000);

    CFadePlane fade = StartedFade(CFadePlane::KIND_OUT_BLACK);
    while (!fade.IsDone()) {
        RunFrame(fade);
    }
    g_bUpdateOnly = 0;
    fade.Draw(g_lpD3DDevice);
    EXPECT_EQ(BackPixel(150, 150), 0x0000);
}

TEST_F(FadePlaneDraw, RestoresTheStatesItChanges)
{
    IDirect3DDevice7* lpDevice = g_lpD3DDevice;
    DWORD dwBefore[6] = {};
    const D3DTEXTURESTAGESTATETYPE kStates[6] = {D3DTSS_COLOROP,  D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                 D3DTSS_ALPHAOP,  D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    for (int i = 0; i < 6; i++) {
        // The six stage-0 states and the material are recorded before Draw, so each can be
        // compared with its value afterwards.
        lpDevice->GetTextureStageState(0, kStates[i], &dwBefore[i]);
    }
    D3DMATERIAL7 mtrlBefore = {};
    lpDevice->GetMaterial(&mtrlBefore);
    lpDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);

    CFadePlane fade = StartedFade(CFadePlane::KIND_OUT_WHITE);
    g_bUpdateOnly = 0;
    fade.Draw(lpDevice);

    for (int i = 0; i < 6; i++) {
        DWORD dwAfter = 0;
        lpDevice->GetTextureStageState(0, kStates[i], &dwAfter);
        EXPECT_EQ(dwAfter, dwBefore[i]) << "stage state " << kStates[i];
    }
    D3DMATERIAL7 mtrlAfter = {};
    lpDevice->GetMaterial(&mtrlAfter);
    EXPECT_EQ(mtrlAfter.diffuse.r, mtrlBefore.diffuse.r);
    EXPECT_EQ(mtrlAfter.diffuse.a, mtrlBefore.diffuse.a);
    DWORD dwZWrite = 0;
    lpDevice->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &dwZWrite);
    EXPECT_EQ(dwZWrite, static_cast<DWORD>(TRUE));
}
