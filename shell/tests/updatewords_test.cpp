#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"
#include "shell/frame.h"
#include "shell/mainframe.h"

#include "cratest/window_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// What the UI side received: for each of the 128 bits, how often it arrived; and whether any flush ran off
// the UI thread.
struct Received {
    std::atomic<int> count[128];
    std::atomic<int> offThread{0};
    std::atomic<int> flushes{0};
    DWORD uiThread = 0;
};

void Record(uint64_t first, uint64_t second, void* context) {
    auto* r = static_cast<Received*>(context);
    if (GetCurrentThreadId() != r->uiThread) r->offThread.fetch_add(1);
    r->flushes.fetch_add(1);
    for (int bit = 0; bit < 64; ++bit) {
        if (first & (1ull << bit)) r->count[bit].fetch_add(1);
        if (second & (1ull << bit)) r->count[64 + bit].fetch_add(1);
    }
}

// Word index and bit of one of the 128 bits: words 0 and 1 make the first mask, 2 and 3 the second.
void OrBit(int n) {
    HvApp_OrUpdateWord(n / 32, 1u << (n % 32));
}

TEST(UpdateWords, WorkersOrBitsWhileTheUiThreadFlushesAndNoBitIsLostOrAppliedElsewhere) {
    const uint32_t previousUi = HvApp_GetUIThreadId();
    HvApp_SetUIThreadId(GetCurrentThreadId());
    HvApp_OnIdleUpdates(); // whatever earlier tests left
    Received received;
    for (auto& c : received.count) c = 0;
    received.uiThread = GetCurrentThreadId();
    PFNHVFRAMEUPDATE previous;
    void* previousContext;
    HvApp_SetFrameUpdateHook(Record, &received, &previous, &previousContext);

    // Each worker owns 16 of the 128 bits. It raises one, waits until the UI thread has delivered it, and
    // raises it again: a bit lost between OR and exchange would never arrive. The workers also ask for
    // flushes themselves, which must not apply anything on their threads.
    constexpr int kWorkers = 8;
    constexpr int kRounds = 300;
    std::atomic<int> done{0};
    std::atomic<bool> stalled{false};
    std::atomic<int> appliedOnWorker{0}; // gtest's checks are not made from these threads
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            for (int round = 0; round < kRounds && !stalled; ++round) {
                const int bit = w * 16 + round % 16;
                const int before = received.count[bit].load();
                OrBit(bit);
                if (round % 3 == 0 && HvApp_FlushFrameUpdates() != 1) appliedOnWorker.fetch_add(1);
                // A hang guard only: a lost bit shows as a count short of its rounds below.
                const DWORD deadline = GetTickCount() + 60000;
                while (received.count[bit].load() == before && !stalled) {
                    if (static_cast<int32_t>(GetTickCount() - deadline) > 0) stalled = true;
                    Sleep(0);
                }
            }
            done.fetch_add(1);
        });
    }
    // The UI thread: the idle step of the message loop, over and over.
    while (done.load() < kWorkers) {
        HvApp_OnIdleUpdates();
        cratest::PumpMessages(0);
    }
    for (std::thread& t : workers) t.join();
    HvApp_OnIdleUpdates();

    EXPECT_FALSE(stalled.load()) << "a raised bit never reached the UI thread";
    EXPECT_EQ(received.offThread.load(), 0);
    EXPECT_EQ(appliedOnWorker.load(), 0) << "a worker's flush only asks the UI thread";
    for (int w = 0; w < kWorkers; ++w)
        for (int k = 0; k < 16; ++k) {
            const int bit = w * 16 + k;
            const int rounds = kRounds / 16 + (k < kRounds % 16 ? 1 : 0);
            EXPECT_EQ(received.count[bit].load(), rounds) << "bit " << bit << ": each raise arrives once";
        }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(*HvApp_GetUpdateWord(i), 0u);
    HvApp_SetFrameUpdateHook(previous, previousContext, nullptr, nullptr);
    HvApp_SetUIThreadId(previousUi);
}

TEST(UpdateWords, AFlushAskedForOnAWorkerIsCarriedOutByTheFrameOnTheUiThread) {
    const uint32_t previousUi = HvApp_GetUIThreadId();
    HvApp_SetUIThreadId(GetCurrentThreadId());
    HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
    ASSERT_NE(frame, nullptr);
    HvApp_OnIdleUpdates();
    Received received;
    for (auto& c : received.count) c = 0;
    received.uiThread = GetCurrentThreadId();
    PFNHVFRAMEUPDATE previous;
    void* previousContext;
    HvApp_SetFrameUpdateHook(Record, &received, &previous, &previousContext);
    int answers[2] = {};
    std::thread worker([&] {
        HvApp_OrUpdateWord(HVUPDATE_FIRST, 0x40);
        answers[0] = HvApp_FlushFrameUpdates();
        answers[1] = HvApp_FlushFrameUpdates(); // asked twice, posted once
    });
    worker.join();
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[1], 1);
    EXPECT_EQ(received.flushes.load(), 0) << "nothing before the UI thread runs";
    // Only the frame's message, not the idle step, delivers it here.
    MSG msg;
    int posted = 0;
    while (PeekMessageW(&msg, frame, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_HVFRAME_FLUSHUPDATES) ++posted;
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(received.flushes.load(), 1);
    EXPECT_EQ(received.count[6].load(), 1);
    EXPECT_EQ(received.offThread.load(), 0);
    HvApp_SetFrameUpdateHook(previous, previousContext, nullptr, nullptr);
    DestroyWindow(frame);
    cratest::PumpMessages(20);
    HvApp_SetUIThreadId(previousUi);
}

} // namespace
