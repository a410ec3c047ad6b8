// Drops of media onto the timeline: a dragged list of files becomes a drop operation with one item per stream
// that the drop would place; while the pointer moves the items are placed (across time, across tracks or as
// takes) and their ghosts shown; the release performs the drop as one undo step.
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct HVTRACK;
struct HVEVENT;
struct HVMEDIA;

// Notifications of the drag callback.
enum : int {
    DROP_OVER = 0,
    DROP_LEAVE = 1,
    DROP_RIGHT = 2,
    DROP_RELEASE = 3,
    DROP_CYCLEMODE = 4,
};

#define DROP_REFUSED 32648
#define DROP_ACCEPTED 16

struct DropOpItem {
    uint32_t flags; // 1 ghost drawn, 8 valid, 0x40 excluded
    int32_t fileIndex;
    int32_t kind; // 3 video, 2 audio
    int32_t streamIndex;
    int64_t startOffset;
    int64_t length;
    int64_t start;
    int32_t targetIndex; // -1 none
    HVTRACK* targetTrack; // null: a new track at targetIndex
    HVEVENT* event;
    HVMEDIA* media;
    RECT ghost;
};

struct DropOp {
    uint32_t flags;
    int32_t count;
    int64_t dropTime;
    POINT client;
    int32_t dragOffset;
    int32_t dropKind;
    DropOpItem items[1];
};

// The timeline's drag callback: paths of the dragged files (count entries), the client point, the
// notification. DROP_REFUSED (no-drop cursor), DROP_ACCEPTED, or for a release 1 dropped / 0 not.
int TrackView_OnMediaDrag(CHvTrackView* view, const wchar_t* const* paths, int count, POINT client, int notification);
// Builds the drop operation of a list; null when nothing can be placed.
DropOp* DropOp_CreateFromList(CHvTrackView* view, const wchar_t* const* paths, int count);
void DropOp_Free(DropOp* op);
// Places the items across time at a time, the pointer over track index track (may be past the list).
int DropOp_PlaceAcrossTime(CHvTrackView* view, DropOp* op, int trackIndex, int64_t time);
// Creates the tracks, events and takes: one undo step (1145). S_OK, or 1 when nothing was dropped.
HRESULT DropOp_Drop(CHvTrackView* view, DropOp* op);
