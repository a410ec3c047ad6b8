#include "hveventtest_util.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

class QueueTest : public testing::Test {
protected:
    void SetUp() override {
        CountedEvent::alive = 0;
        queue = new CHvThreadEventQueue;
        queue->AddRef();
        ASSERT_EQ(queue->Init(), S_OK);
    }
    void TearDown() override {
        queue->Release();
        EXPECT_EQ(CountedEvent::alive, 0) << "every event is deleted exactly once";
    }
    void Post(DWORD code, void* data, int id = 0) {
        ASSERT_EQ(queue->Post(new CountedEvent(code, data, id)), S_OK);
    }
    bool WakeSet() { return WaitForSingleObject(queue->GetWakeEvent(), 0) == WAIT_OBJECT_0; }
    std::vector<int> Ids() {
        std::vector<int> ids;
        CHvCriticalSectionLock lock(&queue->GetLock());
        for (int i = 0; i < queue->GetCount(); ++i) {
            CHvThdEvent* e = queue->DetachItem(0);
            ids.push_back(IdOf(e));
            queue->InsertItem(-1, e);
        }
        return ids;
    }

    CHvThreadEventQueue* queue = nullptr;
    int a = 0, b = 0;
};

} // namespace

TEST(HvThreadEventQueue, WithoutItsListEveryOperationSaysSo) {
    CHvThreadEventQueue* queue = new CHvThreadEventQueue;
    queue->AddRef();
    CountedEvent::alive = 0;
    CountedEvent event(1, nullptr);
    EXPECT_EQ(queue->Post(nullptr), E_INVALIDARG);
    EXPECT_EQ(queue->Post(&event), HV_E_NOTINITIALIZED);
    CHvThdEvent* out = &event;
    EXPECT_EQ(queue->Take(&out, 0, nullptr), HV_E_NOTINITIALIZED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(queue->RemoveEvents(0, nullptr), HV_E_NOTINITIALIZED);
    EXPECT_EQ(queue->RemoveEventsOfDeadWindows(), HV_E_NOTINITIALIZED);
    EXPECT_EQ(queue->FindEvent(0, nullptr), -1);
    EXPECT_FALSE(queue->Contains(0, nullptr));
    EXPECT_EQ(queue->GetRefCount(), 1);
    EXPECT_EQ(queue->Release(), 0);
}

TEST_F(QueueTest, PostWakesAndTakeHandsOverInPostingOrder) {
    EXPECT_FALSE(WakeSet());
    Post(1, nullptr, 10);
    EXPECT_TRUE(WakeSet());
    Post(2, nullptr, 11);
    CHvThdEvent* e = nullptr;
    ASSERT_EQ(queue->Take(&e, 0, nullptr), S_OK);
    EXPECT_EQ(IdOf(e), 10);
    EXPECT_EQ(CountedEvent::alive, 2) << "a taken event is not deleted";
    delete e;
    EXPECT_TRUE(WakeSet()) << "one event is still queued";
    ASSERT_EQ(queue->Take(&e, 0, nullptr), S_OK);
    EXPECT_EQ(IdOf(e), 11);
    delete e;
    EXPECT_FALSE(WakeSet());
    EXPECT_EQ(queue->Take(&e, 0, nullptr), HV_E_NOTFOUND);
    EXPECT_EQ(e, nullptr);
}

TEST_F(QueueTest, TakeWithoutOutputReportsAndLeavesTheEvent) {
    Post(5, &a, 1);
    EXPECT_EQ(queue->Take(nullptr, 5, &a), S_OK);
    EXPECT_EQ(queue->GetCount(), 1);
    EXPECT_EQ(queue->Take(nullptr, 6, nullptr), HV_E_NOTFOUND);
    EXPECT_EQ(queue->Take(nullptr, 5, &b), HV_E_NOTFOUND);
    EXPECT_TRUE(WakeSet()) << "a take that leaves events must not strand them";
}

TEST_F(QueueTest, MatchingByCodeAndData) {
    Post(1, &a, 0);
    Post(2, &b, 1);
    Post(2, &a, 2);
    Post(3, nullptr, 3);
    struct Case {
        DWORD code;
        void* data;
        int index;
    };
    const Case cases[] = {{0, nullptr, 0}, {2, nullptr, 1}, {0, &a, 0},
                          {2, &a, 2},      {3, &a, -1},     {4, nullptr, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(queue->FindEvent(c.code, c.data), c.index) << c.code;
        EXPECT_EQ(queue->Contains(c.code, c.data), c.index >= 0) << c.code;
    }
    CHvThdEvent* e = nullptr;
    ASSERT_EQ(queue->Take(&e, 2, &a), S_OK);
    EXPECT_EQ(IdOf(e), 2);
    delete e;
    EXPECT_EQ(Ids(), (std::vector<int>{0, 1, 3}));
}

TEST_F(QueueTest, RemoveEventsByDataWhateverTheCodeKeepsTheRestInOrder) {
    for (int i = 0; i < 6; ++i) Post(i % 3 + 1, i % 2 ? &a : &b, i);
    ASSERT_EQ(queue->RemoveEvents(0, &a), S_OK);
    EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(CountedEvent::alive, 3);
    ASSERT_EQ(queue->RemoveEvents(3, nullptr), S_OK);
    EXPECT_EQ(Ids(), (std::vector<int>{0, 4}));
    ASSERT_EQ(queue->RemoveEvents(0, nullptr), S_OK);
    EXPECT_EQ(queue->GetCount(), 0);
    EXPECT_EQ(CountedEvent::alive, 0);
}

TEST_F(QueueTest, EventsOfDeadWindowsGo) {
    HWND live = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND dead = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(live && dead);
    DestroyWindow(dead);
    Post(1, live, 0);
    Post(1, dead, 1);
    Post(1, nullptr, 2);
    Post(2, dead, 3);
    ASSERT_EQ(queue->RemoveEventsOfDeadWindows(), S_OK);
    EXPECT_EQ(Ids(), (std::vector<int>{0, 2}));
    DestroyWindow(live);
}

TEST_F(QueueTest, ClearAllDeletesAndTheQueueRefusesLaterPosts) {
    Post(1, nullptr);
    Post(1, nullptr);
    queue->ClearAll();
    EXPECT_EQ(CountedEvent::alive, 0);
    EXPECT_FALSE(queue->IsValid());
    CountedEvent late(1, nullptr);
    EXPECT_EQ(queue->Post(&late), HV_E_NOTINITIALIZED);
}

TEST_F(QueueTest, ReleasingTheLastReferenceDeletesQueuedEvents) {
    Post(1, nullptr);
    Post(2, nullptr);
    queue->AddRef();
    EXPECT_EQ(queue->Release(), 1);
    EXPECT_EQ(CountedEvent::alive, 2);
    // TearDown releases the last reference and checks that both went.
}

TEST_F(QueueTest, ManyPostersAndTakersLoseAndDoubleNothing) {
    constexpr int kPosters = 4, kPerPoster = 3000, kTakers = 3;
    std::atomic<int> posted{0};
    std::vector<std::vector<int>> taken(kTakers);
    std::vector<std::thread> threads;
    for (int p = 0; p < kPosters; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerPoster; ++i) {
                ASSERT_EQ(queue->Post(new CountedEvent(1 + p, nullptr, p * kPerPoster + i)), S_OK);
                ++posted;
            }
        });
    for (int t = 0; t < kTakers; ++t)
        threads.emplace_back([&, t] {
            for (;;) {
                CHvThdEvent* e = nullptr;
                if (SUCCEEDED(queue->Take(&e, 0, nullptr))) {
                    taken[t].push_back(IdOf(e));
                    delete e;
                } else if (posted == kPosters * kPerPoster) {
                    if (queue->FindEvent(0, nullptr) < 0) return;
                } else {
                    WaitForSingleObject(queue->GetWakeEvent(), 10);
                }
            }
        });
    for (auto& t : threads) t.join();
    std::vector<int> all;
    for (auto& v : taken) {
        // Each taker sees one poster's events in that poster's order.
        for (int p = 0; p < kPosters; ++p) {
            int last = -1;
            for (int id : v)
                if (id / kPerPoster == p) {
                    EXPECT_GT(id, last);
                    last = id;
                }
        }
        all.insert(all.end(), v.begin(), v.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), size_t(kPosters * kPerPoster));
    for (int i = 0; i < kPosters * kPerPoster; ++i) ASSERT_EQ(all[i], i);
}
