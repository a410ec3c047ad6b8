// The track view's own operations: initialisation, the window and its input routing, the panes with hit
// testing, invalidation and painting, the mapping of time to pixels with zoom and scrolling, and the edit
// cursor with its selection and loop region. The record is timeline/trackview.h.
#pragma once
#include "timeline/trackview.h"

// ---- Record and tables ----
// Zero-fills the record and gives it the defaults every view starts with; the owner installs its tables next.
void TrackView_Init(CHvTrackView* view, void* owner);
// Frees what the view allocated itself (lists, back buffer, paint list); the record stays.
void TrackView_Release(CHvTrackView* view);
extern const TrackViewPaneOps g_TrackViewDefaultPane;
void TrackView_Detach(CHvTrackView* view);
void TrackView_Play(CHvTrackView* view, int mode);
int TrackView_Stop(CHvTrackView* view, int mode);
void TrackView_TogglePlay(CHvTrackView* view, int mode);
void TrackView_StopOrPlay(CHvTrackView* view);
bool TrackView_IsPlaying(const CHvTrackView* view);
bool TrackView_IsAttached(const CHvTrackView* view);
bool TrackView_IsLoopPlayback(const CHvTrackView* view);
int TrackView_GetEditTool(const CHvTrackView* view);
HVTRACK* TrackView_GetFocusTrack(CHvTrackView* view);
int64_t TrackView_GetPosition(CHvTrackView* view);
void TrackView_SetLoopPlayback(CHvTrackView* view, int on);
void TrackView_Relayout(CHvTrackView* view);
void TrackView_InvalidateHitTest(CHvTrackView* view);

// ---- Window ----
ATOM TrackView_RegisterClass(HINSTANCE instance);
// Creates a window of the view's class for the record; the panes' create slots run in WM_CREATE.
HWND TrackView_CreateWindow(CHvTrackView* view, HWND parent, DWORD style, const RECT* rect);
// Runs the create slots of panes 1..16 then 0; 0 when one of them fails.
int TrackView_CreatePanes(CHvTrackView* view);
void TrackView_DestroyPanes(CHvTrackView* view);
LRESULT TrackView_HandleMessage(CHvTrackView* view, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A frame command offered to the focus pane's and then the track area's command slot (query 1848).
LRESULT TrackView_OfferFrameCommand(CHvTrackView* view, UINT id, UINT code, LPARAM lParam);
void TrackView_SetFocusPane(CHvTrackView* view, int pane);
int TrackView_GetFocusPane(const CHvTrackView* view);
void TrackView_OnKey(CHvTrackView* view, UINT code, WPARAM key, LPARAM lParam);
void TrackView_CreateCaret(CHvTrackView* view);
int TrackView_HideCaret(CHvTrackView* view);
void TrackView_RestartCaretBlink(CHvTrackView* view);
void TrackView_ShowCaret(CHvTrackView* view);

// ---- Panes ----
void TrackView_OnSize(CHvTrackView* view, UINT type, int width, int height);
void TrackView_HitTest(CHvTrackView* view, POINT point);
uint32_t TrackView_HitTestPoint(CHvTrackView* view, POINT point);
uint32_t TrackView_RefreshHitTest(CHvTrackView* view);
uint32_t TrackView_GetHitCode(CHvTrackView* view);
// Invalidation masks: low 16 bits 0x7FFF everything; bit 15 clear the track area and the bus tracks; 0x1 the
// marker bars; 0x4 the ruler; 0x400 the transport bar; 0x1000 the track list; 0x2000 the vertical bars;
// 0x4000 the horizontal bar; 0x100000 paint at once.
void TrackView_Invalidate(CHvTrackView* view, uint32_t mask);
void TrackView_InvalidateRect(CHvTrackView* view, const RECT* rect);
void TrackView_Redraw(CHvTrackView* view, int now);
void TrackView_Paint(CHvTrackView* view, HDC dc, const RECT* paintRect, int offscreen);
void TrackView_PaintTrackArea(CHvTrackView* view, HDC dc, const RECT* clip);
void TrackView_PaintPanes(CHvTrackView* view, HDC dc, const RECT* clip);
void TrackView_BeginBufferedPaint(CHvTrackView* view);
void TrackView_EndBufferedPaint(CHvTrackView* view);
void TrackView_CreateBackBuffer(CHvTrackView* view, int mode);
void TrackView_FreeBackBuffer(CHvTrackView* view);
void TrackView_SetEditTool(CHvTrackView* view, int index);
void TrackView_CycleEditTool(CHvTrackView* view, int forward);
int TrackView_OnSetCursor(CHvTrackView* view, HWND window, UINT hitTest);
void TrackView_SetCursorShapeFromHit(CHvTrackView* view);
void TrackView_ShowContextMenu(CHvTrackView* view, POINT client, uint32_t hitCode, int byMouse);
void TrackView_CreateTooltip(CHvTrackView* view);
void TrackView_ShowTip(CHvTrackView* view, POINT client, const wchar_t* text, const RECT* hot);
void TrackView_HideTip(CHvTrackView* view);
void TrackView_SyncHoverTip(CHvTrackView* view);
// The rectangle of the track area (pane 0).
inline const RECT& TrackView_AreaRect(const CHvTrackView* view) {
    return view->paneRecords[0].rect;
}

// ---- Time mapping, zoom and scrolling ----
int TrackView_TimeToX(const CHvTrackView* view, int64_t t);
int TrackView_TimeToXCeil(const CHvTrackView* view, int64_t t);
int64_t TrackView_XToTime(const CHvTrackView* view, int x);
int64_t TrackView_PixelsToDuration(const CHvTrackView* view, int pixels);
int TrackView_DurationToPixels(const CHvTrackView* view, int64_t duration);
double TrackView_GetFrameDuration(const CHvTrackView* view);
double TrackView_GetNoteLength(const CHvTrackView* view, int code);
double TrackView_GetGridInterval(const CHvTrackView* view, int64_t setting);
int64_t TrackView_SnapToGrid(const CHvTrackView* view, int64_t t);
int64_t TrackView_SnapToGridForward(const CHvTrackView* view, int64_t t);
int64_t TrackView_SnapToGridBackward(const CHvTrackView* view, int64_t t);
int64_t TrackView_SnapToGridWithin(const CHvTrackView* view, int64_t t);
void TrackView_ApplyGridSetting(CHvTrackView* view, int64_t setting);
void TrackView_PaintGrid(CHvTrackView* view, HDC dc, const RECT* rect);
// Flags: 1 programmatic, 2 skip when unchanged, 8 allow three quarters beyond the end.
void TrackView_SetVisibleRange(CHvTrackView* view, int64_t start, int64_t length, uint32_t flags);
void TrackView_ScrollToPosition(CHvTrackView* view, int mode);
void TrackView_ShowPosition(CHvTrackView* view, int centre);
int TrackView_ScrollBy(CHvTrackView* view, int64_t dt, int dy);
// Scrolls by a distance in pixels: the time the horizontal pixels stand for, the vertical ones as rows.
int TrackView_ScrollByPixels(CHvTrackView* view, int dx, int dy);
void TrackView_SetProjectLength(CHvTrackView* view, int64_t length);
int64_t TrackView_GetLevelLength(const CHvTrackView* view, int level);
int TrackView_GetZoomLevelForLength(const CHvTrackView* view, int64_t t);
int TrackView_ZoomBy(CHvTrackView* view, int horizontal, int vertical);
void TrackView_ZoomStep(CHvTrackView* view, int in, int shift, int ctrl, int alt);
int TrackView_ZoomToSelection(CHvTrackView* view);
LRESULT TrackView_OnWheel(CHvTrackView* view, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void TrackView_FollowPlayPosition(CHvTrackView* view);
void TrackView_SetVerticalRange(CHvTrackView* view, int position, int height, uint32_t flags);
void TrackView_SetVerticalRangeVia(CHvTrackView* view, int position, int height, uint32_t flags);
void TrackView_SetContentHeight(CHvTrackView* view, int height);
void TrackView_OnTimer(CHvTrackView* view, UINT_PTR id);
// Timers 8 (timeline growth), 9 (reveal) and 11 (selection pulse).
void TrackView_OnAnimationTimer(CHvTrackView* view, UINT_PTR id);

// ---- Cursor, selection and loop region ----
// Flags: 0x1 move the play position too, 0x2 with 0x1 keep a detached view, 0x10 extend, 0x20 link the loop
// region, 0x40 no history, 0x80 history recall, 0x200 scrub preview, 0x400 leave the play position.
void TrackView_SetCursorAndSelection(CHvTrackView* view, int64_t start, int64_t length, uint32_t flags);
void TrackView_SetCursor(CHvTrackView* view, int64_t time, uint32_t flags);
void TrackView_SetCursorAt(CHvTrackView* view, int64_t time, uint32_t flags);
void TrackView_SetSelectionRange(CHvTrackView* view, int64_t start, int64_t length);
int64_t TrackView_GetCursor(const CHvTrackView* view);
void TrackView_GetSelection(const CHvTrackView* view, int64_t* cursor, int64_t* length);
void TrackView_GetSelectionRange(const CHvTrackView* view, int64_t* start, int64_t* length);
int TrackView_SetLoopRegion(CHvTrackView* view, int64_t start, int64_t length);
int TrackView_SetLoopRegionFromSelection(CHvTrackView* view, int64_t start, int64_t length, int withArea);
void TrackView_ToggleLoopPlayback(CHvTrackView* view);
void TrackView_NudgeCursor(CHvTrackView* view, int n, int extend, int byFrames);
void TrackView_GoToStartOrEnd(CHvTrackView* view, int n, int extend, int wholeProject);
void TrackView_JogCursor(CHvTrackView* view, int thousandths, int extend, int movePlay);
void TrackView_SwapCursorEnds(CHvTrackView* view);
void TrackView_PushSelectionHistory(CHvTrackView* view, int makeCurrent);
void TrackView_ClearSelectionHistory(CHvTrackView* view);
void TrackView_RecallSelection(CHvTrackView* view);
void TrackView_SnapStepToFrames(CHvTrackView* view, int64_t* position, int64_t* step);
// Keeps the cursor in view after a keyboard move.
void TrackView_KeepCursorInView(CHvTrackView* view);
// Time quantised to frames when Quantize to Frames is on (timeline/edit supplies the rule; identity before).
extern int64_t (*g_TrackViewQuantize)(CHvTrackView* view, int64_t t);
// One jog step of the wheel with Shift and Ctrl (view, amount, reverse, ctrl, alt, extend, in frames); the edit
// tools install it.
extern void (*g_TrackViewJog)(CHvTrackView* view, int amount, int reverse, int ctrl, int alt, int extend, int inFrames);

// ---- Marker lists and positions ----
// The markers and regions the view shows. A borrowed list (a project's) stays its owner's: replacing it frees
// nothing. A null list gives the view a new empty list of its own.
void TrackView_SetOwnMarkerList(CHvTrackView* view, tHVLIST* list, int borrowed);
// which 0, 1, 2: the command, keyframe and CD lists of panes 10, 11 and 12; always the project's.
void TrackView_SetMarkerList(CHvTrackView* view, tHVLIST* list, int which);
// The list a bar pane shows: panes 10 to 12 their own, every other pane the view's markers and regions.
tHVLIST* TrackView_GetBarList(const CHvTrackView* view, int pane);
// MARKERBAR_* of a pane.
int TrackView_GetBarIndex(int pane);
// Appends a marker (number -1: the next free one; the marker bar numbers 1 to 99, other bars 0), keeps the
// list sorted and the positions current. S_OK with *out the new entry, or E_OUTOFMEMORY.
HRESULT MarkerBar_AddMarker(CHvTrackView* view, int pane, int region, int number, int64_t position,
                            int64_t length, const wchar_t* name, struct _hvmarker** out);
void TrackView_RebuildMarkerPositions(CHvTrackView* view);
// The vertical lines at marker positions across a pane, for the lists its flag bits 0x10000000 (markers and
// regions), 0x20000000 (commands) and 0x80000000 (CD) ask for.
void TrackView_DrawMarkerLines(CHvTrackView* view, int pane, HDC dc, const RECT* clip);
void TrackView_AddBarPositions(CHvTrackView* view, const tHVLIST* markers, int markerKind, int regionKind);
int64_t TrackView_StepMarkerPosition(CHvTrackView* view, int64_t t, int n, int* outIndex);
// Moves the main view's markers, CD markers and (once the command bar is in use) command markers after
// `length` of time was inserted (insert) or removed at `position`: shift moves everything from there on,
// otherwise the range rules apply. Opens its own undo steps unless inOuterUndo. Returns whether any list
// changed.
bool TrackView_RippleMarkers(CHvTrackView* view, int64_t position, int64_t length, int insert, int inOuterUndo,
                             int shift);
bool MarkerBar_Ripple(CHvTrackView* view, int pane, int64_t position, int64_t length, int insert,
                      int inOuterUndo, int shift);
// Stored options: set once a command or keyframe marker is inserted, never cleared here.
struct TimelineBarOptions {
    int32_t commandBarInUse;
    int32_t keyframeBarInUse;
};
TimelineBarOptions& TimelineBars_Options();
