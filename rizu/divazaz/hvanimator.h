// The UI animator: time-based interface animations on the UI thread without a thread of their own. Animated
// objects register and are called back with the time since they started, at a fast idle rate served by the
// framework message loop while the queue is empty and a slower timer rate served by a thread timer while the
// application is busy. Objects may come and go while the animator calls them; such changes wait for the end
// of the step. One animator exists per process. UI thread only.
#pragma once

#include "rizu/hvrefbase.h"

#include "hvcore/hvlist.h"

#include <cstdint>

class CHvUIAnimated;

// Calls per second: the timer rate and the idle rate; 0 or less disables that clock.
struct HvAnimRates {
    double timerRate;
    double idleRate;
};

// A state attached to an animated object.
class CHvUnimationState : public CHvRefBase {
public:
    int32_t m_fRunning = 0;
    int64_t m_nStartOffset = 0; // the object's elapsed time when the state was attached (100 ns units)
    CHvUIAnimated* m_pOwner = nullptr;
};

class CHvUIAnimatorManager {
public:
    CHvUIAnimatorManager();
    ~CHvUIAnimatorManager();
    CHvUIAnimatorManager(const CHvUIAnimatorManager&) = delete;
    CHvUIAnimatorManager& operator=(const CHvUIAnimatorManager&) = delete;

    static CHvUIAnimatorManager* Get();

    HRESULT Init(const HvAnimRates* defaultRates);
    HRESULT Add(CHvUIAnimated* object, const HvAnimRates* rates);
    HRESULT Remove(CHvUIAnimated* object);
    // Calls the due objects (fire) and plans the thread timer; the milliseconds until the earliest idle due
    // time (0x7FFFFFFF when none).
    int32_t Step(int fire);
    void Clear();
    bool IsRegistered(const CHvUIAnimated* object) const { return Find(object) >= 0; }
    int Find(const CHvUIAnimated* object) const;
    bool IsPending(const CHvUIAnimated* object) const;
    // Entries not marked for removal.
    bool HasRunning() const;
    int GetCount() const { return HvList_IsListFast(&m_entries) ? m_entries.nItems : 0; }
    const HvAnimRates& GetDefaultRates() const { return m_defaults; }

    struct Entry {
        CHvUIAnimated* object;
        double timerRate;
        double idleRate;
        uint32_t start;
        int32_t hasIdleDue;
        uint32_t idleDue;
        int32_t hasTimerDue;
        uint32_t timerDue;
        int32_t removed;
    };
    struct Pending {
        CHvUIAnimated* object;
        double timerRate;
        double idleRate;
        int32_t hasRates;
    };

private:
    Entry* EntryAt(int i) const { return reinterpret_cast<Entry*>(m_entries.pItems) + i; }
    Pending* PendingAt(int i) const { return reinterpret_cast<Pending*>(m_pending.pItems) + i; }
    void Schedule(Entry* e, uint32_t now);
    HRESULT InsertEntry(CHvUIAnimated* object, const HvAnimRates& rates);
    void DeleteEntry(int index);

    tHVLIST m_entries;
    UINT_PTR m_timer = 0;
    int32_t m_fStepping = 0;
    int32_t m_fDeferring = 0;
    HvAnimRates m_defaults = {10.0, 30.0};
    tHVLIST m_pending;
    int32_t m_nRemoved = 0;
};

// The thread timer's callback: steps the global animator with fire = 1.
void CALLBACK HvUIAnimator_TimerProc(HWND, UINT, UINT_PTR, DWORD);

// What derived animations implement.
class CHvUIAnimated {
public:
    CHvUIAnimated();
    virtual ~CHvUIAnimated();
    // elapsed: 100 ns units since the entry was created. 0: finished (removed); 1: go on (due times planned
    // again); other values leave the entry as it is.
    virtual int OnAnimate(int64_t elapsed) = 0;
    virtual void AdjustRates(HvAnimRates* rates) {}
    virtual void UpdateStates(int code, void* data) {}

    HRESULT Start(const HvAnimRates* rates);
    HRESULT Stop();
    HRESULT StopAll();
    HRESULT AttachState(CHvUnimationState* state);
    bool HasRunningState(int code, void* data);
    // The time since the object started, in 100 ns units (0 while not running).
    int64_t Elapsed() const;

    int32_t m_fRunning = 0;
    tHVLIST m_states; // CHvUnimationState pointers, one reference each
    uint32_t m_dwStart = 0;
};

// An animation of a duration towards an end; its position operation takes 0..1.
class CHvUITimedAnimation : public CHvUIAnimated {
public:
    virtual void SetPosition(double position) {}
    HRESULT Restart(int64_t duration, int32_t kind, const HvAnimRates* rates);
    int64_t m_nDuration = 0;
    int32_t m_nKind = 0;
};

// The animator's own tick (due animations run at once) and the removal of all its animations.
int32_t HvAnim_TickNow(CHvUIAnimatorManager* animator);
void HvAnim_ClearAll(CHvUIAnimatorManager* animator);
