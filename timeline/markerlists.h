// The marker lists a timeline view shows (markers and regions, command markers, keyframe markers, CD track
// and index markers): keeping them sorted, deleting their entries, and moving them with inserted or removed
// time. These work on a list alone; the view's side (which lists it shows, their snap positions, undo) is in
// timeline/view.
#pragma once
#include "hvcore/hvlist.h"

#include <stdint.h>

struct _hvmarker;
struct CHvTrackView;

// The bar a list belongs to: what it numbers, which entries it may delete, how its regions grow.
enum MarkerBarIndex : int {
    MARKERBAR_MARKERS = -1,
    MARKERBAR_COMMANDS = 0,
    MARKERBAR_KEYFRAMES = 1,
    MARKERBAR_CD = 2,
};

// Ascending positions; entries at one position keep no defined order.
void MarkerList_Sort(tHVLIST* list);
// Removes the entry at index (marker is that entry, or null to take it from the list). withIndexes: a region
// first takes along the plain entries that follow it up to its end (a CD track's indexes). An entry with
// extra data stays unless bar is the command bar; returns S_FALSE then. E_INVALIDARG for a bad index.
HRESULT MarkerList_DeleteMarkerAt(tHVLIST* list, int index, _hvmarker* marker, int withIndexes, int bar);

// Called once, just before a ripple first changes a list (the caller saves the list for undo).
struct MarkerRippleSink {
    void (*beforeChange)(void* context);
    void* context;
};

// insert: `length` of time was inserted at `at`; otherwise [at, at + length) was removed. Returns whether
// anything changed.
bool MarkerList_RippleRange(tHVLIST* list, int bar, bool insert, int64_t at, int64_t length,
                            const MarkerRippleSink* sink);
// Moves every entry at or after `at` by `step`. centerMethod on: nothing is deleted, positions stop at 0 and
// regions spanning `at` change length. Off: an entry that would not land after the one moved before it is
// deleted, lengths stay. Returns whether anything changed.
bool MarkerList_RippleShift(tHVLIST* list, int bar, int64_t at, int64_t step, bool centerMethod,
                            const MarkerRippleSink* sink);

// The view's own list when it owns it: frees its entries and the list.
void TrackView_FreeMarkerLists(CHvTrackView* view);
