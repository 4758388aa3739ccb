// The program's own message box: its text in the font the game draws with and an OK button, in a
// dialog window of the host. A box the display server drew itself would use whatever fonts the
// server has, and may show none of a Japanese text.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDialog.h"

namespace {

const char kBoxProperty[] = "GdiMessageBox";
const char kOkLabel[] = "OK";

const COLORREF kText = RGB(0, 0, 0);
const COLORREF kLight = RGB(255, 255, 255);
const COLORREF kShadow = RGB(128, 128, 128);
const COLORREF kFrame = RGB(0, 0, 0);
const COLORREF kFace = RGB(192, 192, 192);

struct MSGBOX {
    std::string strTitle;            // UTF-8, as window titles are
    std::vector<std::string> lines;  // code page 932, one a row
    HFONT hFont = nullptr;
    int nLineHeight = 0;
    int nTextWidth = 0;
    SIZE okSize = {0, 0};
    RECT rcButton = {};
    int nClientW = 0;
    int nClientH = 0;
    bool bDown = false;     // the left button went down on OK and is still held
    bool bPressed = false;  // OK shows pressed: held down over it
};

bool InRect(const RECT& rc, int x, int y) { return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom; }

std::vector<std::string> SplitLines(const std::string& strText)
{
    std::vector<std::string> lines;
    size_t nStart = 0;
    while (true) {
        size_t nEnd = strText.find('\n', nStart);
        std::string line = strText.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        if (nEnd == std::string::npos) {
            break;
        }
        nStart = nEnd + 1;
    }
    return lines;
}

// The text's lines measured and the client area laid out around them: the text from the top left
// margin, OK centred under it.
void Measure(MSGBOX* pBox)
{
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hdc, pBox->hFont);
    TEXTMETRICA tm = {};
    GetTextMetricsA(hdc, &tm);
    pBox->nLineHeight = tm.tmHeight + tm.tmExternalLeading;
    for (const std::string& line : pBox->lines) {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(hdc, line.c_str(), static_cast<int>(line.size()), &size);
        pBox->nTextWidth = std::max(pBox->nTextWidth, static_cast<int>(size.cx));
    }
    GetTextExtentPoint32A(hdc, kOkLabel, static_cast<int>(sizeof(kOkLabel) - 1), &pBox->okSize);
    SelectObject(hdc, hOld);
    DeleteDC(hdc);

    const int nTextHeight = pBox->nLineHeight * static_cast<int>(pBox->lines.size());
    const int nButtonW = std::max<int>(MSGBOX_BUTTON_WIDTH, static_cast<int>(pBox->okSize.cx) + 2 * MSGBOX_MARGIN);
    pBox->nClientW = std::max<int>({pBox->nTextWidth + 2 * MSGBOX_MARGIN, nButtonW + 2 * MSGBOX_MARGIN, MSGBOX_MIN_WIDTH});
    const int nButtonY = MSGBOX_MARGIN + nTextHeight + MSGBOX_GAP;
    const int nButtonX = (pBox->nClientW - nButtonW) / 2;
    pBox->rcButton = RECT{nButtonX, nButtonY, nButtonX + nButtonW, nButtonY + MSGBOX_BUTTON_HEIGHT};
    pBox->nClientH = nButtonY + MSGBOX_BUTTON_HEIGHT + MSGBOX_MARGIN;
}

// A one-pixel frame inside the rectangle: top and left in one colour, bottom and right in another.
void Bevel(HDC hdc, const RECT& rc, COLORREF topLeft, COLORREF bottomRight)
{
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    GdiFillSolid(hdc, rc.left, rc.top, w, 1, topLeft);
    GdiFillSolid(hdc, rc.left, rc.top, 1, h, topLeft);
    GdiFillSolid(hdc, rc.left, rc.bottom - 1, w, 1, bottomRight);
    GdiFillSolid(hdc, rc.right - 1, rc.top, 1, h, bottomRight);
}

RECT Inset(const RECT& rc, int n) { return RECT{rc.left + n, rc.top + n, rc.right - n, rc.bottom - n}; }

// The default button: a black frame, inside it a raised bevel, or a flat shadow while pressed,
// when the label moves a pixel down and to the right.
void DrawButton(HDC hdc, const MSGBOX& box)
{
    const RECT& rc = box.rcButton;
    GdiFillSolid(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, kFace);
    Bevel(hdc, rc, kFrame, kFrame);
    if (box.bPressed) {
        Bevel(hdc, Inset(rc, 1), kShadow, kShadow);
    } else {
        Bevel(hdc, Inset(rc, 1), kLight, kFrame);
        Bevel(hdc, Inset(rc, 2), kFace, kShadow);
    }
    const int nShift = box.bPressed ? 1 : 0;
    const int x = rc.left + (rc.right - rc.left - box.okSize.cx) / 2 + nShift;
    const int y = rc.top + (rc.bottom - rc.top - box.okSize.cy) / 2 + nShift;
    TextOutA(hdc, x, y, kOkLabel, static_cast<int>(sizeof(kOkLabel) - 1));
}

void Paint(HWND hDlg, const MSGBOX& box)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hDlg, &ps);
    HGDIOBJ hOld = SelectObject(hdc, box.hFont);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, kText);
    int y = MSGBOX_MARGIN;
    for (const std::string& line : box.lines) {
        TextOutA(hdc, MSGBOX_MARGIN, y, line.c_str(), static_cast<int>(line.size()));
        y += box.nLineHeight;
    }
    DrawButton(hdc, box);
    SelectObject(hdc, hOld);
    EndPaint(hDlg, &ps);
}

void SetPressed(HWND hDlg, MSGBOX* pBox, bool bPressed)
{
    if (pBox->bPressed != bPressed) {
        pBox->bPressed = bPressed;
        InvalidateRect(hDlg, nullptr, FALSE);
    }
}

// OK is pressed by a press and a release over it, by Enter or Space, and, as an OK-only box on
// Windows is, by Escape and the close box (IDCANCEL, which the dialog's default sends for both).
INT_PTR BoxProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        SetPropA(hDlg, kBoxProperty, reinterpret_cast<HANDLE>(lParam));
    }
    MSGBOX* pBox = static_cast<MSGBOX*>(GetPropA(hDlg, kBoxProperty));
    if (!pBox) {
        return FALSE;
    }
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (uMsg) {
    case WM_INITDIALOG:
        SetWindowTextA(hDlg, pBox->strTitle.c_str());
        // The client area fits the text, in the middle of the screen, as a box without an owner is.
        GdiCentreDialog(hDlg, pBox->nClientW, pBox->nClientH);
        return FALSE;
    case WM_PAINT:
        Paint(hDlg, *pBox);
        return TRUE;
    case WM_LBUTTONDOWN:
        pBox->bDown = InRect(pBox->rcButton, x, y);
        if (pBox->bDown) {
            SetCapture(hDlg);
        }
        SetPressed(hDlg, pBox, pBox->bDown);
        return TRUE;
    case WM_MOUSEMOVE:
        SetPressed(hDlg, pBox, pBox->bDown && InRect(pBox->rcButton, x, y));
        return TRUE;
    case WM_LBUTTONUP: {
        const bool bChosen = pBox->bDown && InRect(pBox->rcButton, x, y);
        pBox->bDown = false;
        ReleaseCapture();
        SetPressed(hDlg, pBox, false);
        if (bChosen) {
            EndDialog(hDlg, IDOK);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, IDOK);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

bool GdiMessageBox(const char* pszTextUtf8, const char* pszTitleUtf8, std::string* pReason)
{
    MSGBOX box;
    box.hFont = CreateFontA(MSGBOX_FONT_HEIGHT, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS UI Gothic");
    if (!box.hFont) {
        if (pReason) {
            *pReason = GdiGetLastFontError();
        }
        return false;
    }
    box.strTitle = pszTitleUtf8 ? pszTitleUtf8 : "";
    box.lines = SplitLines(Utf8ToGameText(pszTextUtf8 ? pszTextUtf8 : ""));
    Measure(&box);
    const INT_PTR nResult = DialogBoxParamA(nullptr, nullptr, nullptr, BoxProc, reinterpret_cast<LPARAM>(&box));
    DeleteObject(box.hFont);
    if (nResult == -1) {
        if (pReason) {
            *pReason = "the display gave no window for it";
        }
        return false;
    }
    return true;
}
