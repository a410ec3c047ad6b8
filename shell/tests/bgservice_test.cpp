// The background service thread: passes over its caches until one produces nothing, pauses that wait for the
// thread to leave its pass, nested pauses, and quit ahead of queued commands.
#include "shell/services/bgservice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace bgservice_test {

bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds = 10000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) return false;
        Sleep(5);
    }
    return true;
}

// A cache with a number of frames to render; each poll renders one.
struct FakeCache {
    std::atomic<int> pending{0};
    std::atomic<int> polls{0};
    std::atomic<int> rendered{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> servedWhilePaused{false};
    std::atomic<int> lastElapsed{-1};
    int reportAt = 0; // frames after which the cache reports to its owner (0: never)
};

int Poll(void* cache, int32_t elapsed, int* reported) {
    auto* c = static_cast<FakeCache*>(cache);
    c->inside = true;
    if (HvBgService_GetPauseCount() > 0) c->servedWhilePaused = true;
    ++c->polls;
    c->lastElapsed = elapsed;
    int produced = 0;
    if (c->pending > 0) {
        Sleep(1);
        --c->pending;
        ++c->rendered;
        produced = 1;
        if (c->reportAt && c->rendered % c->reportAt == 0) *reported = 1;
    }
    c->inside = false;
    return produced;
}

class BgService : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(HvBgService_Start(), S_OK); }
    void TearDown() override {
        while (HvBgService_GetPauseCount() > 0) HvBgService_Resume();
        HvBgService_Stop();
        EXPECT_FALSE(HvBgService_IsRunning());
    }
};

TEST_F(BgService, ServesEveryCacheOneFrameAPassUntilAPassProducesNothing) {
    FakeCache a, b;
    a.pending = 3;
    b.pending = 1;
    ASSERT_EQ(HvBgService_AddClient(&a, Poll), S_OK);
    ASSERT_EQ(HvBgService_AddClient(&b, Poll), S_OK);
    HvBgService_Wake();
    ASSERT_TRUE(WaitUntil([&] { return a.rendered == 3 && b.rendered == 1; }));
    // Three passes render a's frames and a fourth finds nothing: the run ends there.
    ASSERT_TRUE(WaitUntil([&] { return a.polls >= 4; }));
    Sleep(50);
    const int polls = a.polls;
    EXPECT_GE(polls, 4);
    Sleep(100);
    EXPECT_EQ(a.polls, polls) << "the thread waits for the next wake";
    a.pending = 2;
    HvBgService_Wake();
    ASSERT_TRUE(WaitUntil([&] { return a.rendered == 5; }));
    EXPECT_EQ(HvBgService_RemoveClient(&a), 0);
    EXPECT_EQ(HvBgService_RemoveClient(&b), 0);
}

TEST_F(BgService, APauseReturnsOnlyOnceTheThreadHasLeftItsPassAndNestedPausesWaitOnce) {
    FakeCache cache;
    cache.pending = 1000000;
    ASSERT_EQ(HvBgService_AddClient(&cache, Poll), S_OK);
    HvBgService_Wake();
    ASSERT_TRUE(WaitUntil([&] { return cache.rendered > 3; }));
    HvBgService_Pause();
    EXPECT_FALSE(cache.inside) << "no cache is served once the pause returns";
    const int rendered = cache.rendered;
    HvBgService_Pause();
    EXPECT_EQ(HvBgService_GetPauseCount(), 2);
    Sleep(50);
    EXPECT_EQ(cache.rendered, rendered) << "nothing renders while paused";
    HvBgService_Resume();
    Sleep(50);
    EXPECT_EQ(cache.rendered, rendered) << "only the last resume wakes the thread";
    HvBgService_Resume();
    EXPECT_TRUE(WaitUntil([&] { return cache.rendered > rendered; })) << "the last resume wakes it";
    EXPECT_FALSE(cache.servedWhilePaused);
    HvBgService_RemoveClient(&cache);
}

TEST_F(BgService, ElapsedTimeRunsFromTheFirstPassAfterAReport) {
    FakeCache cache;
    cache.pending = 6;
    cache.reportAt = 3;
    ASSERT_EQ(HvBgService_AddClient(&cache, Poll), S_OK);
    HvBgService_Wake();
    ASSERT_TRUE(WaitUntil([&] { return cache.rendered == 6; }));
    // The poll after the second report sees 0: the report cleared its clock.
    ASSERT_TRUE(WaitUntil([&] { return cache.polls >= 7; }));
    EXPECT_EQ(cache.lastElapsed, 0);
    HvBgService_RemoveClient(&cache);
}

HANDLE g_release = nullptr;
std::atomic<bool> g_blocked{false};

// A cache whose poll holds the thread until the test releases it.
int BlockingPoll(void*, int32_t, int*) {
    g_blocked = true;
    WaitForSingleObject(g_release, 10000);
    return 0;
}

TEST_F(BgService, QuitGoesAheadOfQueuedCommandsAndStopEndsAPausedThread) {
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    int holder = 0;
    ASSERT_EQ(HvBgService_AddClient(&holder, BlockingPoll), S_OK);
    HvBgService_Wake();
    ASSERT_TRUE(WaitUntil([] { return g_blocked.load(); }));
    ASSERT_EQ(HvBgService_PostCommand(7), S_OK);
    ASSERT_EQ(HvBgService_PostCommand(HVBGSERVICE_CMD_QUIT), S_OK);
    int32_t code = 0;
    HvBgService_PeekCommand(&code);
    EXPECT_EQ(code, HVBGSERVICE_CMD_QUIT) << "quit is put first";
    SetEvent(g_release);
    ASSERT_TRUE(WaitUntil([] {
        int32_t first = 0;
        HvBgService_PeekCommand(&first);
        return first == 7;
    })) << "the thread took quit and left the rest";
    HvBgService_Stop();
    EXPECT_FALSE(HvBgService_IsRunning());
    HvBgService_PeekCommand(&code);
    EXPECT_EQ(code, 0) << "the lists are gone";
    EXPECT_EQ(HvBgService_PostCommand(1), static_cast<HRESULT>(0x8004E01BL));
    CloseHandle(g_release);
}

TEST_F(BgService, StopEndsAThreadWhileAPauseIsInEffect) {
    HvBgService_Pause();
    HvBgService_Stop();
    EXPECT_FALSE(HvBgService_IsRunning());
    HvBgService_Resume();
}

TEST(BgServiceStopped, PausesWithoutTheThreadOnlyCount) {
    HvBgService_Pause();
    EXPECT_EQ(HvBgService_GetPauseCount(), 1);
    HvBgService_Resume();
    EXPECT_EQ(HvBgService_GetPauseCount(), 0);
    HvBgService_Resume();
    EXPECT_EQ(HvBgService_GetPauseCount(), 0) << "an unmatched resume never takes the count below 0";
}

} // namespace bgservice_test
