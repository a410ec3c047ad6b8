// Pop-ups that hide when the user is done with them: a drop-down or an in-place editor runs its own message
// loop and ends when the user clicks outside it, presses Enter, Escape or Tab, when the application loses
// activation, or when its owner posts an end request. The caller reads why it ended afterwards.
#pragma once

#include "rizu/divazaz/hvwnd.h"

// End reasons.
#define HVHIDE_END_CLICK 0
#define HVHIDE_END_ENTER 1
#define HVHIDE_END_ESCAPE 2
#define HVHIDE_END_TAB 3
#define HVHIDE_END_SHIFTTAB 4

// Flags.
#define HVHIDE_F_ENTER 0x01
#define HVHIDE_F_ESCAPE 0x02
#define HVHIDE_F_KEEPONRELEASE 0x08
#define HVHIDE_F_IGNORENEXTRELEASE 0x10
#define HVHIDE_F_TAB 0x20

// Posted to a pop-up to end it; wParam the end reason.
#define WM_HVHIDE_END 0x60E
// The frame posts this with the parameters of each WM_ACTIVATEAPP.
#define WM_FW_ACTIVATEAPP 0x60C

class CHvHidingHelper {
public:
    explicit CHvHidingHelper(uint32_t flags = 0) { Construct(flags); }
    virtual ~CHvHidingHelper() = default;
    virtual HWND GetPopupWindow() = 0;
    virtual void Hide() = 0;

    void Construct(uint32_t flags) {
        m_nEndReason = HVHIDE_END_CLICK;
        m_dwHideFlags = flags;
        m_hwndOwner = nullptr;
        m_hwndPrevFocus = nullptr;
        m_dwEndTime = 0;
        m_hwndPrevDialog = nullptr;
        m_fActive = 0;
    }
    // Runs the pop-up's loop until it ends; the loop's result.
    int RunLoop();
    void PostEnd(int reason);
    // For pop-ups that are not dialogs: WM_DESTROY as the hiding dialog does it; reports not handled.
    BOOL HandleDestroy(HWND hwnd, UINT message, LRESULT* result);
    static BOOL IsWindowOrChild(HWND window, HWND container);
    // Whether a click on the window belongs to the pop-up (its own windows, its open combo list or calendar).
    BOOL BelongsToPopup(HWND window);

    int32_t m_nEndReason;
    uint32_t m_dwHideFlags;
    HWND m_hwndOwner;
    HWND m_hwndPrevFocus;
    DWORD m_dwEndTime;
    HWND m_hwndPrevDialog;
    int32_t m_fActive;

protected:
    void OnDestroyed(HWND hwnd);

private:
    static int LoopFilter(MSG* msg, int code, void* user);
    int Filter(MSG* msg, int code);
    int End(MSG* msg, int code);
};

class CHvHidingDialog : public CHvDialog, public CHvHidingHelper {
public:
    explicit CHvHidingDialog(uint32_t flags = 0) : CHvHidingHelper(flags) {}
    HWND GetPopupWindow() override { return m_hWnd; }
    void Hide() override { Close(); }
    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    HRESULT Create(UINT templateId, HWND owner, int childId);
    HRESULT CreateIndirect(const DLGTEMPLATE* dialogTemplate, HWND owner, int childId);

private:
    void AfterCreate(HRESULT hr, HWND owner);
};

// An in-place text editor: one rich-edit control over a rectangle of its parent. Enter or a click outside keep
// the edited text; Escape and Tab leave the caller's buffer as it was.
class CHvInPlaceTextDlg : public CHvHidingDialog {
public:
    CHvInPlaceTextDlg() : CHvHidingDialog(HVHIDE_F_ENTER | HVHIDE_F_ESCAPE | HVHIDE_F_TAB) {}
    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // rect is in the parent's client coordinates; a null font means the UI font.
    HRESULT Edit(const RECT& rect, HWND parent, wchar_t* text, int maxLength, HFONT font, DWORD editStyle,
                 BOOL bordered);
    static int GetEditId() { return 1001; }
    HWND GetEditControl() const { return m_hWnd ? GetDlgItem(m_hWnd, 1001) : nullptr; }

    RECT m_rcScreen = {};
    HFONT m_hFont = nullptr;
    int32_t m_nFontElement = 0;
    wchar_t* m_pText = nullptr;
    int32_t m_nMaxLength = 0;
    int32_t m_nFontMode = 0;

private:
    HRESULT Run(const RECT& rect, HWND parent, int fontHeight, DWORD editStyle, BOOL bordered);
};
