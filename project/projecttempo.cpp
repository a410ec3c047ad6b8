#include "project/projectaccess.h"
#include "project/tempomap.h"

#include "midi/fxtempo.h"
#include "shell/services/appupdate.h"
#include "project/currentproject.h"

namespace {

// The answers without a project: the default tempo and meter, no changes.
const HVTEMPOMAP* DefaultMap() {
    static const HVTEMPOMAP map = [] {
        HVTEMPOMAP m{};
        m.ticksPerQuarter = HVTEMPOMAP_TICKS_PER_QUARTER;
        m.quartersPerTick = 1.0 / HVTEMPOMAP_TICKS_PER_QUARTER;
        m.tempo = m.initialTempo = HVTEMPOMAP_DEFAULT_TEMPO_US;
        m.key = m.initialKey = HVTEMPOMAP_NO_KEY;
        m.meter = Meter_Make(4, 4);
        return m;
    }();
    return &map;
}

const HVTEMPOMAP* CurrentMap() {
    HVPROJECT* project = App_GetCurrentProject();
    return project ? Project_GetTempoMap(project) : DefaultMap();
}

double g_transportBpm = 0.0;
uint32_t g_transportMeter = 0;

} // namespace

int64_t Project_TicksToTime(int64_t ticks) {
    return TempoMap_TicksToTime(CurrentMap(), ticks);
}

int64_t Project_TimeToTicks(int64_t time) {
    return TempoMap_TimeToTicks(CurrentMap(), time);
}

int64_t Project_TimeToTicksSafe(int64_t time) {
    return TempoMap_TimeToTicksSafe(CurrentMap(), time);
}

double Project_GetBpmAt(int64_t tick) {
    return Tempo_ToBpm(TempoMap_GetTempoAt(CurrentMap(), tick, nullptr));
}

uint32_t Project_GetMeterAt(int64_t tick) {
    return TempoMap_GetMeterAt(CurrentMap(), tick, nullptr);
}

double Project_GetTicksPerMeasureAt(int64_t tick) {
    const uint32_t meter = Project_GetMeterAt(tick);
    const uint32_t note = Meter_NoteValue(meter) ? Meter_NoteValue(meter) : 4;
    return Meter_Beats(meter) * 4.0 * HVTEMPOMAP_TICKS_PER_QUARTER / note;
}

double Project_GetTicksPerBeatAt(int64_t tick) {
    const uint32_t meter = Project_GetMeterAt(tick);
    const uint32_t note = Meter_NoteValue(meter) ? Meter_NoteValue(meter) : 4;
    return 98304.0 / note;
}

void TempoMap_SetTransportBpm(double bpm) {
    if (bpm == g_transportBpm) return;
    g_transportBpm = bpm;
    if (HVPROJECT* project = App_GetCurrentProject()) TempoMap_Refresh(Project_GetTempoMap(project), 1);
    FxTempo_SyncProjectTempo();
}

void TempoMap_SetTransportMeter(uint32_t meter) {
    if (meter == g_transportMeter) return;
    g_transportMeter = meter;
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_METER);
}

double TempoMap_GetTransportBpm() {
    return g_transportBpm;
}

uint32_t TempoMap_GetTransportMeter() {
    return g_transportMeter;
}
