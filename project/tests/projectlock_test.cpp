#include "fixture.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace modeltest;

namespace {

class EditLock : public ProjectTest {
protected:
    HVPROJECTLOCK& lock() { return project->editLock; }
    LONG Shared() { return InterlockedCompareExchange(&lock().sharedCount, 0, 0); }
    LONG Exclusive() { return InterlockedCompareExchange(&lock().exclusiveCount, 0, 0); }
    int UsedSlots() {
        int n = 0;
        for (const HVPROJECTLOCKSLOT& slot : lock().slots) n += slot.threadId != 0;
        return n;
    }
    // Waits (bounded) until a condition holds.
    template <class F> bool WaitFor(F condition) {
        for (int i = 0; i < 2000; ++i) {
            if (condition()) return true;
            Sleep(1);
        }
        return condition();
    }
};

TEST(EditLockNull, EveryCallOnANullProjectDoesNothing) {
    Project_Lock(nullptr, 1);
    Project_Lock(nullptr, 0);
    Project_Unlock(nullptr, 1);
    Project_Unlock(nullptr, 0);
    EXPECT_EQ(Project_IsLocked(nullptr, 0), 0);
    EXPECT_EQ(Project_IsLocked(nullptr, 1), 0);
    EXPECT_EQ(Project_SetLockOwnerThread(nullptr, 5), 0u);
    EXPECT_EQ(Project_GetLockOwnerThread(nullptr), 0u);
    EXPECT_EQ(Project_IsLockOwnerThread(nullptr), 0);
    EXPECT_EQ(Project_DeferUiFlushIfLocked(nullptr), 0);
    EXPECT_EQ(Project_FindLockSlot(nullptr, 0), nullptr);
}

TEST_F(EditLock, TheOwnersSharedHoldsCostNothing) {
    Project_Lock(project, 0);
    Project_Lock(project, 0);
    EXPECT_EQ(Shared(), 0);
    EXPECT_EQ(UsedSlots(), 0);
    Project_Unlock(project, 0);
    Project_Unlock(project, 0);
    EXPECT_EQ(Shared(), 0);
    EXPECT_EQ(Project_IsLockOwnerThread(project), 1);
}

TEST_F(EditLock, NestedExclusiveHoldsEndWithTheOutermostRelease) {
    Project_Lock(project, 1);
    EXPECT_EQ(lock().exclusiveThread, GetCurrentThreadId());
    Project_Lock(project, 1);
    EXPECT_EQ(Exclusive(), 2);
    EXPECT_EQ(Project_IsLocked(project, 1), 1);
    Project_Unlock(project, 1);
    EXPECT_EQ(lock().exclusiveThread, GetCurrentThreadId()) << "still inside the outer edit";
    Project_Unlock(project, 1);
    EXPECT_EQ(lock().exclusiveThread, 0u);
    EXPECT_EQ(Project_IsLocked(project, 1), 0);
    EXPECT_EQ(Project_IsLocked(project, 7), 0);
}

TEST_F(EditLock, UnmatchedReleasesLeaveTheCountsAtZero) {
    Project_Unlock(project, 1);
    std::thread([&] { Project_Unlock(project, 0); }).join();
    EXPECT_EQ(Exclusive(), 0);
    EXPECT_EQ(Shared(), 0);
    Project_Lock(project, 1);
    EXPECT_EQ(Exclusive(), 1) << "a later edit counts from zero";
    Project_Unlock(project, 1);
}

TEST_F(EditLock, ASecondExclusiveHolderReturnsAtOnce) {
    Project_Lock(project, 1);
    std::thread([&] {
        Project_Lock(project, 1); // would wait for readers only as the first holder
        EXPECT_EQ(Exclusive(), 2);
        Project_Unlock(project, 1);
    }).join();
    Project_Unlock(project, 1);
    EXPECT_EQ(Exclusive(), 0);
}

TEST_F(EditLock, AReaderHoldingSharedGetsAnotherHoldDuringAnEdit) {
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> grantedDuringEdit{false};
    std::thread reader([&] {
        Project_Lock(project, 0);
        SetEvent(held);
        // Wait (bounded) for the owner's edit to begin; it then waits for this reader.
        WaitFor([&] { return Exclusive() > 0; });
        Project_Lock(project, 0); // granted at once: this thread already reads
        grantedDuringEdit = Exclusive() > 0;
        Project_Unlock(project, 0);
        Project_Unlock(project, 0);
    });
    WaitForSingleObject(held, INFINITE);
    EXPECT_EQ(Shared(), 1);
    EXPECT_EQ(UsedSlots(), 1);
    Project_Lock(project, 1); // waits for the reader to leave
    EXPECT_EQ(Shared(), 0) << "the edit went on only after the reader left";
    Project_Unlock(project, 1);
    reader.join();
    EXPECT_TRUE(grantedDuringEdit);
    EXPECT_EQ(UsedSlots(), 0);
    CloseHandle(held);
}

TEST_F(EditLock, ANewReaderWaitsForTheEditToEnd) {
    Project_Lock(project, 1);
    std::atomic<bool> granted{false};
    std::thread reader([&] {
        Project_Lock(project, 0);
        granted = true;
        Project_Unlock(project, 0);
    });
    Sleep(60);
    EXPECT_FALSE(granted) << "readers stay out during an edit";
    EXPECT_EQ(Shared(), 0) << "a waiting reader does not count between its tries";
    Project_Unlock(project, 1);
    reader.join();
    EXPECT_TRUE(granted);
    EXPECT_EQ(Shared(), 0);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(EditLock, TheSeventeenthReaderWaitsForAFreeSlot) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> holding{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 16; ++i)
        readers.emplace_back([&] {
            Project_Lock(project, 0);
            ++holding;
            WaitForSingleObject(release, INFINITE);
            Project_Unlock(project, 0);
        });
    ASSERT_TRUE(WaitFor([&] { return holding == 16; }));
    EXPECT_EQ(UsedSlots(), 16);
    std::atomic<bool> seventeenth{false};
    std::thread late([&] {
        Project_Lock(project, 0);
        seventeenth = true;
        Project_Unlock(project, 0);
    });
    Sleep(60);
    EXPECT_FALSE(seventeenth);
    SetEvent(release);
    for (auto& t : readers) t.join();
    late.join();
    EXPECT_TRUE(seventeenth);
    EXPECT_EQ(Shared(), 0);
    EXPECT_EQ(UsedSlots(), 0);
    CloseHandle(release);
}

TEST_F(EditLock, OwnershipMovesToAWorkerAndBack) {
    uint32_t ui = GetCurrentThreadId();
    EXPECT_EQ(Project_SetLockOwnerThread(project, ui), ui) << "already the owner";
    std::thread worker([&] {
        uint32_t self = GetCurrentThreadId();
        uint32_t previous = Project_SetLockOwnerThread(project, self);
        EXPECT_EQ(previous, ui);
        EXPECT_EQ(Project_IsLockOwnerThread(project), 1);
        Project_Lock(project, 0); // free for the owner
        EXPECT_EQ(Shared(), 0);
        Project_Unlock(project, 0);
        Project_SetLockOwnerThread(project, previous);
    });
    worker.join();
    EXPECT_EQ(Project_GetLockOwnerThread(project), ui);
}

TEST_F(EditLock, OwnershipWaitsUntilTheNewOwnerReleasesItsSharedHold) {
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> released{false};
    std::atomic<uint32_t> readerId{0};
    std::thread reader([&] {
        readerId = GetCurrentThreadId();
        Project_Lock(project, 0);
        SetEvent(held);
        Sleep(80);
        released = true;
        Project_Unlock(project, 0);
    });
    WaitForSingleObject(held, INFINITE);
    uint32_t previous = Project_SetLockOwnerThread(project, readerId);
    EXPECT_TRUE(released) << "the move waited for the reader's hold to end";
    reader.join();
    Project_SetLockOwnerThread(project, previous);
}

struct FlushLog {
    int calls = 0;
    uint64_t second = 0;
};

void CountFlush(uint64_t, uint64_t second, void* context) {
    auto* log = static_cast<FlushLog*>(context);
    ++log->calls;
    log->second |= second;
}

TEST_F(EditLock, AFlushAskedForDuringAnEditRunsOnceAtItsEnd) {
    FlushLog log;
    PFNHVFRAMEUPDATE previous;
    void* previousContext;
    HvApp_SetFrameUpdateHook(CountFlush, &log, &previous, &previousContext);
    Project_Lock(project, 1);
    Project_SetDirty(project, HVDIRTY_EVENTLIST);
    EXPECT_EQ(HvApp_FlushFrameUpdates(), 1) << "deferred";
    Project_Lock(project, 1);
    EXPECT_EQ(HvApp_FlushFrameUpdates(), 1);
    Project_Unlock(project, 1);
    EXPECT_EQ(log.calls, 0) << "the inner release does not flush";
    Project_Unlock(project, 1);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.second & HVDIRTY_EVENTLIST, HVDIRTY_EVENTLIST);
    EXPECT_EQ(ProjectWord(), 0u) << "the words were exchanged";
    EXPECT_EQ(HvApp_FlushFrameUpdates(), 1) << "nothing pending";
    Project_Lock(project, 1);
    Project_Unlock(project, 1);
    EXPECT_EQ(log.calls, 1) << "an edit without a deferred flush flushes nothing";
    HvApp_SetFrameUpdateHook(previous, previousContext, nullptr, nullptr);
}

// Readers check a pair of fields that the owner thread changes together under the exclusive lock.
TEST_F(EditLock, RacingReadersNeverSeeAHalfMadeEdit) {
    struct Pair {
        volatile int64_t a = 0;
        volatile int64_t b = 0;
    } pair;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 6; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                Project_Lock(project, 0);
                int64_t a = pair.a;
                Sleep(0);
                if (pair.b != -a) ++torn;
                ++reads;
                Project_Unlock(project, 0);
            }
        });
    // On a loaded machine the readers may not be scheduled before the edits end: let them start first.
    for (int wait = 0; reads == 0 && wait < 30000; ++wait) Sleep(1);
    for (int i = 1; i <= 300; ++i) {
        Project_Lock(project, 1);
        pair.a = i;
        Sleep(0);
        pair.b = -i;
        Project_Unlock(project, 1);
        if (i % 50 == 0) Sleep(1);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(Shared(), 0);
    EXPECT_EQ(Exclusive(), 0);
    EXPECT_EQ(UsedSlots(), 0);
}

// Worker threads read the model (events of a track) while the owner inserts, moves and deletes events.
TEST_F(EditLock, WorkersReadTracksWhileTheOwnerEdits) {
    HVTRACK* track = AddTrack(2);
    std::atomic<bool> stop{false};
    std::atomic<int> unsorted{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                Project_Lock(project, 0);
                if (!IsSorted(track)) ++unsorted;
                Project_Unlock(project, 0);
            }
        });
    for (int i = 0; i < 200; ++i) {
        HVEVENT* event = AddEvent(track, (i * 7919 % 101) * kSecond, kSecond);
        Event_SetStart(project, event, (i * 31 % 53) * kSecond, nullptr, 0);
        if (i % 3 == 0) Project_DeleteEvent(project, Track_GetEvent(track, 0), 0);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(unsorted, 0);
    EXPECT_TRUE(IsSorted(track));
}

// The bounds of the waits, with a lock that gives up after a few tries instead of 10,000.
TEST_F(EditLock, AReaderThatGivesUpHoldsNothingAndFreesItsSlot) {
    Project_Lock(project, 1);
    lock().tryCount = 5;
    std::thread([&] {
        Project_Lock(project, 0); // five tries of 10 ms, then on without a hold
        EXPECT_EQ(Shared(), 0) << "a reader that gave up is not counted";
        EXPECT_EQ(UsedSlots(), 0) << "nor does it keep the slot it tried with, which would bar it as owner";
    }).join();
    lock().tryCount = HVPROJECTLOCK_TRIES;
    Project_Unlock(project, 1);
}

TEST_F(EditLock, AnEditorGoesOnWhenReadersOutstayTheBound) {
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread reader([&] {
        Project_Lock(project, 0);
        SetEvent(held);
        WaitForSingleObject(release, INFINITE);
        Project_Unlock(project, 0);
    });
    WaitForSingleObject(held, INFINITE);
    lock().tryCount = 4;
    Project_Lock(project, 1); // four tries of 5 ms
    EXPECT_EQ(Exclusive(), 1) << "the hold stands although the reader stayed";
    EXPECT_EQ(Shared(), 1);
    EXPECT_EQ(lock().exclusiveThread, GetCurrentThreadId());
    Project_Unlock(project, 1);
    lock().tryCount = HVPROJECTLOCK_TRIES;
    SetEvent(release);
    reader.join();
    EXPECT_EQ(Shared(), 0);
    EXPECT_EQ(UsedSlots(), 0);
    CloseHandle(held);
    CloseHandle(release);
}

// Twenty readers race for the sixteen slots with nested holds while the owner edits: a reader holding the
// lock never sees an edit in progress (the edit waits for its hold to end), and all counts end at zero.
TEST_F(EditLock, NestedReadersRaceForTheSlotsWhileTheOwnerEdits) {
    std::atomic<bool> stop{false}, inEdit{false};
    std::atomic<int> overlaps{0}, reads{0}, maxSlots{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 20; ++r)
        readers.emplace_back([&, r] {
            for (int round = 0; !stop || round < 3; ++round) {
                int depth = 1 + (r + round) % 3;
                Project_Lock(project, 0);
                // The outermost hold was granted with no edit running, and edits wait for this hold to end.
                if (inEdit) ++overlaps;
                for (int d = 1; d < depth; ++d) Project_Lock(project, 0);
                int used = UsedSlots();
                for (int seen = maxSlots; used > seen && !maxSlots.compare_exchange_weak(seen, used);) {
                }
                Sleep(0);
                if (inEdit) ++overlaps;
                for (int d = 1; d < depth; ++d) Project_Unlock(project, 0);
                Project_Unlock(project, 0);
                ++reads;
                if (round % 8 == 0) Sleep(1);
            }
        });
    for (int wait = 0; reads < 20 && wait < 30000; ++wait) Sleep(1);
    for (int i = 0; i < 200; ++i) {
        Project_Lock(project, 1);
        Project_Lock(project, 1);
        inEdit = true;
        Sleep(0);
        inEdit = false;
        Project_Unlock(project, 1);
        Project_Unlock(project, 1);
        if (i % 20 == 0) Sleep(1);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_LE(maxSlots, HVPROJECTLOCK_SLOTS);
    EXPECT_EQ(Shared(), 0);
    EXPECT_EQ(Exclusive(), 0);
    EXPECT_EQ(UsedSlots(), 0);
    EXPECT_EQ(lock().exclusiveThread, 0u);
}

// A loading worker takes the lock over while readers race, edits as the owner, and gives it back.
TEST_F(EditLock, OwnershipMovesWhileReadersRace) {
    struct Pair {
        volatile int64_t a = 0;
        volatile int64_t b = 0;
    } pair;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                Project_Lock(project, 0);
                int64_t a = pair.a;
                Sleep(0);
                if (pair.b != -a) ++torn;
                ++reads;
                Project_Unlock(project, 0);
            }
        });
    for (int wait = 0; reads == 0 && wait < 30000; ++wait) Sleep(1);
    uint32_t ui = GetCurrentThreadId();
    std::thread worker([&] {
        uint32_t previous = Project_SetLockOwnerThread(project, GetCurrentThreadId());
        EXPECT_EQ(previous, ui);
        for (int i = 1; i <= 100; ++i) {
            Project_Lock(project, 1);
            pair.a = i;
            Sleep(0);
            pair.b = -i;
            Project_Unlock(project, 1);
            // The owner reads without any lock: its own edits are the only ones.
            EXPECT_EQ(pair.b, -pair.a);
        }
        EXPECT_EQ(Project_SetLockOwnerThread(project, previous), GetCurrentThreadId());
    });
    worker.join();
    EXPECT_EQ(Project_GetLockOwnerThread(project), ui);
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(Shared(), 0);
    EXPECT_EQ(UsedSlots(), 0);
}

struct ThreadFlushLog {
    std::atomic<int> calls{0};
    std::atomic<uint32_t> bits{0};
};

void LogFlush(uint64_t, uint64_t second, void* context) {
    auto* log = static_cast<ThreadFlushLog*>(context);
    ++log->calls;
    log->bits |= static_cast<uint32_t>(second);
}

// A worker asks for flushes while the owner ends edit after edit: each request is run once, by the worker or
// by the release that ends the edit, and none is left behind.
TEST_F(EditLock, FlushesAskedForByAnotherThreadAreNeverLost) {
    ThreadFlushLog log;
    PFNHVFRAMEUPDATE previous;
    void* previousContext;
    HvApp_SetFrameUpdateHook(LogFlush, &log, &previous, &previousContext);
    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    std::thread flusher([&] {
        while (!stop) {
            HvApp_FlushFrameUpdates();
            ++requests;
            Sleep(0);
        }
    });
    // On a loaded machine the flusher may not be scheduled before the edits end: let it start first.
    for (int wait = 0; requests == 0 && wait < 30000; ++wait) Sleep(1);
    for (int i = 0; i < 300; ++i) {
        Project_Lock(project, 1);
        Project_SetDirty(project, HVDIRTY_EVENTLIST);
        Project_Unlock(project, 1);
        if (i % 30 == 0) Sleep(1);
    }
    stop = true;
    flusher.join();
    // With no edit running and no flusher left, a deferred request can only be one that nobody will run.
    EXPECT_EQ(InterlockedCompareExchange(&lock().deferredFlush, 0, 0), 0)
        << "a deferred flush was left behind with no edit to run it";
    HvApp_FlushFrameUpdates();
    EXPECT_EQ(ProjectWord(), 0u);
    EXPECT_GT(log.calls, 0);
    EXPECT_EQ(log.bits & HVDIRTY_EVENTLIST, HVDIRTY_EVENTLIST);
    HvApp_SetFrameUpdateHook(previous, previousContext, nullptr, nullptr);
}

} // namespace
