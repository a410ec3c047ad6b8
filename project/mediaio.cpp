#include "project/mediaio.h"

#include "hvcore/hverror.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/metadata.h"
#include "project/objectio.h"
#include "project/persist/stream_text.h"
#include "project/project.h"
#include "project/recordservices.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

namespace {

constexpr uint32_t kMediaSizes[] = {24, 40, 48, 56, 64, 72, 80, sizeof(HVMEDIARECORD)};
constexpr uint32_t kStreamSizes[] = {56, 64, 72, 80, sizeof(HVMEDIASTREAMRECORD)};
constexpr int kPathRoom = 520;
constexpr int kCommentRoom = 256;
constexpr int kTapeRoom = 261;
constexpr int kDisplayRoom = 260;
// A media has a handful of streams of a type; a stored per-type index beyond this is damage.
constexpr int32_t kMaxTypeIndex = 1023;
constexpr uint32_t kRegionSize = 16;
constexpr uint32_t kUmidPayload = 72;
// The low bit of MEDIAF_IMAGESEQ alone decides that the frame rate counts as set.
constexpr uint32_t kSequenceBit = 0x800;
static_assert((MEDIAF_IMAGESEQ & kSequenceBit) != 0, "the sequence bit is part of the image-sequence flags");

// The older media record forms, mapped onto the current layout.
HVMEDIARECORD MapOlder(const uint8_t* raw, uint32_t size) {
    auto i32 = [raw](size_t offset) {
        int32_t v;
        std::memcpy(&v, raw + offset, 4);
        return v;
    };
    HVMEDIARECORD r{};
    r.size = static_cast<int32_t>(size);
    std::memcpy(&r.valueA, raw + 8, 8);
    r.wordC = 1;
    switch (size) {
        case 24:
            r.wordE = 1;
            r.pathBytes = i32(16);
            break;
        case 40:
            r.flag9 = i32(4);
            r.pathBytes = i32(16);
            r.commentBytes = i32(20);
            r.wordF = i32(24);
            r.fxCount = i32(28);
            r.streamCount = i32(32);
            r.mediaId = i32(36);
            break;
        case 48:
            r.flag9 = i32(4);
            r.wordE = i32(16);
            r.pathBytes = i32(20);
            r.commentBytes = i32(24);
            r.wordF = i32(28);
            r.fxCount = i32(32);
            r.streamCount = i32(36);
            r.mediaId = i32(40);
            break;
        default: // 56
            r.flag9 = i32(4);
            r.wordE = i32(16);
            r.pathBytes = i32(20);
            r.commentBytes = i32(24);
            r.tapeNameBytes = i32(28);
            r.wordF = i32(32);
            r.fxCount = i32(36);
            r.streamCount = i32(40);
            r.mediaId = i32(44);
            r.regionCount = i32(48);
            break;
    }
    return r;
}

// Only the stored path is tried: a relative one resolves against the program's folder.
void ResolveStoredPath(wchar_t* path) {
    bool absolute = (path[0] && path[1] == L':') || path[0] == L'\\' || path[0] == L'/';
    if (!path[0] || absolute || MetaPath_IsMetaPath(path)) return;
    wchar_t folder[MAX_PATH];
    if (FAILED(HvGetModuleFileName(nullptr, folder, MAX_PATH))) return;
    wchar_t* slash = wcsrchr(folder, L'\\');
    if (!slash) return;
    slash[1] = 0;
    std::wstring combined = std::wstring(folder) + path;
    if (combined.size() >= static_cast<size_t>(kPathRoom)) return;
    wcscpy(path, combined.c_str());
}

int PseudoKind(const wchar_t* path) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    return MetaPath_IsMetaPath(path) && services.pseudoKind ? services.pseudoKind(path) : 0;
}

HVMEDIASTREAM* StreamAt(const HVMEDIA* media, int i) {
    return reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
}

void TakeVideoFields(HVMEDIASTREAM* s, const HVMEDIASTREAMRECORD& r) {
    s->videoWordA = r.wordA;
    s->videoWordB = r.wordB;
    s->videoValueC = r.valueC;
    s->videoValueD = r.valueD;
    s->videoValueE = r.valueE;
    s->pixelAspect = r.pixelAspect;
}

void TakeVideoLook(HVMEDIASTREAM* s, const HVMEDIASTREAMRECORD& r) {
    s->orientation = r.rotation;
    s->videoValueF = r.valueF;
    std::memcpy(s->colorSpace, r.colorSpace, sizeof s->colorSpace);
    s->colorSpace[sizeof s->colorSpace - 1] = 0;
}

void SetFlag(uint32_t* flags, uint32_t bit, bool on) {
    *flags = on ? *flags | bit : *flags & ~bit;
}

HRESULT WriteStream(const HVMEDIASTREAM* s, IStream* stream) {
    HVMEDIASTREAMRECORD r{};
    r.size = sizeof r;
    r.type = s->type;
    r.typeIndex = s->index;
    r.flag7 = (s->flags & STREAMF_NEW) ? 1 : 0;
    r.flag4 = (s->flags & STREAMF_PROXY_CANCELLED) ? 1 : 0;
    if (s->type == 3) {
        r.wordA = s->videoWordA;
        r.wordB = s->videoWordB;
        r.valueC = s->videoValueC;
        r.valueD = s->videoValueD;
        r.pixelAspect = s->pixelAspect;
        r.rotation = s->orientation;
        r.valueF = s->videoValueF;
        std::memcpy(r.colorSpace, s->colorSpace, 63);
    }
    return IStream_WriteExact(stream, &r, sizeof r);
}

// Streams of files whose layout changed between versions of their reader: two streams, stereo audio and
// high-definition video. Their stored properties are dropped without a word.
bool IsKnownLayoutChange(const HVMEDIA* media) {
    if (media->streams.nItems != 2) return false;
    const HVMEDIASTREAM* audio = HVMEDIA::FindStreamOfType(media, 2);
    const HVMEDIASTREAM* video = HVMEDIA::FindStreamOfType(media, 3);
    return audio && video && audio->channels == 2 && (video->height == 720 || video->height == 1080);
}

HRESULT ReadStream(IStream* stream, HVMEDIA* media, uint32_t takeAll, int32_t takeFlag4) {
    uint32_t size = IStream_PeekUInt32(stream);
    if (!Record_IsListedSize(size, kStreamSizes, std::size(kStreamSizes))) return HV_E_RECORDSIZE;
    HVMEDIASTREAMRECORD r{};
    HRESULT hr = S_OK;
    if (size == sizeof(HVMEDIASTREAMRECORD56)) {
        HVMEDIASTREAMRECORD56 old{};
        hr = IStream_ReadExact(stream, &old, sizeof old);
        r.type = old.type;
        r.typeIndex = old.typeIndex;
        r.flag7 = old.flag7;
        r.wordA = old.wordA;
        r.wordB = old.wordB;
        r.valueC = old.valueC;
        r.valueD = old.valueD;
        r.valueE = old.valueE;
        r.pixelAspect = old.pixelAspect;
    } else {
        hr = IStream_ReadExact(stream, &r, size);
    }
    if (FAILED(hr)) return hr;
    if (r.typeIndex < 0 || r.typeIndex > kMaxTypeIndex) return HV_E_READ;

    if (media->flags & MEDIAF_OFFLINE) {
        // An offline media has no reader to describe its streams: the stored ones are made for it.
        HVMEDIASTREAM* s = HVMEDIA::FindNthStreamOfType(media, r.type, r.typeIndex);
        while (!s) {
            HVMEDIASTREAM* added = HVMEDIA::AddStream(media, r.type);
            if (!added) return E_OUTOFMEMORY;
            if (added->index == r.typeIndex) s = added;
        }
        SetFlag(&s->flags, STREAMF_NEW, r.flag7 != 0);
        if (r.type == 3) {
            TakeVideoFields(s, r);
            TakeVideoLook(s, r);
        }
        media->flags |= MEDIAF_STREAMS_CHANGED;
        return S_OK;
    }
    if (HVMEDIASTREAM* s = HVMEDIA::FindNthStreamOfType(media, r.type, r.typeIndex)) {
        if (takeFlag4) SetFlag(&s->flags, STREAMF_PROXY_CANCELLED, r.flag4 != 0);
        if (s->type == 3) TakeVideoLook(s, r);
        if (takeAll || r.flag7 == 0) {
            SetFlag(&s->flags, STREAMF_NEW, r.flag7 != 0);
            if (s->type == 3) TakeVideoFields(s, r);
            media->flags |= MEDIAF_STREAMS_CHANGED;
        }
        return S_OK;
    }
    if (IsKnownLayoutChange(media)) return S_OK;
    wchar_t format[512];
    Project_LoadString(IDS_STREAMS_UNMATCHED, format, 512);
    HvErrorHandler_DetailsAddString(HV_E_DETAIL, format, media->path);
    return HV_S_UNMATCHED;
}

HRESULT WriteUmid(const HVMEDIA* media, IStream* stream) {
    uint8_t payload[kUmidPayload] = {};
    int32_t size = static_cast<int32_t>(kUmidPayload);
    int32_t type = media->umid.size == 32 ? 1 : 2;
    std::memcpy(payload, &size, 4);
    std::memcpy(payload + 4, &type, 4);
    std::memcpy(payload + 8, media->umid.data, std::min<size_t>(media->umid.size, 64));
    GenericMetadataContainer* one = Metadata_Create();
    if (!one) return E_OUTOFMEMORY;
    HRESULT hr = Metadata_SetItem(one, kUmidItem, kUmidPayload, payload);
    if (SUCCEEDED(hr)) hr = Metadata_WriteItems(one, stream, 0);
    Metadata_Destroy(one);
    return hr;
}

// A UMID item read back goes to the media's UMID, where the writer took it from.
void TakeUmid(HVMEDIA* media) {
    uint8_t payload[kUmidPayload] = {};
    uint32_t room = kUmidPayload, size = 0;
    if (FAILED(Metadata_GetItem(media->metadata, kUmidItem, &room, payload, &size)) || size < 8) return;
    int32_t type = 0;
    std::memcpy(&type, payload + 4, 4);
    media->umid.size = type == 1 ? 32 : 64;
    std::memcpy(media->umid.data, payload + 8, 64);
    Metadata_SetItem(media->metadata, kUmidItem, 0, nullptr);
}

void AdoptStabilization(HVMEDIA* media) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    uint32_t size = 0;
    if (!services.adoptStabilization ||
        FAILED(Metadata_GetItem(media->metadata, kStabilizationItem, nullptr, nullptr, &size)) || size == 0)
        return;
    auto* data = static_cast<uint8_t*>(HvMem_AllocZ(size));
    if (!data) return;
    uint32_t room = size;
    if (SUCCEEDED(Metadata_GetItem(media->metadata, kStabilizationItem, &room, data, &size)) &&
        SUCCEEDED(services.adoptStabilization(media, data, size)))
        Metadata_SetItem(media->metadata, kStabilizationItem, 0, nullptr);
    HvMem_Free(data);
}

// Reads everything after the header onto the media. The result is S_OK, HV_S_UNMATCHED or a failure.
HRESULT ReadBody(IStream* stream, HVMEDIA* media, const HVMEDIARECORD& r, uint32_t size, uint32_t takeAll,
                 int32_t takeFlag4) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (media->fxChain && services.chainRemoveAll) services.chainRemoveAll(media->fxChain);
    HRESULT hr = S_OK;
    if (PseudoKind(media->path) == 1 || PseudoKind(media->path) == 2) {
        if (!services.pseudoRead) return E_NOTIMPL;
        hr = services.pseudoRead(media, stream);
        if (FAILED(hr)) return hr;
        media->flags |= MEDIAF_STREAMS_CHANGED;
    }
    HRESULT remark = S_OK;
    for (int32_t i = 0; i < r.streamCount; ++i) {
        hr = ReadStream(stream, media, takeAll, takeFlag4);
        if (FAILED(hr)) return hr;
        if (hr == HV_S_UNMATCHED) remark = hr;
    }
    if (size != 24) media->wordF = r.wordF;
    hr =
        FxChain_ReadEntries(stream, r.fxCount, 1, &media->fxChain, media, HVFXOWNER_MEDIA, IDS_FXLABEL_MEDIA);
    if (FAILED(hr)) return hr;
    if (size == 56 || size > 64) {
        HvList_DeleteList(&media->redEyeRegions, 0, -1, 0);
        uint8_t region[kRegionSize];
        for (int32_t i = 0; i < r.regionCount; ++i) {
            if (FAILED(IStream_ReadExact(stream, region, kRegionSize)) ||
                FAILED(HvList_InsertList(&media->redEyeRegions, -1, region, 1))) {
                // A region that cannot be read is left out; a cut record has no more of them.
                wchar_t label[128];
                Project_LoadString(IDS_REDEYE, label, 128);
                HvErrorHandler_DetailsAddString(HV_E_DETAIL, L"%s", label);
                break;
            }
        }
    }
    if (size > 72) {
        Metadata_Clear(media->metadata);
        hr = r.metadataCount > 0 ? Metadata_ReadItems(media->metadata, stream, r.metadataCount) : S_OK;
        if (FAILED(hr)) {
            Metadata_Clear(media->metadata);
            return hr;
        }
        TakeUmid(media);
    }
    AdoptStabilization(media);
    return remark;
}

} // namespace

HRESULT HVMEDIA::WriteProjectRecord(HVMEDIA* media, IStream* stream, const wchar_t* replacementPath,
                                    int newId) {
    if (!media) return E_POINTER;
    const wchar_t* path = replacementPath ? replacementPath : media->path;
    HVMEDIARECORD r{};
    r.size = sizeof r;
    r.flag9 = (media->flags & MEDIAF_TC_OVERRIDE) ? 1 : 0;
    r.valueA = media->valueA;
    r.valueB = media->valueB;
    r.wordC = media->wordC;
    r.wordD = media->wordD;
    r.wordE = media->wordE;
    r.pathBytes = static_cast<int32_t>(Text_ByteSize(path));
    r.commentBytes = static_cast<int32_t>(Text_ByteSize(media->comment));
    r.tapeNameBytes = static_cast<int32_t>(Text_ByteSize(media->tapeName));
    r.wordF = media->wordF;
    r.fxCount = FxChain_GetCount(media->fxChain);
    r.streamCount = media->streams.nItems;
    r.mediaId = replacementPath && newId ? Media_NewId() : media->mediaId;
    r.displayNameBytes = static_cast<int32_t>(Text_ByteSize(media->displayName));
    r.regionCount = media->redEyeRegions.nItems;
    bool umid = media->umid.size > 0;
    r.metadataCount = Metadata_GetCount(media->metadata) + (umid ? 1 : 0);
    HRESULT hr = IStream_WriteExact(stream, &r, sizeof r);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, path, r.pathBytes);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, media->comment, r.commentBytes);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, media->tapeName, r.tapeNameBytes);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, media->displayName, r.displayNameBytes);
    int pseudo = PseudoKind(path);
    if (SUCCEEDED(hr) && (pseudo == 1 || pseudo == 2)) {
        const HVRECORDSERVICES& services = Project_RecordServices();
        hr = services.pseudoWrite ? services.pseudoWrite(media, stream) : E_NOTIMPL;
    }
    for (int i = 0; i < media->streams.nItems && SUCCEEDED(hr); ++i)
        hr = WriteStream(StreamAt(media, i), stream);
    if (SUCCEEDED(hr) && r.fxCount > 0)
        hr = Project_RecordServices().chainWriteAll(media->fxChain, stream, 1);
    if (SUCCEEDED(hr) && r.regionCount > 0)
        hr = IStream_WriteExact(stream, media->redEyeRegions.pItems,
                                static_cast<uint32_t>(r.regionCount) * kRegionSize);
    if (SUCCEEDED(hr) && umid) hr = WriteUmid(media, stream);
    if (SUCCEEDED(hr)) hr = Metadata_WriteItems(media->metadata, stream, 0);
    return hr;
}

HRESULT HVMEDIA::ReadProjectRecord(IStream* stream, MediaPool* pool, HVMEDIA** out, uint32_t takeAll,
                                   int32_t takeFlag4, int32_t openFlags) {
    if (!out) return E_POINTER;
    *out = nullptr;
    uint32_t size = IStream_PeekUInt32(stream);
    if (!Record_IsListedSize(size, kMediaSizes, std::size(kMediaSizes))) return HV_E_RECORDSIZE;
    uint8_t raw[sizeof(HVMEDIARECORD)] = {};
    HRESULT hr = IStream_ReadExact(stream, raw, size);
    if (FAILED(hr)) return hr;
    HVMEDIARECORD r{};
    if (size >= 64) {
        std::memcpy(&r, raw, sizeof r);
    } else {
        r = MapOlder(raw, size);
    }

    wchar_t path[kPathRoom] = {};
    wchar_t comment[kCommentRoom] = {};
    wchar_t tapeName[kTapeRoom] = {};
    wchar_t displayName[kDisplayRoom] = {};
    hr = Stream_ReadTextBounded(stream, path, kPathRoom, static_cast<uint32_t>(r.pathBytes));
    if (SUCCEEDED(hr))
        hr = Stream_ReadTextBounded(stream, comment, kCommentRoom, static_cast<uint32_t>(r.commentBytes));
    if (SUCCEEDED(hr))
        hr = Stream_ReadText(stream, tapeName, kTapeRoom, static_cast<uint32_t>(r.tapeNameBytes));
    if (SUCCEEDED(hr))
        hr = Stream_ReadText(stream, displayName, kDisplayRoom, static_cast<uint32_t>(r.displayNameBytes));
    if (FAILED(hr)) return hr;
    if (!path[0]) return HV_E_READ;
    ResolveStoredPath(path);

    HVMEDIA* media = nullptr;
    if (pool) MediaPool_FindByPath(pool, path, &media);
    bool added = false;
    if (media) {
        HVMEDIA::AddRef(media);
    } else {
        // A media that cannot be opened still loads, offline, with its stored properties.
        HRESULT opened = HVMEDIA::Create(path, nullptr, &media, pool, 0);
        if (!media) return FAILED(opened) ? opened : E_FAIL;
        if (FAILED(opened) && opened != HV_E_NOTFOUND && opened != HV_E_OPENFILE &&
            opened != HV_E_MEDIA_OPEN) {
            HVMEDIA::Release(media);
            return opened;
        }
        if (pool) {
            hr = MediaPool_InsertMedia(pool, media);
            if (FAILED(hr)) {
                HVMEDIA::Release(media);
                return hr;
            }
            added = true;
        }
    }

    if (size != 24) {
        HVMEDIA* holder = nullptr;
        if (r.mediaId != media->mediaId &&
            (!pool || FAILED(MediaPool_FindMediaById(pool, r.mediaId, &holder))))
            media->mediaId = r.mediaId;
        Media_RaiseIdCounter(r.mediaId);
    }
    media->flags = (media->flags & ~MEDIAF_RELOCATED) | MEDIAF_CHANGED;
    HVMEDIA::SetComment(media, r.commentBytes ? comment : nullptr);
    HVMEDIA::SetTapeName(media, tapeName);
    HVMEDIA::SetDisplayName(media, displayName);
    if (size != 24) {
        SetFlag(&media->flags, MEDIAF_TC_OVERRIDE, r.flag9 != 0);
        media->valueA = r.valueA;
        media->valueB = r.valueB;
        media->wordC = r.wordC;
        media->wordD = r.wordD;
        if (size != 40) media->wordE = r.wordE;
    }

    hr = ReadBody(stream, media, r, size, takeAll, takeFlag4);
    if (FAILED(hr)) {
        if (added) MediaPool_RemoveByPath(pool, media->path);
        HVMEDIA::Release(media);
        return hr;
    }
    if (media->flags & kSequenceBit) media->flags |= MEDIAF_RATE_SET;
    // A pool holds the media and the caller gets it without a reference of its own; without a pool the
    // caller's is the one reference.
    if (pool) HVMEDIA::Release(media);
    *out = media;
    if (media->flags & MEDIAF_OFFLINE) return HV_S_OFFLINE;
    return hr;
}
