#include "shell/timelinetransport.h"
#include "windows/preview/videopreview.h"

#include "audio/engine/timelinetransport.h"
#include "audio/engine/transportops.h"
#include "audio/transport.h"
#include "timeline/edit/jogshuttle.h"
#include "timeline/tracklist/tracklist.h"
#include "timeline/trackview.h"
#include "timeline/view/tvview.h"

#include <initializer_list>

namespace {

CHvTrackView* g_transportView = nullptr;

// ---- the view's transport table ----------------------------------------------------------------------------

void Play(CHvTrackView*, int mode) {
    HvTimelineTransport_Play(mode);
}
int Stop(CHvTrackView*, int mode) {
    return HvTimelineTransport_Stop(mode);
}
void Locate(CHvTrackView*, int64_t time) {
    HvTimelineTransport_Locate(time);
}
int64_t JogBase(CHvTrackView*) {
    return HvTimelineTransport_JogBase();
}
LRESULT Command(CHvTrackView*, UINT command) {
    return HvTimelineTransport_Command(command, 0);
}

const TrackViewTransportOps kTransport = {Play, nullptr, Stop, Locate, nullptr, nullptr, nullptr, JogBase, Command};

// Jog and shuttle change the engine's playback rate.
HRESULT SetRate(double rate) {
    return HvTransport_SetRate(rate);
}
const TrackViewRateOps kRateOps = {HvTransport_GetStatus, HvTransport_GetRate, SetRate};

// ---- what the transport asks of the view --------------------------------------------------------------------

void GetState(HvPlayViewState* state) {
    *state = HvPlayViewState{};
    CHvTrackView* view = g_transportView;
    if (!view) return;
    state->cursor = view->cursor;
    TrackView_GetSelectionRange(view, &state->selectionStart, &state->selectionLength);
    state->loopPlayback = TrackView_IsLoopPlayback(view) ? 1 : 0;
    state->loopStart = view->loopStart;
    state->loopLength = view->loopLength;
}

void SetCursor(int64_t time) {
    if (g_transportView) TrackView_SetCursor(g_transportView, time < 0 ? 0 : time, 0);
}

void SetLoopPlayback(int on) {
    if (g_transportView) TrackView_SetLoopPlayback(g_transportView, on);
}

// Repaints the columns of the old and the new play line.
void MovePlayLine(CHvTrackView* view, int x) {
    if (x == view->playLineX) return;
    const RECT& area = TrackView_AreaRect(view);
    for (int column : {view->playLineX, x}) {
        if (column < area.left || column >= area.right) continue;
        RECT r = {column, area.top, column + 1, area.bottom};
        TrackView_InvalidateRect(view, &r);
    }
    view->playLineX = x;
}

void PlayPosition(int64_t position) {
    CHvTrackView* view = g_transportView;
    if (!view || !TrackView_IsPlaying(view)) return;
    view->playPosition = position;
    // An attached view pages along with playback.
    if (TrackView_IsAttached(view) &&
        (position < view->visibleStart || position >= view->visibleStart + view->visibleLength))
        TrackView_ShowPosition(view, 0);
    MovePlayLine(view, TrackView_TimeToX(view, position));
    TrackList_UpdateMeters(view, position, 1);
}

void PlayStarted(int64_t position) {
    CHvTrackView* view = g_transportView;
    if (!view) return;
    view->flagsA |= TVF_PLAYING;
    view->playLineX = -32767;
    PlayPosition(position);
    TrackView_Invalidate(view, 0x400); // the transport bar
    VideoPreview_OnPlayStarted();
}

void PlayStopped() {
    CHvTrackView* view = g_transportView;
    if (!view) return;
    MovePlayLine(view, -32767);
    view->flagsA &= ~TVF_PLAYING;
    TrackList_ResetMeters(view);
    TrackList_InvalidatePane(view);
    if (view->pendingCursor != -1) {
        TrackView_SetCursor(view, view->pendingCursor, 0);
        view->pendingCursor = -1;
    }
    TrackView_Invalidate(view, 0x400);
    VideoPreview_OnPlayStopped();
}

const HvPlayViewOps kViewOps = {GetState, SetCursor, SetLoopPlayback, PlayStarted, PlayPosition, PlayStopped};

} // namespace

void Shell_AttachTimelineTransport(CHvTrackView* view) {
    if (!view) return;
    g_transportView = view;
    view->transport = &kTransport;
    TrackView_SetRateOps(&kRateOps);
    HvTimelineTransport_SetViewOps(&kViewOps);
}

void Shell_DetachTimelineTransport(CHvTrackView* view) {
    if (!view || view != g_transportView) return;
    HvTimelineTransport_SetViewOps(nullptr);
    TrackView_SetRateOps(nullptr);
    view->transport = nullptr;
    g_transportView = nullptr;
}
