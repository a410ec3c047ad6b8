// Media pools: an ordered map from media path to media object with a reference count per entry. One
// program-wide pool caches every media object that exists; each project embeds a pool of the media it uses.
// A media object sits in the program-wide pool and in every project pool that uses it and is destroyed only
// when no pool holds it any more. Pools have no lock of their own: project pools change under their project's
// edit lock, the program-wide pool under the current project's.
#pragma once
#include "media/mpool/media.h"

struct HVPROJECT;

// One entry. The key is the media's own path text.
struct MediaPoolNode {
    const wchar_t* key;
    HVMEDIA* media; // one object reference held by the entry
    int32_t refCount;
    MediaPoolNode* parent;
    MediaPoolNode* left;
    MediaPoolNode* right;
    uint8_t flags; // MEDIAPOOLNODE_*
};

#define MEDIAPOOLNODE_BLACK 0x1
#define MEDIAPOOLNODE_NIL 0x2
#define MEDIAPOOL_BLOCK_NODES 128

// Nodes come from blocks of 128 with an occupancy bitmap (bit n = node n in use).
struct MediaPoolNodeBlock {
    MediaPoolNodeBlock* next;
    uint32_t used[4];
    MediaPoolNode nodes[MEDIAPOOL_BLOCK_NODES];
};

struct MediaPool {
    uint8_t valid; // 1 once the tree is set up
    int32_t count;
    MediaPoolNode* root; // the nil node while empty
    MediaPoolNode* nil;  // shared sentinel: parent, left and right point to itself, black, marked nil
    MediaPoolNodeBlock* blocks;
    MediaPoolNodeBlock* blockHint; // where a node was last taken or freed
    void* spare;
    HVPROJECT* project; // null for the program-wide pool
    MediaPool* next;    // next pool in the program-wide list of pools
};

// Result codes of the pool.
#define HV_E_MEDIA_ALREADYPOOLED ((HRESULT)0x8004E0A9L)
#define HV_S_SOME_MEDIA_NOT_REOPENED ((HRESULT)0x0004E002L)
// Posted to the main frame when a media is new to a project's pool: wParam the caller's argument, lParam the
// media id.
#define WM_HVMEDIA_ADDED 0x747
// The update bit raised when the media of a project changed (first update word).
#define HVUPD1_PROJECTMEDIA 0x20u

// The program-wide pool, made on first use; null when it cannot be had (the next call tries again).
MediaPool* MediaPool_GetGlobal();
// Sets up a pool embedded in a project record: clears it and links it into the list of pools; the caller
// makes its nil node (MediaPool_InitForProject does both).
void MediaPool_Init(MediaPool* pool);
HRESULT MediaPool_InitForProject(MediaPool* pool, HVPROJECT* project);
// Unlinks the pool and frees its nodes and blocks; the media objects are released by their entries, which
// destroys those no other pool or owner holds (callers release their references first).
void MediaPool_Destroy(MediaPool* pool);
// MediaPool_Destroy, and with bit 0 of flags frees the record.
void MediaPool_DestroyAndFree(MediaPool* pool, int flags);
// At program end: removes the unused entries of the program-wide pool, closes the performance log and
// destroys the program-wide pool.
void MediaPool_Shutdown();
// The head of the program-wide list of pools (walk it with MediaPool::next).
MediaPool* MediaPool_GetPoolList();

// MediaPool_AddMedia flags.
#define MEDIAPOOL_ADD_KEEP_OFFLINE 0x1 // keep a media that failed to open, offline
#define MEDIAPOOL_ADD_NO_REOPEN 0x4    // leave an offline media offline
#define MEDIAPOOL_ADD_NOT_GLOBAL 0x10  // leave the program-wide pool out

// Finds the media of a path in the pool, then in the program-wide pool, else creates and opens it. A project
// pool's new entry starts with one reference; *added (when given) is only ever set to 1, when the media is
// new to the pool. Returns 0, HV_S_SOME_STREAMS_FAILED, or the failure (with KEEP_OFFLINE the offline media
// is still returned and pooled).
HRESULT MediaPool_AddMedia(MediaPool* pool, const wchar_t* path, const GUID* preferredClass, HVMEDIA** out,
                           int flags, int* added, WPARAM messageArg);
// The media of a path (compared as file systems compare names: ordinally, ignoring case): E_FAIL for an invalid pool, HV_E_NOTFOUND when absent.
HRESULT MediaPool_FindByPath(MediaPool* pool, const wchar_t* path, HVMEDIA** out);
// The first media in key order whose id matches; HV_E_NOTFOUND when none.
HRESULT MediaPool_FindMediaById(MediaPool* pool, int32_t id, HVMEDIA** out);
// Walks in key order calling test: 0 stops and returns that media, a negative result stops and is returned,
// 1 goes on. HV_E_NOTFOUND for an empty pool, else the last test result.
typedef HRESULT (*PFNMEDIATEST)(HVMEDIA* media, void* user);
HRESULT MediaPool_FindMedia(MediaPool* pool, PFNMEDIATEST test, void* user, HVMEDIA** out);
// A subclip of the given sources ("a|b"): mode 0 or with bit 0 (else E_NOTIMPL); bit 1 compares the source
// count, first start and length within tolerance, bit 2 the reversed value. HV_E_NOTFOUND when none.
HRESULT MediaPool_FindSubclip(MediaPool* pool, const wchar_t* sources, int64_t start, int64_t length,
                              int64_t tolerance, int reversed, HVMEDIA** out, int mode);
// Calls callback for every subclip (key order) of which path is a source; stops at a non-zero answer and
// returns it; 0 otherwise.
typedef int (*PFNSUBCLIPVISIT)(HVMEDIA* subclip, void* user);
int MediaPool_ForEachSubclipOfSource(MediaPool* pool, const wchar_t* path, PFNSUBCLIPVISIT callback,
                                     void* user);
// Appends every subclip of the source to list (HVMEDIA* items); with unique only those not yet in it.
HRESULT MediaPool_CollectSubclipsOfSource(MediaPool* pool, tHVLIST* list, const wchar_t* path, int unique);

// One more reference to the entry: the new count, -1 when the pool is invalid or the path absent. With
// withSources in a project pool a subclip's sources that the pool holds get one too.
int MediaPool_AddRefMedia(MediaPool* pool, HVMEDIA* media, int withSources);
int MediaPool_AddRefByPath(MediaPool* pool, const wchar_t* path, int withSources);
// Releases one reference. At 0 a project pool removes the entry; the program-wide pool closes an unused media
// (removeUnused 0) or removes it (1). E_INVALIDARG for a null media, E_FAIL for an invalid pool,
// HV_E_NOTFOUND when absent.
HRESULT MediaPool_ReleaseMedia(MediaPool* pool, HVMEDIA* media, int removeUnused, int* outCount,
                               int withSources);
HRESULT MediaPool_ReleaseByPath(MediaPool* pool, const wchar_t* path, int removeUnused, int* outCount,
                                int withSources);
// The entry's count, -1 when the pool is invalid or the media absent.
int MediaPool_GetMediaRefCount(MediaPool* pool, const HVMEDIA* media);
int MediaPoolNode_GetRefCount(const MediaPoolNode* node);

// Inserts an existing media with count 0; an entry of the same path counts as success. A real insertion
// marks the media changed and, for a project pool, raises the project-media update bit.
HRESULT MediaPool_InsertMedia(MediaPool* pool, HVMEDIA* media);
// Inserts every media of source; stops at the first real failure.
HRESULT MediaPool_InsertAll(MediaPool* pool, MediaPool* source);
// Removes an entry whose count is 0 (E_FAIL when references are left, HV_E_NOTFOUND when absent).
HRESULT MediaPool_RemoveMedia(MediaPool* pool, HVMEDIA* media);
HRESULT MediaPool_RemoveByPath(MediaPool* pool, const wchar_t* path);
// Removes every entry whose count is 0, in key order; stops at the first removal that fails.
HRESULT MediaPool_RemoveUnused(MediaPool* pool);

// Reopens every offline media in use: 0, or HV_S_SOME_MEDIA_NOT_REOPENED when one failed.
HRESULT MediaPool_ReopenOffline(MediaPool* pool);
// Closes the reader of every media.
void MediaPool_CloseAll(MediaPool* pool);
// Clears MEDIAF_CHANGED and MEDIAF_STREAMS_CHANGED of every media.
void MediaPool_ClearChangeFlags(MediaPool* pool);
// Empties and drops every stream's used-range list and the media's merged one.
void MediaPool_ClearUsedRanges(MediaPool* pool);
// Generated media: marks the streams changed and makes the generator forget its last frame key.
void MediaPool_ResetGeneratorCaches(MediaPool* pool);
// Appends one line to "MediaPoolPerf.log"; never fails its caller.
void MediaPool_PerfLog(MediaPool* pool, const wchar_t* text);

// Entries in key order: the first entry (the nil node when empty), the in-order successor (the nil node at
// the end), and whether a node is the nil node.
MediaPoolNode* MediaPool_FirstNode(const MediaPool* pool);
void MediaPoolNode_Next(MediaPoolNode** node);
inline bool MediaPoolNode_IsNil(const MediaPoolNode* node) {
    return !node || (node->flags & MEDIAPOOLNODE_NIL);
}
// A node from the pool's blocks (hint block first, then the others, then a new block); null when memory is
// short.
MediaPoolNode* MediaPool_AllocNode(MediaPool* pool);
// Number of node blocks the pool holds.
int MediaPool_GetBlockCount(const MediaPool* pool);

// Positional access in key order, for callers that walk by index.
int MediaPool_GetNodeCount(const MediaPool* pool);
MediaPoolNode* MediaPool_GetNode(const MediaPool* pool, int index);
// Drops one reference of a node as MediaPool_ReleaseByPath does; the remaining count (the node is gone at 0
// in a project pool), negative on failure.
int MediaPool_ReleaseNode(MediaPool* pool, MediaPoolNode* node);

