#include "project/persist/media_list.h"

#include "project/persist/persist_hooks.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"

#include "media/mpool/mediapool.h"
#include "media/mpool/metapath.h"

#include "hvcore/hvresult.h"
#include "hvcore/hvriff.h"

#include <algorithm>
#include <vector>

namespace {

using namespace projectfile;

// The pool's media in key order.
std::vector<HVMEDIA*> InKeyOrder(MediaPool* pool) {
    std::vector<HVMEDIA*> media;
    int count = MediaPool_GetNodeCount(pool);
    media.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        MediaPoolNode* node = MediaPool_GetNode(pool, i);
        if (node && node->media) media.push_back(node->media);
    }
    std::stable_sort(media.begin(), media.end(), [](const HVMEDIA* a, const HVMEDIA* b) {
        return CompareStringOrdinal(a->path, -1, b->path, -1, TRUE) == CSTR_LESS_THAN;
    });
    return media;
}

HRESULT WriteRecord(HANDLE file, IHvFileStream* stream, HVMEDIA* media) {
    uint64_t location;
    HRESULT hr = riff64_PrepareChunk(file, &kMediaChunk, &location);
    if (FAILED(hr)) return hr;
    hr = HVMEDIA::WriteProjectRecord(media, stream, nullptr, 1);
    if (FAILED(hr)) return hr;
    return riff64_CompleteChunk(file, location);
}

} // namespace

bool Media_IsSubclipPath(const wchar_t* path) {
    if (!MetaPath_IsMetaPath(path)) return false;
    MetaPathInfo info;
    return SUCCEEDED(MetaPath_Parse(path, &info)) && info.kind == METAPATH_SUBCLIP;
}

HRESULT ProjectFile_WriteMediaRecords(HANDLE file, IHvFileStream* stream, MediaPool* pool, BOOL nonSubclips,
                                      BOOL subclips) {
    if (!stream || !pool) return E_INVALIDARG;
    if (!nonSubclips && !subclips) return S_OK;
    for (HVMEDIA* media : InKeyOrder(pool)) {
        bool subclip = Media_IsSubclipPath(media->path);
        if (subclip ? !subclips : !nonSubclips) continue;
        HRESULT hr = WriteRecord(file, stream, media);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT ProjectFile_WriteMediaList(HANDLE file, IHvFileStream* stream, HvTask*, MediaPool* pool) {
    if (!stream) return E_INVALIDARG;
    if (MediaPool_GetNodeCount(pool) == 0) return S_OK;
    uint64_t location;
    HRESULT hr = riff64_PrepareList(file, &kMediaList, &location);
    if (FAILED(hr)) return hr;
    // Sources before the subclips cut from them.
    std::vector<HVMEDIA*> media = InKeyOrder(pool);
    for (int pass = 0; pass < 2; ++pass) {
        for (HVMEDIA* m : media) {
            if (Media_IsSubclipPath(m->path) != (pass == 1)) continue;
            hr = WriteRecord(file, stream, m);
            if (FAILED(hr)) return hr;
        }
    }
    return riff64_CompleteChunk(file, location);
}

HRESULT ProjectFile_ReadMediaList(HANDLE file, MediaPool* pool, IHvFileStream* stream, uint64_t dataSize,
                                  HvTask* task, int progressStart, int progressEnd, const wchar_t*,
                                  const wchar_t*, const wchar_t*, int) {
    if (!stream || !pool) return E_INVALIDARG;
    int32_t count = 0;
    HRESULT hr = riff64_GetNumListEntries(file, dataSize, &count);
    if (FAILED(hr)) return hr;
    const PersistHooks& hooks = Persist_Hooks();
    bool offline = false;
    HRESULT last = S_OK;
    uint64_t remaining = dataSize;
    for (int32_t i = 0; i < count && remaining >= HVRIFF64_CHUNK_HEADER_SIZE; ++i) {
        if (task) {
            if (hooks.isCancelled(task)) return HV_E_CANCELLED;
            int percent = progressStart + static_cast<int>((static_cast<int64_t>(i) * 100 / count) *
                                                           ((progressEnd - progressStart) / 100.0));
            hr = ProjectFile_ReportProgress(task, percent < progressEnd ? percent : progressEnd);
            if (FAILED(hr)) return hr;
        }
        GUID id;
        uint64_t size;
        hr = riff64_ReadChunkHeader(file, &id, &size);
        if (FAILED(hr)) return hr;
        remaining -= HVRIFF64_CHUNK_HEADER_SIZE;
        // A record that claims more than its list holds is refused before anything reads it.
        if (size > remaining) return HV_E_MALFORMED;
        uint64_t start;
        hr = riff64_SaveLocation(file, &start);
        if (FAILED(hr)) return hr;
        HVMEDIA* media = nullptr;
        if (IsEqualGUID(id, kMediaChunk)) {
            hr = stream->SetWindow(TRUE, TRUE, static_cast<int64_t>(start), static_cast<int64_t>(size));
            if (FAILED(hr)) return hr;
            last = HVMEDIA::ReadProjectRecord(stream, pool, &media, 0, 0, 0);
            stream->SetWindow(FALSE, FALSE, 0, 0);
            if (FAILED(last)) return last;
            if (last == HV_S_OFFLINE) offline = true;
            hr = riff64_RestoreLocation(file, start);
            if (FAILED(hr)) return hr;
        }
        int64_t skipped = riff64_SkipChunk(file, size);
        if (skipped < 0) return static_cast<HRESULT>(skipped);
        remaining =
            static_cast<uint64_t>(skipped) < remaining ? remaining - static_cast<uint64_t>(skipped) : 0;
        if (media) {
            hr = HVMEDIA::AddFileIndex(media, i);
            if (FAILED(hr)) return hr;
        }
    }
    return offline ? PERSIST_S_MEDIAOFFLINE : last;
}
