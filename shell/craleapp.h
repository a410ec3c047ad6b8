// The program's application object and its start-up and shut-down around the framework's.
#pragma once

#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvskinmgr.h"

// The program's classic painter: the framework's, with the classic look's skinned edges.
class CHvAppSkinManager : public CHvSkinManager {
public:
    BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) override;
};

namespace shell {

class CHvCraleApp : public CHvApp {
public:
    ~CHvCraleApp() override;

    // Kind 0: the command images of the menus (the frame's own glyphs come from bitmap 17002).
    HIMAGELIST GetImageList(int kind) override;
    // Kind 1 the frame's menu, kind 2 the about box's picture.
    int GetResourceId(int kind) override;
    HRESULT FillAboutInfo(tHVABOUTINFO* info) override;
    // The running instance's frame is the shell's own ("Crale.Class.Frame").
    bool PassCommandLine(INT_PTR value1, INT_PTR value2, int value3, HRESULT* result) override;

    // The shell's periodic-callback wait: waits up to timeout milliseconds for input to arrive; the wait
    // result of MsgWaitForMultipleObjectsEx.
    virtual DWORD WaitForPeriodicCallback(DWORD timeout);
    // The maker's product-information page, the base of every help and product address.
    const wchar_t* GetProductInfoUrl() override;

    // Whether App_Shutdown closes the language module (App_Start opened it itself).
    bool ownsLanguage = false;

private:
    HIMAGELIST m_hCommandImages = nullptr;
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
