// The sheet itself: one showing at a time, its pages built from one table, and the undo step that spans
// every apply of one showing.
#include "dialogs/projprops/projprops.h"
#include "dialogs/projprops/internalpage.h"
#include "dialogs/projprops/projprops_hooks.h"
#include "dialogs/projprops/projprops_page.h"

#include "project/currentproject.h"
#include "shell/services/shelltext.h"

#include "hvcore/hvhelp.h"

#include <prsht.h>

#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>

namespace projprops_sheet {

// Undo operation of a project properties change.
constexpr uint32_t kUndoOperation = 170;

struct PageRow {
    int dialog;
    DLGPROC procedure;
};

const PageRow kPages[] = {
    {IDD_PROJPROPS_VIDEO, VideoPage_DlgProc},     {IDD_PROJPROPS_AUDIO, AudioPage_DlgProc},
    {IDD_PROJPROPS_RULER, RulerPage_DlgProc},     {IDD_PROJPROPS_SUMMARY, SummaryPage_DlgProc},
    {IDD_PROJPROPS_AUDIOCD, CdPage_DlgProc},      {IDD_PROJPROPS_INTERNAL, InternalPage_DlgProc},
};
// The Internal page is the table's last row; it shows only while Shift is held as the sheet opens.
constexpr size_t kPlainPages = std::size(kPages) - 1;

int g_showing = 0;

HINSTANCE PageModule(int dialog) {
    HINSTANCE module = HvLang_GetModule(Shell_GetLanguage());
    if (module && FindResourceW(module, MAKEINTRESOURCEW(dialog), reinterpret_cast<LPCWSTR>(RT_DIALOG)))
        return module;
    return GetModuleHandleW(nullptr);
}

int CALLBACK SheetCallback(HWND, UINT, LPARAM) {
    return 0;
}

void CentreOn(HWND sheet, HWND owner) {
    RECT r{}, o{};
    GetWindowRect(sheet, &r);
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &o);
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &o, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(sheet, nullptr, o.left + ((o.right - o.left) - w) / 2, o.top + ((o.bottom - o.top) - h) / 2, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace projprops_sheet

int ProjProps_IsShowing() {
    return projprops_sheet::g_showing;
}

int ProjProps_ShowDialog(HWND parent, int startPage, PFNPROJPROPSCALLBACK load, PFNPROJPROPSCALLBACK apply,
                         PFNPROJPROPSCALLBACK saveAsDefaults, void* target) {
    using namespace projprops_sheet;
    const ProjPropsHooks& hooks = ProjProps_Hooks();
    if (g_showing || hooks.isRecording()) return 0;

    // The record is large (dozens of paths): it lives on the heap for this showing only.
    auto record = std::make_unique<tHVPROJPROPSDATA>();
    std::memset(record.get(), 0, sizeof(tHVPROJPROPSDATA));
    record->target = target;
    record->apply = apply;
    if (load) load(record.get());
    record->parent = parent;
    record->centreOnce = 1;

    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_USECALLBACK | PSH_PROPSHEETPAGE;
    if (record->hideApply) header.dwFlags |= PSH_NOAPPLYNOW;
    header.hwndParent = parent;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = record->caption;
    header.pfnCallback = SheetCallback;

    const bool internal = GetKeyState(VK_SHIFT) < 0 && InternalPage_CopyRows(record.get()) > 0;
    PROPSHEETPAGEW pages[std::size(kPages)]{};
    UINT count = 0;
    for (size_t i = 0; i < (internal ? std::size(kPages) : kPlainPages); ++i) {
        const PageRow& row = kPages[i];
        PROPSHEETPAGEW& page = pages[count];
        page.dwSize = sizeof page;
        page.dwFlags = 0;
        page.hInstance = PageModule(row.dialog);
        // A page whose dialog this build cannot find is left out; the others still show.
        if (!FindResourceW(page.hInstance, MAKEINTRESOURCEW(row.dialog), reinterpret_cast<LPCWSTR>(RT_DIALOG)))
            continue;
        page.pszTemplate = MAKEINTRESOURCEW(row.dialog);
        page.pfnDlgProc = row.procedure;
        page.lParam = reinterpret_cast<LPARAM>(record.get());
        ++count;
    }
    if (!count) {
        InternalPage_FreeRows(record.get());
        return 0;
    }
    header.nPages = count;
    header.ppsp = pages;
    header.nStartPage = startPage < 0 ? 0u : static_cast<UINT>(startPage) >= count ? count - 1 : static_cast<UINT>(startPage);

    HVPROJECT* project = static_cast<HVPROJECT*>(target);
    const bool current = apply == ProjProps_ApplyToProject && project && project == App_GetCurrentProject();
    if (current) {
        ProjProps_ClearUndoParts();
        hooks.undoBegin(project, kUndoOperation, nullptr);
    }

    g_showing = 1;
    PropertySheetW(&header);
    g_showing = 0;

    if (record->applied && current) hooks.undoMarkModified(project);
    if (record->startNewProjects && saveAsDefaults) saveAsDefaults(record.get());
    if (current) hooks.undoEnd(project, 0);

    HvSummary_Free(&record->summary);
    InternalPage_FreeRows(record.get());
    hooks.statusBarUpdate();
    return record->applied;
}

int ProjProps_ShowForCurrentProject(HWND parent, int startPage) {
    HVPROJECT* project = App_GetCurrentProject();
    if (!project) return 0;
    return ProjProps_ShowDialog(parent, startPage, ProjProps_LoadFromProject, ProjProps_ApplyToProject,
                                ProjProps_SaveAsDefaults, project);
}

tHVPROJPROPSDATA* ProjProps_InitPage(HWND page, LPARAM creationParameter) {
    auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(creationParameter);
    auto* record = sheetPage ? reinterpret_cast<tHVPROJPROPSDATA*>(sheetPage->lParam) : nullptr;
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    if (record && record->centreOnce) {
        record->centreOnce = 0;
        projprops_sheet::CentreOn(GetParent(page), record->parent);
    }
    return record;
}

tHVPROJPROPSDATA* ProjProps_PageRecord(HWND page) {
    return reinterpret_cast<tHVPROJPROPSDATA*>(GetWindowLongPtrW(page, DWLP_USER));
}

void ProjProps_MarkPage(HWND page, tHVPROJPROPSDATA* record) {
    if (!record) return;
    record->changed = 1;
    if (!record->hideApply) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

BOOL ProjProps_PageCommon(HWND page, UINT message, WPARAM wparam, LPARAM lparam, int part,
                          void (*read)(HWND page, tHVPROJPROPSDATA* record), DWORD helpTopic) {
    tHVPROJPROPSDATA* record = ProjProps_PageRecord(page);
    if (!record) return FALSE;
    switch (message) {
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
            switch (header->code) {
                case PSN_SETACTIVE:
                    CheckDlgButton(page, IDC_PROJPROPS_STARTNEW, record->startNewProjects ? BST_CHECKED : BST_UNCHECKED);
                    SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
                    return TRUE;
                case PSN_APPLY:
                    record->pending[part] = 1;
                    if (read) read(page, record);
                    if (record->apply) record->apply(record);
                    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
                    return TRUE;
                case PSN_RESET:
                    record->changed = 0;
                    return TRUE;
                default:
                    return FALSE;
            }
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDC_PROJPROPS_STARTNEW && HIWORD(wparam) == BN_CLICKED) {
                record->startNewProjects = IsDlgButtonChecked(page, IDC_PROJPROPS_STARTNEW) == BST_CHECKED;
                ProjProps_MarkPage(page, record);
                return TRUE;
            }
            return FALSE;
        case WM_HELP:
            HvHelp_ContextHelp(0, page, helpTopic, 15, 0);
            return TRUE;
        case WM_SYSCOMMAND:
            if ((wparam & 0xFFF0) != SC_CONTEXTHELP) return FALSE;
            HvHelp_ContextHelp(0, page, helpTopic, 15, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

void ProjProps_AddListItem(HWND page, int control, const wchar_t* text, LPARAM data) {
    const LRESULT index = SendDlgItemMessageW(page, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (index >= 0) SendDlgItemMessageW(page, control, CB_SETITEMDATA, index, data);
}

void ProjProps_AddListString(HWND page, int control, unsigned stringId, LPARAM data) {
    wchar_t text[256];
    if (!ProjProps_LoadText(stringId, text, 256)) swprintf(text, 256, L"%u", stringId);
    ProjProps_AddListItem(page, control, text, data);
}

bool ProjProps_SelectListData(HWND page, int control, LPARAM value) {
    const LRESULT count = SendDlgItemMessageW(page, control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (SendDlgItemMessageW(page, control, CB_GETITEMDATA, i, 0) == value) {
            SendDlgItemMessageW(page, control, CB_SETCURSEL, i, 0);
            return true;
        }
    }
    return false;
}

LPARAM ProjProps_SelectedData(HWND page, int control, LPARAM fallback) {
    const LRESULT index = SendDlgItemMessageW(page, control, CB_GETCURSEL, 0, 0);
    return index < 0 ? fallback : SendDlgItemMessageW(page, control, CB_GETITEMDATA, index, 0);
}

int ProjProps_LoadText(unsigned id, wchar_t* buffer, int room) {
    return Shell_LoadString(id, buffer, room);
}

void ProjProps_SetDouble(HWND page, int control, double value, int decimals) {
    wchar_t text[64];
    swprintf(text, 64, L"%.*f", decimals, value);
    SetDlgItemTextW(page, control, text);
}

bool ProjProps_GetDouble(HWND page, int control, double* value) {
    wchar_t text[256] = {};
    GetDlgItemTextW(page, control, text, 256);
    wchar_t* end = nullptr;
    const double v = wcstod(text, &end);
    if (end == text) return false;
    *value = v;
    return true;
}

bool ProjProps_GetInt(HWND page, int control, long long* value) {
    wchar_t text[256] = {};
    GetDlgItemTextW(page, control, text, 256);
    wchar_t* end = nullptr;
    const long long v = wcstoll(text, &end, 10);
    if (end == text) return false;
    *value = v;
    return true;
}
