// What the command line's opening and saving options do: OPEN and bare arguments go through the open list,
// OPENPROJ opens a project in the background, and SOLOTRACK, TIMESELECT and TIMEFORMAT apply to that project
// once it is loaded; SAVEAS saves the current project under a new name.
#include "shell/cmdline.h"
#include "project/currentproject.h"
#include "shell/frame.h"
#include "shell/openservices.h"
#include "shell/services/shelltext.h"
#include "shell/services/task.h"

#include "dialogs/open/openlist.h"
#include "dialogs/project/projectopen.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/timetext.h"
#include "project/track.h"
#include "timeline/trackview.h"
#include "windows/projectsave.h"

#include "hvcore/hverror.h"
#include "hvcore/hvresult.h"

#include <cwchar>
#include <string>

namespace {

enum : unsigned {
    IDS_SOLOTRACK_UNKNOWN = 34120,
    IDS_TIMESELECT_BAD = 34121,
    IDS_TIMEFORMAT_BAD = 34122,
};

void Detail(unsigned id, const wchar_t* item, HRESULT hr) {
    wchar_t text[512];
    Shell_FormatString(text, 512, id, item);
    HvErrorHandler_DetailsAddString(hr, L"%s", text);
}

HRESULT OpenFile(const wchar_t* path, bool asProject) {
    HvErrorHandler_DetailsInit();
    const HRESULT hr = asProject ? App_OpenProjectAsync(path, 0) : OpenList_OpenFile(path, 0, -1, 0);
    Shell_ReportFileError(hr, path);
    return hr;
}

// The project options, applied once the project queued before them has loaded.
struct ProjectOptionsTask {
    HvTask base;
    wchar_t fileName[260];
    int soloTrack;
    wchar_t timeSelect[HVCMDLINE_RANGE_ROOM];
    wchar_t timeFormat[64];
};

HRESULT ApplySolo(HVPROJECT* project, int index) {
    if (index < 0) return S_OK;
    HVTRACK* track = index < Project_GetTrackCount(project) ? Project_GetTrack(project, index) : nullptr;
    if (!track) {
        Detail(IDS_SOLOTRACK_UNKNOWN, std::to_wstring(index).c_str(), E_INVALIDARG);
        return E_INVALIDARG;
    }
    ProjectLockHold hold(project, 1);
    track->flags |= HVTRACK_F_SOLO;
    Project_SetDirty(project, HVDIRTY_MUTESOLO | HVDIRTY_TRACKHEADERS);
    return S_OK;
}

HRESULT ApplyTimeSelection(HVPROJECT* project, const wchar_t* selection, const wchar_t* formatName) {
    const CmdTimeFormat format = CmdTime_ParseFormat(formatName);
    if (format == CmdTimeFormat::Invalid) {
        Detail(IDS_TIMEFORMAT_BAD, formatName, E_INVALIDARG);
        return E_INVALIDARG;
    }
    if (!selection || !selection[0]) return S_OK;
    const std::wstring text = selection;
    const size_t split = text.find(L';');
    int64_t start = 0, length = 0;
    if (split == std::wstring::npos || !CmdTime_Parse(text.substr(0, split).c_str(), format, project, &start) ||
        !CmdTime_Parse(text.substr(split + 1).c_str(), format, project, &length)) {
        Detail(IDS_TIMESELECT_BAD, selection, E_INVALIDARG);
        return E_INVALIDARG;
    }
    if (CHvTrackView* view = TrackView_GetMain()) {
        view->cursor = start;
        view->selectionLength = length;
    }
    return S_OK;
}

HRESULT ProjectOptionsRun(HvTask* task, int phase) {
    if (phase == 0) return S_OK;
    // The project did not open: there is nothing to apply the options to (its own error was reported).
    if (HvTask_IsCancelRequested(task)) return HV_E_CANCELLED;
    auto* t = reinterpret_cast<ProjectOptionsTask*>(task);
    HVPROJECT* project = App_GetCurrentProject();
    if (!project) return E_UNEXPECTED;
    HvErrorHandler_DetailsInit();
    HRESULT hr = ApplySolo(project, t->soloTrack);
    const HRESULT selected = ApplyTimeSelection(project, t->timeSelect, t->timeFormat);
    if (SUCCEEDED(hr)) hr = selected;
    return hr;
}

HRESULT ApplyProjectOptions(int soloTrack, const wchar_t* timeSelect, const wchar_t* timeFormat) {
    if (soloTrack < 0 && (!timeSelect || !timeSelect[0]) && (!timeFormat || !timeFormat[0])) return S_OK;
    auto* t = reinterpret_cast<ProjectOptionsTask*>(HvTask_Alloc(sizeof(ProjectOptionsTask)));
    if (!t) return E_OUTOFMEMORY;
    t->base.flags |= HVTASK_F_BLOCKING;
    t->base.run = ProjectOptionsRun;
    t->soloTrack = soloTrack;
    lstrcpynW(t->timeSelect, timeSelect ? timeSelect : L"", HVCMDLINE_RANGE_ROOM);
    lstrcpynW(t->timeFormat, timeFormat ? timeFormat : L"", 64);
    return HvTask_Queue(&t->base);
}

// The save waits behind the opening of its project.
HRESULT SaveAs(const wchar_t* path) {
    HRESULT hr = ProjectFile_QueueSaveOfCurrent(path);
    Shell_ReportFileError(hr, path);
    return hr;
}

} // namespace

void Shell_InstallCommandLineHandlers() {
    HvCmdLineHandlers handlers = {};
    handlers.openFile = OpenFile;
    handlers.applyProjectOptions = ApplyProjectOptions;
    handlers.saveAs = SaveAs;
    HvCmdLine_SetHandlers(&handlers);
}
