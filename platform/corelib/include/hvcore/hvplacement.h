// Window placements kept in the settings store: a record holds a WINDOWPLACEMENT (44 bytes) as a binary
// value.
#pragma once
#include "hvcore.h"
#include "hvmetric.h"

// Load modes.
#define HVPLACEMENT_STORED 1  // only a stored placement
#define HVPLACEMENT_DEFAULT 2 // a stored placement, else a default one on the primary monitor

// Reads the placement stored under the record id. Returns 0 when a stored placement was read; 1 when none
// was (mode 1: *placement untouched; mode 2: *placement holds the default, a normal window filling three
// quarters of the primary work area, centred); a failure for bad arguments.
HVCORE_FN(HRESULT) HvLoadWindowPlacement(HHVMETRIC store, UINT id, WINDOWPLACEMENT* placement, int mode);
// Makes a placement usable on the monitors of this session: a minimised show state becomes normal, the
// normal rectangle gets a minimum size and is moved (not resized beyond the work area) onto the monitor
// nearest to it. TRUE when anything changed.
HVCORE_FN(BOOL) HvFixWindowPlacement(WINDOWPLACEMENT* placement);
// Stores the window's placement under the record id.
HVCORE_FN(HRESULT) HvWindowPlacement(HHVMETRIC store, UINT id, HWND window);
