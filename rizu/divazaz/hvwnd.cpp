#include "rizu/divazaz/hvwnd.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvguard.h"

#include "hvcore/hvlist.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwindow.h"

#include <new>

namespace {

const wchar_t kCtlProperty[] = L"HvCtl";

// One open modal dialog.
struct ModalRecord {
    HHVLANG lang;
    int32_t templateId;
    HWND parent;
};

// The stack of open modal dialogs, made on first use.
tHVLIST g_modalStack = {};

bool ModalStackValid() {
    if (HvList_IsListFast(&g_modalStack)) return true;
    return SUCCEEDED(
        HvList_CreateExZ(&g_modalStack, sizeof(ModalRecord), 10, 10, 0x4000000C, nullptr, 0, nullptr));
}

HHVLANG AppLanguage() {
    CHvApp* app = HvGetApp();
    return app ? app->GetLanguage() : nullptr;
}

bool HoldsFocus(HWND window) {
    HWND focus = GetFocus();
    return focus && window && (focus == window || IsChild(window, focus));
}

// Gives the focus back before a window that holds it goes away.
void ReturnFocus(HWND window, HWND* focusReturn) {
    if (!HoldsFocus(window)) return;
    if (*focusReturn && IsWindow(*focusReturn)) SetFocus(*focusReturn);
    *focusReturn = nullptr;
}

void UnbindAfterDestroy(HWND hwnd, CHvWnd* object) {
    if (object && CHvWnd::FromHandle(hwnd) == object) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        object->m_hWnd = nullptr;
    }
}

LRESULT WndProcBody(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CHvWnd* object = CHvWnd::FromHandle(hwnd);
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create ? create->lpCreateParams : nullptr));
        object = CHvWnd::FromHandle(hwnd);
        if (!object) return 0;
        object->m_hWnd = hwnd;
        object->m_fDisregard = 0;
        return object->WindowProc(hwnd, message, wParam, lParam);
    }
    LRESULT result;
    if (object && object->m_hWnd && !object->m_fDisregard)
        result = object->WindowProc(hwnd, message, wParam, lParam);
    else
        result = DefWindowProcW(hwnd, message, wParam, lParam);
    // A window whose creation failed after WM_CREATE may go without WM_DESTROY: WM_NCDESTROY unbinds it then.
    if (message == WM_DESTROY || message == WM_NCDESTROY) UnbindAfterDestroy(hwnd, object);
    return result;
}

LRESULT SubclassBody(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CHvCtl* object = CHvCtl::FromHandle(hwnd);
    if (!object) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message != WM_DESTROY) return object->WindowProc(hwnd, message, wParam, lParam);
    RemovePropW(hwnd, kCtlProperty);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(object->m_pfnOrigWndProc));
    LRESULT result = object->WindowProc(hwnd, message, wParam, lParam);
    object->m_hWnd = nullptr;
    object->m_pfnOrigWndProc = nullptr;
    return result;
}

} // namespace

// ---- CHvWnd ----

void CHvWnd::Construct() {
    m_hWnd = nullptr;
    m_hwndFocusReturn = nullptr;
    m_fDisregard = 0;
}

HRESULT CHvWnd::Close() {
    if (m_hWnd) {
        ReturnFocus(m_hWnd, &m_hwndFocusReturn);
        DestroyWindow(m_hWnd);
    }
    return S_OK;
}

LRESULT CHvWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HRESULT CHvWnd::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x,
                       int y, int width, int height, HWND parent, HMENU menuOrId) {
    m_hwndFocusReturn = parent;
    HWND hwnd;
    {
        CHvActivationScope scope;
        hwnd = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId,
                               HvGetAppInstance(), this);
    }
    if (!hwnd) {
        m_hWnd = nullptr;
        return HV_E_WINDOWCREATE;
    }
    m_hWnd = hwnd;
    return S_OK;
}

HRESULT CHvWnd::RegisterClass(const WNDCLASSW* wc) {
    if (!wc) return E_POINTER;
    WNDCLASSW copy = *wc;
    copy.lpfnWndProc = FrameworkWndProc;
    return HvRegisterClass(&copy) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CHvWnd::UnregisterClass(const wchar_t* className) {
    return HvUnregisterClass(className, HvGetAppInstance()) ? S_OK : E_INVALIDARG;
}

CHvWnd* CHvWnd::FromHandle(HWND hwnd) {
    return hwnd ? reinterpret_cast<CHvWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

LRESULT CALLBACK CHvWnd::FrameworkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return HvSeh_Guard("CHvWnd", [&]() -> intptr_t { return WndProcBody(hwnd, message, wParam, lParam); });
}

// ---- CHvDialog ----

void CHvDialog::Construct() {
    m_nEndMode = HVDLG_END_NONE;
    m_nTemplateId = 0;
    m_dwDlgFlags = 0;
}

int CHvDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    const bool ends = m_nEndMode == HVDLG_END_MODAL || m_nEndMode == HVDLG_END_RUNMODAL;
    if (message == WM_CLOSE && ends) {
        End(m_hWnd, 0);
        return 1;
    }
    if (message == WM_COMMAND && ends) {
        WORD id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO) {
            End(hwnd, id);
            return 1;
        }
    }
    return 0;
}

int CHvDialog::FilterModalMessage(MSG*, int) {
    return 1;
}

HRESULT CHvDialog::Create(UINT templateId, HWND parent, int childId) {
    return CreateEx(templateId, parent, childId, HVDLG_END_NONE);
}

HRESULT CHvDialog::CreateEx(UINT templateId, HWND parent, int childId, int endMode) {
    m_nEndMode = endMode;
    m_nTemplateId = static_cast<int32_t>(templateId & 0xFFFF);
    m_hwndFocusReturn = parent;
    {
        CHvActivationScope scope;
        HvCreateDialogParam(AppLanguage(), templateId, parent, FrameworkDialogProc,
                            reinterpret_cast<LPARAM>(static_cast<CHvWnd*>(this)));
    }
    if (!m_hWnd) return HV_E_IMAGELIST;
    SetWindowLongPtrW(m_hWnd, GWLP_ID, childId);
    return S_OK;
}

HRESULT CHvDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, HWND parent, int childId) {
    m_nEndMode = HVDLG_END_NONE;
    m_nTemplateId = -1;
    m_hwndFocusReturn = parent;
    {
        CHvActivationScope scope;
        HvCreateDialogIndirectParam(AppLanguage(), dialogTemplate, parent, FrameworkDialogProc,
                                    reinterpret_cast<LPARAM>(static_cast<CHvWnd*>(this)));
    }
    if (!m_hWnd) return HV_E_IMAGELIST;
    SetWindowLongPtrW(m_hWnd, GWLP_ID, childId);
    return S_OK;
}

INT_PTR CHvDialog::DoModal(UINT templateId, HWND parent) {
    m_nEndMode = HVDLG_END_MODAL;
    m_nTemplateId = static_cast<int32_t>(templateId & 0xFFFF);
    m_hwndFocusReturn = parent;
    HHVLANG lang = AppLanguage();
    bool pushed = false;
    if (ModalStackValid()) {
        ModalRecord record = {lang, m_nTemplateId, parent};
        pushed = SUCCEEDED(HvList_InsertList(&g_modalStack, -1, &record, 1));
    }
    INT_PTR result;
    {
        CHvActivationScope scope;
        result = HvDialogBoxParam(lang, templateId, parent, FrameworkDialogProc,
                                  reinterpret_cast<LPARAM>(static_cast<CHvWnd*>(this)));
    }
    if (pushed && g_modalStack.nItems > 0) HvList_DeleteList(&g_modalStack, g_modalStack.nItems - 1, 1, 0);
    return result;
}

namespace {

BOOL ModalFilterThunk(MSG* msg, int code, void* user) {
    return static_cast<CHvDialog*>(user)->ModalLoopFilter(msg, code);
}

} // namespace

HRESULT CHvDialog::RunModeless(UINT templateId, HWND owner, CHvApp* app, DWORD loopFlags) {
    if (!app) app = HvGetApp();
    if (!app) return E_UNEXPECTED;
    m_nEndMode = HVDLG_END_RUNMODAL;
    m_hwndFocusReturn = owner;
    m_nTemplateId = static_cast<int32_t>(templateId & 0xFFFF);
    m_dwDlgFlags = 0;
    {
        CHvActivationScope scope;
        HvCreateDialogParam(app->GetLanguage(), templateId, owner, FrameworkDialogProc,
                            reinterpret_cast<LPARAM>(static_cast<CHvWnd*>(this)));
    }
    if (!m_hWnd) return HV_E_IMAGELIST;
    SetWindowLongPtrW(m_hWnd, GWLP_ID, 0);
    HWND previous = app->GetActiveDialog();
    app->SetActiveDialog(m_hWnd, nullptr);
    const BOOL ownerEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);
    app->RunMessageLoop(0, ModalFilterThunk, this, loopFlags);
    if (owner && ownerEnabled) EnableWindow(owner, TRUE);
    app->SetActiveDialog(previous, nullptr);
    Close();
    return S_OK;
}

int CHvDialog::ModalLoopFilter(MSG* msg, int code) {
    if ((msg && msg->message == WM_HVDLG_ENDRUN) || !m_hWnd || !IsWindow(m_hWnd)) return 0;
    if (m_dwDlgFlags & HVDLG_F_ENDPOSTED) return 1;
    return FilterModalMessage(msg, code);
}

HRESULT CHvDialog::GetTemplateSize(UINT templateId, int* width, int* height, HWND parent) {
    if (width) *width = 0;
    if (height) *height = 0;
    CHvDialog probe;
    HRESULT hr = probe.CreateEx(templateId, parent, 0, HVDLG_END_NONE);
    if (FAILED(hr)) return hr;
    RECT rc;
    GetWindowRect(probe.m_hWnd, &rc);
    if (width) *width = rc.right - rc.left;
    if (height) *height = rc.bottom - rc.top;
    probe.Close();
    return S_OK;
}

BOOL CHvDialog::End(HWND hwnd, INT_PTR result) {
    ReturnFocus(m_hWnd, &m_hwndFocusReturn);
    switch (m_nEndMode) {
        case HVDLG_END_MODAL:
            return EndDialog(hwnd, result);
        case HVDLG_END_RUNMODAL:
            if (!PostMessageW(m_hWnd, WM_HVDLG_ENDRUN, 0, 0)) return FALSE;
            m_dwDlgFlags |= HVDLG_F_ENDPOSTED;
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL CHvDialog::IsTemplateOpen(HHVLANG lang, UINT templateId) {
    if (!HvList_IsListFast(&g_modalStack)) return FALSE;
    auto* records = reinterpret_cast<const ModalRecord*>(g_modalStack.pItems);
    for (int i = 0; i < g_modalStack.nItems; ++i)
        if (records[i].lang == lang && records[i].templateId == static_cast<int32_t>(templateId & 0xFFFF))
            return TRUE;
    return FALSE;
}

BOOL CHvDialog::AnyModalOpen() {
    return HvList_IsListFast(&g_modalStack) && g_modalStack.nItems > 0;
}

INT_PTR CALLBACK CHvDialog::FrameworkDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CHvWnd* base = FromHandle(hwnd);
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        base = FromHandle(hwnd);
        if (!base) return TRUE;
        base->m_hWnd = hwnd;
        base->m_fDisregard = 0;
        return static_cast<CHvDialog*>(base)->DialogProc(hwnd, message, wParam, lParam);
    }
    INT_PTR result = FALSE;
    if (base && base->m_hWnd && !base->m_fDisregard)
        result = static_cast<CHvDialog*>(base)->DialogProc(hwnd, message, wParam, lParam);
    if (message == WM_DESTROY || message == WM_NCDESTROY) UnbindAfterDestroy(hwnd, base);
    return result;
}

// ---- CHvCtl ----

void CHvCtl::Construct() {
    m_pfnOrigWndProc = nullptr;
    m_fCreated = 0;
}

LRESULT CHvCtl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pfnOrigWndProc) return DefWindowProcW(hwnd, message, wParam, lParam);
    return CallWindowProcW(m_pfnOrigWndProc, hwnd, message, wParam, lParam);
}

WNDPROC CHvCtl::Subclass(HWND hwnd) {
    m_hWnd = hwnd;
    SetPropW(hwnd, kCtlProperty, static_cast<HANDLE>(this));
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    m_pfnOrigWndProc = previous;
    return previous;
}

HRESULT CHvCtl::Create(const wchar_t* className, const wchar_t* title, DWORD style, DWORD exStyle, int x,
                       int y, int width, int height, HWND parent, HMENU menuOrId, void* param) {
    HWND hwnd;
    {
        CHvActivationScope scope;
        hwnd = CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menuOrId,
                               HvGetAppInstance(), param);
    }
    if (!hwnd) return E_OUTOFMEMORY;
    m_fCreated = 1;
    Subclass(hwnd);
    return S_OK;
}

void CHvCtl::Unsubclass() {
    if (!m_pfnOrigWndProc || !m_hWnd) return;
    CHvCtl* object = FromHandle(m_hWnd);
    RemovePropW(m_hWnd, kCtlProperty);
    if (!object) object = this;
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(object->m_pfnOrigWndProc));
    m_hWnd = nullptr;
    m_pfnOrigWndProc = nullptr;
}

CHvCtl* CHvCtl::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<CHvCtl*>(static_cast<void*>(GetPropW(hwnd, kCtlProperty))) : nullptr;
}

LRESULT CALLBACK CHvCtl::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return HvSeh_Guard("CHvWnd", [&]() -> intptr_t { return SubclassBody(hwnd, message, wParam, lParam); });
}

// ---- Exported helpers ----

extern "C" void HvWnd_ForwardMsg(HWND, UINT message, WPARAM wParam, LPARAM lParam, CHvWnd* const* objects,
                                 int count) {
    if (!objects) return;
    for (int i = 0; i < count; ++i)
        if (objects[i] && objects[i]->m_hWnd) SendMessageW(objects[i]->m_hWnd, message, wParam, lParam);
}

extern "C" void HvWnd_DisregardFutureMsgs(HWND hwnd) {
    if (CHvWnd* object = CHvWnd::FromHandle(hwnd)) object->m_fDisregard = 1;
}
