#include "qvfxengine/qvfximagememory.h"

#include "hvcore/hvmem.h"

QvfxImageMemory* QvfxImageMemory_Init(QvfxImageMemory* record, CQvfxPlugIn* instance, uint64_t bytes) {
    record->instance = instance;
    record->bytes = bytes;
    record->block = nullptr;
    record->lockCount = 0;
    return record;
}

void* QvfxImageMemory_Lock(QvfxImageMemory* record, void** out) {
    void* block = record->block;
    if (!block && record->bytes && record->bytes <= SIZE_MAX) {
        block = HvMem_AllocZ(static_cast<size_t>(record->bytes));
        if (block) {
            record->block = block;
            ++record->lockCount;
        }
    }
    if (out) *out = block;
    return block;
}

void QvfxImageMemory_Unlock(QvfxImageMemory* record) {
    --record->lockCount;
}

void QvfxImageMemory_FreeBlock(QvfxImageMemory* record) {
    if (!record->block) return;
    HvMem_Free(record->block);
    record->block = nullptr;
}
