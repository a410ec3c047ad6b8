// Cursors of the user interface: the program's own cursors by number and system cursors by their IDC_ ids,
// loaded once and shared; callers never destroy them.
#pragma once
#include "hvcore.h"

// UI cursor numbers beside the IDC_ ids: 11 a splitter between panes side by side, 12 between stacked panes.
#define HVUICURSOR_SPLIT_SIDEBYSIDE 11
#define HVUICURSOR_SPLIT_STACKED 12

// A cursor of the module (instance null or the id an IDC_ value: the system's cursor); the system arrow when
// the module has no such cursor.
HVCORE_FN(HCURSOR) HvLoadCursor(HINSTANCE instance, const wchar_t* id);
// A shared UI cursor: a UI cursor number above, or an IDC_ id given as MAKEINTRESOURCE.
HVCORE_FN(HCURSOR) HvGetUICursor(const wchar_t* id);
