#include "rizu/divazaz/hvlogctl.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hverrorlog.h"

#include "hvcore/hvlang.h"

#include <algorithm>
#include <new>

namespace {

HHVLANG Language() {
    CHvApp* app = HvGetApp();
    return app ? app->GetLanguage() : nullptr;
}

const wchar_t* Text(UINT id) {
    const wchar_t* s = HvGetString(Language(), id);
    return s ? s : L"";
}

// The filter choices and their masks.
const uint32_t kMasks[] = {0xFFFFFFFFu, 3u, 1u};

int IconOf(uint32_t kind) {
    return (kind & 1) ? 0 : (kind & 2) ? 1 : 2;
}

HIMAGELIST KindIcons(UINT stripId) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 3);
    if (!list) return nullptr;
    HINSTANCE module = Language() ? HvLang_GetModule(Language()) : nullptr;
    HBITMAP strip = module ? static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(stripId ? stripId : IDB_HVLOGCTL_ICONS),
                                                             IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
                           : nullptr;
    if (strip) {
        ImageList_AddMasked(list, strip, RGB(255, 0, 255));
        DeleteObject(strip);
    } else {
        // Without a strip of its own the control shows the system's error, warning and information icons.
        for (const wchar_t* id : {IDI_ERROR, IDI_WARNING, IDI_INFORMATION}) {
            HICON icon = static_cast<HICON>(LoadImageW(nullptr, id, IMAGE_ICON, 16, 16, LR_SHARED));
            ImageList_AddIcon(list, icon);
        }
    }
    return list;
}

} // namespace

CHvLogCtl::CHvLogCtl(uint32_t flags, int32_t value) : m_nValue(value), m_dwFlags(flags) {}

CHvLogCtl::~CHvLogCtl() {
    ReleaseLog();
}

void CHvLogCtl::ReleaseLog() {
    if (m_fOwnsLog && m_pLog) {
        m_pLog->Destroy();
        delete m_pLog;
    }
    m_pLog = nullptr;
    m_fOwnsLog = 0;
}

HRESULT CHvLogCtl::Create(HWND parent, const HvLogCtlConfig* config, DWORD) {
    if (config) m_config = *config;
    return CHvDialog::Create(IDD_HVLOGCTL, parent, 0);
}

HRESULT CHvLogCtl::SetLog(CHvErrorLog* log) {
    if (log == m_pLog) return 0x0004E001;
    ReleaseLog();
    m_pLog = log;
    return S_OK;
}

HRESULT CHvLogCtl::CreateLog(CHvErrorLog** out) {
    ReleaseLog();
    auto* log = new (std::nothrow) CHvErrorLog;
    if (!log) return E_OUTOFMEMORY;
    const HRESULT hr = log->Create();
    if (FAILED(hr)) {
        delete log;
        return hr;
    }
    m_pLog = log;
    m_fOwnsLog = 1;
    if (out) *out = log;
    return S_OK;
}

uint32_t CHvLogCtl::GetMask() const {
    if (!(m_dwFlags & HVLOGCTL_FILTER) || !m_hWnd) return 0xFFFFFFFFu;
    const LRESULT choice = SendDlgItemMessageW(m_hWnd, IDC_HVLOGCTL_FILTER, CB_GETCURSEL, 0, 0);
    return choice >= 0 && choice < 3 ? kMasks[choice] : 0xFFFFFFFFu;
}

HRESULT CHvLogCtl::Fill(uint32_t mask, bool grouped) {
    HWND list = GetList();
    if (!m_pLog || !list) return E_FAIL;
    if (!SendMessageW(list, LVM_DELETEALLITEMS, 0, 0)) return E_FAIL;
    HRESULT result = S_OK;
    int errors = 0, warnings = 0, inserted = 0;
    for (auto it = m_pLog->Begin(mask), end = m_pLog->End(mask); it != end; ++it) {
        CHvErrorLogEntry* entry = it.Get();
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        item.pszText = LPSTR_TEXTCALLBACKW;
        item.lParam = reinterpret_cast<LPARAM>(entry);
        item.iImage = IconOf(entry->m_kind);
        if (!grouped)
            item.iItem = inserted;
        else if (entry->m_kind & 1)
            item.iItem = errors;
        else if (entry->m_kind & 2)
            item.iItem = errors + warnings;
        else
            item.iItem = inserted;
        if (SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) < 0) {
            result = E_FAIL;
            break;
        }
        if (entry->m_kind & 1)
            ++errors;
        else if (entry->m_kind & 2)
            ++warnings;
        ++inserted;
    }
    if (!inserted) {
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.pszText = const_cast<wchar_t*>(Text(IDS_HVLOGCTL_NOTHING));
        item.iImage = 2;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    RECT c;
    GetClientRect(list, &c);
    int width = c.right;
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < rows; ++i) {
        wchar_t text[1040] = {};
        LVITEMW item = {};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 1040;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        const int w = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
        width = std::max(width, w + GetSystemMetrics(SM_CXSMICON) + 12);
    }
    if (!SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, width)) result = E_FAIL;
    return result;
}

HRESULT CHvLogCtl::Refresh(uint32_t what) {
    HRESULT result = S_OK;
    if (what & HVLOGCTL_REFRESH_LIST) result = Fill(GetMask(), (what & HVLOGCTL_REFRESH_GROUP) != 0);
    HWND list = GetList();
    if ((what & HVLOGCTL_REFRESH_HELP) && (m_dwFlags & HVLOGCTL_HELP) && m_hwndToolbar && list) {
        bool entrySelected = false;
        for (int i = -1; (i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) {
            LVITEMW item = {};
            item.mask = LVIF_PARAM;
            item.iItem = i;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            if (item.lParam) entrySelected = true;
        }
        SendMessageW(m_hwndToolbar, TB_ENABLEBUTTON, HVCMD_LOG_HELP, entrySelected);
    }
    if ((m_dwFlags & HVLOGCTL_COPY) && m_hwndToolbar)
        SendMessageW(m_hwndToolbar, TB_ENABLEBUTTON, HVCMD_LOG_COPY, m_pLog && m_pLog->Count(GetMask()) > 0);
    return result;
}

void CHvLogCtl::OnInit(HWND hwnd) {
    HWND list = GetDlgItem(hwnd, IDC_HVLOGCTL_LIST);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(KindIcons(m_config.nIconStripId)));
    RECT c;
    GetClientRect(list, &c);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = c.right + 1;
    column.pszText = const_cast<wchar_t*>(Text(IDS_HVLOGCTL_COLUMN));
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    HWND filter = GetDlgItem(hwnd, IDC_HVLOGCTL_FILTER);
    for (int i = 0; i < 3; ++i)
        SendMessageW(filter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(IDS_HVLOGCTL_ALL + i)));
    SendMessageW(filter, CB_SETCURSEL, 0, 0);
    if (!(m_dwFlags & HVLOGCTL_FILTER)) {
        ShowWindow(filter, SW_HIDE);
        ShowWindow(GetDlgItem(hwnd, IDC_HVLOGCTL_FILTERLABEL), SW_HIDE);
    }
    // The toolbar takes the placeholder's place and id.
    HWND placeholder = GetDlgItem(hwnd, IDC_HVLOGCTL_TOOLBAR);
    m_hwndToolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                                    WS_CHILD | TBSTYLE_TRANSPARENT | TBSTYLE_LIST | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                                        CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                                    0, 0, 0, 0, hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (m_hwndToolbar) {
        SendMessageW(m_hwndToolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        SendMessageW(m_hwndToolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
        if (m_config.hNormal) SendMessageW(m_hwndToolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_config.hNormal));
        if (m_config.hHot) SendMessageW(m_hwndToolbar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(m_config.hHot));
        if (m_config.hDisabled)
            SendMessageW(m_hwndToolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_config.hDisabled));
        struct Button {
            uint32_t flag;
            int command;
            int image;
        } buttons[] = {{HVLOGCTL_COPY, HVCMD_LOG_COPY, m_config.nCopyImage},
                       {HVLOGCTL_HELP, HVCMD_LOG_HELP, m_config.nHelpImage},
                       {HVLOGCTL_CLEAR, HVCMD_LOG_CLEAR, m_config.nClearImage}};
        for (const Button& b : buttons) {
            if (!(m_dwFlags & b.flag)) continue;
            TBBUTTON tb = {};
            tb.iBitmap = m_config.hNormal ? b.image : I_IMAGENONE;
            tb.idCommand = b.command;
            tb.fsState = TBSTATE_ENABLED;
            tb.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
            tb.iString = reinterpret_cast<INT_PTR>(Text(b.command));
            SendMessageW(m_hwndToolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&tb));
        }
        SetWindowPos(m_hwndToolbar, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        if (placeholder) DestroyWindow(placeholder);
        SetWindowLongPtrW(m_hwndToolbar, GWLP_ID, IDC_HVLOGCTL_TOOLBAR);
    }
    PlaceControls();
}

void CHvLogCtl::PlaceControls() {
    if (!m_hWnd) return;
    RECT c;
    GetClientRect(m_hWnd, &c);
    int top = 0;
    SIZE size = {0, 0};
    if (m_hwndToolbar) {
        SendMessageW(m_hwndToolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
        SetWindowPos(m_hwndToolbar, nullptr, c.right - size.cx - 1, c.top + 1, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        top = size.cy + 2;
    }
    HWND filter = GetDlgItem(m_hWnd, IDC_HVLOGCTL_FILTER);
    RECT f = {};
    if (filter && (m_dwFlags & HVLOGCTL_FILTER)) {
        GetWindowRect(filter, &f);
        top = std::max<int>(top, f.bottom - f.top + 2);
    }
    SetWindowPos(GetList(), nullptr, 0, top, c.right, std::max<int>(0, c.bottom - top), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHvLogCtl::OnCommand(UINT id, UINT code) {
    if (id == IDC_HVLOGCTL_FILTER && code == CBN_SELCHANGE) {
        Refresh(m_dwFlags);
    } else if (id == HVCMD_LOG_CLEAR) {
        SendMessageW(GetList(), LVM_DELETEALLITEMS, 0, 0);
        if (m_pLog) m_pLog->Clear();
    } else if (id == HVCMD_LOG_COPY) {
        if (m_pLog) m_pLog->CopyToClipboard(Language(), (m_dwFlags & HVLOGCTL_FILTER) ? GetMask() : 0xFFFFFFFFu);
    } else if (id == HVCMD_LOG_HELP) {
        // Help topics open through the program's help system, which this build does not carry.
    }
}

int CHvLogCtl::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInit(hwnd);
            return 1;
        case WM_DESTROY:
            if (m_hwndToolbar) DestroyWindow(m_hwndToolbar);
            m_hwndToolbar = nullptr;
            if (HWND list = GetList()) ImageList_Destroy(reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
            break;
        case WM_SIZE:
            PlaceControls();
            return 1;
        case WM_ENABLE:
            EnableWindow(GetDlgItem(hwnd, IDC_HVLOGCTL_FILTER), static_cast<BOOL>(wParam));
            EnableWindow(GetList(), static_cast<BOOL>(wParam));
            if (m_hwndToolbar) EnableWindow(m_hwndToolbar, static_cast<BOOL>(wParam));
            return 1;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 1;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->idFrom != IDC_HVLOGCTL_LIST) break;
            if (header->code == LVN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                auto* entry = reinterpret_cast<CHvErrorLogEntry*>(info->item.lParam);
                if (entry && info->item.iSubItem == 0 && (info->item.mask & LVIF_TEXT)) {
                    if (entry->m_messageId) {
                        CHvString text;
                        const wchar_t* format = HvGetString(Language(), entry->m_messageId);
                        text.Format(1039, format ? format : L"%s", entry->m_text.GetString());
                        lstrcpynW(m_szText, text, 1040);
                    } else {
                        lstrcpynW(m_szText, entry->m_text, 1040);
                    }
                    info->item.pszText = m_szText;
                }
                return 1;
            }
            if (header->code == LVN_ITEMCHANGED) Refresh(HVLOGCTL_REFRESH_HELP);
            return 1;
        }
        default:
            break;
    }
    return CHvDialog::DialogProc(hwnd, message, wParam, lParam);
}
