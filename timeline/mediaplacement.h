// Media reaching the timeline: a file added to the project's media pool and its streams placed as events at
// the cursor, video above and audio below, on tracks found or made for them. The open pipeline places opened
// media files this way.
#pragma once
#include "hvcore/hvlist.h"

#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct HVPROJECT;
struct HVMEDIA;
struct HVTRACK;

// Stream mask bits of a placement.
enum : uint32_t {
    HVPLACE_AUDIO = 0x1,
    HVPLACE_VIDEO = 0x2,
};

// One call of TrackView_DropAddMedia.
struct HVDROPADDMEDIA {
    HVMEDIA* media;
    tHVLIST* events;     // receives every event created, in creation order (may be null)
    int64_t* outLength;  // the largest event length placed (may be null)
    int64_t mediaOffset; // start of the used part of the media
    int64_t mediaLength; // its length; -1 to the end
    int64_t start;       // timeline time of the new events
    int32_t targetIndex; // track index where placement starts; 0x80000000 places nothing
    uint32_t streamMask; // HVPLACE_*; 0 places nothing
    double rate;         // 0 keeps the rate; else every event plays at it
    int32_t keepCursor;  // the cursor stays where it is
};

// What the open pipeline hands over to place one file.
struct HVMEDIAPLACEMENT {
    wchar_t path[520];
    uint32_t flags;       // 0x8 the range below is given; 0x100 place at timelinePosition
    int64_t callerValue;  // -1 the default placement, -2 new tracks
    int64_t rangeStart;   // with flag 0x8
    int64_t rangeLength;  // with flag 0x8; -1 to the end
    int64_t timelinePosition;
};
#define HVMEDIAPLACEMENT_F_RANGE 0x8u
#define HVMEDIAPLACEMENT_F_POSITION 0x100u

// Adds a file to the project's media pool in its own undo step (the program-wide pool is only searched without
// a project: 0x8004E00A when the path is not there). *outMedia is set on success and on failure (then maybe
// null).
// Whether media added to a project get their missing peaks built at once: waveforms are shown, not only for
// visible events, and there are windows to show them in.
bool MediaPool_BuildsPeaksWhenAdded();

HRESULT MediaPool_AddMediaFile(const wchar_t* path, HVPROJECT* project, HVMEDIA** outMedia, int withCompanion);
// The media of a path in the project's pool (the program-wide pool without a project), or null.
HVMEDIA* MediaPool_FindMediaByPath(HVPROJECT* project, const wchar_t* path);

// The track to use for one stream kind (2 audio, 3 video) from index: *outTrack the track, or null with
// *outIndex the index where a new track is to be made. Returns 1.
int TrackList_FindTrackForStream(HVPROJECT* project, int index, int kind, HVTRACK** outTrack, int* outIndex);
// Places the selected streams of one media at a time from a target track; the result of the last step (1 when
// nothing was placed).
HRESULT TrackView_DropAddMedia(CHvTrackView* view, HVDROPADDMEDIA* call);
// Adds a file by path at the main view's cursor (track -1: the view's current track); 1 when there is no main
// timeline view.
HRESULT TrackView_AddMediaFileAtCursor(HVMEDIAPLACEMENT* entry, int track);
