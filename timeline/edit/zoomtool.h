// The rubber band that the Selection and Zoom tools drag over the track area (cycling time and tracks, time
// only, tracks only with the right button), and the two tools: the Selection tool selects the events inside
// it, the Zoom tool shows its time (a click zooms in one step there).
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct TrackViewPane;
struct TrackViewPaneOps;

enum : uint32_t { DRAG_RUBBERSELECT = 2, DRAG_RUBBERZOOM = 9 };

void RubberBand_Begin(CHvTrackView* view, POINT point, uint32_t keys, uint32_t type);
void RubberBand_Update(CHvTrackView* view, uint32_t keys, POINT point);
void RubberBand_End(CHvTrackView* view, POINT point, int cancel);
void RubberBand_CycleMode(CHvTrackView* view);
LRESULT SelectionTool_OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam);
UINT SelectionTool_GetCursor(CHvTrackView* view, TrackViewPane* pane, uint32_t hitCode, int unused);
LRESULT ZoomTool_OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam);
UINT ZoomTool_GetCursor(CHvTrackView* view, TrackViewPane* pane, uint32_t hitCode, int unused);
// Leaving (1) or entering (2) the tool repaints the horizontal bar that shows it.
void ZoomTool_Switch(CHvTrackView* view, TrackViewPane* pane, int phase, int tool);
