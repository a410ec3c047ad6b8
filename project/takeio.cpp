// Take records: the 44-byte form that names the media by path (undo log, clipboard), the 42-byte project-file
// form that names it by its id in the project's media list, and the older forms.
#include "hvcore/hverror.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/mediapool.h"
#include "project/eventio.h"
#include "project/objectio.h"
#include "project/persist/stream_text.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"

#include <algorithm>

namespace {

constexpr uint32_t kFileSize = sizeof(HVTAKEFILERECORD); // 42
constexpr uint32_t kPathSize = sizeof(HVTAKERECORD);     // 44
constexpr uint32_t kOldIdSize = 56;
constexpr uint32_t kOldPathSize = 48;
constexpr uint32_t kOldNumberSize = 40;
constexpr int kTakePathRoom = 520;
constexpr int kSecondRoom = 260;

// The fields every form stores at the same offsets.
struct TakeCommon {
    int32_t size;
    int32_t word4; // 0, 7, 2 or an older media number by form
    int32_t streamIndex;
    uint16_t channelFirst;
    uint16_t channelCount;
    int64_t offset;
    int64_t length;
    int32_t nameBytes;
    int32_t word36; // path size or media id by form
    int32_t word40; // the second text's size (44 and 48)
    uint8_t rest[12];
};
static_assert(sizeof(TakeCommon) == 56, "the largest take form is 56 bytes");

void FreeTakeRecord(HVTAKE* take) {
    if (!take) return;
    if (!take->nameInline) HvMem_Free(take->name);
    HvMem_Free(take);
}

MediaPool* PoolFor(HVPROJECT* project, int useGlobalPool) {
    return useGlobalPool || !project ? MediaPool_GetGlobal() : Project_GetMediaPool(project);
}

// The first media of the pool, in pool order, that had this number in an earlier project file.
HVMEDIA* FindByOldNumber(MediaPool* pool, int32_t number) {
    for (int i = 0; i < MediaPool_GetNodeCount(pool); ++i) {
        MediaPoolNode* node = MediaPool_GetNode(pool, i);
        if (node && HVMEDIA::HasOldId(node->media, number)) return node->media;
    }
    return nullptr;
}

// Reads a take; *consumed tells whether the whole record was read, so that a take that only lacks its media
// can be skipped while a damaged one ends the read.
HRESULT ReadRecord(IStream* stream, HVPROJECT* project, int useGlobalPool, HVTAKE** out, bool* consumed) {
    *out = nullptr;
    *consumed = false;
    uint32_t size = IStream_PeekUInt32(stream);
    if (size != kFileSize && size != kPathSize && size != kOldIdSize && size != kOldPathSize &&
        size != kOldNumberSize)
        return HV_E_READ;
    TakeCommon r{};
    HRESULT hr = IStream_ReadExact(stream, &r, size);
    if (FAILED(hr)) return hr;
    if ((size == kFileSize && r.word4 != 7) || (size == kOldIdSize && r.word4 != 2)) return HV_E_READ;

    // Take names are at most 260 characters; a longer stored one is cut. Read into the stack: a project of
    // many takes takes no block per name on the way.
    wchar_t nameText[HVEVENT_NAME_ROOM + 1];
    const wchar_t* name = nullptr;
    if (r.nameBytes != 0) {
        const int capacity =
            static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(r.nameBytes) / 2, HVEVENT_NAME_ROOM) + 1);
        hr = Stream_ReadText(stream, nameText, capacity, static_cast<uint32_t>(r.nameBytes));
        if (FAILED(hr)) return hr;
        name = nameText;
    }
    wchar_t path[kTakePathRoom] = {};
    bool byPath = size == kPathSize || size == kOldPathSize;
    if (byPath) {
        wchar_t second[kSecondRoom];
        hr = Stream_ReadTextBounded(stream, path, kTakePathRoom, static_cast<uint32_t>(r.word36));
        if (SUCCEEDED(hr))
            hr = Stream_ReadTextBounded(stream, second, kSecondRoom, static_cast<uint32_t>(r.word40));
        if (FAILED(hr)) return hr;
        if (r.word36 == 0) path[0] = 0;
    }
    *consumed = true;

    MediaPool* pool = PoolFor(project, useGlobalPool);
    HVMEDIA* media = nullptr;
    bool counted = false;
    if (size == kFileSize || size == kOldIdSize) {
        hr = MediaPool_FindMediaById(pool, r.word36, &media);
        if (FAILED(hr)) hr = E_FAIL;
    } else if (size == kOldNumberSize) {
        media = FindByOldNumber(pool, r.word4);
        hr = media ? S_OK : E_FAIL;
    } else if (path[0]) {
        // Most takes share their media with others: a pooled media is taken as it is, with one search.
        hr = MediaPool_FindByPath(pool, path, &media);
        if (FAILED(hr)) {
            hr = MediaPool_AddMedia(pool, path, nullptr, &media,
                                    MEDIAPOOL_ADD_KEEP_OFFLINE | MEDIAPOOL_ADD_NO_REOPEN, nullptr, 0);
            // An offline media is still a media: the take keeps it.
            if (FAILED(hr) && media) hr = S_OK;
            // A media new to a project pool comes with the pool's first reference, which is the take's.
            counted = media && MediaPool_GetMediaRefCount(pool, media) > 0;
        }
    }
    if (FAILED(hr)) return hr;

    auto* take = static_cast<HVTAKE*>(HvMem_AllocZ(sizeof(HVTAKE)));
    if (!take) return E_OUTOFMEMORY;
    take->tag = HVTAKE_KIND;
    take->media = media;
    hr = Take_SetName(take, name);
    if (FAILED(hr)) {
        FreeTakeRecord(take);
        return hr;
    }
    take->streamIndex = r.streamIndex;
    take->offset = r.offset;
    take->length = r.length;
    if (size == kFileSize || size == kPathSize) {
        take->channelFirst = r.channelFirst;
        take->channelCount = r.channelCount;
    }
    if (media && !counted) MediaPool_AddRefMedia(pool, media, 1);
    *out = take;
    return S_OK;
}

// Audio takes of multichannel media play a stereo pair unless told otherwise; and a camera file of two
// streams whose stored take played its second stream plays its first (their stream numbering changed).
void CorrectAudioTake(HVTAKE* take) {
    HVMEDIA* media = take->media;
    if (!media) return;
    HVMEDIASTREAM* stream = HVMEDIA::FindNthStreamOfType(media, 2, take->streamIndex);
    if (stream && stream->channels > 2 && take->channelCount == 0) take->channelCount = 2;
    if (take->streamIndex == 1 && media->streams.nItems == 2) {
        HVMEDIASTREAM* video = HVMEDIA::FindStreamOfType(media, 3);
        HVMEDIASTREAM* audio = HVMEDIA::FindStreamOfType(media, 2);
        if (video && audio && (video->height == 720 || video->height == 1080) && audio->channels == 2)
            take->streamIndex = 0;
    }
}

} // namespace

HRESULT Take_Write(const HVTAKE* take, IStream* stream, uint32_t) {
    if (!take) return E_POINTER;
    HVTAKERECORD r{};
    r.size = sizeof r;
    r.streamIndex = take->streamIndex;
    r.channelFirst = take->channelFirst;
    r.channelCount = take->channelCount;
    r.offset = take->offset;
    r.length = take->length;
    r.nameBytes = static_cast<int32_t>(Text_ByteSize(take->name));
    const wchar_t* path = take->media ? take->media->path : nullptr;
    r.pathBytes = static_cast<int32_t>(Text_ByteSize(path));
    HRESULT hr = IStream_WriteExact(stream, &r, sizeof r);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, take->name, r.nameBytes);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, path, r.pathBytes);
    return hr;
}

HRESULT Take_WriteFileRecord(const HVTAKE* take, IStream* stream, uint32_t) {
    if (!take) return E_POINTER;
    HVTAKEFILERECORD r{};
    r.size = sizeof r;
    r.seven = 7;
    r.streamIndex = take->streamIndex;
    r.channelFirst = take->channelFirst;
    r.channelCount = take->channelCount;
    r.offset = take->offset;
    r.length = take->length;
    r.nameBytes = static_cast<int32_t>(Text_ByteSize(take->name));
    r.mediaId = take->media ? take->media->mediaId : 0;
    HRESULT hr = IStream_WriteExact(stream, &r, sizeof r);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, take->name, r.nameBytes);
    return hr;
}

HRESULT Take_ReadRecord(IStream* stream, HVPROJECT* project, int useGlobalPool, HVTAKE** take) {
    if (!take) return E_POINTER;
    bool consumed = false;
    return ReadRecord(stream, project, useGlobalPool, take, &consumed);
}

HRESULT Take_Read(IStream* stream, uint32_t, HVPROJECT* project, HVEVENT* event, int useGlobalPool,
                  int makeActive) {
    if (!event) return E_INVALIDARG;
    HVTAKE* take = nullptr;
    bool consumed = false;
    HRESULT hr = ReadRecord(stream, project, useGlobalPool, &take, &consumed);
    if (FAILED(hr)) {
        if (!consumed) return hr;
        if (project && project->nestingDepth == 0) {
            wchar_t text[512];
            Project_LoadString(IDS_MISSING_MEDIA, text, 512);
            HvErrorHandler_DetailsAddString(hr, L"%s", text);
        }
        return S_OK;
    }
    take->event = event;
    if (event->mediaType == 2) CorrectAudioTake(take);
    hr = Event_AttachTake(project, event, take, 1, makeActive);
    if (FAILED(hr)) {
        if (event->takes) {
            int at = HvList_FindItemRange(event->takes, &take, 0, -1);
            if (at >= 0) HvList_DeleteList(event->takes, at, 1, 0);
        }
        if (event->activeTake == take) event->activeTake = nullptr;
        if (take->media) MediaPool_ReleaseMedia(PoolFor(project, useGlobalPool), take->media, 0, nullptr, 1);
        FreeTakeRecord(take);
    }
    return hr;
}
