// The track view's edits: copy, cut and paste through the clip list and the Windows clipboard, delete,
// split, trim and insert time. Each edit is one undo step; each works on the selected events (time-locked
// group members included) or, without a selection of events, on every track.
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct HVEVENT;
struct HVPROJECT;
struct tHVLIST;

// ---- Clipboard ----
bool TrackView_CanCopy(CHvTrackView* view);
bool TrackView_CanPaste(CHvTrackView* view);
bool TrackView_HasTimeSelection(CHvTrackView* view);
// Publishes the view's clip list (the clipboard is open and empty): the data format for delayed rendering and
// the meta-data block at once; closes the clipboard.
HRESULT TrackView_PublishClipList(CHvTrackView* view);
// WM_RENDERFORMAT / WM_RENDERALLFORMATS.
HRESULT TrackView_RenderClipboard(CHvTrackView* view, UINT message, UINT format);
// Replaces the clip list by what the clipboard holds in the data format.
HRESULT TrackView_FetchClipboard(CHvTrackView* view);
// Frees the clip list and empties the clipboard when this view owns it.
void TrackView_ClearClipList(CHvTrackView* view);

// ---- Copy, cut, paste ----
HRESULT ClipList_AddEventPieces(HVPROJECT* project, const tHVLIST* events, tHVLIST* clip, int64_t start,
                                int64_t length);
HRESULT TrackView_Copy(CHvTrackView* view, int withGroups);
HRESULT TrackView_Cut(CHvTrackView* view, int withGroups);
// insert 1 = Paste Insert; repeat: the number of copies (below 1: the stored Paste Repeat settings).
HRESULT TrackView_Paste(CHvTrackView* view, int insert, int repeat);

// ---- Delete, split, trim, insert time ----
HRESULT TrackView_Delete(CHvTrackView* view, int withGroups);
HRESULT TrackView_DeleteEvents(CHvTrackView* view, tHVLIST* events);
HRESULT TrackView_DeleteTimeRange(CHvTrackView* view, int64_t start, int64_t length, uint32_t undoOp);
// Splits an event strictly inside it at t: the right part is returned (0), or 1 when t is not inside.
HRESULT Project_SplitEvent(HVPROJECT* project, HVEVENT* event, int64_t t, HVEVENT** outRight);
HRESULT TrackView_Split(CHvTrackView* view, int64_t position);
int TrackView_SplitAllAt(CHvTrackView* view, int64_t at, int64_t length, int insert);
HRESULT TrackView_TrimToRange(CHvTrackView* view, int64_t start, int64_t end);
HRESULT TrackView_InsertTime(CHvTrackView* view, int64_t position, int64_t length);
// The edit position: the cursor, or while playing attached the play position on a frame.
int64_t TrackView_GetEditPosition(CHvTrackView* view);
