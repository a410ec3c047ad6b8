// The progress display of the task queue: the title prefix, the outside notification window, the status
// bar's progress row and the taskbar button.
#include "shell/progressdisplay.h"
#include "shell/cmdline.h"
#include "shell/frame.h"
#include "shell/services/shelltext.h"
#include "shell/statusbar.h"
#include "shell/services/taskqueue_internal.h"

#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

namespace {

enum : unsigned {
    IDS_PROGRESS_TITLE_OF = 1886,
    IDS_PROGRESS_CANCELLED = 16619,
    IDS_PROGRESS_FAILED = 16620,
    IDS_PROGRESS_COMPLETED = 16621,
};

constexpr int kTitlePrefixRoom = 40;
constexpr int kStatusRoom = 340;

DWORD g_lastNotifyTick = 0;
bool g_notifiedOnce = false;

struct Snapshot {
    bool busy;
    HvTask* current;
    int progress;
    int batchCount, batchDone, lastDone, lastMs;
    HRESULT lastResult;
};

Snapshot Read() {
    HvTaskQueue* q = HvTask_GetQueue();
    EnterCriticalSection(&q->lock);
    Snapshot s;
    s.busy = q->currentTask || q->batchCount != 0 || q->holding;
    s.current = q->currentTask;
    s.progress = q->progressValue;
    s.batchCount = q->batchCount;
    s.batchDone = q->batchDone;
    s.lastDone = q->lastDone;
    s.lastMs = q->lastMs;
    s.lastResult = q->lastResult;
    LeaveCriticalSection(&q->lock);
    return s;
}

void Notify(const Snapshot& s) {
    uint32_t interval = 0;
    HWND target = HvCmdLine_GetNotifyWindow(&interval);
    const int count = s.busy ? s.batchCount : s.lastDone;
    if (!target || count == 0) return;
    const DWORD now = GetTickCount();
    if (g_notifiedOnce && now >= g_lastNotifyTick && now - g_lastNotifyTick < interval) return;
    g_notifiedOnce = true;
    g_lastNotifyTick = now;
    const int done = s.busy ? s.batchDone : s.lastDone;
    const int progress = s.progress > 0 ? s.progress : 0;
    int32_t percent = static_cast<int32_t>((progress + static_cast<int64_t>(done) * 100) / count);
    COPYDATASTRUCT data = {1, sizeof percent, &percent};
    DWORD_PTR answer;
    // A window that does not answer must not hang the display.
    SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(HvFrame_GetWindow()),
                        reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 2000, &answer);
}

void FormatElapsed(int milliseconds, wchar_t* out, int room) {
    if (milliseconds < 0) milliseconds = 0;
    int ms = milliseconds % 1000;
    int seconds = milliseconds / 1000;
    HvPrintF(out, room, L"%02d:%02d:%02d.%03d", seconds / 3600, (seconds / 60) % 60, seconds % 60, ms);
}

} // namespace

void HvProgress_ResetNotifyClock() {
    g_notifiedOnce = false;
    g_lastNotifyTick = 0;
}

int HvProgress_FormatTitlePrefix(wchar_t* out, int room) {
    if (!out || room <= 0) return 0;
    out[0] = 0;
    Snapshot s = Read();
    if (!s.busy || s.progress < 0) return 0;
    if (s.batchCount < 2) return HvPrintF(out, room, L"$d%%", s.progress);
    return Shell_FormatString(out, room, IDS_PROGRESS_TITLE_OF, s.progress, s.batchDone + 1, s.batchCount);
}

void HvProgress_UpdateDisplay() {
    Snapshot s = Read();
    wchar_t prefix[kTitlePrefixRoom];
    HvProgress_FormatTitlePrefix(prefix, kTitlePrefixRoom);
    HvFrame_SetTitlePrefix(prefix);
    Notify(s);
    if (s.current && s.current->modal) s.current->modal(HvTask_GetQueue(), s.current, HVTASK_MODAL_TICK);
    if (s.busy) {
        wchar_t text[kStatusRoom];
        text[0] = 0;
        if (s.current && s.current->describe) {
            int n = s.current->describe(s.current, text, kStatusRoom);
            if (n < 0 || n >= kStatusRoom) n = kStatusRoom - 1;
            text[n] = 0;
        }
        HvStatusBar_ShowProgress(1, s.current ? text : nullptr);
        HvStatusBar_SetDoneBar(s.progress, s.batchDone, s.batchCount);
        if (s.batchCount != 0) {
            const int progress = s.progress > 0 ? s.progress : 0;
            HvFrame_SetTaskbarProgress(
                static_cast<int>((progress + static_cast<int64_t>(s.batchDone) * 100) / s.batchCount));
        }
        return;
    }
    if (HvStatusBar_IsProgressShown()) {
        wchar_t text[kStatusRoom];
        text[0] = 0;
        if (s.lastDone != 0) {
            unsigned id = SUCCEEDED(s.lastResult)          ? IDS_PROGRESS_COMPLETED
                          : s.lastResult == HV_E_CANCELLED ? IDS_PROGRESS_CANCELLED
                                                           : IDS_PROGRESS_FAILED;
            wchar_t elapsed[64];
            FormatElapsed(s.lastMs, elapsed, 64);
            Shell_FormatString(text, kStatusRoom, id, elapsed);
        }
        HvStatusBar_ShowProgress(0, s.lastDone != 0 ? text : nullptr);
        HvFrame_SetTaskbarProgress(-1);
    }
    HvTaskQueue_StopTimer(HvTask_GetQueue());
}
