#include "hvcore/hvlist.h"
#include "hvcore/hvmem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kDefaultCapacity = 16;
constexpr int kDefaultGrowth = 16;

// Holds the list's own lock (when it has one) for the length of an operation.
class ListGuard {
public:
    explicit ListGuard(const tHVLIST* list) : lock_(list ? list->pLock : nullptr) {
        if (lock_) EnterCriticalSection(lock_);
    }
    ~ListGuard() {
        if (lock_) LeaveCriticalSection(lock_);
    }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

bool Exists(const tHVLIST* list) {
    return list && list->cbItem > 0;
}

size_t Bytes(const tHVLIST* list, int64_t items) {
    return static_cast<size_t>(items) * list->cbItem;
}

// Makes room for at least `needed` items. Growth is at least the list's growth step and at least half the
// current capacity, so appends stay amortised O(1).
HRESULT Reserve(tHVLIST* list, int64_t needed) {
    if (needed <= list->nCapacity) return S_OK;
    if (needed > INT32_MAX) return E_OUTOFMEMORY;
    int64_t grown =
        static_cast<int64_t>(list->nCapacity) + std::max<int64_t>(list->nGrowth, list->nCapacity / 2);
    int64_t capacity = std::min<int64_t>(std::max(needed, grown), INT32_MAX);
    if (static_cast<uint64_t>(capacity) * static_cast<uint64_t>(list->cbItem) > (uint64_t(1) << 40))
        return E_OUTOFMEMORY;
    void* items = HvMem_ReAllocZ(list->pItems, Bytes(list, capacity));
    if (!items) return E_OUTOFMEMORY;
    list->pItems = static_cast<uint8_t*>(items);
    list->nCapacity = static_cast<int32_t>(capacity);
    return S_OK;
}

// Gives back room beyond one growth step above the count; a failed shrink keeps the larger block.
void Compact(tHVLIST* list) {
    int64_t keep = std::max<int64_t>(static_cast<int64_t>(list->nItems), list->nGrowth);
    if (list->nCapacity <= keep + list->nGrowth) return;
    void* items = HvMem_ReAllocZ(list->pItems, Bytes(list, keep));
    if (!items) return;
    list->pItems = static_cast<uint8_t*>(items);
    list->nCapacity = static_cast<int32_t>(keep);
}

int ClampCount(const tHVLIST* list, int first, int count) {
    if (first < 0) first = 0;
    if (first > list->nItems) return 0;
    int avail = list->nItems - first;
    return (count < 0 || count > avail) ? avail : count;
}

} // namespace

HRESULT HvList_CreateExZ(tHVLIST* list, int cbItem, int capacity, int growth, uint32_t flags, PFNHVLISTITEM,
                         int, void*) {
    if (!list || cbItem <= 0) return E_INVALIDARG;
    std::memset(list, 0, sizeof(*list));
    list->cbItem = cbItem;
    list->nGrowth = growth > 0 ? growth : kDefaultGrowth;
    list->dwFlags = flags;
    if (flags & HVLIST_F_LOCKED) {
        list->pLock = static_cast<CRITICAL_SECTION*>(HvMem_AllocZ(sizeof(CRITICAL_SECTION)));
        if (!list->pLock) {
            list->cbItem = 0;
            return E_OUTOFMEMORY;
        }
        InitializeCriticalSection(list->pLock);
    }
    // A negative capacity: no room until the first item (lists that most owners leave empty).
    if (capacity < 0) return S_OK;
    HRESULT hr = Reserve(list, capacity > 0 ? capacity : kDefaultCapacity);
    if (FAILED(hr)) HvList_Destroy(list);
    return hr;
}

HRESULT HvList_CreatePtrList(tHVLIST* list, int capacity, int growth) {
    return HvList_CreateExZ(list, sizeof(void*), capacity, growth, HVLIST_F_ZEROFILL, nullptr, 0, nullptr);
}

int HvList_IsListFast(const tHVLIST* list) {
    return Exists(list) ? 1 : 0;
}

void HvList_Destroy(tHVLIST* list) {
    if (!list) return;
    HvMem_Free(list->pItems);
    if (list->pLock) {
        DeleteCriticalSection(list->pLock);
        HvMem_Free(list->pLock);
    }
    std::memset(list, 0, sizeof(*list));
}

HRESULT HvList_Recreate(tHVLIST* list, int cbItem, int capacity, int growth, uint32_t flags) {
    if (!list) return E_INVALIDARG;
    if (Exists(list)) HvList_Destroy(list);
    return HvList_CreateExZ(list, cbItem, capacity, growth, flags | 0x0C, nullptr, 0, nullptr);
}

HRESULT HvList_InsertList(tHVLIST* list, int index, const void* items, int count) {
    if (!Exists(list) || count < 0) return E_INVALIDARG;
    if (count == 0) return S_OK;
    ListGuard guard(list);
    if (index < 0 || index > list->nItems) index = list->nItems;
    // The source may lie inside this list's own array, which Reserve can move.
    std::vector<uint8_t> copy;
    const uint8_t* src = static_cast<const uint8_t*>(items);
    if (src && src >= list->pItems && src < list->pItems + Bytes(list, list->nCapacity)) {
        copy.assign(src, src + Bytes(list, count));
        src = copy.data();
    }
    HRESULT hr = Reserve(list, static_cast<int64_t>(list->nItems) + count);
    if (FAILED(hr)) return hr;
    uint8_t* at = list->pItems + Bytes(list, index);
    std::memmove(at + Bytes(list, count), at, Bytes(list, list->nItems - index));
    if (src)
        std::memcpy(at, src, Bytes(list, count));
    else
        std::memset(at, 0, Bytes(list, count));
    list->nItems += count;
    return S_OK;
}

HRESULT HvList_DeleteList(tHVLIST* list, int first, int count, int flag) {
    if (!Exists(list)) return E_INVALIDARG;
    ListGuard guard(list);
    if (first < 0 || first >= list->nItems) {
        if (count != 0 && list->nItems != 0) return E_INVALIDARG;
    } else {
        count = ClampCount(list, first, count);
        uint8_t* at = list->pItems + Bytes(list, first);
        std::memmove(at, at + Bytes(list, count), Bytes(list, list->nItems - first - count));
        list->nItems -= count;
        std::memset(list->pItems + Bytes(list, list->nItems), 0, Bytes(list, count));
    }
    if (flag & HVLIST_DELETE_COMPACT) Compact(list);
    return S_OK;
}

HRESULT HvList_ReserveItems(tHVLIST* list, int count) {
    if (!Exists(list) || count < 0) return E_INVALIDARG;
    ListGuard guard(list);
    return Reserve(list, count);
}

HRESULT HvList_ArrayForceItemCount(tHVLIST* list, int count, int) {
    if (!Exists(list) || count < 0) return E_INVALIDARG;
    ListGuard guard(list);
    if (count > list->nItems) {
        HRESULT hr = Reserve(list, count);
        if (FAILED(hr)) return hr;
    } else {
        std::memset(list->pItems + Bytes(list, count), 0, Bytes(list, list->nItems - count));
    }
    list->nItems = count;
    return S_OK;
}

void* HvList_AllocAndInsertItem(tHVLIST* list, int index) {
    if (!Exists(list)) return nullptr;
    ListGuard guard(list);
    if (index < 0 || index > list->nItems) index = list->nItems;
    if (FAILED(HvList_InsertList(list, index, nullptr, 1))) return nullptr;
    return list->pItems + Bytes(list, index);
}

void* HvList_AllocItem(tHVLIST* list) {
    return HvList_AllocAndInsertItem(list, -1);
}

void* HvList_GetItem(const tHVLIST* list, int index) {
    if (!Exists(list) || index < 0 || index >= list->nItems) return nullptr;
    return list->pItems + Bytes(list, index);
}

HRESULT HvList_MoveRange(tHVLIST* list, int first, int count, int dest) {
    if (!Exists(list)) return E_INVALIDARG;
    ListGuard guard(list);
    if (first < 0 || first >= list->nItems) return E_INVALIDARG;
    count = ClampCount(list, first, count);
    int rest = list->nItems - count;
    if (dest < 0 || dest > rest) return E_INVALIDARG;
    if (dest == first || count == 0) return S_OK;
    uint8_t* base = list->pItems;
    // A rotation moves the range without a temporary copy of the whole list.
    if (dest < first)
        std::rotate(base + Bytes(list, dest), base + Bytes(list, first), base + Bytes(list, first + count));
    else
        std::rotate(base + Bytes(list, first), base + Bytes(list, first + count),
                    base + Bytes(list, dest + count));
    return S_OK;
}

namespace {

// Stable merge sort over item bytes through an index permutation, so that any item size sorts without
// a type for it.
void SortItems(tHVLIST* list, PFNHVLISTSORT compare, void* context, bool stable) {
    if (!Exists(list) || list->nItems < 2 || !compare) return;
    std::vector<int> order(list->nItems);
    for (int i = 0; i < list->nItems; ++i) order[i] = i;
    auto less = [&](int a, int b) {
        return compare(context, list->pItems + Bytes(list, a), list->pItems + Bytes(list, b)) < 0;
    };
    if (stable)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::sort(order.begin(), order.end(), less);
    std::vector<uint8_t> sorted(Bytes(list, list->nItems));
    for (int i = 0; i < list->nItems; ++i)
        std::memcpy(sorted.data() + Bytes(list, i), list->pItems + Bytes(list, order[i]), list->cbItem);
    std::memcpy(list->pItems, sorted.data(), sorted.size());
}

} // namespace

void HvList_Sort(tHVLIST* list, PFNHVLISTSORT compare, void* context) {
    ListGuard guard(list);
    SortItems(list, compare, context, true);
}

void HvList_HeapSort(tHVLIST* list, PFNHVLISTSORT compare, void* context) {
    ListGuard guard(list);
    SortItems(list, compare, context, false);
}

int HvList_FindSortedInsertIndexRange(const tHVLIST* list, const void* key, int first, int count,
                                      PFNHVLISTCOMPARE compare, void* context) {
    if (!Exists(list) || !compare) return -1;
    ListGuard guard(list);
    if (first < 0) first = 0;
    if (first > list->nItems) first = list->nItems;
    int lo = first, hi = first + ClampCount(list, first, count);
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (compare(context, key, list->pItems + Bytes(list, mid)) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

int HvList_FindSortedItemRange(const tHVLIST* list, const void* key, int first, int count,
                               PFNHVLISTCOMPARE compare, void* context) {
    if (!Exists(list) || !compare) return -1;
    ListGuard guard(list);
    if (first < 0) first = 0;
    int lo = first, hi = first + ClampCount(list, first, count);
    // Lower bound, so that among equal items the first one is found.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (compare(context, key, list->pItems + Bytes(list, mid)) > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < first + ClampCount(list, first, count) &&
        compare(context, key, list->pItems + Bytes(list, lo)) == 0)
        return lo;
    return -1;
}

int HvList_FindItemRange(const tHVLIST* list, const void* item, int first, int count) {
    if (!Exists(list) || !item) return -1;
    ListGuard guard(list);
    if (first < 0) first = 0;
    int end = first + ClampCount(list, first, count);
    for (int i = first; i < end; ++i)
        if (std::memcmp(list->pItems + Bytes(list, i), item, list->cbItem) == 0) return i;
    return -1;
}

int HvList_FindSpecificItemRange(const tHVLIST* list, const void* item, int first, int count) {
    return HvList_FindItemRange(list, item, first, count);
}

void HvList_SetThreadOwner(tHVLIST* list, DWORD threadId) {
    if (Exists(list)) list->dwOwnerThread = threadId;
}

void HvList_Lock(tHVLIST* list) {
    if (list && list->pLock) EnterCriticalSection(list->pLock);
}

void HvList_Unlock(tHVLIST* list) {
    if (list && list->pLock) LeaveCriticalSection(list->pLock);
}
