#include "project/tempomap.h"

#include "hvcore/hvresult.h"
#include "project/currentproject.h"

#include <cstring>

namespace {

// A record header of a size this reader does not know.
constexpr HRESULT kUnsupportedRecordSize = static_cast<HRESULT>(0x8004E083L);
constexpr int32_t kChangeSize = sizeof(HVTEMPODESCCHANGE);
constexpr int kReadBlock = 256;

#pragma pack(push, 1)
struct DescriptionHeader {
    int32_t headerSize;
    uint32_t tempo;
    uint32_t key;
    uint32_t meter;
    int32_t measureOffset;
    int64_t length;
    int32_t changeCount;
    int32_t changeSize;
    uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(DescriptionHeader) == HVTEMPODESC_HEADER_SIZE);
static_assert(offsetof(DescriptionHeader, length) == 20 && offsetof(DescriptionHeader, changeCount) == 28);
static_assert(offsetof(HVTEMPODESCCHANGE, tempo) == 16 && offsetof(HVTEMPODESCCHANGE, curve) == 28);

HRESULT WriteAll(IStream* stream, const void* data, ULONG size) {
    ULONG written = 0;
    HRESULT hr = stream->Write(data, size, &written);
    if (FAILED(hr)) return hr;
    return written == size ? S_OK : HV_E_WRITE;
}

HRESULT ReadAll(IStream* stream, void* data, ULONG size) {
    ULONG read = 0;
    HRESULT hr = stream->Read(data, size, &read);
    if (FAILED(hr)) return hr;
    return read == size ? S_OK : HV_E_READ;
}

HRESULT EnsureList(HVTEMPODESCRIPTION* description) {
    if (description->changes.cbItem) return S_OK;
    return HvList_CreateExZ(&description->changes, kChangeSize, 16, 64, 0x40000000, nullptr, 0, nullptr);
}

const HVTEMPOCHANGE* MapChanges(const HVTEMPOMAP* map, int* count) {
    *count = map->changes && map->changes->cbItem ? map->changes->nItems : 0;
    return *count ? reinterpret_cast<const HVTEMPOCHANGE*>(map->changes->pItems) : nullptr;
}

} // namespace

HRESULT TempoDescription_Init(HVTEMPODESCRIPTION* description) {
    if (!description) return E_POINTER;
    *description = HVTEMPODESCRIPTION{};
    return EnsureList(description);
}

void TempoDescription_Free(HVTEMPODESCRIPTION* description) {
    if (!description) return;
    HvList_Destroy(&description->changes);
    *description = HVTEMPODESCRIPTION{};
}

HRESULT TempoDescription_Write(const HVTEMPODESCRIPTION* description, IStream* stream) {
    if (!description || !stream) return E_POINTER;
    const int32_t count = description->changes.cbItem ? description->changes.nItems : 0;
    DescriptionHeader header{HVTEMPODESC_HEADER_SIZE,
                             description->tempo,
                             description->key,
                             description->meter,
                             description->measureOffset,
                             description->length,
                             count,
                             kChangeSize,
                             0};
    HRESULT hr = WriteAll(stream, &header, sizeof header);
    if (SUCCEEDED(hr) && count)
        hr = WriteAll(stream, description->changes.pItems, static_cast<ULONG>(count) * kChangeSize);
    return hr;
}

HRESULT TempoDescription_Read(IStream* stream, HVTEMPODESCRIPTION* description) {
    if (!description || !stream) return E_POINTER;
    DescriptionHeader header{};
    HRESULT hr = ReadAll(stream, &header.headerSize, sizeof header.headerSize);
    if (FAILED(hr)) return hr;
    if (header.headerSize != HVTEMPODESC_HEADER_SIZE) {
        // Refused unread: the stream stays where the record starts.
        LARGE_INTEGER back;
        back.QuadPart = -static_cast<LONGLONG>(sizeof header.headerSize);
        stream->Seek(back, STREAM_SEEK_CUR, nullptr);
        return kUnsupportedRecordSize;
    }
    hr = ReadAll(stream, reinterpret_cast<uint8_t*>(&header) + sizeof header.headerSize,
                 sizeof header - sizeof header.headerSize);
    if (FAILED(hr)) return hr;
    if (header.changeSize != kChangeSize) return kUnsupportedRecordSize;
    if (header.changeCount < 0 || header.changeCount > HVTEMPODESC_MAX_CHANGES) return E_INVALIDARG;

    hr = EnsureList(description);
    if (FAILED(hr)) return hr;
    if (description->changes.nItems) HvList_DeleteList(&description->changes, 0, -1, 0);
    description->tempo = header.tempo;
    description->key = header.key;
    description->meter = header.meter;
    description->measureOffset = header.measureOffset;
    description->length = header.length;
    // In blocks, so that a hostile count costs no more memory than the bytes that really follow.
    HVTEMPODESCCHANGE block[kReadBlock];
    for (int32_t done = 0; done < header.changeCount;) {
        const int32_t n = header.changeCount - done < kReadBlock ? header.changeCount - done : kReadBlock;
        hr = ReadAll(stream, block, static_cast<ULONG>(n) * kChangeSize);
        if (FAILED(hr)) return hr;
        hr = HvList_InsertList(&description->changes, -1, block, n);
        if (FAILED(hr)) return hr;
        done += n;
    }
    return S_OK;
}

HRESULT TempoMap_InitFrom(HVTEMPOMAP* map, const HVTEMPODESCRIPTION* description) {
    if (!map || !description) return E_POINTER;
    HRESULT hr = TempoMap_Init(map, description->tempo, description->key, description->meter);
    if (FAILED(hr)) return hr;
    const int count = description->changes.cbItem ? description->changes.nItems : 0;
    const auto* items = reinterpret_cast<const HVTEMPODESCCHANGE*>(description->changes.pItems);
    for (int i = 0; i < count; ++i) {
        HVTEMPOCHANGE change{};
        change.tick = items[i].tick;
        change.tempo = items[i].tempo;
        change.curve = items[i].curve == HVTEMPO_CURVE_GENERATED ? 0 : items[i].curve;
        change.key = items[i].key;
        change.meter = items[i].meter;
        // After every change at or before its tick: an exported description comes in order, so this appends.
        int at = map->changes->nItems;
        const auto* existing = reinterpret_cast<const HVTEMPOCHANGE*>(map->changes->pItems);
        while (at > 0 && existing[at - 1].tick > change.tick) --at;
        hr = HvList_InsertList(map->changes, at, &change, 1);
        if (FAILED(hr)) return hr;
    }
    return TempoMap_Refresh(map, 0);
}

HRESULT TempoMap_ExportRange(HVTEMPODESCRIPTION* description, const HVTEMPOMAP* map, int64_t start,
                             int64_t length, int includeGenerated) {
    if (!description || !map) return E_POINTER;
    if (!map->ticksPerQuarter || length < 0) return E_INVALIDARG;
    HRESULT hr = EnsureList(description);
    if (FAILED(hr)) return hr;
    if (description->changes.nItems) HvList_DeleteList(&description->changes, 0, -1, 0);

    const int64_t startTick = TempoMap_TimeToTicks(map, start);
    description->tempo = TempoMap_GetTempoAt(map, startTick, nullptr);
    description->key = TempoMap_GetKeyAt(map, startTick);
    description->meter = TempoMap_GetMeterAt(map, startTick, nullptr);
    description->length = length;
    HVTIMEDISPLAYSETTINGS format{};
    format.ticksPerQuarter = map->ticksPerQuarter;
    int64_t measures = 0, rest = 0;
    TempoMap_TicksToMeasures(map, &format, startTick, &measures, &rest);
    description->measureOffset = static_cast<int32_t>(rest);

    int count = 0;
    const HVTEMPOCHANGE* c = MapChanges(map, &count);
    for (int i = 0; i < count; ++i) {
        if (c[i].time < start || c[i].time >= start + length) continue;
        HVTEMPODESCCHANGE item{c[i].time - start, c[i].tick - startTick, c[i].tempo, c[i].key, c[i].meter,
                               c[i].curve};
        if (includeGenerated) {
            item.curve = 0;
        } else if (c[i].curve == HVTEMPO_CURVE_GENERATED) {
            // A generated point travels only as the key or meter change it landed on.
            if (!c[i].key && !c[i].meter) continue;
            item.tempo = 0;
            item.curve = 0;
        }
        hr = HvList_InsertList(&description->changes, -1, &item, 1);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT TempoMap_ImportRange(const HVTEMPODESCRIPTION* description, HVTEMPOMAP* map) {
    HRESULT hr = TempoMap_InitFrom(map, description);
    if (FAILED(hr) || !description->measureOffset) return hr;
    return TempoMap_ShiftChanges(map, INT64_MIN, description->measureOffset);
}
