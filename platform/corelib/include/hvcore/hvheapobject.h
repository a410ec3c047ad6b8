// Classes whose objects live in zero-filled blocks of the process heap (HvMem_AllocZ), so that an object made
// in one module can be freed in another. Put HV_HEAP_OBJECT() in the class body.
#pragma once

#include "hvmem.h"

#ifdef __cplusplus
#include <new>

#define HV_HEAP_OBJECT()                                                                                     \
    static void* operator new(size_t bytes) {                                                                \
        void* block = HvMem_AllocZ(bytes);                                                                   \
        if (!block) throw std::bad_alloc();                                                                  \
        return block;                                                                                        \
    }                                                                                                        \
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept {                                \
        return HvMem_AllocZ(bytes);                                                                          \
    }                                                                                                        \
    static void operator delete(void* block) {                                                               \
        HvMem_Free(block);                                                                                   \
    }                                                                                                        \
    static void operator delete(void* block, const std::nothrow_t&) noexcept {                               \
        HvMem_Free(block);                                                                                   \
    }
#endif
