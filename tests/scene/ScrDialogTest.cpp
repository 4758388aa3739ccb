// The screen-mode dialog on the headless host, drawn from the generated pictures: which button a
// press and release choose, what the mouse shows, and the program's start-up around it (cancel
// ends it before any device, full screen really goes full screen).
#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "engine/frame/GameFrame.h"
#include "engine/frame/WinMain.h"
#include "platform/host/HostSdl.h"
#include "scene/ProgramRun.h"
#include "scene/ScrDialog.h"
#include "support/BmpPixels.h"

namespace {

class ScrDialog : public ::testing::Test {
protected:
    // The host is installed before the window system is reset and the parent window is made, and
    // an ASSERT that fails in SetUp keeps the test body from running, so every test starts with a
    // loaded dialog over a 640 x 480 captioned parent.
    void SetUp() override
    {
        LinkGeneratedData();
        m_Host.SetQuiet(true);
        SetHost(&m_Host);
        ResetWindowSystem();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "Zorva";
        RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "Zorva", "", WS_CAPTION, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(m_Dialog.Load(m_hWnd), 1);
    }
    // Teardown runs in the reverse order of SetUp; clearing the host last leaves no pointer to
    // m_Host, which is destroyed with the fixture.
    void TearDown() override
    {
        m_Dialog.Release();
        ResetWindowSystem();
        SetHost(nullptr);
    }

    // One event is queued for the next DoModal, which reads the queue until it chooses or runs
    // out.
    void Push(HOSTEVENTTYPE type, int x, int y)
    {
        HOSTEVENT ev{};
        ev.type = type;
        ev.x = x;
        ev.y = y;
        m_Host.PushDialogEvent(ev);
    }
    // Only the key-down is queued; no release follows it.
    void PushKey(int nVirtKey)
    {
        HOSTEVENT ev{};
        ev.type = HOSTEV_KEYDOWN;
        ev.nVirtKey = nVirtKey;
        m_Host.PushDialogEvent(ev);
    }
    // The choice the queued input makes, -1 when it makes none.
    int Choose()
    {
        int nChoice = -1;
        return m_Dialog.DoModal(nullptr, m_hWnd, &nChoice) ? nChoice : -1;
    }
    // This is the integer middle of the hit rectangle: button 0's (150, 100, 310, 160) gives (230,
    // 130).
    static POINT Centre(int nButton)
    {
        const RECT rc = CScrDialog::HitRect(nButton);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    // Whether the dialog's last picture shows the bitmap at (x, y).
    bool Shows(const char* pszFile, int x, int y) const
    {
        // Each bitmap pixel is compared as RGB565 with the dialog frame, row by row, using the
        // dialog's width as the stride. A bitmap that did not load has width 0, so the loops run
        // no iterations and the final check returns false.
        const CBmpPixels bmp(std::string("GameData/Dialog/") + pszFile);
        int w = 0;
        m_Host.GetDialogPlacement(nullptr, nullptr, &w, nullptr);
        const std::vector<uint16_t>& frame = m_Host.GetDialogFrame();
        for (int j = 0; j < bmp.Height(); j++)
            for (int i = 0; i < bmp.Width(); i++)
                if (frame[static_cast<size_t>(y + j) * w + x + i] != bmp.Rgb565(i, j))
                    return false;
        return bmp.Width() > 0;
    }

    CTempFolder m_Folder;
    CHostHeadless m_Host;
    HWND m_hWnd = nullptr;
    CScrDialog m_Dialog;
};

} // namespace

TEST_F(ScrDialog, APressAndReleaseOnAButtonChoosesIt)
{
    for (int nButton : {CScrDialog::BUTTON_FULLSCREEN, CScrDialog::BUTTON_WINDOW}) {
        m_Host.PushDialogClick(Centre(nButton).x, Centre(nButton).y);
        int nChoice = -1;
        EXPECT_EQ(m_Dialog.DoModal(nullptr, m_hWnd, &nChoice), 1);
        EXPECT_EQ(nChoice, nButton);
        // Once a choice closes the dialog, it holds no button state and removes the property it
        // set on its parent.
        EXPECT_TRUE(m_Dialog.IsIdle());
        // The parent's property goes with the dialog.
        EXPECT_EQ(GetPropA(m_hWnd, SCRDIALOG_PROPERTY), nullptr);
    }
    // The second form: the choice itself, the default when cancelled.
    m_Host.PushDialogClick(Centre(0).x, Centre(0).y);
    // The int form returns the choice itself, so a click on button 0 gives 0 rather than the
    // default 1. With nothing queued it returns the default, 5.
    EXPECT_EQ(m_Dialog.DoModal(nullptr, m_hWnd, 1), 0);
    EXPECT_EQ(m_Dialog.DoModal(nullptr, m_hWnd, 5), 5);
}

TEST_F(ScrDialog, TheHitRectanglesLieTenPixelsInFromThePictures)
{
    // Before any input, the window button is the one chosen.
    EXPECT_EQ(m_Dialog.GetChoice(), CScrDialog::BUTTON_WINDOW);
    const RECT rc0 = CScrDialog::HitRect(0), rc1 = CScrDialog::HitRect(1);
    // Both hit rectangles are 160 x 60, the same size the button pictures take at 817. Button 1
    // starts 8 rows below button 0's end, and right and bottom edges are exclusive, so x 309 hits,
    // x 310 misses, and y 164 falls in the gap.
    EXPECT_EQ(rc0.left, 150);
    EXPECT_EQ(rc0.top, 100);
    EXPECT_EQ(rc0.right, 310);
    EXPECT_EQ(rc0.bottom, 160);
    EXPECT_EQ(rc1.top, 168);
    EXPECT_EQ(rc1.bottom, 228);
    EXPECT_EQ(m_Dialog.HitTest(150, 100), 0);
    EXPECT_EQ(m_Dialog.HitTest(309, 159), 0);
    EXPECT_EQ(m_Dialog.HitTest(310, 159), -1);
    EXPECT_EQ(m_Dialog.HitTest(200, 164), -1);
    EXPECT_EQ(m_Dialog.HitTest(200, 168), 1);
    EXPECT_EQ(m_Dialog.HitTest(149, 200), -1);
}

TEST_F(ScrDialog, ReleasingOnTheOtherButtonChoosesNothingAndKeepsThePress)
{
    Push(HOSTEV_MOUSEMOVE, Centre(0).x, Centre(0).y);
    Push(HOSTEV_LBUTTONDOWN, Centre(0).x, Centre(0).y);
    // Moves while held are the capture's: they change nothing.
    Push(HOSTEV_MOUSEMOVE, Centre(1).x, Centre(1).y);
    Push(HOSTEV_LBUTTONUP, Centre(1).x, Centre(1).y);
    int nChoice = -1;
    // The release over button 1 chooses nothing, so DoModal runs out of input and returns 0 with
    // nChoice untouched. Button 0 keeps its pressed picture.
    EXPECT_EQ(m_Dialog.DoModal(nullptr, m_hWnd, &nChoice), 0);  // the input ran out: closed
    EXPECT_EQ(nChoice, -1);
    EXPECT_EQ(m_Dialog.GetButtonState(0), CScrDialog::STATE_PRESSED);
    EXPECT_EQ(m_Dialog.GetButtonState(1), CScrDialog::STATE_NORMAL);
    EXPECT_TRUE(Shows("FullScreen2.bmp", CScrDialog::BUTTON_X, CScrDialog::BUTTON0_Y));
}

TEST_F(ScrDialog, HoverLightsTheButtonUnderTheMouseEachInItsOwnPlace)
{
    Push(HOSTEV_MOUSEMOVE, Centre(1).x, Centre(1).y);
    m_Dialog.DoModal(nullptr, m_hWnd, nullptr);
    EXPECT_EQ(m_Dialog.GetButtonState(1), CScrDialog::STATE_HOVER);
    EXPECT_TRUE(Shows("Window1.bmp", CScrDialog::BUTTON_X, CScrDialog::BUTTON1_Y));
    EXPECT_FALSE(Shows("Window1.bmp", CScrDialog::BUTTON_X, CScrDialog::BUTTON0_Y));

    // From one button to the other: the first goes back to rest, the background erases it.
    Push(HOSTEV_MOUSEMOVE, Centre(1).x, Centre(1).y);
    Push(HOSTEV_MOUSEMOVE, Centre(0).x, Centre(0).y);
    m_Dialog.DoModal(nullptr, m_hWnd, nullptr);
    EXPECT_EQ(m_Dialog.GetButtonState(0), CScrDialog::STATE_HOVER);
    EXPECT_EQ(m_Dialog.GetButtonState(1), CScrDialog::STATE_NORMAL);
    EXPECT_TRUE(Shows("FullScreen1.bmp", CScrDialog::BUTTON_X, CScrDialog::BUTTON0_Y));
    const CBmpPixels back("GameData/Dialog/Back.bmp");
    const std::vector<uint16_t>& frame = m_Host.GetDialogFrame();
    // Every third pixel of button 1's 160 x 60 area is sampled. The stride is the background's
    // width, which equals the dialog width (checked at 871).
    for (int y = CScrDialog::BUTTON1_Y; y < CScrDialog::BUTTON1_Y + 60; y += 3)
        for (int x = CScrDialog::BUTTON_X; x < CScrDialog::BUTTON_X + 160; x += 3)
            ASSERT_EQ(frame[static_cast<size_t>(y) * back.Width() + x], back.Rgb565(x, y)) << x << "," << y;

    // Away from both: both at rest, the background alone.
    Push(HOSTEV_MOUSEMOVE, Centre(0).x, Centre(0).y);
    // (20, 20) lies outside both hit rectangles, whose left edge is x 150.
    Push(HOSTEV_MOUSEMOVE, 20, 20);
    m_Dialog.DoModal(nullptr, m_hWnd, nullptr);
    EXPECT_EQ(m_Dialog.GetButtonState(0), CScrDialog::STATE_NORMAL);
    EXPECT_TRUE(Shows("Back.bmp", 0, 0));
}

TEST_F(ScrDialog, TheKeyboardAloneChoosesEitherButton)
{
    // The window is lit from the start: Enter, the keypad's Enter and Space choose it.
    const int nKeypadEnter = VirtKeyFromSdlKey(SDLK_KP_ENTER);
    for (int nKey : {VK_RETURN, nKeypadEnter, VK_SPACE}) {
        PushKey(nKey);
        EXPECT_EQ(Choose(), CScrDialog::BUTTON_WINDOW) << nKey;
    }
    EXPECT_TRUE(Shows("Window1.bmp", CScrDialog::BUTTON_X, CScrDialog::BUTTON1_Y));
    // Up lights full screen, Down the window, Tab the other one.
    PushKey(VK_UP);
    PushKey(VK_RETURN);
    EXPECT_EQ(Choose(), CScrDialog::BUTTON_FULLSCREEN);
    EXPECT_TRUE(Shows("FullScreen1.bmp", CScrDialog::BUTTON_X, CScrDialog::BUTTON0_Y));
    PushKey(VK_DOWN);
    PushKey(VK_SPACE);
    EXPECT_EQ(Choose(), CScrDialog::BUTTON_WINDOW);
    PushKey(VK_TAB);
    PushKey(VK_SPACE);
    EXPECT_EQ(Choose(), CScrDialog::BUTTON_FULLSCREEN);
    // Full screen is lit from 848. The first Tab lights the window and the second lights full
    // screen again, so Enter chooses full screen.
    PushKey(VK_TAB);
    PushKey(VK_TAB);
    PushKey(VK_RETURN);
    EXPECT_EQ(Choose(), CScrDialog::BUTTON_FULLSCREEN);
    // The mouse's light counts the same; with none lit Enter takes the last choice.
    Push(HOSTEV_MOUSEMOVE, Centre(1).x, Centre(1).y);
    PushKey(VK_RETURN);
    EXPECT_EQ(Choose(), CScrDialog::BUTTON_WINDOW);
    Push(HOSTEV_MOUSEMOVE, Centre(0).x, Centre(0).y);
    // Leaving both buttons leaves none lit. Enter then takes the last choice, which is the window
    // chosen at 856.
    Push(HOSTEV_MOUSEMOVE, 20, 20);
    PushKey(VK_RETURN);
    EXPECT_EQ(Choose(), CScrDialog::BUTTON_WINDOW);
}

TEST_F(ScrDialog, TheWindowIsTheBackgroundsSizeTitledAndCentred)
{
    m_Host.PushDialogClick(Centre(1).x, Centre(1).y);
    m_Dialog.DoModal(nullptr, m_hWnd, nullptr);
    const CBmpPixels back("GameData/Dialog/Back.bmp");
    int x, y, w, h, sw, sh;
    m_Host.GetDialogPlacement(&x, &y, &w, &h);
    m_Host.GetScreenSize(&sw, &sh);
    EXPECT_EQ(w, back.Width());
    EXPECT_EQ(h, back.Height());
    // The background must reach the far corner of button 1's hit rectangle, (310, 228).
    EXPECT_GE(w, 310);
    EXPECT_GE(h, 228);
    // The outer window is the client area plus a frame edge on each side and the caption on top. x
    // and y are the client origin, so they are moved back by the edge (and caption) before
    // comparing with the integer-centred position.
    const int nOuterW = w + 2 * WIN_FRAME_EDGE, nOuterH = h + 2 * WIN_FRAME_EDGE + WIN_CAPTION_HEIGHT;
    EXPECT_EQ(x - WIN_FRAME_EDGE, (sw - nOuterW) / 2);
    EXPECT_EQ(y - WIN_FRAME_EDGE - WIN_CAPTION_HEIGHT, (sh - nOuterH) / 2);
    EXPECT_EQ(m_Host.GetDialogTitle(), "ぞるばくるむ！");
}

TEST_F(ScrDialog, EscapeAndTheCloseBoxCancel)
{
    HOSTEVENT esc{};
    esc.type = HOSTEV_KEYDOWN;
    esc.nVirtKey = VK_ESCAPE;
    m_Host.PushDialogEvent(esc);
    int nChoice = -1;
    EXPECT_EQ(m_Dialog.DoModal(nullptr, m_hWnd, &nChoice), 0);
    HOSTEVENT close{};
    close.type = HOSTEV_CLOSE;
    m_Host.PushDialogEvent(close);
    EXPECT_EQ(m_Dialog.DoModal(nullptr, m_hWnd, &nChoice), 0);
    EXPECT_EQ(nChoice, -1);
    // Each DoModal showed one dialog, whether Escape or the close box ended it.
    EXPECT_EQ(m_Host.GetDialogCount(), 2);
}

TEST_F(ScrDialog, WithoutItsBackgroundTheDialogDoesNotLoad)
{
    CScrDialog dialog;
    // GameData is removed and copied afresh, so files can then be deleted from the copy this test
    // owns.
    std::filesystem::remove("GameData");
    CopyGeneratedData();
    std::filesystem::remove("GameData/Dialog/Window2.bmp");
    EXPECT_EQ(dialog.Load(m_hWnd), 1);  // a missing button picture only goes undrawn
    std::filesystem::remove("GameData/Dialog/Back.bmp");
    EXPECT_EQ(dialog.Load(m_hWnd), 0);
}

namespace {

// The whole program with the dialog asked for.
class ScreenModeRun : public CProgramRun {
protected:
    void SetUp() override
    {
        // Param.txt gets SCREEN_SETTING 1 before Run reads it, and the dialog is installed for the
        // program to show. Carried flags were already cleared by CProgramRun's constructor.
        MakeData();
        SetParam("SCREEN_SETTING", "1");
        SetScreenDialog(&m_Dialog);
    }
    // Removing the dialog keeps later tests in the process from reaching this fixture's member.
    void TearDown() override { SetScreenDialog(nullptr); }
    void Answer(int nButton)
    {
        const RECT rc = CScrDialog::HitRect(nButton);
        m_Host.PushDialogClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }

    CScrDialog m_Dialog;
};

} // namespace

TEST_F(ScreenModeRun, CancellingEndsTheProgramBeforeAnyDeviceOrTick)
{
    HOSTEVENT esc{};
    esc.type = HOSTEV_KEYDOWN;
    esc.nVirtKey = VK_ESCAPE;
    m_Host.PushDialogEvent(esc);
    // The cancelled dialog ends the program with 0 before any window, device, tick or present, and
    // without a message box.
    EXPECT_EQ(Run(100), 0);
    EXPECT_EQ(m_Host.GetDialogCount(), 1);
    EXPECT_EQ(m_Host.GetFrameTicks(), 0u);
    EXPECT_EQ(m_Host.GetPresentCount(), 0);
    EXPECT_EQ(m_Game.GetState(), CGame::STATE_NONE);
    EXPECT_FALSE(m_Host.HasMainWindow());
    EXPECT_TRUE(m_Host.GetMessageBoxes().empty());
}

TEST_F(ScreenModeRun, FullScreenRunsFullScreenAndWindowInAWindow)
{
    Answer(CScrDialog::BUTTON_FULLSCREEN);
    bool bFullWhileRunning = false;
    m_Game.m_OnRender = [&](CObservedGame& game) {
        // The check reads host and game state during the first render pass. The hook then removes
        // itself, which the copy taken in CObservedGame::Render allows, and schedules the close 30
        // ticks on; 200000 is only an upper bound.
        bFullWhileRunning = m_Host.IsFullScreen() && g_bFullScreen && !m_Host.IsCursorShown();
        game.m_OnRender = nullptr;
        CloseSoon(30);
    };
    EXPECT_EQ(Run(200000), 0);
    EXPECT_TRUE(bFullWhileRunning);
    // The frame is the game's 640 x 480 picture: the host scales it to the desktop.
    EXPECT_GT(m_Host.GetPresentCount(), 0);
    EXPECT_EQ(m_Host.GetLastFrameWidth(), 640);
    EXPECT_EQ(m_Host.GetLastFrameHeight(), 480);

    // The window case needs a second program run, so it uses a host and game of its own in the
    // same folder; the dialog installed in SetUp is still the one shown.
    CHostHeadless host;
    CObservedGame game(host);
    const RECT rc = CScrDialog::HitRect(CScrDialog::BUTTON_WINDOW);
    host.PushDialogClick((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    bool bWindowed = false;
    game.m_OnRender = [&](CObservedGame& g) {
        bWindowed = !host.IsFullScreen() && !g_bFullScreen && host.IsWindowShown() && host.IsCursorShown();
        g.m_OnRender = nullptr;
        CloseSoonOn(host, g, 30);
    };
    EXPECT_EQ(RunOn(host, game, 200000), 0);
    EXPECT_TRUE(bWindowed);
}

TEST_F(ScreenModeRun, MissingPicturesSayTheDialogFailedAndEndTheProgram)
{
    // Without its background the dialog does not load, so no dialog is shown. The program reports
    // this in one message box titled "Zorva" and ends with 0 before any tick.
    std::filesystem::remove("GameData/Dialog/Back.bmp");
    EXPECT_EQ(Run(100), 0);
    EXPECT_EQ(m_Host.GetDialogCount(), 0);
    EXPECT_EQ(m_Host.GetFrameTicks(), 0u);
    ASSERT_EQ(m_Host.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_Host.GetMessageBoxes()[0].first, "ダイアログのセットアップに失敗しました。");
    EXPECT_EQ(m_Host.GetMessageBoxes()[0].second, "Zorva");
}
