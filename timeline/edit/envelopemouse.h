// Envelope points edited with the mouse on the track rows: a press on a point selects it and drags it (a
// selected run moves as one), Shift on a line or a double click on a line adds a point, a double click on a
// point sets it to its neutral value (with Shift deletes it). Each gesture that changes points is one undo
// step; one that changes nothing leaves none.
#pragma once
#include <windows.h>

struct CHvTrackView;

// Called by the track area's tool before its own handling: true when the message belonged to an envelope
// gesture (the press hit an envelope, or a gesture is under way).
bool TrackEnvelopes_OnMouse(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam);
// Whether an envelope gesture holds the mouse.
bool TrackEnvelopes_Dragging();
