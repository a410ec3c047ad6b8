// The transport's timeline length: how far playback, scrolling and the scroll bars reach.
#pragma once
#include "hvcore.h"

HVCORE_FN(void) Transport_SetLength(int64_t length);
HVCORE_FN(int64_t) Transport_GetLength(void);
// Number of Transport_SetLength calls so far (lets callers see whether the length was handed over).
HVCORE_FN(uint32_t) Transport_GetLengthChangeCount(void);
