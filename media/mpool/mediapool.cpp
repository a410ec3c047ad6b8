#include "media/mpool/mediapool.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <new>

namespace {

class PoolGuard {
public:
    explicit PoolGuard(const MediaPool* pool) : lock_(pool ? pool->lock : nullptr) {
        if (lock_) EnterCriticalSection(lock_);
    }
    ~PoolGuard() {
        if (lock_) LeaveCriticalSection(lock_);
    }
    PoolGuard(const PoolGuard&) = delete;
    PoolGuard& operator=(const PoolGuard&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

MediaPoolNode** Nodes(const MediaPool* pool) {
    return reinterpret_cast<MediaPoolNode**>(pool->nodes.pItems);
}

int FindPath(const MediaPool* pool, const wchar_t* path) {
    if (!pool->valid || !path) return -1;
    for (int i = 0; i < pool->nodes.nItems; ++i)
        // Paths are the file system's: equal when equal ignoring case, character by character.
        if (CompareStringOrdinal(Nodes(pool)[i]->media->path, -1, path, -1, TRUE) == CSTR_EQUAL) return i;
    return -1;
}

void RemoveAt(MediaPool* pool, int index) {
    MediaPoolNode* node = Nodes(pool)[index];
    HvList_DeleteList(&pool->nodes, index, 1, 0);
    HVMEDIA::Release(node->media);
    HvMem_Free(node);
}

// Drops one reference of node `index`; a project pool lets the node go at 0, the program-wide pool keeps it
// cached until it is purged.
int Release(MediaPool* pool, int index) {
    MediaPoolNode* node = Nodes(pool)[index];
    if (node->refCount > 0) --node->refCount;
    if (node->media->useCount > 0) --node->media->useCount;
    int left = node->refCount;
    if (left == 0 && !pool->isGlobal) {
        RemoveAt(pool, index);
    } else if (left == 0 && node->media->useCount == 0) {
        // The program-wide pool keeps unused media as closed cache entries.
        HVMEDIA::CloseReader(node->media, 0);
    }
    return left;
}

MediaPool* g_global = nullptr;
INIT_ONCE g_globalOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK CreateGlobal(PINIT_ONCE, PVOID, PVOID*) {
    auto* pool = static_cast<MediaPool*>(HvMem_AllocZ(sizeof(MediaPool)));
    if (pool && SUCCEEDED(MediaPool_InitForProject(pool, nullptr))) {
        pool->isGlobal = 1;
        g_global = pool;
    }
    return TRUE;
}

} // namespace

HRESULT MediaPool_InitForProject(MediaPool* pool, HVPROJECT* owner) {
    if (!pool) return E_POINTER;
    HRESULT hr = HvList_CreatePtrList(&pool->nodes, 16, 16);
    if (FAILED(hr)) return hr;
    pool->lock = static_cast<CRITICAL_SECTION*>(HvMem_AllocZ(sizeof(CRITICAL_SECTION)));
    if (!pool->lock) {
        HvList_Destroy(&pool->nodes);
        return E_OUTOFMEMORY;
    }
    InitializeCriticalSection(pool->lock);
    pool->owner = owner;
    pool->valid = 1;
    return S_OK;
}

void MediaPool_Destroy(MediaPool* pool) {
    if (!pool || !pool->valid) return;
    {
        PoolGuard guard(pool);
        while (pool->nodes.nItems > 0) RemoveAt(pool, pool->nodes.nItems - 1);
        HvList_Destroy(&pool->nodes);
        pool->valid = 0;
    }
    DeleteCriticalSection(pool->lock);
    HvMem_Free(pool->lock);
    pool->lock = nullptr;
}

MediaPool* MediaPool_GetGlobal() {
    InitOnceExecuteOnce(&g_globalOnce, CreateGlobal, nullptr, nullptr);
    return g_global;
}

HRESULT MediaPool_InsertMedia(MediaPool* pool, HVMEDIA* media) {
    if (!pool || !pool->valid || !media) return E_INVALIDARG;
    PoolGuard guard(pool);
    if (FindPath(pool, media->path) >= 0) return S_OK;
    auto* node = static_cast<MediaPoolNode*>(HvMem_AllocZ(sizeof(MediaPoolNode)));
    if (!node) return E_OUTOFMEMORY;
    node->media = media;
    HRESULT hr = HvList_InsertList(&pool->nodes, -1, &node, 1);
    if (FAILED(hr)) {
        HvMem_Free(node);
        return hr;
    }
    HVMEDIA::AddRef(media);
    media->flags |= MEDIAF_STREAMS_CHANGED;
    return S_OK;
}

int MediaPool_AddMediaRef(MediaPool* pool, HVMEDIA* media, int) {
    if (!pool || !media) return -1;
    PoolGuard guard(pool);
    int at = FindPath(pool, media->path);
    if (at < 0) return -1;
    MediaPoolNode* node = Nodes(pool)[at];
    ++media->useCount;
    media->flags |= MEDIAF_CHANGED;
    return ++node->refCount;
}

HRESULT MediaPool_ReleaseMedia(MediaPool* pool, HVMEDIA* media, int keepOpen, int* outCount,
                               int withSources) {
    if (!media) return E_INVALIDARG;
    return MediaPool_ReleasePath(pool, media->path, keepOpen, outCount, withSources);
}

HRESULT MediaPool_ReleasePath(MediaPool* pool, const wchar_t* path, int, int* outCount, int) {
    if (!pool || !path) return E_INVALIDARG;
    PoolGuard guard(pool);
    int at = FindPath(pool, path);
    if (at < 0) return HV_E_NOTFOUND;
    int left = Release(pool, at);
    if (outCount) *outCount = left;
    return S_OK;
}

int MediaPool_GetMediaRefCount(MediaPool* pool, const HVMEDIA* media) {
    if (!pool || !media) return -1;
    PoolGuard guard(pool);
    int at = FindPath(pool, media->path);
    return at < 0 ? -1 : Nodes(pool)[at]->refCount;
}

void MediaPool_RemoveUnused(MediaPool* pool) {
    if (!pool || !pool->valid) return;
    PoolGuard guard(pool);
    for (int i = pool->nodes.nItems - 1; i >= 0; --i)
        if (Nodes(pool)[i]->refCount == 0) RemoveAt(pool, i);
}

int MediaPool_GetNodeCount(const MediaPool* pool) {
    return pool && pool->valid ? pool->nodes.nItems : 0;
}

MediaPoolNode* MediaPool_GetNode(const MediaPool* pool, int index) {
    if (!pool || !pool->valid || index < 0 || index >= pool->nodes.nItems) return nullptr;
    return Nodes(pool)[index];
}

int MediaPoolNode_GetRefCount(const MediaPool*, const MediaPoolNode* node) {
    return node ? node->refCount : -1;
}

int MediaPool_ReleaseNode(MediaPool* pool, MediaPoolNode* node) {
    if (!pool || !node) return E_INVALIDARG;
    PoolGuard guard(pool);
    int at = HvList_FindItemRange(&pool->nodes, &node, 0, -1);
    if (at < 0) return HV_E_NOTFOUND;
    return Release(pool, at);
}

HRESULT MediaPool_FindByPath(MediaPool* pool, const wchar_t* path, HVMEDIA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!pool || !pool->valid) return E_FAIL;
    PoolGuard guard(pool);
    int at = FindPath(pool, path);
    if (at < 0) return HV_E_NOTFOUND;
    *out = Nodes(pool)[at]->media;
    return S_OK;
}

HRESULT MediaPool_FindMediaById(MediaPool* pool, int32_t id, HVMEDIA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!pool || !pool->valid) return E_FAIL;
    PoolGuard guard(pool);
    for (int i = 0; i < pool->nodes.nItems; ++i)
        if (Nodes(pool)[i]->media->mediaId == id) {
            *out = Nodes(pool)[i]->media;
            return S_OK;
        }
    return HV_E_NOTFOUND;
}

namespace {
HRESULT ReopenIfOffline(HVMEDIA* media, int flags) {
    if (!(media->flags & MEDIAF_OFFLINE) || (flags & MEDIAPOOL_ADD_NO_REOPEN)) return S_OK;
    return HVMEDIA::Reopen(media, 0);
}
} // namespace

HRESULT MediaPool_AddMedia(MediaPool* pool, const wchar_t* path, const GUID* preferredClass, HVMEDIA** out,
                           int flags, int* added, WPARAM) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!pool || !path) return E_INVALIDARG;
    HVMEDIA* media = nullptr;
    if (pool->valid && SUCCEEDED(MediaPool_FindByPath(pool, path, &media))) {
        HRESULT hr = ReopenIfOffline(media, flags);
        if (FAILED(hr) && !(flags & MEDIAPOOL_ADD_KEEP_OFFLINE)) return hr;
        *out = media;
        return FAILED(hr) ? S_OK : hr;
    }
    MediaPool* global = MediaPool_GetGlobal();
    if (!global) return E_OUTOFMEMORY;
    if (pool != global && !(flags & MEDIAPOOL_ADD_NOT_GLOBAL) &&
        SUCCEEDED(MediaPool_FindByPath(global, path, &media))) {
        HRESULT hr = MediaPool_InsertMedia(pool, media);
        if (FAILED(hr)) return hr;
        MediaPool_AddMediaRef(pool, media, 0);
        hr = ReopenIfOffline(media, flags);
        if (FAILED(hr) && !(flags & MEDIAPOOL_ADD_KEEP_OFFLINE)) return hr;
        *out = media;
        if (added) *added = 1;
        return FAILED(hr) ? S_OK : hr;
    }
    HRESULT created = HVMEDIA::Create(path, preferredClass, &media, pool, 0);
    if (FAILED(created)) {
        if (!media) return created;
        if (!(flags & MEDIAPOOL_ADD_KEEP_OFFLINE)) {
            HRESULT precise = created;
            HVMEDIA::GetLastError(media, &precise, nullptr, 0);
            HVMEDIA::Release(media);
            return FAILED(precise) ? precise : created;
        }
    }
    HVMEDIA* existing = nullptr;
    if (SUCCEEDED(MediaPool_FindByPath(pool, media->path, &existing))) {
        // Creation normalised the path to one this pool already holds.
        HVMEDIA::Release(media);
        HRESULT hr = ReopenIfOffline(existing, flags);
        *out = existing;
        return FAILED(hr) && !(FAILED(created) && (flags & MEDIAPOOL_ADD_KEEP_OFFLINE)) ? hr : created;
    }
    HRESULT hr = MediaPool_InsertMedia(pool, media);
    if (SUCCEEDED(hr) && pool != global) {
        MediaPool_AddMediaRef(pool, media, 0);
        if (!(flags & MEDIAPOOL_ADD_NOT_GLOBAL)) {
            hr = MediaPool_InsertMedia(global, media);
            if (FAILED(hr)) {
                MediaPool_ReleaseMedia(pool, media, 0, nullptr, 0);
                HVMEDIA::Release(media);
                return hr;
            }
        }
    }
    HVMEDIA::Release(media); // the pools hold their own object references now
    if (FAILED(hr)) return hr;
    media->flags |= MEDIAF_CHANGED;
    *out = media;
    if (added && SUCCEEDED(created)) *added = 1;
    return created;
}

HRESULT MediaPool_RemoveByPath(MediaPool* pool, const wchar_t* path) {
    if (!pool || !pool->valid || !path) return E_INVALIDARG;
    PoolGuard guard(pool);
    int at = FindPath(pool, path);
    if (at < 0) return E_FAIL;
    RemoveAt(pool, at);
    return S_OK;
}
