// The offer to register a DirectX plug-in file that registers itself, made when such a file is opened.
#include "shell/openservices.h"
#include "shell/services/shelltext.h"

#include "hvcore/hvprintf.h"
#include "hvcore/hvselfreg.h"
#include "hvcore/hvwindow.h"

namespace {

enum : unsigned {
    IDS_SELFREG_OFFER = 16013,
    IDS_SELFREG_REGISTER_FAILED = 16016,
    IDS_SELFREG_UNREGISTER_FAILED = 16017,
    IDS_SELFREG_NOT_SUPPORTED = 16018,
};

int ShowSelfRegMessage(HWND owner, unsigned id, UINT buttons, const wchar_t* path, const void* second,
                       bool secondIsCode) {
    wchar_t format[512], text[1600], caption[128];
    if (!Shell_LoadString(id, format, 512)) return IDCANCEL;
    if (secondIsCode)
        HvPrintF(text, 1600, format, path, static_cast<unsigned long>(*static_cast<const HRESULT*>(second)));
    else
        HvPrintF(text, 1600, format, path, static_cast<const wchar_t*>(second));
    HvPrintF(caption, 128, L"$(AppName.Title)");
    return HvMsgBox_TitledNoF(owner, text, caption, buttons);
}

} // namespace

HRESULT HvApp_OfferPluginSelfRegistration(HWND owner, const wchar_t* path) {
    const HRESULT supported = HvSelfRegister_IsSupported(path);
    if (supported == E_NOTIMPL) {
        ShowSelfRegMessage(owner, IDS_SELFREG_NOT_SUPPORTED, MB_OK | MB_ICONINFORMATION, path, L"", false);
        return E_NOTIMPL;
    }
    if (supported != S_OK) return 1;
    wchar_t app[128];
    HvPrintF(app, 128, L"$(AppName.Title)");
    const int answer =
        ShowSelfRegMessage(owner, IDS_SELFREG_OFFER, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, path, app, false);
    // Nobody answering (a run without windows) registers nothing.
    if (answer != IDYES && answer != IDNO) return S_OK;
    const BOOL unregister = answer == IDNO;
    const HRESULT hr = HvSelfRegister_Register(path, unregister);
    if (FAILED(hr))
        ShowSelfRegMessage(owner, unregister ? IDS_SELFREG_UNREGISTER_FAILED : IDS_SELFREG_REGISTER_FAILED,
             MB_OK | MB_ICONINFORMATION, path, &hr, true);
    return S_OK;
}
