// Input for window tests delivered through the window's own message queue instead of the shared X display:
// each mouse message is preceded by the WM_NCHITTEST the system would send, posted with the key bits a user
// would hold, and the thread's key state (buttons and modifiers) is set to match before the window handles
// it. Other test programs moving the one pointer of the display or changing the focus can then neither
// steal nor fake a step of a gesture, and these gestures never move their pointer.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace posted_input {

// Pumps this thread's messages once, running the idle work the test asks for after them.
inline void PumpOnce(const std::function<void()>& idle) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (idle) idle();
}

// Pumps until done() holds or ms have passed; whether it held.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& idle = nullptr,
                    DWORD ms = 5000) {
    const DWORD until = GetTickCount() + ms;
    for (;;) {
        PumpOnce(idle);
        if (done()) return true;
        if (static_cast<LONG>(until - GetTickCount()) <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Drives one window. It subclasses the window for its life: mouse messages and hit tests that the driver did
// not make (the display's pointer passing over the window) are kept from it, and the key state the driver
// holds is put back before every input message, since Wine resets it from the X server's keymap whenever the
// pointer or the focus enters one of its windows.
class Driver {
public:
    Driver(HWND window, std::function<void()> idle) : window_(window), idle_(std::move(idle)) {
        driver_ = this;
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Driver::Proc)));
    }
    ~Driver() {
        held_ = 0;
        ApplyKeyState();
        if (IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        driver_ = nullptr;
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool Wait(const std::function<bool()>& done, DWORD ms = 5000) { return WaitFor(done, idle_, ms); }

    // The window asked for the focus, as a user's first click into it would. Nothing waits for it: another
    // program's window may take the display's focus at any time, and the input does not depend on it.
    void Focus() {
        if (GetFocus() != window_) SetFocus(window_);
    }

    bool MoveTo(POINT screen) {
        pointer_ = screen;
        return Mouse(WM_MOUSEMOVE);
    }
    bool Press() {
        held_ |= MK_LBUTTON;
        return Mouse(WM_LBUTTONDOWN);
    }
    bool Release() {
        held_ &= ~MK_LBUTTON;
        return Mouse(WM_LBUTTONUP);
    }
    bool Click(POINT screen) { return MoveTo(screen) && Press() && Release(); }

    // A press, moves in steps and a release.
    bool Drag(POINT from, POINT to, int steps = 8) {
        if (!MoveTo(from) || !Press()) return false;
        for (int i = 1; i <= steps; ++i)
            if (!MoveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps})) return false;
        return Release();
    }

    // A wheel turn at the pointer, with the keys held.
    bool Wheel(int delta) {
        return Deliver(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(held_), static_cast<WORD>(delta)),
                       MAKELPARAM(pointer_.x, pointer_.y));
    }

    // A key down or up; a modifier stays held for the following input until it is released.
    bool Key(WORD key, bool up) {
        const WPARAM bit = key == VK_CONTROL ? MK_CONTROL : key == VK_SHIFT ? MK_SHIFT : 0;
        const bool alt = key == VK_MENU;
        if (!up) held_ |= bit, altHeld_ = altHeld_ || alt;
        const bool system = altHeld_ || alt;
        const UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
        LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16);
        if (altHeld_) lParam |= LPARAM(1) << 29;
        if (up) lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        if (up) held_ &= ~bit, altHeld_ = altHeld_ && !alt;
        return Deliver(message, key, lParam);
    }
    bool Tap(WORD key) { return Key(key, false) && Key(key, true); }
    // A key with modifiers held around it (released in reverse order).
    bool Chord(std::initializer_list<WORD> modifiers, WORD key) {
        bool ok = true;
        for (WORD m : modifiers) ok = ok && Key(m, false);
        ok = ok && Tap(key);
        for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) ok = Key(*it, true) && ok;
        return ok;
    }

    // Counts of what reached the window, for diagnostics.
    long Delivered() const { return delivered_; }
    WPARAM Held() const { return held_; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        Driver* d = driver_;
        if (!d || window != d->window_) return CallWindowProcW(d ? d->previous_ : DefWindowProcW, window, message, wParam, lParam);
        const bool mouse = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_NCHITTEST ||
                           message == WM_MOUSELEAVE;
        const bool key = message >= WM_KEYFIRST && message <= WM_KEYLAST;
        if (mouse || key) {
            const bool ours = message == WM_NCHITTEST ? d->hitTesting_
                                                      : (message == d->expected_ && wParam == d->expectedW &&
                                                         lParam == d->expectedL);
            if (!ours && (mouse || message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
                          message == WM_SYSKEYUP)) {
                if (message == WM_NCHITTEST) return HTCLIENT;
                if (message != WM_MOUSELEAVE) return 0;
            }
            d->ApplyKeyState();
            if (ours && message != WM_NCHITTEST) {
                d->expected_ = 0;
                ++d->delivered_;
            }
        }
        return CallWindowProcW(d->previous_, window, message, wParam, lParam);
    }

    // The thread's key state as the driver holds it: what GetKeyState reads while the window handles input.
    void ApplyKeyState() {
        BYTE state[256];
        if (!GetKeyboardState(state)) return;
        const auto set = [&](int vk, bool down) {
            state[vk] = static_cast<BYTE>(down ? (state[vk] | 0x80) : (state[vk] & ~0x80));
        };
        bool changed = false;
        const auto want = [&](int vk, bool down) {
            if (((state[vk] & 0x80) != 0) != down) set(vk, down), changed = true;
        };
        want(VK_LBUTTON, held_ & MK_LBUTTON);
        want(VK_SHIFT, held_ & MK_SHIFT);
        want(VK_LSHIFT, held_ & MK_SHIFT);
        want(VK_CONTROL, held_ & MK_CONTROL);
        want(VK_LCONTROL, held_ & MK_CONTROL);
        want(VK_MENU, altHeld_);
        want(VK_LMENU, altHeld_);
        if (changed) SetKeyboardState(state);
    }

    bool Mouse(UINT message) {
        POINT client = pointer_;
        ScreenToClient(window_, &client);
        if (GetCapture() != window_) {
            hitTesting_ = true;
            SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(pointer_.x, pointer_.y));
            hitTesting_ = false;
        }
        return Deliver(message, held_, MAKELPARAM(client.x, client.y));
    }

    // Posts one input message and waits until the window has handled it.
    bool Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
        ApplyKeyState();
        expected_ = message;
        expectedW = wParam;
        expectedL = lParam;
        const long before = delivered_;
        if (!PostMessageW(window_, message, wParam, lParam)) return false;
        return Wait([&] { return delivered_ > before; });
    }

    static inline Driver* driver_ = nullptr;
    HWND window_;
    WNDPROC previous_ = nullptr;
    std::function<void()> idle_;
    POINT pointer_ = {0, 0};
    WPARAM held_ = 0; // MK_ bits of the buttons and modifiers held
    bool altHeld_ = false;
    bool hitTesting_ = false;
    UINT expected_ = 0;
    WPARAM expectedW = 0;
    LPARAM expectedL = 0;
    long delivered_ = 0;
};

} // namespace posted_input
