// CHvCriticalSection: the framework's lock, a Win32 critical section (re-entrant on one thread). Objects that
// need a lock embed one and hold it through CHvCriticalSectionLock.
#pragma once

#include <windows.h>

class CHvCriticalSection {
public:
    CHvCriticalSection() { InitializeCriticalSection(&m_section); }
    virtual ~CHvCriticalSection() { DeleteCriticalSection(&m_section); }
    CHvCriticalSection(const CHvCriticalSection&) = delete;
    CHvCriticalSection& operator=(const CHvCriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&m_section); }
    void Leave() { LeaveCriticalSection(&m_section); }
    bool TryEnter() { return TryEnterCriticalSection(&m_section) != FALSE; }

private:
    CRITICAL_SECTION m_section;
};

// Scoped guard: enters on construction and leaves as often as it entered on destruction. A null owner
// makes every operation a no-op.
class CHvCriticalSectionLock {
public:
    explicit CHvCriticalSectionLock(CHvCriticalSection* owner) : m_owner(owner), m_entries(0) { Lock(); }
    ~CHvCriticalSectionLock() {
        while (m_entries > 0) Unlock();
    }
    CHvCriticalSectionLock(const CHvCriticalSectionLock&) = delete;
    CHvCriticalSectionLock& operator=(const CHvCriticalSectionLock&) = delete;

    void Lock() {
        if (!m_owner) return;
        m_owner->Enter();
        ++m_entries;
    }
    void Unlock() {
        if (!m_owner || m_entries <= 0) return;
        --m_entries;
        m_owner->Leave();
    }
    int GetEntryCount() const { return m_entries; }

private:
    CHvCriticalSection* m_owner;
    int m_entries;
};
