#include "windows/projectsave.h"

#include "dialogs/prefs/prefs.h"
#include "dialogs/project/projectdlg_hooks.h"
#include "dialogs/project/saveasdlg.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/persist/persist_hooks.h"
#include "project/persist/project_file_save.h"
#include "project/persist/undo_log.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "shell/services/appupdate.h"
#include "project/currentproject.h"
#include "platform/quillet/quilletfiles.h"

#include "hvcore/hvresult.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

enum : unsigned {
    IDS_SAVING_PROJECT = 16043,
};

constexpr int32_t kOperationSaveProject = 6;
constexpr uint32_t kCaptionBits = 0x8;

ProjectSaveTask* SaveTaskOf(HvTask* task) {
    return reinterpret_cast<ProjectSaveTask*>(task);
}

HWND MainWindow() {
    return ProjectDialog_Hooks().mainWindow();
}

bool Exists(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Keeps the previous file aside under "<target>.tmp" without ever taking it away from its own name: a second
// name for the same file, or a copy where the file system has no second names. The move that puts the new
// file in place then leaves the previous contents under the aside name.
bool KeepPreviousAside(const wchar_t* target, const wchar_t* aside) {
    DeleteFileW(aside);
    if (!Exists(target)) return false;
    return CreateHardLinkW(aside, target, nullptr) || CopyFileW(target, aside, FALSE);
}

void Bind(ProjectSaveTask* t, HVPROJECT* project) {
    t->project = project;
    lstrcpynW(t->previousPath, project->title, HVPROJECT_TEXT);
    t->previousUntitled = project->untitled;
}

HRESULT Worker(ProjectSaveTask* t) {
    if (!t->project) {
        // A save of the current project queued behind its opening: the checks run now.
        HVPROJECT* current = App_GetCurrentProject();
        if (!current) return E_UNEXPECTED;
        HRESULT hr = ProjectFile_PrepareSave(nullptr, t->fileName);
        if (FAILED(hr)) return hr;
        Project_MakeMediaIdsUnique(current);
        Bind(t, current);
    }
    HVPROJECT* project = t->project;
    const wchar_t* target = t->fileName;
    wchar_t aside[MAX_PATH];
    ProjectSave_BesidePath(target, L".tmp", aside, MAX_PATH);
    t->backup = g_AppPrefs.createProjectFileBackups && KeepPreviousAside(target, aside) ? 1 : 0;
    lstrcpynW(project->title, target, HVPROJECT_TEXT);
    Project_Lock(project, 0);
    HRESULT hr = ProjectFile_SaveToTempAndMove(target, project, 0, &t->base);
    Project_Unlock(project, 0);
    return hr;
}

void AfterSuccess(ProjectSaveTask* t) {
    HVPROJECT* project = t->project;
    const wchar_t* target = t->fileName;
    SHAddToRecentDocs(SHARD_PATHW, target);
    if (t->backup) {
        wchar_t aside[MAX_PATH], backup[MAX_PATH];
        ProjectSave_BesidePath(target, L".tmp", aside, MAX_PATH);
        ProjectSave_BesidePath(target, L".bak", backup, MAX_PATH);
        DeleteFileW(backup);
        MoveFileExW(aside, backup, MOVEFILE_REPLACE_EXISTING);
    }
    if (!t->previousUntitled) Quillet_RemoveFile(t->previousPath);
    Quillet_AddFile(target);
    lstrcpynW(project->title, target, HVPROJECT_TEXT);
    project->untitled = 0;
    ProjectDialog_Hooks().addRecentFile(target);
    Project_AddChanges(project, 0);
    Project_SetModifiedFlag(project, 0);
    Project_SetPrerenderModified(project, 0);
    Project_CaptureMuteSoloState(project);
    Persist_Hooks().setOpenedKind(project, FALSE, FALSE);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, kCaptionBits | HVUPD1_PROJECTSAVESTATE);
    if (t->closeAfter)
        if (HWND main = MainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
}

void AfterFailure(ProjectSaveTask* t) {
    // The previous file never left its name: the aside copy is not needed, and the project keeps its path.
    if (t->backup) {
        wchar_t aside[MAX_PATH];
        ProjectSave_BesidePath(t->fileName, L".tmp", aside, MAX_PATH);
        DeleteFileW(aside);
    }
    lstrcpynW(t->project->title, t->previousPath, HVPROJECT_TEXT);
    t->project->untitled = t->previousUntitled;
}

} // namespace

void ProjectSave_BesidePath(const wchar_t* target, const wchar_t* suffix, wchar_t* out, int room) {
    if (!out || room <= 0) return;
    out[0] = 0;
    if (!target || std::wcslen(target) + std::wcslen(suffix) >= static_cast<size_t>(room)) return;
    swprintf(out, static_cast<size_t>(room), L"%ls%ls", target, suffix);
}

int Project_MakeMediaIdsUnique(HVPROJECT* project) {
    if (!project) return 0;
    ProjectLockHold hold(project, 1);
    std::vector<int32_t> seen;
    int changed = 0;
    for (MediaPoolNode* n = MediaPool_FirstNode(&project->mediaPool); !MediaPoolNode_IsNil(n);
         MediaPoolNode_Next(&n)) {
        HVMEDIA* media = n->media;
        auto at = std::lower_bound(seen.begin(), seen.end(), media->mediaId);
        while (at != seen.end() && *at == media->mediaId) {
            HVMEDIA::AssignId(media, Media_NextId());
            ++changed;
            at = std::lower_bound(seen.begin(), seen.end(), media->mediaId);
        }
        seen.insert(at, media->mediaId);
    }
    return changed;
}

HRESULT ProjectFile_SaveCallback(HvTask* task, int onUiThread) {
    ProjectSaveTask* t = SaveTaskOf(task);
    if (!onUiThread) return Worker(t);
    const HRESULT result = task->result;
    if (!t->project) return result;
    if (SUCCEEDED(result))
        AfterSuccess(t);
    else
        AfterFailure(t);
    return result;
}

HRESULT ProjectFile_PrepareSave(HVPROJECT* project, const wchar_t* path, const HVSAVEOPTIONS*, int closeAfter) {
    if (!project || !path || !path[0]) return E_INVALIDARG;
    // A file of an older format is overwritten only when the user agrees.
    HRESULT hr = ProjectFile_PrepareSave(MainWindow(), path);
    if (FAILED(hr)) return hr;
    Project_MakeMediaIdsUnique(project);
    auto* t = reinterpret_cast<ProjectSaveTask*>(HvTask_Alloc(sizeof(ProjectSaveTask)));
    if (!t) return E_OUTOFMEMORY;
    t->base.flags |= HVTASK_F_MODAL | HVTASK_F_BLOCKING;
    t->base.textId = IDS_SAVING_PROJECT;
    t->base.errorKind = kOperationSaveProject;
    t->base.run = ProjectFile_SaveCallback;
    HvTask_SetFileName(&t->base, path);
    Bind(t, project);
    t->closeAfter = closeAfter;
    return HvTask_Queue(&t->base);
}

HRESULT ProjectFile_QueueSaveOfCurrent(const wchar_t* path) {
    if (!path || !path[0]) return E_INVALIDARG;
    auto* t = reinterpret_cast<ProjectSaveTask*>(HvTask_Alloc(sizeof(ProjectSaveTask)));
    if (!t) return E_OUTOFMEMORY;
    t->base.flags |= HVTASK_F_MODAL | HVTASK_F_BLOCKING;
    t->base.textId = IDS_SAVING_PROJECT;
    t->base.errorKind = kOperationSaveProject;
    t->base.run = ProjectFile_SaveCallback;
    HvTask_SetFileName(&t->base, path);
    return HvTask_Queue(&t->base);
}

HRESULT Project_Save(HVPROJECT* project, const wchar_t* path, int saveKind, int askMode, int closeAfter) {
    if (!project) return E_POINTER;
    wchar_t target[MAX_PATH] = L"";
    if (path)
        lstrcpynW(target, path, MAX_PATH);
    else if (!project->untitled)
        lstrcpynW(target, project->title, MAX_PATH);
    if (askMode == HVSAVE_ASK_NEVER && !target[0]) return E_INVALIDARG;
    const bool otherFamily = Persist_Hooks().openedKind(project) != 0;
    const bool ask = askMode == HVSAVE_ASK_ALWAYS ||
                     (askMode == HVSAVE_ASK_WHEN_NEEDED && (project->untitled || !target[0] || otherFamily));
    if (ask) {
        int kind = saveKind;
        HRESULT asked = ProjectSaveAsDlg_Show(MainWindow(), project, target, MAX_PATH, &kind);
        if (asked != S_OK) return asked;
    }
    HVSAVEOPTIONS options = {};
    return ProjectFile_PrepareSave(project, target, &options, closeAfter);
}

HRESULT Project_SaveAsCommand(HVPROJECT* project) {
    return Project_Save(project, nullptr, HVSAVE_KIND_PROJECT, HVSAVE_ASK_ALWAYS, 0);
}
