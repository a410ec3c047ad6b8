// The track view's commands: every command that acts on the timeline ends in TrackView_OnCommand; the edit
// messages (cut, copy, paste, clear, undo, clipboard rendering and the private queries) in
// TrackView_OnEditMessage.
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct HVTRACK;
struct HVEVENT;

// Command ids of the track view.
enum : UINT {
    ID_TV_CUT = 32162,
    ID_TV_COPY = 32163,
    ID_TV_PASTE = 32164,
    ID_TV_TRIM = 32165,
    ID_TV_DELETE = 32166,
    ID_TV_PASTEREPEAT = 32172,
    ID_TV_TOOLNORMAL = 32178,
    ID_TV_TOOLZOOM = 32181,
    ID_TV_SPLIT = 32183,
    ID_TV_INSERTTIME = 32184,
    ID_TV_PASTEATTRIBUTES = 32187,
    ID_TV_PASTEINSERT = 32195,
    ID_TV_NEXTTOOL = 32197,
    ID_TV_PREVTOOL = 32198,
    ID_TV_ZOOMSELECTION = 32214,
    ID_TV_SELECTTOEND = 32318,
    ID_TV_LOOP = 32328,
    ID_TV_MUTE = 32346,
    ID_TV_LOCK = 32349,
    ID_TV_SPLIT2 = 32357,
    ID_TV_TRIM2 = 32358,
    ID_TV_DELETEGROUP = 33078,
    ID_TV_CUTGROUP = 33079,
    ID_TV_COPYGROUP = 16462,
    ID_TV_SELECTALL = 32521,
    ID_TV_EDGESTART = 32337,
    ID_TV_EDGEEND = 32338,
    ID_TV_SHUTTLEREVERSE = 31020,
    ID_TV_SHUTTLEPAUSE = 31021,
    ID_TV_SHUTTLEFORWARD = 31022,
    ID_TV_SHUTTLESTOP = 31030,
    ID_TV_JOGBACK = 31031,
    ID_TV_JOGFORWARD = 31032,
    ID_TV_SHUTTLERATE_REVERSE = 31040, // 31040-31049 reverse, 31050-31059 forward at preset n
    ID_FRAME_UNDO = 32159,
    ID_FRAME_REDO = 32160,
};

// What a caller knows of the target of a command.
struct TrackViewCommandContext {
    uint32_t modifiers;
    HVTRACK* track;
    void* reserved;
    HVEVENT* event;
};

// 0 when the command was handled, 1 when not.
int TrackView_OnCommand(CHvTrackView* view, int pane, UINT id, const TrackViewCommandContext* context);
LRESULT TrackView_OnEditMessage(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam);
// The Normal tool's key and command slot: frame commands (query 1848) go to TrackView_OnCommand.
LRESULT TrackView_OnToolKey(CHvTrackView* view, struct TrackViewPane* pane, UINT query, WPARAM wParam,
                            LPARAM lParam);
