// The main timeline's transport table: play from the cursor over the selection or to the project's end,
// looping the loop region; stop, keeping or moving the cursor; locate; the play state; and the transport
// commands of the frame (Play, Stop, Pause, go to start or end, Play from start, Play looped, Loop playback,
// and the Space/F12 play-stop toggle). What the transport needs of the timeline view (the cursor, the
// selection, the loop region, the play cursor) it asks through a table of view operations; the owner of the
// main timeline installs its own, and until then a plain record of its own stands in for the view, so the
// commands work in a run without a timeline.
#pragma once
#include <windows.h>

#include <stdint.h>

// What a play command reads of the view.
struct HvPlayViewState {
    int64_t cursor;
    int64_t selectionStart;  // the selection as a start and a non-negative length
    int64_t selectionLength;
    int32_t loopPlayback;    // the view's loop-playback bit
    int64_t loopStart;       // the loop region
    int64_t loopLength;
};

struct HvPlayViewOps {
    void (*getState)(HvPlayViewState* state);
    // Moves the cursor, collapsing the selection.
    void (*setCursor)(int64_t time);
    void (*setLoopPlayback)(int on);
    // The play cursor: shown from a start position, moved while playback runs, removed at stop.
    void (*playStarted)(int64_t position);
    void (*playPosition)(int64_t position);
    void (*playStopped)();
};

// Copies the table; null entries fall back to the built-in record. Null restores the built-in record.
void HvTimelineTransport_SetViewOps(const HvPlayViewOps* ops);
void HvTimelineTransport_GetViewState(HvPlayViewState* state);

// Transport table entries (the view's slots 0, 2, 3, 6 and 7).
// Mode 0 plays from the cursor, mode 1 from the project's start.
HRESULT HvTimelineTransport_Play(int mode);
// Nonzero when playback was running and stopped; mode 1 leaves the cursor at the stop position.
int HvTimelineTransport_Stop(int mode);
// While playing: restarts the play range at the time (-1 the cursor); else moves the transport's position.
HRESULT HvTimelineTransport_Locate(int64_t time);
void HvTimelineTransport_PlayState(int started, int64_t position);
void HvTimelineTransport_PlayPosition(int64_t position);
int64_t HvTimelineTransport_JogBase();

// The play/stop toggle of Space and F12: stop (keeping the position when "Make spacebar and F12 Play/Pause
// instead of Play/Stop" is on), or when nothing was playing, play (from the start with fromStart).
void HvTimelineTransport_TogglePlay(int fromStart);

// Transport command ids.
enum : UINT {
    HVCMD_TRANSPORT_PLAY = 31001,
    HVCMD_TRANSPORT_STOP = 31002,
    HVCMD_TRANSPORT_PAUSE = 31003,
    HVCMD_TRANSPORT_REWIND = 31004,
    HVCMD_TRANSPORT_GOTOSTART = 31005,
    HVCMD_TRANSPORT_GOTOEND = 31006,
    HVCMD_TRANSPORT_FASTFORWARD = 31007,
    HVCMD_TRANSPORT_PLAYFROMSTART = 31008,
    HVCMD_TRANSPORT_PLAYLOOPED = 31009,
    HVCMD_TRANSPORT_LOOP = 31015,
    HVCMD_TRANSPORT_TOGGLEPLAY = 31017,
    HVCMD_TRANSPORT_TOGGLEPLAYFROMSTART = 31018,
    HVCMD_TRANSPORT_FIRST = HVCMD_TRANSPORT_PLAY,
    HVCMD_TRANSPORT_LAST = HVCMD_TRANSPORT_TOGGLEPLAYFROMSTART,
};

// Runs a transport command; modifiers are the key-map bits (Shift 0x2). Nonzero when the id is a transport
// command this table serves.
int HvTimelineTransport_Command(UINT id, uint32_t modifiers);
