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
#include "project/track.h"
#include "timeline/trackview.h"
#include "windows/projectsave.h"

#include "hvcore/hverror.h"
#include "hvcore/hvnumtext.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvsmpte.h"

#include <cmath>
#include <cwchar>
#include <string>

namespace {

enum : unsigned {
    IDS_SOLOTRACK_UNKNOWN = 34120,
    IDS_TIMESELECT_BAD = 34121,
    IDS_TIMEFORMAT_BAD = 34122,
};

constexpr int64_t kSecond = 10000000;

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

enum class TimeFormat { Seconds, Milliseconds, Samples, Frames, Smpte, Invalid };

TimeFormat ParseFormat(const wchar_t* name) {
    if (!name || !name[0] || _wcsicmp(name, L"SECONDS") == 0) return TimeFormat::Seconds;
    if (_wcsicmp(name, L"MILLISECONDS") == 0) return TimeFormat::Milliseconds;
    if (_wcsicmp(name, L"SAMPLES") == 0) return TimeFormat::Samples;
    if (_wcsicmp(name, L"FRAMES") == 0) return TimeFormat::Frames;
    if (_wcsicmp(name, L"SMPTE") == 0) return TimeFormat::Smpte;
    return TimeFormat::Invalid;
}

// A non-negative number without trailing text.
bool ParseNumber(const std::wstring& text, double* out) {
    const wchar_t* p = text.c_str();
    while (*p == L' ') ++p;
    wchar_t* end = nullptr;
    const double v = std::wcstod(p, &end);
    if (end == p) return false;
    while (*end == L' ') ++end;
    if (*end || !std::isfinite(v) || v < 0) return false;
    *out = v;
    return true;
}

bool ParseTime(const std::wstring& text, TimeFormat format, HVPROJECT* project, int64_t* out) {
    const double frameRate = project->rulerFrameRate > 0 ? project->rulerFrameRate : 30.0;
    if (format == TimeFormat::Smpte) {
        HVSMPTE record = {};
        record.type = 0;
        if (FAILED(HVSMPTE_TextToSMPTE(text.c_str(), &record))) return false;
        *out = HvHMSFToNanoTime(&record, frameRate);
        return true;
    }
    double v = 0;
    if (!ParseNumber(text, &v)) return false;
    double units = 0;
    switch (format) {
        case TimeFormat::Seconds:
            units = v * kSecond;
            break;
        case TimeFormat::Milliseconds:
            units = v * (kSecond / 1000);
            break;
        case TimeFormat::Samples:
            units = project->audio.sampleRate > 0 ? v * kSecond / project->audio.sampleRate : -1;
            break;
        case TimeFormat::Frames:
            units = v * kSecond / frameRate;
            break;
        default:
            return false;
    }
    if (!(units >= 0) || units > 9.2e18) return false;
    *out = static_cast<int64_t>(units + 0.5);
    return true;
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
    const TimeFormat format = ParseFormat(formatName);
    if (format == TimeFormat::Invalid) {
        Detail(IDS_TIMEFORMAT_BAD, formatName, E_INVALIDARG);
        return E_INVALIDARG;
    }
    if (!selection || !selection[0]) return S_OK;
    const std::wstring text = selection;
    const size_t split = text.find(L';');
    int64_t start = 0, length = 0;
    if (split == std::wstring::npos || !ParseTime(text.substr(0, split), format, project, &start) ||
        !ParseTime(text.substr(split + 1), format, project, &length)) {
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
