#include "dialogs/project/missingmedia.h"

#include "dialogs/project/mediareplace.h"
#include "dialogs/project/projectdlg_hooks.h"

#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/project.h"
#include "project/projectlock.h"
#include "shell/services/appflags.h"

#include "hvcore/hverror.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvresult.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kHandled = MEDIAF_KEEP_OFFLINE;

bool FileExists(const wchar_t* path) {
    const DWORD a = GetFileAttributesW(path);
    return path[0] && a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool InFolder(const wchar_t* folderOf, const wchar_t* name, wchar_t* out) {
    wchar_t folder[MAX_PATH];
    if (FAILED(HvGetPathNameFromFilePath(folderOf, folder, MAX_PATH)) || !folder[0]) return false;
    if (wcslen(folder) + wcslen(name) >= MAX_PATH) return false;
    lstrcpynW(out, folder, MAX_PATH);
    wcscat(out, name);
    return FileExists(out);
}

// The offline media that the resolution considers, in pool order.
std::vector<HVMEDIA*> Considered(HVPROJECT* project) {
    std::vector<HVMEDIA*> media;
    for (MediaPoolNode* n = MediaPool_FirstNode(&project->mediaPool); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n)) {
        HVMEDIA* m = n->media;
        if ((m->flags & MEDIAF_OFFLINE) && !(m->flags & kHandled) && !MetaPath_IsSubclipPath(m->path))
            media.push_back(m);
    }
    return media;
}

std::wstring MissingText() {
    wchar_t text[512] = L"";
    HvLoadString(HvLang_GetCurrent(), IDS_MEDIA_MISSING, text, 512);
    return text;
}

void ShowMainWindowAgain() {
    HWND window = ProjectDialog_Hooks().mainWindow();
    if (!window || !IsWindow(window) || !IsIconic(window)) return;
    WINDOWPLACEMENT placement = {sizeof placement};
    GetWindowPlacement(window, &placement);
    ShowWindow(window, (placement.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

} // namespace

HRESULT Project_FindMovedMediaFile(wchar_t* path, const wchar_t* projectPath, const wchar_t* relativeFrom,
                                   const wchar_t* relativeTo, const wchar_t* extraFolder) {
    if (!path || !path[0]) return HV_S_MEDIANOTFOUND;
    if (FileExists(path)) return S_OK;
    const wchar_t* name = HvGetFileNamePtrW(path);
    wchar_t found[MAX_PATH];
    if (projectPath && projectPath[0] && InFolder(projectPath, name, found)) {
        lstrcpynW(path, found, MAX_PATH);
        return S_OK;
    }
    if (relativeFrom && relativeFrom[0] && relativeTo &&
        HvReplaceBasePathRelative(path, relativeFrom, relativeTo, found, MAX_PATH) == S_OK && FileExists(found)) {
        lstrcpynW(path, found, MAX_PATH);
        return S_OK;
    }
    if (extraFolder && extraFolder[0]) {
        wchar_t folder[MAX_PATH];
        lstrcpynW(folder, extraFolder, MAX_PATH);
        HvAddSlashToPathName(folder, MAX_PATH);
        if (wcslen(folder) + wcslen(name) < MAX_PATH) {
            wcscat(folder, name);
            if (FileExists(folder)) {
                lstrcpynW(path, folder, MAX_PATH);
                return S_OK;
            }
        }
    }
    return HV_S_MEDIANOTFOUND;
}

int Project_RelinkMovedMedia(HVPROJECT* project) {
    int relinked = 0;
    for (HVMEDIA* m : Considered(project)) {
        wchar_t path[MAX_PATH];
        HVMEDIA::GetSourcePath(m, path, MAX_PATH, 1);
        if (Project_FindMovedMediaFile(path, project->untitled ? nullptr : project->title, project->pathInfo[0],
                                       project->pathInfo[1], nullptr) != S_OK)
            continue;
        HVMEDIA* known = nullptr;
        if (SUCCEEDED(MediaPool_FindByPath(&project->mediaPool, path, &known))) continue;
        ProjectLockHold hold(project, 1);
        HVMEDIA* found = nullptr;
        if (FAILED(MediaPool_AddMedia(&project->mediaPool, path, nullptr, &found, 0, nullptr, 0)) || !found) continue;
        // The pool's entry for the found file came with one reference: the replacement moves the old media's
        // references over, so that one goes again.
        if (SUCCEEDED(Project_ReplaceMediaReferences(project, m, found, 0))) ++relinked;
        MediaPool_ReleaseMedia(&project->mediaPool, found, 0, nullptr, 0);
    }
    return relinked;
}

HRESULT Project_ResolveMissingMedia(HVPROJECT* project) {
    if (!project) return E_POINTER;
    HRESULT result = S_OK;
    if (MediaPool_GetNodeCount(&project->mediaPool) > 0) {
        Project_RelinkMovedMedia(project);
        std::vector<HVMEDIA*> missing = Considered(project);
        if (!missing.empty()) {
            std::wstring report = MissingText();
            for (HVMEDIA* m : missing) {
                m->flags |= kHandled;
                wchar_t path[MAX_PATH];
                HVMEDIA::GetSourcePath(m, path, MAX_PATH, 1);
                if (report.size() + 1 + wcslen(path) > HVMISSINGMEDIA_REPORT_ROOM) break;
                report += L";";
                report += path;
            }
            // Every missing file is named.
            for (HVMEDIA* m : missing) {
                wchar_t path[MAX_PATH];
                HVMEDIA::GetSourcePath(m, path, MAX_PATH, 1);
                HvErrorHandler_DetailsAddString(HV_E_NOTFOUND, L"%s", path);
            }
            if (HvApp_GetFlags() & HVAPPF_NOWINDOWS) {
                // Nobody can be asked: the caller hears of it, the failure's box says why, and the open ends.
                ProjectDialog_Hooks().sendNotifyText(report.c_str());
                HvErrorHandler_DetailsAddString(E_FAIL, L"%s", MissingText().c_str());
                result = E_FAIL;
            } else {
                // The project opens with those media offline.
                HvErrorHandler_MsgBox(ProjectDialog_Hooks().mainWindow(), MB_ICONWARNING, IDS_MEDIA_MISSING, S_OK,
                                      nullptr, 0);
            }
        }
    }
    ShowMainWindowAgain();
    return result;
}
