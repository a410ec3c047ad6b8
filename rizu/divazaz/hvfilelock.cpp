#include "rizu/divazaz/hvfilelock.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvprogress.h"

#include "hvcore/hvresult.h"

#include <mmsystem.h>

namespace {

constexpr DWORD kProgressPoll = 10;

CHvFileLockManager* Manager() {
    CHvApp* app = HvGetApp();
    return app ? app->GetFileLockManager() : nullptr;
}

HRESULT SystemError() {
    const DWORD e = GetLastError();
    return static_cast<LONG>(e) <= 0 ? static_cast<HRESULT>(e) : HRESULT_FROM_WIN32(e);
}

} // namespace

uint32_t CHvFileLockKeyTraits::Hash(const CHvString& key) {
    uint32_t h = 0;
    for (const wchar_t* p = key; *p; ++p) h = h * 33 + static_cast<uint16_t>(*p);
    return h;
}

HRESULT CHvFileLockManager::Init() {
    m_event = CreateEventW(nullptr, TRUE, TRUE, L"File Lock");
    return m_event ? S_OK : SystemError();
}

void CHvFileLockManager::Term() {
    if (m_event) CloseHandle(m_event);
    m_event = nullptr;
    CHvCriticalSectionLock lock(&m_lock);
    m_table.Clear(false);
    m_table.Clear(true);
}

HRESULT CHvFileLockManager::Record(const CHvString& name, HvFileLockRecord** out) {
    *out = m_table.Find(name);
    if (*out) return S_OK;
    HRESULT hr = m_table.Insert(name, HvFileLockRecord{0, 0, 0}, out);
    if (FAILED(hr)) return hr;
    if (!*out) return E_UNEXPECTED;
    return S_OK;
}

void CHvFileLockManager::DropIfUnused(const CHvString& name) {
    HvFileLockRecord* r = m_table.Find(name);
    if (r && r->nShared <= 0 && r->nExclusive <= 0) m_table.Remove(name);
}

HRESULT CHvFileLockManager::TryOne(const CHvString& name, bool exclusive, Attempt* outcome) {
    CHvCriticalSectionLock lock(&m_lock);
    HvFileLockRecord* r = nullptr;
    HRESULT hr = Record(name, &r);
    if (FAILED(hr)) return hr;
    const bool busy = (exclusive && r->nShared > 0) || r->nExclusive > 0;
    if (busy) {
        *outcome = kBusy;
        if (m_event && !ResetEvent(m_event)) {
            hr = SystemError();
            DropIfUnused(name);
            return hr;
        }
        return S_OK;
    }
    if (exclusive)
        ++r->nExclusive;
    else
        ++r->nShared;
    r->dwOwner = GetCurrentThreadId();
    *outcome = kTaken;
    return S_OK;
}

HRESULT CHvFileLockManager::TryPair(const CHvString& first, const CHvString& second, bool firstExclusive,
                                    Attempt* outcome) {
    CHvCriticalSectionLock lock(&m_lock);
    HvFileLockRecord* a = nullptr;
    HvFileLockRecord* b = nullptr;
    HRESULT hr = Record(first, &a);
    if (SUCCEEDED(hr)) hr = Record(second, &b);
    // The second insertion may have rebuilt the table: the first record is found again.
    if (SUCCEEDED(hr)) a = m_table.Find(first);
    if (SUCCEEDED(hr) && !a) hr = E_UNEXPECTED;
    if (FAILED(hr)) {
        DropIfUnused(first);
        DropIfUnused(second);
        return hr;
    }
    const bool busy = b->nShared > 0 || b->nExclusive > 0 || (firstExclusive && a->nShared > 0) || a->nExclusive > 0;
    if (busy) {
        *outcome = kBusy;
        if (m_event && !ResetEvent(m_event)) {
            hr = SystemError();
            DropIfUnused(first);
            DropIfUnused(second);
            return hr;
        }
        return S_OK;
    }
    if (firstExclusive)
        ++a->nExclusive;
    else
        ++a->nShared;
    ++b->nExclusive;
    a->dwOwner = b->dwOwner = GetCurrentThreadId();
    *outcome = kTaken;
    return S_OK;
}

HRESULT CHvFileLockManager::Wait(DWORD start, DWORD timeoutMs, IHvProgress* progress) {
    const DWORD elapsed = timeGetTime() - start;
    if (timeoutMs != INFINITE && elapsed > timeoutMs) return HV_E_TIMEOUT;
    DWORD wait = timeoutMs == INFINITE ? INFINITE : timeoutMs - elapsed;
    if (progress && wait > kProgressPoll) wait = kProgressPoll;
    const DWORD result = WaitForSingleObject(m_event, wait);
    if (result == WAIT_OBJECT_0) return S_OK;
    if (result == WAIT_FAILED) return SystemError();
    const DWORD now = timeGetTime() - start;
    if (progress && (timeoutMs == INFINITE || now <= timeoutMs)) {
        const HRESULT cancel = progress->IsCancelled();
        return cancel == HV_E_CANCELLED ? HV_E_CANCELLED : S_OK;
    }
    return HV_E_TIMEOUT;
}

template <class Try> HRESULT CHvFileLockManager::Run(Try attempt, DWORD timeoutMs, IHvProgress* progress) {
    const DWORD start = timeGetTime();
    for (;;) {
        Attempt outcome = kBusy;
        HRESULT hr = attempt(&outcome);
        if (FAILED(hr)) return hr;
        if (outcome == kTaken) return S_OK;
        hr = Wait(start, timeoutMs, progress);
        if (FAILED(hr)) return hr;
    }
}

HRESULT CHvFileLockManager::Acquire(const wchar_t* name, bool exclusive, DWORD timeoutMs, IHvProgress* progress) {
    if (!name) return E_POINTER;
    const CHvString key(name);
    return Run([&](Attempt* outcome) { return TryOne(key, exclusive, outcome); }, timeoutMs, progress);
}

HRESULT CHvFileLockManager::AcquirePair(const wchar_t* first, const wchar_t* second, bool firstExclusive,
                                        DWORD timeoutMs, IHvProgress* progress) {
    if (!first || !second) return E_POINTER;
    const CHvString a(first), b(second);
    return Run([&](Attempt* outcome) { return TryPair(a, b, firstExclusive, outcome); }, timeoutMs, progress);
}

void CHvFileLockManager::Release(const wchar_t* name, bool exclusive) {
    if (!name) return;
    const CHvString key(name);
    CHvCriticalSectionLock lock(&m_lock);
    HvFileLockRecord* r = m_table.Find(key);
    if (!r) return;
    if (exclusive) {
        --r->nExclusive;
        r->dwOwner = 0;
    } else {
        if (r->dwOwner == GetCurrentThreadId() || r->nShared == 1) r->dwOwner = 0;
        --r->nShared;
    }
    if (r->nShared <= 0 && r->nExclusive <= 0) {
        if (m_event) SetEvent(m_event);
        m_table.Remove(key);
    }
}

bool CHvFileLockManager::IsLockedExclusively(const wchar_t* name) {
    if (!name) return false;
    CHvCriticalSectionLock lock(&m_lock);
    const HvFileLockRecord* r = m_table.Find(CHvString(name));
    return r && r->nExclusive > 0;
}

void CHvFileLockManager::RemoveIfUnused(const wchar_t* name) {
    if (!name) return;
    CHvCriticalSectionLock lock(&m_lock);
    DropIfUnused(CHvString(name));
}

// ---- Holders ----

HRESULT CHvFileLock::Acquire(const wchar_t* name, bool exclusive, DWORD timeoutMs, IHvProgress* progress) {
    CHvFileLockManager* manager = Manager();
    if (!manager) return HV_E_NOTINITIALIZED;
    Release();
    HRESULT hr = manager->Acquire(name, exclusive, timeoutMs, progress);
    if (SUCCEEDED(hr)) {
        m_name = name;
        m_exclusive = exclusive;
    }
    return hr;
}

void CHvFileLock::Release() {
    if (m_name.IsEmpty()) return;
    if (CHvFileLockManager* manager = Manager()) manager->Release(m_name, m_exclusive);
    m_name.Empty();
}

HRESULT CHvFilePairLock::Acquire(const wchar_t* first, const wchar_t* second, int mode, DWORD timeoutMs,
                                 IHvProgress* progress) {
    CHvFileLockManager* manager = Manager();
    if (!manager) return HV_E_NOTINITIALIZED;
    if (IsHeld()) Release();
    HRESULT hr = manager->AcquirePair(first, second, mode == 1, timeoutMs, progress);
    if (SUCCEEDED(hr)) {
        m_first = first;
        m_second = second;
        m_mode = mode;
    }
    return hr;
}

HRESULT CHvFilePairLock::AcquireForCopy(const wchar_t* source, const wchar_t* destination, DWORD timeoutMs,
                                        IHvProgress* progress) {
    return Acquire(source, destination, 0, timeoutMs, progress);
}

HRESULT CHvFilePairLock::AcquireForMove(const wchar_t* source, const wchar_t* destination, DWORD timeoutMs,
                                        IHvProgress* progress) {
    return Acquire(source, destination, 1, timeoutMs, progress);
}

void CHvFilePairLock::Release() {
    if (!IsHeld()) return;
    if (CHvFileLockManager* manager = Manager()) {
        manager->Release(m_first, m_mode == 1);
        manager->Release(m_second, true);
    }
    m_first.Empty();
    m_second.Empty();
}
