// The main timeline view: its pane and tool tables, host and transport tables, attaching a project, and its
// part of the update broadcast.
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct HVPROJECT;

// Initialises a view record as the main timeline of a project (tables, margins, grid); the owner then creates
// its window (TrackView_CreateWindow) or runs the panes' create slots.
void MainTrackView_Init(CHvTrackView* view, void* owner, HVPROJECT* project);
void TrackView_SetProject(CHvTrackView* view, HVPROJECT* project);
// The timeline's part of the update broadcast (the two 64-bit change masks).
void MainTrackView_ApplyUpdates(CHvTrackView* view, uint64_t first, uint64_t second);
// The length the view's horizontal range covers: the project length with room after it, at least the
// preference "Min project display length".
int64_t TrackView_ComputeTimelineLength(CHvTrackView* view);
