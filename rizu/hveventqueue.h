// Event queues: work items (CHvThdEvent) that any thread posts and an event thread takes one at a time, in
// posting order. Every queue operation holds the queue's lock. The queue is reference counted because the
// posting threads and the worker share it.
#pragma once

#include "hvcore/hvlist.h"
#include "hvcore/hvmem.h"
#include "rizu/hvcritsec.h"
#include "rizu/hvrefbase.h"

#include <windows.h>

#include <new>

// One work item. Derived events add their own fields. Events live in the process heap, so the worker may
// delete an event that another module allocated.
class CHvThdEvent {
public:
    CHvThdEvent(DWORD code = 0, void* data = nullptr) : m_code(code), m_data(data) {}
    virtual ~CHvThdEvent() = default;
    CHvThdEvent(const CHvThdEvent&) = delete;
    CHvThdEvent& operator=(const CHvThdEvent&) = delete;

    DWORD GetCode() const { return m_code; }
    void* GetData() const { return m_data; }

    static void* operator new(size_t bytes) {
        void* block = HvMem_AllocZ(bytes);
        if (!block) throw std::bad_alloc();
        return block;
    }
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return HvMem_AllocZ(bytes); }
    static void operator delete(void* block) { HvMem_Free(block); }

    DWORD m_code;
    void* m_data; // some events carry a window handle here
};

class CHvThreadEventQueueBase : public CHvRefBase {
public:
    CHvThreadEventQueueBase();
    // Closes the wake event; the lock goes with the object.
    ~CHvThreadEventQueueBase() override;

    // Storage of the derived queue, called with the lock held.
    virtual bool IsValid() = 0;
    virtual int GetCount() = 0;
    // An empty slot reports code 1 and null data; either output may be null.
    virtual HRESULT GetItem(int index, DWORD* code, void** data) = 0;
    // Deletes the event and removes its slot.
    virtual HRESULT RemoveItem(int index) = 0;
    // Lets the storage release spare room.
    virtual HRESULT Compact() = 0;
    // Deletes every event from the front, then drops the storage.
    virtual void DestroyAll() = 0;
    // Stores an event pointer at index (-1 appends).
    virtual HRESULT InsertItem(int index, CHvThdEvent* event) = 0;
    // Removes the slot and hands its event to the caller without deleting it.
    virtual CHvThdEvent* DetachItem(int index) = 0;

    // Creates the wake event alone; HV_E_THREADCREATE on failure.
    HRESULT CreateEvent();
    // Appends the event and wakes the worker; the queue owns the event after success (the caller keeps it on
    // failure). E_INVALIDARG for null; HV_E_NOTINITIALIZED when the queue has no storage.
    HRESULT Post(CHvThdEvent* event);
    // Finds the first event matching code (0: any) and data (null: any). With out, removes it and hands it
    // over; with out null, leaves it queued. S_OK, or HV_E_NOTFOUND.
    HRESULT Take(CHvThdEvent** out, DWORD code, void* data);
    int FindEvent(DWORD code, void* data);
    bool Contains(DWORD code, void* data);
    // Deletes every matching event, keeping the order of the rest.
    HRESULT RemoveEvents(DWORD code, void* data);
    // Deletes every event whose data is a window handle that no longer names a window.
    HRESULT RemoveEventsOfDeadWindows();
    void ClearAll();
    // Sets the wake event.
    void Signal();

    HANDLE GetWakeEvent() const { return m_wake; }
    CHvCriticalSection& GetLock() { return m_lock; }

protected:
    int FindEventLocked(DWORD code, void* data);

    CHvCriticalSection m_lock;
    HANDLE m_wake; // manual reset: set by posts and Signal, reset when a take leaves the queue empty
};

// The queue of the framework's event threads: a core-library list of event pointers.
class CHvThreadEventQueue : public CHvThreadEventQueueBase {
public:
    static constexpr uint32_t kListFlags = 0x40000008;

    CHvThreadEventQueue();
    ~CHvThreadEventQueue() override;

    // Creates the list, then the wake event.
    HRESULT Init();

    bool IsValid() override;
    int GetCount() override;
    HRESULT GetItem(int index, DWORD* code, void** data) override;
    HRESULT RemoveItem(int index) override;
    HRESULT Compact() override;
    void DestroyAll() override;
    HRESULT InsertItem(int index, CHvThdEvent* event) override;
    CHvThdEvent* DetachItem(int index) override;

private:
    CHvThdEvent** Items() { return reinterpret_cast<CHvThdEvent**>(m_list.pItems); }

    tHVLIST m_list;
};
