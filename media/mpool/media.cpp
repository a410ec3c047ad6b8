#include "media/mpool/media.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/markers.h"
#include "media/mpool/peaks.h"
#include "media/mpool/metadata.h"
#include "media/mpool/metapath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {
// The id the next media gets.
volatile LONG g_nextMediaId = 1;
volatile LONG g_nextSerial = 0;
volatile LONG g_busy = 0;

void CopyText(wchar_t* to, size_t room, const wchar_t* text) {
    to[0] = 0;
    if (text) wcsncpy(to, text, room - 1);
    to[room - 1] = 0;
}

} // namespace

LONG Media_BusyCount() {
    return InterlockedCompareExchange(&g_busy, 0, 0);
}
void Media_EnterBusy() {
    InterlockedIncrement(&g_busy);
}
void Media_LeaveBusy() {
    InterlockedDecrement(&g_busy);
}

int32_t Media_GetIdCounter() {
    return g_nextMediaId;
}

void Media_RaiseIdCounter(int32_t id) {
    for (LONG now = g_nextMediaId; id >= now && id < INT32_MAX; now = g_nextMediaId)
        if (InterlockedCompareExchange(&g_nextMediaId, id + 1, now) == now) return;
}

int32_t Media_NextId() {
    return Media_NewId();
}

void HVMEDIA::AssignId(HVMEDIA* media, int32_t id) {
    if (media) media->mediaId = id;
}

int32_t Media_NewId() {
    MediaPool* global = MediaPool_GetGlobal();
    for (;;) {
        int32_t id = InterlockedExchangeAdd(&g_nextMediaId, 1);
        HVMEDIA* taken = nullptr;
        if (id != 0 && (!global || FAILED(MediaPool_FindMediaById(global, id, &taken)))) return id;
    }
}

void MediaStream_Init(HVMEDIASTREAM* stream) {
    stream->tag = 9;
    stream->type = MEDIASTREAM_UNDESCRIBED;
    stream->media = nullptr;
    stream->index = -1;
    stream->readerIndex = -1;
    stream->serialId = InterlockedIncrement(&g_nextSerial);
    stream->flags = STREAMF_NEW;
    stream->start = stream->length = 0;
    stream->pixelAspect = 1.0;
    stream->frameInfoStale = 1;
}

int MediaStream_KindFromTypeBits(int bits) {
    switch (bits) {
        case 1:
            return MEDIASTREAM_AUDIO;
        case 2:
            return MEDIASTREAM_VIDEO;
        case 4:
            return MEDIASTREAM_KIND4;
        case 8:
            return MEDIASTREAM_CAPTION;
        default:
            return MEDIASTREAM_UNDESCRIBED;
    }
}

int MediaStream_TypeBitsFromKind(int kind) {
    switch (kind) {
        case MEDIASTREAM_AUDIO:
            return 1;
        case MEDIASTREAM_VIDEO:
            return 2;
        case MEDIASTREAM_KIND4:
            return 4;
        case MEDIASTREAM_CAPTION:
            return 8;
        default:
            return 0;
    }
}

HVMEDIA* HVMEDIA::Create(const wchar_t* path) {
    auto* media = static_cast<HVMEDIA*>(HvMem_AllocZ(sizeof(HVMEDIA)));
    if (!media) return nullptr;
    if (FAILED(HvList_CreatePtrList(&media->streams, 4, 4))) {
        HvMem_Free(media);
        return nullptr;
    }
    if (FAILED(
            HvList_CreateExZ(&media->snapList, sizeof(SnapEntry), 0, 16, 0x40000000, nullptr, 0, nullptr))) {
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
    media->objectTag = 8;
    media->timeFormat = 1;
    media->versionMajor = 1;
    media->flags = MEDIAF_CHANGED | MEDIAF_OFFLINE;
    media->thumbnailFrame = -1;
    media->mediaId = Media_NewId();
    if (path) wcsncpy(media->path, path, 583);
    return media;
}

void HVMEDIA::AddRef(HVMEDIA* media) {
    if (media) InterlockedIncrement(&media->objectRefs);
}

void HVMEDIA::Release(HVMEDIA* media) {
    if (!media || InterlockedDecrement(&media->objectRefs) > 0) return;
    ResetPeakState(media, 0, 1);
    for (int i = 0; i < media->streams.nItems; ++i) {
        MediaStream_ReleaseReaders(Media_StreamArray(media)[i]);
        UsedRanges_Destroy(&Media_StreamArray(media)[i]->usedRanges);
        HvMem_Free(Media_StreamArray(media)[i]);
    }
    if (media->reader) media->reader->Release();
    HvList_Destroy(&media->streams);
    HvList_Destroy(&media->snapList);
    HvList_Destroy(&media->oldIds);
    HvList_Destroy(&media->redEyeRegions);
    UsedRanges_Destroy(&media->usedRanges);
    HvList_Destroy(&media->fileIndexes);
    Metadata_Destroy(media->metadata);
    HvMem_Free(media->lastErrorText);
    HvMem_Free(media->title);
    HvMem_Free(media->projectLinkData);
    HvMem_Free(media);
}

void HVMEDIA::SetLastError(HVMEDIA* media, HRESULT code, const wchar_t* text) {
    if (!media) return;
    media->lastError = code;
    if (!text) {
        HvMem_Free(media->lastErrorText);
        media->lastErrorText = nullptr;
        return;
    }
    size_t n = wcslen(text);
    if (!media->lastErrorText || wcslen(media->lastErrorText) < n) {
        HvMem_Free(media->lastErrorText);
        media->lastErrorText = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
        if (!media->lastErrorText) return; // the code stays stored, the text empty
    }
    wmemcpy(media->lastErrorText, text, n + 1);
}

HRESULT HVMEDIA::GetLastError(const HVMEDIA* media, HRESULT* code, wchar_t* buffer, int capacity) {
    if (!media) return E_POINTER;
    if (code) *code = media->lastError;
    if (!buffer) return S_OK;
    if (capacity > 0) buffer[0] = 0;
    if (!media->lastErrorText) return S_OK;
    size_t n = wcslen(media->lastErrorText);
    if (capacity <= 0 || n >= static_cast<size_t>(capacity)) return E_INVALIDARG;
    wmemcpy(buffer, media->lastErrorText, n + 1);
    return S_OK;
}

HVMEDIASTREAM* HVMEDIA::GetStream(const HVMEDIA* media, int index) {
    if (!media || index < 0 || index >= media->streams.nItems) return nullptr;
    return Media_StreamArray(media)[index];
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

void HVMEDIA::SetRating(HVMEDIA* media, const wchar_t* text) {
    if (media) CopyText(media->rating, 255, text);
}

void HVMEDIA::SetFileComment(HVMEDIA* media, const wchar_t* text) {
    if (media) CopyText(media->fileComment, 255, text);
}

void HVMEDIA::SetProjectLinkPath(HVMEDIA* media, const wchar_t* text) {
    if (media) CopyText(media->projectLinkPath, 260, text);
}

HVMEDIASTREAM* HVMEDIA::AddStream(HVMEDIA* media, int type) {
    if (!media) return nullptr;
    auto* stream = static_cast<HVMEDIASTREAM*>(HvMem_AllocZ(sizeof(HVMEDIASTREAM)));
    if (!stream) return nullptr;
    MediaStream_Init(stream);
    stream->type = type;
    stream->media = media;
    // The format block such a record carries: a wave format, or a bitmap header with a 256-entry palette.
    stream->extraSize = type == MEDIASTREAM_AUDIO ? 40 : type == MEDIASTREAM_VIDEO ? 1064 : 0;
    stream->index = CountStreamsOfType(media, type);
    stream->readerIndex = media->streams.nItems;
    if (FAILED(HvList_InsertList(&media->streams, -1, &stream, 1))) {
        HvMem_Free(stream);
        return nullptr;
    }
    return stream;
}

HVMEDIASTREAM* HVMEDIA::FindNthStreamOfType(const HVMEDIA* media, int type, int n) {
    if (!media || n < 0) return nullptr;
    for (int i = 0; i < media->streams.nItems; ++i) {
        HVMEDIASTREAM* stream = Media_StreamArray(media)[i];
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
        if (Media_StreamArray(media)[i]->type == type) ++n;
    return n;
}

int64_t HVMEDIA::GetLength(const HVMEDIA* media) {
    int64_t length = 0;
    if (!media) return 0;
    for (int i = 0; i < media->streams.nItems; ++i) length = std::max(length, Media_StreamArray(media)[i]->length);
    return length;
}

HRESULT HVMEDIA::GetStreamText(HVMEDIA* media, int stream, wchar_t* text, int capacity) {
    if (!media || !text || capacity < 1) return E_INVALIDARG;
    text[0] = 0;
    IHvReadFile* reader = nullptr;
    HRESULT hr = OpenReader(media, &reader);
    if (FAILED(hr)) return hr;
    hr = reader->GetStreamText(text, capacity, stream, 1);
    reader->Release();
    return hr;
}

bool HVMEDIA::IsBusy(const HVMEDIA* media) {
    if (!media) return false;
    for (int i = 0; i < media->streams.nItems; ++i) {
        const HVMEDIASTREAM* s = Media_StreamArray(media)[i];
        if (s->type == MEDIASTREAM_AUDIO && (s->peakTask || (s->flags & STREAMF_PROXY_QUEUED))) return true;
        if (s->type == MEDIASTREAM_VIDEO && (s->flags & STREAMF_PROXY_QUEUED)) return true;
    }
    if ((media->flags & MEDIAF_SUBCLIP) || MetaPath_IsSubclipPath(media->path)) return false;
    // A source is busy while a subclip that reads it is.
    return MediaPool_ForEachSubclipOfSource(
               MediaPool_GetGlobal(), media->path,
               [](HVMEDIA* subclip, void*) { return HVMEDIA::IsBusy(subclip) ? 1 : 0; }, nullptr) != 0;
}

// The timeline's rounding: the nearest frame (the time scaled by 1e-7 first, then by the rate; halves go up),
// back to the frame's start.
int64_t HvTime_RoundToFrame(int64_t time, double fps) {
    if (!(fps > 0)) return time;
    double frames = std::nearbyint(static_cast<double>(time) * 1e-7 * fps + 1.5e-8);
    return static_cast<int64_t>(std::floor(frames * 1e7 / fps + 1e-5));
}

void HVMEDIA::AlignAudioToVideo(HVMEDIA* media) {
    if (!media || (media->flags & MEDIAF_OFFLINE) || !media->reader) return;
    int64_t longest = 0, frame = 0;
    for (int i = 0; i < media->streams.nItems; ++i) {
        HVMEDIASTREAM* s = Media_StreamArray(media)[i];
        if (s->type != MEDIASTREAM_VIDEO || (s->flags & STREAMF_FAILED) || !(s->frameRate > 0)) continue;
        int64_t snapped = HvTime_RoundToFrame(s->length, s->frameRate);
        if (std::llabs(snapped - s->length) <= 20) s->length = snapped;
        longest = std::max(longest, s->length);
        frame = std::max(frame, static_cast<int64_t>(std::floor(1e7 / s->frameRate + 1e-5)));
    }
    if (longest == 0) return;
    for (int i = 0; i < media->streams.nItems; ++i) {
        HVMEDIASTREAM* s = Media_StreamArray(media)[i];
        if (s->type != MEDIASTREAM_AUDIO || (s->flags & STREAMF_FAILED)) continue;
        int rate = s->sampleRate;
        int64_t time =
            rate ? static_cast<int64_t>(static_cast<double>(s->sampleCount) * 1e7 / rate + 0.5) : 0;
        if (time >= longest - 10 * frame && time <= longest + 10 * frame) {
            s->length = longest;
            s->sampleCount = static_cast<int64_t>(static_cast<double>(longest) * 1e-7 * rate + 0.5);
        }
    }
}

HRESULT HVMEDIA::GetFileInfo(HVMEDIA* media, int64_t* value) {
    if (!media || !value) return E_INVALIDARG;
    *value = 0;
    IHvReadFile* reader = nullptr;
    HRESULT hr = OpenReader(media, &reader);
    if (FAILED(hr)) return hr;
    hr = reader->GetFileInfo(value, 8, 1);
    reader->Release();
    if (hr != S_OK) *value = 0;
    return hr;
}

int HVMEDIA::IsReversedSubclip(const HVMEDIA* media) {
    return media && (media->flags & MEDIAF_SUBCLIP) ? media->reversed : 0;
}

void HVMEDIA::AddFileListIndex(HVMEDIA* media, int32_t index) {
    AddFileIndex(media, index); // a list that cannot be made is no failure of the caller's
}

bool HVMEDIA::FindFileListIndex(const HVMEDIA* media, int32_t index) {
    return media && media->fileIndexes.cbItem &&
           HvList_FindItemRange(&media->fileIndexes, &index, 0, -1) >= 0;
}

int HVMEDIA::GetStreamExtraSize(const HVMEDIA* media, const HVMEDIASTREAM* stream) {
    if (!media || !stream || stream->media != media) return 0;
    for (int i = 0; i < media->streams.nItems; ++i)
        if (Media_StreamArray(media)[i] == stream) return stream->extraSize;
    return 0;
}

const HvUMID* HVMEDIA::GetUMID(const HVMEDIA* media) {
    return media && media->umid.size ? &media->umid : nullptr;
}

HRESULT HVMEDIA::SetAudioFormat(HVMEDIA* media, const WAVEFORMATEX* format) {
    if (!media || !format) return E_INVALIDARG;
    if (media->streams.nItems == 0) return E_FAIL;
    HRESULT result = 1;
    for (int i = 0; i < media->streams.nItems; ++i) {
        HVMEDIASTREAM* s = Media_StreamArray(media)[i];
        if (s->type != MEDIASTREAM_AUDIO) continue;
        WAVEFORMATEX& own = s->waveFormat.Format;
        if (own.nSamplesPerSec == format->nSamplesPerSec && own.nAvgBytesPerSec == format->nAvgBytesPerSec &&
            own.nBlockAlign == format->nBlockAlign && own.wBitsPerSample == format->wBitsPerSample)
            continue;
        bool plain = own.wFormatTag == WAVE_FORMAT_PCM || own.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
        size_t bytes = plain ? 16 : 18 + std::min<size_t>(own.cbSize, sizeof(WAVEFORMATEXTENSIBLE) - 18);
        std::memcpy(&own, format, bytes);
        s->channels = own.nChannels;
        s->sampleRate = static_cast<int32_t>(own.nSamplesPerSec);
        s->bitsPerSample = own.wBitsPerSample;
        result = 0;
    }
    return result;
}

tHVLIST* UsedRanges_Create() {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (list && FAILED(HvList_CreateExZ(list, sizeof(UsedRange), 0, 16, 0x40000000, nullptr, 0, nullptr))) {
        HvMem_Free(list);
        list = nullptr;
    }
    return list;
}

void UsedRanges_Destroy(tHVLIST** list) {
    if (!list || !*list) return;
    HvList_Destroy(*list);
    HvMem_Free(*list);
    *list = nullptr;
}

bool MetaPath_IsSubclipPath(const wchar_t* path) {
    return path && wcsncmp(path, L"META:\\SubClip\\", 14) == 0;
}

bool MetaPath_GetSubclipSource(const wchar_t* path, int index, wchar_t* out, int room) {
    if (!out || room < 1) return false;
    out[0] = 0;
    MetaPathInfo info;
    if (!MetaPath_IsSubclipPath(path) || FAILED(MetaPath_Parse(path, &info)) || info.kind != METAPATH_SUBCLIP)
        return false;
    // The sources are separated by "|", which no file path holds.
    const wchar_t* begin = info.name;
    const wchar_t* end = begin + wcslen(begin);
    for (int i = 0; i < index; ++i) {
        const wchar_t* bar = std::find(begin, end, L'|');
        if (bar == end) return false;
        begin = bar + 1;
    }
    const wchar_t* stop = std::find(begin, end, L'|');
    int n = static_cast<int>(stop - begin);
    if (n == 0 || n >= room) return false;
    wmemcpy(out, begin, n);
    out[n] = 0;
    return true;
}
