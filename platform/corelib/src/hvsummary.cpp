#include "hvcore/hvsummary.h"
#include "hvcore/hvmem.h"

#include <cwchar>

namespace {

int Find(const HvSummary* summary, uint32_t id) {
    const tHVLIST& list = summary->items;
    for (int i = 0; i < list.nItems; ++i)
        if (reinterpret_cast<const tHVSUMMARYITEM*>(list.pItems)[i].id == id) return i;
    return -1;
}

wchar_t* Copy(const wchar_t* text) {
    size_t n = std::wcslen(text);
    auto* copy = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
    if (copy) std::wmemcpy(copy, text, n + 1);
    return copy;
}

} // namespace

HRESULT HvSummary_SetItem(HvSummary* summary, uint32_t id, const wchar_t* text) {
    if (!summary) return E_POINTER;
    int at = summary->items.cbItem ? Find(summary, id) : -1;
    if (!text || !*text) {
        if (at >= 0) {
            HvMem_Free(reinterpret_cast<tHVSUMMARYITEM*>(summary->items.pItems)[at].text);
            HvList_DeleteList(&summary->items, at, 1, 0);
        }
        return S_OK;
    }
    wchar_t* copy = Copy(text);
    if (!copy) return E_OUTOFMEMORY;
    if (at >= 0) {
        auto* item = reinterpret_cast<tHVSUMMARYITEM*>(summary->items.pItems) + at;
        HvMem_Free(item->text);
        item->text = copy;
        return S_OK;
    }
    if (!summary->items.cbItem) {
        HRESULT hr = HvList_CreateExZ(&summary->items, sizeof(tHVSUMMARYITEM), 8, 8, HVLIST_F_ZEROFILL,
                                      nullptr, 0, nullptr);
        if (FAILED(hr)) {
            HvMem_Free(copy);
            return hr;
        }
    }
    tHVSUMMARYITEM item{id, copy};
    HRESULT hr = HvList_InsertList(&summary->items, -1, &item, 1);
    if (FAILED(hr)) HvMem_Free(copy);
    return hr;
}

const wchar_t* HvSummary_GetItemText(const HvSummary* summary, uint32_t id) {
    if (!summary || !summary->items.cbItem) return nullptr;
    int at = Find(summary, id);
    return at < 0 ? nullptr : reinterpret_cast<const tHVSUMMARYITEM*>(summary->items.pItems)[at].text;
}

int HvSummary_GetCount(const HvSummary* summary) {
    return summary ? summary->items.nItems : 0;
}

const tHVSUMMARYITEM* HvSummary_GetItem(const HvSummary* summary, int index) {
    return summary ? static_cast<const tHVSUMMARYITEM*>(HvList_GetItem(&summary->items, index)) : nullptr;
}

void HvSummary_Free(HvSummary* summary) {
    if (!summary) return;
    for (int i = 0; i < summary->items.nItems; ++i)
        HvMem_Free(reinterpret_cast<tHVSUMMARYITEM*>(summary->items.pItems)[i].text);
    HvList_Destroy(&summary->items);
}
