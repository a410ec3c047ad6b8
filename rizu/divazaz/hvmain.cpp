// The framework main routine for applications that let the framework run their message loop: OLE, start-up,
// single-instance handling, the loop, shut-down and the program to start on the way out; and the about box.
#include "rizu/divazaz/hvcmdline.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvexec_services.h"
#include "rizu/divazaz/hvframewnd.h"
#include "rizu/divazaz/hvguard.h"

#include "rizu/hvfwprefs.h"

#include "hvcore/hvabout.h"
#include "hvcore/hvdib.h"
#include "hvcore/hvhelp.h"
#include "hvcore/hvimage.h"
#include "hvcore/hvkernel.h"
#include "hvcore/hvmetric.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwndutil.h"

#include <ole2.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <new>

namespace {

const wchar_t kRunningMutexGuid[] = L"5F9813F2-C039-4c70-8E9E-5D71DA628AF8";
const wchar_t kStoppingMutexGuid[] = L"58C868BC-E89B-4dde-8EB4-432F865D43A1";
constexpr UINT kStringStillClosing = 33064;
constexpr UINT kStringNoMutex = 33033;
constexpr UINT kStringNoAnswer = 33032;
constexpr int kHandOverAttempts = 40;
constexpr DWORD kHandOverWait = 250;

bool HeadlessForced() {
    wchar_t v[8];
    const DWORD n = GetEnvironmentVariableW(L"CRALE_HEADLESS", v, 8);
    return n > 0 && n < 8 && v[0] == L'1';
}

void IdentityName(CHvApp* app, wchar_t* out) {
    lstrcpynW(out, app->GetAppText(app->HasFeature(HVEXEC_F_UNVERSIONED) ? HVAPP_TEXT_PLAIN : HVAPP_TEXT_VERSIONED),
              260);
}

void MutexName(CHvApp* app, const wchar_t* guid, wchar_t* out) {
    wchar_t identity[260];
    IdentityName(app, identity);
    HvCchPrintF(out, 520, nullptr, L"%s (%s)", identity, guid);
}

} // namespace

// A start-up message of the framework main routine, shown before the application is up: the language module
// is opened just for it. false when it could not be shown (no language module).
static bool ShowStartMessage(CHvApp* app, UINT id) {
    HHVLANG before = app->GetLanguage();
    if (!before && FAILED(app->InitLanguage())) return false;
    const wchar_t* format = HvGetString(app->GetLanguage(), id);
    wchar_t text[1024];
    HvCchPrintF(text, 1024, nullptr, format ? format : L"", app->GetShortName());
    if (HeadlessForced())
        std::fwprintf(stderr, L"%ls: %ls\n", app->GetShortName(), text);
    else
        MessageBoxW(nullptr, text, app->GetShortName(), MB_TOPMOST | MB_SETFOREGROUND | MB_ICONWARNING);
    if (!before) app->CloseOwnLanguage();
    return true;
}

// The stopping mutex of a previous instance exists and is still held: that instance is closing.
static bool PreviousStillStopping(CHvApp* app) {
    wchar_t name[520];
    MutexName(app, kStoppingMutexGuid, name);
    HANDLE stopping = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (!stopping) return false;
    const DWORD wait = WaitForSingleObject(stopping, 0);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(stopping);
    CloseHandle(stopping);
    if (wait == WAIT_ABANDONED) return false;
    return ShowStartMessage(app, kStringStillClosing);
}

bool CHvApp::PassCommandLine(INT_PTR, INT_PTR, int, HRESULT* result) {
    if (result) *result = S_OK;
    wchar_t frameClass[260];
    if (FAILED(HvApp_GetFrameClassName(frameClass))) return true;
    HWND frame = FindWindowW(frameClass, nullptr);
    if (!frame) return true;
    return PassCommandLineTo(frame, result);
}

bool CHvApp::PassCommandLineTo(HWND frame, HRESULT* result) {
    return HvApp_PassCommandLineTo(frame, result);
}

bool HvApp_PassCommandLineTo(HWND frame, HRESULT* result) {
    if (result) *result = S_OK;
    if (!frame || !IsWindow(frame)) return true;
    HvWindow_BringToFront(frame);
    DWORD_PTR running = 0;
    if (!SendMessageTimeoutW(frame, WM_FW_ISRUNNING, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 5000, &running) ||
        !running) {
        Sleep(kHandOverWait);
        return true;
    }
    const wchar_t* line = GetCommandLineW();
    if (!line || !line[0]) return false;
    LRESULT answer = 0;
    HRESULT written = HVCLH_S_PASSED;
    if (FAILED(HvCommandLine_Send(frame, line, HVCLH_S_PASSED, 30000, &answer, &written))) return true;
    if (answer && written != HVCLH_S_PASSED) {
        if (result) *result = written;
        return false;
    }
    return true;
}

HRESULT CHvApp::HandleSingleInstanceCommandLine(INT_PTR, INT_PTR, int) {
    auto* info = dynamic_cast<CHvAppInfo*>(m_pInfo);
    if (!info || !(info->dwFrameworkFlags & HVAPP_FF_SINGLEINSTANCE_CLH)) return S_OK;
    CHvAppSingleInstanceCLH handler;
    return handler.Process(nullptr, 0, nullptr);
}

HRESULT CHvApp::Start(HINSTANCE instance, INT_PTR value1, INT_PTR value2, int value3, CHvExecInfo* info) {
    m_nRunState = HVAPP_RUN_NOTSTARTED;
    HvEstablishPureVirtualCallHandler();
    if (!info) return E_INVALIDARG;
    m_pInfo = info;
    m_hInstance = instance;
    HRESULT hr = InitIdentity();
    if (SUCCEEDED(hr)) hr = HandleSingleInstanceCommandLine(value1, value2, value3);
    if (FAILED(hr)) return hr;
    auto* appInfo = dynamic_cast<CHvAppInfo*>(m_pInfo);
    if (appInfo && (appInfo->dwFrameworkFlags & HVAPP_FF_SINGLEINSTANCE_MUTEX)) {
        if (PreviousStillStopping(this)) return E_FAIL;
        wchar_t name[520];
        MutexName(this, kRunningMutexGuid, name);
        m_hInstanceMutex = CreateMutexW(nullptr, TRUE, name);
        if (!m_hInstanceMutex) {
            ShowStartMessage(this, kStringNoMutex);
            return E_FAIL;
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS && WaitForSingleObject(m_hInstanceMutex, 0) != WAIT_ABANDONED) {
            bool acquired = false;
            for (int attempt = 0; attempt < kHandOverAttempts && !acquired; ++attempt) {
                if (PreviousStillStopping(this)) {
                    CloseHandle(m_hInstanceMutex);
                    m_hInstanceMutex = nullptr;
                    return E_FAIL;
                }
                HRESULT passed = S_OK;
                if (!PassCommandLine(value1, value2, value3, &passed)) {
                    CloseHandle(m_hInstanceMutex);
                    m_hInstanceMutex = nullptr;
                    return HVCLH_E_HANDEDOVER;
                }
                const DWORD wait = WaitForSingleObject(m_hInstanceMutex, kHandOverWait);
                if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
                    acquired = true;
                } else if (wait == WAIT_FAILED) {
                    CloseHandle(m_hInstanceMutex);
                    m_hInstanceMutex = nullptr;
                    return E_FAIL;
                }
            }
            if (!acquired) {
                ShowStartMessage(this, kStringNoAnswer);
                CloseHandle(m_hInstanceMutex);
                m_hInstanceMutex = nullptr;
                return E_FAIL;
            }
        }
    }
    // An exception in start-up is reported and ends the process (exit code 0x8004E017).
    HRESULT started = S_OK;
    HvSeh_Guard("Main - Start", [&]() -> intptr_t {
        started = StartUp();
        return 0;
    });
    if (SUCCEEDED(started)) m_nRunState = HVAPP_RUN_STARTED;
    return started;
}

HRESULT CHvApp::StartUp() {
    HvMsgBoxSetAppData(m_hInstance, nullptr, m_szAppText[HVAPP_TEXT_TITLE]);
    const HRESULT language = InitLanguage();
    auto* appInfo = dynamic_cast<CHvAppInfo*>(m_pInfo);
    if (!(appInfo && (appInfo->dwFrameworkFlags & HVAPP_FF_NORESETOFFER)) && GetAsyncKeyState(VK_SHIFT) < 0 &&
        GetAsyncKeyState(VK_CONTROL) < 0 && AskResetPreferences()) {
        HvMetric_DeleteKeyHiveAndVersion(m_pInfo->szProductName,
                                         HasFeature(HVEXEC_F_UNVERSIONED) ? 0 : m_pInfo->dwVersion,
                                         m_pInfo->szCompanyKey, nullptr);
        m_dwStartupFlags |= HVAPP_SF_PREFSRESET;
    }
    if (FAILED(language)) return language;
    HRESULT hr = InitServices();
    if (FAILED(hr)) return hr;
    wchar_t skin[260] = L"";
    GetCurrentSkin(skin, 260);
    if (skin[0] && m_pSkinManager) m_pSkinManager->LoadSkin(skin, nullptr);
    hr = RegisterFrameClass();
    if (SUCCEEDED(hr)) hr = HvWheel_Initialize(m_hInstance, 0);
    if (SUCCEEDED(hr) && !m_uCloseHidingMsg) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        for (int kind = 0; kind <= 1; ++kind) {
            wchar_t path[260];
            if (SUCCEEDED(HvHelp_CreateHelpFilePathEX(kind, m_hInstance, path, 0, 0)))
                HvHelp_SetHelpFilePath(kind, path);
        }
        hr = CreateMainWnd();
    }
    if (SUCCEEDED(hr) && m_pFrameworkPrefs) m_pFrameworkPrefs->SetSaveEnabled(TRUE);
    if (FAILED(hr)) ShutDown();
    return hr;
}

void CHvApp::ShutDown() {
    DestroyMainWnd();
    HvWheel_Terminate(m_hInstance);
    if (m_hwndZoomAnim) {
        DestroyWindow(m_hwndZoomAnim);
        m_hwndZoomAnim = nullptr;
    }
    UnregisterFrameClass();
    TermServices();
}

HRESULT CHvApp::Stop() {
    wchar_t name[520];
    MutexName(this, kStoppingMutexGuid, name);
    HANDLE stopping = CreateMutexW(nullptr, TRUE, name);
    m_nRunState = HVAPP_RUN_STOPPING;
    HRESULT hr = S_OK;
    HvSeh_Guard("Main - Stop", [&]() -> intptr_t {
        ShutDown();
        return 0;
    });
    auto* appInfo = dynamic_cast<CHvAppInfo*>(m_pInfo);
    if (appInfo && (appInfo->dwFrameworkFlags & HVAPP_FF_SINGLEINSTANCE_MUTEX) && m_hInstanceMutex) {
        ReleaseMutex(m_hInstanceMutex);
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
    }
    m_nRunState = HVAPP_RUN_STOPPED;
    if (stopping) {
        ReleaseMutex(stopping);
        CloseHandle(stopping);
    }
    return hr;
}

HRESULT CHvApp::Main(HINSTANCE instance, INT_PTR value1, INT_PTR value2, int value3, CHvExecInfo* info) {
    const HRESULT ole = OleInitialize(nullptr);
    auto* appInfo = dynamic_cast<CHvAppInfo*>(info);
    if (appInfo && (appInfo->dwFrameworkFlags & HVAPP_FF_COMSECURITY))
        CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                             nullptr, EOAC_NONE, nullptr);
    HRESULT hr = Start(instance, value1, value2, value3, info);
    if (SUCCEEDED(hr)) {
        Run();
        hr = Stop();
    }
    if (m_fRestart) {
        wchar_t self[MAX_PATH];
        if (GetModuleFileNameW(nullptr, self, MAX_PATH)) ShellExecuteW(nullptr, nullptr, self, L"", nullptr, SW_SHOWNORMAL);
    } else if (m_fRunAtExit && !m_strExitProgram.IsEmpty()) {
        ShellExecuteW(nullptr, nullptr, m_strExitProgram, m_strExitArgs.IsEmpty() ? L"" : static_cast<const wchar_t*>(m_strExitArgs),
                      nullptr, SW_SHOWNORMAL);
    }
    if (SUCCEEDED(ole)) OleUninitialize();
    return hr;
}

void CHvApp::SetRunAtExit(const wchar_t* program, const wchar_t* arguments) {
    m_fRunAtExit = program && program[0];
    m_strExitProgram = program ? program : L"";
    m_strExitArgs = arguments ? arguments : L"";
}

HRESULT CHvApp::ShowAbout(HWND owner) {
    auto* info = new (std::nothrow) tHVABOUTINFO;
    if (!info) return E_OUTOFMEMORY;
    *info = tHVABOUTINFO{};
    FillAboutInfo(info);
    if (GetResourceId(2))
        info->pPicture = HvLoadPngDib(m_hLang, static_cast<UINT>(GetResourceId(2)), &info->cxPicture, &info->cyPicture);
    lstrcpynW(info->szTitle, m_szAppText[HVAPP_TEXT_PLAIN], 260);
    lstrcpynW(info->szBuildYear, m_szAppText[HVAPP_TEXT_BUILDYEAR], 260);
    lstrcpynW(info->szText8, m_szAppText[8], 260);
    lstrcpynW(info->szVersion, m_szAppText[HVAPP_TEXT_VERSION], 260);
    lstrcpynW(info->szText10, m_szAppText[10], 260);
    lstrcpynW(info->szText11, m_szAppText[11], 260);
    if (!(info->dwFlags & HVABOUT_F_HIDETEXT9)) lstrcpynW(info->szText9, m_szAppText[9], 260);
    lstrcpynW(info->szText12, m_szAppText[12], 260);
    lstrcpynW(info->szWebAddress, GetProductInfoUrl(), 260);
    lstrcpynW(info->szWebAddressText, GetProductInfoUrl(), 260);
    info->nDisplayKind = 3;
    AdjustAboutInfo(info);
    const int shown = HvAboutBox(owner, info, 200);
    if (info->pPicture) HvDibFree(info->pPicture);
    delete info;
    return shown ? S_OK : E_FAIL;
}
