#include "windows/mediabin.h"

#include "hvcore/hvmem.h"

#include <cwchar>

namespace {

HVMEDIABIN** Children(HVMEDIABIN* bin) {
    return reinterpret_cast<HVMEDIABIN**>(bin->children.pItems);
}

void FreeTree(HVMEDIABIN* bin) {
    for (int i = bin->children.nItems - 1; i >= 0; --i) FreeTree(Children(bin)[i]);
    HvList_Destroy(&bin->children);
    HvList_Destroy(&bin->mediaIds);
    HvMem_Free(bin);
}

} // namespace

HRESULT MediaBin_CreateChild(HVPROJECT*, HVMEDIABIN** out, HVMEDIABIN* parent, const wchar_t* name,
                             uint32_t flags) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* bin = static_cast<HVMEDIABIN*>(HvMem_AllocZ(sizeof(HVMEDIABIN)));
    if (!bin) return E_OUTOFMEMORY;
    if (FAILED(HvList_CreatePtrList(&bin->children, 4, 4)) ||
        FAILED(HvList_CreateExZ(&bin->mediaIds, sizeof(int32_t), 8, 16, 0x40000000, nullptr, 0, nullptr))) {
        FreeTree(bin);
        return E_OUTOFMEMORY;
    }
    if (name) wcsncpy(bin->name, name, 127);
    bin->flags = flags;
    bin->parent = parent;
    if (parent) {
        HRESULT hr = HvList_InsertList(&parent->children, -1, &bin, 1);
        if (FAILED(hr)) {
            FreeTree(bin);
            return hr;
        }
    }
    *out = bin;
    return S_OK;
}

HRESULT MediaBin_Delete(HVPROJECT*, HVMEDIABIN* bin) {
    if (!bin) return S_FALSE;
    if (bin->parent) {
        int at = HvList_FindItemRange(&bin->parent->children, &bin, 0, -1);
        if (at >= 0) HvList_DeleteList(&bin->parent->children, at, 1, 0);
    }
    FreeTree(bin);
    return S_OK;
}

HRESULT MediaBin_AddMediaId(HVMEDIABIN* bin, int32_t mediaId) {
    if (!bin) return E_POINTER;
    if (HvList_FindItemRange(&bin->mediaIds, &mediaId, 0, -1) >= 0) return S_FALSE;
    return HvList_InsertList(&bin->mediaIds, -1, &mediaId, 1);
}

int MediaBin_RemoveMediaId(HVMEDIABIN* bin, int32_t mediaId) {
    if (!bin) return 0;
    int removed = 0;
    for (int at; (at = HvList_FindItemRange(&bin->mediaIds, &mediaId, 0, -1)) >= 0; ++removed)
        HvList_DeleteList(&bin->mediaIds, at, 1, 0);
    for (int i = 0; i < bin->children.nItems; ++i)
        removed += MediaBin_RemoveMediaId(Children(bin)[i], mediaId);
    return removed;
}

void CSearchSmartFolder::Destroy(CSearchSmartFolder* folder) {
    if (!folder) return;
    folder->~CSearchSmartFolder();
    HvMem_Free(folder);
}
