// The hook tables that the open pipeline, the project dialogs and the editing code below the shell call.
#include "shell/cmdline.h"
#include "shell/fileprobes.h"
#include "shell/frame.h"
#include "shell/services/appupdate.h"
#include "shell/openservices.h"
#include "shell/startup.h"
#include "shell/undobracket.h"
#include "shell/undosavers.h"

#include "dialogs/open/open_hooks.h"
#include "dialogs/project/projectdlg_hooks.h"
#include "dialogs/project/projectopen.h"
#include "project/editundo.h"
#include "project/persist/persist_hooks.h"
#include "shell/maintimeline.h"
#include "timeline/edit/mainview.h"
#include "timeline/trackview.h"
#include "video2/render/videoservices.h"

#include <cwchar>

namespace {

// Texts for the notification window travel as WM_COPYDATA with this code.
constexpr ULONG_PTR kNotifyText = 1;

void SendNotifyText(const wchar_t* text) {
    if (!text) return;
    HvCmdLine_Notify(kNotifyText, text, static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
}

// The hook that was installed before: the project-file tasks of the shell keep being told as well.
void (*g_previousMediaOffline)(HvTask* task) = nullptr;

void TellOpenTasksMediaOffline(HvTask* task) {
    ProjectOpenTask_SetMediaMissing(task);
    if (g_previousMediaOffline && g_previousMediaOffline != TellOpenTasksMediaOffline) g_previousMediaOffline(task);
}

} // namespace

void Shell_InstallOpenHooks() {
    OpenListHooks open = {};
    open.isExecutableImage = HvFile_IsExecutableImage;
    open.isZipArchive = HvFile_IsZipArchive;
    open.isPlainText = HvFile_IsPlainText;
    open.queueOpenEntry = HvOpen_QueueOpenEntry;
    open.offerSelfRegistration = HvApp_OfferPluginSelfRegistration;
    open.mainWindow = HvFrame_GetWindow;
    OpenList_SetHooks(&open);

    ProjectDialogHooks dialogs = {};
    dialogs.querySaveProject = HvApp_QuerySaveProject;
    dialogs.sendNotifyText = SendNotifyText;
    dialogs.addRecentFile = FileMenu_AddRecentFile;
    dialogs.mainWindow = HvFrame_GetWindow;
    ProjectDialog_SetHooks(&dialogs);

    EditUndoHooks undo = {};
    undo.begin = UndoBegin;
    undo.end = UndoEnd;
    undo.markModified = UndoMarkModified;
    undo.saveMedia = UndoSaveMedia;
    undo.saveEventGroups = UndoSaveEventGroups;
    undo.saveEvent = UndoSaveEvent;
    undo.saveTrack = UndoSaveTrack;
    undo.saveProjectPart = UndoSaveProjectPart;
    EditUndo_SetHooks(&undo);

    PersistHooks persist = Persist_Hooks();
    if (persist.setMediaOffline != TellOpenTasksMediaOffline) g_previousMediaOffline = persist.setMediaOffline;
    persist.setMediaOffline = TellOpenTasksMediaOffline;
    Persist_SetHooks(&persist);
}

void Shell_OnProjectSwitched(HVPROJECT* project, HVPROJECT* previous) {
    // The previous project is closed next: no render worker or source reader may still be busy with it.
    if (previous && previous != project) VideoServices_Quiesce();
    // The timeline takes the project at once, so that work queued behind the switch finds it there.
    if (CHvTrackView* view = MainTimeline_GetView(); view && view->project != project) TrackView_SetProject(view, project);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_CAPTION | HVUPD1_PROJECTCREATED);
}
