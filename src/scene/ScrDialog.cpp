/*
 * Runs the screen-mode question as a Win32 modal dialog whose painting and input are all done by
 * hand from GDI bitmaps. Load reads the background and each button's two pictures into DIB
 * sections and sets the hit rectangles, so it must run before DoModal or no button answers the
 * mouse. DoModal parks the object as a window property on the parent, where the static DialogProc
 * finds it, and OnMessage routes each message to a handler. The handlers share the buttons'
 * states: the mouse and the keys move the hover light, a press captures the mouse, and the dialog
 * ends with 1 only through a release on the pressed button or through ChooseLit.
 */
#include "scene/ScrDialog.h"

#include <cstdio>
#include <cstring>

#include "engine/picture/BmpLoader.h"
#include "engine/frame/WinMain.h"
#include "platform/gdi/GdiDialog.h"

namespace {

const char kDialogTitle[] = "ぞるばくるむ！";
// Row order follows BUTTON_FULLSCREEN and BUTTON_WINDOW; column 0 is the hover picture and column
// 1 the pressed one, the same order as DLGBUTTON::pictures.
const char* const kPictures[CScrDialog::BUTTON_COUNT][2] = {
    {"FullScreen1.bmp", "FullScreen2.bmp"},
    {"Window1.bmp", "Window2.bmp"},
};

// Half-open: a point on the right or bottom edge is outside.
bool InRect(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// Any number other than the full-screen button gets the second button's top.
int ButtonTop(int nButton)
{
    return nButton == CScrDialog::BUTTON_FULLSCREEN ? CScrDialog::BUTTON0_Y : CScrDialog::BUTTON1_Y;
}

} // namespace

CScrDialog::~CScrDialog()
{
    // DoModal clears m_bIdle while the modal loop runs, so a dialog destroyed during it may still
    // hold the mouse capture.
    Release();
    if (!m_bIdle) {
        ReleaseCapture();
    }
}

RECT CScrDialog::HitRect(int nButton)
{
    // Worked: button 0 gives {150, 100, 310, 160} and button 1 gives {150, 168, 310, 228}; the two
    // do not overlap.
    const int x = BUTTON_X + HIT_INSET;
    const int y = ButtonTop(nButton) + HIT_INSET;
    return RECT{x, y, x + HIT_WIDTH, y + HIT_HEIGHT};
}

int CScrDialog::HitTest(int x, int y) const
{
    // The first rectangle that holds the point wins.
    for (int i = 0; i < BUTTON_COUNT; i++) {
        if (InRect(m_Buttons[i].rcHit, x, y)) {
            return i;
        }
    }
    return -1;
}

int CScrDialog::LoadBitmap(HDC hdc, const char* pszName, DLGBITMAP* pOut)
{
    char szPath[MAX_PATH];
    // The folder ends in a backslash, so the name is appended directly; snprintf cuts a path
    // longer than MAX_PATH.
    snprintf(szPath, sizeof(szPath), "%s%s", SCRDIALOG_FOLDER, pszName);
    CBmpLoader loader;
    if (!loader.Load(szPath)) {
        return 0;
    }
    const BMPIMAGE& image = loader.GetImage();
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = image.nWidth;
    // A negative height makes a top-down DIB, so the first row copied in lands at the top of the
    // picture.
    bmi.bmiHeader.biHeight = -image.nHeight;
    bmi.bmiHeader.biPlanes = 1;
    // 32 bits per pixel matches the one uint32_t per pixel copied below.
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    // On failure pOut keeps what it held, and the caller sees 0.
    if (!hBitmap || !pBits) {
        return 0;
    }
    memcpy(pBits, image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
    BITMAP bm = {};
    // The stored size is read back from the bitmap, not from the loader.
    GetObjectA(hBitmap, sizeof(bm), &bm);
    pOut->hBitmap = hBitmap;
    pOut->nWidth = bm.bmWidth;
    pOut->nHeight = bm.bmHeight;
    return 1;
}

// Resetting to an empty DLGBITMAP lets Release run twice, or after a failed load, without deleting
// a handle again.
void CScrDialog::FreeBitmap(DLGBITMAP* pBitmap)
{
    if (pBitmap->hBitmap) {
        DeleteObject(pBitmap->hBitmap);
    }
    *pBitmap = DLGBITMAP{};
}

void CScrDialog::DrawBitmap(HDC hdc, const DLGBITMAP& bitmap, int x, int y)
{
    // A picture that failed to load draws nothing, and the background's resting button shows
    // through.
    if (!bitmap.hBitmap) {
        return;
    }
    HDC hMem = CreateCompatibleDC(hdc);
    HGDIOBJ hOld = SelectObject(hMem, bitmap.hBitmap);
    BitBlt(hdc, x, y, bitmap.nWidth, bitmap.nHeight, hMem, 0, 0, SRCCOPY);
    // The old object goes back into the memory DC before the DC is deleted, so the bitmap is not
    // left selected.
    SelectObject(hMem, hOld);
    DeleteDC(hMem);
}

int CScrDialog::Load(HWND hWnd)
{
    // Freeing first keeps a second Load from leaking the pictures of the first.
    Release();
    HDC hdc = GetDC(hWnd);
    // Only the background's success is returned; a missing button picture just never draws.
    const int bBack = LoadBitmap(hdc, "Back.bmp", &m_Back);
    for (int i = 0; i < BUTTON_COUNT; i++) {
        for (int j = 0; j < 2; j++) {
            LoadBitmap(hdc, kPictures[i][j], &m_Buttons[i].pictures[j]);
        }
        m_Buttons[i].nState = STATE_NORMAL;
        m_Buttons[i].rcHit = HitRect(i);
    }
    ReleaseDC(hWnd, hdc);
    return bBack;
}

void CScrDialog::Release()
{
    FreeBitmap(&m_Back);
    for (DLGBUTTON& button : m_Buttons) {
        FreeBitmap(&button.pictures[0]);
        FreeBitmap(&button.pictures[1]);
    }
}

int CScrDialog::DoModal(HINSTANCE hInstance, HWND hWndParent, int* pnChoice)
{
    // The property is set before the dialog exists, so even WM_INITDIALOG finds the object through
    // GetParent in DialogProc.
    SetPropA(hWndParent, SCRDIALOG_PROPERTY, this);
    m_bIdle = 0;
    const INT_PTR nResult =
        DialogBoxParamA(hInstance, MAKEINTRESOURCEA(SCRDIALOG_TEMPLATE), hWndParent, DialogProc, 0);
    m_bIdle = 1;
    RemovePropA(hWndParent, SCRDIALOG_PROPERTY);
    // Only EndDialog(hDlg, 1) gives 1; the 0 of a close and the -1 of a dialog that could not be
    // created both count as cancelled.
    if (nResult != 1) {
        return 0;
    }
    if (pnChoice) {
        *pnChoice = m_nChoice;
    }
    return 1;
}

int CScrDialog::DoModal(HINSTANCE hInstance, HWND hWndParent, int nDefault)
{
    int nChoice = nDefault;
    // Worked: with nDefault 1, a cancel returns 1 and a click on full screen returns 0.
    return DoModal(hInstance, hWndParent, &nChoice) ? nChoice : nDefault;
}

INT_PTR CScrDialog::DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CScrDialog* pThis = static_cast<CScrDialog*>(GetPropA(GetParent(hDlg), SCRDIALOG_PROPERTY));
    // Without the property the message goes to the default dialog handling.
    return pThis ? pThis->OnMessage(hDlg, uMsg, wParam, lParam) : FALSE;
}

INT_PTR CScrDialog::OnMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        OnInitDialog(hDlg);
        return FALSE;
    case WM_KEYDOWN:
        OnKeyDown(hDlg, static_cast<int>(wParam));
        return TRUE;
    case WM_ERASEBKGND:
        // Returning TRUE tells the system the background is erased, so the class brush never
        // paints over the picture.
        DrawBitmap(reinterpret_cast<HDC>(wParam), m_Back, 0, 0);
        return TRUE;
    case WM_PAINT:
        OnPaint(hDlg);
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(hDlg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(hDlg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp(hDlg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_COMMAND:
        // IDCANCEL turns into WM_CLOSE, which ends with 0; IDOK chooses the lit button.
        if (LOWORD(wParam) == IDCANCEL) {
            SendMessageA(hDlg, WM_CLOSE, 0, 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
            ChooseLit(hDlg);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(hDlg, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

// The client area takes the background's size, in the middle of the screen.
void CScrDialog::OnInitDialog(HWND hDlg)
{
    SetWindowTextA(hDlg, kDialogTitle);
    GdiCentreDialog(hDlg, m_Back.nWidth, m_Back.nHeight);
    // A player without a mouse sees from the start which button Enter chooses.
    if (LitButton() < 0) {
        // m_nChoice starts as the window button and on a later run holds the last choice.
        Light(hDlg, m_nChoice);
    }
}

// The background already shows both buttons at rest; hover and pressed pictures go over them,
// each at its own button.
void CScrDialog::OnPaint(HWND hDlg)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hDlg, &ps);
    for (int i = 0; i < BUTTON_COUNT; i++) {
        const DLGBUTTON& button = m_Buttons[i];
        if (button.nState == STATE_HOVER) {
            DrawBitmap(hdc, button.pictures[0], BUTTON_X, ButtonTop(i));
        } else if (button.nState == STATE_PRESSED) {
            DrawBitmap(hdc, button.pictures[1], BUTTON_X, ButtonTop(i));
        }
    }
    EndPaint(hDlg, &ps);
}

void CScrDialog::ClearButtons(HWND hDlg)
{
    for (DLGBUTTON& button : m_Buttons) {
        if (button.nState != STATE_NORMAL) {
            button.nState = STATE_NORMAL;
            // Erasing repaint: the background must cover the picture that is being taken away.
            InvalidateRect(hDlg, nullptr, TRUE);
        }
    }
}

int CScrDialog::LitButton() const
{
    for (int i = 0; i < BUTTON_COUNT; i++) {
        // A pressed button counts as lit as well as a hovered one; the first found is returned.
        if (m_Buttons[i].nState != STATE_NORMAL) {
            return i;
        }
    }
    return -1;
}

void CScrDialog::Light(HWND hDlg, int nButton)
{
    DLGBUTTON& lit = m_Buttons[nButton];
    // 1 - nButton takes the other of two buttons, so nButton must be 0 or 1.
    DLGBUTTON& other = m_Buttons[1 - nButton];
    if (lit.nState != STATE_HOVER) {
        lit.nState = STATE_HOVER;
        // No erase is needed: the hover picture is painted over the background's resting button.
        InvalidateRect(hDlg, nullptr, FALSE);
    }
    if (other.nState != STATE_NORMAL) {
        // Its picture must go: the background is drawn again under both.
        other.nState = STATE_NORMAL;
        InvalidateRect(hDlg, nullptr, TRUE);
    }
}

void CScrDialog::OnMouseMove(HWND hDlg, int x, int y)
{
    // While a button is held with the mouse captured, hovering changes nothing, so the pressed
    // picture stays.
    if (GetCapture() == hDlg) {
        return;
    }
    const int nOver = HitTest(x, y);
    if (nOver < 0) {
        ClearButtons(hDlg);
        return;
    }
    Light(hDlg, nOver);
}

// Up and Down light the upper and the lower button, Tab the other one, so that either can be
// chosen without a mouse. A button held down with the mouse keeps its state.
void CScrDialog::OnKeyDown(HWND hDlg, int nVirtKey)
{
    if (GetCapture() == hDlg) {
        return;
    }
    const int nLit = LitButton();
    if (nVirtKey == VK_UP) {
        Light(hDlg, BUTTON_FULLSCREEN);
    } else if (nVirtKey == VK_DOWN) {
        Light(hDlg, BUTTON_WINDOW);
    } else if (nVirtKey == VK_TAB) {
        // Worked: with nothing lit and the window as default, Tab lights full screen; with full
        // screen lit, Tab lights the window.
        Light(hDlg, 1 - (nLit < 0 ? m_nChoice : nLit));
    }
}

// Enter and Space: the lit button, or with none lit the default one (the last choice, at first
// the window).
void CScrDialog::ChooseLit(HWND hDlg)
{
    const int nLit = LitButton();
    if (nLit >= 0) {
        m_nChoice = nLit;
    }
    // Enter can arrive through IDOK while the mouse is held, so the capture is given up before the
    // dialog ends.
    if (GetCapture() == hDlg) {
        ReleaseCapture();
    }
    EndDialog(hDlg, 1);
}

void CScrDialog::OnLButtonDown(HWND hDlg, int x, int y)
{
    const int nOver = HitTest(x, y);
    // A press outside both buttons, or a second press on a held button, does nothing.
    if (nOver < 0 || m_Buttons[nOver].nState == STATE_PRESSED) {
        return;
    }
    m_Buttons[nOver].nState = STATE_PRESSED;
    InvalidateRect(hDlg, nullptr, FALSE);
    // Capture brings the release here even outside the dialog and stops hover and key changes
    // meanwhile.
    SetCapture(hDlg);
}

void CScrDialog::OnLButtonUp(HWND hDlg, int x, int y)
{
    // Worked: press full screen, drag off and release outside: HitTest gives -1, the buttons clear
    // and the dialog stays open; release on full screen instead and it ends with choice 0.
    ReleaseCapture();
    const int nOver = HitTest(x, y);
    if (nOver < 0) {
        ClearButtons(hDlg);
        return;
    }
    if (m_Buttons[nOver].nState == STATE_PRESSED) {
        m_nChoice = nOver;
        EndDialog(hDlg, 1);
    }
}
