#include "windows/render/renderprogress.h"

#include "hvcore/hvwindow.h"
#include "dialogs/prefs/prefs.h"
#include "shell/services/appflags.h"
#include "shell/services/appframe.h"
#include "shell/services/shelltext.h"
#include "shell/services/task.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

enum : unsigned {
    IDS_RENDER_CLOSE = 1892,
    IDS_RENDER_COMPLETE = 1893,
    IDS_RENDER_CANNOTSTART = 1894,
    IDS_RENDER_CANCELLED = 1895,
    kTimerId = 1,
    kTimerMs = 250,
};

HWND g_dialog = nullptr;

struct ProgressState {
    HvTask* task = nullptr;
    int lastPercent = -1;
    int64_t elapsedAtLastPercent = 0;
    bool cancelled = false;
    bool completed = false;
    RenderDialogInfo info{};
    wchar_t path[MAX_PATH] = {};
};
ProgressState g_state;

void FormatTime(int64_t time100ns, wchar_t* out, int cch) {
    const int64_t seconds = time100ns / 10000000;
    _snwprintf(out, size_t(cch), L"%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
               static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

void Update(HWND dialog) {
    if (g_state.cancelled || g_state.completed) return;
    HvTask* current = nullptr;
    int percent = 0, count = 0, done = 0, finishedMs = 0;
    uint32_t startTick = 0;
    HvProgress_GetState(&current, &percent, &startTick, &count, &done, &finishedMs, nullptr);
    if (g_state.task && HvTask_IsCancelRequested(g_state.task)) {
        wchar_t text[256];
        Shell_LoadString(IDS_RENDER_CANCELLED, text, 256);
        SetDlgItemTextW(dialog, IDC_RENDER_STATUS, text);
        g_state.cancelled = true;
        return;
    }
    const int steps = count > 0 ? count : 1;
    const int step = done < steps ? done : steps - 1;
    int64_t elapsed = done < steps ? int64_t(GetTickCount() - startTick) * 10000 : 0;
    if (done > 0) elapsed += int64_t(finishedMs) * 10000;
    if (percent != g_state.lastPercent) {
        g_state.lastPercent = percent;
        g_state.elapsedAtLastPercent = elapsed;
    }
    const double fraction = (percent + 100.0 * step) / (100.0 * steps);
    wchar_t text[512];
    if (g_state.task && g_state.task->describe) {
        wchar_t name[300];
        g_state.task->describe(g_state.task, name, 300);
        Shell_FormatString(text, 512, g_state.task->textId, name);
    } else {
        text[0] = 0;
    }
    SetDlgItemTextW(dialog, IDC_RENDER_STATUS, text);
    wchar_t time[32];
    FormatTime(elapsed, time, 32);
    SetDlgItemTextW(dialog, IDC_RENDER_ELAPSED, time);
    FormatTime(RenderProgress_Remaining(elapsed, g_state.elapsedAtLastPercent, fraction), time, 32);
    SetDlgItemTextW(dialog, IDC_RENDER_REMAINING, time);
    SendDlgItemMessageW(dialog, IDC_RENDER_FILEBAR, PBM_SETPOS, WPARAM(percent), 0);
    SendDlgItemMessageW(dialog, IDC_RENDER_TOTALBAR, PBM_SETPOS, WPARAM(int(100 * fraction + 0.1)), 0);
}

void ShowItem(HWND dialog, int id, bool shown, bool enabled) {
    HWND item = GetDlgItem(dialog, id);
    ShowWindow(item, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(item, enabled ? TRUE : FALSE);
}

// Before completion Open and Open Folder are there but dead, and Open only when one file is made.
void ShowCompletionControls(HWND dialog) {
    const bool keeps = g_state.info.keepsDialog;
    ShowItem(dialog, IDC_RENDER_OPEN, keeps && g_state.info.fileCount == 1, false);
    ShowItem(dialog, IDC_RENDER_OPENFOLDER, keeps, false);
    ShowItem(dialog, IDC_RENDER_CLOSEONCOMPLETE, keeps, true);
    CheckDlgButton(dialog, IDC_RENDER_CLOSEONCOMPLETE,
                   keeps && g_AppPrefs.closeRenderDialogOnComplete ? BST_CHECKED : BST_UNCHECKED);
}

void ShowCompleted(HWND dialog) {
    g_state.completed = true;
    if (g_state.info.keepsDialog) {
        EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);
        wchar_t text[256];
        Shell_LoadString(IDS_RENDER_CLOSE, text, 256);
        SetDlgItemTextW(dialog, IDCANCEL, text);
        const bool exists = g_state.path[0] && GetFileAttributesW(g_state.path) != INVALID_FILE_ATTRIBUTES;
        ShowItem(dialog, IDC_RENDER_OPEN, g_state.info.fileCount == 1, g_state.info.fileCount == 1 && exists);
        ShowItem(dialog, IDC_RENDER_OPENFOLDER, true, true);
    }
    const wchar_t* slash = std::wcsrchr(g_state.path, L'\\');
    wchar_t text[512];
    Shell_FormatString(text, 512, IDS_RENDER_COMPLETE, slash ? slash + 1 : g_state.path);
    SetDlgItemTextW(dialog, IDC_RENDER_STATUS, text);
    SendDlgItemMessageW(dialog, IDC_RENDER_FILEBAR, PBM_SETPOS, 100, 0);
    SendDlgItemMessageW(dialog, IDC_RENDER_TOTALBAR, PBM_SETPOS, 100, 0);
}

// Open runs the file's program in the file's folder; Open Folder shows the folder, through explorer.exe with
// the options the preference picks.
bool OpenRendered(HWND dialog, bool folderOnly) {
    wchar_t folder[MAX_PATH];
    lstrcpynW(folder, g_state.path, MAX_PATH);
    if (wchar_t* slash = std::wcsrchr(folder, L'\\')) *slash = 0;
    if (!folderOnly)
        return reinterpret_cast<INT_PTR>(ShellExecuteW(dialog, nullptr, g_state.path, nullptr, folder, SW_SHOWNORMAL)) > 32;
    const uint32_t options = g_AppPrefs.openFolderAfterRenderOptions;
    if (!(options & 1))
        return reinterpret_cast<INT_PTR>(ShellExecuteW(dialog, nullptr, folder, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
    const std::wstring line = RenderProgress_ExplorerArguments(options, g_state.path, folder,
                                                               GetFileAttributesW(g_state.path) != INVALID_FILE_ATTRIBUTES);
    wchar_t windows[MAX_PATH];
    if (!GetWindowsDirectoryW(windows, MAX_PATH)) return false;
    std::wstring command = L"\"" + std::wstring(windows) + L"\\explorer.exe\" " + line;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    WaitForInputIdle(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

void Place(HWND dialog) {
    HWND parent = GetParent(dialog);
    RECT pr{}, dr{};
    if (!parent || !GetWindowRect(parent, &pr) || !GetWindowRect(dialog, &dr)) return;
    const int w = dr.right - dr.left, h = dr.bottom - dr.top;
    const int x = pr.left + ((pr.right - pr.left) - w) / 2;
    const int y = pr.top + ((pr.bottom - pr.top) - h) / 3;
    SetWindowPos(dialog, HWND_TOP, x > 0 ? x : 0, y > 0 ? y : 0, 0, 0, SWP_NOSIZE);
}

INT_PTR CALLBACK RenderProgressDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessageW(dialog, IDC_RENDER_FILEBAR, PBM_SETRANGE32, 0, 100);
        SendDlgItemMessageW(dialog, IDC_RENDER_TOTALBAR, PBM_SETRANGE32, 0, 100);
        Place(dialog);
        ShowCompletionControls(dialog);
        SetTimer(dialog, kTimerId, kTimerMs, nullptr);
        Update(dialog);
        return TRUE;
    case WM_TIMER:
        if (wParam == kTimerId) Update(dialog);
        return TRUE;
    case WM_RENDER_COMPLETE:
        ShowCompleted(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_RENDER_CLOSEONCOMPLETE) {
            g_AppPrefs.closeRenderDialogOnComplete =
                IsDlgButtonChecked(dialog, IDC_RENDER_CLOSEONCOMPLETE) == BST_CHECKED ? 1 : 0;
            return TRUE;
        }
        if (g_state.completed && (LOWORD(wParam) == IDC_RENDER_OPEN || LOWORD(wParam) == IDC_RENDER_OPENFOLDER)) {
            if (!OpenRendered(dialog, LOWORD(wParam) == IDC_RENDER_OPENFOLDER)) {
                wchar_t text[256];
                Shell_LoadString(IDS_RENDER_CANNOTSTART, text, 256);
                MessageBoxW(dialog, text, nullptr, MB_OK | MB_ICONINFORMATION);
            }
            DestroyWindow(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL && g_state.completed) {
            DestroyWindow(dialog);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // The writer sees the cancel at its next frame or block, stops, and the partial file is removed.
            if (g_state.task) __atomic_or_fetch(&g_state.task->flags, HVTASK_F_CANCEL, __ATOMIC_RELEASE);
            HvProgress_CancelAll();
            EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
            Update(dialog);
            return TRUE;
        }
        break;
    case WM_DESTROY:
        KillTimer(dialog, kTimerId);
        if (g_dialog == dialog) g_dialog = nullptr;
        return TRUE;
    }
    return FALSE;
}

} // namespace

int64_t RenderProgress_Remaining(int64_t elapsed, int64_t elapsedAtLastPercent, double fraction) {
    double total = 0;
    if (fraction < 0.04)
        total = double(elapsed) / 0.04;
    else if (fraction < 1)
        total = double(elapsedAtLastPercent) / fraction;
    const double left = total - double(elapsed);
    return left > 0 ? int64_t(left) : 0;
}

void RenderProgressDlg_Callback(HvTaskQueue*, HvTask* task, int code) {
    if (code == HVTASK_MODAL_BEGIN) {
        HWND frame = HvApp_GetFrameWindow();
        if (!frame || (HvApp_GetFlags() & HVAPPF_NOWINDOWS) || g_dialog) return;
        g_state = ProgressState{};
        g_state.task = task;
        RenderTask_GetDialogInfo(task, &g_state.info);
        g_dialog = HvCreateDialogParam(Shell_GetLanguage(), IDD_RENDER_PROGRESS, frame, RenderProgressDlg_Proc, 0);
        if (g_dialog) {
            ShowWindow(g_dialog, SW_SHOW);
            UpdateWindow(g_dialog);
        }
    } else if (code == HVTASK_MODAL_END) {
        if (g_dialog && IsWindow(g_dialog)) DestroyWindow(g_dialog);
        g_dialog = nullptr;
        g_state = ProgressState{};
    }
}

std::wstring RenderProgress_ExplorerArguments(uint32_t options, const wchar_t* path, const wchar_t* folder,
                                             bool fileExists) {
    std::wstring line;
    auto add = [&line](const wchar_t* option) {
        if (!line.empty()) line += L",";
        line += option;
    };
    if (options & 8) add(L"/n");
    if (options & 4) add(L"/e");
    const bool select = (options & 2) && fileExists;
    if (select) add(L"/select");
    if (!line.empty()) line += L",";
    line += L"\"" + std::wstring(select ? path : folder) + L"\"";
    return line;
}

void RenderProgressDlg_Complete() {
    HWND dialog = g_dialog;
    if (!dialog || !IsWindow(dialog)) return;
    RenderTask_GetDialogInfo(g_state.task, &g_state.info);
    if (g_state.info.path) lstrcpynW(g_state.path, g_state.info.path, MAX_PATH);
    if (!g_state.info.keepsDialog || IsDlgButtonChecked(dialog, IDC_RENDER_CLOSEONCOMPLETE) == BST_CHECKED) return;
    SendMessageW(dialog, WM_RENDER_COMPLETE, 0, 0);
    // The dialog stays until the user closes it; a quit meanwhile ends the wait and is passed on.
    MSG msg;
    while (IsWindow(dialog)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (got < 0) break;
        if (IsDialogMessageW(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_dialog == dialog && !IsWindow(dialog)) g_dialog = nullptr;
}

HWND RenderProgressDlg_GetWindow() {
    return g_dialog;
}
