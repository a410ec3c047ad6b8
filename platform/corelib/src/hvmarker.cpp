#include "hvcore/hvmarker.h"
#include "hvcore/hvmem.h"

#include <cwchar>

tHVMARKER* HvMarker_Create(int64_t position, int64_t length, uint32_t flags, const wchar_t* name) {
    auto* marker = static_cast<tHVMARKER*>(HvMem_AllocZ(sizeof(tHVMARKER)));
    if (!marker) return nullptr;
    marker->position = position;
    marker->length = length;
    marker->flags = flags;
    if (name && *name) {
        size_t n = std::wcslen(name);
        marker->name = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
        if (!marker->name) {
            HvMem_Free(marker);
            return nullptr;
        }
        std::wmemcpy(marker->name, name, n + 1);
    }
    return marker;
}

void HvMarker_Free(tHVMARKER* marker) {
    if (!marker) return;
    HvMem_Free(marker->name);
    HvMem_Free(marker->command);
    HvMem_Free(marker);
}

HRESULT HvMarkerList_DeleteAll(tHVLIST* list) {
    if (!list || !list->cbItem) return S_OK;
    for (int i = list->nItems - 1; i >= 0; --i) HvMarker_Free(reinterpret_cast<tHVMARKER**>(list->pItems)[i]);
    return HvList_DeleteList(list, 0, -1, 0);
}
