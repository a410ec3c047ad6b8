// Named file locks: work on files inside one process is serialised by name. Readers take a shared lock on a
// path, writers an exclusive one, and a copy or a move takes the source and the destination together so that
// two operations cannot deadlock by taking them in opposite order. A caller that finds a name busy waits on
// the one manual-reset event "File Lock" that every release signals, with a time limit and optionally a
// progress object whose cancel check is polled every 10 ms. Any thread.
#pragma once

#include "rizu/hvcritsec.h"
#include "rizu/hvslothash.h"
#include "rizu/hvstring.h"

#include <cstdint>

struct IHvProgress;

// One name's holders.
struct HvFileLockRecord {
    int32_t nShared;
    int32_t nExclusive;
    DWORD dwOwner; // the last thread that took the lock; 0 after an exclusive release
};

struct CHvFileLockKeyTraits {
    static uint32_t Hash(const CHvString& key);
    static bool Equal(const CHvString& a, const CHvString& b) { return lstrcmpW(a, b) == 0; }
    static void Copy(CHvString* slot, const CHvString& key) { slot->CopyConstruct(key); }
    static void Release(CHvString* slot) { slot->Release(); }
};

class CHvFileLockManager {
public:
    CHvFileLockManager() = default;
    ~CHvFileLockManager() { Term(); }
    CHvFileLockManager(const CHvFileLockManager&) = delete;
    CHvFileLockManager& operator=(const CHvFileLockManager&) = delete;

    // Creates the event "File Lock" (manual reset, signalled); its failure as an HRESULT.
    HRESULT Init();
    void Term();
    // Blocks until the lock is taken (S_OK) or the wait ends: 0x8004E02C on time-out (0xFFFFFFFF: no time
    // limit), 0x8004E00C when the progress object reports a cancel.
    HRESULT Acquire(const wchar_t* name, bool exclusive, DWORD timeoutMs, IHvProgress* progress);
    // The first name shared (or exclusive) and the second exclusive, both at once.
    HRESULT AcquirePair(const wchar_t* first, const wchar_t* second, bool firstExclusive, DWORD timeoutMs,
                        IHvProgress* progress);
    void Release(const wchar_t* name, bool exclusive);
    bool IsLockedExclusively(const wchar_t* name);
    void RemoveIfUnused(const wchar_t* name);
    int GetTableSize() const { return m_table.GetSize(); }
    int GetUsedEntries() const { return m_table.GetUsed(); }
    int GetDeletedEntries() const { return m_table.GetDeleted(); }

private:
    enum Attempt { kTaken, kBusy };
    HRESULT Record(const CHvString& name, HvFileLockRecord** out);
    HRESULT TryOne(const CHvString& name, bool exclusive, Attempt* outcome);
    HRESULT TryPair(const CHvString& first, const CHvString& second, bool firstExclusive, Attempt* outcome);
    void DropIfUnused(const CHvString& name);
    HRESULT Wait(DWORD start, DWORD timeoutMs, IHvProgress* progress);
    template <class Try> HRESULT Run(Try attempt, DWORD timeoutMs, IHvProgress* progress);

    CHvCriticalSection m_lock;
    CHvSlotHash<CHvString, HvFileLockRecord, CHvFileLockKeyTraits> m_table{0x40000004};
    HANDLE m_event = nullptr;
};

// A held lock on one name.
class CHvFileLock {
public:
    CHvFileLock() = default;
    ~CHvFileLock() { Release(); }
    CHvFileLock(const CHvFileLock&) = delete;
    CHvFileLock& operator=(const CHvFileLock&) = delete;

    // 0x8004E01B without the application's file-lock manager.
    HRESULT Acquire(const wchar_t* name, bool exclusive, DWORD timeoutMs, IHvProgress* progress);
    void Release();
    bool IsHeld() const { return !m_name.IsEmpty(); }

private:
    CHvString m_name;
    bool m_exclusive = false;
};

// A held pair: the source and the destination of a copy (mode 0) or a move (mode 1).
class CHvFilePairLock {
public:
    CHvFilePairLock() = default;
    ~CHvFilePairLock() { Release(); }
    CHvFilePairLock(const CHvFilePairLock&) = delete;
    CHvFilePairLock& operator=(const CHvFilePairLock&) = delete;

    bool IsHeld() const { return !m_first.IsEmpty() && !m_second.IsEmpty(); }
    HRESULT AcquireForCopy(const wchar_t* source, const wchar_t* destination, DWORD timeoutMs, IHvProgress* progress);
    HRESULT AcquireForMove(const wchar_t* source, const wchar_t* destination, DWORD timeoutMs, IHvProgress* progress);
    void Release();

private:
    HRESULT Acquire(const wchar_t* first, const wchar_t* second, int mode, DWORD timeoutMs, IHvProgress* progress);
    CHvString m_first;
    CHvString m_second;
    int m_mode = 0;
};
