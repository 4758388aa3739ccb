// Modal dialogs on the headless host: the procedure's messages in order, drawing through window
// contexts onto the dialog's own client area, the host's input turned into messages, and the ends
// a dialog can come to; and the program's own message box drawn in one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDialog.h"
#include "platform/host/HostHeadless.h"
#include "platform/win/Win.h"

namespace {

struct DIALOGLOG {
    std::vector<UINT> messages;
    std::vector<std::pair<int, int>> clicks;
    std::vector<WORD> commands;
    bool bHandleCancel = true;
};
DIALOGLOG g_log;

const COLORREF kBackground = RGB(0, 0, 255);
const COLORREF kMark = RGB(255, 0, 0);

// A 100 x 50 dialog that paints itself blue and marks each click with a red 4 x 4 square; a click
// at x >= 90 ends it with 7.
INT_PTR TestProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    g_log.messages.push_back(uMsg);
    switch (uMsg) {
    case WM_INITDIALOG: {
        SetWindowTextA(hDlg, "test dialog");
        RECT rc = {0, 0, 100, 50};
        AdjustWindowRect(&rc, static_cast<DWORD>(GetWindowLongA(hDlg, GWL_STYLE)), FALSE);
        SetWindowPos(hDlg, HWND_TOP, 30, 40, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER);
        return FALSE;
    }
    case WM_ERASEBKGND:
        GdiFillSolid(reinterpret_cast<HDC>(wParam), 0, 0, 100, 50, kBackground);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hDlg, &ps);
        for (const auto& click : g_log.clicks)
            GdiFillSolid(hdc, click.first, click.second, 4, 4, kMark);
        EndPaint(hDlg, &ps);
        return TRUE;
    }
    case WM_LBUTTONUP: {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (x >= 90) {
            EndDialog(hDlg, 7);
        } else {
            g_log.clicks.emplace_back(x, y);
            InvalidateRect(hDlg, nullptr, FALSE);
        }
        return TRUE;
    }
    case WM_COMMAND:
        g_log.commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDCANCEL && g_log.bHandleCancel) {
            EndDialog(hDlg, 3);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

class GdiDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log = DIALOGLOG{};
        m_host.SetQuiet(true);
        SetHost(&m_host);
        ResetWindowSystem();
    }
    void TearDown() override
    {
        ResetWindowSystem();
        SetHost(nullptr);
    }
    INT_PTR Run() { return DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1), nullptr, TestProc, 0); }
    HOSTEVENT Event(HOSTEVENTTYPE type, int x = 0, int y = 0, int nVirtKey = 0)
    {
        HOSTEVENT ev{};
        ev.type = type;
        ev.x = x;
        ev.y = y;
        ev.nVirtKey = nVirtKey;
        return ev;
    }
    uint16_t DialogPixel(int x, int y) const { return m_host.GetDialogFrame()[static_cast<size_t>(y) * 100 + x]; }

    CHostHeadless m_host;
};

} // namespace

TEST_F(GdiDialogTest, TheProcedureSizesItsWindowAndPaintsOntoItsOwnClientArea)
{
    m_host.PushDialogClick(10, 20);
    m_host.PushDialogClick(95, 5);
    EXPECT_EQ(Run(), 7);
    EXPECT_EQ(m_host.GetDialogCount(), 1);
    EXPECT_FALSE(m_host.IsDialogOpen());
    EXPECT_EQ(m_host.GetDialogTitle(), "test dialog");
    int x, y, w, h;
    m_host.GetDialogPlacement(&x, &y, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(x, 30 + WIN_FRAME_EDGE);
    EXPECT_EQ(y, 40 + WIN_FRAME_EDGE + WIN_CAPTION_HEIGHT);
    // Painted once at the start and once after the first click; the end comes before a repaint.
    EXPECT_EQ(m_host.GetDialogPresentCount(), 2);
    EXPECT_EQ(DialogPixel(0, 0), 0x001F);
    EXPECT_EQ(DialogPixel(11, 21), 0xF800);
    EXPECT_EQ(DialogPixel(14, 21), 0x001F);
    // The first paint erased before drawing; the second did not.
    const std::vector<UINT>& m = g_log.messages;
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0], static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(m[1], static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(m[2], static_cast<UINT>(WM_ERASEBKGND));
    EXPECT_EQ(std::count(m.begin(), m.end(), static_cast<UINT>(WM_ERASEBKGND)), 1);
    EXPECT_EQ(std::count(m.begin(), m.end(), static_cast<UINT>(WM_PAINT)), 2);
}

TEST_F(GdiDialogTest, MouseInputArrivesInClientCoordinatesWithTheButtonState)
{
    m_host.PushDialogEvent(Event(HOSTEV_MOUSEMOVE, 5, 6));
    m_host.PushDialogEvent(Event(HOSTEV_LBUTTONDOWN, 5, 6));
    m_host.PushDialogEvent(Event(HOSTEV_MOUSEMOVE, -3, 70));  // dragged outside
    m_host.PushDialogEvent(Event(HOSTEV_LBUTTONUP, 92, 6));
    EXPECT_EQ(Run(), 7);
    std::vector<UINT> mouse;
    for (UINT u : g_log.messages)
        if (u >= WM_MOUSEMOVE && u <= WM_LBUTTONUP)
            mouse.push_back(u);
    EXPECT_EQ(mouse, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
}

TEST_F(GdiDialogTest, EnterSpaceAndEscapeAreCommandsOtherKeysArriveAndTheCloseBoxIsACloseMessage)
{
    m_host.PushDialogEvent(Event(HOSTEV_KEYDOWN, 0, 0, VK_RETURN));
    m_host.PushDialogEvent(Event(HOSTEV_KEYDOWN, 0, 0, VK_SPACE));
    m_host.PushDialogEvent(Event(HOSTEV_KEYDOWN, 0, 0, VK_DOWN));
    m_host.PushDialogEvent(Event(HOSTEV_KEYDOWN, 0, 0, VK_ESCAPE));
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(g_log.commands, (std::vector<WORD>{IDOK, IDOK, IDCANCEL}));
    EXPECT_EQ(std::count(g_log.messages.begin(), g_log.messages.end(), static_cast<UINT>(WM_KEYDOWN)), 1);

    // A close box the procedure leaves alone becomes IDCANCEL, and an unhandled IDCANCEL ends it.
    g_log = DIALOGLOG{};
    g_log.bHandleCancel = false;
    m_host.PushDialogEvent(Event(HOSTEV_CLOSE));
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(g_log.commands, (std::vector<WORD>{IDCANCEL}));
    EXPECT_NE(std::find(g_log.messages.begin(), g_log.messages.end(), static_cast<UINT>(WM_CLOSE)),
              g_log.messages.end());
}

TEST_F(GdiDialogTest, InputThatRunsOutClosesTheDialogInsteadOfWaitingForever)
{
    m_host.PushDialogClick(10, 10);
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(g_log.clicks.size(), 1u);
    EXPECT_FALSE(m_host.IsDialogOpen());
}

TEST_F(GdiDialogTest, WithoutAHostNoDialogIsShown)
{
    SetHost(nullptr);
    EXPECT_EQ(Run(), -1);
    EXPECT_TRUE(g_log.messages.empty());
}

TEST_F(GdiDialogTest, CaptureAndPropertiesBelongToTheirWindowAndGoWithIt)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Zorva";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND hWnd = CreateWindowExA(0, "Zorva", "", WS_CAPTION, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    int nValue = 5;
    EXPECT_TRUE(SetPropA(hWnd, "CScrDialog", &nValue));
    EXPECT_EQ(GetPropA(hWnd, "CScrDialog"), &nValue);
    EXPECT_EQ(GetPropA(hWnd, "Other"), nullptr);
    EXPECT_EQ(SetCapture(hWnd), nullptr);
    EXPECT_EQ(GetCapture(), hWnd);
    EXPECT_EQ(RemovePropA(hWnd, "CScrDialog"), &nValue);
    EXPECT_EQ(GetPropA(hWnd, "CScrDialog"), nullptr);
    DestroyWindow(hWnd);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(SetPropA(hWnd, "CScrDialog", &nValue));
}

// ---- The program's message box ------------------------------------------------------------------

namespace {

const char kNoSoundText[] = "DirectSoundの初期化に失敗しました";
const char kNoSoundCp932[] = "DirectSound\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// The black pixels of a w x h area where only the text is drawn, black on white, in the box's font.
std::vector<bool> InkOfText(const char* pszCp932, int x, int y, int w, int h)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HDC hdc = CreateCompatibleDC(nullptr);
    HBITMAP hBitmap = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOldBitmap = SelectObject(hdc, hBitmap);
    PatBlt(hdc, 0, 0, w, h, WHITENESS);
    HFONT hFont = CreateFontA(MSGBOX_FONT_HEIGHT, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                              "MS UI Gothic");
    HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    TextOutA(hdc, x, y, pszCp932, static_cast<int>(strlen(pszCp932)));
    std::vector<bool> ink(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < ink.size(); i++)
        ink[i] = (static_cast<const uint32_t*>(pBits)[i] & 0xFFFFFF) == 0;
    SelectObject(hdc, hOldFont);
    SelectObject(hdc, hOldBitmap);
    DeleteObject(hFont);
    DeleteObject(hBitmap);
    DeleteDC(hdc);
    return ink;
}

class MessageBoxTest : public GdiDialogTest {
protected:
    void SetUp() override
    {
        GdiDialogTest::SetUp();
        m_host.SetDrawMessageBoxes(true);
        SetMessageBoxPainter(GdiMessageBox);
    }
    void TearDown() override
    {
        SetMessageBoxPainter(nullptr);
        GdiDialogTest::TearDown();
    }
    bool Black(int x, int y) const { return m_host.GetDialogFrame()[static_cast<size_t>(y) * m_nW + x] == 0; }
    void Place() { m_host.GetDialogPlacement(&m_nX, &m_nY, &m_nW, &m_nH); }

    int m_nX = 0, m_nY = 0, m_nW = 0, m_nH = 0;
};

} // namespace

// The box draws its text itself, so that it reads on any display: the text's own glyphs from the
// top left margin, nothing else above the button, the button's frame and label centred under it,
// and the box in the middle of the (1024 x 768) screen.
TEST_F(MessageBoxTest, TheNoSoundBoxDrawsItsTextInTheGamesFontAboveACentredOk)
{
    EXPECT_EQ(MessageBoxA(nullptr, kNoSoundText, "Zorva", MB_OK), IDOK);
    ASSERT_EQ(m_host.GetDialogCount(), 1);
    EXPECT_EQ(m_host.GetDialogTitle(), "Zorva");
    ASSERT_EQ(m_host.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_host.GetMessageBoxes()[0].first, kNoSoundText);
    Place();
    EXPECT_LE(std::abs(m_nX + m_nW / 2 - 512), 1);
    EXPECT_LE(std::abs(m_nY + m_nH / 2 - 384), WIN_CAPTION_HEIGHT);
    // The button: the lowest black row is its frame's bottom; its top is the first black row above
    // the label's rows that spans the frame.
    int nBottom = m_nH - 1;
    while (nBottom > 0 && !Black(m_nW / 2, nBottom))
        nBottom--;
    ASSERT_EQ(nBottom, m_nH - 1 - MSGBOX_MARGIN);
    const int nTop = nBottom - MSGBOX_BUTTON_HEIGHT + 1;
    int nLeft = 0;
    while (nLeft < m_nW && !Black(nLeft, nBottom))
        nLeft++;
    int nRight = m_nW - 1;
    while (nRight > 0 && !Black(nRight, nBottom))
        nRight--;
    EXPECT_EQ(nRight - nLeft + 1, MSGBOX_BUTTON_WIDTH);
    EXPECT_LE(std::abs((nLeft + nRight) / 2 - m_nW / 2), 1);
    for (int x = nLeft; x <= nRight; x++)
        EXPECT_TRUE(Black(x, nTop)) << x;
    int nLabelInk = 0;
    for (int y = nTop + 3; y < nBottom - 2; y++)
        for (int x = nLeft + 3; x < nRight - 2; x++)
            nLabelInk += Black(x, y);
    EXPECT_GT(nLabelInk, 20);
    // Above the button: exactly the text's glyphs where the text alone puts them.
    const int nTextH = nTop - MSGBOX_GAP;
    const std::vector<bool> ink = InkOfText(kNoSoundCp932, MSGBOX_MARGIN, MSGBOX_MARGIN, m_nW, nTextH);
    int nInk = 0, nWrong = 0;
    for (int y = 0; y < nTextH; y++) {
        for (int x = 0; x < m_nW; x++) {
            const bool bExpected = ink[static_cast<size_t>(y) * m_nW + x];
            nInk += bExpected;
            nWrong += bExpected != Black(x, y);
        }
    }
    EXPECT_GT(nInk, 300);
    EXPECT_EQ(nWrong, 0);
    // The text's right end stays inside the margin: the box is as wide as its text needs.
    for (int y = 0; y < nTextH; y++)
        for (int x = m_nW - MSGBOX_MARGIN; x < m_nW; x++)
            EXPECT_FALSE(ink[static_cast<size_t>(y) * m_nW + x]) << x << "," << y;
}

// It waits for OK: a click beside the button, a key and a press on it dragged away before the
// release do not end it; a press and release on it does, and what comes after is left alone.
TEST_F(MessageBoxTest, OnlyOkEndsTheBox)
{
    MessageBoxA(nullptr, kNoSoundText, "Zorva", MB_OK);
    Place();
    const int xOk = m_nW / 2, yOk = m_nH - MSGBOX_MARGIN - MSGBOX_BUTTON_HEIGHT / 2;
    m_host.PushDialogClick(5, 5);
    m_host.PushDialogEvent(Event(HOSTEV_KEYDOWN, 0, 0, 'A'));
    m_host.PushDialogEvent(Event(HOSTEV_LBUTTONDOWN, xOk, yOk));
    m_host.PushDialogEvent(Event(HOSTEV_MOUSEMOVE, xOk, 5));
    m_host.PushDialogEvent(Event(HOSTEV_LBUTTONUP, xOk, 5));
    m_host.PushDialogClick(xOk, yOk);
    m_host.PushDialogEvent(Event(HOSTEV_KEYDOWN, 0, 0, 'B'));
    EXPECT_EQ(MessageBoxA(nullptr, kNoSoundText, "Zorva", MB_OK), IDOK);
    EXPECT_EQ(m_host.GetDialogEventsLeft(), 1u);
    // Enter answers the next box as well, after the key left over from this one.
    m_host.PushDialogEvent(Event(HOSTEV_KEYDOWN, 0, 0, VK_RETURN));
    m_host.PushDialogEvent(Event(HOSTEV_KEYDOWN, 0, 0, 'C'));
    EXPECT_EQ(MessageBoxA(nullptr, kNoSoundText, "Zorva", MB_OK), IDOK);
    EXPECT_EQ(m_host.GetDialogEventsLeft(), 1u);
}

// Where no box can be drawn (here no font), stderr says so after the text and the program goes on.
TEST_F(MessageBoxTest, ABoxThatCannotBeShownIsSaidOnStderr)
{
    ASSERT_FALSE(GdiSetFontFile("/nonexistent/font.ttf"));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, kNoSoundText, "Zorva", MB_OK), IDOK);
    const std::string strErr = ::testing::internal::GetCapturedStderr();
    GdiSetFontFile(nullptr);
    EXPECT_EQ(m_host.GetDialogCount(), 0);
    EXPECT_EQ(strErr.find("[Zorva] the box above could not be shown ("), 0u) << strErr;
    EXPECT_EQ(std::count(strErr.begin(), strErr.end(), '\n'), 1) << strErr;
}
