#include "shell/craleapp.h"

#include "shell/appcommands.h"
#include "shell/frame.h"
#include "shell/frameres.h"
#include "shell/mainframe.h"

#include "rizu/divazaz/hvcmdline.h"
#include "rizu/divazaz/hvcmdset.h"

#include "hvcore/hvabout.h"
#include "hvcore/hvglyph.h"
#include "hvcore/hvlang.h"

#include <commctrl.h>

#include <new>

BOOL CHvAppSkinManager::DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    return HvDrawEdge(dc, rect, edge, flags);
}

namespace shell {

CHvCraleApp::~CHvCraleApp() {
    if (m_hCommandImages) ImageList_Destroy(m_hCommandImages);
}

DWORD CHvCraleApp::WaitForPeriodicCallback(DWORD timeout) {
    return MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

const wchar_t* CHvCraleApp::GetProductInfoUrl() {
    return kProductInfoUrl;
}

HIMAGELIST CHvCraleApp::GetImageList(int kind) {
    if (kind != 0) return nullptr;
    if (!m_hCommandImages) {
        CHvActivationScope scope;
        m_hCommandImages = ImageList_LoadImageW(HvLang_GetModule(GetLanguage()), MAKEINTRESOURCEW(IDB_CRALE_COMMANDS),
                                                16, 4, RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
        if (!m_hCommandImages)
            m_hCommandImages = ImageList_LoadImageW(GetInstance(), MAKEINTRESOURCEW(IDB_CRALE_COMMANDS), 16, 4,
                                                    RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    }
    return m_hCommandImages;
}

int CHvCraleApp::GetResourceId(int kind) {
    switch (kind) {
        case 1:
            return IDR_CRALE_MAINMENU;
        case 2:
            return IDP_CRALE_SPLASH;
        default:
            return 0;
    }
}

HRESULT CHvCraleApp::FillAboutInfo(tHVABOUTINFO* info) {
    return info ? S_OK : E_POINTER;
}

bool CHvCraleApp::PassCommandLine(INT_PTR, INT_PTR, int, HRESULT* result) {
    if (result) *result = S_OK;
    // Any frame of another start of this program that is running takes it.
    for (HWND frame = FindWindowExW(nullptr, nullptr, kFrameClassName, nullptr); frame;
         frame = FindWindowExW(nullptr, frame, kFrameClassName, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(frame, &pid);
        if (pid == GetCurrentProcessId()) continue;
        if (!PassCommandLineTo(frame, result)) return false;
    }
    return true;
}

namespace {

CHvAppInfo* MakeInfo() {
    auto* info = new (std::nothrow) CHvAppInfo;
    if (!info) return nullptr;
    lstrcpynW(info->szProductName, kProductName, 260);
    lstrcpynW(info->szVersion, L"12.0 (Build 726) 64-bit", 260);
    lstrcpynW(info->szCompanyName, kCompanyName, 260);
    info->dwVersion = kVersionWord;
    info->strShortName = info->szProductName;
    return info;
}

} // namespace

CHvCraleApp* App_Start(HINSTANCE instance, HHVLANG language, HRESULT* result) {
    HRESULT hr;
    HHVLANG lang = language;
    const bool ownLanguage = language == nullptr;
    CHvAppInfo* info = MakeInfo();
    CHvCraleApp* app = info ? new (std::nothrow) CHvCraleApp : nullptr;
    if (!app) {
        hr = E_OUTOFMEMORY;
    } else {
        hr = ownLanguage ? HvLang_Open(instance, 0, &lang) : S_OK;
        app->ownsLanguage = ownLanguage;
        if (SUCCEEDED(hr)) hr = app->Init(instance, lang, info);
        // Code without the application at hand (error boxes, the model) reads texts from the same module.
        if (SUCCEEDED(hr)) HvLang_SetCurrent(lang);
        // The classic painter lives as long as the application object.
        if (SUCCEEDED(hr)) {
            app->SetClassicPainter(new (std::nothrow) CHvAppSkinManager);
            if (!app->GetClassicPainter()) {
                app->Term();
                hr = E_OUTOFMEMORY;
            }
        }
        // The commands the frame carries out itself.
        if (SUCCEEDED(hr)) {
            CHvCommandSet* commands = Shell_CreateCommandSet();
            if (!commands) {
                delete app->GetClassicPainter();
                app->SetClassicPainter(nullptr);
                app->Term();
                hr = E_OUTOFMEMORY;
            }
            app->SetCommandSet(commands);
        }
    }
    if (FAILED(hr)) {
        delete app; // clears the global application pointer
        delete info;
        if (ownLanguage) HvLang_Close(lang);
        app = nullptr;
    }
    if (result) *result = hr;
    return app;
}

void App_Shutdown(CHvCraleApp* app) {
    if (!app) return;
    HHVLANG lang = app->GetLanguage();
    const bool ownsLanguage = app->ownsLanguage;
    CHvExecInfo* info = app->GetInfo();
    CHvCommandSet* commands = app->GetCommandSet();
    app->SetCommandSet(nullptr);
    Shell_DestroyCommandSet(commands);
    delete app->GetClassicPainter();
    app->SetClassicPainter(nullptr);
    app->Term();
    delete info;
    delete app;
    if (!ownsLanguage) return;
    if (HvLang_GetCurrent() == lang) HvLang_SetCurrent(nullptr);
    HvLang_Close(lang);
}

} // namespace shell
