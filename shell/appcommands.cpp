#include "shell/appcommands.h"

#include "shell/frame.h"
#include "shell/frameres.h"
#include "shell/keymaps.h"

#include "rizu/divazaz/hvcmdset.h"

#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvresult.h"

#include <commctrl.h>

#include <new>

namespace {

// The seed kind of the program's state.
constexpr int32_t kStateKind = 1;

class CExitCommand : public CHvCommand {
public:
    int32_t QueryState(CHvCommandAppState*, const HvCommandEntry*, int) override { return HVCMDSTATE_ENABLED; }
    int Prepare(CHvCommandAppState*, CHvCommandData*, HRESULT* result) override {
        *result = S_OK;
        return 0;
    }
    HRESULT Execute(CHvCommandAppState*, CHvCommandData*, CHvCommandUpdateInfo*) override {
        // Closing asks the same questions as the window's close box.
        HWND frame = HvFrame_GetWindow();
        return frame && PostMessageW(frame, WM_CLOSE, 0, 0) ? S_OK : HV_S_NOTHINGDONE;
    }
};

class CAboutCommand : public CHvCommand {
public:
    int32_t QueryState(CHvCommandAppState*, const HvCommandEntry*, int) override { return HVCMDSTATE_ENABLED; }
    int Prepare(CHvCommandAppState*, CHvCommandData*, HRESULT* result) override {
        *result = S_OK;
        return 0;
    }
    HRESULT Execute(CHvCommandAppState*, CHvCommandData*, CHvCommandUpdateInfo*) override {
        CHvApp* app = HvGetApp();
        return app ? app->ShowAbout(HvFrame_GetWindow()) : E_UNEXPECTED;
    }
};

class CCustomizeKeyboardCommand : public CHvCommand {
public:
    int32_t QueryState(CHvCommandAppState*, const HvCommandEntry*, int) override {
        return HvApp_AreKeyMapsLoaded() ? HVCMDSTATE_ENABLED : 0;
    }
    int Prepare(CHvCommandAppState*, CHvCommandData*, HRESULT* result) override {
        *result = S_OK;
        return 0;
    }
    HRESULT Execute(CHvCommandAppState*, CHvCommandData*, CHvCommandUpdateInfo*) override {
        return HvApp_CustomizeKeyboard();
    }
};

template <class T> CHvCommand* Make(const HvCommandRow*) {
    return new (std::nothrow) T;
}

const HvCommandRow kRows[] = {
    {L"File.Exit", ID_CRALE_EXIT, IMG_CRALE_EXIT, 0, 0, 0, Make<CExitCommand>, 0, 0, BTNS_BUTTON, 0, 0},
    {L"Options.CustomizeKeyboard", ID_CRALE_CUSTOMIZEKEYBOARD, IMG_CRALE_CUSTOMIZEKEYBOARD, 0, 0, 0,
     Make<CCustomizeKeyboardCommand>, 0, 0, BTNS_BUTTON, 0, 0},
    {L"Help.About", ID_CRALE_ABOUT, IMG_CRALE_ABOUT, 0, 0, 0, Make<CAboutCommand>, 0, 0, BTNS_BUTTON, 0, 0},
};

// Keys reach the commands through the key maps, not through the set's own key bindings.
class CCraleCommandSet : public CHvCommandSet {
public:
    HRESULT GetCurrentState(HvCommandStateSeed* out, const HvCommandStateSeed* seed, int) override {
        if (!out) return E_POINTER;
        *out = seed && seed->nKind ? *seed : HvCommandStateSeed{kStateKind, 0};
        return S_OK;
    }
};

} // namespace

CHvCommandSet* Shell_CreateCommandSet() {
    auto* set = new (std::nothrow) CCraleCommandSet;
    if (!set) return nullptr;
    if (FAILED(set->Init(kRows, static_cast<int>(sizeof kRows / sizeof kRows[0])))) {
        delete set;
        return nullptr;
    }
    return set;
}

void Shell_DestroyCommandSet(CHvCommandSet* set) {
    if (!set) return;
    set->Term();
    delete set;
}

int Shell_RunCommandSetCommand(void*, UINT id, UINT code, HWND) {
    CHvApp* app = HvGetApp();
    CHvCommandSet* set = app ? app->GetCommandSet() : nullptr;
    if (!set) return 0;
    const HRESULT hr =
        set->ExecuteCommand(static_cast<int>(id), nullptr, code == 1 ? HVCMD_MODE_TOOLBAR : HVCMD_MODE_MENU, nullptr,
                            nullptr);
    return hr != HV_E_NOTFOUND ? 1 : 0;
}
