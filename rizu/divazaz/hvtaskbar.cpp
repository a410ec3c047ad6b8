#include "rizu/divazaz/hvtaskbar.h"
#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvresult.h"
#include "hvcore/hvtheme.h"
#include "hvcore/hvwndutil.h"

#include <shobjidl.h>

#include <vector>

namespace {

UINT g_buttonCreated = 0;
constexpr int kTipRoom = 260;

typedef BOOL(WINAPI* PFNFILTER)(UINT, DWORD);

} // namespace

void HvThumbButtons_Init(tHVTHUMBBUTTONS* description) {
    if (description) *description = {-1, nullptr, 0};
}

UINT CHvTaskbarManager::GetButtonCreatedMessage() {
    return g_buttonCreated;
}

CHvTaskbarManager::~CHvTaskbarManager() {
    Term();
}

HRESULT CHvTaskbarManager::Init() {
    m_fEnabled = HvOSVersionOK(6, 1) ? 1 : 0;
    if (!m_fEnabled) return S_OK;
    g_buttonCreated = RegisterWindowMessageW(L"TaskbarButtonCreated");
    HMODULE user = LoadLibraryW(L"user32.dll");
    if (!user) return HRESULT_FROM_WIN32(GetLastError());
    if (auto filter = reinterpret_cast<PFNFILTER>(reinterpret_cast<void*>(GetProcAddress(user, "ChangeWindowMessageFilter")))) {
        filter(g_buttonCreated, MSGFLT_ADD);
        filter(WM_COMMAND, MSGFLT_ADD);
    }
    if (!FreeLibrary(user)) return HRESULT_FROM_WIN32(GetLastError());
    return S_OK;
}

void CHvTaskbarManager::Term() {
    m_fEnabled = 0;
    if (m_pList) {
        m_pList->Release();
        m_pList = nullptr;
    }
}

int CHvTaskbarManager::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
    if (!m_fEnabled) return 0;
    if (g_buttonCreated && message == g_buttonCreated) {
        OnButtonCreated(window);
        if (result) *result = 0;
        return 1;
    }
    if (message == WM_COMMAND) {
        const int handled = OnThumbButtonCommand(HIWORD(wParam), LOWORD(wParam));
        if (handled && result) *result = 0;
        return handled;
    }
    return 0;
}

void CHvTaskbarManager::OnButtonCreated(HWND window) {
    if (!m_fEnabled) return;
    if (m_pList) {
        m_pList->Release();
        m_pList = nullptr;
    }
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&m_pList))) ||
        !m_pList) {
        m_pList = nullptr;
        m_fEnabled = 0;
        return;
    }
    tHVTHUMBBUTTONS description;
    HvThumbButtons_Init(&description);
    if (GetThumbButtons(&description)) {
        m_nImageKind = description.nImageKind;
        CHvApp* app = HvGetApp();
        HIMAGELIST images = app && app->GetSkinManager() ? app->GetSkinManager()->GetImageList(m_nImageKind) : nullptr;
        if (FAILED(m_pList->ThumbBarSetImageList(window, images))) {
            m_nImageKind = -1;
            m_fEnabled = 0;
            return;
        }
        if (description.nButtons > 0 && description.pButtons) {
            std::vector<THUMBBUTTON> buttons(static_cast<size_t>(description.nButtons));
            for (int i = 0; i < description.nButtons; ++i) {
                const HvThumbButton& b = description.pButtons[i];
                THUMBBUTTON& t = buttons[static_cast<size_t>(i)];
                t.dwMask = THB_BITMAP | THB_FLAGS;
                t.iId = static_cast<UINT>(b.command);
                t.iBitmap = static_cast<UINT>(b.image);
                t.dwFlags = static_cast<THUMBBUTTONFLAGS>(b.flags);
                if (b.tooltip == 0 && app) {
                    t.dwMask = static_cast<THUMBBUTTONMASK>(t.dwMask | THB_TOOLTIP);
                    app->GetStringLine(static_cast<UINT>(b.command), t.szTip, kTipRoom);
                } else if (b.tooltip > 0) {
                    t.dwMask = static_cast<THUMBBUTTONMASK>(t.dwMask | THB_TOOLTIP);
                    lstrcpynW(t.szTip, HvGetString(app ? app->GetLanguage() : HvLang_GetCurrent(), static_cast<UINT>(b.tooltip)),
                              kTipRoom);
                }
            }
            if (FAILED(m_pList->ThumbBarAddButtons(window, static_cast<UINT>(buttons.size()), buttons.data()))) {
                m_fEnabled = 0;
                return;
            }
        }
    }
    ResetTaskbarButton(window);
}

void CHvTaskbarManager::ResetTaskbarButton(HWND window) {
    if (!m_fEnabled || !m_pList) return;
    m_pList->SetProgressState(window, TBPF_NOPROGRESS);
    m_pList->SetOverlayIcon(window, nullptr, nullptr);
}

HRESULT CHvTaskbarManager::UpdateThumbButtons(HWND window, const tHVTHUMBBUTTONS* description) {
    if (!m_fEnabled || !m_pList) return HV_S_NOTHINGDONE;
    if (!description) return E_POINTER;
    CHvApp* app = HvGetApp();
    if (description->nImageKind != -1) {
        m_nImageKind = description->nImageKind;
        HIMAGELIST images = app && app->GetSkinManager() ? app->GetSkinManager()->GetImageList(m_nImageKind) : nullptr;
        HRESULT hr = m_pList->ThumbBarSetImageList(window, images);
        if (FAILED(hr)) return hr;
    }
    if (description->nButtons <= 0 || !description->pButtons) return S_OK;
    std::vector<THUMBBUTTON> buttons;
    try {
        buttons.resize(static_cast<size_t>(description->nButtons));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    for (int i = 0; i < description->nButtons; ++i) {
        const HvThumbButton& b = description->pButtons[i];
        THUMBBUTTON& t = buttons[static_cast<size_t>(i)];
        t.iId = static_cast<UINT>(b.command);
        if (b.image != -1) {
            t.dwMask = static_cast<THUMBBUTTONMASK>(t.dwMask | THB_BITMAP);
            t.iBitmap = static_cast<UINT>(b.image);
        }
        if (b.flags != -1) {
            t.dwMask = static_cast<THUMBBUTTONMASK>(t.dwMask | THB_FLAGS);
            t.dwFlags = static_cast<THUMBBUTTONFLAGS>(b.flags);
        }
        if (b.tooltip >= 0) {
            t.dwMask = static_cast<THUMBBUTTONMASK>(t.dwMask | THB_TOOLTIP);
            if (b.tooltip > 0)
                lstrcpynW(t.szTip, HvGetString(app ? app->GetLanguage() : HvLang_GetCurrent(), static_cast<UINT>(b.tooltip)),
                          kTipRoom);
        }
    }
    return m_pList->ThumbBarUpdateButtons(window, static_cast<UINT>(buttons.size()), buttons.data());
}

HRESULT CHvTaskbarManager::SetOverlayIcon(HWND window, UINT iconId, const wchar_t* description) {
    if (!m_fEnabled || !m_pList) return HV_S_NOTHINGDONE;
    CHvApp* app = HvGetApp();
    HICON icon = HvLoadIcon(app ? app->GetLanguage() : HvLang_GetCurrent(), iconId);
    if (!icon) return E_UNEXPECTED;
    const HRESULT hr = m_pList->SetOverlayIcon(window, icon, description);
    DestroyIcon(icon);
    return hr;
}

HRESULT CHvTaskbarManager::ClearOverlayIcon(HWND window) {
    if (!m_fEnabled || !m_pList) return HV_S_NOTHINGDONE;
    return m_pList->SetOverlayIcon(window, nullptr, nullptr);
}

HRESULT CHvTaskbarManager::SetState(HWND window, int state) {
    if (!m_fEnabled || !m_pList) return HV_S_NOTHINGDONE;
    return m_pList->SetProgressState(window, static_cast<TBPFLAG>(state));
}

HRESULT CHvTaskbarManager::SetNoProgress(HWND window) {
    return SetState(window, TBPF_NOPROGRESS);
}
HRESULT CHvTaskbarManager::SetIndeterminate(HWND window) {
    return SetState(window, TBPF_INDETERMINATE);
}
HRESULT CHvTaskbarManager::SetNormal(HWND window) {
    return SetState(window, TBPF_NORMAL);
}
HRESULT CHvTaskbarManager::SetError(HWND window) {
    return SetState(window, TBPF_ERROR);
}
HRESULT CHvTaskbarManager::SetPaused(HWND window) {
    return SetState(window, TBPF_PAUSED);
}

HRESULT CHvTaskbarManager::SetProgress(HWND window, uint64_t done, uint64_t total) {
    if (!m_fEnabled || !m_pList) return HV_S_NOTHINGDONE;
    if (done < total) return m_pList->SetProgressValue(window, done, total);
    return m_pList->SetProgressState(window, TBPF_NOPROGRESS);
}

HRESULT CHvTaskbarManager::RefreshImageList(HWND window) {
    if (!m_fEnabled || !m_pList || m_nImageKind == -1) return HV_S_NOTHINGDONE;
    CHvApp* app = HvGetApp();
    HIMAGELIST images = app && app->GetSkinManager() ? app->GetSkinManager()->GetImageList(m_nImageKind) : nullptr;
    return m_pList->ThumbBarSetImageList(window, images);
}
