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
    return HvList_CreateExZ(&c->items, sizeof(MetadataItem), 0, 4, 0x40000000, nullptr, 0, nullptr);
}

GenericMetadataContainer* Metadata_Create() {
    auto* c = static_cast<GenericMetadataContainer*>(HvMem_AllocZ(sizeof(GenericMetadataContainer)));
    if (!c) return nullptr;
    if (FAILED(HvList_CreateExZ(&c->items, sizeof(MetadataItem), 0, 4, 0x40000000, nullptr, 0, nullptr))) {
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
