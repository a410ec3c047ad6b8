#include "windows/mediabin.h"

#include "hvcore/hvmem.h"
#include "windows/searchdescription.h"

#include <cwchar>
#include <new>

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

CSearchSmartFolder::CSearchSmartFolder(CSearchDescription* description) : description_(description) {
    if (description_) description_->AddRef();
}

CSearchSmartFolder::~CSearchSmartFolder() {
    if (description_) description_->Release();
}

CSearchSmartFolder* CSearchSmartFolder::Create(CSearchDescription* description, const wchar_t* name) {
    void* block = HvMem_AllocZ(sizeof(CSearchSmartFolder));
    if (!block) return nullptr;
    auto* folder = new (block) CSearchSmartFolder(description);
    folder->SetName(name);
    return folder;
}

void CSearchSmartFolder::Destroy(CSearchSmartFolder* folder) {
    if (!folder) return;
    folder->~CSearchSmartFolder();
    HvMem_Free(folder);
}

void CSearchSmartFolder::SetName(const wchar_t* name) {
    lstrcpynW(name_, name ? name : L"", 260);
}

HRESULT SmartFolderList_Insert(tHVLIST* list, CSearchSmartFolder* folder, int position, int count) {
    if (!list || count <= 0) return E_INVALIDARG;
    if (position < 0 || position > list->nItems) return E_INVALIDARG;
    for (int i = 0; i < count; ++i) {
        HRESULT hr = HvList_InsertList(list, position + i, &folder, 1);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT SmartFolder_Write(const CSearchSmartFolder* folder, IStream* stream) {
    if (!folder || !stream) return E_INVALIDARG;
    const int32_t version = 1;
    ULONG written = 0;
    HRESULT hr = stream->Write(&version, sizeof version, &written);
    if (SUCCEEDED(hr) && written != sizeof version) hr = STG_E_MEDIUMFULL;
    if (SUCCEEDED(hr)) hr = Stream_WriteLengthText(stream, folder->Name());
    if (SUCCEEDED(hr)) {
        // A folder without a description saves the empty one.
        CSearchDescription* empty = folder->Description() ? nullptr : SearchDescription_Create();
        const CSearchDescription* d = folder->Description() ? folder->Description() : empty;
        hr = d ? SearchDescription_Write(d, stream) : E_OUTOFMEMORY;
        if (empty) empty->Release();
    }
    return hr;
}

HRESULT SmartFolder_Read(IStream* stream, CSearchSmartFolder** out) {
    if (!stream || !out) return E_INVALIDARG;
    *out = nullptr;
    int32_t version = 0;
    ULONG read = 0;
    if (FAILED(stream->Read(&version, sizeof version, &read)) || read != sizeof version || version != 1)
        return E_FAIL;
    wchar_t name[260];
    HRESULT hr = Stream_ReadLengthText(stream, name, 260);
    if (FAILED(hr)) return hr;
    CSearchDescription* description = nullptr;
    hr = SearchDescription_Read(stream, &description);
    if (FAILED(hr)) return hr;
    CSearchSmartFolder* folder = CSearchSmartFolder::Create(description, name);
    description->Release();
    if (!folder) return E_OUTOFMEMORY;
    *out = folder;
    return S_OK;
}
