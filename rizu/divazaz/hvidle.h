// The idle manager: handlers registered under a key (handler, user value) with a level, a period and flags,
// run by the framework message loop when the queue is empty, level by level. UI thread only.
#pragma once

#include "hvcore/hvheapobject.h"

#include "hvcore/hvlist.h"

#include <cstdint>

// Registration flags.
#define HVIDLE_F_MODAL 0x1     // may run in modal loops
#define HVIDLE_F_ANIMATING 0x2 // may run while animations are active

class IHvIdleHandler {
public:
    virtual ~IHvIdleHandler() = default;
    // 1 unregisters the entry.
    virtual int OnIdle(uint32_t flags, uint64_t userValue) = 0;
};

struct tHVIDLEOPTIONS {
    uint32_t dwFlags;
    int32_t nLevel;
    int32_t nPeriod; // milliseconds between runs; 0 runs on every pass of its level
};

void HvIdleOptions_Init(tHVIDLEOPTIONS* options);

struct tHVIDLEENTRY {
    IHvIdleHandler* pHandler;
    uint64_t qwUser;
    uint32_t dwFlags;
    int32_t nLevel;
    int32_t nPeriod;
    uint32_t dwNextDue; // timeGetTime clock
};

class CHvIdleManager {
public:
    CHvIdleManager();
    virtual ~CHvIdleManager();
    CHvIdleManager(const CHvIdleManager&) = delete;
    CHvIdleManager& operator=(const CHvIdleManager&) = delete;
    HV_HEAP_OBJECT()

    HRESULT Init();
    // E_INVALIDARG for a key already registered (or already waiting to be registered while handlers run).
    HRESULT Add(IHvIdleHandler* handler, const tHVIDLEOPTIONS* options, uint64_t userValue);
    HRESULT Remove(IHvIdleHandler* handler, uint64_t userValue);
    void RemoveHandler(IHvIdleHandler* handler);
    bool IsRegistered(IHvIdleHandler* handler, uint64_t userValue) const;
    // Runs the due entries of the level allowed by the flags; whether any entry has that level.
    bool Run(int level, uint32_t flags);
    void Clear();
    int GetHighestLevel() const { return m_nHighestLevel; }
    int GetCount() const { return m_list.nItems; }

private:
    int Find(IHvIdleHandler* handler, uint64_t userValue, bool* found) const;
    bool IsPending(IHvIdleHandler* handler, uint64_t userValue) const;
    void RecomputeHighestLevel();
    HRESULT Insert(const tHVIDLEENTRY& entry);

    tHVLIST m_list;    // registrations, sorted by handler then user value
    tHVLIST m_pending; // registrations made while Run calls handlers
    bool m_fRunning;
    int m_nHighestLevel;
};
