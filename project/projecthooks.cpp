#include "project/persist/persist_hooks.h"
#include "project/project.h"
#include "project/settingsio.h"
#include "shell/appupdate.h"

#include <cwchar>

namespace {

void GetPath(HVPROJECT* project, wchar_t* path, int room) {
    if (!path || room <= 0) return;
    wcsncpy(path, project->title, room - 1);
    path[room - 1] = 0;
}

// The file code stores the path once the project has been saved or opened.
void SetPath(HVPROJECT* project, const wchar_t* path) {
    project->title[0] = 0;
    if (path) wcsncpy(project->title, path, HVPROJECT_TEXT - 1);
    project->untitled = 0;
}

void SetRebaseTexts(HVPROJECT* project, const wchar_t* oldBase, const wchar_t* newBase) {
    project->pathInfo[0][0] = project->pathInfo[1][0] = 0;
    if (oldBase) wcsncpy(project->pathInfo[0], oldBase, HVPROJECT_TEXT - 1);
    if (newBase) wcsncpy(project->pathInfo[1], newBase, HVPROJECT_TEXT - 1);
}

UndoLog* GetUndoLog(HVPROJECT* project) {
    return project ? project->undoLog : nullptr;
}

void SetUndoLog(HVPROJECT* project, UndoLog* log) {
    if (project) project->undoLog = log;
}

void Lock(HVPROJECT* project, BOOL exclusive) {
    Project_Lock(project, exclusive ? 1 : 0);
}

void Unlock(HVPROJECT* project, BOOL exclusive) {
    Project_Unlock(project, exclusive ? 1 : 0);
}

HRESULT WriteSettings(HVPROJECT* project, IStream* stream, int deep) {
    return Project_WriteSettings(project, stream, static_cast<uint32_t>(deep));
}

HRESULT ReadSettings(IStream* stream, int deep, HVPROJECT* project, DWORD* formatWord) {
    uint32_t word = 0;
    HRESULT hr = Project_ReadSettings(stream, static_cast<uint32_t>(deep), project, &word);
    if (formatWord) *formatWord = word;
    return hr;
}

void RaiseUpdateBits(int index, uint32_t bits) {
    HvApp_OrUpdateWord(index, bits);
}

BOOL CALLBACK Install(PINIT_ONCE, PVOID, PVOID*) {
    PersistHooks hooks = Persist_Hooks();
    hooks.writeSettings = WriteSettings;
    hooks.readSettings = ReadSettings;
    hooks.getPath = GetPath;
    hooks.setPath = SetPath;
    hooks.setRebaseTexts = SetRebaseTexts;
    hooks.getUndoLog = GetUndoLog;
    hooks.setUndoLog = SetUndoLog;
    hooks.lock = Lock;
    hooks.unlock = Unlock;
    hooks.raiseUpdateBits = RaiseUpdateBits;
    Persist_SetHooks(&hooks);
    return TRUE;
}

INIT_ONCE g_installed = INIT_ONCE_STATIC_INIT;

} // namespace

void Project_InstallPersistHooks() {
    InitOnceExecuteOnce(&g_installed, Install, nullptr, nullptr);
}
