#include "rizu/hvprogressobj.h"
#include "rizu/hvtimeremaining.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvprogressobj_test {

// A parent progress that records what it is told.
class Recorder : public CHvUnknown<IHvProgress> {
public:
    std::vector<std::string> calls;
    std::vector<uint64_t> positions;
    HRESULT cancelled = S_OK;
    STDMETHODIMP Begin(const wchar_t*, uint64_t total) override {
        calls.push_back("begin " + std::to_string(total));
        return S_OK;
    }
    STDMETHODIMP SetText(const wchar_t*) override {
        calls.push_back("text");
        return S_OK;
    }
    STDMETHODIMP SetRange(uint64_t) override { return S_OK; }
    STDMETHODIMP SetPos(uint64_t p) override {
        positions.push_back(p);
        return S_OK;
    }
    STDMETHODIMP IsCancelled() override { return cancelled; }
    STDMETHODIMP End() override {
        calls.push_back("end");
        return S_OK;
    }
};

// The percentages posted to a message-only window.
std::vector<LPARAM> Posted(HWND window) {
    std::vector<LPARAM> out;
    MSG msg;
    while (PeekMessageW(&msg, window, WM_HVPROGRESS_PERCENT, WM_HVPROGRESS_PERCENT, PM_REMOVE)) out.push_back(msg.lParam);
    return out;
}

TEST(StageProgress, PostsGrowingPercentagesAndAnswersCancellation) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    volatile LONG cancel = 0;
    auto* p = new CHvStageProgress(window, 1, WM_HVPROGRESS_PERCENT, &cancel, 0);
    p->AddRef();
    EXPECT_EQ(p->SetRange(100), S_OK);
    for (uint64_t pos : {10, 20, 20, 15, 30}) p->SetPos(pos);
    EXPECT_EQ(Posted(window), (std::vector<LPARAM>{10, 20, 30})) << "nothing for a repeat or a step back";
    EXPECT_EQ(p->SetRange(0), S_OK);
    p->End();
    EXPECT_EQ(Posted(window), (std::vector<LPARAM>{100}));
    InterlockedExchange(&cancel, 1);
    EXPECT_EQ(p->SetPos(5), HVPROGRESS_E_CANCELLED);
    EXPECT_EQ(p->Begin(L"x", 10), HVPROGRESS_E_CANCELLED);
    p->Release();
    Posted(window);

    // Three stages, the second running: position 50 of 100 is (50 + 100) x 100 / 300 percent.
    auto* staged = new CHvStageProgress(window, 3, WM_HVPROGRESS_PERCENT, nullptr, 7);
    staged->AddRef();
    staged->SetStage(1);
    staged->SetPos(50);
    EXPECT_EQ(Posted(window), (std::vector<LPARAM>{50}));
    staged->Release();
    DestroyWindow(window);
}

TEST(WeightedProgress, MapsItsRangeOntoASpanOfTheParent) {
    Recorder* parent = new Recorder;
    parent->AddRef();
    {
        auto* w = new CHvWeightedProgress;
        w->AddRef();
        w->SetParent(parent, true);
        w->SetLimit(100);
        w->SetBase(20);
        w->SetSpan(30);
        w->SetPos(50);
        w->SetSpan(30); // the first move resets the range, so the span is given again
        w->SetBase(20);
        w->SetPos(50);
        w->SetPos(100);
        EXPECT_EQ(parent->positions.back(), 50u);
        EXPECT_EQ(parent->calls.front(), "begin 100") << "the parent is begun once, with the limit";
        EXPECT_EQ(w->SetPos(100), HVPROGRESS_S_NOTHING) << "the same position reports nothing";
        w->Release();
    }
    EXPECT_EQ(parent->calls.back(), "end") << "finished once when it goes";
    // Without a limit the own positions pass through, and the parent is begun with the own total.
    Recorder* plain = new Recorder;
    plain->AddRef();
    auto* w = new CHvWeightedProgress;
    w->AddRef();
    w->SetParent(plain, true);
    w->Begin(nullptr, 400);
    w->SetPos(250);
    EXPECT_EQ(plain->positions.back(), 250u);
    EXPECT_EQ(plain->calls.front(), "begin 100") << "begun before the total was known: the default total";
    EXPECT_EQ(w->SetText(nullptr), HVPROGRESS_S_NOTHING);
    EXPECT_EQ(w->IsCancelled(), S_OK);
    w->Release();
    plain->Release();
    parent->Release();
    // Without a parent the numbers stay its own.
    CHvWeightedProgress alone;
    alone.AddRef();
    EXPECT_EQ(alone.SetPos(10), 1);
    EXPECT_EQ(alone.IsCancelled(), 1);
}

TEST(AggregateProgress, EqualAndWeightedStagesCoverTheParentInOrder) {
    struct Case {
        std::vector<double> weights;
        int stages;
        std::vector<uint64_t> ends; // the parent position at the end of each stage
    } cases[] = {
        {{}, 4, {25, 50, 75, 100}},
        {{0.5, 0.2}, 3, {50, 70, 100}},
    };
    for (const Case& c : cases) {
        Recorder* parent = new Recorder;
        parent->AddRef();
        {
            CHvAggregateProgress* aggregate =
                c.weights.empty() ? new CHvAggregateProgress(parent, c.stages)
                                  : new CHvAggregateProgress(parent, c.weights.data(), c.stages);
            aggregate->AddRef();
            for (int s = 0; s < c.stages; ++s) {
                IHvProgress* stage = aggregate->GetProgress();
                ASSERT_NE(stage, static_cast<IHvProgress*>(parent));
                stage->Begin(nullptr, 100);
                for (uint64_t pos = 0; pos <= 100; pos += 25) stage->SetPos(pos);
                stage->End();
                EXPECT_EQ(parent->positions.back(), c.ends[s]) << "stage " << s;
            }
            aggregate->Release();
        }
        EXPECT_EQ(parent->calls.front(), "begin 100");
        parent->Release();
    }
    CHvAggregateProgress* none = new CHvAggregateProgress(nullptr, 3);
    none->AddRef();
    EXPECT_EQ(none->GetProgress(), nullptr) << "without a parent there are no stages";
    EXPECT_EQ(none->IsCancelled(), 1);
    none->Release();
}

TEST(TimeRemaining, EstimatesFollowASteadyRateAfterTheDelays) {
    CHvTimedProgressHelper h;
    h.Reset(100);
    LONG estimate = 0;
    const uint32_t t0 = 1000000;
    // One position per 100 ms, a sample every second.
    for (uint32_t s = 0; s <= 4; ++s) h.UpdateAt(s * 10, t0 + s * 1000);
    h.GetEstimateAt(&estimate, t0 + 4000);
    EXPECT_EQ(estimate, -1) << "nothing before 5 seconds";
    for (uint32_t s = 5; s <= 8; ++s) h.UpdateAt(s * 10, t0 + s * 1000);
    EXPECT_EQ(h.GetEstimateAt(&estimate, t0 + 8000), 0u);
    EXPECT_NEAR(estimate, (100 - 80) * 100, 1);
    // A repeated position or a sample within 500 ms changes nothing.
    h.UpdateAt(80, t0 + 9000);
    h.UpdateAt(95, t0 + 8200);
    h.GetEstimateAt(&estimate, t0 + 9000);
    EXPECT_NEAR(estimate, 2000, 1);
    // Too old: no estimate reported.
    h.GetEstimateAt(&estimate, t0 + 8000 + 5000);
    EXPECT_EQ(estimate, -1);
    // Beyond the total: none.
    h.UpdateAt(120, t0 + 10000);
    h.GetEstimateAt(&estimate, t0 + 10000);
    EXPECT_EQ(estimate, -1);
    // A single sample has no slope.
    CHvTimedProgressHelper::Fit fit = {};
    double slope = 7;
    EXPECT_FALSE(CHvTimedProgressHelper::AddSample(&fit, 10, 5, &slope));
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(CHvTimedProgressHelper::Elapsed(0xFFFFFFF0u, 0x10u), 0x1Fu) << "one less across a wrap";
}

TEST(TimeRemaining, TheWindowRollsAndCanBeSwitchedOff) {
    for (uint32_t window : {15000u, 0xFFFFFFFFu}) {
        CHvTimedProgressHelper h;
        HVTIMEDPROGRESSSETTINGS s;
        s.nWindow = window;
        h.SetSettings(s);
        h.Reset(1000);
        for (uint32_t sec = 0; sec <= 40; ++sec) h.UpdateAt(sec * 10, 5000 + sec * 1000);
        if (window == 0xFFFFFFFFu)
            EXPECT_EQ(h.CurrentFit().count, 39u) << "every sample after the start delay";
        else
            EXPECT_LE(h.CurrentFit().count, 31u) << "at most two windows of samples";
    }
}

} // namespace hvprogressobj_test
