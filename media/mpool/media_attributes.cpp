// The attributes a media reads from its file when its streams are filled: summary texts, the project link and
// the file's metadata items with its unique material id.
#include "hvcore/hvmem.h"
#include "hvcore/hvprojectlink.h"
#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/metadata.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

constexpr int kTextRoom = 256;
constexpr uint32_t kMaxItemBytes = 16u << 20;
constexpr uint32_t kUmidRecordSize = 72;

constexpr int Key(const char (&code)[5]) {
    return static_cast<int>(uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
                            uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24);
}

bool Summary(IHvReadMeta* meta, int key, wchar_t* text) {
    text[0] = 0;
    return meta->GetSummaryText(key, text, kTextRoom) == S_OK;
}

int64_t Number(const wchar_t* text) {
    return _wtoi64(text);
}

// Reads exactly count bytes: HV_E_METAITEMSHORT when the stream ends first.
HRESULT ReadAttributeBytes(IStream* stream, void* out, ULONG count) {
    ULONG got = 0;
    HRESULT hr = stream->Read(out, count, &got);
    if (FAILED(hr)) return hr;
    return got == count ? S_OK : HV_E_METAITEMSHORT;
}

#pragma pack(push, 4)
struct ItemHeader {
    int32_t size; // 28
    int32_t version;
    GUID id;
    uint32_t payload;
};
struct ListHeader {
    int32_t size; // 28
    int32_t version; // 100
    int32_t count;
    uint8_t reserved[16];
};
#pragma pack(pop)
static_assert(sizeof(ItemHeader) == 28 && sizeof(ListHeader) == 28);

// A UMID record: int32 72, int32 type (1 basic, else extended), the identifier's 64 bytes.
HRESULT ReadUmid(IStream* stream, uint32_t payload, HvUMID* umid) {
    if (payload != kUmidRecordSize) return HV_E_METAITEMBAD;
    uint8_t record[kUmidRecordSize];
    HRESULT hr = ReadAttributeBytes(stream, record, kUmidRecordSize);
    if (FAILED(hr)) return hr;
    int32_t size = 0, type = 0;
    std::memcpy(&size, record, 4);
    std::memcpy(&type, record + 4, 4);
    if (size != static_cast<int32_t>(kUmidRecordSize)) return HV_E_METAITEMBAD;
    umid->size = type == 1 ? 32 : 64;
    std::memcpy(umid->data, record + 8, 64);
    return S_OK;
}

HRESULT ReadItems(HVMEDIA* media, IStream* stream, int count) {
    std::vector<uint8_t> data;
    for (int i = 0; i < count; ++i) {
        ItemHeader h{};
        HRESULT hr = ReadAttributeBytes(stream, &h, sizeof h);
        if (FAILED(hr)) return hr;
        if (h.size != static_cast<int32_t>(sizeof h) || h.payload > kMaxItemBytes) return HV_E_METAITEMBAD;
        if (IsEqualGUID(h.id, HVMEDIA_UMID_ITEM)) {
            hr = ReadUmid(stream, h.payload, &media->umid);
        } else {
            data.resize(h.payload);
            hr = h.payload ? ReadAttributeBytes(stream, data.data(), h.payload) : S_OK;
            if (SUCCEEDED(hr)) hr = Metadata_SetItem(media->metadata, h.id, h.payload, data.data());
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

void ReadProjectLink(HVMEDIA* media, IHvReadMeta* meta) {
    HvMem_Free(media->projectLinkData);
    media->projectLinkData = nullptr;
    media->projectLinkBytes = 0;
    HVLINKPROJECTINFO info;
    BOOL linked = FALSE;
    if (FAILED(ProjectLinkReadMeta_LoadInfo(meta, &info, &linked))) linked = FALSE;
    media->hasProjectLink = linked ? 1 : 0;
    HVMEDIA::SetProjectLinkPath(media, linked ? info.szProjectPath : nullptr);
    int size = 0;
    if (linked && SUCCEEDED(ProjectLinkInfo_GetProjectData(&info, Key("amad"), nullptr, 0, &size)) && size > 0) {
        auto* block = static_cast<uint8_t*>(HvMem_AllocZ(static_cast<size_t>(size)));
        if (block && SUCCEEDED(ProjectLinkInfo_GetProjectData(&info, Key("amad"), block, size, &size))) {
            media->projectLinkData = block;
            media->projectLinkBytes = size;
        } else {
            HvMem_Free(block);
        }
    }
    ProjectLinkReadMeta_FreeInfo(&info);
}

} // namespace

HRESULT HVMEDIA::ReadFileMetadata(HVMEDIA* media, IHvReadMeta* meta) {
    if (!media || !meta) return E_POINTER;
    media->umid.size = 0;
    IHvReadMetadataList* list = nullptr;
    HRESULT hr = meta->QueryInterface(IID_IHvReadMetadataList, reinterpret_cast<void**>(&list));
    if (FAILED(hr) || !list) return FAILED(hr) ? hr : E_NOINTERFACE;
    list->Reset();
    hr = S_OK;
    while (SUCCEEDED(hr)) {
        IStream* stream = nullptr;
        if (list->Next(&stream) != S_OK || !stream) {
            if (stream) stream->Release();
            break;
        }
        ListHeader h{};
        ULONG got = 0;
        if (SUCCEEDED(stream->Read(&h, sizeof h, &got)) && got == sizeof h && h.size == 28 && h.version == 100 &&
            h.count >= 0)
            hr = ReadItems(media, stream, h.count);
        stream->Release();
    }
    list->Release();
    return hr;
}

HRESULT HVMEDIA::ReadFileAttributes(HVMEDIA* media) {
    if (!media) return E_POINTER;
    IHvReadFile* reader = nullptr;
    HRESULT hr = OpenReader(media, &reader);
    if (FAILED(hr)) return hr;
    IHvReadMeta* meta = nullptr;
    hr = reader->GetMeta(&meta);
    reader->Release();
    if (FAILED(hr)) return hr;
    if (!meta) return E_UNEXPECTED;
    hr = ReadFileAttributesFrom(media, meta);
    meta->Release();
    return hr;
}

HRESULT HVMEDIA::ReadFileAttributesFrom(HVMEDIA* media, IHvReadMeta* meta) {
    if (!media || !meta) return E_POINTER;
    wchar_t text[kTextRoom];
    HvMem_Free(media->title);
    media->title = nullptr;
    if (Summary(meta, Key("INAM"), text) && text[0]) {
        const size_t n = wcslen(text) + 1;
        media->title = static_cast<wchar_t*>(HvMem_AllocZ(n * sizeof(wchar_t)));
        if (media->title) wmemcpy(media->title, text, n);
    }
    if (Summary(meta, Key("TAPE"), text)) SetTapeName(media, text);
    if (Summary(meta, Key("DTIM"), text)) {
        wchar_t* end = nullptr;
        media->dateWord1 = static_cast<int32_t>(wcstoul(text, &end, 10));
        media->dateWord2 = end && *end ? static_cast<int32_t>(wcstoul(end, nullptr, 10)) : 0;
    }
    SetRating(media, Summary(meta, Key("RATE"), text) ? text : nullptr);
    SetFileComment(media, Summary(meta, Key("CMNT"), text) ? text : nullptr);
    if (Summary(meta, Key("TCOD"), text)) {
        media->fileTimecodeIn = std::max<int64_t>(0, Number(text));
        if (!(media->flags & MEDIAF_TC_OVERRIDE)) media->timecodeOffset = media->fileTimecodeIn;
    }
    if (Summary(meta, Key("TCDO"), text)) media->fileTimecodeOut = std::max<int64_t>(0, Number(text));
    if (Summary(meta, Key("TCFM"), text)) media->timeFormat = static_cast<int32_t>(Number(text));
    if (Summary(meta, Key("VMAJ"), text)) media->versionMajor = std::max<int32_t>(1, static_cast<int32_t>(Number(text)));
    if (Summary(meta, Key("VMIN"), text)) media->versionMinor = std::max<int32_t>(0, static_cast<int32_t>(Number(text)));

    ReadProjectLink(media, meta);
    ReadFileMetadata(media, meta); // damaged metadata leaves what was read; the attributes count as read
    return S_OK;
}
