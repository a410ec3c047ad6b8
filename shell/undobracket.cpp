#include "shell/undobracket.h"

#include "shell/services/appflags.h"
#include "shell/quillet.h"

#include "hvcore/hverror.h"
#include "project/persist/undo_step.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "rizu/divazaz/hvexec.h"
#include "timeline/trackview.h"

#include <cwchar>

namespace {

constexpr UINT kErrorBoxStyle = 0x30; // warning icon
constexpr UINT kErrorBoxKind = 1;

// The step's milestone for the crash reporter, written before anything changes.
void LogMilestone(int32_t depth, uint32_t operationId, const wchar_t* name) {
    wchar_t line[400];
    int n = swprintf(line, 400, L"UndoBegin depth=%d op=%d", depth, static_cast<int>(operationId));
    if (name && n > 0) swprintf(line + n, 400 - n, L" \"%ls\"", name);
    Quillet_AddText(line);
}

BOOL SomethingSaved(UndoLog* log) {
    for (int set = 0; set < UNDOKEYS_COUNT; ++set)
        if (UndoLog_GetStepKeyCount(log, set)) return TRUE;
    return UndoLog_GetParamsSaved(log) || UndoLog_GetPoolSaved(log) || UndoLog_GetListsSaved(log);
}

HRESULT RollBack(HVPROJECT* project, UndoLog* log) {
    Project_Lock(project, 1);
    uint32_t before = HvApp_SetFlags(HVAPPF_UNDOROLLBACK, HVAPPF_UNDOROLLBACK);
    HRESULT hr = UndoLog_RollBack(log);
    HvApp_SetFlags(HVAPPF_UNDOROLLBACK, before);
    Project_Unlock(project, 1);
    // Restored events carry their selected flags again; the timeline's list must follow them.
    CHvTrackView* view = TrackView_GetMain();
    if (view && view->project == project) TrackView_RefreshSelectedEvents(view);
    return hr;
}

} // namespace

bool Undo_IsOff() {
    return (HvApp_GetFlags() & HVAPPF_UNDOOFF) != 0;
}

HRESULT Undo_ReportFailure(HVPROJECT* project, HRESULT hr) {
    UndoLog* log = project ? Project_GetUndoLog(project) : nullptr;
    if (log) UndoLog_ClearHistory(log);
    HvErrorHandler_DetailsInit();
    CHvApp* app = HvGetApp();
    HWND owner = app ? app->GetMainWnd() : nullptr;
    HvErrorHandler_MsgBox(owner, kErrorBoxStyle, 0, hr, nullptr, kErrorBoxKind);
    return hr;
}

int UndoBegin(HVPROJECT* project, uint32_t operationId, const wchar_t* name) {
    if (Undo_IsOff()) return 1;
    UndoLog* log = project ? Project_GetUndoLog(project) : nullptr;
    if (!log) return E_INVALIDARG;
    LogMilestone(log->depth, operationId, name);
    if (log->depth == 0) UndoLog_DropStateSnapshot(log);
    if (UndoLog_IncrementDepth(log) > 1) return 0;

    // The outermost bracket opens the step's record.
    if (log->undo.recordOpen) return Undo_ReportFailure(project, E_FAIL);
    UndoLog_ResetSavedParts(log);
    const BOOL pathName = operationId == HVUNDO_OP_MEDIAADDED || operationId == HVUNDO_OP_MEDIACOMMENT;
    int32_t sequence = UndoLog_NextStepCounter(log);
    HRESULT hr = UndoLog_BeginRecord(log, static_cast<int32_t>(operationId), sequence, name, pathName);
    if (FAILED(hr)) return Undo_ReportFailure(project, hr);
    return hr;
}

int UndoEnd(HVPROJECT* project, int rollBack) {
    if (Undo_IsOff()) return 1;
    UndoLog* log = project ? Project_GetUndoLog(project) : nullptr;
    if (!log) return E_INVALIDARG;
    int32_t depth = UndoLog_DecrementDepth(log);
    if (depth < 0) {
        // An unpaired close: keep the count at idle so that the next bracket is an outermost one again.
        log->depth = 0;
        return 0;
    }
    if (depth != 0) return 0;
    if (!log->undo.recordOpen) return Undo_ReportFailure(project, E_FAIL);

    const BOOL saved = SomethingSaved(log);
    const BOOL modified = UndoLog_IsStepModified(log);
    UndoLog_ResetSavedParts(log);
    HRESULT hr = UndoLog_EndRecord(log);
    if (FAILED(hr)) return Undo_ReportFailure(project, hr);

    if (modified && saved && !rollBack) {
        hr = UndoLog_Reset(&log->redo);
        if (SUCCEEDED(hr)) Project_AddChanges(project, 1);
    } else if (modified && saved) {
        hr = RollBack(project, log);
    } else {
        hr = UndoLog_DiscardRecord(log);
    }
    if (FAILED(hr)) return Undo_ReportFailure(project, hr);
    return hr;
}

void UndoMarkModified(HVPROJECT* project) {
    if (Undo_IsOff()) return;
    UndoLog* log = project ? Project_GetUndoLog(project) : nullptr;
    UndoLog_SetStepModified(log);
}

uint32_t HvUndo_MapOpIdForTrackKind(int nodeKind, int nodeIndex, uint32_t baseOperationId) {
    static const uint32_t kMaster[4] = {282, 309, 336, 363};
    static const uint32_t kAssignable[4] = {697, 729, 761, 793};
    static const uint32_t kAuxInput[4] = {495, 521, 547, 573};
    uint32_t id = baseOperationId;
    for (int family = 0; family < 4; ++family) {
        if (baseOperationId != kMaster[family]) continue;
        if (nodeKind == 4) id = kAssignable[family];
        if (nodeKind == 11) id = kAuxInput[family];
    }
    return id + static_cast<uint32_t>(nodeIndex);
}
