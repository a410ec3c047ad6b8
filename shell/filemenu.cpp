// The File menu: New, Open, Close, Save, Save As and the recent files, and the save question when the frame
// closes. Its commands reach the frame's command dispatch like every other command; their shortcuts are the key
// maps' built-in defaults.
#include "project/currentproject.h"
#include "shell/frame.h"
#include "shell/keyroute.h"
#include "shell/openservices.h"

#include "dialogs/open/opendlg.h"
#include "dialogs/open/openlist.h"
#include "dialogs/open/recentfiles.h"
#include "dialogs/prefs/prefs.h"
#include "dialogs/project/projectopen.h"
#include "windows/projectsave.h"

#include "hvcore/hverror.h"
#include "hvcore/hvresult.h"

#include <vector>

namespace {

enum : UINT {
    ID_FILE_NEW = 32129,
    ID_FILE_OPEN = 32130,
    ID_FILE_CLOSE = 32131,
    ID_FILE_SAVE = 32132,
    ID_FILE_SAVEAS = 32133,
    ID_FILE_RECENT_LAST = HVRECENTFILES_FIRST_COMMAND + HVRECENTFILES_MAX - 1,
};

constexpr int kOpenBuffer = 32768;

tHVRECENTFILES g_recent = {};
HWND g_menuFrame = nullptr;


// The Open command: the open dialog, then every chosen file through one open list.
HRESULT OpenCommand(HWND frame) {
    HVFILE_DLG_PARAMS params = {};
    params.flags = HVFILEDLG_MULTISELECT | HVFILEDLG_BINS;
    params.dialogKind = HVFILEDLG_KIND_PROJECTS;
    params.importBins = g_AppPrefs.importBinsWhenImportingProjectMedia;
    params.mergeBins = g_AppPrefs.mergeImportedBinsWhenImportingProjectMedia;
    std::vector<wchar_t> buffer(kOpenBuffer, 0);
    HRESULT hr = Project_FileOpenDlg(frame, buffer.data(), kOpenBuffer, &params, nullptr, nullptr);
    if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
    tHVLIST* files = nullptr;
    hr = MultiSelectBuffer_ToFileList(buffer.data(), &files);
    tHVLIST* list = nullptr;
    for (int i = 0; SUCCEEDED(hr) && i < FileList_GetCount(files); ++i)
        hr = OpenList_AddFile(&list, FileList_Get(files, i), 0, 0, 0, 0, -1, 0, -1, OPENKIND_NONE, 0, 0, 0);
    if (files) FileDlg_FreeFileList(&files);
    if (SUCCEEDED(hr) && list) {
        uint32_t kinds = 0;
        OpenList_Prepare(list, 1, &kinds, 0, 0);
        OpenList_ResolveReaderProblems(list, &kinds, 0, 1, 0, 0);
        hr = OpenList_OpenFiles(list, 0, 0, params.importProjectMedia, 0, 0);
    }
    OpenList_Free(&list);
    return hr;
}

int OnFileCommand(void*, UINT id, UINT, HWND) {
    HWND frame = HvFrame_GetWindow();
    HVPROJECT* project = App_GetCurrentProject();
    HRESULT hr = S_OK;
    switch (id) {
        case ID_FILE_NEW:
        case ID_FILE_CLOSE:
            // Closing the project leaves a new one in its place, as New does.
            hr = App_OpenProjectAsync(nullptr, 0);
            break;
        case ID_FILE_OPEN:
            hr = OpenCommand(frame);
            break;
        case ID_FILE_SAVE:
            hr = project ? Project_Save(project, nullptr, HVSAVE_KIND_PROJECT, HVSAVE_ASK_WHEN_NEEDED, 0) : E_UNEXPECTED;
            break;
        case ID_FILE_SAVEAS:
            hr = project ? Project_SaveAsCommand(project) : E_UNEXPECTED;
            break;
        default:
            if (id < HVRECENTFILES_FIRST_COMMAND || id > ID_FILE_RECENT_LAST) return 0;
            hr = RecentFiles_Open(frame, static_cast<int>(id - HVRECENTFILES_FIRST_COMMAND), &g_recent);
            // A file that no longer opens has already dropped out of the menu; the error box names it.
            break;
    }
    Shell_ReportFileError(hr, nullptr);
    return 1;
}

// The frame closes only when the current project was saved or the user chose not to save it.
int AskBeforeClose(void*) {
    return HvApp_QuerySaveProject(1) ? 0 : 1;
}

} // namespace

HRESULT FileMenu_Install(HWND frame) {
    if (!frame) return E_INVALIDARG;
    // The frame comes with the main menu; the File menu is its first.
    if (!GetMenu(frame)) return E_UNEXPECTED;
    g_menuFrame = frame;
    HvFrame_RegisterCommands(ID_FILE_NEW, ID_FILE_SAVEAS, OnFileCommand, nullptr);
    HvFrame_RegisterCommands(HVRECENTFILES_FIRST_COMMAND, ID_FILE_RECENT_LAST, OnFileCommand, nullptr);
    HvFrame_AddCloseQuery(AskBeforeClose, nullptr);
    RecentFiles_Reload(frame, &g_recent);
    return S_OK;
}

void FileMenu_Remove(HWND frame) {
    if (g_menuFrame != frame || !frame) return;
    RecentFiles_Store(frame, &g_recent);
    HvFrame_UnregisterCommands(OnFileCommand, nullptr);
    HvFrame_RemoveCloseQuery(AskBeforeClose, nullptr);
    g_menuFrame = nullptr;
}

void FileMenu_AddRecentFile(const wchar_t* path) {
    RecentFiles_Add(g_menuFrame, path, &g_recent);
}

void FileMenu_StoreRecentFiles() {
    if (g_menuFrame) RecentFiles_Store(g_menuFrame, &g_recent);
}

void FileMenu_ReloadRecentFiles() {
    if (g_menuFrame) RecentFiles_Reload(g_menuFrame, &g_recent);
}

void Shell_ReportFileError(HRESULT hr, const wchar_t* item) {
    if (SUCCEEDED(hr) || hr == HV_E_CANCELLED) return;
    HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, item, 0);
}
