#include "shell/maintimeline.h"

#include "shell/appstate.h"
#include "shell/services/appupdate.h"
#include "project/currentproject.h"
#include "shell/frame.h"
#include "shell/timelinedrop.h"
#include "shell/timelinetransport.h"
#include "shell/tracklistlevels.h"
#include "shell/undobracket.h"
#include "shell/undosavers.h"
#include "shell/undocommands.h"
#include "shell/services/task.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hverror.h"
#include "hvcore/hvmem.h"
#include "project/persist/undo_log.h"
#include "project/persist/undo_step.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "timeline/edit/cliplist.h"
#include "timeline/edit/commands.h"
#include "timeline/edit/mainview.h"
#include "timeline/tlservices.h"
#include "timeline/trackview.h"
#include "timeline/view/tvview.h"

#include <cstring>

namespace {

CHvTrackView* g_view = nullptr;

void RaiseUpdate(int index, uint32_t bits) {
    HvApp_OrUpdateWord(index, bits);
}

int SaveTrack(HVPROJECT* project, HVTRACK* track, int part, int force) {
    return UndoSaveTrack(project, track, part, force);
}

int SaveEvent(HVPROJECT* project, HVEVENT* event, int part, int force) {
    return UndoSaveEvent(project, event, part, force);
}

int SaveMedia(HVPROJECT* project, int part, HVMEDIA* media) {
    return UndoSaveMedia(project, part, media);
}

void ErrorBox(HWND owner, HRESULT hr) {
    HvErrorHandler_MsgBox(owner ? owner : HvFrame_GetWindow(), 48, 8, hr, nullptr, 0);
}

uint32_t StateFlags() {
    return HvApp_GetStateFlags();
}

void RulerFormat(TrackViewRulerFormat* out) {
    static_assert(sizeof(TrackViewRulerFormat) == sizeof(HVTIMEDISPLAYSETTINGS), "one layout");
    std::memcpy(out, HvApp_GetTimeDisplaySettings(), sizeof *out);
}

void OnUpdate(uint64_t first, uint64_t second, void*) {
    if (!g_view) return;
    HVPROJECT* current = App_GetCurrentProject();
    if (g_view->project != current) TrackView_SetProject(g_view, current);
    MainTrackView_ApplyUpdates(g_view, first, second);
}

// The frame's commands that the timeline serves: the Edit menu and the snapping options.
int OnFrameCommand(void*, UINT id, UINT code, HWND control) {
    tHVAPPPREFS* prefs = &g_AppPrefs;
    switch (id) {
        case ID_FRAME_UNDO:
        case ID_FRAME_REDO:
        case HVUNDO_CMD_UNDOALL:
        case HVUNDO_CMD_CLEAR:
            return HvUndo_OnFrameCommand(nullptr, id, code, control);
        case 32305:
            prefs->quantizeToFrames = !prefs->quantizeToFrames;
            break;
        case 32309:
            prefs->enableSnapping = !prefs->enableSnapping;
            break;
        case 32310:
            prefs->snapToGrid = !prefs->snapToGrid;
            if (g_view) TrackView_ApplyGridSetting(g_view, prefs->gridSpacing);
            break;
        case 32311:
            prefs->snapToMarkers = !prefs->snapToMarkers;
            break;
        case 32312:
            prefs->snapToAllEvents = !prefs->snapToAllEvents;
            break;
        default:
            if (!g_view) return 0;
            if (id >= 32280 && id <= 32296) {
                static const int64_t kSpacing[] = {10000, 10000000, 600000000, 1, 1, 1, 0, -1, -2, -4,
                                                   -5,    -8,       -9,        -16, -17, -32, -33};
                prefs->gridSpacing = kSpacing[id - 32280];
                TrackView_ApplyGridSetting(g_view, prefs->gridSpacing);
                return 1;
            }
            {
                TrackViewCommandContext context = {code, nullptr, nullptr, nullptr};
                return TrackView_OnCommand(g_view, 0, id, &context) == 0 ? 1 : 0;
            }
    }
    HvApp_OrUpdateWord(HVUPDATE_FIRST, 0x200);
    return 1;
}

void InitMenuPopup(HMENU menu) {
    if (!g_view) return;
    const bool canCopy = TrackView_OnEditMessage(g_view, 32514, 0, 0) != 0;
    const bool canPaste = TrackView_OnEditMessage(g_view, 32515, 0, 0) != 0;
    const bool any = TrackView_OnEditMessage(g_view, 32520, 0, 0) != 0;
    auto enable = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(ID_TV_CUT, canCopy);
    enable(ID_TV_COPY, canCopy);
    enable(ID_TV_DELETE, any);
    enable(ID_TV_PASTE, canPaste);
    enable(ID_TV_PASTEINSERT, canPaste);
    const UINT tool = ID_TV_TOOLNORMAL + static_cast<UINT>(TrackView_GetEditTool(g_view));
    CheckMenuRadioItem(menu, ID_TV_TOOLNORMAL, ID_TV_TOOLZOOM, tool, MF_BYCOMMAND);
}

} // namespace

void Shell_InstallTimelineServices() {
    TimelineServices s = {};
    s.raiseUpdate = RaiseUpdate;
    s.undoBegin = UndoBegin;
    s.undoEnd = UndoEnd;
    s.undoMarkModified = UndoMarkModified;
    s.undoSaveTrack = SaveTrack;
    s.undoSaveEvent = SaveEvent;
    s.undoSaveEventGroups = UndoSaveEventGroups;
    s.undoSaveMedia = SaveMedia;
    s.errorBox = ErrorBox;
    s.frameWindow = HvFrame_GetWindow;
    s.stateFlags = StateFlags;
    s.rulerFormat = RulerFormat;
    s.undoSaveMarker = UndoSaveMarker;
    Timeline_SetServices(&s);
    Shell_InstallTrackListServices();
}

HRESULT EditHistory_RunCommand(UINT command, int sync) {
    const HRESULT hr = HvUndo_OnCommand(command, 1);
    if (sync && hr == S_OK && HvTask_IsStarted()) HvTask_WaitIdle(0);
    return hr;
}

HRESULT MainTimeline_Create(HWND frame) {
    if (g_view) return S_OK;
    ClipList_DataFormat();
    ClipList_MetaDataFormat();
    auto* view = static_cast<CHvTrackView*>(HvMem_AllocZ(sizeof(CHvTrackView)));
    if (!view) return E_OUTOFMEMORY;
    MainTrackView_Init(view, frame, App_GetCurrentProject());
    view->ownerWindow = frame;
    Shell_AttachTimelineTransport(view);
    HWND window = TrackView_CreateWindow(view, frame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, nullptr);
    if (!window) {
        Shell_DetachTimelineTransport(view);
        TrackView_Release(view);
        TrackView_SetMain(nullptr);
        HvMem_Free(view);
        return HRESULT_FROM_WIN32(GetLastError());
    }
    g_view = view;
    HvFrame_SetMainView(window);
    // Without OLE (no display, a windowless run) the timeline just takes no drops.
    TimelineDrop_Register(view);
    HvFrame_AddUpdateListener(OnUpdate, nullptr);
    HvFrame_RegisterCommands(16462, 16462, OnFrameCommand, nullptr);
    HvFrame_RegisterCommands(30000, 33499, OnFrameCommand, nullptr);
    if (HMENU menu = GetMenu(frame)) InitMenuPopup(menu);
    return S_OK;
}

void MainTimeline_Destroy() {
    CHvTrackView* view = g_view;
    if (!view) return;
    HvFrame_RemoveUpdateListener(OnUpdate, nullptr);
    HvFrame_UnregisterCommands(OnFrameCommand, nullptr);
    g_view = nullptr;
    Shell_DetachTimelineTransport(view);
    TimelineDrop_Revoke(view);
    if (view->window && IsWindow(view->window)) DestroyWindow(view->window);
    if (HvFrame_Get()) HvFrame_SetMainView(nullptr);
    TrackView_Release(view);
    TrackView_SetMain(nullptr);
    HvMem_Free(view);
}

CHvTrackView* MainTimeline_GetView() {
    return g_view;
}

void MainTimeline_InitMenu(HMENU menu) {
    InitMenuPopup(menu);
}
