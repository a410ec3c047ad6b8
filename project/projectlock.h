// The project edit lock: a reader/writer lock for one editing (owner) thread and many reading threads.
// Exclusive holds mark an edit in progress; they nest and never wait for each other, only for readers to
// leave. Shared holds of the owner cost nothing. Waits are bounded and no call reports a result.
#pragma once
#include <windows.h>
#include <stdint.h>

struct HVPROJECT;

#define HVPROJECTLOCK_SLOTS 16
#define HVPROJECTLOCK_TRIES 10000
#define HVPROJECTLOCK_STEP_MS 10

struct HVPROJECTLOCKSLOT {
    uint32_t threadId; // 0: free
    int32_t holdCount;
};

struct HVPROJECTLOCK {
    uint32_t ownerThread;
    int32_t tryCount; // 0: never initialised
    int32_t waitStepMs;
    CRITICAL_SECTION guard;
    volatile LONG sharedCount;
    HVPROJECTLOCKSLOT slots[HVPROJECTLOCK_SLOTS];
    volatile uint32_t exclusiveThread;
    volatile LONG exclusiveCount;
    volatile LONG deferredFlush;
};

// Sets a zeroed lock up: owner = calling thread, 10,000 tries of 10 ms.
void ProjectLock_Init(HVPROJECTLOCK* lock);
// Deletes the guard and zeroes the lock (only when it was initialised).
void ProjectLock_Delete(HVPROJECTLOCK* lock);

void Project_Lock(HVPROJECT* project, int exclusive);
void Project_LockShortWait(HVPROJECT* project, int exclusive);
void Project_LockEx(HVPROJECT* project, int exclusive, int shortWait);
void Project_Unlock(HVPROJECT* project, int exclusive);
// Mode 0: 1 while shared holds are counted; mode 1: 1 while an edit is in progress; other modes 0.
int Project_IsLocked(HVPROJECT* project, int mode);
// Makes the thread the owner once no edit runs and it holds no shared hold; returns the previous owner
// (the given id when it already owns).
uint32_t Project_SetLockOwnerThread(HVPROJECT* project, uint32_t threadId);
uint32_t Project_GetLockOwnerThread(HVPROJECT* project);
int Project_IsLockOwnerThread(HVPROJECT* project);
// While an edit is in progress: remembers a flush for the end of the edit and returns 1; else 0.
int Project_DeferUiFlushIfLocked(HVPROJECT* project);
// The slot of a thread (0: a free slot), or null.
HVPROJECTLOCKSLOT* Project_FindLockSlot(HVPROJECTLOCK* lock, uint32_t threadId);

// Holds the lock for a scope.
class ProjectLockHold {
public:
    ProjectLockHold(HVPROJECT* project, int exclusive) : project_(project), exclusive_(exclusive) {
        Project_Lock(project_, exclusive_);
    }
    ~ProjectLockHold() { Project_Unlock(project_, exclusive_); }
    ProjectLockHold(const ProjectLockHold&) = delete;
    ProjectLockHold& operator=(const ProjectLockHold&) = delete;

private:
    HVPROJECT* project_;
    int exclusive_;
};
