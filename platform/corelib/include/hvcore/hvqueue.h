// Thread-safe FIFO queues of item pointers with a wake event: producers insert, a consumer waits and removes.
#pragma once
#include "hvcore.h"

typedef struct HVQUEUE* HHVQUEUE;

// Creates an empty queue; its wake event is set while the queue holds items.
HVCORE_FN(HRESULT) HvQueueInitialize(HHVQUEUE* out);
// Frees the queue (not the items it still holds).
HVCORE_FN(void) HvQueueDelete(HHVQUEUE queue);
HVCORE_FN(HRESULT) HvQueueInsert(HHVQUEUE queue, void* item);
HVCORE_FN(HRESULT) HvQueueInsertHead(HHVQUEUE queue, void* item);
// The oldest item taken out, or null when the queue is empty.
HVCORE_FN(void*) HvQueueRemove(HHVQUEUE queue);
// Removes a given item wherever it is; S_OK when found, HV_E_NOTFOUND otherwise.
HVCORE_FN(HRESULT) HvQueueRemoveItem(HHVQUEUE queue, void* item);
// Waits up to timeoutMs for the queue to hold an item: WAIT_OBJECT_0 or WAIT_TIMEOUT.
HVCORE_FN(DWORD) HvQueueWait(HHVQUEUE queue, DWORD timeoutMs);
// Position of an item counted from the oldest, -1 when absent.
HVCORE_FN(int) HvQueueFind(HHVQUEUE queue, const void* item);
HVCORE_FN(int) HvQueueGetCount(HHVQUEUE queue);
// The wake event, for callers that wait on several handles.
HVCORE_FN(HANDLE) HvQueueGetEvent(HHVQUEUE queue);
