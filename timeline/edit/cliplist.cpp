#include "timeline/edit/cliplist.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/envelopeio.h"
#include "project/persist/stream_text.h"
#include "project/eventio.h"
#include "project/eventprops.h"
#include "project/projectaccess.h"
#include "project/takes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr HRESULT kShortRead = static_cast<HRESULT>(0x8004E008);

// Exact reads and writes: HV_E_READ (0x8004E008) and HV_E_WRITE (0x8004E009) for short transfers.
HRESULT WriteExact(IStream* stream, const void* data, ULONG size) {
    return IStream_WriteExact(stream, data, size);
}

HRESULT ReadExact(IStream* stream, void* data, ULONG size) {
    return IStream_ReadExact(stream, data, size);
}

ULARGE_INTEGER Tell(IStream* stream) {
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER at = {};
    stream->Seek(zero, STREAM_SEEK_CUR, &at);
    return at;
}

void SeekTo(IStream* stream, ULARGE_INTEGER at) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(at.QuadPart);
    stream->Seek(to, STREAM_SEEK_SET, nullptr);
}

void ReleaseTake(ClipTake& take) {
    if (take.media && take.pool) MediaPool_ReleaseMedia(take.pool, take.media, 0, nullptr, 1);
    HvMem_Free(take.name);
    take = {};
}

HRESULT WritePiece(const ClipPiece* piece, IStream* stream) {
    const ULARGE_INTEGER at = Tell(stream);
    ClipPieceRecord r = piece->r;
    r.nameBytes = piece->name && piece->name[0] ? static_cast<int32_t>((lstrlenW(piece->name) + 1) * 2) : 0;
    HRESULT hr = WriteExact(stream, &r, sizeof r);
    if (SUCCEEDED(hr) && r.nameBytes) hr = WriteExact(stream, piece->name, static_cast<ULONG>(r.nameBytes));
    if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Write(&piece->envelopes, stream, 1);
    for (int i = 0; SUCCEEDED(hr) && i < r.takeCount; ++i) {
        const ClipTake& t = piece->takes[i];
        HVTAKE take = {};
        take.tag = HVTAKE_KIND;
        take.offset = t.offset;
        take.length = t.length;
        take.media = t.media;
        take.streamIndex = t.streamIndex;
        take.channelFirst = t.channelFirst;
        take.channelCount = t.channelCount;
        take.name = t.name;
        hr = Take_Write(&take, stream, 1);
    }
    if (SUCCEEDED(hr)) {
        if (r.mediaType == 2) {
            HVEVENTAUDIOPART audio = piece->audio;
            hr = EventAudio_Write(&audio, stream, 0);
        } else if (r.mediaType == 3) {
            HVEVENTVIDEOPART video = piece->video;
            hr = EventVideo_Write(&video, stream, 0);
        }
    }
    if (FAILED(hr)) SeekTo(stream, at);
    return hr;
}

HRESULT ReadPiece(HVPROJECT* project, tHVLIST* list, IStream* stream) {
    ClipPieceRecord r = {};
    HRESULT hr = ReadExact(stream, &r, sizeof r);
    if (FAILED(hr)) return kShortRead;
    if (r.kind != CLIP_EVENTPIECE && r.kind != CLIP_ENVELOPEPIECE) return kShortRead;
    if (r.takeCount < 0 || r.takeCount > 4096 || r.nameBytes < 0 || r.nameBytes > 1 << 20) return kShortRead;
    wchar_t* name = nullptr;
    if (r.nameBytes) {
        const int chars = r.nameBytes / 2;
        name = static_cast<wchar_t*>(HvMem_AllocZ((chars + 1) * sizeof(wchar_t)));
        if (!name) return E_OUTOFMEMORY;
        hr = ReadExact(stream, name, static_cast<ULONG>(chars * 2));
        if (SUCCEEDED(hr) && (r.nameBytes & 1)) {
            char skip;
            hr = ReadExact(stream, &skip, 1);
        }
        name[chars > 0 ? chars - 1 : 0] = 0;
        if (FAILED(hr)) {
            HvMem_Free(name);
            return hr;
        }
    }
    ClipPiece* piece = ClipPiece_New(r.takeCount, nullptr);
    if (!piece) {
        HvMem_Free(name);
        return E_OUTOFMEMORY;
    }
    piece->r = r;
    piece->r.takeCount = 0;
    piece->name = name;
    hr = HvEnvelopeSet_Read(stream, 1, project, &piece->envelopes, nullptr);
    for (int i = 0; SUCCEEDED(hr) && i < r.takeCount; ++i) {
        HVTAKE* take = nullptr;
        hr = Take_ReadRecord(stream, project, project ? 0 : 1, &take);
        if (hr == HV_E_NOTFOUND && i > 0) {
            hr = S_OK;
            break;
        }
        if (FAILED(hr) || !take) break;
        ClipTake& t = piece->takes[piece->r.takeCount++];
        t.offset = take->offset;
        t.length = take->length;
        t.media = take->media;
        t.pool = project ? Project_GetMediaPool(project) : MediaPool_GetGlobal();
        t.streamIndex = take->streamIndex;
        t.channelFirst = take->channelFirst;
        t.channelCount = take->channelCount;
        if (take->name) {
            const int n = lstrlenW(take->name);
            t.name = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
            if (t.name) std::memcpy(t.name, take->name, n * sizeof(wchar_t));
        }
        if (!take->nameInline) HvMem_Free(take->name);
        HvMem_Free(take);
    }
    if (SUCCEEDED(hr)) {
        if (r.mediaType == 2) {
            std::memset(&piece->audio, 0, sizeof piece->audio);
            hr = EventAudio_Read(stream, 0, &piece->audio, nullptr);
        } else if (r.mediaType == 3) {
            std::memset(&piece->video, 0, sizeof piece->video);
            hr = EventVideo_Read(stream, 0, &piece->video, nullptr);
        }
    }
    if (SUCCEEDED(hr)) hr = ClipList_Append(list, piece);
    if (FAILED(hr)) ClipPiece_Free(piece);
    return hr;
}

HRESULT WriteMediaRecord(const ClipMediaRecord* m, IStream* stream) {
    struct {
        int32_t kind;
        uint32_t flags;
        double frameRate;
        wchar_t path[260];
    } r = {};
    static_assert(sizeof r == 536, "the media record's stream form is 536 bytes");
    r.kind = CLIP_MEDIARECORD;
    r.flags = m->flags & ~2u; // the duplicated media's own record does not travel in this build
    r.frameRate = m->frameRate;
    std::memcpy(r.path, m->path, sizeof r.path);
    return WriteExact(stream, &r, sizeof r);
}

HRESULT ReadMediaRecord(tHVLIST* list, IStream* stream) {
    struct {
        int32_t kind;
        uint32_t flags;
        double frameRate;
        wchar_t path[260];
    } r = {};
    HRESULT hr = ReadExact(stream, &r, sizeof r);
    if (FAILED(hr)) return hr;
    if (r.kind != CLIP_MEDIARECORD) return E_UNEXPECTED;
    if (r.flags & 2) return E_NOTIMPL; // a duplicated media's project record: not readable in this build
    auto* m = static_cast<ClipMediaRecord*>(HvMem_AllocZ(sizeof(ClipMediaRecord)));
    if (!m) return E_OUTOFMEMORY;
    m->kind = CLIP_MEDIARECORD;
    m->flags = r.flags;
    m->frameRate = r.frameRate;
    std::memcpy(m->path, r.path, sizeof r.path);
    m->path[259] = 0;
    hr = ClipList_Append(list, m);
    if (FAILED(hr)) HvMem_Free(m);
    return hr;
}

int ComparePieces(void*, const void* a, const void* b) {
    const void* x = *static_cast<void* const*>(a);
    const void* y = *static_cast<void* const*>(b);
    const int kx = ClipItem_Kind(x), ky = ClipItem_Kind(y);
    const bool px = kx == CLIP_EVENTPIECE || kx == CLIP_ENVELOPEPIECE;
    const bool py = ky == CLIP_EVENTPIECE || ky == CLIP_ENVELOPEPIECE;
    if (!px || !py) {
        if (kx != ky) return kx < ky ? -1 : 1;
        return 1;
    }
    const int sx = static_cast<const ClipPiece*>(x)->r.sourceTrack, sy = static_cast<const ClipPiece*>(y)->r.sourceTrack;
    return sx < sy ? -1 : sx > sy ? 1 : 0;
}

} // namespace

UINT ClipList_DataFormat() {
    static UINT format = RegisterClipboardFormatW(CLIP_DATA_FORMAT);
    return format;
}

UINT ClipList_MetaDataFormat() {
    static UINT format = RegisterClipboardFormatW(CLIP_METADATA_FORMAT);
    return format;
}

void* ClipList_Item(const tHVLIST* list, int index) {
    return *static_cast<void**>(HvList_GetItem(list, index));
}

int ClipList_Count(const tHVLIST* list) {
    return list && list->cbItem ? list->nItems : 0;
}

HRESULT ClipList_Append(tHVLIST* list, void* item) {
    return HvList_InsertList(list, -1, &item, 1);
}

ClipPiece* ClipPiece_New(int takeCount, const wchar_t* name) {
    auto* piece = static_cast<ClipPiece*>(HvMem_AllocZ(sizeof(ClipPiece)));
    if (!piece) return nullptr;
    piece->takes = static_cast<ClipTake*>(HvMem_AllocZ(sizeof(ClipTake) * std::max(1, takeCount)));
    if (!piece->takes) {
        HvMem_Free(piece);
        return nullptr;
    }
    HvEnvelopeSet_Init(&piece->envelopes, nullptr);
    if (name && name[0]) {
        const int n = lstrlenW(name);
        piece->name = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
        if (piece->name) std::memcpy(piece->name, name, n * sizeof(wchar_t));
    }
    return piece;
}

void ClipPiece_Free(ClipPiece* piece) {
    if (!piece) return;
    for (int i = 0; i < piece->r.takeCount; ++i) ReleaseTake(piece->takes[i]);
    HvMem_Free(piece->takes);
    HvMem_Free(piece->name);
    HvEnvelopeSet_RemoveAll(&piece->envelopes);
    HvEnvelopeSet_RemoveAll(&piece->video.transitionIn);
    HvEnvelopeSet_RemoveAll(&piece->video.transitionOut);
    HvMem_Free(piece);
}

void ClipList_Free(tHVLIST* list) {
    if (!list || !list->cbItem) return;
    for (int i = 0; i < list->nItems; ++i) {
        void* item = ClipList_Item(list, i);
        const int kind = ClipItem_Kind(item);
        if (kind == CLIP_EVENTPIECE || kind == CLIP_ENVELOPEPIECE)
            ClipPiece_Free(static_cast<ClipPiece*>(item));
        else
            HvMem_Free(item);
    }
    HvList_DeleteList(list, 0, list->nItems, 0);
}

const ClipHeader* ClipList_GetSummary(const tHVLIST* list, int64_t* start, int* lowestTrack, int64_t* length,
                                      int* trackSpan, int* dominantKind) {
    const int count = ClipList_Count(list);
    if (count && ClipItem_Kind(ClipList_Item(list, 0)) == CLIP_HEADER) {
        const auto* h = static_cast<const ClipHeader*>(ClipList_Item(list, 0));
        if (start) *start = h->start;
        if (lowestTrack) *lowestTrack = h->lowestSourceTrack;
        if (length) *length = h->length;
        if (trackSpan) *trackSpan = h->trackSpan;
        if (dominantKind) *dominantKind = h->dominantKind;
        return h;
    }
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    int lowT = INT32_MAX, highT = INT32_MIN, events = 0, envelopes = 0;
    for (int i = 0; i < count; ++i) {
        const void* item = ClipList_Item(list, i);
        const int kind = ClipItem_Kind(item);
        if (kind != CLIP_EVENTPIECE && kind != CLIP_ENVELOPEPIECE) continue;
        const auto* p = static_cast<const ClipPiece*>(item);
        lo = std::min(lo, p->r.start);
        hi = std::max(hi, p->r.start + p->r.length);
        lowT = std::min(lowT, p->r.sourceTrack);
        highT = std::max(highT, p->r.sourceTrack);
        (kind == CLIP_EVENTPIECE ? events : envelopes)++;
    }
    if (events + envelopes == 0) lo = hi = 0, lowT = highT = 0;
    if (start) *start = std::min(lo, hi);
    if (lowestTrack) *lowestTrack = std::min(lowT, highT);
    if (length) *length = std::max<int64_t>(0, hi - lo);
    if (trackSpan) *trackSpan = std::max(0, highT - lowT + 1);
    if (dominantKind) *dominantKind = (envelopes == 1 && events == 0) ? CLIP_ENVELOPEPIECE : CLIP_EVENTPIECE;
    return nullptr;
}

HRESULT ClipList_AddHeader(tHVLIST* list, int useRange, int64_t start, int64_t length) {
    auto* h = static_cast<ClipHeader*>(HvMem_AllocZ(sizeof(ClipHeader)));
    if (!h) return E_OUTOFMEMORY;
    int64_t s, l;
    int lowest, span, dominant;
    ClipList_GetSummary(list, &s, &lowest, &l, &span, &dominant);
    h->kind = CLIP_HEADER;
    h->dominantKind = dominant;
    h->itemCount = ClipList_Count(list);
    h->lowestSourceTrack = lowest;
    h->trackSpan = span;
    h->start = useRange ? start : s;
    h->length = useRange ? length : l;
    h->one0 = 1;
    h->one1 = 1;
    HRESULT hr = HvList_InsertList(list, 0, &h, 1);
    if (FAILED(hr)) HvMem_Free(h);
    return hr;
}

void ClipList_Sort(tHVLIST* list) {
    if (ClipList_Count(list) > 1) HvList_Sort(list, ComparePieces, nullptr);
}

HRESULT ClipList_Write(const tHVLIST* list, IStream* stream) {
    const int count = ClipList_Count(list);
    if (count == 0) return E_FAIL;
    for (int i = 0; i < count; ++i) {
        const void* item = ClipList_Item(list, i);
        HRESULT hr;
        switch (ClipItem_Kind(item)) {
            case CLIP_HEADER:
                hr = WriteExact(stream, item, sizeof(ClipHeader));
                break;
            case CLIP_EVENTPIECE:
            case CLIP_ENVELOPEPIECE:
                hr = WritePiece(static_cast<const ClipPiece*>(item), stream);
                break;
            case CLIP_MEDIARECORD:
                hr = WriteMediaRecord(static_cast<const ClipMediaRecord*>(item), stream);
                break;
            default:
                hr = E_FAIL;
                break;
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT ClipList_Read(HVPROJECT* project, tHVLIST* list, IStream* stream) {
    const ULARGE_INTEGER at = Tell(stream);
    ClipHeader header = {};
    if (FAILED(ReadExact(stream, &header, sizeof header))) return E_FAIL;
    if (header.kind != CLIP_HEADER) {
        SeekTo(stream, at);
        return S_OK;
    }
    auto* h = static_cast<ClipHeader*>(HvMem_AllocZ(sizeof(ClipHeader)));
    if (!h) return E_OUTOFMEMORY;
    *h = header;
    HRESULT hr = ClipList_Append(list, h);
    if (FAILED(hr)) {
        HvMem_Free(h);
        return hr;
    }
    for (int i = 0; SUCCEEDED(hr) && i < header.itemCount; ++i) {
        int32_t kind = 0;
        const ULARGE_INTEGER before = Tell(stream);
        hr = ReadExact(stream, &kind, sizeof kind);
        if (FAILED(hr)) break;
        SeekTo(stream, before);
        hr = kind == CLIP_MEDIARECORD ? ReadMediaRecord(list, stream) : ReadPiece(project, list, stream);
        if (hr == 1) {
            hr = S_OK;
            break;
        }
    }
    if (FAILED(hr)) ClipList_Free(list);
    return hr;
}

void ClipList_BuildMetaData(const tHVLIST* list, ClipMetaData* out) {
    *out = {};
    out->processId = static_cast<int32_t>(GetCurrentProcessId());
    const int count = ClipList_Count(list);
    out->itemCount = count;
    int lastKind = -1;
    for (int i = 0; i < count; ++i) {
        const void* item = ClipList_Item(list, i);
        const int kind = ClipItem_Kind(item);
        if (kind != lastKind) {
            if (out->runCount < 8) out->runKinds[out->runCount++] = kind;
            lastKind = kind;
        }
        if (kind == CLIP_EVENTPIECE) {
            if (static_cast<const ClipPiece*>(item)->r.mediaType == 3)
                ++out->videoPieces;
            else
                ++out->audioPieces;
        }
    }
}
