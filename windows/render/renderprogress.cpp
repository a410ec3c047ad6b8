#include "windows/render/renderprogress.h"

#include "hvcore/hvwindow.h"
#include "shell/services/appflags.h"
#include "shell/services/appframe.h"
#include "shell/services/shelltext.h"
#include "shell/services/task.h"

#include <commctrl.h>

#include <cwchar>

namespace {

enum : unsigned {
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
};
ProgressState g_state;

void FormatTime(int64_t time100ns, wchar_t* out, int cch) {
    const int64_t seconds = time100ns / 10000000;
    _snwprintf(out, size_t(cch), L"%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
               static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

void Update(HWND dialog) {
    if (g_state.cancelled) return;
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
        SetTimer(dialog, kTimerId, kTimerMs, nullptr);
        Update(dialog);
        return TRUE;
    case WM_TIMER:
        if (wParam == kTimerId) Update(dialog);
        return TRUE;
    case WM_COMMAND:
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
        g_dialog = HvCreateDialogParam(Shell_GetLanguage(), IDD_RENDER_PROGRESS, frame, RenderProgressDlg_Proc, 0);
        if (g_dialog) {
            ShowWindow(g_dialog, SW_SHOW);
            UpdateWindow(g_dialog);
        }
    } else if (code == HVTASK_MODAL_END) {
        if (g_dialog) DestroyWindow(g_dialog);
        g_dialog = nullptr;
        g_state = ProgressState{};
    }
}

HWND RenderProgressDlg_GetWindow() {
    return g_dialog;
}
