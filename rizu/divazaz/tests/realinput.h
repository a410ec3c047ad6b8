// Real input for window tests: the pointer, the buttons, the wheel and keys go through SendInput, so messages
// arrive as a user's would (hit tests, capture, double-click detection, coalesced moves). Test windows are
// topmost and stand away from where other test programs put theirs, since the display is shared.
#pragma once

#include "rizu/divazaz/hvdraghandler.h"
#include "rizu/divazaz/hvexec.h"

#include <windows.h>

#include <functional>

namespace realinput {

enum Button { kLeft, kRight, kMiddle };

// Dispatches messages, letting the application's message hook take its turns as the framework loop would,
// until the condition holds or the time runs out; whether it held.
inline bool WaitFor(const std::function<bool()>& done, DWORD milliseconds = 3000) {
    const DWORD start = GetTickCount();
    MSG msg;
    for (;;) {
        // One message at a time: a window that keeps posting work must not hold the check back.
        const bool got = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        if (got) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else if (CHvApp* app = HvGetApp()) {
            if (CHvDragHandler* hook = app->GetMessageHook()) hook->OnDragTimer(nullptr);
        }
        if (done()) return true;
        if (GetTickCount() - start > milliseconds) return false;
        if (!got) MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}

// Dispatches what the input queued so far.
inline void Settle() {
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!GetQueueStatus(QS_ALLINPUT)) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void Send(INPUT input) {
    SendInput(1, &input, sizeof input);
}

// Moves the pointer to a screen point.
inline void MoveScreen(POINT screen) {
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((static_cast<int64_t>(screen.x) * 65536 + w / 2) / w);
    in.mi.dy = static_cast<LONG>((static_cast<int64_t>(screen.y) * 65536 + h / 2) / h);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(in);
    POINT now;
    // Absolute coordinates are normalised; where that rounding misses a pixel, the pointer is put in place.
    if (GetCursorPos(&now) && (now.x != screen.x || now.y != screen.y)) SetCursorPos(screen.x, screen.y);
    Settle();
}

// Moves the pointer to a client point of the window.
inline void Move(HWND hwnd, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    MoveScreen(p);
}

inline void Press(Button b) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = b == kLeft ? MOUSEEVENTF_LEFTDOWN : b == kRight ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_MIDDLEDOWN;
    Send(in);
    Settle();
}

inline void Release(Button b) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = b == kLeft ? MOUSEEVENTF_LEFTUP : b == kRight ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_MIDDLEUP;
    Send(in);
    Settle();
}

inline void Wheel(int delta) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.mouseData = static_cast<DWORD>(delta);
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    Send(in);
    Settle();
}

inline void Key(WORD vk, bool down) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    Send(in);
    Settle();
}

inline void Tap(WORD vk) {
    Key(vk, true);
    Key(vk, false);
}

// A topmost host window for the test windows of the whole program, kept until the process ends: hiding a
// top-level window waits for the window manager, which a bare display never answers, so tests put their windows
// in here as children instead of opening and closing top-level ones.
inline HWND Host() {
    static HWND host = [] {
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"RealInput.Host";
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        RegisterClassW(&wc);
        return CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                               600, 300, 500, 250, nullptr, nullptr, wc.hInstance, nullptr);
    }();
    return host;
}

// Makes the window the foreground window with the keyboard focus, as far as the session allows.
inline bool Activate(HWND hwnd) {
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    return WaitFor([&] { return GetFocus() == hwnd; }, 2000);
}

// Whether the window is what a user would hit at its client point (no other window lies over it).
inline bool Reachable(HWND hwnd, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    HWND under = WindowFromPoint(p);
    return under == hwnd || IsChild(hwnd, under);
}

} // namespace realinput
