#include "shell/startup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every slot filled with a step that records its start and stop; the shell's own steps are put back after.
class StartupSlots : public ::testing::Test {
protected:
    struct Log {
        std::vector<int> started, stopped;
        int failAt = -1;
        int skipAt = -1; // this slot reports a missing part it survives (S_FALSE)
    };
    struct Slot {
        Log* log;
        int slot;
    };

    static HRESULT Start(HvStartup*, void* context) {
        auto* s = static_cast<Slot*>(context);
        s->log->started.push_back(s->slot);
        if (s->slot == s->log->failAt) return E_OUTOFMEMORY;
        return s->slot == s->log->skipAt ? S_FALSE : S_OK;
    }
    static void Stop(HvStartup*, void* context) {
        auto* s = static_cast<Slot*>(context);
        s->log->stopped.push_back(s->slot);
    }

    void SetUp() override {
        for (int i = 0; i < HVSTARTUP_SLOTS; ++i) {
            slots_[i] = {&log_, i};
            HvStartupStep step = {Start, Stop, &slots_[i]};
            ASSERT_EQ(HvStartup_SetStep(i, &step, &saved_[i]), S_OK);
        }
        HvStartup_Init(&run_, GetModuleHandleW(nullptr), SW_HIDE);
    }
    void TearDown() override {
        for (int i = 0; i < HVSTARTUP_SLOTS; ++i) HvStartup_SetStep(i, &saved_[i], nullptr);
    }

    static std::vector<int> Range(int from, int to) { // inclusive, either direction
        std::vector<int> v;
        for (int i = from;; i += from <= to ? 1 : -1) {
            v.push_back(i);
            if (i == to) break;
        }
        return v;
    }

    Log log_;
    Slot slots_[HVSTARTUP_SLOTS];
    HvStartupStep saved_[HVSTARTUP_SLOTS];
    HvStartup run_;
};

TEST_F(StartupSlots, StartInTheirOrderAndStopInTheReverseOrder) {
    ASSERT_EQ(HvStartup_Run(&run_, HVSTARTUP_SLOTS - 1), S_OK);
    EXPECT_EQ(log_.started, Range(0, HVSTARTUP_SLOTS - 1));
    EXPECT_TRUE(log_.stopped.empty());
    HvStartup_Shutdown(&run_);
    EXPECT_EQ(log_.stopped, Range(HVSTARTUP_SLOTS - 1, 0));
    HvStartup_Shutdown(&run_);
    EXPECT_EQ(log_.stopped.size(), static_cast<size_t>(HVSTARTUP_SLOTS))
        << "a second shut-down stops nothing";
}

TEST_F(StartupSlots, RunInStagesWithoutStartingASlotTwice) {
    ASSERT_EQ(HvStartup_Run(&run_, HVSTARTUP_LANGUAGE), S_OK);
    EXPECT_EQ(log_.started, std::vector<int>{HVSTARTUP_LANGUAGE});
    ASSERT_EQ(HvStartup_Run(&run_, HVSTARTUP_APPLICATION), S_OK);
    ASSERT_EQ(HvStartup_Run(&run_, HVSTARTUP_SLOTS + 5), S_OK) << "past the last slot means all of them";
    EXPECT_EQ(log_.started, Range(0, HVSTARTUP_SLOTS - 1));
    HvStartup_Shutdown(&run_);
    EXPECT_EQ(log_.stopped, Range(HVSTARTUP_SLOTS - 1, 0));
}

TEST_F(StartupSlots, AFailingSlotEndsStartUpAndOnlyWhatStartedIsStopped) {
    log_.failAt = HVSTARTUP_TASKQUEUE;
    log_.skipAt = HVSTARTUP_PREFERENCES;
    EXPECT_EQ(HvStartup_Run(&run_, HVSTARTUP_SLOTS - 1), E_OUTOFMEMORY);
    EXPECT_EQ(run_.failedSlot, HVSTARTUP_TASKQUEUE);
    EXPECT_EQ(run_.failure, E_OUTOFMEMORY);
    EXPECT_EQ(log_.started, Range(0, HVSTARTUP_TASKQUEUE));
    HvStartup_Shutdown(&run_);
    EXPECT_EQ(log_.stopped, Range(HVSTARTUP_TASKQUEUE - 1, 0))
        << "the failed slot is not stopped; a part that was missing but survived is";
}

TEST_F(StartupSlots, EmptySlotsAreSkippedAndAChangedStepDoesNotChangeWhatStops) {
    HvStartup_SetStep(HVSTARTUP_MIDI, nullptr, nullptr);
    HvStartup_SetStep(HVSTARTUP_GPU, nullptr, nullptr);
    ASSERT_EQ(HvStartup_Run(&run_, HVSTARTUP_SLOTS - 1), S_OK);
    std::vector<int> expected;
    for (int i = 0; i < HVSTARTUP_SLOTS; ++i)
        if (i != HVSTARTUP_MIDI && i != HVSTARTUP_GPU) expected.push_back(i);
    EXPECT_EQ(log_.started, expected);
    // A step replaced after its slot started: the stop of the step that ran is the one called.
    Log other;
    Slot otherSlot = {&other, HVSTARTUP_PROJECT};
    HvStartupStep replacement = {Start, Stop, &otherSlot};
    HvStartup_SetStep(HVSTARTUP_PROJECT, &replacement, nullptr);
    HvStartup_Shutdown(&run_);
    EXPECT_EQ(log_.stopped, std::vector<int>(expected.rbegin(), expected.rend()));
    EXPECT_TRUE(other.stopped.empty());
}

TEST(StartupSlotTable, HoldsTheShellsOwnStepsInItsSlotsAndNamesEverySlot) {
    for (int slot : {HVSTARTUP_LANGUAGE, HVSTARTUP_APPLICATION, HVSTARTUP_MEDIAIO, HVSTARTUP_TASKQUEUE,
                     HVSTARTUP_PROJECT, HVSTARTUP_FRAME}) {
        HvStartupStep step = HvStartup_GetShellStep(slot);
        EXPECT_NE(step.start, nullptr) << slot;
        EXPECT_NE(step.stop, nullptr) << slot;
    }
    EXPECT_EQ(HvStartup_GetShellStep(HVSTARTUP_SCRIPTING).start, nullptr) << "filled by the scripting host";
    for (int slot = 0; slot < HVSTARTUP_SLOTS; ++slot) EXPECT_NE(HvStartup_GetSlotName(slot)[0], 0) << slot;
    EXPECT_STREQ(HvStartup_GetSlotName(HVSTARTUP_SLOTS), L"");
    EXPECT_EQ(HvStartup_SetStep(HVSTARTUP_SLOTS, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(HvStartup_SetStep(-1, nullptr, nullptr), E_INVALIDARG);
}

} // namespace
