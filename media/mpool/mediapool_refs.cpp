// Adding media to pools, references, releases and removals.
#include "hvcore/hvresult.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/mediapool_internal.h"
#include "project/projectaccess.h"
#include "shell/services/appupdate.h"
#include "shell/services/appframe.h"

namespace {


void RaiseProjectMediaChanged(const MediaPool* pool) {
    if (MediaPool_IsProjectPool(pool)) HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_PROJECTMEDIA);
}

bool IsSubclipMedia(const HVMEDIA* media) {
    return media && ((media->flags & MEDIAF_SUBCLIP) || MetaPath_IsSubclipPath(media->path));
}

// Applies op to each source of a subclip that this pool holds.
template <typename Op> void ForEachPooledSource(MediaPool* pool, const HVMEDIA* subclip, Op op) {
    wchar_t source[584];
    for (int i = 0; i < 2; ++i) {
        if (!MetaPath_GetSubclipSource(subclip->path, i, source, 584)) break;
        if (MediaPool_FindNode(pool, source)) op(source);
    }
}

int AddRefNode(MediaPool* pool, MediaPoolNode* node, int withSources) {
    HVMEDIA* media = node->media;
    ++node->refCount;
    ++media->useCount;
    media->flags |= MEDIAF_CHANGED;
    RaiseProjectMediaChanged(pool);
    int count = node->refCount;
    if (withSources && MediaPool_IsProjectPool(pool) && IsSubclipMedia(media))
        ForEachPooledSource(pool, media,
                            [&](const wchar_t* source) { MediaPool_AddRefByPath(pool, source, 1); });
    return count;
}

HRESULT RemoveNode(MediaPool* pool, MediaPoolNode* node) {
    if (node->refCount != 0) return E_FAIL;
    HVMEDIA* media = node->media;
    MediaPool* global = MediaPool_GetGlobal();
    if (pool == global) {
        if (media->useCount == 0) MediaPool_EraseNode(pool, node);
        return S_OK;
    }
    // The entry's object reference keeps the media alive until the program-wide entry is settled.
    HVMEDIA::AddRef(media);
    MediaPool_EraseNode(pool, node);
    HRESULT hr = S_OK;
    if (media->useCount == 0 && global) {
        MediaPoolNode* shared = MediaPool_FindNodeOf(global, media);
        if (shared) {
            if (shared->refCount != 0)
                hr = E_FAIL; // the media is left alive
            else
                MediaPool_EraseNode(global, shared);
        }
    }
    HVMEDIA::Release(media);
    RaiseProjectMediaChanged(pool);
    return hr;
}

HRESULT ReleaseNode(MediaPool* pool, MediaPoolNode* node, int removeUnused, int* outCount, int withSources) {
    MediaPool* global = MediaPool_GetGlobal();
    if (!global) return E_OUTOFMEMORY;
    HVMEDIA* media = node->media;
    // A release below zero is a caller's mistake: the entry is only settled, not counted below zero.
    if (node->refCount > 0) {
        --node->refCount;
        if (media->useCount > 0) --media->useCount;
    }
    media->flags |= MEDIAF_CHANGED;
    RaiseProjectMediaChanged(pool);
    int left = node->refCount;
    if (outCount) *outCount = left;
    if (withSources && pool != global && IsSubclipMedia(media)) {
        HVMEDIA::AddRef(media);
        ForEachPooledSource(pool, media, [&](const wchar_t* source) {
            MediaPool_ReleaseByPath(pool, source, 0, nullptr, 1);
        });
        node = MediaPool_FindNodeOf(pool, media); // the tree may have moved entries
        HVMEDIA::Release(media);
        if (!node) return S_OK;
    }
    if (left > 0) return S_OK;
    if (pool == global) {
        if (media->useCount > 0) return S_OK;
        if (!removeUnused) {
            HVMEDIA::CloseReader(media, 0);
            return S_OK;
        }
    }
    return RemoveNode(pool, node);
}

HRESULT ReopenIfOffline(HVMEDIA* media, int flags) {
    if (!(media->flags & MEDIAF_OFFLINE) || (flags & MEDIAPOOL_ADD_NO_REOPEN)) return S_OK;
    return HVMEDIA::Reopen(media, 0);
}

int NestingDepthOf(const MediaPool* pool) {
    return pool && pool->project ? Project_GetNestingDepth(pool->project) : 0;
}

void AnnounceAdded(HVMEDIA* media, WPARAM messageArg) {
    HWND frame = HvApp_GetFrameWindow();
    if (frame && GetWindowThreadProcessId(frame, nullptr) == GetCurrentThreadId())
        PostMessageW(frame, WM_HVMEDIA_ADDED, messageArg, media->mediaId);
}

} // namespace

HRESULT MediaPool_FindByPath(MediaPool* pool, const wchar_t* path, HVMEDIA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!pool || !pool->valid) return E_FAIL;
    MediaPoolNode* node = MediaPool_FindNode(pool, path);
    if (!node) return HV_E_NOTFOUND;
    *out = node->media;
    return S_OK;
}

int MediaPool_AddRefByPath(MediaPool* pool, const wchar_t* path, int withSources) {
    MediaPoolNode* node = MediaPool_FindNode(pool, path);
    return node ? AddRefNode(pool, node, withSources) : -1;
}

int MediaPool_AddRefMedia(MediaPool* pool, HVMEDIA* media, int withSources) {
    if (!media) return -1;
    // A take that holds its media finds the entry by the object, without comparing paths.
    if (MediaPoolNode* node = MediaPool_FindNodeOf(pool, media)) return AddRefNode(pool, node, withSources);
    return MediaPool_AddRefByPath(pool, media->path, withSources);
}

HRESULT MediaPool_ReleaseByPath(MediaPool* pool, const wchar_t* path, int removeUnused, int* outCount,
                                int withSources) {
    if (!pool || !pool->valid) return E_FAIL;
    MediaPoolNode* node = MediaPool_FindNode(pool, path);
    if (!node) return HV_E_NOTFOUND;
    return ReleaseNode(pool, node, removeUnused, outCount, withSources);
}

HRESULT MediaPool_ReleaseMedia(MediaPool* pool, HVMEDIA* media, int removeUnused, int* outCount,
                               int withSources) {
    if (!media) return E_INVALIDARG;
    if (!pool || !pool->valid) return E_FAIL;
    if (MediaPoolNode* node = MediaPool_FindNodeOf(pool, media))
        return ReleaseNode(pool, node, removeUnused, outCount, withSources);
    return MediaPool_ReleaseByPath(pool, media->path, removeUnused, outCount, withSources);
}

int MediaPool_ReleaseNode(MediaPool* pool, MediaPoolNode* node) {
    if (!pool || !pool->valid || MediaPoolNode_IsNil(node)) return E_INVALIDARG;
    int left = -1;
    HRESULT hr = ReleaseNode(pool, node, 0, &left, 0);
    return FAILED(hr) ? hr : left;
}

int MediaPool_GetMediaRefCount(MediaPool* pool, const HVMEDIA* media) {
    if (!media) return -1;
    MediaPoolNode* node = MediaPool_FindNodeOf(pool, media);
    if (!node) node = MediaPool_FindNode(pool, media->path);
    return node ? node->refCount : -1;
}

HRESULT MediaPool_InsertMedia(MediaPool* pool, HVMEDIA* media) {
    if (!pool || !media) return E_INVALIDARG;
    HRESULT hr = MediaPool_InsertNode(pool, media, 0);
    if (hr == HV_E_MEDIA_ALREADYPOOLED) return S_OK;
    if (FAILED(hr)) return hr;
    media->flags |= MEDIAF_CHANGED;
    RaiseProjectMediaChanged(pool);
    return S_OK;
}

HRESULT MediaPool_InsertAll(MediaPool* pool, MediaPool* source) {
    if (!pool || !pool->valid || !source || !source->valid) return E_FAIL;
    for (MediaPoolNode* n = MediaPool_FirstNode(source); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n)) {
        HRESULT hr = MediaPool_InsertMedia(pool, n->media);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT MediaPool_RemoveByPath(MediaPool* pool, const wchar_t* path) {
    if (!pool || !pool->valid) return E_FAIL;
    MediaPoolNode* node = MediaPool_FindNode(pool, path);
    if (!node) return HV_E_NOTFOUND;
    return RemoveNode(pool, node);
}

HRESULT MediaPool_RemoveMedia(MediaPool* pool, HVMEDIA* media) {
    if (!media) return E_INVALIDARG;
    return MediaPool_RemoveByPath(pool, media->path);
}

HRESULT MediaPool_RemoveUnused(MediaPool* pool) {
    if (!pool || !pool->valid) return E_FAIL;
    MediaPoolNode* n = MediaPool_FirstNode(pool);
    while (!MediaPoolNode_IsNil(n)) {
        if (n->refCount != 0) {
            MediaPoolNode_Next(&n);
            continue;
        }
        // Removal can move entries between nodes: find the next one again by its key.
        MediaPoolNode* next = n;
        MediaPoolNode_Next(&next);
        HVMEDIA* nextMedia = MediaPoolNode_IsNil(next) ? nullptr : next->media;
        HRESULT hr = RemoveNode(pool, n);
        if (FAILED(hr)) return hr;
        if (!nextMedia) break;
        n = MediaPool_FindNode(pool, nextMedia->path);
        if (!n) break;
    }
    return S_OK;
}

HRESULT MediaPool_AddMedia(MediaPool* pool, const wchar_t* path, const GUID* preferredClass, HVMEDIA** out,
                           int flags, int* added, WPARAM messageArg) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!pool || !path || !path[0]) return E_INVALIDARG;
    const bool keepOffline = flags & MEDIAPOOL_ADD_KEEP_OFFLINE;

    // 1. Already in this pool.
    if (MediaPoolNode* node = MediaPool_FindNode(pool, path)) {
        HRESULT hr = ReopenIfOffline(node->media, flags);
        if (FAILED(hr) && !keepOffline) return hr;
        *out = node->media;
        return FAILED(hr) ? S_OK : hr;
    }
    MediaPool* global = MediaPool_GetGlobal();
    if (!global) return E_OUTOFMEMORY;
    const bool project = pool != global;

    HVMEDIA* media = nullptr;
    HRESULT result = S_OK;
    bool isNew = false;
    // 3. Known to the program-wide pool.
    MediaPoolNode* shared =
        project && !(flags & MEDIAPOOL_ADD_NOT_GLOBAL) ? MediaPool_FindNode(global, path) : nullptr;
    if (shared) {
        media = shared->media;
        HRESULT hr = MediaPool_InsertNode(pool, media, 1);
        if (FAILED(hr)) return hr;
        ++media->useCount;
        media->flags |= MEDIAF_CHANGED;
        result = ReopenIfOffline(media, flags);
        if (FAILED(result)) {
            if (!keepOffline) return result;
            result = S_OK;
        }
        isNew = true;
    } else {
        // 4. A new media.
        HRESULT created = HVMEDIA::Create(path, preferredClass, &media, pool, NestingDepthOf(pool));
        if (FAILED(created)) {
            if (!media) return created;
            if (!keepOffline) {
                if (project && (media->flags & MEDIAF_SUBCLIP))
                    ForEachPooledSource(pool, media, [&](const wchar_t* source) {
                        MediaPool_ReleaseByPath(pool, source, 0, nullptr, 1);
                    });
                HRESULT precise = created;
                HVMEDIA::GetLastError(media, &precise, nullptr, 0);
                HVMEDIA::Release(media);
                return FAILED(precise) ? precise : created;
            }
        }
        // 5. Insert under the media's own path, which creation may have normalised.
        HRESULT hr = MediaPool_InsertNode(pool, media, project ? 1 : 0);
        if (hr == HV_E_MEDIA_ALREADYPOOLED) {
            MediaPoolNode* existing = MediaPool_FindNode(pool, media->path);
            HVMEDIA::Release(media);
            media = existing->media;
            HRESULT reopened = ReopenIfOffline(media, flags);
            if (FAILED(reopened) && !(FAILED(created) && keepOffline)) return reopened;
            *out = media;
            return FAILED(created) ? created : reopened;
        }
        if (FAILED(hr)) {
            HVMEDIA::Release(media);
            return hr;
        }
        // The entry holds the media now.
        HVMEDIA::Release(media);
        // 6. Registered in the program-wide pool too.
        media->flags |= MEDIAF_CHANGED;
        if (!project) {
            for (int i = 0; i < media->streams.nItems; ++i) {
                HVMEDIASTREAM* s = HVMEDIA::GetStream(media, i);
                if ((s->flags & STREAMF_PROXY_HINT) && !(s->flags & STREAMF_FAILED))
                    s->flags &= ~STREAMF_DONE;
            }
        } else {
            ++media->useCount;
            if (!(flags & MEDIAPOOL_ADD_NOT_GLOBAL)) {
                hr = MediaPool_InsertNode(global, media, 0);
                if (FAILED(hr)) {
                    --media->useCount;
                    MediaPool_EraseNode(pool, MediaPool_FindNode(pool, media->path));
                    return hr;
                }
                isNew = true;
            }
        }
        result = created;
        if (FAILED(created)) isNew = false; // kept offline: not announced
    }
    // 7.
    RaiseProjectMediaChanged(pool);
    *out = media;
    if (isNew) {
        if (added) *added = 1;
        AnnounceAdded(media, messageArg);
    }
    return result;
}
