#include "dialogs/project/projectopen.h"

#include "dialogs/project/missingmedia.h"
#include "dialogs/project/projectdlg_hooks.h"
#include "dialogs/project/mediareplace.h"

#include "dialogs/prefs/prefs.h"
#include "media/mpool/mediapool.h"
#include "project/persist/file_stream.h"
#include "project/persist/project_file.h"
#include "project/persist/project_folders.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/events.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "timeline/mediaplacement.h"
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"
#include "shell/services/bgservice.h"
#include "project/currentproject.h"
#include "platform/quillet/quilletfiles.h"
#include "timeline/trackview.h"

#include "hvcore/hverror.h"
#include "hvcore/hvfolder.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvresult.h"

#include <cwchar>
#include <new>
#include <utility>
#include <vector>

namespace {

enum : unsigned {
    IDS_OPENING_PROJECT = 16042,
    IDS_FEATURES_DROPPED = 1889,
    IDS_FILE_NOT_OPENED = 17116,
    IDS_UNTITLED = 17058,
};

// Error-box operations of the open task.
constexpr int32_t kOperationOpenProject = 5;
constexpr int32_t kOperationOpenOlderProject = 47;
constexpr DWORD kCurrentFormat = 0x000C0000;
constexpr DWORD kCompositeModelFormat = 0x00040000;
// View update bits: the toolbar's command states and the video preview; the status bar's record pane.
constexpr uint32_t kViewCommandStates = 0x200;

ProjectOpenTask* OpenTaskOf(HvTask* task) {
    return reinterpret_cast<ProjectOpenTask*>(task);
}

void LoadUntitledName(HVPROJECT* project) {
    project->untitled = 1;
    if (!HvLoadString(HvLang_GetCurrent(), IDS_UNTITLED, project->title, HVPROJECT_TEXT))
        lstrcpynW(project->title, L"Untitled", HVPROJECT_TEXT);
}

// The record and prerender folders that the project file names stay when they can be written to; otherwise
// the project takes the default folder of the kind.
void SettleFolder(HVPROJECT* project, int kind) {
    const ProjectFolderService* service = project->folderService ? project->folderService
                                                                 : ProjectFolders_GetDefaultService();
    wchar_t* stored = kind == HVFOLDER_RECORD ? project->recordFolder : project->prerenderFolder;
    wchar_t kept[HVPROJECT_TEXT];
    lstrcpynW(kept, stored, HVPROJECT_TEXT);
    stored[0] = 0;
    if (kept[0] && HvIsDirectoryWritable(kept)) {
        service->setPath(kept, project, kind);
        return;
    }
    wchar_t folder[HVPROJECT_TEXT] = L"";
    service->getDefaultPath(folder, HVPROJECT_TEXT, nullptr, 0, kind);
    if (folder[0] && HvIsDirectoryWritable(folder)) {
        service->setPath(folder, project, kind);
        return;
    }
    const wchar_t* preference = kind == HVFOLDER_RECORD ? g_AppPrefs.recordPath : g_AppPrefs.prerenderFolderPath;
    service->setPath(preference, project, kind);
}

void EndOpen() {
    HvBgService_Resume();
}

HRESULT Stage0(ProjectOpenTask* t) {
    HVPROJECT* project = t->project;
    if (MediaPool* global = MediaPool_GetGlobal()) MediaPool_RemoveUnused(global);
    if (project->untitled) return S_OK;
    const wchar_t* path = t->fileName;
    Quillet_AddFile(path);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HV_E_OPENFILE;
    Project_SetLockOwnerThread(project, GetCurrentThreadId());
    IHvFileStream* stream = new IHvFileStream(file);
    if (!stream) {
        CloseHandle(file);
        return E_OUTOFMEMORY;
    }
    Project_Lock(project, 1);
    App_SetThreadProject(project);
    int dropped = 0;
    DWORD format = 0;
    HRESULT hr = ProjectFile_Read(file, stream, project, static_cast<int>(t->openFlags), &t->base, path, &dropped,
                                  &format, FALSE);
    App_SetThreadProject(nullptr);
    stream->Release();
    CloseHandle(file);
    if (SUCCEEDED(hr)) {
        if (Project_GetNestingDepth(project) == 0 && !g_AppPrefs.legacyArvexPathBehaviorInEffect) {
            lstrcpynW(g_AppPrefs.generatedMusicPath, project->folders.paths[1], HVPROJECT_TEXT);
            lstrcpynW(g_AppPrefs.renderPath, project->folders.paths[3], HVPROJECT_TEXT);
        }
        project->folderService = ProjectFolders_GetDefaultService();
        if (format < kCurrentFormat) t->base.errorKind = kOperationOpenOlderProject;
        if (format <= kCompositeModelFormat && !g_AppPrefs.skipCompositeModelConversionWhenLoadingOlderProjects) {
            HRESULT converted = Project_ConvertCompositeModel(project);
            if (FAILED(converted))
                hr = converted;
            else
                t->loadNotice = S_OK;
        }
        if (dropped) t->loadNotice = HV_S_FEATURESDROPPED;
    }
    Project_Unlock(project, 1);
    return hr;
}

// The loaded project becomes the current one; returns the result of the steps that may still fail.
HRESULT Install(ProjectOpenTask* t, HRESULT result) {
    HVPROJECT* project = t->project;
    HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    HVPROJECT* previous = App_SetCurrentProject(project);
    SetCursor(cursor);
    if (previous) Project_Close(previous, 0, 1);
    {
        ProjectLockHold hold(project, 1);
        HRESULT merged = Project_MergeMediaPool(project);
        if (FAILED(merged)) result = merged;
    }
    if (!project->untitled && !(HvApp_GetFlags() & HVAPPF_NOWINDOWS)) ProjectDialog_Hooks().addRecentFile(project->title);
    Project_CaptureMuteSoloState(project);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, kViewCommandStates | HVUPD1_PROJECTCREATED);
    if (SUCCEEDED(result) && MediaPool_BuildsPeaksWhenAdded()) {
        ProjectLockHold hold(project, 1);
        for (MediaPoolNode* n = MediaPool_FirstNode(&project->mediaPool); !MediaPoolNode_IsNil(n);
             MediaPoolNode_Next(&n))
            HVMEDIA::BuildMissingPeaks(n->media);
    }
    if (t->loadNotice == HV_S_FEATURESDROPPED) {
        wchar_t text[512];
        HvLoadString(HvLang_GetCurrent(), IDS_FEATURES_DROPPED, text, 512);
        HvErrorHandler_DetailsAddString(HV_S_FEATURESDROPPED, L"%s", text);
    }
    return result;
}

HRESULT Stage1(ProjectOpenTask* t) {
    HVPROJECT* project = t->project;
    HRESULT result = t->base.result;
    if (!project) return result;
    // A cancel pressed after the file was read but before this step reached the UI thread is still the user's
    // answer: the project is dropped, not made current.
    if (SUCCEEDED(result) && HvTask_IsCancelRequested(&t->base)) result = HV_E_CANCELLED;
    Project_SetLockOwnerThread(project, GetCurrentThreadId());
    if (t->openFlags & HVOPENPROJECT_UNTITLED) LoadUntitledName(project);
    if (g_AppPrefs.legacyArvexPathBehaviorInEffect) {
        SettleFolder(project, HVFOLDER_RECORD);
        SettleFolder(project, HVFOLDER_PRERENDER);
    }
    for (MediaPoolNode* n = MediaPool_FirstNode(&project->mediaPool); !MediaPoolNode_IsNil(n);
         MediaPoolNode_Next(&n))
        MediaPool_AddRefMedia(&project->mediaPool, n->media, 0);
    if (SUCCEEDED(result) && t->mediaMissing) result = Project_ResolveMissingMedia(project);
    if (SUCCEEDED(result)) {
        result = Install(t, result);
        EndOpen();
        return result;
    }
    Project_Close(project, 0, 1);
    t->project = nullptr;
    if (result != HV_E_CANCELLED) {
        wchar_t format[512];
        if (HvLoadString(HvLang_GetCurrent(), IDS_FILE_NOT_OPENED, format, 512))
            HvErrorHandler_DetailsAddString(result, format, t->fileName);
    }
    EndOpen();
    return result;
}

void DestroyOpenTask(HvTask* task) {
    // A task dropped before its second stage (shut-down) still owns its project.
    ProjectOpenTask* t = OpenTaskOf(task);
    if (t->project && t->project != App_GetCurrentProject()) {
        Project_SetLockOwnerThread(t->project, GetCurrentThreadId());
        Project_Close(t->project, 0, 1);
        EndOpen();
    }
    t->project = nullptr;
}

} // namespace

void App_SetThreadProject(HVPROJECT* project) {
    App_SetLoadingProject(project, GetCurrentThreadId());
}

bool ProjectOpenTask_Is(const HvTask* task) {
    return task && task->run == ProjectOpenTask_Run;
}

void ProjectOpenTask_SetMediaMissing(HvTask* task) {
    if (ProjectOpenTask_Is(task)) OpenTaskOf(task)->mediaMissing = 1;
}

HRESULT ProjectOpenTask_Run(HvTask* task, int stage) {
    ProjectOpenTask* t = OpenTaskOf(task);
    return stage == 0 ? Stage0(t) : Stage1(t);
}

HRESULT App_OpenProjectAsync(const wchar_t* path, uint32_t openFlags) {
    if (!ProjectDialog_Hooks().querySaveProject(1)) return HV_E_CANCELLED;
    if (CHvTrackView* view = TrackView_GetMain()) TrackView_SetEdgeEditPair(view, 0, nullptr, nullptr);
    HvTask* task = nullptr;
    HRESULT hr = ProjectOpenTask_Create(path, openFlags, &task);
    if (FAILED(hr)) return hr;
    HvBgService_Pause();
    return HvTask_Queue(task);
}

HRESULT ProjectOpenTask_Create(const wchar_t* path, uint32_t openFlags, HvTask** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    HVPROJECT* project = Project_Create(1, 0);
    if (!project) return E_OUTOFMEMORY;
    // The file brings its own tracks and summary.
    for (int i = Project_GetTrackCount(project) - 1; i >= 0; --i)
        Project_DeleteTrack(project, Project_GetTrack(project, i), 0);
    Project_FreeDeletedTracks(project);
    HvSummary_Free(&project->summary);
    if (path && path[0]) {
        project->untitled = 0;
        lstrcpynW(project->title, path, HVPROJECT_TEXT);
    }
    auto* t = reinterpret_cast<ProjectOpenTask*>(HvTask_Alloc(sizeof(ProjectOpenTask)));
    if (!t) {
        Project_Close(project, 0, 1);
        return E_OUTOFMEMORY;
    }
    t->base.flags |= HVTASK_F_MODAL | HVTASK_F_BLOCKING;
    t->base.run = ProjectOpenTask_Run;
    t->base.destroy = DestroyOpenTask;
    t->base.textId = IDS_OPENING_PROJECT;
    t->base.errorKind = kOperationOpenProject;
    HvTask_SetFileName(&t->base, project->untitled ? L"" : project->title);
    if (project->untitled) t->base.flags |= HVTASK_F_FILENAME;
    t->project = project;
    t->openFlags = openFlags;
    *out = &t->base;
    return S_OK;
}

HRESULT Project_ConvertCompositeModel(HVPROJECT* project) {
    // The track model keeps no compositing parents of the older model: video tracks read from such files
    // already carry their compositing stages in the current form, so there is nothing to convert.
    return project ? S_OK : E_POINTER;
}

HRESULT Project_MergeMediaPool(HVPROJECT* project) {
    MediaPool* global = MediaPool_GetGlobal();
    if (!global) return E_OUTOFMEMORY;
    MediaPool* pool = &project->mediaPool;
    // The project's media whose file the program-wide pool holds as another object (the reader takes the
    // pooled object when there is one, so only a file pooled while the project was read differs).
    std::vector<std::pair<HVMEDIA*, HVMEDIA*>> differing;
    for (MediaPoolNode* n = MediaPool_FirstNode(pool); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n)) {
        HVMEDIA* shared = nullptr;
        if (SUCCEEDED(MediaPool_FindByPath(global, n->media->path, &shared)) && shared != n->media)
            differing.emplace_back(n->media, shared);
    }
    for (const auto& [own, shared] : differing)
        if (HRESULT hr = Project_ReplaceMediaReferences(project, own, shared, 0); FAILED(hr)) return hr;
    return MediaPool_InsertAll(global, pool);
}
