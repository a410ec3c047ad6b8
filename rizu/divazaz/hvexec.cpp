#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvguard.h"
#include "rizu/hvexceptionreport.h"
#include "rizu/divazaz/hvcmdset.h"
#include "rizu/divazaz/hvdraghandler.h"
#include "rizu/divazaz/hvskynfw.h"
#include "rizu/divazaz/hvtaskbar.h"
#include "rizu/divazaz/hvwnd.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlangreg.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwindow.h"

#include <cstring>
#include <cwchar>
#include <malloc.h>
#include <new>

namespace {

CHvExec* g_pApp = nullptr;

void CopyText(wchar_t* out, const wchar_t* text, int room) {
    if (!text) text = L"";
    lstrcpynW(out, text, room);
}

} // namespace

CHvApp* HvGetApp() {
    return static_cast<CHvApp*>(g_pApp);
}

HINSTANCE HvGetAppInstance() {
    CHvApp* app = HvGetApp();
    return app && app->GetInstance() ? app->GetInstance() : GetModuleHandleW(nullptr);
}

// ---- Description ----

CHvExecInfo::CHvExecInfo()
    : szProductName{}, szVersion{}, szCompanyName{}, szCompanyKey{}, dwVersion(0),
      dwFeatures(HVEXEC_F_DEFAULT) {
    CopyText(szCompanyKey, L"Quenmark", 260);
}

// ---- CHvExec ----

CHvExec::CHvExec()
    : m_pInfo(nullptr), m_hInstance(nullptr), m_dwUIThreadId(0), m_hLang(nullptr), m_fOwnsLang(FALSE),
      m_hSettings(nullptr), m_szAppText{}, m_dwOverrideVersion(0), m_szOverrideExtraKey{},
      m_pFrameworkPrefs(nullptr), m_pAppPrefs(nullptr), m_dwStartupFlags(0), m_pSkinManager(nullptr),
      m_pClassicPainter(nullptr), m_pDrawDibManager(nullptr), m_pAnimator(nullptr), m_pIdleManager(nullptr),
      m_pSignalManager(nullptr), m_pFileLockManager(nullptr), m_pTaskbarManager(nullptr),
      m_pExceptionObserver(nullptr), m_fHighColor(FALSE), m_nPowerState(HVAPP_POWER_UNKNOWN),
      m_fSessionActive(TRUE) {
    g_pApp = this;
}

CHvExec::~CHvExec() {
    if (g_pApp != this) return;
    g_pApp = nullptr;
    // The framework's own reporter serves again once the application object is gone.
    PFNHVREPORTEXCEPTION previous = HvFramework_SetExceptionReporter(nullptr);
    if (previous != HvApp_ReportException) HvFramework_SetExceptionReporter(previous);
}

HRESULT CHvExec::GetAppDataFolder(wchar_t* buffer, int size) {
    return static_cast<CHvApp*>(this)->GetAppDataFolderEx(buffer, size, false);
}

HRESULT CHvExec::CreateAppPrefs(CHvPrefs** out) {
    if (out) *out = nullptr;
    return S_OK;
}

CHvWSkynManager* CHvExec::CreateSkinManager() {
    return new (std::nothrow) CHvWSkynManager;
}

CHvTaskbarManager* CHvExec::CreateTaskbarManager() {
    return new (std::nothrow) CHvTaskbarManager;
}

// ---- CHvApp ----

CHvApp::CHvApp()
    : m_pMainWnd(nullptr), m_hwndMain(nullptr), m_pMessageHook(nullptr), m_hwndActiveDialog(nullptr),
      m_pCommandSet(nullptr), m_fRestart(FALSE), m_fRunAtExit(FALSE), m_uCloseHidingMsg(0),
      m_hwndZoomAnim(nullptr), m_hInstanceMutex(nullptr), m_nRunState(HVAPP_RUN_NOTSTARTED),
      m_hwndMainOverlay(nullptr), m_hActCtx(nullptr), m_dwLastHookTime(0) {}

CHvApp::~CHvApp() {
    m_strExitProgram.Empty();
    m_strExitArgs.Empty();
}

void CHvApp::SetMessageHook(CHvDragHandler* hook, LONG_PTR value) {
    m_pMessageHook = hook;
    if (hook) hook->m_hookValue = value;
}

HRESULT CHvApp::GetAppDataFolder(wchar_t* buffer, int size) {
    return GetAppDataFolderEx(buffer, size, false);
}

HWND CHvApp::GetMainWnd() {
    return m_pMainWnd ? m_pMainWnd->m_hWnd : m_hwndMain;
}

HRESULT CHvApp::CreateAppPrefs(CHvPrefs** out) {
    return CHvExec::CreateAppPrefs(out);
}

CHvWSkynManager* CHvApp::CreateSkinManager() {
    return new (std::nothrow) CHvWSkynManagerFramework;
}

CHvTaskbarManager* CHvApp::CreateTaskbarManager() {
    return CHvExec::CreateTaskbarManager();
}

const wchar_t* CHvApp::GetProductInfoUrl() {
    return L"";
}

int CHvApp::Run() {
    return RunMessageLoop(1, nullptr, nullptr, 0);
}

void CHvApp::SetAppText(int index, const wchar_t* text) {
    if (index < 0 || index >= HVAPP_TEXT_COUNT) return;
    CopyText(m_szAppText[index], text, HVAPP_TEXT_SIZE);
}

HRESULT CHvApp::MakeWindowClassName(wchar_t* out, const wchar_t* suffix) {
    if (!out) return E_POINTER;
    out[0] = 0;
    if (!m_pInfo) return E_UNEXPECTED;
    HvCchPrintF(out, 260, nullptr, L"%s %d.%d.%s.Class", m_pInfo->szProductName, m_pInfo->GetMajor(),
                m_pInfo->GetMinor(), suffix ? suffix : L"");
    return S_OK;
}

int CHvApp::ExecuteCommand(UINT id) {
    if (!m_pCommandSet) return 0;
    m_pCommandSet->ExecuteCommand(id, nullptr, 0, nullptr, nullptr);
    return 1;
}

void CHvApp::SetActiveDialog(HWND dialog, HWND except) {
    HWND old = m_hwndActiveDialog;
    if (old && old != dialog && old != except && m_uCloseHidingMsg)
        PostMessageW(old, m_uCloseHidingMsg, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(dialog));
    m_hwndActiveDialog = dialog;
}

HRESULT CHvApp::CloseMainWnd() {
    if (!m_pMainWnd) return HV_S_NOTHINGDONE;
    CHvWnd* wnd = m_pMainWnd;
    m_pMainWnd = nullptr;
    return wnd->Close();
}

int CHvApp::MsgBox(const wchar_t* text, UINT flags) {
    return HvMsgBox_TitledNoF(GetMainWnd(), text, m_szAppText[HVAPP_TEXT_TITLE], flags);
}

int CHvApp::MsgBoxId(UINT stringId, UINT flags) {
    return MsgBox(HvGetString(m_hLang, stringId), flags);
}

HRESULT CHvApp::FormatTitle(wchar_t* out, const wchar_t* text) {
    if (!out) return E_POINTER;
    const wchar_t* name =
        HasFeature(HVEXEC_F_UNVERSIONED) ? m_szAppText[HVAPP_TEXT_PLAIN] : m_szAppText[HVAPP_TEXT_VERSIONED];
    HvCchPrintF(out, 260, nullptr, L"%s (%s)", name, text ? text : L"");
    return S_OK;
}

HRESULT CHvApp::GetStringLine(UINT id, wchar_t* out, int size) {
    if (!out || size <= 0) return E_INVALIDARG;
    out[0] = 0;
    if (id == 0) return S_OK;
    const wchar_t* text = HvGetString(m_hLang, id);
    const wchar_t* feed = std::wcschr(text, L'\n');
    if (feed) {
        text = feed + 1;
        const wchar_t* end = std::wcschr(text, L'\n');
        int n = end ? static_cast<int>(end - text) : static_cast<int>(std::wcslen(text));
        if (n > size - 1) n = size - 1;
        std::wmemcpy(out, text, n);
        out[n] = 0;
    } else {
        lstrcpynW(out, text, size);
    }
    return S_OK;
}

HRESULT CHvApp::GetModuleFolder(wchar_t* out) {
    if (!out) return E_POINTER;
    out[0] = 0;
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(m_hInstance, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return E_FAIL;
    wchar_t* slash = std::wcsrchr(path, L'\\');
    if (!slash) return E_FAIL;
    slash[1] = 0;
    std::wcscpy(out, path);
    return S_OK;
}

void CHvApp::SetPowerState(int state) {
    m_nPowerState = state;
    OnPowerStateChanged();
}

bool CHvApp::UpdateHighColor() {
    BOOL now = HvIsHighColor();
    bool changed = (now != FALSE) != (m_fHighColor != FALSE);
    m_fHighColor = now;
    return changed;
}

HRESULT CHvApp::SetLanguage(LCID lcid) {
    HRESULT hr = HvLang_UpdateKernelLCID(m_hLang, lcid, 1);
    if (FAILED(hr)) return hr;
    return HvLang_UpdateThreadLocale();
}

HRESULT CHvApp::SaveUserLanguage(LCID lcid) {
    HRESULT hr = HvLang_SaveUserLCIDMetricAppReg(GetSettingsAppName(), GetSettingsVersion(),
                                                 m_pInfo ? m_pInfo->szCompanyKey : L"", lcid);
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CHvApp::BuildHelpUrl(int topicId, wchar_t* out, int size) {
    if (!out || size <= 0) return E_INVALIDARG;
    out[0] = 0;
    if (!m_pInfo) return E_UNEXPECTED;
    wchar_t lang[32];
    if (HvLang_GetLangAbbrev(HvLang_GetLCID(m_hLang), lang, 32) <= 0) return E_UNEXPECTED;
    if (size > 2084) size = 2084;
    HvCchPrintF(out, size, nullptr, L"%s?product=%s&place=help&version=%d.%d&build=%d&lang=%s&id=%d",
                GetProductInfoUrl(), GetProductCode(m_pInfo->GetMajor()), m_pInfo->GetMajor(),
                m_pInfo->GetMinor(), m_pInfo->GetBuild(), lang, topicId);
    return S_OK;
}

HRESULT CHvApp::ShowOnlineHelp(HWND, int topicId) {
    wchar_t url[2084];
    HRESULT hr = BuildHelpUrl(topicId, url, 2084);
    if (FAILED(hr)) return hr;
    if (MayBrowse(url)) return Internet_BrowseWebPage(GetMainWnd(), url);
    HvMsgBox_TitledNoF(GetMainWnd(), HvGetString(m_hLang, 33082), m_szAppText[HVAPP_TEXT_TITLE],
                       MB_ICONWARNING);
    return S_OK;
}

HRESULT CHvApp::AnimateRects(const RECT* from, const RECT* to, const wchar_t* caption, int iconId) {
    if (!from || !to) return E_POINTER;
    if (!m_hwndZoomAnim) {
        m_hwndZoomAnim = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_DLGFRAME, 0, 0, 0, 0, nullptr,
                                         nullptr, m_hInstance, nullptr);
        if (!m_hwndZoomAnim) return HV_E_WINDOWCREATE;
    }
    if (iconId > 0) {
        HICON icon =
            static_cast<HICON>(LoadImageW(HvLang_GetModule(m_hLang), MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        if (icon) SendMessageW(m_hwndZoomAnim, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    if (caption) SetWindowTextW(m_hwndZoomAnim, caption);
    DrawAnimatedRects(m_hwndZoomAnim, IDANI_CAPTION, from, to);
    return S_OK;
}

void CHvApp::SetSettingsOverride(const wchar_t* name, uint32_t version, const wchar_t* extraKey) {
    CopyText(m_szAppText[HVAPP_TEXT_OVERRIDE], name, HVAPP_TEXT_SIZE);
    m_dwOverrideVersion = version;
    CopyText(m_szOverrideExtraKey, extraKey, 260);
}

void CHvApp::ClearSettingsOverride() {
    m_szAppText[HVAPP_TEXT_OVERRIDE][0] = 0;
    m_szOverrideExtraKey[0] = 0;
    m_dwOverrideVersion = 0;
}

uint32_t CHvApp::GetSettingsVersion() const {
    if (HasFeature(HVEXEC_F_UNVERSIONED)) return 0;
    if (HasSettingsOverride()) return m_dwOverrideVersion;
    return m_pInfo ? m_pInfo->dwVersion : 0;
}

const wchar_t* CHvApp::GetSettingsAppName() const {
    return HasSettingsOverride() ? m_szAppText[HVAPP_TEXT_OVERRIDE] : m_szAppText[HVAPP_TEXT_PRODUCT];
}

void CHvApp::SetStartupFlag(uint32_t flag, bool on) {
    flag &= HVAPP_SF_PREFSRESET | HVAPP_SF_RESETCHECKED;
    if (on)
        m_dwStartupFlags |= flag;
    else
        m_dwStartupFlags &= ~flag;
}

const wchar_t* CHvApp::GetShortName() const {
    auto* info = dynamic_cast<CHvAppInfo*>(m_pInfo);
    return info ? static_cast<const wchar_t*>(info->strShortName) : L"";
}

void CHvApp::FillSkinSettings(tHVSKYNSETTINGS* settings) {
    if (!settings) return;
    std::memset(settings, 0, sizeof *settings);
    settings->fEnableThemes = 1;
    CopyText(settings->szSkinsFolder, L"skins", 260);
}

// ---- Activation context ----

CHvActivationScope::CHvActivationScope() : m_cookie(0), m_active(false) {
    CHvApp* app = HvGetApp();
    HANDLE context = app ? app->GetActivationContext() : nullptr;
    if (context && context != INVALID_HANDLE_VALUE) m_active = ActivateActCtx(context, &m_cookie) != FALSE;
}

CHvActivationScope::~CHvActivationScope() {
    if (m_active) DeactivateActCtx(0, m_cookie);
}

void HvApp_EnableLowFragmentationHeap() {
    using SetInfoFn = BOOL(WINAPI*)(HANDLE, HEAP_INFORMATION_CLASS, PVOID, SIZE_T);
    auto fn = reinterpret_cast<SetInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "HeapSetInformation")));
    if (!fn) return;
    ULONG lowFragmentation = 2;
    fn(GetProcessHeap(), HeapCompatibilityInformation, &lowFragmentation, sizeof lowFragmentation);
    HANDLE crtHeap = reinterpret_cast<HANDLE>(_get_heap_handle());
    if (crtHeap && crtHeap != GetProcessHeap())
        fn(crtHeap, HeapCompatibilityInformation, &lowFragmentation, sizeof lowFragmentation);
}
