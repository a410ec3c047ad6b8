// The record behind one image-memory handle of the image-effect suite: plug-ins ask for scratch memory of a
// size, lock it to get the block and unlock it when done. The block is made at the first lock and lives until
// the record is freed; unlocking never gives it back, so a plug-in that locks again sees the same memory.
#pragma once
#include <windows.h>

#include <stdint.h>

class CQvfxPlugIn;

struct QvfxImageMemory {
    CQvfxPlugIn* instance;
    uint64_t bytes;
    void* block;
    int32_t lockCount;
};

QvfxImageMemory* QvfxImageMemory_Init(QvfxImageMemory* record, CQvfxPlugIn* instance, uint64_t bytes);
// The block, made zero-filled at the first lock; null for a record of size 0 or when memory runs out.
void* QvfxImageMemory_Lock(QvfxImageMemory* record, void** out);
void QvfxImageMemory_Unlock(QvfxImageMemory* record);
void QvfxImageMemory_FreeBlock(QvfxImageMemory* record);
