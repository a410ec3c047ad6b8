// Start-up and shut-down of the application object, in their fixed orders.
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvexec_services.h"
#include "rizu/divazaz/hvguard.h"
#include "rizu/divazaz/hvidle.h"
#include "rizu/divazaz/hvwnd.h"

#include "rizu/cgraphics/hvwic.h"
#include "rizu/hvexceptionreport.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvfolder.h"
#include "hvcore/hvlangreg.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwindow.h"

#include <commctrl.h>
#include <cwchar>
#include <new>
#include <omp.h>
#include <shlobj.h>

namespace {

const wchar_t kCloseHidingDialogMessage[] = L"HvCloseHidingDialogMsg";

// The compiler's build date ("Mmm dd yyyy") from its eighth character on: the year.
void BuildYear(wchar_t* out, int room) {
    const char* date = __DATE__;
    MultiByteToWideChar(CP_ACP, 0, date + 7, -1, out, room);
}

} // namespace

HRESULT CHvApp::Init(HINSTANCE instance, HHVLANG language, CHvExecInfo* info) {
    if (!info) return E_INVALIDARG;
    m_pInfo = info;
    m_hInstance = instance;
    m_hLang = language;
    m_fOwnsLang = FALSE;
    // From here on, exceptions of guarded regions are reported by this object.
    HvFramework_SetExceptionReporter(HvApp_ReportException);
    HRESULT hr = InitIdentity();
    if (SUCCEEDED(hr)) hr = InitLanguage();
    if (SUCCEEDED(hr)) hr = InitServices();
    return hr;
}

HRESULT CHvApp::Term() {
    TermServices();
    return S_OK;
}

HRESULT CHvApp::InitIdentity() {
    m_dwUIThreadId = GetCurrentThreadId();
    omp_set_dynamic(1);
    const CHvExecInfo& info = *m_pInfo;
    SetAppText(HVAPP_TEXT_PRODUCT, info.szProductName);
    HvCchPrintF(m_szAppText[HVAPP_TEXT_VERSIONED], HVAPP_TEXT_SIZE, nullptr, L"%s %d.%d", info.szProductName,
                info.GetMajor(), info.GetMinor());
    HvCchPrintF(m_szAppText[HVAPP_TEXT_PLAIN], HVAPP_TEXT_SIZE, nullptr, L"%s", info.szProductName);
    SetAppText(HVAPP_TEXT_TITLE, HasFeature(HVEXEC_F_UNVERSIONED) ? m_szAppText[HVAPP_TEXT_PLAIN]
                                                                  : m_szAppText[HVAPP_TEXT_VERSIONED]);
    SetAppText(HVAPP_TEXT_COMPANY, info.szCompanyName);
    SetAppText(HVAPP_TEXT_COMPANY2, info.szCompanyName);
    SetAppText(HVAPP_TEXT_VERSION, info.szVersion);
    BuildYear(m_szAppText[HVAPP_TEXT_BUILDYEAR], HVAPP_TEXT_SIZE);
    return S_OK;
}

HRESULT CHvApp::InitLanguage() {
    LCID lcid;
    HRESULT hr = S_OK;
    if (m_hLang) {
        lcid = HvLang_GetLCID(m_hLang);
    } else {
        lcid = 0;
        HvLang_LoadUserLCIDMetricAppReg(GetSettingsAppName(), GetSettingsVersion(), m_pInfo->szCompanyKey,
                                        &lcid);
        if (!lcid)
            lcid = MAKELCID(MAKELANGID(PRIMARYLANGID(GetUserDefaultLangID()), SUBLANG_DEFAULT), SORT_DEFAULT);
        if (HasFeature(HVEXEC_F_CONDITIONLANGUAGE)) lcid = HvLang_GetConditionedLCID(lcid);
        hr = HvLang_Open(m_hInstance, lcid, &m_hLang);
        if (FAILED(hr)) return hr;
        m_fOwnsLang = TRUE;
    }
    HvLang_UpdateKernelLCID(m_hLang, lcid, 1);
    HvLang_UpdateThreadLocale();
    return hr;
}

void CHvApp::CloseOwnLanguage() {
    if (!m_fOwnsLang || !m_hLang) return;
    if (HvLang_GetCurrent() == m_hLang) HvLang_SetCurrent(nullptr);
    HvLang_Close(m_hLang);
    m_hLang = nullptr;
    m_fOwnsLang = FALSE;
}

HRESULT CHvApp::InitServices() {
    HRESULT hr = S_OK;
    // 1. Display depth.
    m_fHighColor = HvIsHighColor();
    m_uCloseHidingMsg = RegisterWindowMessageW(kCloseHidingDialogMessage);

    // 2. Settings store: the application's key, then its "Application" subkey.
    {
        HHVMETRIC hive = nullptr;
        hr =
            HvMetric_OpenRegHiveAndVersion(&hive, HKEY_CURRENT_USER, m_pInfo->szCompanyKey,
                                           GetSettingsAppName(), GetSettingsVersion(), GetSettingsExtraKey());
        if (SUCCEEDED(hr)) {
            hr = HvMetric_OpenSubKey(&m_hSettings, hive, L"Application");
            HvMetric_Close(hive);
        }
    }

    // 3. Common controls, inside the program's activation context when it has one.
    if (SUCCEEDED(hr)) {
        ACTCTXW context = {};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        context.hModule = m_hInstance;
        context.lpResourceName = MAKEINTRESOURCEW(2); // the manifest of a module that isolates itself
        HANDLE handle = CreateActCtxW(&context);
        m_hActCtx = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
        CHvActivationScope scope;
        INITCOMMONCONTROLSEX icc = {sizeof icc, 0x16FF};
        if (!InitCommonControlsEx(&icc)) hr = HV_E_COMMONCONTROLS;
    }

    // 4. The framework's two static window classes.
    if (SUCCEEDED(hr)) {
        wchar_t name[260];
        WNDCLASSW wc = {};
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hInstance = m_hInstance;
        wc.lpszClassName = name;
        MakeWindowClassName(name, L"Static");
        wc.style = CS_DBLCLKS;
        if (SUCCEEDED(CHvWnd::RegisterClass(&wc))) m_strStaticClass = name;
        MakeWindowClassName(name, L"StaticHV");
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        hr = CHvWnd::RegisterClass(&wc);
        if (SUCCEEDED(hr)) m_strStaticHVClass = name;
    }

    // 5-6. Framework and application preferences.
    if (SUCCEEDED(hr)) hr = HvAppServices_InitFrameworkPrefs(this, &m_pFrameworkPrefs);
    if (SUCCEEDED(hr)) {
        CHvPrefs* prefs = nullptr;
        hr = CreateAppPrefs(&prefs);
        if (SUCCEEDED(hr) && prefs) hr = HvAppServices_InitAppPrefs(this, prefs, &m_pAppPrefs);
    }

    // 7-11. Managers the feature word asks for.
    if (SUCCEEDED(hr) && HasFeature(HVEXEC_F_DRAWDIBPOOL))
        hr = HvAppServices_InitDrawDibPool(this, &m_pDrawDibManager);
    if (SUCCEEDED(hr) && HasFeature(HVEXEC_F_UIANIMATOR)) hr = HvAppServices_InitAnimator(this, &m_pAnimator);
    if (SUCCEEDED(hr) && HasFeature(HVEXEC_F_IDLEMANAGER)) {
        m_pIdleManager = new (std::nothrow) CHvIdleManager;
        hr = m_pIdleManager ? m_pIdleManager->Init() : E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr) && HasFeature(HVEXEC_F_UISIGNALS))
        hr = HvAppServices_InitSignals(this, &m_pSignalManager);
    if (SUCCEEDED(hr) && HasFeature(HVEXEC_F_FILELOCKS))
        hr = HvAppServices_InitFileLocks(this, &m_pFileLockManager);

    // 12. Imaging factory.
    if (SUCCEEDED(hr) && HasFeature(HVEXEC_F_WIC)) hr = HvInitWIC();

    // 13. Skin manager.
    if (SUCCEEDED(hr) && HasFeature(HVEXEC_F_SKINMANAGER)) {
        m_pSkinManager = CreateSkinManager();
        if (!m_pSkinManager) {
            hr = E_OUTOFMEMORY;
        } else {
            tHVSKYNSETTINGS settings;
            FillSkinSettings(&settings);
            settings.hInstance = m_hInstance;
            settings.hLang = m_hLang;
            settings.fEnableThemes = HvAppServices_ThemesEnabled(this);
            hr = m_pSkinManager->Init(&settings, 0);
            if (FAILED(hr)) {
                delete m_pSkinManager;
                m_pSkinManager = nullptr;
            }
        }
    }

    // 14. Taskbar manager.
    if (SUCCEEDED(hr) && HasFeature(HVEXEC_F_TASKBAR)) {
        m_pTaskbarManager = CreateTaskbarManager();
        hr = m_pTaskbarManager ? HvAppServices_InitTaskbar(this, m_pTaskbarManager) : E_OUTOFMEMORY;
    }

    // 15. Power.
    if (SUCCEEDED(hr)) {
        SYSTEM_POWER_STATUS power;
        if (!GetSystemPowerStatus(&power)) {
            hr = HRESULT_FROM_WIN32(GetLastError());
        } else if (power.ACLineStatus == 0) {
            SetPowerState(HVAPP_POWER_BATTERY);
        } else if (power.ACLineStatus == 1) {
            SetPowerState(HVAPP_POWER_MAINS);
        } else if (power.ACLineStatus == 255) {
            SetPowerState(HVAPP_POWER_UNKNOWN);
        }
    }

    if (FAILED(hr)) TermServices();
    return hr;
}

void CHvApp::TermServices() {
    // 1. DrawDib pool.
    HvAppServices_TermDrawDibPool(this, &m_pDrawDibManager);
    // 2. Imaging factory.
    if (HasFeature(HVEXEC_F_WIC)) HvDeInitWIC();
    // 3-4. File locks and UI signals.
    HvAppServices_TermFileLocks(this, &m_pFileLockManager);
    HvAppServices_TermSignals(this, &m_pSignalManager);
    // 5. Idle manager.
    if (m_pIdleManager) {
        m_pIdleManager->Clear();
        delete m_pIdleManager;
        m_pIdleManager = nullptr;
    }
    // 6. UI animator.
    HvAppServices_TermAnimator(this, &m_pAnimator);
    // 7. Skin manager.
    if (m_pSkinManager) {
        m_pSkinManager->Term();
        delete m_pSkinManager;
        m_pSkinManager = nullptr;
    }
    // 8. Taskbar manager.
    HvAppServices_TermTaskbar(this, &m_pTaskbarManager);
    // 9. Preferences: framework, then the application's.
    HvAppServices_TermPrefs(this, &m_pFrameworkPrefs, &m_pAppPrefs);
    // 10. The static window classes.
    if (!m_strStaticClass.IsEmpty()) CHvWnd::UnregisterClass(m_strStaticClass);
    if (!m_strStaticHVClass.IsEmpty()) CHvWnd::UnregisterClass(m_strStaticHVClass);
    m_strStaticClass.Empty();
    m_strStaticHVClass.Empty();
    // 11. The language module, when opened here.
    CloseOwnLanguage();
    // 12. The settings handle.
    if (m_hSettings) {
        HvMetric_Close(m_hSettings);
        m_hSettings = nullptr;
    }
    if (m_hwndZoomAnim) {
        DestroyWindow(m_hwndZoomAnim);
        m_hwndZoomAnim = nullptr;
    }
    if (m_hActCtx) {
        ReleaseActCtx(m_hActCtx);
        m_hActCtx = nullptr;
    }
}

HRESULT CHvApp::GetAppDataFolderEx(wchar_t* buffer, int size, bool versionedName) {
    if (!buffer || size <= 0) return E_INVALIDARG;
    buffer[0] = 0;
    wchar_t path[MAX_PATH + 1];
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, FALSE) || !path[0]) return E_UNEXPECTED;
    auto join = [&](const wchar_t* part) {
        size_t used = std::wcslen(path);
        if (used < 259) lstrcpynW(path + used, part, static_cast<int>(260 - used));
    };
    join(L"\\");
    join(m_szAppText[HVAPP_TEXT_COMPANY]);
    join(L"\\");
    join(m_szAppText[versionedName ? HVAPP_TEXT_VERSIONED : HVAPP_TEXT_PRODUCT]);
    join(L"\\");
    if (static_cast<int>(std::wcslen(path)) >= size) return HV_E_PATHTOOLONG;
    std::wcscpy(buffer, path);
    DWORD attributes = GetFileAttributesW(buffer);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (FAILED(HvCreateDirectory(buffer))) return HV_E_CREATEFILE;
    } else if (!HvIsDirectoryWritable(buffer)) {
        if (!SetFileAttributesW(buffer, attributes & ~FILE_ATTRIBUTE_READONLY)) return HV_E_WRITE;
    }
    return S_OK;
}

bool CHvApp::AskResetPreferences() {
    wchar_t text[1024];
    HvCchPrintF(text, 1024, nullptr, HvGetString(m_hLang, 33034), m_szAppText[HVAPP_TEXT_PRODUCT]);
    BOOL checked = FALSE;
    int answer = HvMsgBox_CustomExNoF(GetMainWnd(), 0x51124, text, m_szAppText[HVAPP_TEXT_TITLE],
                                      HvGetString(m_hLang, 33035), &checked);
    if (answer != IDYES) return false;
    if (checked) m_dwStartupFlags |= HVAPP_SF_RESETCHECKED;
    return true;
}

HRESULT CHvApp::GetCurrentSkin(wchar_t* buffer, int size) {
    if (buffer && size > 0) HvAppServices_GetCurrentSkin(this, buffer, size);
    return S_OK;
}
