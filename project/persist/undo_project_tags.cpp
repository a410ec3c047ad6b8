// The project-wide undo parts whose payloads are model records: the project settings (saved under two tags
// that differ only in what they make the program refresh), the pending post-edit ripple, the video output's
// envelope set and effect chain, the bus order, one media record and the whole media pool.
#include "project/persist/undo_model_tags.h"
#include "project/persist/undo_tag_support.h"
#include "project/persist/undo_tags.h"

#include "audio/envelope.h"
#include "media/mpool/mediapool.h"
#include "project/project.h"

#include <algorithm>
#include <vector>

using namespace undotags;

namespace {

HRESULT WriteSettings(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    return Write(ProjectOf(log), HVOBJ_SETTINGS, nullptr, stream, 0);
}

HRESULT ReadSettings(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    if (IsEmpty(part)) return S_OK;
    return Read(HVOBJ_SETTINGS, ProjectOf(log), nullptr, 0, stream, 0);
}

HRESULT WriteRipple(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    return Write(&ProjectOf(log)->pendingRipple, HVOBJ_RIPPLE, nullptr, stream, 1);
}

HRESULT ReadRipple(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    if (IsEmpty(part)) return S_OK;
    return Read(HVOBJ_RIPPLE, ProjectOf(log), nullptr, 0, stream, 1);
}

HRESULT WriteOutputEnvelopes(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    return Write(&ProjectOf(log)->videoBusEnvelopes, HVOBJ_ENVELOPESET, nullptr, stream, 1);
}

HRESULT ReadOutputEnvelopes(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    if (IsEmpty(part)) return S_OK;
    tHVENVELOPESET* set = &ProjectOf(log)->videoBusEnvelopes;
    HvEnvelopeSet_RemoveAll(set);
    // A set given as its own parent is the video output's.
    return Read(HVOBJ_ENVELOPESET, ProjectOf(log), set, 0, stream, 1);
}

HRESULT WriteOutputFx(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    return Write(ProjectOf(log), HVOBJ_VIDEOFX, nullptr, stream, 1);
}

HRESULT ReadOutputFx(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    if (IsEmpty(part)) return S_OK;
    // Without a parent the chain read is the video output's.
    return Read(HVOBJ_VIDEOFX, ProjectOf(log), nullptr, 0, stream, 1);
}

HRESULT WriteBusOrder(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    return Write(ProjectOf(log), HVOBJ_NODEORDER, nullptr, stream, 0);
}

HRESULT ReadBusOrder(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    if (IsEmpty(part)) return S_OK;
    return Read(HVOBJ_NODEORDER, ProjectOf(log), nullptr, 0, stream, 0);
}

// A media read back from a record lives in the program-wide pool; the project's pool gets it when it does
// not hold that path yet.
HRESULT ReadMediaRecord(HVPROJECT* p, IStream* stream, HVMEDIA** out) {
    *out = nullptr;
    HVMEDIA* media = nullptr;
    HRESULT hr = HVMEDIA::ReadProjectRecord(stream, MediaPool_GetGlobal(), &media, 0, 0, 0);
    if (FAILED(hr) || !media) return FAILED(hr) ? hr : E_FAIL;
    HVMEDIA* pooled = nullptr;
    if (FAILED(MediaPool_FindByPath(&p->mediaPool, media->path, &pooled))) {
        HRESULT inserted = MediaPool_InsertMedia(&p->mediaPool, media);
        if (FAILED(inserted)) return inserted;
    }
    *out = media;
    return hr;
}

HRESULT WriteMedia(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    if (part->variant == UNDOVARIANT_DELETE) return S_OK;
    HVMEDIA* media = nullptr;
    HRESULT hr = MediaPool_FindMediaById(&ProjectOf(log)->mediaPool, part->index, &media);
    if (FAILED(hr)) return hr;
    return HVMEDIA::WriteProjectRecord(media, stream, nullptr, 1);
}

HRESULT ReadMedia(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVPROJECT* p = ProjectOf(log);
    if (part->variant == UNDOVARIANT_DELETE) {
        HVMEDIA* media = nullptr;
        if (FAILED(MediaPool_FindMediaById(&p->mediaPool, part->index, &media))) return S_OK;
        return MediaPool_ReleaseMedia(&p->mediaPool, media, 0, nullptr, 0);
    }
    if (IsEmpty(part)) return S_OK;
    HVMEDIA* media = nullptr;
    return ReadMediaRecord(p, stream, &media);
}

// Every media of the project's pool in pool order; the media count goes into the index.
HRESULT WritePool(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    MediaPool* pool = &ProjectOf(log)->mediaPool;
    int n = pool->valid ? MediaPool_GetNodeCount(pool) : 0;
    part->index = n;
    HRESULT hr = S_OK;
    for (int i = 0; i < n && SUCCEEDED(hr); ++i) {
        MediaPoolNode* node = MediaPool_GetNode(pool, i);
        hr = node ? HVMEDIA::WriteProjectRecord(node->media, stream, nullptr, 1) : E_UNEXPECTED;
    }
    return hr;
}

// Puts the pool's nodes of the given media first, in the given order; the others follow in their order.
void TakeStoredOrder(MediaPool* pool, const std::vector<HVMEDIA*>& order) {
    const int count = MediaPool_GetNodeCount(pool);
    std::vector<MediaPoolNode*> nodes;
    nodes.reserve(static_cast<size_t>(count));
    for (HVMEDIA* media : order)
        for (int i = 0; i < count; ++i)
            if (MediaPoolNode* node = MediaPool_GetNode(pool, i); node && node->media == media) {
                nodes.push_back(node);
                break;
            }
    for (int i = 0; i < count; ++i) {
        MediaPoolNode* node = MediaPool_GetNode(pool, i);
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    }
    if (nodes.size() != static_cast<size_t>(count)) return;
    auto** items = reinterpret_cast<MediaPoolNode**>(pool->nodes.pItems);
    std::copy(nodes.begin(), nodes.end(), items);
}

// The media read back stay, in the stored order; those added since the part was saved leave the project's
// pool. Which media were there before is kept aside, not in the media's own flags, which carry state of their
// own.
HRESULT ReadPool(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    PayloadBytes count(stream, bytes);
    HVPROJECT* p = ProjectOf(log);
    MediaPool* pool = &p->mediaPool;
    if (part->index < 0 || part->index > kMaxEntries) return HV_E_READ;
    std::vector<HVMEDIA*> unread, read;
    for (int i = 0; i < MediaPool_GetNodeCount(pool); ++i)
        if (MediaPoolNode* node = MediaPool_GetNode(pool, i)) unread.push_back(node->media);
    HRESULT hr = S_OK;
    for (int32_t i = 0; i < part->index && SUCCEEDED(hr); ++i) {
        HVMEDIA* media = nullptr;
        hr = ReadMediaRecord(p, stream, &media);
        if (!media) continue;
        unread.erase(std::remove(unread.begin(), unread.end(), media), unread.end());
        if (std::find(read.begin(), read.end(), media) == read.end()) read.push_back(media);
    }
    if (FAILED(hr)) return hr;
    TakeStoredOrder(pool, read);
    for (HVMEDIA* media : unread) MediaPool_ReleaseMedia(pool, media, 0, nullptr, 0);
    return hr;
}

} // namespace

HRESULT UndoTags_RegisterProjectTags() {
    const UndoPartHandler handlers[] = {
        {UNDOTAG_SETTINGS, WriteSettings, ReadSettings},
        {UNDOTAG_VIDEOSETTINGS, WriteSettings, ReadSettings},
        {UNDOTAG_RIPPLE, WriteRipple, ReadRipple},
        {UNDOTAG_OUTPUTENVELOPES, WriteOutputEnvelopes, ReadOutputEnvelopes},
        {UNDOTAG_OUTPUTFX, WriteOutputFx, ReadOutputFx},
        {UNDOTAG_BUSORDER, WriteBusOrder, ReadBusOrder},
        {UNDOTAG_MEDIA, WriteMedia, ReadMedia},
        {UNDOTAG_MEDIAPOOL, WritePool, ReadPool},
    };
    for (const UndoPartHandler& h : handlers) {
        HRESULT hr = UndoParts_Register(&h);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
