#include "audio/engine/timelinetransport.h"

#include "audio/engine/engine_shell.h"
#include "audio/engine/transportclient.h"
#include "audio/engine/transportops.h"

#include "audio/transport.h"
#include "dialogs/appprefs.h"
#include "hvcore/hvtransport.h"
#include "project/projectaccess.h"
#include "shell/services/appupdate.h"

#include <algorithm>

namespace {

// The stand-in for a timeline view: the cursor, the loop bit and an empty selection and loop region.
struct BuiltInView {
    int64_t cursor = 0;
    int32_t loop = 0;
    int64_t playCursor = -1;
} g_builtIn;

void BuiltInState(HvPlayViewState* state) {
    *state = HvPlayViewState{g_builtIn.cursor, g_builtIn.cursor, 0, g_builtIn.loop, 0, 0};
}
void BuiltInSetCursor(int64_t time) {
    g_builtIn.cursor = std::max<int64_t>(time, 0);
}
void BuiltInSetLoop(int on) {
    g_builtIn.loop = on ? 1 : 0;
}
void BuiltInPlayStarted(int64_t position) {
    g_builtIn.playCursor = position;
}
void BuiltInPlayPosition(int64_t position) {
    g_builtIn.playCursor = position;
}
void BuiltInPlayStopped() {
    g_builtIn.playCursor = -1;
}

const HvPlayViewOps kBuiltIn = {BuiltInState,       BuiltInSetCursor,    BuiltInSetLoop,
                                BuiltInPlayStarted, BuiltInPlayPosition, BuiltInPlayStopped};
HvPlayViewOps g_ops = kBuiltIn;

template <typename F>
void Take(F& into, F from) {
    if (from) into = from;
}

bool Playing() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING) != 0;
}

// Where playback without a selection ends: the project's end plus the play-past-end setting.
int64_t PlayEnd(HVPROJECT* project) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    const int64_t length = project ? Project_GetLength(project) : 0;
    return length + std::max<int64_t>(prefs->playPastEndOfProject, 0);
}

// Plays from start: over the loop region when loop playback is on and the region has a length, else over
// the selection when there is one, else to the end.
HRESULT PlayFrom(HVPROJECT* project, int64_t start, const HvPlayViewState& view) {
    if (view.loopPlayback && view.loopLength > 0)
        return HvTransport_PlayEx(project, start, -1, view.loopStart, view.loopLength, HVTRANSPORT_UNIT_TIME, 1,
                                  1.0, 0);
    int64_t end = PlayEnd(project);
    if (view.selectionLength > 0) {
        start = view.selectionStart;
        end = view.selectionStart + view.selectionLength;
    }
    // Playback needs room to run: a start at or past the end plays nothing and ends at once.
    return HvTransport_PlayEx(project, start, std::max(end, start), -1, -1, HVTRANSPORT_UNIT_TIME, 0, 1.0, 0);
}

} // namespace

void HvTimelineTransport_SetViewOps(const HvPlayViewOps* ops) {
    HvPlayViewOps next = kBuiltIn;
    if (ops) {
        Take(next.getState, ops->getState);
        Take(next.setCursor, ops->setCursor);
        Take(next.setLoopPlayback, ops->setLoopPlayback);
        Take(next.playStarted, ops->playStarted);
        Take(next.playPosition, ops->playPosition);
        Take(next.playStopped, ops->playStopped);
    }
    g_ops = next;
}

void HvTimelineTransport_GetViewState(HvPlayViewState* state) {
    g_ops.getState(state);
}

HRESULT HvTimelineTransport_Play(int mode) {
    HVPROJECT* project = HvEngine_CurrentProject();
    if (!project) return S_FALSE;
    HvPlayViewState view{};
    g_ops.getState(&view);
    if (mode == 1) {
        // From the start: the selection is not a play range then, the loop region still is.
        view.selectionLength = 0;
        return PlayFrom(project, 0, view);
    }
    return PlayFrom(project, view.cursor, view);
}

int HvTimelineTransport_Stop(int mode) {
    if (!Playing()) return 0;
    HVPROJECT* project = HvEngine_CurrentProject();
    if (mode == 1) {
        const int64_t position = HvTransport_GetPosition(0);
        HvTransport_StopAt(project, position, HVTRANSPORT_UNIT_TIME);
        g_ops.setCursor(position);
    } else {
        HvPlayViewState view{};
        g_ops.getState(&view);
        HvTransport_StopAt(project, view.cursor, HVTRANSPORT_UNIT_TIME);
    }
    return 1;
}

HRESULT HvTimelineTransport_Locate(int64_t time) {
    HvPlayViewState view{};
    g_ops.getState(&view);
    if (time < 0) time = view.cursor;
    if (!Playing()) return HvTransport_SetPosition(time);
    const HVPLAYREQUEST* last = HvTransport_GetLastPlayRequest();
    return HvTransport_Relocate(HvEngine_CurrentProject(), time, last->end, last->regionStart, last->regionLength,
                                HVTRANSPORT_UNIT_TIME, last->loop, 0);
}

void HvTimelineTransport_PlayState(int started, int64_t position) {
    if (started)
        g_ops.playStarted(position);
    else
        g_ops.playStopped();
    HvApp_OrUpdateWord(0, 0x200);
}

void HvTimelineTransport_PlayPosition(int64_t position) {
    g_ops.playPosition(position);
}

int64_t HvTimelineTransport_JogBase() {
    return HvTransport_GetPosition(0);
}

void HvTimelineTransport_TogglePlay(int fromStart) {
    if (HvTimelineTransport_Stop(AppPrefs_Get()->spacebarPlayPause ? 1 : 0)) return;
    HvTimelineTransport_Play(fromStart ? 1 : 0);
}

int HvTimelineTransport_Command(UINT id, uint32_t modifiers) {
    HvPlayViewState view{};
    switch (id) {
        case HVCMD_TRANSPORT_PLAY:
            HvTimelineTransport_Play(0);
            return 1;
        case HVCMD_TRANSPORT_STOP:
            HvTimelineTransport_Stop(0);
            return 1;
        case HVCMD_TRANSPORT_PAUSE:
            if (!HvTimelineTransport_Stop(1)) HvTimelineTransport_Play(0);
            return 1;
        case HVCMD_TRANSPORT_REWIND:
        case HVCMD_TRANSPORT_FASTFORWARD:
            // Only a held button jogs; from a menu or a key they do nothing.
            return 1;
        case HVCMD_TRANSPORT_GOTOSTART:
        case HVCMD_TRANSPORT_GOTOEND: {
            HVPROJECT* project = HvEngine_CurrentProject();
            const int64_t to = id == HVCMD_TRANSPORT_GOTOSTART || !project ? 0 : Project_GetLength(project);
            g_ops.setCursor(to);
            if (Playing())
                HvTimelineTransport_Locate(to);
            else
                HvTransport_SetPosition(to);
            HvApp_OrUpdateWord(0, 0x200);
            return 1;
        }
        case HVCMD_TRANSPORT_PLAYFROMSTART:
            HvTimelineTransport_Play(1);
            return 1;
        case HVCMD_TRANSPORT_PLAYLOOPED:
            g_ops.getState(&view);
            if (!view.loopPlayback) g_ops.setLoopPlayback(1);
            if (!Playing()) HvTimelineTransport_Play(0);
            return 1;
        case HVCMD_TRANSPORT_LOOP:
            g_ops.getState(&view);
            g_ops.setLoopPlayback(!view.loopPlayback);
            HvApp_OrUpdateWord(0, 0x200);
            return 1;
        case HVCMD_TRANSPORT_TOGGLEPLAY:
        case HVCMD_TRANSPORT_TOGGLEPLAYFROMSTART:
            HvTimelineTransport_TogglePlay((modifiers & 0x2) || id == HVCMD_TRANSPORT_TOGGLEPLAYFROMSTART);
            return 1;
        default:
            return 0;
    }
}
