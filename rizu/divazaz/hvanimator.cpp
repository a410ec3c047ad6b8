#include "rizu/divazaz/hvanimator.h"

#include "hvcore/hvresult.h"

#include <climits>
#include <cstring>
#include <mmsystem.h>

namespace {

CHvUIAnimatorManager* g_animator = nullptr;
constexpr uint32_t kListFlags = 0x4000000C;
constexpr int32_t kNoDue = INT_MAX;

int32_t Delay(int32_t has, uint32_t due, uint32_t now) {
    return has ? static_cast<int32_t>(due - now) : kNoDue;
}

void Plan(double rate, uint32_t now, int32_t* has, uint32_t* due) {
    if (rate > 0) {
        *due = static_cast<uint32_t>(1000.0 / rate + now + 0.5);
        *has = 1;
    } else {
        *due = 0;
        *has = 0;
    }
}

int CompareObjects(void*, const void* key, const void* item) {
    const auto a = reinterpret_cast<uintptr_t>(*static_cast<CHvUIAnimated* const*>(key));
    const auto b = reinterpret_cast<uintptr_t>(static_cast<const CHvUIAnimatorManager::Entry*>(item)->object);
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

CHvUIAnimatorManager::CHvUIAnimatorManager() {
    std::memset(&m_entries, 0, sizeof m_entries);
    std::memset(&m_pending, 0, sizeof m_pending);
    g_animator = this;
}

CHvUIAnimatorManager::~CHvUIAnimatorManager() {
    Clear();
    if (HvList_IsListFast(&m_pending)) HvList_Destroy(&m_pending);
    if (g_animator == this) g_animator = nullptr;
}

CHvUIAnimatorManager* CHvUIAnimatorManager::Get() {
    return g_animator;
}

HRESULT CHvUIAnimatorManager::Init(const HvAnimRates* defaultRates) {
    if (defaultRates) m_defaults = *defaultRates;
    Clear();
    HRESULT hr = HvList_CreateExZ(&m_entries, sizeof(Entry), 10, 10, kListFlags, nullptr, 0, nullptr);
    if (FAILED(hr)) return hr;
    if (HvList_IsListFast(&m_pending)) HvList_Destroy(&m_pending);
    std::memset(&m_pending, 0, sizeof m_pending);
    return HvList_CreateExZ(&m_pending, sizeof(Pending), 10, 10, kListFlags, nullptr, 0, nullptr);
}

void CHvUIAnimatorManager::Clear() {
    if (m_timer) {
        KillTimer(nullptr, m_timer);
        m_timer = 0;
    }
    for (int i = 0; i < GetCount(); ++i) EntryAt(i)->object->m_fRunning = 0;
    if (HvList_IsListFast(&m_entries)) HvList_Destroy(&m_entries);
    std::memset(&m_entries, 0, sizeof m_entries);
    m_nRemoved = 0;
}

int CHvUIAnimatorManager::Find(const CHvUIAnimated* object) const {
    if (!HvList_IsListFast(&m_entries)) return -1;
    return HvList_FindSortedItemRange(&m_entries, &object, 0, -1, CompareObjects, nullptr);
}

bool CHvUIAnimatorManager::IsPending(const CHvUIAnimated* object) const {
    if (!HvList_IsListFast(&m_pending)) return false;
    for (int i = 0; i < m_pending.nItems; ++i)
        if (PendingAt(i)->object == object) return true;
    return false;
}

bool CHvUIAnimatorManager::HasRunning() const {
    for (int i = 0; i < GetCount(); ++i)
        if (!EntryAt(i)->removed) return true;
    return false;
}

void CHvUIAnimatorManager::Schedule(Entry* e, uint32_t now) {
    Plan(e->idleRate, now, &e->hasIdleDue, &e->idleDue);
    Plan(e->timerRate, now, &e->hasTimerDue, &e->timerDue);
}

HRESULT CHvUIAnimatorManager::InsertEntry(CHvUIAnimated* object, const HvAnimRates& rates) {
    Entry e = {};
    e.object = object;
    e.timerRate = rates.timerRate;
    e.idleRate = rates.idleRate;
    e.start = timeGetTime();
    Schedule(&e, e.start);
    const int at = HvList_FindSortedInsertIndexRange(&m_entries, &object, 0, -1, CompareObjects, nullptr);
    return HvList_InsertList(&m_entries, at < 0 ? -1 : at, &e, 1);
}

void CHvUIAnimatorManager::DeleteEntry(int index) {
    HvList_DeleteList(&m_entries, index, 1, 0);
}

HRESULT CHvUIAnimatorManager::Add(CHvUIAnimated* object, const HvAnimRates* rates) {
    if (!object) return E_POINTER;
    if (!HvList_IsListFast(&m_entries)) return HV_E_NOTINITIALIZED;
    if (m_fStepping) {
        const int at = Find(object);
        if (at >= 0) {
            Entry* e = EntryAt(at);
            if (e->removed) {
                e->removed = 0;
                --m_nRemoved;
            }
            object->m_fRunning = 1;
            return S_OK;
        }
        if (IsPending(object)) return E_INVALIDARG;
        Pending p = {object, rates ? rates->timerRate : 0.0, rates ? rates->idleRate : 0.0, rates ? 1 : 0};
        HRESULT hr = HvList_InsertList(&m_pending, -1, &p, 1);
        if (SUCCEEDED(hr)) object->m_fRunning = 1;
        return hr;
    }
    if (Find(object) >= 0) return E_INVALIDARG;
    HRESULT hr = InsertEntry(object, rates ? *rates : m_defaults);
    if (FAILED(hr)) return hr;
    object->m_fRunning = 1;
    if (!m_fDeferring) Step(0);
    return S_OK;
}

HRESULT CHvUIAnimatorManager::Remove(CHvUIAnimated* object) {
    if (!object) return E_POINTER;
    const int at = Find(object);
    if (m_fStepping) {
        if (at >= 0) {
            Entry* e = EntryAt(at);
            if (!e->removed) {
                e->removed = 1;
                ++m_nRemoved;
            }
            object->m_fRunning = 0;
            return S_OK;
        }
        bool found = false;
        for (int i = HvList_IsListFast(&m_pending) ? m_pending.nItems - 1 : -1; i >= 0; --i)
            if (PendingAt(i)->object == object) {
                HvList_DeleteList(&m_pending, i, 1, 0);
                found = true;
            }
        if (!found) return E_INVALIDARG;
        object->m_fRunning = 0;
        return S_OK;
    }
    if (at < 0) return E_INVALIDARG;
    object->m_fRunning = 0;
    DeleteEntry(at);
    return S_OK;
}

int32_t CHvUIAnimatorManager::Step(int fire) {
    m_fStepping = 1;
    if (m_timer) {
        KillTimer(nullptr, m_timer);
        m_timer = 0;
    }
    const uint32_t now = timeGetTime();
    int32_t earliestIdle = kNoDue, earliestTimer = kNoDue;
    // Callbacks only mark removals and queue additions while the step runs, so indices stay put; an entry that
    // finishes is deleted at once and the walk goes on with the one that moved into its place.
    for (int i = 0; i < GetCount();) {
        Entry* e = EntryAt(i);
        if (e->removed) {
            ++i;
            continue;
        }
        const int32_t idle = Delay(e->hasIdleDue, e->idleDue, now);
        const int32_t timer = Delay(e->hasTimerDue, e->timerDue, now);
        if (idle < earliestIdle) earliestIdle = idle;
        if (fire && (idle <= 0 || timer <= 0)) {
            CHvUIAnimated* object = e->object;
            const int answer = object->OnAnimate(static_cast<int64_t>(now - e->start) * 10000);
            e = EntryAt(i);
            if (answer == 0 && !e->removed) {
                object->m_fRunning = 0;
                DeleteEntry(i);
                continue;
            }
            if (answer == 1) Schedule(e, now);
        }
        const int32_t after = Delay(e->hasTimerDue, e->timerDue, now);
        if (!e->removed && after < earliestTimer) earliestTimer = after;
        ++i;
    }
    if (earliestTimer != kNoDue)
        m_timer = SetTimer(nullptr, 0, static_cast<UINT>(earliestTimer > 1 ? earliestTimer : 1), HvUIAnimator_TimerProc);
    m_fStepping = 0;
    if (!m_fDeferring) {
        m_fDeferring = 1;
        for (int i = GetCount() - 1; i >= 0; --i)
            if (EntryAt(i)->removed) {
                DeleteEntry(i);
                --m_nRemoved;
            }
        bool added = false;
        while (HvList_IsListFast(&m_pending) && m_pending.nItems > 0) {
            const Pending p = *PendingAt(m_pending.nItems - 1);
            HvList_DeleteList(&m_pending, m_pending.nItems - 1, 1, 0);
            const HvAnimRates rates = {p.timerRate, p.idleRate};
            Add(p.object, p.hasRates ? &rates : nullptr);
            added = true;
        }
        if (added) Step(0);
        m_fDeferring = 0;
    }
    return earliestIdle;
}

void CALLBACK HvUIAnimator_TimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (g_animator) g_animator->Step(1);
}

// ---- Animated objects ----

CHvUIAnimated::CHvUIAnimated() {
    std::memset(&m_states, 0, sizeof m_states);
}

CHvUIAnimated::~CHvUIAnimated() {
    if (m_fRunning && g_animator) g_animator->Remove(this);
    if (HvList_IsListFast(&m_states)) {
        for (int i = 0; i < m_states.nItems; ++i) reinterpret_cast<CHvUnimationState**>(m_states.pItems)[i]->Release();
        HvList_Destroy(&m_states);
    }
}

int64_t CHvUIAnimated::Elapsed() const {
    return m_fRunning ? static_cast<int64_t>(timeGetTime() - m_dwStart) * 10000 : 0;
}

HRESULT CHvUIAnimated::Start(const HvAnimRates* rates) {
    if (!g_animator) return HV_E_NOTINITIALIZED;
    if (m_fRunning) g_animator->Remove(this);
    m_dwStart = timeGetTime();
    return g_animator->Add(this, rates);
}

HRESULT CHvUIAnimated::Stop() {
    if (!g_animator) return HV_E_NOTINITIALIZED;
    if (!m_fRunning) return HV_S_NOTHINGDONE;
    return g_animator->Remove(this);
}

HRESULT CHvUIAnimated::StopAll() {
    if (!g_animator) return HV_E_NOTINITIALIZED;
    if (m_fRunning && HvList_IsListFast(&m_states)) {
        for (int i = 0; i < m_states.nItems; ++i) {
            CHvUnimationState* state = reinterpret_cast<CHvUnimationState**>(m_states.pItems)[i];
            state->m_fRunning = 0;
            state->Release();
        }
        HvList_DeleteList(&m_states, 0, m_states.nItems, 0);
    }
    return Stop();
}

HRESULT CHvUIAnimated::AttachState(CHvUnimationState* state) {
    if (!g_animator) return HV_E_NOTINITIALIZED;
    if (!state) return E_POINTER;
    if (!HvList_IsListFast(&m_states)) {
        HRESULT hr = HvList_CreateExZ(&m_states, sizeof(CHvUnimationState*), 10, 10, kListFlags, nullptr, 0, nullptr);
        if (FAILED(hr)) return hr;
    }
    bool attached = false;
    for (int i = 0; i < m_states.nItems && !attached; ++i)
        attached = reinterpret_cast<CHvUnimationState**>(m_states.pItems)[i] == state;
    if (!attached) {
        HRESULT hr = HvList_InsertList(&m_states, -1, &state, 1);
        if (FAILED(hr)) return hr;
        state->AddRef();
    }
    if (m_fRunning) {
        state->m_nStartOffset = Elapsed();
    } else {
        HvAnimRates rates = {10.0, 30.0};
        AdjustRates(&rates);
        m_dwStart = timeGetTime();
        state->m_nStartOffset = 0;
        HRESULT hr = g_animator->Add(this, &rates);
        if (FAILED(hr)) return hr;
    }
    state->m_fRunning = 1;
    state->m_pOwner = this;
    return S_OK;
}

bool CHvUIAnimated::HasRunningState(int code, void* data) {
    UpdateStates(code, data);
    if (!HvList_IsListFast(&m_states)) return false;
    for (int i = 0; i < m_states.nItems; ++i)
        if (reinterpret_cast<CHvUnimationState**>(m_states.pItems)[i]->m_fRunning) return true;
    return false;
}

HRESULT CHvUITimedAnimation::Restart(int64_t duration, int32_t kind, const HvAnimRates* rates) {
    CHvUIAnimatorManager* animator = CHvUIAnimatorManager::Get();
    if (!animator) return HV_E_NOTINITIALIZED;
    if (m_fRunning) animator->Remove(this);
    if (m_nDuration < 0) {
        SetPosition(1.0);
        return HV_S_NOTHINGDONE;
    }
    m_nDuration = duration;
    m_nKind = kind;
    m_dwStart = timeGetTime();
    return animator->Add(this, rates);
}

int32_t HvAnim_TickNow(CHvUIAnimatorManager* animator) {
    return animator ? animator->Step(1) : INT_MAX;
}

void HvAnim_ClearAll(CHvUIAnimatorManager* animator) {
    if (animator) animator->Clear();
}
