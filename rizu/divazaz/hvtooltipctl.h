// A common-controls tooltip window as a framework control: it can leave its painting to its owner (a custom-draw
// notification) and hands the wheel and mouse-leave messages on to the owner, so that a tip lying over the
// owner never swallows them.
#pragma once

#include "rizu/divazaz/hvwnd.h"

class CHvToolTipCtl : public CHvCtl {
public:
    CHvToolTipCtl() { Construct(); }
    ~CHvToolTipCtl() override { Destruct(); }

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    void Construct() {
        m_fOwnerDraw = 0;
        m_hwndTipOwner = nullptr;
    }
    void Destruct() {}
    // A tooltip owned by the window; transparent to the mouse unless it is a balloon.
    HRESULT Create(HWND owner, DWORD style);
    HRESULT CreateEx(HWND owner, DWORD style, DWORD exStyle);
    void RemoveAllTools();

    int32_t m_fOwnerDraw;
    HWND m_hwndTipOwner;
};
