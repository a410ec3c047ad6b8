// Media pools: media by path with a reference count per node. One pool per project, embedded in the
// project record, and one program-wide pool that caches every opened media.
#pragma once
#include "media/mpool/media.h"

struct HVPROJECT;

struct MediaPoolNode {
    HVMEDIA* media; // one object reference held by the node
    int32_t refCount;
    int32_t reserved;
};

struct MediaPool {
    int32_t valid;
    int32_t isGlobal;
    HVPROJECT* owner; // null for the program-wide pool
    tHVLIST nodes;    // MediaPoolNode* in insertion order
    CRITICAL_SECTION* lock;
};

// Sets a zeroed pool up for a project (null for the program-wide pool).
HRESULT MediaPool_InitForProject(MediaPool* pool, HVPROJECT* owner);
// Releases every node and the pool's storage.
void MediaPool_Destroy(MediaPool* pool);
// The program-wide pool, created on first use.
MediaPool* MediaPool_GetGlobal();

// Inserts a media object keyed by its path with a reference count of 0; an entry of the same path
// (HV_E_ALREADYPRESENT) counts as success.
HRESULT MediaPool_InsertMedia(MediaPool* pool, HVMEDIA* media);
// One more reference to the node of the media's path: the node's new count, -1 when the path is not pooled.
int MediaPool_AddMediaRef(MediaPool* pool, HVMEDIA* media, int withSources);
// Drops one reference; at 0 a project pool removes the node. E_INVALIDARG for a null media, HV_E_NOTFOUND
// when the media is not in the pool.
HRESULT MediaPool_ReleaseMedia(MediaPool* pool, HVMEDIA* media, int keepOpen, int* outCount, int withSources);
// The same by path (compared without regard to case).
HRESULT MediaPool_ReleasePath(MediaPool* pool, const wchar_t* path, int keepOpen, int* outCount,
                              int withSources);
// The pool's count for a media, -1 when absent.
int MediaPool_GetMediaRefCount(MediaPool* pool, const HVMEDIA* media);
// Removes every node whose count is 0.
void MediaPool_RemoveUnused(MediaPool* pool);
// The media of a path (compared without regard to case): E_FAIL for an invalid pool, HV_E_NOTFOUND when
// absent.
HRESULT MediaPool_FindByPath(MediaPool* pool, const wchar_t* path, HVMEDIA** out);
// The first media of the pool, in pool order, whose id matches; HV_E_NOTFOUND when none.
HRESULT MediaPool_FindMediaById(MediaPool* pool, int32_t id, HVMEDIA** out);

// MediaPool_AddMedia flags.
#define MEDIAPOOL_ADD_KEEP_OFFLINE 0x1 // keep a media that failed to open, offline
#define MEDIAPOOL_ADD_NO_REOPEN 0x4    // leave an offline media offline
#define MEDIAPOOL_ADD_NOT_GLOBAL 0x10  // leave the program-wide pool out

// Finds the media of a path in the pool, then in the program-wide pool, else creates and opens it. A project
// pool's new entry starts with one reference; *added (when given) is set to 1 when the media is new to the
// pool. Returns 0, HV_S_SOME_STREAMS_FAILED, or the failure (with KEEP_OFFLINE the offline media is still
// returned and pooled).
HRESULT MediaPool_AddMedia(MediaPool* pool, const wchar_t* path, const GUID* preferredClass, HVMEDIA** out,
                           int flags, int* added, WPARAM messageArg);

int MediaPool_GetNodeCount(const MediaPool* pool);
MediaPoolNode* MediaPool_GetNode(const MediaPool* pool, int index);
int MediaPoolNode_GetRefCount(const MediaPool* pool, const MediaPoolNode* node);
// Drops one reference of a node; returns the remaining count (the node goes at 0), negative on failure.
int MediaPool_ReleaseNode(MediaPool* pool, MediaPoolNode* node);

// Removes the pool's node of a path whatever its count; E_FAIL when there is none.
HRESULT MediaPool_RemoveByPath(MediaPool* pool, const wchar_t* path);
