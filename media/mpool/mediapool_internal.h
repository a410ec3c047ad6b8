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

// The index from media object to entry (mediapool_index.cpp), kept in step by the tree's insertions and
// erasures. Find answers null for a media the pool does not hold under that object.
void MediaPoolIndex_Put(MediaPool* pool, const HVMEDIA* media, MediaPoolNode* node);
void MediaPoolIndex_Remove(MediaPool* pool, const HVMEDIA* media);
MediaPoolNode* MediaPoolIndex_Find(MediaPool* pool, const HVMEDIA* media);
void MediaPoolIndex_Destroy(MediaPool* pool);
// The entry of a media object: by the index, else by its path (when the entry of that path holds it).
MediaPoolNode* MediaPool_FindNodeOf(MediaPool* pool, const HVMEDIA* media);
