// The pending post-edit ripple of an edit: recorded while the edit runs, performed at its end when Auto
// Ripple ("Auto-execute Post Edit Ripple") is on.
#pragma once
#include <stdint.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;

// Records a pending ripple: the track of the edit (null: every track), the point after which events move, the
// end of the edited span, the delta, the ripple type (0 every track, 1 the edit's tracks) and the cursor time
// to restore (-1 none).
void Project_SetPendingRipple(HVPROJECT* project, HVTRACK* track, int64_t point, int64_t end, int64_t delta,
                              int type, int flags, int pending, int64_t cursor);
void Project_SetPendingRippleDelta(HVPROJECT* project, int64_t point, int64_t delta);
// Marks an event as moved by the edit itself (the ripple leaves it alone).
void Project_AddRippleEvent(HVPROJECT* project, HVEVENT* event);
void Project_AddRippleTrack(HVPROJECT* project, HVTRACK* track);
// Performs the pending ripple when Auto Ripple is on, then clears it.
void Project_PostEditRippleIfPending(HVPROJECT* project);
