#include "rizu/divazaz/hverrorlogdlg.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hverrorlog.h"

#include "hvcore/hvlang.h"

void InitLogConfig(HvErrorLogConfig* config, int caption, int messageErrors, int messageNoErrors, int buttonMode,
                   uint32_t flags, int value) {
    *config = {caption, messageNoErrors, messageErrors, buttonMode, flags, value};
}

void InitLogConfigConfirm(HvErrorLogConfig* config) {
    InitLogConfig(config, 33061, 33059, 33060, 1, 0, 7);
}

void InitLogConfigSkinLoad(HvErrorLogConfig* config) {
    InitLogConfig(config, 33062, 33058, 33060, 2, 0, 7);
}

void InitLogConfigPlain(HvErrorLogConfig* config) {
    InitLogConfig(config, 33063, -1, -1, 2, 3, 15);
}

namespace {

const wchar_t* Text(int id) {
    CHvApp* app = HvGetApp();
    const wchar_t* s = id > 0 ? HvGetString(app ? app->GetLanguage() : nullptr, static_cast<UINT>(id)) : nullptr;
    return s ? s : L"";
}

} // namespace

CHvErrorLogDlg::CHvErrorLogDlg(CHvErrorLog* log, const HvErrorLogConfig& config)
    : m_pLog(log), m_config(config), m_dwLogFlags((config.dwFlags & 2) ? 3u : 7u) {}

INT_PTR CHvErrorLogDlg::DoModal(HWND owner, const HvLogCtlConfig* config) {
    if (config) m_logConfig = *config;
    return CHvDialog::DoModal(IDD_HVERRORLOG, owner);
}

HRESULT CHvErrorLogDlg::Create(HWND owner, const HvLogCtlConfig* config) {
    if (config) m_logConfig = *config;
    return CHvDialog::Create(IDD_HVERRORLOG, owner, 0);
}

void CHvErrorLogDlg::DestroyLogControl() {
    if (!m_pLogCtl) return;
    if (m_pLogCtl->m_hWnd) DestroyWindow(m_pLogCtl->m_hWnd);
    delete m_pLogCtl;
    m_pLogCtl = nullptr;
}

void CHvErrorLogDlg::OnInitDialog(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (m_pLog) m_pLog->Reserved(hwnd, reinterpret_cast<void*>(wParam), reinterpret_cast<void*>(lParam));
    m_pLogCtl = new (std::nothrow) CHvLogCtl(m_dwLogFlags, m_config.nLogValue);
    if (m_pLogCtl) {
        const int errors = m_pLog ? m_pLog->Count(1) : 0;
        HWND placeholder = GetDlgItem(hwnd, IDC_HVERRORLOG_PLACEHOLDER);
        RECT r = {};
        if (placeholder) {
            GetWindowRect(placeholder, &r);
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        }
        if (SUCCEEDED(m_pLogCtl->Create(hwnd, &m_logConfig, 0)) && m_pLogCtl->m_hWnd) {
            SetWindowPos(m_pLogCtl->m_hWnd, placeholder, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_SHOWWINDOW | (placeholder ? 0 : SWP_NOZORDER));
            if (placeholder) DestroyWindow(placeholder);
            SetWindowLongPtrW(m_pLogCtl->m_hWnd, GWLP_ID, IDC_HVERRORLOG_PLACEHOLDER);
            m_pLogCtl->SetLog(m_pLog);
            m_pLogCtl->Refresh(m_dwLogFlags);
        }
        SetWindowTextW(hwnd, Text(m_config.nCaptionId));
        HWND message = GetDlgItem(hwnd, IDC_HVERRORLOG_MESSAGE);
        if (m_config.dwFlags & 1)
            ShowWindow(message, SW_HIDE);
        else
            SetWindowTextW(message, Text(errors >= 1 ? m_config.nMessageErrorsId : m_config.nMessageNoErrorsId));
        HWND ok = GetDlgItem(hwnd, IDOK);
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (m_config.nButtonMode == 0 || m_config.nButtonMode == 2) {
            RECT c;
            GetWindowRect(cancel, &c);
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&c), 2);
            ShowWindow(cancel, SW_HIDE);
            SetWindowPos(ok, nullptr, c.left, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        } else if (m_config.nButtonMode == 1 && errors >= 1) {
            EnableWindow(ok, FALSE);
        }
        if (m_config.nButtonMode == 2) SetWindowTextW(ok, Text(IDS_HVERRORLOG_CONTINUE));
    }
    // Centred on the owner's screen.
    RECT w, work;
    GetWindowRect(hwnd, &w);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - (w.right - w.left)) / 2,
                 work.top + (work.bottom - work.top - (w.bottom - w.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int CHvErrorLogDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(hwnd, wParam, lParam);
            return 1;
        case WM_DESTROY:
            DestroyLogControl();
            return 1;
        case WM_COMMAND:
            // With errors in the log, OK (or Enter) ends the dialog as Cancel.
            if (LOWORD(wParam) == IDOK && m_pLog && m_pLog->Count(1) >= 1) {
                SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
                return 1;
            }
            break;
        default:
            break;
    }
    return CHvDialog::DialogProc(hwnd, message, wParam, lParam);
}
