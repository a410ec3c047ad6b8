#include "hvcore/hvmem.h"

void* HvMem_AllocZ(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1); }

void* HvMem_ReAllocZ(void* block, size_t bytes) {
    if (!block) return HvMem_AllocZ(bytes);
    return HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, block, bytes ? bytes : 1);
}

void HvMem_Free(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}
