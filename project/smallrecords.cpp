// The records that have no object of their own in the model: id lists, the pending ripple, prerendered files
// and the plug-in entries of effect chains.
#include "hvcore/hverror.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "project/objectio.h"
#include "project/persist/stream_peek.h"
#include "project/project.h"
#include "project/recordservices.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// Ids are read in batches so that a hostile count costs only the bytes that are really there.
constexpr int kIdBatch = 256;

HRESULT WriteIds(IStream* stream, const tHVLIST* list, int itemSize) {
    if (!list || list->nItems <= 0) return S_OK;
    return Stream_WriteExact(stream, list->pItems, static_cast<uint32_t>(list->nItems) * itemSize);
}

int CountOf(const tHVLIST* list) {
    return list ? list->nItems : 0;
}

HRESULT ReadIds(IStream* stream, tHVLIST* list, int32_t count, int itemSize) {
    uint8_t batch[kIdBatch * 8];
    for (int32_t left = count; left > 0;) {
        int n = std::min(left, kIdBatch);
        HRESULT hr = Stream_ReadExact(stream, batch, static_cast<uint32_t>(n * itemSize));
        if (SUCCEEDED(hr)) hr = HvList_InsertList(list, -1, batch, n);
        if (FAILED(hr)) return hr;
        left -= n;
    }
    return S_OK;
}

tHVLIST* NewIdList(int itemSize) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (list && FAILED(HvList_CreateExZ(list, itemSize, 16, 16, 0x40000004, nullptr, 0, nullptr))) {
        HvMem_Free(list);
        return nullptr;
    }
    return list;
}

} // namespace

HRESULT IdList_Write(IStream* stream, const tHVLIST* list, int32_t value) {
    HVIDLISTRECORD header{sizeof(HVIDLISTRECORD), value, CountOf(list), 0};
    HRESULT hr = Stream_WriteExact(stream, &header, sizeof header);
    return SUCCEEDED(hr) ? WriteIds(stream, list, 8) : hr;
}

HRESULT IdList_Read(IStream* stream, tHVLIST** list, int32_t* value, int createEmpty) {
    if (!list) return E_POINTER;
    if (IStream_PeekUInt32(stream) != sizeof(HVIDLISTRECORD)) return HV_E_RECORDSIZE;
    HVIDLISTRECORD header{};
    HRESULT hr = Stream_ReadExact(stream, &header, sizeof header);
    if (FAILED(hr)) return hr;
    if (value) *value = header.value;
    if (header.count < 0) return HV_E_READ;
    if (header.count == 0 && !createEmpty) return S_OK;
    if (!*list && !(*list = NewIdList(8))) return E_OUTOFMEMORY;
    return ReadIds(stream, *list, header.count, 8);
}

void IdList_Free(tHVLIST** list) {
    if (!list || !*list) return;
    HvList_Destroy(*list);
    HvMem_Free(*list);
    *list = nullptr;
}

HRESULT PendingRipple_Write(const HVPENDINGRIPPLE* ripple, IStream* stream) {
    if (!ripple) return E_POINTER;
    HVRIPPLERECORD record{};
    record.size = sizeof record;
    record.point = ripple->point;
    record.end = ripple->end;
    record.delta = ripple->delta;
    record.rippleFlags = ripple->rippleFlags;
    record.trackCount = CountOf(ripple->rippleTracks);
    record.movedCount = CountOf(ripple->movedEvents);
    record.extraCount = CountOf(ripple->extraEvents);
    record.lastStart = ripple->lastStart;
    record.lastEnd = ripple->lastEnd;
    record.rippleType = ripple->rippleType;
    HRESULT hr = Stream_WriteExact(stream, &record, sizeof record);
    if (SUCCEEDED(hr)) hr = WriteIds(stream, ripple->rippleTracks, 4);
    if (SUCCEEDED(hr)) hr = WriteIds(stream, ripple->movedEvents, 8);
    if (SUCCEEDED(hr)) hr = WriteIds(stream, ripple->extraEvents, 8);
    return hr;
}

HRESULT PendingRipple_Read(IStream* stream, HVPENDINGRIPPLE* ripple) {
    if (!ripple) return E_POINTER;
    HVRIPPLERECORD record{};
    HRESULT hr = Stream_ReadInt32(stream, &record.size);
    if (FAILED(hr) || record.size <= 4) return hr;
    hr = Record_ReadHeader(stream, reinterpret_cast<uint8_t*>(&record) + 4, sizeof record - 4,
                           static_cast<uint32_t>(record.size) - 4);
    if (FAILED(hr)) return hr;
    hr = PendingRipple_Init(ripple);
    if (FAILED(hr)) return hr;
    // cursorTime is not stored: the record comes back zeroed.
    ripple->cursorTime = 0;
    ripple->point = record.point;
    ripple->end = record.end;
    ripple->delta = record.delta;
    ripple->rippleFlags = record.rippleFlags;
    ripple->lastStart = record.lastStart;
    ripple->lastEnd = record.lastEnd;
    ripple->rippleType = record.rippleType;
    if (record.trackCount < 0 || record.movedCount < 0 || record.extraCount < 0) return HV_E_READ;
    hr = ReadIds(stream, ripple->rippleTracks, record.trackCount, 4);
    if (SUCCEEDED(hr)) hr = ReadIds(stream, ripple->movedEvents, record.movedCount, 8);
    if (SUCCEEDED(hr)) hr = ReadIds(stream, ripple->extraEvents, record.extraCount, 8);
    return hr;
}

HRESULT PrerenderRecord_Write(const HVPRERENDERRECORD* record, IStream* stream) {
    if (!record) return E_POINTER;
    if (record->fileTime == 0) return S_FALSE;
    HVPRERENDERHEADER header{};
    header.size = sizeof header;
    header.two = 2;
    header.id = record->id;
    header.pathBytes = static_cast<int32_t>(Text_ByteSize(record->path));
    header.start = record->start;
    header.length = record->length;
    header.fileTime = record->fileTime;
    header.rotation = record->rotation;
    HRESULT hr = Stream_WriteExact(stream, &header, sizeof header);
    return SUCCEEDED(hr) ? Stream_WriteText(stream, record->path, header.pathBytes) : hr;
}

HRESULT PrerenderRecord_Read(IStream* stream, HVPRERENDERRECORD* record) {
    if (!record) return E_POINTER;
    if (IStream_PeekUInt32(stream) != sizeof(HVPRERENDERHEADER)) return HV_E_RECORDSIZE;
    HVPRERENDERHEADER header{};
    HRESULT hr = Stream_ReadExact(stream, &header, sizeof header);
    if (FAILED(hr)) return hr;
    if (header.pathBytes == 0) return HV_E_READ;
    *record = HVPRERENDERRECORD{};
    hr = Stream_ReadTextBounded(stream, record->path, HVPRERENDER_PATH_ROOM,
                                static_cast<uint32_t>(header.pathBytes));
    if (FAILED(hr)) return hr;
    record->id = header.id;
    record->start = header.start;
    record->length = header.length;
    record->end = header.start + header.length;
    record->fileTime = header.fileTime;
    record->rotation = header.rotation;
    const wchar_t* slash = wcsrchr(record->path, L'\\');
    const wchar_t* other = wcsrchr(record->path, L'/');
    if (other > slash) slash = other;
    record->fileName = slash ? slash + 1 : record->path;
    return S_OK;
}

int FxChain_GetCount(void* chain) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    return chain && services.chainCount ? services.chainCount(chain) : 0;
}

HRESULT FxChain_Write(void* chain, IStream* stream, uint32_t deep) {
    int count = FxChain_GetCount(chain);
    HRESULT hr = Stream_WriteInt32(stream, count);
    if (SUCCEEDED(hr) && count > 0) hr = Project_RecordServices().chainWriteAll(chain, stream, deep);
    return hr;
}

HRESULT FxChain_ReadEntries(IStream* stream, int32_t count, uint32_t deep, void** holder, void* owner,
                            int ownerKind, unsigned labelId) {
    if (!holder) return E_POINTER;
    const HVRECORDSERVICES& services = Project_RecordServices();
    if (*holder && services.chainRemoveAll) services.chainRemoveAll(*holder);
    if (count <= 0) return S_OK;
    if (!services.chainAddFromStream || !services.chainCreate) return E_NOTIMPL;
    if (!*holder) {
        HRESULT hr = services.chainCreate(holder);
        if (FAILED(hr)) return hr;
    }
    wchar_t label[128] = {};
    if (labelId) Project_LoadString(labelId, label, 128);
    for (int32_t i = 0; i < count; ++i) {
        wchar_t name[260] = {};
        HRESULT hr =
            services.chainAddFromStream(*holder, stream, deep, owner, ownerKind, INT64_MAX, name, 260);
        if (hr == HV_E_READ || hr == E_NOTIMPL) return hr;
        if (FAILED(hr)) {
            if (label[0])
                HvErrorHandler_DetailsAddString(HV_E_DETAIL, L"%s - %s", name, label);
            else
                HvErrorHandler_DetailsAddString(HV_E_DETAIL, L"%s", name);
        }
    }
    return S_OK;
}
