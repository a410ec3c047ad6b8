// CHvMessageBalloon: a balloon tip that points at a spot of a window and shows a message there (for example
// why a typed key cannot be taken), until it is hidden.
#pragma once

#include <windows.h>

class CHvMessageBalloon {
public:
    CHvMessageBalloon() = default;
    ~CHvMessageBalloon() { Destroy(); }
    CHvMessageBalloon(const CHvMessageBalloon&) = delete;
    CHvMessageBalloon& operator=(const CHvMessageBalloon&) = delete;

    HRESULT Bind(HWND window);
    // Shows the text with the balloon's point at a client point of the bound window.
    HRESULT Show(const wchar_t* text, POINT client);
    void Hide();
    void Destroy();
    bool IsShown() const { return m_hwndTip && IsWindowVisible(m_hwndTip); }
    HWND GetTipWindow() const { return m_hwndTip; }

private:
    HWND m_hwndTip = nullptr;
    HWND m_hwndBound = nullptr;
};
