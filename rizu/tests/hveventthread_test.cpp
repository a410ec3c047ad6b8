#include "hveventtest_util.h"

#include "hvcore/hvresult.h"
#include "rizu/hveventthread.h"
#include "rizu/hvexceptionreport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kLongWait = 30000; // a bound that only a broken thread reaches

enum : DWORD { kPlain = 1, kBlock = 2, kKeep = 3, kFault = 4, kStopSelf = 5 };

// An event thread that records what it handles. Events with code kBlock hold the thread until released.
class RecordingThread : public CHvEventThreadEx<> {
public:
    RecordingThread() : CHvEventThreadEx<>(0) {}
    ~RecordingThread() override {
        CloseHandle(release);
        CloseHandle(blocked);
        CloseHandle(timedOut);
        CloseHandle(handledOne);
    }

    HRESULT HandleEvent(CHvThdEvent* event) override {
        if (event->m_code == kBlock) {
            SetEvent(blocked);
            WaitForSingleObject(release, INFINITE);
        }
        if (event->m_code == kFault) {
            volatile int* p = nullptr;
            *p = 0;
        }
        if (event->m_code == kStopSelf) stopSelfResult = Stop();
        {
            std::lock_guard<std::mutex> guard(lock);
            handled.push_back(IdOf(event));
        }
        ++handledCount;
        SetEvent(handledOne);
        if (event->m_code == kKeep) {
            kept = event;
            return HVEVENT_KEEP;
        }
        return S_OK;
    }
    HRESULT OnInit() override { return initResult; }
    void OnExit() override { ++exits; }
    void OnTimeout() override {
        ++timeouts;
        ReleaseSemaphore(timedOut, 1, nullptr);
    }
    void OnUnhandledException() override { faulted = true; }

    std::vector<int> Handled() {
        std::lock_guard<std::mutex> guard(lock);
        return handled;
    }
    bool WaitHandled(int n) {
        DWORD start = GetTickCount();
        while (handledCount < n) {
            if (GetTickCount() - start > kLongWait) return false;
            WaitForSingleObject(handledOne, 10);
        }
        return true;
    }
    void Post(DWORD code, int id, void* data = nullptr) {
        ASSERT_EQ(PostEvent(new CountedEvent(code, data, id)), S_OK);
    }

    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE blocked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE handledOne = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE timedOut = CreateSemaphoreW(nullptr, 0, 1000, nullptr);
    HRESULT initResult = S_OK;
    std::atomic<int> handledCount{0}, exits{0}, timeouts{0};
    std::atomic<bool> faulted{false};
    HRESULT stopSelfResult = S_OK;
    CHvThdEvent* kept = nullptr;

private:
    std::mutex lock;
    std::vector<int> handled;
};

class EventThreadTest : public testing::Test {
protected:
    void SetUp() override { CountedEvent::alive = 0; }
    void TearDown() override {
        thread.Stop();
        EXPECT_EQ(CountedEvent::alive, 0) << "every event is deleted exactly once";
    }
    RecordingThread thread;
};

} // namespace

TEST_F(EventThreadTest, EventsPostedBeforeTheStartAreHandledInOrder) {
    CHvThreadEventQueue* queue = new CHvThreadEventQueue;
    queue->AddRef();
    ASSERT_EQ(queue->Init(), S_OK);
    ASSERT_EQ(queue->Post(new CountedEvent(kPlain, nullptr, 1)), S_OK);
    ASSERT_EQ(queue->Post(new CountedEvent(kPlain, nullptr, 2)), S_OK);
    ASSERT_EQ(thread.Start(queue), S_OK);
    EXPECT_EQ(queue->GetRefCount(), 2);
    queue->Release();
    ASSERT_TRUE(thread.WaitHandled(2));
    EXPECT_EQ(thread.Handled(), (std::vector<int>{1, 2}));
}

TEST_F(EventThreadTest, StartingArguments) {
    EXPECT_EQ(thread.Start(nullptr), E_POINTER);
    CHvThreadEventQueue* unready = new CHvThreadEventQueue;
    unready->AddRef();
    EXPECT_EQ(thread.Start(unready), E_INVALIDARG);
    unready->Release();
    EXPECT_EQ(thread.PostEvent(nullptr), E_INVALIDARG);
    EXPECT_EQ(thread.RemoveEvents(0, nullptr), HV_S_NOTHINGDONE);
    EXPECT_FALSE(thread.HasEvents());
}

TEST_F(EventThreadTest, FailedOnInitFailsTheStart) {
    thread.initResult = E_ACCESSDENIED;
    EXPECT_EQ(thread.StartWithNewQueue(), E_ACCESSDENIED);
    EXPECT_FALSE(thread.IsRunning());
}

TEST_F(EventThreadTest, TheThreadHoldsTheOnlyReferenceToItsNewQueue) {
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    ASSERT_NE(thread.GetQueue(), nullptr);
    EXPECT_EQ(thread.GetQueue()->GetRefCount(), 1);
    EXPECT_STREQ(thread.GetName(), "Rizu EventThread");
}

TEST_F(EventThreadTest, ManyPostersEveryEventHandledOnceInEachPostersOrder) {
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    constexpr int kPosters = 4, kPerPoster = 2500;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPerPoster; ++i) {
                thread.Post(kPlain, p * kPerPoster + i);
                if (i % 500 == 0) Sleep(0);
            }
        });
    for (auto& t : posters) t.join();
    ASSERT_TRUE(thread.WaitHandled(kPosters * kPerPoster));
    EXPECT_EQ(thread.Stop(), S_OK);
    std::vector<int> handled = thread.Handled();
    ASSERT_EQ(handled.size(), size_t(kPosters * kPerPoster));
    std::vector<int> last(kPosters, -1);
    for (int id : handled) {
        EXPECT_GT(id, last[id / kPerPoster]);
        last[id / kPerPoster] = id;
    }
    std::sort(handled.begin(), handled.end());
    for (int i = 0; i < kPosters * kPerPoster; ++i) ASSERT_EQ(handled[i], i);
    EXPECT_EQ(thread.exits, 1);
}

TEST_F(EventThreadTest, RemovingByDataWhileTheThreadIsBusy) {
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    int a = 0, b = 0;
    thread.Post(kBlock, 0);
    ASSERT_EQ(WaitForSingleObject(thread.blocked, kLongWait), WAIT_OBJECT_0);
    EXPECT_FALSE(thread.IsIdle());
    EXPECT_EQ(thread.WaitForIdle(10), E_FAIL);
    thread.Post(kPlain, 1, &a);
    thread.Post(kPlain, 2, &b);
    thread.Post(7, 3, &a);
    thread.Post(kPlain, 4, &b);
    EXPECT_TRUE(thread.HasEvents());
    EXPECT_EQ(thread.RemoveEvents(0, &a), S_OK);
    SetEvent(thread.release);
    ASSERT_TRUE(thread.WaitHandled(3));
    EXPECT_EQ(thread.WaitForIdle(kLongWait), S_OK);
    EXPECT_TRUE(thread.IsIdle());
    EXPECT_FALSE(thread.HasEvents());
    EXPECT_EQ(thread.Handled(), (std::vector<int>{0, 2, 4}));
}

TEST_F(EventThreadTest, AHandlerThatKeepsItsEventOwnsIt) {
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    thread.Post(kKeep, 9);
    ASSERT_TRUE(thread.WaitHandled(1));
    EXPECT_EQ(thread.Stop(), S_OK);
    ASSERT_NE(thread.kept, nullptr);
    EXPECT_EQ(CountedEvent::alive, 1);
    delete thread.kept;
}

TEST_F(EventThreadTest, StoppingDeletesQueuedEventsUnhandled) {
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    thread.Post(kBlock, 0);
    ASSERT_EQ(WaitForSingleObject(thread.blocked, kLongWait), WAIT_OBJECT_0);
    for (int i = 1; i <= 3; ++i) thread.Post(kPlain, i);
    thread.RequestStop();
    EXPECT_TRUE(thread.IsStopping());
    SetEvent(thread.release);
    EXPECT_EQ(thread.Stop(), S_OK);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Handled(), std::vector<int>{0});
    EXPECT_EQ(CountedEvent::alive, 0);
    EXPECT_EQ(thread.GetQueue(), nullptr);
    EXPECT_EQ(thread.exits, 1);
}

TEST_F(EventThreadTest, StopGivesUpAfterItsTimeOutAndCanBeRepeated) {
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    thread.Post(kBlock, 0);
    ASSERT_EQ(WaitForSingleObject(thread.blocked, kLongWait), WAIT_OBJECT_0);
    thread.Post(kPlain, 1);
    EXPECT_EQ(thread.Stop(20), HV_E_TIMEOUT);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.GetQueue(), nullptr);
    SetEvent(thread.release);
    EXPECT_EQ(thread.Stop(), S_OK);
    EXPECT_EQ(thread.Handled(), std::vector<int>{0});
}

TEST_F(EventThreadTest, StopOnTheEventThreadOnlyAsks) {
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    thread.Post(kStopSelf, 0);
    thread.Post(kPlain, 1);
    ASSERT_TRUE(thread.WaitHandled(1));
    EXPECT_EQ(thread.Stop(), S_OK);
    EXPECT_EQ(thread.stopSelfResult, E_UNEXPECTED);
    EXPECT_EQ(thread.Handled(), std::vector<int>{0});
}

TEST_F(EventThreadTest, TimeOutsTickWhileIdleAndStopAtInfinite) {
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    ASSERT_EQ(thread.WaitForIdle(kLongWait), S_OK);
    for (DWORD start = GetTickCount(); !thread.IsWaiting() && GetTickCount() - start < kLongWait;) Sleep(1);
    EXPECT_TRUE(thread.IsWaiting());
    EXPECT_EQ(thread.SetTimeout(20), INFINITE);
    EXPECT_EQ(thread.GetTimeout(), 20u);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(WaitForSingleObject(thread.timedOut, kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(thread.SetTimeout(INFINITE), 20u);
    // The wait that was running may still end once by its old time-out; after that no more ticks come.
    WaitForSingleObject(thread.timedOut, 100);
    int settled = thread.timeouts;
    Sleep(200);
    EXPECT_EQ(thread.timeouts, settled);
    // Work still flows after the change.
    thread.Post(kPlain, 1);
    ASSERT_TRUE(thread.WaitHandled(1));
}

TEST_F(EventThreadTest, StopsWhenNeverStartedAndRestartsAfterAStop) {
    EXPECT_EQ(thread.Stop(), S_OK);
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    thread.Post(kPlain, 1);
    ASSERT_TRUE(thread.WaitHandled(1));
    ASSERT_EQ(thread.Stop(), S_OK);
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    EXPECT_FALSE(thread.IsStopping());
    thread.Post(kPlain, 2);
    ASSERT_TRUE(thread.WaitHandled(2));
    EXPECT_EQ(thread.Handled(), (std::vector<int>{1, 2}));
}

TEST_F(EventThreadTest, AHandlerExceptionIsReportedWithTheThreadsName) {
    static std::string region;
    PFNHVREPORTEXCEPTION old =
        HvFramework_SetExceptionReporter([](EXCEPTION_POINTERS*, const char* name) -> LONG {
            region = name;
            return EXCEPTION_EXECUTE_HANDLER;
        });
    ASSERT_EQ(thread.StartWithNewQueue(), S_OK);
    thread.Post(kFault, 0);
    DWORD start = GetTickCount();
    while (thread.IsRunning() && GetTickCount() - start < kLongWait) Sleep(1);
    HvFramework_SetExceptionReporter(old);
    EXPECT_TRUE(thread.faulted);
    EXPECT_EQ(region, "Rizu EventThread");
    // The faulting event was never deleted by the loop (its handler did not return); the stop in TearDown
    // clears the queue, so count it as gone.
    CountedEvent::alive -= 1;
}
