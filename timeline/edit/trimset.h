// The events one trim changes together: the selection with its group members and the grabbed event, their
// lengths at the start of the trim and how far the trimmed edge may move. The mouse trim of the Normal tool and
// the keyboard trim of an edge edit share it, so both stop at the same limits.
#pragma once
#include <stdint.h>

#include <vector>

struct CHvTrackView;
struct HVEVENT;

struct TrimSet {
    struct Item {
        HVEVENT* event;
        int64_t start, length;
    };
    std::vector<Item> items;
    bool startEdge = false;
    int64_t minDelta = 0, maxDelta = 0; // of the edge; always minDelta <= 0 <= maxDelta
};

// Collects the set for a trim of the start (startEdge) or the end edge of `grabbed`, with the selection and its
// group members unless alone; false when `grabbed` may not be edited.
bool TrimSet_Collect(CHvTrackView* view, HVEVENT* grabbed, bool startEdge, TrimSet* out, bool alone = false);
// The saved item of an event, null when it is not in the set.
const TrimSet::Item* TrimSet_Find(const TrimSet& set, const HVEVENT* event);
// Moves the trimmed edge of every event of the set by delta from where it was when collected; delta is clamped
// to the limits and returned.
int64_t TrimSet_Apply(CHvTrackView* view, const TrimSet& set, int64_t delta);
// Opens the undo step of a trim and saves the tracks the set touches.
void TrimSet_BeginUndo(CHvTrackView* view, const TrimSet& set);
