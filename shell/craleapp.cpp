#include "shell/craleapp.h"

#include "hvcore/hvlang.h"

#include <new>

namespace shell {

DWORD CHvCraleApp::WaitForPeriodicCallback(DWORD timeout) {
    return MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

const wchar_t* CHvCraleApp::GetProductInfoUrl() {
    return kProductInfoUrl;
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
    app->Term();
    delete info;
    delete app;
    if (!ownsLanguage) return;
    if (HvLang_GetCurrent() == lang) HvLang_SetCurrent(nullptr);
    HvLang_Close(lang);
}

} // namespace shell
