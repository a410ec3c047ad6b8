// The framework's application object: the process-wide hub of a framework-based program. It holds the
// application's identity, the language module, the settings store, the framework preferences, the registered
// framework window classes and the optional managers; it brings them up and tears them down in fixed orders,
// runs the framework message loop and reports exceptions of guarded regions. Everything reaches it through
// the one global application pointer (HvGetApp).
#pragma once

#include "hvcore/hvheapobject.h"

#include "rizu/hvstring.h"
#include "skin/hvskyn.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvmetric.h"

#include <commctrl.h>

#include <cstdint>

class CHvWnd;
class CHvDragHandler;
class CHvIdleManager;
class CHvCommandSet;
class CHvPrefs;
class CHvFRMWRKPrefs;
class CHvDrawDibManager;
class CHvUIAnimatorManager;
class CHvUISignalManager;
class CHvFileLockManager;
class CHvTaskbarManager;
class CHvAppSkinManager;
class CHvFrameWnd;
struct tHVFRAMESETTINGS;
struct tHVABOUTINFO;

// Feature word bits: what start-up creates.
#define HVEXEC_F_DRAWDIBPOOL 0x001
#define HVEXEC_F_UIANIMATOR 0x002
#define HVEXEC_F_IDLEMANAGER 0x004
#define HVEXEC_F_UISIGNALS 0x008
#define HVEXEC_F_FILELOCKS 0x010
#define HVEXEC_F_SKINMANAGER 0x020
#define HVEXEC_F_UNVERSIONED 0x040
#define HVEXEC_F_WIC 0x080
#define HVEXEC_F_TASKBAR 0x100
#define HVEXEC_F_CONDITIONLANGUAGE 0x200
#define HVEXEC_F_DEFAULT 0x021

// Framework flags of the application description.
#define HVAPP_FF_SINGLEINSTANCE_CLH 0x1
#define HVAPP_FF_NORESETOFFER 0x2
#define HVAPP_FF_SINGLEINSTANCE_MUTEX 0x4
#define HVAPP_FF_COMSECURITY 0x8

// Start-up flags.
#define HVAPP_SF_PREFSRESET 0x1
#define HVAPP_SF_RESETCHECKED 0x2

// Application text slots.
#define HVAPP_TEXT_PRODUCT 0
#define HVAPP_TEXT_VERSIONED 1
#define HVAPP_TEXT_PLAIN 2
#define HVAPP_TEXT_TITLE 3
#define HVAPP_TEXT_COMPANY 4
#define HVAPP_TEXT_COMPANY2 5
#define HVAPP_TEXT_VERSION 6
#define HVAPP_TEXT_BUILDYEAR 7
#define HVAPP_TEXT_OVERRIDE 13
#define HVAPP_TEXT_COUNT 14
#define HVAPP_TEXT_SIZE 260

// Power states.
#define HVAPP_POWER_MAINS 0
#define HVAPP_POWER_BATTERY 1
#define HVAPP_POWER_UNKNOWN 2

// The settings record of the frame's placement.
#define HVAPP_FRAME_PLACEMENT 5001

// Run states.
#define HVAPP_RUN_NOTSTARTED 0
#define HVAPP_RUN_STARTED 1
#define HVAPP_RUN_LOOP 2
#define HVAPP_RUN_STOPPING 3
#define HVAPP_RUN_STOPPED 4

// Filter codes of the framework message loop.
#define HVLOOP_ACCELERATOR 0
#define HVLOOP_DIALOG 2
#define HVLOOP_DISPATCH 4
#define HVLOOP_IDLE 5
#define HVLOOP_WAITING 6
#define HVLOOP_TAKEN 7
// Loop flags.
#define HVLOOP_F_NOACCELERATORS 0x1
#define HVLOOP_F_DIALOGSYSKEYS 0x2

// (message, code, user data): 0 ends the loop or drops the message as the code says.
typedef BOOL (*PFNHVLOOPFILTER)(MSG* msg, int code, void* user);

// The description a host fills in before start-up.
struct CHvExecInfo {
    CHvExecInfo();
    virtual ~CHvExecInfo() = default;
    HV_HEAP_OBJECT()

    wchar_t szProductName[260];
    wchar_t szVersion[260];
    wchar_t szCompanyName[260];
    wchar_t szCompanyKey[260]; // company part of the settings-store key and the language setting
    uint32_t dwVersion;        // bits 31-24 major, 23-16 minor, 15-0 build
    uint32_t dwFeatures;

    int GetMajor() const { return (dwVersion >> 24) & 0xFF; }
    int GetMinor() const { return (dwVersion >> 16) & 0xFF; }
    int GetBuild() const { return dwVersion & 0xFFFF; }
};

struct CHvAppInfo : CHvExecInfo {
    CHvString strShortName;
    uint32_t dwFrameworkFlags = 0;
};

// Told of every reported exception before the report.
class CHvExceptionObserver {
public:
    virtual ~CHvExceptionObserver() = default;
    virtual void OnException(EXCEPTION_POINTERS* exception, const char* sourcePath) = 0;
    // The command set tells the observer where each command run starts and ends (name, parameters as text).
    virtual void OnCommandStart(const wchar_t* name, const wchar_t* params) {}
    virtual void OnCommandEnd(const wchar_t* name, const wchar_t* params, HRESULT result) {}
};

class CHvExec {
public:
    CHvExec();
    virtual ~CHvExec();
    CHvExec(const CHvExec&) = delete;
    CHvExec& operator=(const CHvExec&) = delete;
    HV_HEAP_OBJECT()

    virtual void Reserved1() {}
    virtual CHvDragHandler* GetMessageHook() { return nullptr; }
    virtual void SetMessageHook(CHvDragHandler*, LONG_PTR) {}
    virtual void ClearMessageHook() { SetMessageHook(nullptr, 0); }
    virtual void OnPowerStateChanged() {}
    virtual HRESULT GetAppDataFolder(wchar_t* buffer, int size);
    virtual HWND GetMainWnd() { return reinterpret_cast<HWND>(-1); }
    virtual HRESULT CreateAppPrefs(CHvPrefs** out);
    virtual CHvWSkynManager* CreateSkinManager();
    virtual CHvTaskbarManager* CreateTaskbarManager();

protected:
    CHvExecInfo* m_pInfo;
    HINSTANCE m_hInstance;
    DWORD m_dwUIThreadId;
    HHVLANG m_hLang;
    BOOL m_fOwnsLang;
    HHVMETRIC m_hSettings;
    wchar_t m_szAppText[HVAPP_TEXT_COUNT][HVAPP_TEXT_SIZE];
    uint32_t m_dwOverrideVersion;
    wchar_t m_szOverrideExtraKey[260];
    CHvString m_strStaticClass;
    CHvString m_strStaticHVClass;
    CHvFRMWRKPrefs* m_pFrameworkPrefs;
    CHvPrefs* m_pAppPrefs;
    uint32_t m_dwStartupFlags;
    CHvWSkynManager* m_pSkinManager;
    CHvAppSkinManager* m_pClassicPainter;
    CHvDrawDibManager* m_pDrawDibManager;
    CHvUIAnimatorManager* m_pAnimator;
    CHvIdleManager* m_pIdleManager;
    CHvUISignalManager* m_pSignalManager;
    CHvFileLockManager* m_pFileLockManager;
    CHvTaskbarManager* m_pTaskbarManager;
    CHvExceptionObserver* m_pExceptionObserver;
    BOOL m_fHighColor;
    int32_t m_nPowerState;
    BOOL m_fSessionActive;
};

class CHvApp : public CHvExec {
public:
    CHvApp();
    ~CHvApp() override;

    CHvDragHandler* GetMessageHook() override { return m_pMessageHook; }
    void SetMessageHook(CHvDragHandler* hook, LONG_PTR value) override;
    HRESULT GetAppDataFolder(wchar_t* buffer, int size) override;
    HWND GetMainWnd() override;
    HRESULT CreateAppPrefs(CHvPrefs** out) override;
    CHvWSkynManager* CreateSkinManager() override;
    CHvTaskbarManager* CreateTaskbarManager() override;
    virtual int AdjustAboutInfo(tHVABOUTINFO* info) { return 0; }
    virtual HIMAGELIST GetImageList(int kind) { return nullptr; }
    virtual int Run();
    virtual bool MayBrowse(const wchar_t* url) { return true; }
    virtual const wchar_t* GetProductInfoUrl();
    virtual const wchar_t* GetProductCode(int major) { return L""; }
    virtual int GetResourceId(int kind) { return 0; }
    virtual HRESULT FillAboutInfo(tHVABOUTINFO* info) { return E_NOTIMPL; }
    // Hands the process's command line to a running instance: false when the running instance took it (its
    // result in *result), true when the caller should keep waiting. The three values are passed through.
    virtual bool PassCommandLine(INT_PTR value1, INT_PTR value2, int value3, HRESULT* result);
    // With framework flag 0x1, runs the single-instance option handler over the process's command line.
    virtual HRESULT HandleSingleInstanceCommandLine(INT_PTR value1, INT_PTR value2, int value3);
    virtual HRESULT CreateMainWnd() { return S_OK; }
    virtual HRESULT DestroyMainWnd() { return S_OK; }
    virtual HRESULT GetCurrentSkin(wchar_t* buffer, int size);
    virtual int OnIdle() { return 0; }
    virtual int PreTranslateMessage(MSG* msg) { return 0; }
    virtual int WaitForWork(int pass, int modal);
    virtual bool AskResetPreferences();

    // Hosted start-up: identity, language, services. The first failure is returned (services already built
    // are torn down).
    HRESULT Init(HINSTANCE instance, HHVLANG language, CHvExecInfo* info);
    HRESULT Term();
    HRESULT InitIdentity();
    HRESULT InitLanguage();
    // Closes the language module when this object opened it.
    void CloseOwnLanguage();
    HRESULT InitServices();
    void TermServices();

    // The framework message loop (mode 1 main loop, 0 modal loops); 0 when it ends.
    int RunMessageLoop(int mode, PFNHVLOOPFILTER filter, void* user, DWORD flags);
    BOOL DispatchLoopMessage(HWND mainWnd, MSG* msg, PFNHVLOOPFILTER filter, void* user, DWORD flags);
    int IdlePass(int* pass, int modal);
    void PumpMenuIdle();
    int RunIdle(int level, int modal, int animating);

    wchar_t* GetAppText(int index) { return m_szAppText[index]; }
    void SetAppText(int index, const wchar_t* text);
    HRESULT MakeWindowClassName(wchar_t* out, const wchar_t* suffix);
    int ExecuteCommand(UINT id);
    void SetActiveDialog(HWND dialog, HWND except);
    HWND GetActiveDialog() const { return m_hwndActiveDialog; }
    HRESULT CloseMainWnd();
    int MsgBox(const wchar_t* text, UINT flags);
    int MsgBoxId(UINT stringId, UINT flags);
    HRESULT FormatTitle(wchar_t* out, const wchar_t* text);
    HRESULT GetStringLine(UINT id, wchar_t* out, int size);
    LONG ReportException(EXCEPTION_POINTERS* exception, const char* regionName);
    HRESULT GetModuleFolder(wchar_t* out);
    void SetPowerState(int state);
    bool UpdateHighColor();
    HRESULT SetLanguage(LCID lcid);
    HRESULT SaveUserLanguage(LCID lcid);
    HRESULT BuildHelpUrl(int topicId, wchar_t* out, int size);
    // Opens the help page of a topic in the browser when MayBrowse allows it; else says so in a warning box.
    HRESULT ShowOnlineHelp(HWND owner, int topicId);
    HRESULT AnimateRects(const RECT* from, const RECT* to, const wchar_t* caption, int iconId);
    HRESULT GetAppDataFolderEx(wchar_t* buffer, int size, bool versionedName);

    // The framework main routine and its halves.
    HRESULT Main(HINSTANCE instance, INT_PTR value1, INT_PTR value2, int value3, CHvExecInfo* info);
    HRESULT Start(HINSTANCE instance, INT_PTR value1, INT_PTR value2, int value3, CHvExecInfo* info);
    HRESULT Stop();
    HRESULT StartUp();
    void ShutDown();
    // Steps 2 to 4 of PassCommandLine for a frame already found.
    bool PassCommandLineTo(HWND frame, HRESULT* result);
    void SetRestart(bool restart) { m_fRestart = restart ? TRUE : FALSE; }
    void SetRunAtExit(const wchar_t* program, const wchar_t* arguments);

    // The frame.
    HRESULT RegisterFrameClass();
    HRESULT UnregisterFrameClass();
    HRESULT CreateFrameWindow(CHvFrameWnd* frame, HWND parent);
    HRESULT CreateFrame(CHvFrameWnd* frame, const tHVFRAMESETTINGS* settings, int show);
    // The placement a frame opens with from a settings record: hidden for show 0; maximised when the
    // preferences were reset at this start-up or nothing was stored; else the stored one, fitted to the
    // monitors. The show command chosen.
    int LoadFramePlacement(UINT record, int show, WINDOWPLACEMENT* placement);
    // The about box.
    HRESULT ShowAbout(HWND owner);

    // Accessors.
    HINSTANCE GetInstance() const { return m_hInstance; }
    HHVLANG GetLanguage() const { return m_hLang; }
    HHVMETRIC GetSettings() const { return m_hSettings; }
    DWORD GetUIThreadId() const { return m_dwUIThreadId; }
    CHvExecInfo* GetInfo() const { return m_pInfo; }
    bool HasSettingsOverride() const { return m_szAppText[HVAPP_TEXT_OVERRIDE][0] != 0; }
    void SetSettingsOverride(const wchar_t* name, uint32_t version, const wchar_t* extraKey);
    void ClearSettingsOverride();
    uint32_t GetSettingsVersion() const;
    const wchar_t* GetSettingsExtraKey() const { return HasSettingsOverride() ? m_szOverrideExtraKey : L""; }
    const wchar_t* GetSettingsAppName() const;
    uint32_t GetStartupFlags() const { return m_dwStartupFlags; }
    void SetStartupFlag(uint32_t flag, bool on);
    bool HasFeature(uint32_t bit) const { return m_pInfo && (m_pInfo->dwFeatures & bit); }
    const wchar_t* GetVersionText() const { return m_pInfo ? m_pInfo->szVersion : L""; }
    const wchar_t* GetCompanyName() const { return m_pInfo ? m_pInfo->szCompanyName : L""; }
    const wchar_t* GetShortName() const;
    CHvExceptionObserver* GetExceptionObserver() const { return m_pExceptionObserver; }
    void SetExceptionObserver(CHvExceptionObserver* observer) { m_pExceptionObserver = observer; }
    BOOL IsHighColor() const { return m_fHighColor; }
    int GetPowerState() const { return m_nPowerState; }
    BOOL IsSessionActive() const { return m_fSessionActive; }
    void SetSessionActive(BOOL active) { m_fSessionActive = active; }
    int GetRunState() const { return m_nRunState; }
    void SetRunState(int state) { m_nRunState = state; }
    const wchar_t* GetStaticClassName() const { return m_strStaticClass; }
    const wchar_t* GetStaticHVClassName() const { return m_strStaticHVClass; }
    static void FillSkinSettings(tHVSKYNSETTINGS* settings);
    CHvWSkynManager* GetSkinManager() const { return m_pSkinManager; }
    CHvAppSkinManager* GetClassicPainter() const { return m_pClassicPainter; }
    void SetClassicPainter(CHvAppSkinManager* painter) { m_pClassicPainter = painter; }
    CHvDrawDibManager* GetDrawDibManager() const { return m_pDrawDibManager; }
    CHvIdleManager* GetIdleManager() const { return m_pIdleManager; }
    CHvUIAnimatorManager* GetAnimator() const { return m_pAnimator; }
    CHvUISignalManager* GetSignalManager() const { return m_pSignalManager; }
    CHvFileLockManager* GetFileLockManager() const { return m_pFileLockManager; }
    CHvTaskbarManager* GetTaskbarManager() const { return m_pTaskbarManager; }
    CHvFRMWRKPrefs* GetFrameworkPrefs() const { return m_pFrameworkPrefs; }
    CHvPrefs* GetAppPrefs() const { return m_pAppPrefs; }
    CHvCommandSet* GetCommandSet() const { return m_pCommandSet; }
    void SetCommandSet(CHvCommandSet* commandSet) { m_pCommandSet = commandSet; }
    CHvWnd* GetMainWndObject() const { return m_pMainWnd; }
    void SetMainWndObject(CHvWnd* wnd) { m_pMainWnd = wnd; }
    void SetMainWndHandle(HWND hwnd) { m_hwndMain = hwnd; }
    // The input-blocking overlay of the main frame while one is shown (the frame records it).
    void SetMainOverlay(HWND overlay) { m_hwndMainOverlay = overlay; }
    HWND GetMainOverlay() const { return m_hwndMainOverlay; }
    UINT GetCloseHidingDialogMessage() const { return m_uCloseHidingMsg; }
    HANDLE GetActivationContext() const { return m_hActCtx; }
    // The framework's two static window classes: "Static" and "StaticHV" suffixes of MakeWindowClassName.
    bool IsRestartRequested() const { return m_fRestart; }

protected:
    CHvWnd* m_pMainWnd;
    HWND m_hwndMain;
    CHvDragHandler* m_pMessageHook;
    HWND m_hwndActiveDialog;
    CHvCommandSet* m_pCommandSet;
    BOOL m_fRestart;
    BOOL m_fRunAtExit;
    CHvString m_strExitProgram;
    CHvString m_strExitArgs;
    UINT m_uCloseHidingMsg;
    HWND m_hwndZoomAnim;
    HANDLE m_hInstanceMutex;
    int32_t m_nRunState;
    // Kept beside the fields above: the frame's overlay, the common-controls activation context, and the time
    // the message hook was last consulted.
    HWND m_hwndMainOverlay;
    HANDLE m_hActCtx;
    DWORD m_dwLastHookTime;
};

// The global application pointer, set by the CHvExec constructor.
CHvApp* HvGetApp();
// The application's instance, or the program module's before there is an application.
HINSTANCE HvGetAppInstance();

// Activates the application's common-controls activation context for the length of a scope.
class CHvActivationScope {
public:
    CHvActivationScope();
    ~CHvActivationScope();
    CHvActivationScope(const CHvActivationScope&) = delete;
    CHvActivationScope& operator=(const CHvActivationScope&) = delete;

private:
    ULONG_PTR m_cookie;
    bool m_active;
};

// Sets the heap compatibility information of the process heap and the run-time heap to low fragmentation.
void HvApp_EnableLowFragmentationHeap();
