// A framework application for tests: product "Name", version word 0x0C0002D6, features as asked.
#pragma once

#include "rizu/divazaz/hvexec.h"

#include <memory>

namespace divtest {

inline constexpr UINT kSimpleDialog = 100;
inline constexpr UINT kEditDialog = 101;

struct AppDeleter {
    void operator()(CHvApp* app) const {
        if (!app) return;
        app->Term();
        CHvExecInfo* info = app->GetInfo();
        delete app;
        delete info;
    }
};
using AppPtr = std::unique_ptr<CHvApp, AppDeleter>;

inline CHvAppInfo* MakeInfo(uint32_t features) {
    auto* info = new CHvAppInfo;
    lstrcpyW(info->szProductName, L"Name");
    lstrcpyW(info->szVersion, L"12.0 (build 726) 64-bit");
    lstrcpyW(info->szCompanyName, L"Test Company");
    info->dwVersion = 0x0C0002D6;
    info->dwFeatures = features;
    info->strShortName = L"Name";
    return info;
}

// Constructs and starts an application; null (with *result set) when start-up fails.
inline AppPtr StartApp(uint32_t features = HVEXEC_F_DEFAULT, HRESULT* result = nullptr,
                       CHvApp* app = nullptr) {
    if (!app) app = new CHvApp;
    CHvAppInfo* info = MakeInfo(features);
    HRESULT hr = app->Init(GetModuleHandleW(nullptr), nullptr, info);
    if (result) *result = hr;
    if (FAILED(hr)) {
        delete app;
        delete info;
        return nullptr;
    }
    return AppPtr(app);
}

} // namespace divtest
