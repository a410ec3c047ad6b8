#include "midi/fxtempo.h"

#include "project/currentproject.h"

#include <gtest/gtest.h>

namespace {

struct Seen {
    int calls = 0;
    double bpm = 0;
    uint32_t meter = 0;
};

void Record(void* context, double bpm, uint32_t meter) {
    auto* seen = static_cast<Seen*>(context);
    ++seen->calls;
    seen->bpm = bpm;
    seen->meter = meter;
}

TEST(FxTempo, WithoutServiceSyncReportsOne) {
    FxTempo_SetService(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(FxTempo_SyncProjectTempo(), 1);
}

TEST(FxTempo, ServiceReceivesTheTimeDisplayTempoAndMeter) {
    HVTIMEDISPLAYSETTINGS* settings = HvApp_GetTimeDisplaySettings();
    const HVTIMEDISPLAYSETTINGS saved = *settings;
    settings->tempo = 96.5;
    settings->beatsPerMeasure = 6;
    settings->noteValue = 8;
    Seen seen;
    PFNFXTEMPOSERVICE previous = nullptr;
    void* previousContext = nullptr;
    FxTempo_SetService(Record, &seen, &previous, &previousContext);
    EXPECT_EQ(FxTempo_SyncProjectTempo(), 0);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_DOUBLE_EQ(seen.bpm, 96.5);
    EXPECT_EQ(seen.meter, 0x00080006u);
    FxTempo_SetService(previous, previousContext, nullptr, nullptr);
    *settings = saved;
}

} // namespace
