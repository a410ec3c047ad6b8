// Zero-filled blocks from the process heap, shared by every module so that a block allocated in one DLL
// can be freed in another.
#pragma once
#include "hvcore.h"

HVCORE_FN(void*) HvMem_AllocZ(size_t bytes);
HVCORE_FN(void*) HvMem_ReAllocZ(void* block, size_t bytes);
HVCORE_FN(void) HvMem_Free(void* block);
