#include "media/qmtimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Quenmark;

namespace {

// A timer over clocks the test sets.
class FakeTimer : public Timer {
public:
    FakeTimer(int64_t frequency, bool counter)
        : Timer(NoStart{}), frequency_(frequency), hasCounter_(counter) {
        Restart();
    }
    int64_t counter = 1000;
    uint32_t milliseconds = 0;

protected:
    bool QueryFrequency(int64_t* f) override {
        *f = frequency_;
        return hasCounter_;
    }
    bool QueryCounter(int64_t* c) override {
        *c = counter;
        return hasCounter_;
    }
    uint32_t MillisecondClock() override { return milliseconds; }

private:
    int64_t frequency_;
    bool hasCounter_;
};

TEST(Timer, CounterFrequencies) {
    struct Case {
        int64_t frequency, ticks, units;
    } cases[] = {{10000000, 10000000, 10000000},
                 {3579545, 3579545, 10000000},
                 {1000000000, 1000000000, 10000000},
                 {3579545, 1, 2}, // 2.79 units, rounded down
                 {1000000000, 150, 1}};
    for (const Case& c : cases) {
        FakeTimer t(c.frequency, true);
        EXPECT_TRUE(t.UsesPerformanceCounter());
        t.counter += c.ticks;
        EXPECT_EQ(t.GetElapsed(), c.units) << c.frequency;
    }
    FakeTimer huge(3579545, true);
    huge.counter += 3579545LL * 86400 * 365; // a year of ticks: no overflow
    EXPECT_EQ(huge.GetElapsed(), 10000000LL * 86400 * 365);
}

TEST(Timer, NeverGoesBack) {
    FakeTimer t(10000000, true);
    t.counter += 500;
    EXPECT_EQ(t.GetElapsed(), 500);
    t.counter -= 300; // a counter that steps back
    EXPECT_EQ(t.GetElapsed(), 500);
    t.counter += 1000;
    EXPECT_EQ(t.GetElapsed(), 1200);
}

TEST(Timer, MillisecondClockAndItsWrap) {
    FakeTimer t(0, false);
    EXPECT_FALSE(t.UsesPerformanceCounter());
    t.milliseconds = 1;
    EXPECT_EQ(t.GetElapsed(), 10000);
    FakeTimer wrapping(0, false);
    wrapping.milliseconds = 0xFFFFFFF0u;
    wrapping.Restart();
    wrapping.milliseconds = 0x10; // wrapped: 32 ms later
    EXPECT_EQ(wrapping.GetElapsed(), 32 * 10000);
}

TEST(Timer, RealClockIsMonotonicAcrossThreads) {
    Timer t;
    EXPECT_GE(t.GetElapsed(), 0);
    std::atomic<bool> backwards{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            int64_t previous = 0;
            for (int n = 0; n < 20000; ++n) {
                int64_t now = t.GetElapsed();
                if (now < previous) backwards = true;
                previous = now;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_FALSE(backwards);
}

} // namespace
