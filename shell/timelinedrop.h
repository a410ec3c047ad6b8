// The OLE drop target of the main timeline: files dragged from the explorer or another program become the
// timeline's media drop.
#pragma once
#include <windows.h>

struct CHvTrackView;

// Registers the timeline window as a drop target (the UI thread has initialised OLE); S_OK or the failure.
HRESULT TimelineDrop_Register(CHvTrackView* view);
void TimelineDrop_Revoke(CHvTrackView* view);
// A new drop target of the view (one reference): the object RegisterDragDrop gets.
struct IDropTarget;
IDropTarget* TimelineDrop_CreateTarget(CHvTrackView* view);
