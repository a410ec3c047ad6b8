#include "project/persist/marker.h"

#include "project/persist/persist_results.h"
#include "project/persist/stream_text.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <cstring>
#include <cwchar>

namespace {

#pragma pack(push, 4)
struct MarkerHeader {
    int32_t size;
    int32_t zero;
    int64_t position;
    int64_t length;
    int32_t number;
    uint32_t flags;
    int32_t nameBytes;
    int32_t dataBytes;
    uint32_t type;
    int32_t zero2;
};
#pragma pack(pop)
static_assert(sizeof(MarkerHeader) == 48);
static_assert(offsetof(MarkerHeader, position) == 8);
static_assert(offsetof(MarkerHeader, nameBytes) == 32);
static_assert(offsetof(MarkerHeader, type) == 40);

constexpr int32_t kShortHeader = 40;
constexpr int32_t kLongHeader = 48;
constexpr size_t kFixed = offsetof(_hvmarker, name);

size_t EntryBytes(uint32_t nameBytes) {
    return kFixed + (nameBytes < sizeof(wchar_t) ? sizeof(wchar_t) : nameBytes);
}

// Global blocks as the clipboard and other programs take them, but fixed: moveable ones draw on a table of
// 65,536 handles per process, which a project with that many marker texts would exhaust.
wchar_t* AllocText(size_t bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
    if (!block) return nullptr;
    auto* text = static_cast<wchar_t*>(GlobalLock(block));
    if (!text) GlobalFree(block);
    return text;
}

void FreeText(wchar_t* text) {
    if (!text) return;
    HGLOBAL block = GlobalHandle(text);
    if (!block) return;
    GlobalUnlock(block);
    GlobalFree(block);
}

bool ValidTextBytes(int32_t bytes) {
    return bytes == 0 ||
           (bytes >= 2 && bytes % 2 == 0 && static_cast<uint32_t>(bytes) <= HVMARKER_MAX_TEXT_BYTES);
}

} // namespace

HRESULT _hvmarker::Persist(IStream* stream, int) const {
    if (!stream) return E_INVALIDARG;
    MarkerHeader header{};
    header.size = type ? kLongHeader : kShortHeader;
    header.position = position;
    header.length = length;
    header.number = number;
    header.flags = flags;
    header.nameBytes = static_cast<int32_t>((std::wcslen(name) + 1) * sizeof(wchar_t));
    header.dataBytes = data ? static_cast<int32_t>((std::wcslen(data) + 1) * sizeof(wchar_t)) : 0;
    header.type = type;
    HRESULT hr = IStream_WriteExact(stream, &header, static_cast<ULONG>(header.size));
    if (SUCCEEDED(hr) && header.nameBytes) hr = IStream_WriteWideText(stream, name, header.nameBytes);
    if (SUCCEEDED(hr) && header.dataBytes) hr = IStream_WriteWideText(stream, data, header.dataBytes);
    if (SUCCEEDED(hr) && type == HVMARKER_TYPE_CD) {
        HVCDMARKERINFO none{};
        hr = CdMarkerInfo_Persist(extension ? extension : &none, stream);
    }
    return hr;
}

HRESULT _hvmarker::Create(IStream* stream, int, tHVLIST* list, int index, int assignNumber) {
    if (!stream || !list) return E_INVALIDARG;
    uint32_t size = IStream_PeekUInt32(stream);
    bool replacing = index >= 0 && index < list->nItems;
    _hvmarker* entry = nullptr;
    if (replacing) {
        entry = MarkerList_Get(list, index);
        if (!entry) return E_FAIL;
        entry->FreeData();
    }
    if (size != kShortHeader && size != kLongHeader) return PERSIST_E_UNKNOWNSIZE;
    MarkerHeader header{};
    HRESULT hr = IStream_ReadExact(stream, &header, size);
    if (FAILED(hr)) return hr;
    if (size == kShortHeader) header.type = 0;
    // Texts are bounded so that a damaged record cannot ask for a huge block.
    if (!ValidTextBytes(header.nameBytes) || !ValidTextBytes(header.dataBytes)) return PERSIST_E_UNKNOWNSIZE;

    size_t bytes = EntryBytes(static_cast<uint32_t>(header.nameBytes));
    if (replacing) {
        auto* grown = static_cast<_hvmarker*>(HvMem_ReAllocZ(entry, bytes));
        if (!grown) return E_OUTOFMEMORY;
        entry = grown;
        reinterpret_cast<_hvmarker**>(list->pItems)[index] = entry;
    } else {
        entry = static_cast<_hvmarker*>(HvMem_AllocZ(bytes));
        if (!entry) return E_OUTOFMEMORY;
        hr = HvList_InsertList(list, -1, &entry, 1);
        if (FAILED(hr)) {
            HvMem_Free(entry);
            return hr;
        }
    }
    entry->position = header.position;
    entry->length = header.length;
    entry->number = header.number;
    entry->flags = static_cast<uint16_t>(header.flags);
    entry->type = header.type;
    entry->data = nullptr;
    entry->extension = nullptr;
    entry->name[0] = 0;

    if (header.nameBytes) {
        hr = IStream_ReadWideText(stream, entry->name, header.nameBytes);
        if (FAILED(hr)) return hr;
    }
    if (header.dataBytes) {
        wchar_t* text = AllocText(header.dataBytes);
        if (!text) return E_OUTOFMEMORY;
        entry->data = text;
        hr = IStream_ReadWideText(stream, text, header.dataBytes);
        if (FAILED(hr)) return hr;
    }
    if (size == kShortHeader) {
        if (entry->number == 0 && assignNumber) entry->number = MarkerList_FindFreeNumber(list);
        return hr;
    }
    if (entry->type == HVMARKER_TYPE_CD) {
        HVCDMARKERINFO* info = CdMarkerInfo_Alloc();
        if (!info) return E_OUTOFMEMORY;
        entry->extension = info;
        hr = CdMarkerInfo_Create(info, stream);
    }
    return hr;
}

void _hvmarker::FreeData() {
    FreeText(data);
    data = nullptr;
    CdMarkerInfo_Free(extension);
    extension = nullptr;
}

HRESULT _hvmarker::MarkerListDeleteAll(tHVLIST* list) {
    if (!list) return E_INVALIDARG;
    if (!list->cbItem) return S_OK;
    for (int i = 0; i < list->nItems; ++i) {
        _hvmarker* entry = MarkerList_Get(list, i);
        if (entry) entry->FreeData();
    }
    for (int i = 0; i < list->nItems; ++i) HvMem_Free(MarkerList_Get(list, i));
    HvList_DeleteList(list, 0, -1, 0);
    return S_OK;
}

_hvmarker* Marker_New(int64_t position, int64_t length, uint16_t flags, int32_t number, const wchar_t* name) {
    size_t chars = name ? std::wcslen(name) : 0;
    auto* entry = static_cast<_hvmarker*>(HvMem_AllocZ(EntryBytes(static_cast<uint32_t>((chars + 1) * 2))));
    if (!entry) return nullptr;
    entry->position = position;
    entry->length = length;
    entry->flags = flags;
    entry->number = number;
    if (chars) std::wmemcpy(entry->name, name, chars + 1);
    return entry;
}

void Marker_Free(_hvmarker* marker) {
    if (!marker) return;
    marker->FreeData();
    HvMem_Free(marker);
}

HRESULT Marker_SetData(_hvmarker* marker, const wchar_t* text) {
    if (!marker) return E_INVALIDARG;
    wchar_t* copy = nullptr;
    if (text) {
        size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
        copy = AllocText(bytes);
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, text, bytes);
    }
    FreeText(marker->data);
    marker->data = copy;
    return S_OK;
}

HRESULT Marker_SetCdInfo(_hvmarker* marker, int32_t cdFlags, const wchar_t* isrc) {
    if (!marker) return E_INVALIDARG;
    if (!marker->extension) {
        marker->extension = CdMarkerInfo_Alloc();
        if (!marker->extension) return E_OUTOFMEMORY;
    }
    marker->type = HVMARKER_TYPE_CD;
    marker->extension->flags = cdFlags;
    std::memset(marker->extension->isrc, 0, sizeof marker->extension->isrc);
    if (isrc) lstrcpynW(marker->extension->isrc, isrc, HVCDMARKER_ISRC_LENGTH + 1);
    return S_OK;
}

_hvmarker* MarkerList_Get(const tHVLIST* list, int index) {
    if (!list || !list->cbItem || index < 0 || index >= list->nItems) return nullptr;
    return reinterpret_cast<_hvmarker* const*>(list->pItems)[index];
}

int MarkerList_FindFreeNumber(const tHVLIST* list) {
    if (!list) return 0;
    bool used[128] = {};
    for (int i = 0; i < list->nItems; ++i) {
        const _hvmarker* entry = MarkerList_Get(list, i);
        if (entry && entry->number >= 0 && entry->number < 128) used[entry->number] = true;
    }
    for (int n = 1; n <= HVMARKER_MAX_NUMBER; ++n)
        if (!used[n]) return n;
    return 0;
}
