// The table size of the framework's open-addressing hash tables.
#pragma once
#include "hvcore.h"

// The size to rebuild a table at for used entries: a prime of at least four times (used + 1) and at least 17,
// so the table stays less than half full and its probing (offsets 1, 4, 9, ...) always finds a free entry.
// grow 0 with an old size that already suffices keeps the old size.
HVCORE_FN(int) HvSlotHash_GetAdjustedTableSize(int used, int grow, int oldSize);
