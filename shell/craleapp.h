// The program's application object and its start-up and shut-down around the framework's.
#pragma once

#include "rizu/divazaz/hvexec.h"

namespace shell {

class CHvCraleApp : public CHvApp {
public:
    // The shell's periodic-callback wait: waits up to timeout milliseconds for input to arrive; the wait
    // result of MsgWaitForMultipleObjectsEx.
    virtual DWORD WaitForPeriodicCallback(DWORD timeout);
    // The maker's product-information page, the base of every help and product address.
    const wchar_t* GetProductInfoUrl() override;

    // Whether App_Shutdown closes the language module (App_Start opened it itself).
    bool ownsLanguage = false;
};

inline constexpr uint32_t kVersionWord = 0x0C0002D6; // 12.0, build 726
// The names under which the settings store and the per-user folders are kept.
inline constexpr wchar_t kCompanyName[] = L"Quenmark";
inline constexpr wchar_t kProductName[] = L"Crale";
inline constexpr wchar_t kProductInfoUrl[] = L"https://www.quenmark.com/productinfo.asp";

// Starts the application object on the language module (null: it opens and later closes its own); null
// (with *result set) on failure, when the global application pointer is clear again.
CHvCraleApp* App_Start(HINSTANCE instance, HHVLANG language, HRESULT* result);
inline CHvCraleApp* App_Start(HINSTANCE instance, HRESULT* result) {
    return App_Start(instance, nullptr, result);
}
// Shuts the application object down in order and frees it with its description (and the language module
// when it opened it).
void App_Shutdown(CHvCraleApp* app);

} // namespace shell
