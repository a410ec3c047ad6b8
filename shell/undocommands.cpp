#include "shell/undocommands.h"

#include "shell/frame.h"
#include "shell/keynames.h"
#include "shell/quillet.h"
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"
#include "shell/services/bgservice.h"
#include "shell/services/shelltext.h"

#include "audio/engine/host_mixer.h"
#include "audio/transport.h"
#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwindow.h"
#include "project/compositing.h"
#include "project/currentproject.h"
#include "project/persist/undo_log.h"
#include "project/persist/undo_step.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/projectparts.h"
#include "project/segments.h"
#include "rizu/divazaz/hvexec.h"
#include "timeline/trackview.h"
#include "timeline/view/tvview.h"

#include <commctrl.h>

#include <cwchar>

namespace {

volatile LONG g_runningUndoTasks = 0;

// A step whose hand-shake repeats this often without the step moving is given up, so that a bit the UI
// cannot satisfy never keeps the task thread spinning.
constexpr int kMaxInterruptionsPerStep = 8;
constexpr int kMenuTextRoom = 178;
constexpr int kStepNameRoom = 128;

UndoLog* LogOf(HVPROJECT* project) {
    return project ? Project_GetUndoLog(project) : nullptr;
}

bool IsRedo(UINT command) {
    return command == HVUNDO_CMD_REDO;
}

UndoLogFile* SourceOf(UndoLog* log, UINT command) {
    return IsRedo(command) ? &log->redo : &log->undo;
}

const wchar_t* AppTitle() {
    CHvApp* app = HvGetApp();
    return app ? app->GetAppText(HVAPP_TEXT_TITLE) : L"";
}

void Milestone(const wchar_t* format, int value) {
    wchar_t line[64];
    HvPrintF(line, 64, format, value);
    Quillet_AddText(line);
}

// Runs both phases here, for a program without the task thread: the work, the UI step of every
// interruption, the completion.
HRESULT RunInline(HvUndoTask* task) {
    for (;;) {
        task->base.result = HvUndo_RunSteps(&task->base, 0);
        const HRESULT ui = HvUndo_RunSteps(&task->base, 1);
        if (task->base.result != HV_S_TASKINTERRUPT || FAILED(ui)) {
            const HRESULT hr = task->base.result == HV_S_TASKINTERRUPT ? ui : task->base.result;
            if (FAILED(hr) && hr != HV_E_CANCELLED)
                HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, nullptr,
                                      task->base.errorKind == 1 ? 1 : 0);
            HvTask_Free(&task->base);
            return hr;
        }
        task->base.result = ui;
    }
}

int ClearEditHistory(HVPROJECT* project) {
    Quillet_AddText(L"Undo:Clear");
    UndoLog* log = LogOf(project);
    wchar_t text[512] = L"";
    if (log && UndoLog_GetRecordCount(log) > 0) {
        Shell_LoadString(IDS_UNDO_CLEAR_ASK, text, 512);
        if (HvMsgBox_TitledNoF(HvFrame_GetWindow(), text, AppTitle(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
            IDYES) {
            const HRESULT hr = UndoLog_ClearHistory(log);
            if (FAILED(hr)) HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, nullptr, 0);
            return 1;
        }
        return 0;
    }
    Shell_LoadString(IDS_UNDO_CLEAR_EMPTY, text, 512);
    HvMsgBox_TitledNoF(HvFrame_GetWindow(), text, AppTitle(), MB_OK | MB_ICONINFORMATION);
    return 0;
}

// ---- Work phase (task thread) ----

HRESULT ApplySteps(HvUndoTask* task) {
    HVPROJECT* project = task->project;
    UndoLog* log = LogOf(project);
    if (!log) return E_UNEXPECTED;
    UndoLogFile* source = SourceOf(log, task->command);
    HvApp_SetProgressValue(&task->base, 0);
    HRESULT hr = S_OK;
    for (int index = task->resumeIndex; index < task->stepCount; ++index) {
        task->stepNumber = index + 1;
        hr = UndoLogFile_GetRecordName(source, 0, task->stepName, kStepNameRoom);
        if (FAILED(hr)) break;
        uint32_t changes = 0;
        hr = IsRedo(task->command) ? UndoLog_Redo(log, &changes) : UndoLog_Undo(log, &changes);
        if (hr == UNDO_S_WAIT) {
            task->interruptions = task->resumeIndex == index ? task->interruptions + 1 : 1;
            task->resumeIndex = index;
            if (task->interruptions > kMaxInterruptionsPerStep) hr = E_UNEXPECTED;
            break;
        }
        task->changeBits |= changes;
        if (FAILED(hr)) break;
        HvApp_SetProgressValue(&task->base, task->stepNumber * 100 / task->stepCount);
        if (HvTask_IsCancelRequested(&task->base)) {
            hr = HV_E_CANCELLED;
            break;
        }
    }
    return hr;
}

HRESULT Work(HvUndoTask* task) {
    const uint32_t owner = Project_SetLockOwnerThread(task->project, GetCurrentThreadId());
    HvBgService_Pause();
    HRESULT hr = task->base.result;
    if (hr >= 0) hr = ApplySteps(task);
    HvBgService_Resume();
    Project_SetLockOwnerThread(task->project, owner ? owner : HvApp_GetUIThreadId());
    return hr;
}

// ---- UI phase ----

// The UI thread's answer to a step that could not be applied yet: the hand-shake bit of the source half.
HRESULT React(HvUndoTask* task, UndoLogFile* source) {
    uint32_t& flags = source->flags;
    if (flags & UNDOFILE_F_RECORDING) {
        // Nothing records in this build, so the step is free to go once the bit is answered.
        flags &= ~UNDOFILE_F_RECORDING;
        if (HvTransport_IsRecording()) return HV_E_PENDING;
    } else if (flags & UNDOFILE_F_STOPMIXER) {
        flags &= ~UNDOFILE_F_STOPMIXER;
        if (HvTransport_GetStatus() & HVTRANSPORT_S_PREVIEW) {
            HvHostMixer_EnableProcessing(0);
            ++task->reenableCount;
        } else {
            HvHostMixer_SetDeviceActive(0);
            flags |= UNDOFILE_F_MIXERSTOPPED;
            if (!(flags & UNDOFILE_F_VIDEOSUSPENDED)) flags |= UNDOFILE_F_SUSPENDVIDEO;
        }
    } else if (flags & UNDOFILE_F_APPLYMIXER) {
        Project_ApplyPendingMixerState(task->project);
        flags &= ~UNDOFILE_F_APPLYMIXER;
    }
    if (flags & UNDOFILE_F_SUSPENDVIDEO) {
        // No preview window takes frames in this build; the bit tells the next step that output is held.
        flags &= ~UNDOFILE_F_SUSPENDVIDEO;
        flags |= UNDOFILE_F_VIDEOSUSPENDED;
    }
    return S_OK;
}

void RaiseProjectDirty(HVPROJECT* project, uint32_t bits) {
    Project_SetDirty(project, bits);
}

// The flag word after the project's dirty word, when the project reports into the update words.
void RaiseProjectSecondWord(HVPROJECT* project, uint32_t bits) {
    if (project->dirtyWordPtr == HvApp_GetUpdateWord(HVUPDATE_PROJECT)) HvApp_OrUpdateWord(HVUPDATE_PROJECT_HIGH, bits);
}

void RefreshByChanges(HvUndoTask* task) {
    HVPROJECT* project = task->project;
    const uint32_t bits = task->changeBits;
    if (bits & 0x4) RaiseProjectDirty(project, 0x800000 | 0x1000000);
    if (bits & 0x1) RaiseProjectDirty(project, 0x100);
    if (bits & 0x8) {
        HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_SAMPLERATE);
        RaiseProjectDirty(project, 0x200000 | 0x40000);
    }
    if (bits & 0x2000) RaiseProjectDirty(project, 0x200000 | 0x40000);
    if (bits & 0x80000) RaiseProjectDirty(project, 0x40000);
    if (bits & 0x40) RaiseProjectDirty(project, 0x2000 | 0x100000);
    if (bits & (0x100 | 0x400)) RaiseProjectDirty(project, 0x800);
    if (bits & 0x200) RaiseProjectDirty(project, 0x1000);
    if (bits & (0x40 | 0x80 | 0x800 | 0x1000)) RaiseProjectDirty(project, 0x800000 | 0x1000);
    if (bits & (0x100000 | 0x200000)) RaiseProjectSecondWord(project, 0x80);
    if (bits & 0x20) RaiseProjectDirty(project, 0x200000 | 0x40000);
    if (bits & 0x10000) RaiseProjectDirty(project, 0x100000);
}

void RefreshTimeline(HvUndoTask* task) {
    CHvTrackView* view = TrackView_GetMain();
    if (!view || view->project != task->project) return;
    TrackView_RefreshSelectedEvents(view);
    const int tracks = Project_GetTrackCount(task->project);
    if (tracks != task->trackCountBefore && view->currentTrack == task->currentTrackBefore)
        view->currentTrack = task->currentTrackBefore >= tracks && tracks > 0 ? tracks - 1 : 0;
    TrackView_Redraw(view, 0);
}

HRESULT Complete(HvUndoTask* task) {
    HVPROJECT* project = task->project;
    UndoLog* log = LogOf(project);
    HRESULT hr = task->base.result;
    const uint32_t bits = task->changeBits;
    if (bits & 0x8000) Project_UpdateCompositingFlags(project);
    if (bits & (0x2 | 0x4)) {
        Project_RenumberTracks(project);
        RaiseProjectDirty(project, 0x200000 | 0x40000);
    }
    if (bits & 0x4000) {
        const HRESULT length = Project_UpdateLength(project, 1, 1);
        if (SUCCEEDED(hr) && FAILED(length)) hr = length;
    }
    if (bits & (0x10 | 0x40 | 0x200 | 0x400)) Project_ApplyPendingMixerState(project);
    if (log) {
        UndoLogFile* source = SourceOf(log, task->command);
        for (; task->reenableCount > 0; --task->reenableCount) HvHostMixer_EnableProcessing(1);
        if (source->flags & UNDOFILE_F_MIXERSTOPPED) {
            HvHostMixer_SetDeviceActive(1);
            source->flags &= ~UNDOFILE_F_MIXERSTOPPED;
        }
        source->flags &= ~UNDOFILE_F_VIDEOSUSPENDED;
        if (FAILED(hr) && hr != HV_E_CANCELLED) {
            HvUndo_AddBufferPathDetails(log);
            UndoLog_ClearHistory(log);
            task->base.errorKind = 1;
        }
    }
    if (bits & 0x4000) {
        RaiseProjectDirty(project, 0x200 | 0x400 | 0x10000);
        HvApp_OrUpdateWord(HVUPDATE_FIRST, 0x60);
    }
    if (CHvTrackView* view = TrackView_GetMain(); view && view->project == project) TrackView_EndBufferedPaint(view);
    HvApp_SetFlags(HVAPPF_UNDORUN, 0);
    InterlockedDecrement(&g_runningUndoTasks);
    RefreshByChanges(task);
    RefreshTimeline(task);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_UNDORUN);
    HvLog_Write(L"edit history: %s step %d of %d ended with 0x%08X", IsRedo(task->command) ? L"redo" : L"undo",
                task->stepNumber, task->stepCount, static_cast<unsigned>(hr));
    return hr;
}

} // namespace

void HvUndo_AddBufferPathDetails(UndoLog* log) {
    if (!log) return;
    wchar_t format[256];
    const struct {
        UINT id;
        const wchar_t* path;
    } files[] = {{IDS_UNDO_BUFFER_FILE, log->undo.path}, {IDS_REDO_BUFFER_FILE, log->redo.path}};
    for (const auto& file : files)
        if (Shell_LoadString(file.id, format, 256)) HvErrorHandler_DetailsAddString(HV_E_DETAIL, format, file.path);
}

HRESULT HvUndo_QueueSteps(HVPROJECT* project, UINT command, int count) {
    auto* task = reinterpret_cast<HvUndoTask*>(HvTask_Alloc(sizeof(HvUndoTask)));
    if (!task) return E_OUTOFMEMORY;
    task->base.flags = (task->base.flags | HVTASK_F_MODAL | HVTASK_F_BLOCKING) & ~HVTASK_F_FILENAME;
    task->base.textId = 0;
    task->base.run = HvUndo_RunSteps;
    task->base.describe = HvUndo_DescribeTask;
    task->project = project;
    task->command = command;
    task->stepCount = count;
    task->trackCountBefore = Project_GetTrackCount(project);
    CHvTrackView* view = TrackView_GetMain();
    if (view && view->project != project) view = nullptr;
    task->currentTrackBefore = view ? view->currentTrack : 0;
    HvApp_SetFlags(HVAPPF_UNDORUN, HVAPPF_UNDORUN);
    InterlockedIncrement(&g_runningUndoTasks);
    if (view) TrackView_BeginBufferedPaint(view);
    if (!HvTask_IsStarted()) {
        const HRESULT hr = RunInline(task);
        return FAILED(hr) ? hr : S_OK;
    }
    return HvTask_Queue(&task->base);
}

HRESULT HvUndo_RunSteps(HvTask* base, int phase) {
    auto* task = reinterpret_cast<HvUndoTask*>(base);
    if (phase == 0) return Work(task);
    if (base->result == HV_S_TASKINTERRUPT) {
        UndoLog* log = LogOf(task->project);
        return log ? React(task, SourceOf(log, task->command)) : E_UNEXPECTED;
    }
    return Complete(task);
}

int HvUndo_DescribeTask(HvTask* base, wchar_t* buffer, int size) {
    auto* task = reinterpret_cast<HvUndoTask*>(base);
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!task->stepNumber) return 0;
    wchar_t text[512];
    Shell_FormatString(text, 512, IsRedo(task->command) ? IDS_REDO_RUNNING : IDS_UNDO_RUNNING, task->stepName,
                       task->stepNumber, task->stepCount);
    lstrcpynW(buffer, text, size);
    return static_cast<int>(wcslen(buffer));
}

int HvUndo_GetRunningCount() {
    return static_cast<int>(InterlockedCompareExchange(&g_runningUndoTasks, 0, 0));
}

HRESULT HvUndo_OnCommand(UINT command, int count) {
    HVPROJECT* project = App_GetCurrentProject();
    UndoLog* log = LogOf(project);
    if (command == HVUNDO_CMD_CLEAR) {
        if (!log) Quillet_AddText(L"Undo:Clear");
        return log && ClearEditHistory(project) ? S_OK : S_FALSE;
    }
    if (command != HVUNDO_CMD_UNDO && command != HVUNDO_CMD_REDO && command != HVUNDO_CMD_UNDOALL)
        return E_INVALIDARG;
    if (log) UndoLog_DropStateSnapshot(log);
    if (command == HVUNDO_CMD_REDO)
        Milestone(L"Undo:Redo %d", count);
    else if (command == HVUNDO_CMD_UNDOALL)
        Quillet_AddText(L"Undo:UndoAll");
    else
        Milestone(L"Undo:Undo %d", count);
    if (!log) return S_FALSE;
    const int available = UndoLog_HasRecords(SourceOf(log, command));
    if (available <= 0) return S_FALSE;
    int steps = command == HVUNDO_CMD_UNDOALL ? available : (count > 0 ? count : 1);
    if (steps > available) steps = available;
    return HvUndo_QueueSteps(project, command == HVUNDO_CMD_UNDOALL ? HVUNDO_CMD_UNDO : command, steps);
}

int HvUndo_OnFrameCommand(void*, UINT id, UINT code, HWND control) {
    // Keys send their modifier word in the high word; only the history list (a window) sends a step count.
    const int count = control ? static_cast<int>(code) : 0;
    HvUndo_OnCommand(id, count);
    return 1;
}

void HvUndo_UpdateMenu(HMENU menu) {
    if (!menu) return;
    UndoLog* log = LogOf(App_GetCurrentProject());
    if (log) UndoLog_DropStateSnapshot(log);
    const tHVLIST* maps[3];
    const int mapCount = HvApp_GetMainMenuKeyMaps(maps);
    bool canUndo = false, any = false;
    for (UINT command : {HVUNDO_CMD_UNDO, HVUNDO_CMD_REDO}) {
        UndoLogFile* half = log ? SourceOf(log, command) : nullptr;
        const bool has = half && UndoLog_HasRecords(half) > 0;
        wchar_t text[kMenuTextRoom] = L"";
        wchar_t name[kStepNameRoom] = L"";
        if (has && SUCCEEDED(UndoLogFile_GetRecordName(half, 0, name, kStepNameRoom))) {
            Shell_FormatString(text, kMenuTextRoom, IsRedo(command) ? IDS_REDO_STEP : IDS_UNDO_STEP, name);
            // A step without a name reads as the bare command, not with a dangling blank.
            for (size_t n = wcslen(text); n > 0 && text[n - 1] == L' ';) text[--n] = 0;
        } else
            Shell_LoadString(IsRedo(command) ? IDS_REDO_CANNOT : IDS_UNDO_CANNOT, text, kMenuTextRoom);
        HvMenu_SetItemKeyText(text, kMenuTextRoom, command, maps, mapCount);
        MENUITEMINFOW info = {sizeof info};
        info.fMask = MIIM_STRING | MIIM_STATE;
        info.dwTypeData = text;
        info.fState = has ? MFS_ENABLED : MFS_GRAYED;
        SetMenuItemInfoW(menu, command, FALSE, &info);
        if (command == HVUNDO_CMD_UNDO) canUndo = has;
        any = any || has;
    }
    EnableMenuItem(menu, HVUNDO_CMD_UNDOALL, MF_BYCOMMAND | (canUndo ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, HVUNDO_CMD_CLEAR, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
}

void HvUndo_UpdateToolbar(HWND toolbar, HVPROJECT* project) {
    if (!toolbar) return;
    UndoLog* log = LogOf(project);
    for (UINT command : {HVUNDO_CMD_UNDO, HVUNDO_CMD_REDO}) {
        const LRESULT state = SendMessageW(toolbar, TB_GETSTATE, command, 0);
        if (state == -1) continue;
        const bool has = log && UndoLog_HasRecords(SourceOf(log, command)) > 0;
        const LRESULT wanted = (state & TBSTATE_CHECKED) | (has ? TBSTATE_ENABLED : 0);
        if (wanted != state) SendMessageW(toolbar, TB_SETSTATE, command, MAKELPARAM(wanted, 0));
    }
}
