#include "media/mpool/media.h"

#include "hvcore/hvmem.h"
#include "media/mpool/metadata.h"

#include <algorithm>
#include <cwchar>

namespace {
// The id the next media gets.
volatile LONG g_nextMediaId = 1;

void CopyText(wchar_t* to, size_t room, const wchar_t* text) {
    to[0] = 0;
    if (text) wcsncpy(to, text, room - 1);
    to[room - 1] = 0;
}
} // namespace

int32_t Media_GetIdCounter() {
    return g_nextMediaId;
}

void Media_RaiseIdCounter(int32_t id) {
    for (LONG now = g_nextMediaId; id >= now && id < INT32_MAX; now = g_nextMediaId)
        if (InterlockedCompareExchange(&g_nextMediaId, id + 1, now) == now) return;
}

int32_t Media_DrawId() {
    return InterlockedExchangeAdd(&g_nextMediaId, 1);
}

HVMEDIA* HVMEDIA::Create(const wchar_t* path) {
    auto* media = static_cast<HVMEDIA*>(HvMem_AllocZ(sizeof(HVMEDIA)));
    if (!media) return nullptr;
    if (FAILED(HvList_CreatePtrList(&media->streams, 4, 4))) {
        HvMem_Free(media);
        return nullptr;
    }
    if (FAILED(HvList_CreateExZ(&media->snapList, sizeof(int64_t), 0, 16, 0x40000000, nullptr, 0, nullptr))) {
        HvList_Destroy(&media->streams);
        HvMem_Free(media);
        return nullptr;
    }
    if (FAILED(HvList_CreateExZ(&media->oldIds, sizeof(int32_t), 0, 4, 0x40000000, nullptr, 0, nullptr)) ||
        FAILED(HvList_CreateExZ(&media->redEyeRegions, 16, 0, 4, 0x40000000, nullptr, 0, nullptr)) ||
        !(media->metadata = Metadata_Create())) {
        HvList_Destroy(&media->oldIds);
        HvList_Destroy(&media->redEyeRegions);
        HvList_Destroy(&media->snapList);
        HvList_Destroy(&media->streams);
        HvMem_Free(media);
        return nullptr;
    }
    media->objectRefs = 1;
    media->mediaId = Media_DrawId();
    if (path) wcsncpy(media->path, path, 259);
    return media;
}

void HVMEDIA::AddRef(HVMEDIA* media) {
    if (media) InterlockedIncrement(&media->objectRefs);
}

void HVMEDIA::Release(HVMEDIA* media) {
    if (!media || InterlockedDecrement(&media->objectRefs) > 0) return;
    for (int i = 0; i < media->streams.nItems; ++i)
        HvMem_Free(reinterpret_cast<void**>(media->streams.pItems)[i]);
    HvList_Destroy(&media->streams);
    HvList_Destroy(&media->snapList);
    HvList_Destroy(&media->oldIds);
    HvList_Destroy(&media->redEyeRegions);
    Metadata_Destroy(media->metadata);
    HvMem_Free(media);
}

bool HVMEDIA::HasOldId(const HVMEDIA* media, int32_t id) {
    return media && HvList_FindItemRange(&media->oldIds, &id, 0, -1) >= 0;
}

HRESULT HVMEDIA::AddOldId(HVMEDIA* media, int32_t id) {
    if (!media) return E_POINTER;
    return HasOldId(media, id) ? S_OK : HvList_InsertList(&media->oldIds, -1, &id, 1);
}

void HVMEDIA::SetComment(HVMEDIA* media, const wchar_t* text) {
    if (media) CopyText(media->comment, 256, text);
}

void HVMEDIA::SetTapeName(HVMEDIA* media, const wchar_t* text) {
    if (media) CopyText(media->tapeName, 261, text);
}

void HVMEDIA::SetDisplayName(HVMEDIA* media, const wchar_t* text) {
    if (media) CopyText(media->displayName, 260, text);
}

const tHVLIST* HVMEDIA::GetSnapList(const HVMEDIA* media) {
    return media ? &media->snapList : nullptr;
}

HVMEDIASTREAM* HVMEDIA::AddStream(HVMEDIA* media, int type) {
    if (!media) return nullptr;
    auto* stream = static_cast<HVMEDIASTREAM*>(HvMem_AllocZ(sizeof(HVMEDIASTREAM)));
    if (!stream) return nullptr;
    stream->type = type;
    stream->index = CountStreamsOfType(media, type);
    stream->pixelAspect = 1.0;
    if (FAILED(HvList_InsertList(&media->streams, -1, &stream, 1))) {
        HvMem_Free(stream);
        return nullptr;
    }
    return stream;
}

HVMEDIASTREAM* HVMEDIA::FindNthStreamOfType(const HVMEDIA* media, int type, int n) {
    if (!media || n < 0) return nullptr;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* stream = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (stream->type == type && n-- == 0) return stream;
    }
    return nullptr;
}

HVMEDIASTREAM* HVMEDIA::FindStreamOfType(const HVMEDIA* media, int type) {
    return FindNthStreamOfType(media, type, 0);
}

int HVMEDIA::CountStreamsOfType(const HVMEDIA* media, int type) {
    if (!media) return 0;
    int n = 0;
    for (int i = 0; i < media->streams.nItems; ++i)
        if (reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i]->type == type) ++n;
    return n;
}

int HVMEDIA::GetSourcePath(const HVMEDIA* media, wchar_t* buffer, int room, int kind) {
    if (!buffer || room <= 0) return 0;
    buffer[0] = 0;
    if (!media) return 0;
    const wchar_t* text = media->path;
    if (kind == 6) {
        if (media->displayName[0]) {
            text = media->displayName;
        } else {
            const wchar_t* slash = std::max(wcsrchr(media->path, L'\\'), wcsrchr(media->path, L'/'));
            if (slash) text = slash + 1;
        }
    }
    int n = static_cast<int>(std::min<size_t>(wcslen(text), room - 1));
    wmemcpy(buffer, text, n);
    buffer[n] = 0;
    return n;
}

int64_t HVMEDIA::GetLength(const HVMEDIA* media) {
    int64_t length = 0;
    if (!media) return 0;
    for (int i = 0; i < media->streams.nItems; ++i)
        length = std::max(length, reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i]->length);
    return length;
}
