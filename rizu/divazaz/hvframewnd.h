// The framework's main frame window: an overlapped window whose menus are drawn by the menu manager with the
// command set's images and keys, that routes menu commands to the command set, offers a context-help mode,
// blocks input with a transparent overlay during long operations, follows power, session and framework
// preference changes and receives command lines from second instances. The menu manager part
// (CHvMenuManagerEx) also serves frames of applications that keep a frame of their own.
#pragma once

#include "rizu/divazaz/hvwnd.h"

#include "hvcore/hvmenu.h"

#include <cstdint>

class CHvApp;
class CHvCommandSet;

// Private window messages of the framework's frame.
#define WM_FW_COMMANDLINE 0x601    // command line of a second instance (wParam its process id, lParam its block)
#define WM_FW_EXECUTECOMMAND 0x603 // run the command id in wParam
#define WM_FW_ACTIVATEAPP 0x60C    // the frame's activation changed (parameters of WM_ACTIVATEAPP)
#define WM_FW_OVERLAY 0x60F        // the input-blocking overlay was shown (1) or removed (0)
#define WM_FW_ISRUNNING 0x615      // is the receiving instance running (between instances)

// Frame states.
#define HVFRAME_CREATING 1
#define HVFRAME_CREATED 2
#define HVFRAME_CLOSING 3
#define HVFRAME_DESTROYING 4
#define HVFRAME_DESTROYED 5

// The frame's own image list: bitmap 17002 of 18-pixel images.
#define HVFRAME_IMAGES_BITMAP 17002
#define HVFRAME_IMAGE_SIZE 18

// Frame settings given to CHvApp::CreateFrame.
struct tHVFRAMESETTINGS {
    uint32_t uHelpModeCommand;
    HWND hwndParent;
    // Context-help ids of the system commands restore, move, size, minimise, maximise, 0xF160 and close.
    uint32_t uSysCommandHelp[7];
};
void HvFrameSettings_Init(tHVFRAMESETTINGS* settings);

// The menu manager with the application's image lists and command set.
class CHvMenuManagerEx : public CHvMenuManager {
public:
    CHvMenuManagerEx() = default;
    ~CHvMenuManagerEx() override;

    int MenuMan_GetImageIndex(UINT command) override;
    HMENU MenuMan_InitMenuState(HWND window, HMENU menu) override;
    BOOL MenuMan_GetAcceleratorInfo(UINT command, tHVHOTKEY* hotkey) override;

    // The frame's image list (the application's kind 3, else bitmap 17002), MenuMan_Init and the menu
    // information. 0x8004E00E without an image list; 0x8004E01B without a frame list; 0x0004E001 (nothing set)
    // without the application's command images (kind 0).
    HRESULT SetupMenuManager(HWND window);
    HRESULT RefreshMenuInfo();
    void TermMenuManager();
    HIMAGELIST GetFrameImageList() const { return m_hImageList; }

protected:
    // The command set whose states, images and keys the menus show (the application's by default).
    virtual CHvCommandSet* MenuCommandSet();

    HIMAGELIST m_hImageList = nullptr;
    BOOL m_fOwnsImageList = FALSE;
};

class CHvFrameWnd : public CHvWnd, public CHvMenuManagerEx {
public:
    CHvFrameWnd();
    ~CHvFrameWnd() override;

    // The main window object's hook: (0, 2, pointer to wParam) ahead of a framework preference change.
    virtual void PrefHook(int reserved, int code, WPARAM* wParam) {}
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void Reserved4() {}
    // Context-help mode's message filter; true when it handled the message (the answer in *result).
    virtual bool FilterHelpMode(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Runs a command-line handler over a command line of a second instance; its result.
    virtual HRESULT HandleCommandLine(const wchar_t* text, DWORD flags);

    void SetMenu(HMENU menu);
    void DestroyMenu();
    HRESULT ShowOverlay(bool takeFocus);
    HRESULT HideOverlay(bool restoreFocus);
    void SizeOverlay();
    void EnterHelpMode();
    void LeaveHelpMode();

    bool IsClosing() const { return m_nState > HVFRAME_CREATED; }
    void MarkClosing() { m_nState = HVFRAME_CLOSING; }
    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }
    HWND GetOverlay() const { return m_hwndOverlay; }
    bool InHelpMode() const { return m_fHelpMode != 0; }
    HMENU GetFrameMenu() const { return m_hMenu; }
    tHVFRAMESETTINGS& Settings() { return m_settings; }
    // The help id and image index of a command of a command set (0 and -1 on failure).
    static int GetCommandHelpId(CHvCommandSet* set, int command);
    static int GetCommandImage(CHvCommandSet* set, int command);

protected:
    HRESULT OnCreate();
    void OnDestroy();

    HMENU m_hMenu = nullptr;
    HWND m_hwndOverlay = nullptr;
    int32_t m_nState = 0;
    int32_t m_fHelpMode = 0;
    int32_t m_fCapture = 0;
    int32_t m_fSessionNotify = 0;
    tHVFRAMESETTINGS m_settings;
};

// The frame class name (for finding a running instance).
HRESULT HvApp_GetFrameClassName(wchar_t* out);
// The framework's window-class prefix (none in this program) followed by the name.
HRESULT HvMakeFrameworkClassName(wchar_t* out, const wchar_t* name, int size);
// Sets the prefix (null: none).
void HvSetFrameworkClassPrefix(const wchar_t* prefix);
