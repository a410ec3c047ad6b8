#include "timeline/edit/commands.h"

#include "timeline/edit/barcommands.h"
#include "timeline/edit/cliplist.h"
#include "timeline/edit/edgeedit.h"
#include "timeline/edit/editops.h"
#include "timeline/edit/jogshuttle.h"
#include "timeline/edit/selection.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "project/events.h"
#include "project/persist/undo_log.h"
#include "project/projectaccess.h"
#include "project/track.h"

namespace {

constexpr uint32_t kUndoSwitches = 66;

void Report(CHvTrackView* view, HRESULT hr) {
    if (FAILED(hr)) Tl_ErrorBox(view->window, hr);
}

// Event switches: a toggle sets the flag on every selected event when not all have it, else clears it.
void ToggleSwitch(CHvTrackView* view, uint32_t mask, bool lock) {
    const int n = TrackView_GetSelectedEventCount(view);
    if (!n) return;
    bool all = true, any = false;
    for (int i = 0; i < n; ++i) {
        const bool on = TrackView_GetSelectedEvent(view, i)->flags & mask;
        all &= on;
        any |= on;
    }
    const int set = lock ? !any : !all;
    Tl_UndoBegin(view->project, kUndoSwitches);
    for (int i = 0; i < n; ++i) {
        HVEVENT* e = TrackView_GetSelectedEvent(view, i);
        Tl_UndoSaveEvent(view->project, e, 2);
        Event_SetFlags(e, mask, set);
        if (e->track) e->track->flags |= HVTRACK_F_NEEDSUPDATE;
    }
    Project_SetDirty(view->project, HVDIRTY_TRACKCONTENT);
    Tl_UndoMarkModified(view->project);
    Tl_UndoEnd(view->project, 0);
    TrackView_Invalidate(view, 0);
}

void SendFrame(UINT id) {
    if (HWND frame = Timeline_Services().frameWindow()) SendMessageW(frame, WM_COMMAND, id, 0);
}

} // namespace

int TrackView_OnCommand(CHvTrackView* view, int, UINT id, const TrackViewCommandContext* context) {
    if (!view || !view->project) return 1;
    if (Tl_IsRecording()) return 1;
    const bool shiftVariant = context && (context->modifiers & 0x4);
    (void)shiftVariant;
    int64_t start, length;
    switch (id) {
        case 2:
            return 0;
        case ID_TV_COPYGROUP:
            Report(view, TrackView_Copy(view, 1));
            return 0;
        case ID_TV_CUT:
            Report(view, TrackView_Cut(view, 0));
            return 0;
        case ID_TV_CUTGROUP:
            Report(view, TrackView_Cut(view, 1));
            return 0;
        case ID_TV_COPY:
            Report(view, TrackView_Copy(view, 0));
            return 0;
        case ID_TV_PASTE:
            TrackView_Paste(view, 0, 1);
            return 0;
        case ID_TV_PASTEREPEAT:
            TrackView_Paste(view, 0, -1);
            return 0;
        case ID_TV_PASTEINSERT:
            TrackView_Paste(view, 1, 1);
            return 0;
        case ID_TV_TRIM:
        case ID_TV_TRIM2:
            TrackView_GetSelectionRange(view, &start, &length);
            Report(view, TrackView_TrimToRange(view, start, start + length));
            return 0;
        case ID_TV_DELETE:
            Report(view, TrackView_Delete(view, 0));
            return 0;
        case ID_TV_DELETEGROUP:
            Report(view, TrackView_Delete(view, 1));
            return 0;
        case ID_TV_SPLIT:
        case ID_TV_SPLIT2:
            Report(view, TrackView_Split(view, 0));
            return 0;
        case ID_TV_INSERTTIME:
            TrackView_InsertTime(view, -1, -1);
            return 0;
        case ID_TV_NEXTTOOL:
        case ID_TV_PREVTOOL:
            TrackView_CycleEditTool(view, id == ID_TV_NEXTTOOL);
            return 0;
        case ID_TV_ZOOMSELECTION:
            TrackView_ZoomToSelection(view);
            return 0;
        case ID_TV_SELECTTOEND: {
            const int n = TrackView_GetSelectedEventCount(view);
            for (int i = 0; i < n; ++i) {
                HVEVENT* e = TrackView_GetSelectedEvent(view, i);
                const int count = Track_GetEventCount(e->track);
                for (int k = 0; k < count; ++k) {
                    HVEVENT* later = Track_GetEvent(e->track, k);
                    if (later->start > e->start && !(later->flags & HVEVENT_F_SELECTED))
                        TrackView_AddEventToSelection(view, later);
                }
            }
            TrackView_Invalidate(view, 0);
            return 0;
        }
        case ID_TV_SELECTALL:
            TrackView_SelectAllOrNone(view, 0);
            return 0;
        case ID_BAR_INSERTMARKER:
        case ID_BAR_INSERTREGION:
        case ID_BAR_SELECTPROJECT:
            return TimelineBar_OnCommand(view, TVPANE_MARKERBAR, id, nullptr, nullptr);
        case 30100:
        case 30101:
        case 30104:
        case 30105:
            TrackView_NudgeCursor(view, id < 30104 ? -1 : 1, id & 1, 0);
            return 0;
        case 30108:
        case 30109:
        case 30110:
        case 30111:
            TrackView_JogCursor(view, id < 30110 ? -100 : 100, id & 1, 1);
            return 0;
        case 30116:
        case 30117:
        case 30118:
        case 30119:
            TrackView_GoToStartOrEnd(view, id < 30118 ? -1 : 1, id & 1, 0);
            return 0;
        case 30134:
            TrackView_RecallSelection(view);
            return 0;
        case ID_TV_EDGESTART:
        case ID_TV_EDGEEND:
            TrackView_SetEdgeEdit(view, id == ID_TV_EDGESTART ? -1 : 1, 1);
            return 0;
        case ID_TV_SHUTTLEREVERSE:
        case ID_TV_SHUTTLEFORWARD:
            TrackView_ShuttleStep(view, id == ID_TV_SHUTTLEREVERSE ? -1 : 1);
            return 0;
        case ID_TV_SHUTTLEPAUSE:
        case ID_TV_SHUTTLESTOP:
            TrackView_ResetShuttleFine();
            if (view->transport && view->transport->stop) view->transport->stop(view, 1);
            return 0;
        case ID_TV_JOGBACK:
        case ID_TV_JOGFORWARD: {
            const uint32_t m = context ? context->modifiers : 0;
            TrackView_JogStep(view, 1, id == ID_TV_JOGBACK, (m & 0x4) != 0, (m & 0x8) != 0, (m & 0x2) != 0, 1);
            return 0;
        }
        case 30142:
            TrackView_FollowPlayPosition(view);
            return 0;
        case ID_TV_LOOP:
            ToggleSwitch(view, HVEVENT_F_LOOP, false);
            return 1;
        case ID_TV_MUTE:
            ToggleSwitch(view, HVEVENT_F_MUTE, false);
            return 1;
        case ID_TV_LOCK:
            ToggleSwitch(view, HVEVENT_F_LOCK, true);
            return 1;
        default:
            break;
    }
    if (id >= ID_TV_SHUTTLERATE_REVERSE && id < ID_TV_SHUTTLERATE_REVERSE + 20) {
        const UINT n = id - ID_TV_SHUTTLERATE_REVERSE;
        TrackView_SetShuttleRate(view, static_cast<int>(n % 10), n < 10);
        return 0;
    }
    if (id >= ID_TV_TOOLNORMAL && id <= ID_TV_TOOLZOOM) {
        TrackView_SetEditTool(view, static_cast<int>(id - ID_TV_TOOLNORMAL));
        Tl_RaiseUpdate(TLUPD_TIMELINE);
        return 0;
    }
    return 1;
}

LRESULT TrackView_OnEditMessage(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam) {
    if (view->mouseMode && view->window) SendMessageW(view->window, WM_CANCELMODE, 0, 0);
    switch (message) {
        case WM_CUT:
            TrackView_OnCommand(view, 0, ID_TV_CUT, nullptr);
            return 0;
        case WM_COPY:
            TrackView_OnCommand(view, 0, ID_TV_COPY, nullptr);
            return 0;
        case WM_PASTE:
            TrackView_OnCommand(view, 0, ID_TV_PASTE, nullptr);
            return 0;
        case WM_CLEAR:
            TrackView_OnCommand(view, 0, ID_TV_DELETE, nullptr);
            return 0;
        case WM_UNDO:
            SendFrame(wParam ? ID_FRAME_REDO : ID_FRAME_UNDO);
            return 0;
        case WM_RENDERFORMAT:
            TrackView_RenderClipboard(view, message, static_cast<UINT>(wParam));
            return 0;
        case WM_RENDERALLFORMATS:
            TrackView_RenderClipboard(view, message, 0);
            return 0;
        case WM_DESTROYCLIPBOARD:
            ClipList_Free(&view->clipList);
            return 0;
        case 32513:
        case 32514:
        case 32516:
            return TrackView_CanCopy(view);
        case 32515:
        case 32518:
            return TrackView_CanPaste(view);
        case 32517:
            return view->project && Project_GetUndoLog(view->project) && UndoLog_GetRecordCount(Project_GetUndoLog(view->project)) > 0;
        case 32519:
            if (wParam == 2) return 0;
            TrackView_Paste(view, wParam == 0, wParam == 1 ? -1 : 1);
            return 0;
        case 32520:
            return TrackView_GetSelectedEventCount(view) > 0 || view->selectionLength != 0;
        case 32521:
            TrackView_SelectAllOrNone(view, wParam != 0);
            return 0;
        default:
            (void)lParam;
            return 0;
    }
}

namespace {

// The keys of an edge edit: trims of the edited edge, the edge choice, Escape. 1 when the key was taken; any
// other key ends the edge edit (unless expanded) and goes on as an ordinary key.
bool EdgeEditKey(CHvTrackView* view, WPARAM key, bool shift, bool ctrl, bool alt) {
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_NUMLOCK) return false;
    if (key == VK_ESCAPE) {
        TrackView_EndEdgeEdit(view, 0);
        return true;
    }
    // Arrow keys trim only with Num Lock on; the keypad's digits arrive only then.
    const bool numLock = GetKeyState(VK_NUMLOCK) & 1;
    int direction = 0, inFrames = 0;
    switch (key) {
        case VK_NUMPAD4: direction = -1; break;
        case VK_NUMPAD6: direction = 1; break;
        case VK_NUMPAD1: direction = -1, inFrames = 1; break;
        case VK_NUMPAD3: direction = 1, inFrames = 1; break;
        case VK_LEFT: direction = numLock ? -1 : 0; break;
        case VK_RIGHT: direction = numLock ? 1 : 0; break;
        default: break;
    }
    if (direction) {
        if (HVEVENT* event = TrackView_GetEdgeEditedEvent(view))
            TrackView_TrimEdgeBy(view, event, view->edgeEditState, direction, ctrl, alt, shift, inFrames);
        return true;
    }
    if (key == VK_NUMPAD7 || key == VK_NUMPAD9 || key == VK_NUMPAD5 || key == VK_CLEAR) return false;
    if (!view->edgeExpanded) TrackView_EndEdgeEdit(view, 0);
    return false;
}

} // namespace

LRESULT TrackView_OnToolKey(CHvTrackView* view, TrackViewPane*, UINT query, WPARAM wParam, LPARAM lParam) {
    // S splits, Ctrl+T trims to the time selection, M and R insert a marker and a region: the keys the menus show.
    // The keypad chooses the edge edit (7 start, 9 end, 5 the edge nearest the cursor) and trims it (4 and 6 by
    // a pixel, 1 and 3 by a frame); J, K and L shuttle backward, stop and shuttle forward.
    if (query == 256) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        const bool alt = GetKeyState(VK_MENU) < 0;
        if (view->edgeEditState && EdgeEditKey(view, wParam, shift, ctrl, alt)) return 1;
        if (alt) return 0;
        auto run = [view](UINT id) { return TrackView_OnCommand(view, 0, id, nullptr) == 0; };
        if (wParam == 'S' && !ctrl && !shift) return run(ID_TV_SPLIT);
        if (wParam == 'T' && ctrl && !shift) return run(ID_TV_TRIM);
        if (wParam == 'M' && !ctrl && !shift) return run(ID_BAR_INSERTMARKER);
        if (wParam == 'R' && !ctrl && !shift) return run(ID_BAR_INSERTREGION);
        if (ctrl || shift) return 0;
        switch (wParam) {
            case VK_NUMPAD7: return run(ID_TV_EDGESTART);
            case VK_NUMPAD9: return run(ID_TV_EDGEEND);
            case VK_NUMPAD5:
            case VK_CLEAR:
                TrackView_ToggleEdgeEditAtCursor(view);
                return 1;
            case 'J': return run(ID_TV_SHUTTLEREVERSE);
            case 'K': return run(ID_TV_SHUTTLEPAUSE);
            case 'L': return run(ID_TV_SHUTTLEFORWARD);
            default: return 0;
        }
    }
    if (query == TVQ_FRAMECOMMAND) {
        TrackViewCommandContext context = {HIWORD(wParam), nullptr, nullptr, nullptr};
        (void)lParam;
        return TrackView_OnCommand(view, 0, LOWORD(wParam), &context) == 0 ? 1 : 0;
    }
    return 0;
}
