// The base classes of every window of the editor. A CHvWnd is a plain object bound to one window handle for
// the lifetime of that window: a window of a framework-registered class (found through the window's user
// data), a dialog from a template of the language module (CHvDialog, found the same way), or an existing
// window subclassed by the framework (CHvCtl, found through the window property "HvCtl"). A window never owns
// or deletes its object and an object's destructor never destroys its window: WM_DESTROY unbinds both sides.
#pragma once

#include <windows.h>

#include "hvcore/hvheapobject.h"

#include "hvcore/hvlang.h"

// Private message: end a modeless dialog that runs as modal.
#define WM_HVDLG_ENDRUN 0x61B

class CHvApp;

class CHvWnd {
public:
    CHvWnd() { Construct(); }
    virtual ~CHvWnd() = default;
    CHvWnd(const CHvWnd&) = delete;
    CHvWnd& operator=(const CHvWnd&) = delete;
    // Objects live in zero-filled blocks of the process heap.
    HV_HEAP_OBJECT()

    // Destroys the window, first handing the focus back when this window (or a descendant) holds it. The
    // binding is cleared by WM_DESTROY. Returns S_OK (0).
    virtual HRESULT Close();
    virtual void Reserved() {}
    virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Construct();
    // Creates a window of a framework-registered class bound to this object; 0x8004E00F when none results.
    HRESULT Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                   int width, int height, HWND parent, HMENU menuOrId);
    // Registers a copy of the class whose window procedure is the framework's.
    static HRESULT RegisterClass(const WNDCLASSW* wc);
    static HRESULT UnregisterClass(const wchar_t* className);
    static CHvWnd* FromHandle(HWND hwnd);
    // The framework window procedure (also for classes registered elsewhere that want framework objects).
    static LRESULT CALLBACK FrameworkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetHwnd() const { return m_hWnd; }

    HWND m_hWnd;
    HWND m_hwndFocusReturn;
    int32_t m_fDisregard;
};

// Dialog end modes.
#define HVDLG_END_NONE 0
#define HVDLG_END_MODAL 1
#define HVDLG_END_RUNMODAL 2
// m_dwDlgFlags: the end-run message has been posted.
#define HVDLG_F_ENDPOSTED 0x1

class CHvDialog : public CHvWnd {
public:
    CHvDialog() { Construct(); }
    ~CHvDialog() override = default;

    // Nonzero when the message was handled; returned from the Win32 dialog procedure.
    virtual int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Asked for each message while the dialog runs as a modal loop; nonzero keeps the loop running.
    virtual int FilterModalMessage(MSG* msg, int code);

    void Construct();
    void Destruct() {}
    HRESULT Create(UINT templateId, HWND parent, int childId);
    HRESULT CreateEx(UINT templateId, HWND parent, int childId, int endMode);
    HRESULT CreateIndirect(const DLGTEMPLATE* dialogTemplate, HWND parent, int childId);
    INT_PTR DoModal(UINT templateId, HWND parent);
    // Runs the dialog modeless with its owner disabled, in a nested framework message loop, until it ends.
    HRESULT RunModeless(UINT templateId, HWND owner, CHvApp* app, DWORD loopFlags);
    static HRESULT GetTemplateSize(UINT templateId, int* width, int* height, HWND parent);
    BOOL End(HWND hwnd, INT_PTR result);
    int ModalLoopFilter(MSG* msg, int code);
    static BOOL IsTemplateOpen(HHVLANG lang, UINT templateId);
    static BOOL AnyModalOpen();
    static INT_PTR CALLBACK FrameworkDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int32_t m_nEndMode;
    int32_t m_nTemplateId;
    uint32_t m_dwDlgFlags;
};

class CHvCtl : public CHvWnd {
public:
    CHvCtl() { Construct(); }
    ~CHvCtl() override = default;

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    void Construct();
    void Destruct() {}
    // Binds an existing window and installs the framework subclass procedure; the previous procedure.
    WNDPROC Subclass(HWND hwnd);
    HRESULT Create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle, int x, int y,
                   int width, int height, HWND parent, HMENU menuOrId, void* param);
    void Unsubclass();
    static CHvCtl* FromHandle(HWND hwnd);
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_pfnOrigWndProc;
    int32_t m_fCreated;
};

// Sends the message to the window of each object in array order, skipping null objects and objects without
// a window.
extern "C" __declspec(dllexport) void HvWnd_ForwardMsg(HWND unused, UINT message, WPARAM wParam,
                                                       LPARAM lParam, CHvWnd* const* objects, int count);
// The framework stops calling the window's object: it gets default processing from now on.
extern "C" __declspec(dllexport) void HvWnd_DisregardFutureMsgs(HWND hwnd);
