// Growable lists of fixed-size items. The record lives in its owner; callers may cache the item count
// and the item array but must reread both after each change.
#pragma once
#include "hvcore.h"

// Creation flags.
#define HVLIST_F_ZEROFILL 0x40000000u // new items are zero-filled (always true of this library)
#define HVLIST_F_LOCKED 0x80000000u   // the list owns a lock; every operation takes it

// Flags of HvList_DeleteList.
#define HVLIST_DELETE_COMPACT 1

typedef struct tHVLIST {
    int32_t nItems;  // item count
    int32_t cbItem;  // item size in bytes; 0 while the list does not exist
    uint8_t* pItems; // item array
    int32_t nCapacity;
    int32_t nGrowth;
    uint32_t dwFlags;
    uint32_t dwOwnerThread; // thread allowed to change the list, 0 = any
    CRITICAL_SECTION* pLock;
} tHVLIST;

// compare(context, key, item): negative when the key sorts before the item, 0 when equal, positive after.
typedef int (*PFNHVLISTCOMPARE)(void* context, const void* key, const void* item);
// compare(context, item a, item b) for sorting.
typedef int (*PFNHVLISTSORT)(void* context, const void* a, const void* b);
typedef void (*PFNHVLISTITEM)(void* context, void* item);

// capacity: the room made at once (0: 16 items; negative: none until the first item).
HVCORE_FN(HRESULT)
HvList_CreateExZ(tHVLIST* list, int cbItem, int capacity, int growth, uint32_t flags, PFNHVLISTITEM reserved1,
                 int reserved2, void* reserved3);
HVCORE_FN(HRESULT) HvList_CreatePtrList(tHVLIST* list, int capacity, int growth);
HVCORE_FN(int) HvList_IsListFast(const tHVLIST* list);
HVCORE_FN(void) HvList_Destroy(tHVLIST* list);
// Destroys the list when it exists and creates it again empty, with flags | 0x0C.
HVCORE_FN(HRESULT) HvList_Recreate(tHVLIST* list, int cbItem, int capacity, int growth, uint32_t flags);
// Copies count items at index (-1 appends). E_OUTOFMEMORY leaves the list as it was.
HVCORE_FN(HRESULT) HvList_InsertList(tHVLIST* list, int index, const void* items, int count);
// Removes count items from first (count -1: to the end). Flag HVLIST_DELETE_COMPACT then lets the list
// release spare room (count 0 only compacts).
HVCORE_FN(HRESULT) HvList_DeleteList(tHVLIST* list, int first, int count, int flag);
// Makes room for at least `count` items without changing the count. Items past the count up to the
// capacity may be written; a later HvList_ArrayForceItemCount that grows the count keeps what they hold.
HVCORE_FN(HRESULT) HvList_ReserveItems(tHVLIST* list, int count);
// Sets the count, growing zero-filled or cutting.
HVCORE_FN(HRESULT) HvList_ArrayForceItemCount(tHVLIST* list, int count, int flag);
// Appends one zero-filled item and returns it, or null when memory is short.
HVCORE_FN(void*) HvList_AllocItem(tHVLIST* list);
HVCORE_FN(void*) HvList_AllocAndInsertItem(tHVLIST* list, int index);
HVCORE_FN(void*) HvList_GetItem(const tHVLIST* list, int index);
// Moves count items from first so that they start at dest (an index of the list without them).
HVCORE_FN(HRESULT) HvList_MoveRange(tHVLIST* list, int first, int count, int dest);
HVCORE_FN(void) HvList_Sort(tHVLIST* list, PFNHVLISTSORT compare, void* context);
HVCORE_FN(void) HvList_HeapSort(tHVLIST* list, PFNHVLISTSORT compare, void* context);
// Binary search of a list sorted by compare over [first, first+count) (count -1: to the end).
// Returns the index of an equal item or -1.
HVCORE_FN(int)
HvList_FindSortedItemRange(const tHVLIST* list, const void* key, int first, int count,
                           PFNHVLISTCOMPARE compare, void* context);
// The index where the key belongs: the first item that sorts after the key.
HVCORE_FN(int)
HvList_FindSortedInsertIndexRange(const tHVLIST* list, const void* key, int first, int count,
                                  PFNHVLISTCOMPARE compare, void* context);
// Linear search for an item whose bytes equal key.
HVCORE_FN(int) HvList_FindItemRange(const tHVLIST* list, const void* item, int first, int count);
// The same search under the name the model's callers use (an item pointer of a pointer list, an id).
HVCORE_FN(int) HvList_FindSpecificItemRange(const tHVLIST* list, const void* item, int first, int count);
HVCORE_FN(void) HvList_SetThreadOwner(tHVLIST* list, DWORD threadId);
HVCORE_FN(void) HvList_Lock(tHVLIST* list);
HVCORE_FN(void) HvList_Unlock(tHVLIST* list);
