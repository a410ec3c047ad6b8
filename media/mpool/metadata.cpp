#include "media/mpool/metadata.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <algorithm>
#include <cstring>

namespace {

struct MetadataItem {
    GUID id;
    uint32_t size;
    uint8_t* data;
};

MetadataItem* Items(const GenericMetadataContainer* c) {
    return reinterpret_cast<MetadataItem*>(c->items.pItems);
}

int Find(const GenericMetadataContainer* c, const GUID& id) {
    for (int i = 0; i < c->items.nItems; ++i)
        if (IsEqualGUID(Items(c)[i].id, id)) return i;
    return -1;
}

} // namespace

HRESULT Metadata_Init(GenericMetadataContainer* c) {
    if (!c) return E_POINTER;
    // Most owners never get an item: the list takes room with its first.
    return HvList_CreateExZ(&c->items, sizeof(MetadataItem), -1, 4, 0x40000000, nullptr, 0, nullptr);
}

GenericMetadataContainer* Metadata_Create() {
    auto* c = static_cast<GenericMetadataContainer*>(HvMem_AllocZ(sizeof(GenericMetadataContainer)));
    if (!c) return nullptr;
    if (FAILED(HvList_CreateExZ(&c->items, sizeof(MetadataItem), -1, 4, 0x40000000, nullptr, 0, nullptr))) {
        HvMem_Free(c);
        return nullptr;
    }
    return c;
}

void Metadata_Clear(GenericMetadataContainer* c) {
    if (!c || !c->items.cbItem) return;
    for (int i = 0; i < c->items.nItems; ++i) HvMem_Free(Items(c)[i].data);
    HvList_DeleteList(&c->items, 0, -1, 0);
}

void Metadata_Release(GenericMetadataContainer* c) {
    if (!c) return;
    Metadata_Clear(c);
    HvList_Destroy(&c->items);
}

void Metadata_Destroy(GenericMetadataContainer* c) {
    if (!c) return;
    Metadata_Clear(c);
    HvList_Destroy(&c->items);
    HvMem_Free(c);
}

int Metadata_GetCount(const GenericMetadataContainer* c) {
    return c ? c->items.nItems : 0;
}

HRESULT Metadata_GetItem(const GenericMetadataContainer* c, const GUID& id, uint32_t* inoutSize,
                         void* destination, uint32_t* outSize) {
    if (!c) return E_POINTER;
    int at = Find(c, id);
    if (at < 0) return HV_E_NOTFOUND;
    const MetadataItem& item = Items(c)[at];
    if (outSize) *outSize = item.size;
    if (destination && inoutSize) {
        uint32_t n = std::min(*inoutSize, item.size);
        std::memcpy(destination, item.data, n);
        *inoutSize = n;
    }
    return S_OK;
}

HRESULT Metadata_SetItem(GenericMetadataContainer* c, const GUID& id, uint32_t size, const void* data) {
    if (!c) return E_POINTER;
    if (size && !data) return E_INVALIDARG;
    int at = Find(c, id);
    if (size == 0) {
        if (at >= 0) {
            HvMem_Free(Items(c)[at].data);
            HvList_DeleteList(&c->items, at, 1, 0);
        }
        return S_OK;
    }
    auto* copy = static_cast<uint8_t*>(HvMem_AllocZ(size));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, data, size);
    if (at >= 0) {
        HvMem_Free(Items(c)[at].data);
        Items(c)[at].size = size;
        Items(c)[at].data = copy;
        return S_OK;
    }
    MetadataItem item{id, size, copy};
    HRESULT hr = HvList_InsertList(&c->items, -1, &item, 1);
    if (FAILED(hr)) HvMem_Free(copy);
    return hr;
}

namespace {

struct MetadataItemHeader {
    int32_t size; // 28
    int32_t kind; // 100
    GUID id;
    uint32_t payloadSize;
};
static_assert(sizeof(MetadataItemHeader) == 28, "a metadata item header is 28 bytes");

HRESULT WriteAll(IStream* stream, const void* data, uint32_t size) {
    if (size == 0) return S_OK;
    ULONG written = 0;
    HRESULT hr = stream->Write(data, size, &written);
    return FAILED(hr) ? hr : written == size ? S_OK : HV_E_WRITE;
}

// Reads a payload of a stored size without trusting it: the buffer grows with the bytes that really arrive.
HRESULT ReadPayload(IStream* stream, uint32_t size, uint8_t** out) {
    *out = nullptr;
    uint32_t capacity = std::min<uint32_t>(size, 65536), have = 0;
    auto* data = static_cast<uint8_t*>(HvMem_AllocZ(capacity ? capacity : 1));
    if (!data) return E_OUTOFMEMORY;
    while (have < size) {
        if (have == capacity) {
            uint32_t next = capacity > size / 2 ? size : capacity * 2;
            auto* bigger = static_cast<uint8_t*>(HvMem_AllocZ(next));
            if (!bigger) {
                HvMem_Free(data);
                return E_OUTOFMEMORY;
            }
            std::memcpy(bigger, data, have);
            HvMem_Free(data);
            data = bigger;
            capacity = next;
        }
        ULONG want = capacity - have, read = 0;
        HRESULT hr = stream->Read(data + have, want, &read);
        if (FAILED(hr) || read < want) {
            HvMem_Free(data);
            return FAILED(hr) ? hr : HV_E_READ;
        }
        have += read;
    }
    *out = data;
    return S_OK;
}

} // namespace

HRESULT Metadata_WriteItems(const GenericMetadataContainer* c, IStream* stream, int first) {
    if (!stream) return E_POINTER;
    for (int i = std::max(first, 0); i < Metadata_GetCount(c); ++i) {
        const MetadataItem& item = Items(c)[i];
        MetadataItemHeader header{28, 100, item.id, item.size};
        HRESULT hr = WriteAll(stream, &header, sizeof header);
        if (SUCCEEDED(hr)) hr = WriteAll(stream, item.data, item.size);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT Metadata_ReadItems(GenericMetadataContainer* c, IStream* stream, int count) {
    if (!c || !stream) return E_POINTER;
    for (int i = 0; i < count; ++i) {
        MetadataItemHeader header{};
        ULONG read = 0;
        HRESULT hr = stream->Read(&header, sizeof header, &read);
        if (FAILED(hr)) return hr;
        if (read < sizeof header) return HV_E_METAITEMSHORT;
        if (header.size != 28 || header.kind != 100) return HV_E_METAITEMBAD;
        uint8_t* payload = nullptr;
        if (header.payloadSize > 0) {
            hr = ReadPayload(stream, header.payloadSize, &payload);
            if (FAILED(hr)) return hr;
            hr = Metadata_SetItem(c, header.id, header.payloadSize, payload);
            HvMem_Free(payload);
        } else {
            // An empty payload names an item with no bytes; the container keeps none.
            hr = Metadata_SetItem(c, header.id, 0, nullptr);
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
