// Windows, the message queue and the user-interface calls. One queue serves the process: the game
// has one window and one thread that pumps. Window procedures are always called without the lock
// held, so a procedure may send, post or destroy freely (SendMessageA re-enters as on Windows).
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/win/Win.h"
#include "platform/win/WinInternal.h"

namespace {

// A registered class. CreateWindowExA finds it by a case-insensitive name match, copies its
// procedure into each new window, and sizes that window's zeroed extra bytes from cbWndExtra.
struct WindowClass {
    std::string strName;
    WNDPROC pfnWndProc;
    int cbWndExtra;
};

// A hook recorded by SetWindowsHookExA; the address of its heap record is the HHOOK the caller
// gets back and later passes to UnhookWindowsHookEx.
struct Hook {
    int idHook;
    HOOKPROC pfn;
};

// All window state of the process, guarded by the one mutex. Windows are owned through unique_ptr,
// so an HWND is the raw address of its HWND__ and stays fixed until DestroyWindow erases it or
// ResetWindowSystem clears the list.
struct WindowSystem {
    std::mutex lock;
    std::deque<MSG> queue;
    std::vector<std::unique_ptr<HWND__>> windows;
    std::vector<WindowClass> classes;
    std::vector<std::unique_ptr<Hook>> hooks;
    // The quit request lives outside the queue: PostQuitMessage sets these two fields and
    // PeekMessageA builds the WM_QUIT message from them.
    bool bQuitPending = false;
    int nQuitCode = 0;
    // Display counter in the manner of ShowCursor: it starts at 0 and the host cursor is shown
    // while it is 0 or more.
    int nCursorCount = 0;
    HCURSOR hCursor = nullptr;
    HWND hCapture = nullptr;
};

// A function-local static is built on first use, so callers reaching it during other static
// initialisation still find it constructed.
WindowSystem& Sys() {
    static WindowSystem sys;
    return sys;
}

// Caller holds the lock.
HWND__* FindWindowLocked(HWND hWnd) {
    // Handles are compared by address against owned windows only, so a stale or foreign handle
    // yields null and is never dereferenced.
    for (auto& p : Sys().windows)
        if (p.get() == hWnd) return p.get();
    return nullptr;
}

HWND__* FindMainLocked() {
    // Returns the first window flagged as main; CreateWindowExA sets that flag only when this
    // finds none.
    for (auto& p : Sys().windows)
        if (p->bMain) return p.get();
    return nullptr;
}

// Runs fn on the live window under the lock; FALSE with ERROR_INVALID_WINDOW_HANDLE when the
// handle names no window.
template <typename Fn>
BOOL WithWindow(HWND hWnd, Fn fn) {
    // The lock is held while fn runs, and std::mutex is not recursive, so fn must not call
    // anything here that takes the lock or any window procedure.
    std::lock_guard<std::mutex> guard(Sys().lock);
    HWND__* pWnd = FindWindowLocked(hWnd);
    if (!pWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    fn(pWnd);
    return TRUE;
}

HWND FindMainWindow() {
    // For callers that do not already hold the lock; the handle is returned after the lock is
    // released.
    std::lock_guard<std::mutex> guard(Sys().lock);
    return FindMainLocked();
}

WNDPROC ProcOf(HWND hWnd) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    // The procedure pointer is copied out under the lock so the call itself happens without it,
    // which lets procedures re-enter this file.
    HWND__* pWnd = FindWindowLocked(hWnd);
    return pWnd ? pWnd->pfnWndProc : nullptr;
}

// Outer-frame insets of a style: the edge on every side plus the caption on top.
RECT DecorationOf(DWORD dwStyle) {
    // WS_CAPTION is tested with all of its bits required. With a caption and a thick frame the
    // insets are top = WIN_CAPTION_HEIGHT + WIN_FRAME_EDGE and WIN_FRAME_EDGE on the other three
    // sides.
    RECT rc{0, 0, 0, 0};
    if ((dwStyle & WS_CAPTION) == WS_CAPTION) rc.top = WIN_CAPTION_HEIGHT;
    if (dwStyle & (WS_BORDER | WS_THICKFRAME)) {
        rc.left = rc.right = rc.bottom = WIN_FRAME_EDGE;
        rc.top += WIN_FRAME_EDGE;
    }
    return rc;
}

// x, y, w and h describe the outer frame; the client origin is inset by the decoration, and the
// client size is clamped to 0, so a frame narrower than its two edges gets a client width of 0
// rather than a negative one.
void PlaceWindow(HWND__* pWnd, int x, int y, int w, int h) {
    RECT deco = DecorationOf(pWnd->dwStyle);
    pWnd->rcWindow = RECT{x, y, x + w, y + h};
    pWnd->ptClient = POINT{x + deco.left, y + deco.top};
    pWnd->nClientW = std::max<LONG>(0, w - deco.left - deco.right);
    pWnd->nClientH = std::max<LONG>(0, h - deco.top - deco.bottom);
}

// Turns a null string into an empty one so it can be assigned to std::string.
const char* Text(LPCSTR psz) { return psz ? psz : ""; }

MSG MakeMsg(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Value-initialised, so every field not set below, lPrivate included, starts at zero.
    MSG msg{};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    return msg;
}

// bFront lets TranslateMessage put WM_CHAR ahead of input already waiting.
void Enqueue(const MSG& msg, bool bFront) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    if (bFront)
        Sys().queue.push_front(msg);
    else
        Sys().queue.push_back(msg);
}

// A key message as Windows reports it: Alt turns it into a system key, the lParam carries the
// repeat count, the Alt context bit, the previous state and the transition.
MSG KeyMessage(HWND hWnd, const HOSTEVENT& ev, bool bDown) {
    // Alt held, or the Alt key itself, makes a system key; F10 alone does too.
    bool bAlt = ev.bAlt || ev.nVirtKey == VK_MENU;
    bool bSys = bAlt || ev.nVirtKey == VK_F10;
    // Bit pattern built from the repeat count of 1: a held-key repeat without Alt gives 1 |
    // KF_PREVDOWN_BIT and WM_KEYDOWN; a release gives 1 | KF_PREVDOWN_BIT | KF_UP_BIT.
    DWORD dwBits = 1;
    if (bAlt) dwBits |= KF_ALTDOWN_BIT;
    if (!bDown || ev.bRepeat) dwBits |= KF_PREVDOWN_BIT;
    if (!bDown) dwBits |= KF_UP_BIT;
    UINT message = bDown ? (bSys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (bSys ? WM_SYSKEYUP : WM_KEYUP);
    MSG msg = MakeMsg(hWnd, message, static_cast<WPARAM>(ev.nVirtKey), static_cast<LPARAM>(dwBits));
    // Only a plain WM_KEYDOWN carries the character for TranslateMessage, so Alt combinations and
    // F10 never yield WM_CHAR.
    if (message == WM_KEYDOWN) msg.lPrivate = static_cast<DWORD>(ev.nChar);
    return msg;
}

void PostHostEvent(HWND hWnd, const HOSTEVENT& ev) {
    // Events become messages for the main window only; mouse events are dropped here.
    switch (ev.type) {
    case HOSTEV_CLOSE:
        Enqueue(MakeMsg(hWnd, WM_CLOSE, 0, 0), false);
        break;
    case HOSTEV_ACTIVATE:
        Enqueue(MakeMsg(hWnd, WM_ACTIVATE, MAKEWPARAM(ev.bActive ? WA_ACTIVE : WA_INACTIVE, ev.bMinimized ? 1 : 0), 0),
                false);
        break;
    case HOSTEV_KEYDOWN:
        Enqueue(KeyMessage(hWnd, ev, true), false);
        break;
    case HOSTEV_KEYUP:
        Enqueue(KeyMessage(hWnd, ev, false), false);
        break;
    case HOSTEV_MOVE: {
        // The move case locks directly and pushes onto the queue itself, because Enqueue takes the
        // same lock and would block forever if called inside this section.
        std::lock_guard<std::mutex> guard(Sys().lock);
        if (HWND__* pWnd = FindWindowLocked(hWnd)) {
            RECT deco = DecorationOf(pWnd->dwStyle);
            // The host reports the client origin; the window rectangle is rebuilt around it from
            // the decoration, keeping the client size.
            pWnd->ptClient = POINT{ev.x, ev.y};
            pWnd->rcWindow = RECT{ev.x - deco.left, ev.y - deco.top, ev.x + pWnd->nClientW + deco.right,
                                  ev.y + pWnd->nClientH + deco.bottom};
        }
        Sys().queue.push_back(MakeMsg(hWnd, WM_MOVE, 0, MAKELPARAM(ev.x, ev.y)));
        break;
    }
    default:  // the mouse reaches dialogs only
        break;
    }
}

// Turns every waiting host event into a message for the main window.
void PumpHost() {
    IHost* pHost = GetHost();
    // Instance requests are polled even when there is no host.
    PollInstanceRequests();
    if (!pHost) return;
    HWND hMain = FindMainWindow();
    HOSTEVENT ev;
    // Events are drained even without a main window, so they are discarded rather than held for
    // one created later.
    while (pHost->PollEvent(&ev)) {
        if (hMain) PostHostEvent(hMain, ev);
    }
}

bool Matches(const MSG& msg, HWND hWnd, UINT uMin, UINT uMax) {
    // A null window matches any window, and a filter of 0 to 0 matches every message; otherwise
    // the range is inclusive.
    if (hWnd && msg.hwnd != hWnd) return false;
    if (uMin == 0 && uMax == 0) return true;
    return msg.message >= uMin && msg.message <= uMax;
}

}  // namespace

// Lets other platform files take the same lock; WinFindWindow expects its caller to already hold
// it.
std::mutex& WinLock() { return Sys().lock; }

HWND__* WinFindWindow(HWND hWnd) { return FindWindowLocked(hWnd); }

bool WinGetClientPixels(HWND hWnd, uint16_t** ppBits, int* pnWidth, int* pnHeight) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    HWND__* pWnd = FindWindowLocked(hWnd);
    // Fails when the buffer does not hold exactly width times height pixels, for instance after
    // the client size changed. The pointer stays valid only while that vector is left untouched.
    if (!pWnd || pWnd->clientPixels.empty() ||
        pWnd->clientPixels.size() != static_cast<size_t>(pWnd->nClientW) * static_cast<size_t>(pWnd->nClientH))
        return false;
    *ppBits = pWnd->clientPixels.data();
    *pnWidth = pWnd->nClientW;
    *pnHeight = pWnd->nClientH;
    return true;
}

BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData) {
    // A null name fails without setting a last-error code.
    if (!lpString) return FALSE;
    return WithWindow(hWnd, [&](HWND__* pWnd) { pWnd->props[lpString] = hData; });
}

HANDLE GetPropA(HWND hWnd, LPCSTR lpString) {
    HANDLE h = nullptr;
    // A null name or an unknown window gives null, the same as a property stored with a null
    // value.
    if (lpString)
        WithWindow(hWnd, [&](HWND__* pWnd) {
            auto it = pWnd->props.find(lpString);
            if (it != pWnd->props.end()) h = it->second;
        });
    return h;
}

HANDLE RemovePropA(HWND hWnd, LPCSTR lpString) {
    HANDLE h = nullptr;
    if (lpString)
        WithWindow(hWnd, [&](HWND__* pWnd) {
            auto it = pWnd->props.find(lpString);
            if (it == pWnd->props.end()) return;
            h = it->second;
            pWnd->props.erase(it);
        });
    return h;
}

HWND GetParent(HWND hWnd) {
    HWND hParent = nullptr;
    WithWindow(hWnd, [&](HWND__* pWnd) { hParent = pWnd->hParent; });
    return hParent;
}

HWND SetCapture(HWND hWnd) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    HWND hPrevious = Sys().hCapture;
    // A handle that names no window clears the capture, yet the previous capture is still
    // returned.
    Sys().hCapture = FindWindowLocked(hWnd) ? hWnd : nullptr;
    return hPrevious;
}

BOOL ReleaseCapture() {
    std::lock_guard<std::mutex> guard(Sys().lock);
    Sys().hCapture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard<std::mutex> guard(Sys().lock);
    return Sys().hCapture;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    return WithWindow(hWnd, [&](HWND__* pWnd) { pWnd->strTitle = Text(lpString); });
}

ATOM RegisterClassA(const WNDCLASSA* pClass) {
    // cbWndExtra must not be negative because it becomes the size of each window's extra-byte
    // vector.
    if (!pClass || !pClass->lpszClassName || !*pClass->lpszClassName || !pClass->lpfnWndProc ||
        pClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(Sys().lock);
    for (const WindowClass& wc : Sys().classes) {
        // Names are unique regardless of case, which keeps the lookup in CreateWindowExA
        // unambiguous.
        if (strcasecmp(wc.strName.c_str(), pClass->lpszClassName) == 0) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    Sys().classes.push_back(WindowClass{pClass->lpszClassName, pClass->lpfnWndProc, pClass->cbWndExtra});
    // The atom counts registrations: the first class gives 0xC001 and the second 0xC002.
    // ResetWindowSystem empties the list, so numbering starts over.
    return static_cast<ATOM>(0xC000 + Sys().classes.size());
}

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU, HINSTANCE, LPVOID) {
    // Allocated before locking; on any early return the unique_ptr frees it.
    auto pWnd = std::make_unique<HWND__>();
    {
        std::lock_guard<std::mutex> guard(Sys().lock);
        const WindowClass* pClass = nullptr;
        for (const WindowClass& wc : Sys().classes)
            if (lpClassName && strcasecmp(wc.strName.c_str(), lpClassName) == 0) pClass = &wc;
        if (!pClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        pWnd->strClass = pClass->strName;
        pWnd->pfnWndProc = pClass->pfnWndProc;
        pWnd->extraBytes.assign(static_cast<size_t>(pClass->cbWndExtra), 0);
        // A window becomes main only when it has no parent, is not a child, no main window exists
        // yet, and its class is not the dialog class.
        pWnd->bMain = !hWndParent && !(dwStyle & WS_CHILD) && !FindMainLocked() &&
                      strcasecmp(pClass->strName.c_str(), WIN_DIALOG_CLASS) != 0;
    }
    pWnd->strTitle = Text(lpWindowName);
    pWnd->hParent = hWndParent;
    // WS_VISIBLE is kept in bVisible instead, which stays false until ShowWindow below, so
    // WM_CREATE sees a hidden window.
    pWnd->dwStyle = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
    pWnd->dwExStyle = dwExStyle;
    // CW_USEDEFAULT becomes 0, so a default size gives an empty client area unless the style's
    // decoration is also empty.
    PlaceWindow(pWnd.get(), x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y,
                nWidth == CW_USEDEFAULT ? 0 : nWidth, nHeight == CW_USEDEFAULT ? 0 : nHeight);

    IHost* pHost = GetHost();
    // The host window is made before the HWND is listed, so a host failure leaves no trace in the
    // window list.
    if (pWnd->bMain && pHost &&
        !pHost->CreateMainWindow(pWnd->strTitle.c_str(), pWnd->strClass.c_str(), pWnd->nClientW, pWnd->nClientH,
                                 pWnd->ptClient.x, pWnd->ptClient.y, false)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND hWnd = pWnd.get();
    {
        std::lock_guard<std::mutex> guard(Sys().lock);
        // The window must be listed before WM_CREATE, since SendMessageA finds the procedure
        // through the list.
        Sys().windows.push_back(std::move(pWnd));
    }
    // A WM_CREATE result of -1 undoes the creation through DestroyWindow, which also sends
    // WM_DESTROY.
    if (SendMessageA(hWnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hWnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Tests the caller's dwStyle, because the stored style has had WS_VISIBLE removed.
    if (dwStyle & WS_VISIBLE) ShowWindow(hWnd, SW_SHOWNORMAL);
    return hWnd;
}

BOOL DestroyWindow(HWND hWnd) {
    {
        std::lock_guard<std::mutex> guard(Sys().lock);
        HWND__* pWnd = FindWindowLocked(hWnd);
        // bDestroying turns a second DestroyWindow, for example from inside the WM_DESTROY
        // handler, into a FALSE return.
        if (!pWnd || pWnd->bDestroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        pWnd->bDestroying = true;
    }
    // Sent while the window is still listed, so its procedure can still read properties and extra
    // bytes.
    SendMessageA(hWnd, WM_DESTROY, 0, 0);
    bool bMain = false;
    {
        std::lock_guard<std::mutex> guard(Sys().lock);
        auto& windows = Sys().windows;
        auto it = std::find_if(windows.begin(), windows.end(), [hWnd](const auto& p) { return p.get() == hWnd; });
        bMain = (*it)->bMain;
        // Erasing frees the HWND__. Queued messages for it are purged, and a copy already taken by
        // PeekMessageA finds no procedure in DispatchMessageA and returns 0.
        windows.erase(it);
        if (Sys().hCapture == hWnd) Sys().hCapture = nullptr;
        auto& queue = Sys().queue;
        queue.erase(std::remove_if(queue.begin(), queue.end(), [hWnd](const MSG& m) { return m.hwnd == hWnd; }),
                    queue.end());
    }
    IHost* pHost = GetHost();
    // The host main window is torn down only after the lock is released.
    if (bMain && pHost) pHost->DestroyMainWindow();
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    return FindWindowLocked(hWnd) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    bool bWasVisible = false;
    bool bMain = false;
    // The return value is the earlier visibility, not success. Hiding the main window does not
    // notify the host.
    BOOL bFound = WithWindow(hWnd, [&](HWND__* pWnd) {
        bWasVisible = pWnd->bVisible;
        pWnd->bVisible = nCmdShow != SW_HIDE;
        bMain = pWnd->bMain;
    });
    if (!bFound) return FALSE;
    IHost* pHost = GetHost();
    if (bMain && pHost && nCmdShow != SW_HIDE) pHost->ShowMainWindow();
    return bWasVisible ? TRUE : FALSE;
}

// Nothing is painted here; it only reports whether the handle is live.
BOOL UpdateWindow(HWND hWnd) { return IsWindow(hWnd); }

BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT uFlags) {
    // The insert-after window is ignored. With SWP_NOSIZE and a window rectangle of 10,10,110,90
    // the size stays 100 by 80 while x and y move.
    BOOL bFound = WithWindow(hWnd, [&](HWND__* pWnd) {
        RECT rc = pWnd->rcWindow;
        int nx = (uFlags & SWP_NOMOVE) ? rc.left : x;
        int ny = (uFlags & SWP_NOMOVE) ? rc.top : y;
        int nw = (uFlags & SWP_NOSIZE) ? rc.right - rc.left : cx;
        int nh = (uFlags & SWP_NOSIZE) ? rc.bottom - rc.top : cy;
        PlaceWindow(pWnd, nx, ny, nw, nh);
        if (uFlags & SWP_HIDEWINDOW) pWnd->bVisible = false;
    });
    if (!bFound) return FALSE;
    // Called outside WithWindow because ShowWindow takes the lock itself.
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNORMAL);
    return TRUE;
}

LONG GetWindowLongA(HWND hWnd, int nIndex) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    HWND__* pWnd = FindWindowLocked(hWnd);
    if (!pWnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The visibility bit is merged back from bVisible, since dwStyle never stores it.
    if (nIndex == GWL_STYLE) return static_cast<LONG>(pWnd->dwStyle | (pWnd->bVisible ? WS_VISIBLE : 0));
    if (nIndex == GWL_EXSTYLE) return static_cast<LONG>(pWnd->dwExStyle);
    // The index plus the four bytes of a LONG must fit: with cbWndExtra 8, only indexes 0 through
    // 4 are accepted.
    if (nIndex < 0 || static_cast<size_t>(nIndex) + sizeof(LONG) > pWnd->extraBytes.size()) {
        SetLastError(1413);  // ERROR_INVALID_INDEX
        return 0;
    }
    LONG value;
    // memcpy reads at any byte offset without an aligned LONG access.
    memcpy(&value, pWnd->extraBytes.data() + nIndex, sizeof value);
    return value;
}

LONG SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    // The old value is read through GetWindowLongA, which takes and releases the lock, so the read
    // and the write are two separate lock sections. An invalid index sets the error there and the
    // write below is skipped.
    LONG previous = GetWindowLongA(hWnd, nIndex);
    std::lock_guard<std::mutex> guard(Sys().lock);
    HWND__* pWnd = FindWindowLocked(hWnd);
    if (!pWnd) return 0;
    if (nIndex == GWL_STYLE) {
        // Writing GWL_STYLE with WS_VISIBLE sets bVisible directly, without the host call
        // ShowWindow makes for the main window.
        pWnd->dwStyle = static_cast<DWORD>(dwNewLong) & ~static_cast<DWORD>(WS_VISIBLE);
        pWnd->bVisible = (static_cast<DWORD>(dwNewLong) & WS_VISIBLE) != 0;
    } else if (nIndex == GWL_EXSTYLE) {
        pWnd->dwExStyle = static_cast<DWORD>(dwNewLong);
    } else if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(LONG) <= pWnd->extraBytes.size()) {
        memcpy(pWnd->extraBytes.data() + nIndex, &dwNewLong, sizeof dwNewLong);
    }
    return previous;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL) {
    if (!lpRect) return FALSE;
    // The reverse of the inset in PlaceWindow: a client rectangle grows to the outer frame of the
    // style. The menu flag is ignored.
    RECT deco = DecorationOf(dwStyle);
    lpRect->left -= deco.left;
    lpRect->top -= deco.top;
    lpRect->right += deco.right;
    lpRect->bottom += deco.bottom;
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect) return FALSE;
    // The client rectangle always starts at 0,0.
    return WithWindow(hWnd, [&](HWND__* pWnd) { *lpRect = RECT{0, 0, pWnd->nClientW, pWnd->nClientH}; });
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect) return FALSE;
    return WithWindow(hWnd, [&](HWND__* pWnd) { *lpRect = pWnd->rcWindow; });
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
    if (!lpPoint) return FALSE;
    return WithWindow(hWnd, [&](HWND__* pWnd) {
        // The client origin is in screen coordinates, so adding it converts the point.
        lpPoint->x += pWnd->ptClient.x;
        lpPoint->y += pWnd->ptClient.y;
    });
}

int GetSystemMetrics(int nIndex) {
    // Without a host the screen is reported as 1024 by 768; every metric other than the two sizes
    // is 0.
    int w = 1024, h = 768;
    if (IHost* pHost = GetHost()) pHost->GetScreenSize(&w, &h);
    if (nIndex == SM_CXSCREEN) return w;
    if (nIndex == SM_CYSCREEN) return h;
    return 0;
}

BOOL SetForegroundWindow(HWND hWnd) {
    bool bMain = false;
    if (!WithWindow(hWnd, [&](HWND__* pWnd) { bMain = pWnd->bMain; })) return FALSE;
    IHost* pHost = GetHost();
    if (bMain && pHost) pHost->RaiseMainWindow();
    return TRUE;
}

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    // Host events are pumped first, so each peek sees fresh input; the first match in queue order
    // wins.
    PumpHost();
    std::lock_guard<std::mutex> guard(Sys().lock);
    auto& queue = Sys().queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, hWnd, wMsgFilterMin, wMsgFilterMax)) continue;
        if (lpMsg) *lpMsg = *it;
        // Returning right after the erase keeps the invalidated iterator from being used.
        if (wRemoveMsg & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    // WM_QUIT comes only once everything posted before it has been taken, as on Windows.
    bool bWantsQuit = (wMsgFilterMin == 0 && wMsgFilterMax == 0) || (wMsgFilterMin <= WM_QUIT && WM_QUIT <= wMsgFilterMax);
    if (Sys().bQuitPending && bWantsQuit && queue.empty()) {
        if (lpMsg) {
            *lpMsg = MSG{};
            lpMsg->message = WM_QUIT;
            lpMsg->wParam = static_cast<WPARAM>(Sys().nQuitCode);
        }
        // A peek without PM_REMOVE leaves the quit pending, so the next peek reports it again.
        if (wRemoveMsg & PM_REMOVE) Sys().bQuitPending = false;
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg) return FALSE;
    // Any key message returns TRUE, whether or not a character is produced.
    bool bKey = lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_KEYUP || lpMsg->message == WM_SYSKEYDOWN ||
                lpMsg->message == WM_SYSKEYUP;
    // A zero character means the key has none, so no WM_CHAR is made.
    if (lpMsg->message == WM_KEYDOWN && lpMsg->lPrivate != 0) {
        MSG chr = *lpMsg;
        chr.message = WM_CHAR;
        chr.wParam = static_cast<WPARAM>(lpMsg->lPrivate);
        chr.lPrivate = 0;
        // The character is the next message taken, ahead of later input.
        Enqueue(chr, true);
    }
    return bKey ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* lpMsg) {
    // Messages with a null window are not dispatched, and those for a window no longer listed
    // return 0.
    if (!lpMsg || !lpMsg->hwnd) return 0;
    WNDPROC pfn = ProcOf(lpMsg->hwnd);
    return pfn ? pfn(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    MSG msg = MakeMsg(hWnd, Msg, wParam, lParam);
    std::lock_guard<std::mutex> guard(Sys().lock);
    // A null window is accepted and queued as a message for no window.
    if (hWnd && !FindWindowLocked(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Sys().queue.push_back(msg);
    return TRUE;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // The procedure runs at once on the caller's thread, bypassing the queue.
    WNDPROC pfn = ProcOf(hWnd);
    if (!pfn) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return pfn(hWnd, Msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 turns into SC_CLOSE, then WM_CLOSE, then DestroyWindow, each step going through
        // the window's own procedure so it may intercept any of them.
        if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & KF_ALTDOWN_BIT))
            return SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before comparing with SC_CLOSE.
        if ((static_cast<UINT>(wParam) & 0xFFF0) == SC_CLOSE) return SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

void PostQuitMessage(int nExitCode) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    // A second call before the quit is taken replaces the exit code.
    Sys().bQuitPending = true;
    Sys().nQuitCode = nExitCode;
}

BOOL WaitMessage() {
    {
        std::lock_guard<std::mutex> guard(Sys().lock);
        // Returns at once when anything is queued or a quit is pending; otherwise it waits on the
        // host with a limit of 100, or sleeps 10 ms without a host, and always returns TRUE so the
        // caller peeks again.
        if (!Sys().queue.empty() || Sys().bQuitPending) return TRUE;
    }
    IHost* pHost = GetHost();
    if (pHost)
        pHost->WaitEvent(100);
    else
        Sleep(10);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    HCURSOR hPrevious = Sys().hCursor;
    // The cursor is only remembered; the host is not told.
    Sys().hCursor = hCursor;
    return hPrevious;
}

// The system cursors are tokens: the host shows its own arrow.
HCURSOR LoadCursorA(HINSTANCE, LPCSTR lpCursorName) {
    // The name pointer itself serves as the token, so integer resource ids pass through unchanged
    // and nothing is looked up.
    return reinterpret_cast<HCURSOR>(const_cast<char*>(lpCursorName));
}

// There are no icon resources in our executable; a class without an icon gets the host's default.
HICON LoadIconA(HINSTANCE, LPCSTR) { return nullptr; }

HGDIOBJ GetStockObject(int nObject) {
    // Each index gets a distinct token with no object behind it: index 4 gives 0x1004.
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x1000 + nObject));
}

int ShowCursor(BOOL bShow) {
    int nCount;
    {
        std::lock_guard<std::mutex> guard(Sys().lock);
        // Starting from 0, one hide makes -1 and the host hides the cursor; a matching show
        // returns to 0 and shows it again.
        Sys().nCursorCount += bShow ? 1 : -1;
        nCount = Sys().nCursorCount;
    }
    if (IHost* pHost = GetHost()) pHost->ShowCursor(nCount >= 0);
    return nCount;
}

// The desktop owns the pointer here; there is no confinement to undo or apply.
BOOL ClipCursor(const RECT*) { return TRUE; }

SHORT GetAsyncKeyState(int vKey) {
    IHost* pHost = GetHost();
    // Only the high bit for a key held now is reported; GetKeyState returns the same, so it has no
    // toggle state.
    return (pHost && pHost->IsKeyDown(vKey)) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetKeyState(int nVirtKey) { return GetAsyncKeyState(nVirtKey); }

HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD) {
    if (!lpfn) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(Sys().lock);
    // The record is heap-allocated so its address, the returned handle, stays fixed as the vector
    // grows.
    Sys().hooks.push_back(std::make_unique<Hook>(Hook{idHook, lpfn}));
    return reinterpret_cast<HHOOK>(Sys().hooks.back().get());
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
    std::lock_guard<std::mutex> guard(Sys().lock);
    auto& hooks = Sys().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(),
                           [hhk](const auto& p) { return reinterpret_cast<HHOOK>(p.get()) == hhk; });
    // An unknown handle fails with ERROR_INVALID_HANDLE.
    if (it == hooks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

void InitCommonControls() {}

namespace {
// Atomic, so a painter can be installed from another thread while MessageBoxA reads it.
std::atomic<PFNMESSAGEBOXPAINTER> g_pfnMessageBoxPainter{nullptr};
}

void SetMessageBoxPainter(PFNMESSAGEBOXPAINTER pfnPainter) { g_pfnMessageBoxPainter = pfnPainter; }

int MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT) {
    // The text is converted to UTF-8 for stderr and the host. Without a host the box only goes to
    // stderr; a host that does not wait for boxes returns at once. Every path answers IDOK,
    // whatever buttons were asked for.
    const std::string strText = GameTextToUtf8(lpText);
    const std::string strTitle = GameTextToUtf8(lpCaption);
    IHost* pHost = GetHost();
    if (!pHost) {
        fprintf(stderr, "[%s] %s\n", strTitle.c_str(), strText.c_str());
        return IDOK;
    }
    pHost->MessageBox(strText.c_str(), strTitle.c_str());
    if (!pHost->WaitsForMessageBoxes()) return IDOK;
    // The default reason is reported when no painter is set; a painter that fails may overwrite it
    // through the pointer.
    std::string strReason = "nothing here draws one";
    const PFNMESSAGEBOXPAINTER pfnPainter = g_pfnMessageBoxPainter;
    if (!pfnPainter || !pfnPainter(strText.c_str(), strTitle.c_str(), &strReason))
        fprintf(stderr, "[%s] the box above could not be shown (%s); going on without it\n", strTitle.c_str(),
                strReason.c_str());
    return IDOK;
}

void ResetWindowSystem() {
    bool bHadMain;
    {
        std::lock_guard<std::mutex> guard(Sys().lock);
        // Whether a main window existed is noted first, so the host window can be destroyed after
        // the lock is released. Windows are cleared without any WM_DESTROY being sent.
        bHadMain = FindMainLocked() != nullptr;
        Sys().queue.clear();
        Sys().windows.clear();
        Sys().classes.clear();
        Sys().hooks.clear();
        Sys().bQuitPending = false;
        Sys().nQuitCode = 0;
        Sys().nCursorCount = 0;
        Sys().hCursor = nullptr;
        Sys().hCapture = nullptr;
    }
    IHost* pHost = GetHost();
    if (bHadMain && pHost) pHost->DestroyMainWindow();
}
