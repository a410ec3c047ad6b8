// A standard tooltip with many tools (rectangles of a window, dialog controls, tracking tips) whose texts,
// titles and positions a derived class answers on request.
#pragma once

#include "rizu/divazaz/hvwnd.h"

#include "rizu/hvlistex.h"
#include "rizu/hvstring.h"

#include <commctrl.h>

class CHvToolTipHandler {
public:
    CHvToolTipHandler() = default;
    virtual ~CHvToolTipHandler();
    CHvToolTipHandler(const CHvToolTipHandler&) = delete;
    CHvToolTipHandler& operator=(const CHvToolTipHandler&) = delete;

    // maxWidth -1: no limit.
    virtual HRESULT GetToolText(UINT_PTR id, CHvString& text, int* maxWidth);
    virtual HRESULT GetToolTitle(UINT_PTR id, CHvString& text);
    // Nonzero when the tip goes to the screen point given; 0 lets the tooltip place itself.
    virtual int GetToolPosition(UINT_PTR id, POINT* screen) { return 0; }
    virtual HICON GetToolTitleIcon(UINT_PTR id) { return nullptr; }

    HRESULT Create(HWND owner, DWORD style);
    HRESULT AddToolRect(const RECT& rect, UINT_PTR id, const wchar_t* text);
    HRESULT AddToolRectString(const RECT& rect, UINT_PTR id, UINT stringId);
    HRESULT AddToolRectCallback(const RECT& rect, UINT_PTR id);
    HRESULT AddTrackingTool(UINT_PTR id, BOOL absolute);
    HRESULT AddToolForControl(HWND dialog, int controlId, UINT stringId);
    void ShowTrackingTip(UINT_PTR id, POINT pt);
    void HideTrackingTip(UINT_PTR id);
    BOOL IsToolShowing(UINT_PTR id);
    BOOL HasTool(UINT_PTR id);
    void SetToolRect(const RECT& rect, UINT_PTR id);
    void SetToolText(UINT_PTR id, const wchar_t* text);
    void RemoveTool(UINT_PTR id);
    void UpdateTip();
    void PopTip();
    void SetDelays(int initial, int autoPop, int reshow);
    void GetDelays(int* initial, int* autoPop, int* reshow);
    HRESULT GetToolIds(CHvListEx<UINT_PTR>* ids);
    // Answers the tooltip's text requests and places shown tips; TRUE when it handled the notification.
    BOOL HandleNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void RemoveAllTools();
    void Destroy();
    HWND GetTipWindow() const { return m_hwndTip; }

    HWND m_hwndOwner = nullptr;
    DWORD m_dwStyle = 0;
    HWND m_hwndTip = nullptr;
    CHvString m_strText;

private:
    TOOLINFOW Tool(UINT_PTR id) const;
    HRESULT Add(TOOLINFOW& tool);
};
