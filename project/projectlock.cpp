#include "project/project.h"
#include "shell/services/appupdate.h"

#include <cstring>

namespace {

HVPROJECTLOCK* LockOf(HVPROJECT* project) {
    return project ? &project->editLock : nullptr;
}

// A release that would take a count below zero stores 0, so an unmatched release does no lasting harm.
LONG DecrementClamped(volatile LONG* count) {
    LONG value = InterlockedDecrement(count);
    if (value < 0) {
        InterlockedExchange(count, 0);
        return -1;
    }
    return value;
}

void LockExclusive(HVPROJECTLOCK* lock, int tries, int stepMs, uint32_t self) {
    if (InterlockedIncrement(&lock->exclusiveCount) > 1) return;
    lock->exclusiveThread = self;
    // Waiting is by sleeping: readers hold the lock only for short reads.
    for (int i = 0; i < tries && InterlockedCompareExchange(&lock->sharedCount, 0, 0) != 0; ++i)
        Sleep(static_cast<DWORD>(stepMs / 2));
}

void LockShared(HVPROJECTLOCK* lock, int tries, int stepMs, uint32_t self, uint32_t owner) {
    if (self == owner) return;
    for (int i = 0; i < tries; ++i) {
        InterlockedIncrement(&lock->sharedCount);
        EnterCriticalSection(&lock->guard);
        HVPROJECTLOCKSLOT* slot = Project_FindLockSlot(lock, self);
        if (!slot) {
            slot = Project_FindLockSlot(lock, 0);
            if (slot) slot->threadId = self;
        }
        if (slot && (InterlockedCompareExchange(&lock->exclusiveCount, 0, 0) <= 0 || slot->holdCount > 0)) {
            ++slot->holdCount;
            LeaveCriticalSection(&lock->guard);
            return;
        }
        // A slot taken for this try stays reserved for the thread: it is trying to read.
        LeaveCriticalSection(&lock->guard);
        DecrementClamped(&lock->sharedCount);
        Sleep(static_cast<DWORD>(stepMs));
    }
    // Gave up without a hold: a slot reserved only for the tries is freed again, else the thread could
    // never become the owner.
    EnterCriticalSection(&lock->guard);
    HVPROJECTLOCKSLOT* slot = Project_FindLockSlot(lock, self);
    if (slot && slot->holdCount <= 0) *slot = HVPROJECTLOCKSLOT{};
    LeaveCriticalSection(&lock->guard);
}

} // namespace

void ProjectLock_Init(HVPROJECTLOCK* lock) {
    lock->ownerThread = GetCurrentThreadId();
    lock->tryCount = HVPROJECTLOCK_TRIES;
    lock->waitStepMs = HVPROJECTLOCK_STEP_MS;
    InitializeCriticalSection(&lock->guard);
}

void ProjectLock_Delete(HVPROJECTLOCK* lock) {
    if (!lock || lock->tryCount == 0) return;
    DeleteCriticalSection(&lock->guard);
    std::memset(lock, 0, sizeof(*lock));
}

HVPROJECTLOCKSLOT* Project_FindLockSlot(HVPROJECTLOCK* lock, uint32_t threadId) {
    if (!lock) return nullptr;
    for (HVPROJECTLOCKSLOT& slot : lock->slots)
        if (slot.threadId == threadId) return &slot;
    return nullptr;
}

void Project_LockEx(HVPROJECT* project, int exclusive, int shortWait) {
    HVPROJECTLOCK* lock = LockOf(project);
    if (!lock) return;
    int tries = lock->tryCount;
    uint32_t owner = lock->ownerThread;
    uint32_t self = GetCurrentThreadId();
    int step = shortWait == 1 ? 1 : lock->waitStepMs;
    if (exclusive)
        LockExclusive(lock, tries, step, self);
    else
        LockShared(lock, tries, step, self, owner);
}

void Project_Lock(HVPROJECT* project, int exclusive) {
    Project_LockEx(project, exclusive, 0);
}

void Project_LockShortWait(HVPROJECT* project, int exclusive) {
    Project_LockEx(project, exclusive, 1);
}

void Project_Unlock(HVPROJECT* project, int exclusive) {
    HVPROJECTLOCK* lock = LockOf(project);
    if (!lock) return;
    uint32_t self = GetCurrentThreadId();
    if (exclusive) {
        if (DecrementClamped(&lock->exclusiveCount) != 0) return;
        lock->exclusiveThread = 0;
        if (InterlockedExchange(&lock->deferredFlush, 0)) HvApp_FlushFrameUpdates();
        return;
    }
    if (self == lock->ownerThread) return;
    EnterCriticalSection(&lock->guard);
    if (HVPROJECTLOCKSLOT* slot = Project_FindLockSlot(lock, self)) {
        if (--slot->holdCount <= 0) {
            slot->holdCount = 0;
            slot->threadId = 0;
        }
    }
    LeaveCriticalSection(&lock->guard);
    DecrementClamped(&lock->sharedCount);
}

int Project_IsLocked(HVPROJECT* project, int mode) {
    HVPROJECTLOCK* lock = LockOf(project);
    if (!lock) return 0;
    if (mode == 0) return InterlockedCompareExchange(&lock->sharedCount, 0, 0) > 0 ? 1 : 0;
    if (mode == 1) return InterlockedCompareExchange(&lock->exclusiveCount, 0, 0) > 0 ? 1 : 0;
    return 0;
}

uint32_t Project_SetLockOwnerThread(HVPROJECT* project, uint32_t threadId) {
    HVPROJECTLOCK* lock = LockOf(project);
    if (!lock) return 0;
    while (threadId != lock->ownerThread) {
        EnterCriticalSection(&lock->guard);
        if (InterlockedCompareExchange(&lock->exclusiveCount, 0, 0) == 0 &&
            !Project_FindLockSlot(lock, threadId)) {
            uint32_t previous = lock->ownerThread;
            lock->ownerThread = threadId;
            LeaveCriticalSection(&lock->guard);
            return previous;
        }
        LeaveCriticalSection(&lock->guard);
        Sleep(static_cast<DWORD>(lock->waitStepMs));
    }
    return threadId;
}

uint32_t Project_GetLockOwnerThread(HVPROJECT* project) {
    return project ? project->editLock.ownerThread : 0;
}

int Project_IsLockOwnerThread(HVPROJECT* project) {
    return project && project->editLock.ownerThread == GetCurrentThreadId() ? 1 : 0;
}

int Project_DeferUiFlushIfLocked(HVPROJECT* project) {
    HVPROJECTLOCK* lock = LockOf(project);
    if (!lock || InterlockedCompareExchange(&lock->exclusiveCount, 0, 0) <= 0) return 0;
    InterlockedExchange(&lock->deferredFlush, 1);
    if (InterlockedCompareExchange(&lock->exclusiveCount, 0, 0) > 0) return 1;
    // The edit ended while the flush was being deferred; its release may have looked for the request before
    // it was made. Whoever takes the request back flushes, so the flush is neither lost nor run twice.
    return InterlockedExchange(&lock->deferredFlush, 0) ? 0 : 1;
}
