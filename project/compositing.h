// The compositing hierarchy of the video tracks: a video track whose level is above that of the video track
// before it is composited into that track (its child); other tracks do not take part.
#pragma once
#include "hvcore/hvlist.h"

struct HVPROJECT;

// The compositing flags of a video track's part (videoOptions).
enum : uint32_t {
    HVVIDEOOPT_COMPOSITECHILD = 0x20,  // its level is above 0
    HVVIDEOOPT_COMPOSITEPARENT = 0x40, // the next video track has a higher level
};

// Makes the children directly below each parent exactly one level deeper than it: the top video tracks at
// the first track's level go to level 0, negative levels to 0, and each run of children at one level moves
// up to the parent's level + 1 (deeper levels are left alone).
void TrackList_NormalizeCompositeLevels(tHVLIST* trackList);
// Under the exclusive lock: normalises the levels, sets the child and parent flags of every video track,
// tells the control surfaces about tracks that stopped being parents, and marks the project's compositing
// state for a rebuild.
void Project_UpdateCompositingFlags(HVPROJECT* project);
