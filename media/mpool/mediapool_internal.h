// The pool's tree operations shared by the pool's source files.
#pragma once
#include "media/mpool/mediapool.h"

// The entry of a path, or null.
MediaPoolNode* MediaPool_FindNode(const MediaPool* pool, const wchar_t* path);
// Inserts the media under its own path with the given count (the entry takes an object reference);
// HV_E_MEDIA_ALREADYPOOLED when the path is present, E_FAIL for an invalid pool.
// A project's pool, as against the program-wide one.
inline bool MediaPool_IsProjectPool(const MediaPool* pool) {
    return pool && pool != MediaPool_GetGlobal();
}

HRESULT MediaPool_InsertNode(MediaPool* pool, HVMEDIA* media, int refCount);
// Erases an entry and drops its object reference.
void MediaPool_EraseNode(MediaPool* pool, MediaPoolNode* node);
