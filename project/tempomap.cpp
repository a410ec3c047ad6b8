#include "project/tempomap.h"
#include "project/tempomap_internal.h"

#include "audio/transport.h"
#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"
#include "midi/fxtempo.h"
#include "rizu/hvsehguard.h"
#include "project/currentproject.h"

#include <algorithm>
#include <cmath>

namespace {


const HVTEMPOCHANGE* Changes(const HVTEMPOMAP* map) {
    return reinterpret_cast<const HVTEMPOCHANGE*>(map->changes->pItems);
}

int64_t Floor(double v) {
    return tempomap::Trunc(std::floor(v));
}

// A meter whose half is 0 counts that half as 4, so that no measure is 0 ticks long.
uint32_t Beats(uint32_t meter) {
    uint32_t b = Meter_Beats(meter);
    return b ? b : 4;
}
uint32_t NoteValue(uint32_t meter) {
    uint32_t n = Meter_NoteValue(meter);
    return n ? n : 4;
}

uint32_t TicksPerMeasure(uint32_t meter, uint32_t ticksPerQuarter) {
    uint32_t tpm = Beats(meter) * ticksPerQuarter * 4u / NoteValue(meter);
    return tpm ? tpm : 1;
}

// The measure length with the single-precision operands of the measure arithmetic.
int64_t TicksPerMeasureF(uint32_t meter, uint32_t ticksPerQuarter) {
    double v = static_cast<double>(static_cast<float>(Beats(meter))) * 4.0 *
                   static_cast<double>(static_cast<float>(ticksPerQuarter)) /
                   static_cast<double>(static_cast<float>(NoteValue(meter))) +
               0.5;
    int64_t tpm = tempomap::Trunc(v);
    return tpm ? tpm : 1;
}

struct SafeCall {
    const HVTEMPOMAP* map;
    int64_t time;
    int64_t result;
};

DWORD SafeBody(void* context) {
    auto* call = static_cast<SafeCall*>(context);
    call->result = TempoMap_TimeToTicks(call->map, call->time);
    return 1;
}

LONG SafeFilter(void*, EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

int g_tempoOverride = 0;

} // namespace

HRESULT TempoMap_Init(HVTEMPOMAP* map, uint32_t tempo, uint32_t key, uint32_t meter) {
    if (!map) return E_POINTER;
    tHVLIST* list = map->changes;
    // Zero-filling drops the snapshot handle, so its list goes first.
    if (map->userChanges) {
        HvList_Destroy(map->userChanges);
        HvMem_Free(map->userChanges);
    }
    *map = HVTEMPOMAP{};
    map->ticksPerQuarter = HVTEMPOMAP_TICKS_PER_QUARTER;
    map->quartersPerTick = 1.0 / HVTEMPOMAP_TICKS_PER_QUARTER;
    map->tempo = tempo;
    map->key = key;
    map->meter = meter;
    map->initialTempo = tempo;
    map->initialKey = key;
    HRESULT hr = S_OK;
    if (list && list->cbItem) {
        if (list->nItems) hr = HvList_DeleteList(list, 0, -1, 0);
    } else {
        if (!list) list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        if (!list) return E_OUTOFMEMORY;
        hr = HvList_CreateExZ(list, sizeof(HVTEMPOCHANGE), tempomap::kListCapacity, tempomap::kListCapacity, tempomap::kListFlags, nullptr,
                              0, nullptr);
        if (FAILED(hr)) {
            HvMem_Free(list);
            list = nullptr;
        }
    }
    map->changes = list;
    FxTempo_SyncProjectTempo();
    return hr;
}

void TempoMap_Free(HVTEMPOMAP* map) {
    if (!map) return;
    for (tHVLIST** list : {&map->changes, &map->userChanges}) {
        if (!*list) continue;
        HvList_Destroy(*list);
        HvMem_Free(*list);
        *list = nullptr;
    }
}

uint32_t TempoMap_DefaultTempoFromPreferences() {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    const int64_t low = std::min<int64_t>(static_cast<int64_t>(prefs->minDefaultTempo), 400);
    const int64_t high = std::max<int64_t>(static_cast<int64_t>(prefs->maxDefaultTempo), 20);
    double bpm = prefs->defaultTempo;
    if (!(bpm >= low && bpm <= high)) bpm = static_cast<double>(low + (high - low) / 2);
    if (bpm <= 0) return HVTEMPOMAP_DEFAULT_TEMPO_US;
    return static_cast<uint32_t>(tempomap::Trunc(60000000.0 / bpm + 0.5));
}

int64_t TempoMap_TicksToTime(const HVTEMPOMAP* map, int64_t ticks) {
    double tempo = map->tempo, base = 0.0;
    int64_t rel = ticks;
    int n = tempomap::Count(map);
    if (n >= 1) {
        const HVTEMPOCHANGE* c = Changes(map);
        int lo = 0, hi = n - 1;
        while (hi - lo > 1) {
            int mid = (lo + hi) / 2;
            if (c[mid].tick > ticks)
                hi = mid;
            else
                lo = mid;
        }
        if (lo != hi && c[hi].tick <= ticks) lo = hi;
        int k = lo;
        while (k >= 0 && c[k].tempo == 0) --k;
        if (k >= 0 && c[k].tick <= ticks) {
            tempo = c[k].tempo;
            rel = ticks - c[k].tick;
            base = static_cast<double>(c[k].time);
        }
    }
    return tempomap::Trunc(base + map->quartersPerTick * 10.0 * tempo * static_cast<double>(rel) + 0.5);
}

int64_t TempoMap_TicksToTimeF(const HVTEMPOMAP* map, double ticks) {
    double tempo = map->tempo, base = 0.0, rel = ticks;
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && static_cast<double>(c[i].tick) <= ticks; ++i) {
        if (!c[i].tempo) continue;
        tempo = c[i].tempo;
        rel = ticks - static_cast<double>(c[i].tick);
        base = static_cast<double>(c[i].time);
    }
    return tempomap::Trunc(base + map->quartersPerTick * 10.0 * tempo * rel + 0.5);
}

int64_t TempoMap_TimeToTicks(const HVTEMPOMAP* map, int64_t time) {
    double tempo = map->tempo, x = static_cast<double>(time);
    int64_t baseTick = 0;
    int n = tempomap::Count(map), m = 0;
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    while (m < n && c[m].time <= time) {
        if (c[m].tempo) tempo = c[m].tempo;
        ++m;
    }
    if (m >= 1) {
        x -= static_cast<double>(c[m - 1].time);
        baseTick = c[m - 1].tick;
    }
    return baseTick + tempomap::Trunc(map->ticksPerQuarter / (tempo * 10.0) * x + 0.5);
}

int64_t TempoMap_TimeToTicksSafe(const HVTEMPOMAP* map, int64_t time) {
    SafeCall call{map, time, 0};
    HVSEHGUARD guard{SafeBody, &call, SafeFilter, nullptr, 0, 0};
    HvSeh_Call(&guard);
    if (!guard.caught) return call.result;
    double bpm = Tempo_ToBpm(map ? map->tempo : HVTEMPOMAP_DEFAULT_TEMPO_US);
    return Floor(bpm * static_cast<double>(time) / 600000000.0 * HVTEMPOMAP_TICKS_PER_QUARTER);
}

int64_t TempoMap_TicksToTimeLive(const HVTEMPOMAP* map, int64_t ticks) {
    if (HvTransport_IsPlaying()) ticks -= map->playTickOffset;
    double tempo = map->tempo, base = 0.0;
    int n = tempomap::Count(map), m = 0;
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    while (m < n && c[m].tick <= ticks) {
        if (c[m].tempo) tempo = c[m].tempo;
        ++m;
    }
    if (m >= 1) {
        base = static_cast<double>(c[m - 1].time);
        ticks -= c[m - 1].tick;
    }
    return tempomap::Trunc(10.0 / map->ticksPerQuarter * tempo * static_cast<double>(ticks) + base + 0.5) +
           map->playTimeOffset;
}

int64_t TempoMap_TimeToTicksLive(const HVTEMPOMAP* map, int64_t time) {
    if (HvTransport_IsPlaying()) time -= map->playTimeOffset;
    return TempoMap_TimeToTicks(map, time) + map->playTickOffset;
}

uint32_t TempoMap_GetTempoAt(const HVTEMPOMAP* map, int64_t tick, int32_t* index) {
    uint32_t tempo = map->tempo;
    int32_t at = -1;
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && c[i].tick <= tick; ++i) {
        if (!c[i].tempo) continue;
        tempo = c[i].tempo;
        at = i;
    }
    if (index) *index = at;
    return tempo;
}

uint32_t TempoMap_GetMeterAt(const HVTEMPOMAP* map, int64_t tick, int32_t* index) {
    uint32_t meter = map->meter;
    int32_t at = -1;
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && c[i].tick <= tick; ++i) {
        if (!c[i].meter) continue;
        meter = c[i].meter;
        at = i;
    }
    if (index) *index = at;
    return meter;
}

uint32_t TempoMap_GetKeyAt(const HVTEMPOMAP* map, int64_t tick) {
    uint32_t key = map->key;
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && c[i].tick <= tick; ++i)
        if (c[i].key) key = c[i].key;
    return key;
}

int64_t TempoMap_NextChangeTick(const HVTEMPOMAP* map, int64_t tick) {
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n; ++i)
        if (c[i].tick >= tick) return c[i].tick;
    return -1;
}

int64_t TempoMap_NextKeyChangeTick(const HVTEMPOMAP* map, int64_t tick) {
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n; ++i)
        if (c[i].tick > tick && c[i].key) return c[i].tick;
    return -1;
}

uint32_t TempoMap_GetChangeCount(const HVTEMPOMAP* map) {
    return static_cast<uint32_t>(tempomap::Count(map));
}

int64_t TempoMap_GetChangeTick(const HVTEMPOMAP* map, int32_t index) {
    if (index < 0 || index >= tempomap::Count(map)) return 0;
    return Changes(map)[index].tick;
}

int32_t TempoMap_FindChangeAtTick(const HVTEMPOMAP* map, int64_t tick) {
    int n = tempomap::Count(map), at = -1;
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && c[i].tick <= tick; ++i) at = i;
    return at;
}

int32_t TempoMap_FindChangeAtTime(const HVTEMPOMAP* map, int64_t time) {
    int n = tempomap::Count(map), at = -1;
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && c[i].time <= time; ++i) at = i;
    return at;
}

int32_t TempoMap_GetCurveAt(const HVTEMPOMAP* map, int64_t tick, int32_t* index) {
    int n = tempomap::Count(map), at = -1;
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && c[i].tick <= tick; ++i)
        if (c[i].tempo && c[i].curve != HVTEMPO_CURVE_GENERATED) at = i;
    if (index) *index = at;
    return at >= 0 ? c[at].curve : 0;
}

int TempoMap_HasTempoChangeIn(const HVTEMPOMAP* map, int64_t start, int64_t length) {
    const uint32_t tempo = TempoMap_GetTempoAt(map, start, nullptr);
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n; ++i)
        if (c[i].tick > start && c[i].tick < start + length && c[i].tempo && c[i].tempo != tempo) return 1;
    return 0;
}

int TempoMap_HasKeyChangeIn(const HVTEMPOMAP* map, int64_t start, int64_t length) {
    const uint32_t key = TempoMap_GetKeyAt(map, start);
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n; ++i)
        if (c[i].tick > start && c[i].tick < start + length && c[i].key && c[i].key != key) return 1;
    return 0;
}

double TempoMap_GetMeasureLength(const HVTEMPOMAP* map, int32_t index, int64_t* tick, int useMark) {
    uint32_t meter = map->meter;
    int64_t at = 0;
    double mark = 0.0;
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = std::min(index - 1, n - 1); i >= 0; --i) {
        if (!c[i].meter) continue;
        meter = c[i].meter;
        at = c[i].tick;
        mark = c[i].markValue;
        break;
    }
    if (tick) *tick = at;
    const double length = static_cast<double>(Beats(meter) * 3u * 32768u / NoteValue(meter));
    if (useMark) return length > mark ? length : mark;
    return length;
}

void TempoMap_TicksToMeasures(const HVTEMPOMAP* map, HVTIMEDISPLAYSETTINGS* format, int64_t ticks,
                              int64_t* measures, int64_t* rest) {
    uint32_t meter = map->meter;
    int64_t prev = 0, whole = 0;
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && c[i].tick <= ticks; ++i) {
        if (!c[i].meter) continue;
        const int64_t tpm = TicksPerMeasure(meter, format->ticksPerQuarter);
        const int64_t span = c[i].tick - prev;
        // A partial measure before a meter change counts as a whole one.
        whole += span / tpm + (span % tpm ? 1 : 0);
        meter = c[i].meter;
        prev = c[i].tick;
    }
    format->beatsPerMeasure = static_cast<uint16_t>(Meter_Beats(meter));
    format->noteValue = static_cast<uint16_t>(Meter_NoteValue(meter));
    const int64_t tpm = TicksPerMeasure(meter, format->ticksPerQuarter);
    if (measures) *measures = whole + (ticks - prev) / tpm;
    if (rest) *rest = (ticks - prev) % tpm;
}

int64_t TempoMap_MeasuresToTicks(const HVTEMPOMAP* map, uint32_t ticksPerQuarter, int64_t measures,
                                 int32_t beats, int64_t ticks) {
    uint32_t meter = map->meter;
    int64_t tpm = TicksPerMeasureF(meter, ticksPerQuarter);
    int64_t target = tpm * measures, base = 0, prev = 0;
    int n = tempomap::Count(map);
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n; ++i) {
        if (c[i].tick > target || measures <= 0) break;
        if (!c[i].meter) continue;
        base += c[i].tick - prev;
        measures -= (c[i].tick - prev) / tpm;
        prev = c[i].tick;
        meter = c[i].meter;
        tpm = TicksPerMeasureF(meter, ticksPerQuarter);
        target = tpm * measures + base;
    }
    const double beat = static_cast<double>(static_cast<float>(ticksPerQuarter)) * 4.0 *
                            static_cast<double>(static_cast<float>(beats)) /
                            static_cast<double>(static_cast<float>(NoteValue(meter))) +
                        0.5;
    return tempomap::Trunc(beat) + base + tpm * measures + ticks;
}

int64_t Tempo_TicksToTimeAtBpm(double bpm, int64_t ticks) {
    if (bpm == 0) return 0;
    double v = static_cast<double>(ticks) / HVTEMPOMAP_TICKS_PER_QUARTER / bpm * 600000000.0;
    return tempomap::Trunc(ticks < 0 ? v - 0.5 : v + 0.5);
}

int64_t Tempo_TimeToTicksAtBpm(double bpm, int64_t time) {
    return Floor(static_cast<double>(time) * bpm / 600000000.0 * HVTEMPOMAP_TICKS_PER_QUARTER);
}

double Tempo_ToBpm(uint32_t tempo) {
    if (!tempo) return 0.0;
    return static_cast<double>(tempomap::Trunc(60000000.0 / tempo * 1000.0 + 0.5)) / 1000.0;
}

void Meter_TicksToMeasures(uint32_t meter, HVTIMEDISPLAYSETTINGS* format, int64_t ticks, int64_t* measures,
                           int64_t* rest) {
    format->beatsPerMeasure = static_cast<uint16_t>(Meter_Beats(meter));
    format->noteValue = static_cast<uint16_t>(Meter_NoteValue(meter));
    const int64_t tpm = TicksPerMeasure(meter, format->ticksPerQuarter);
    if (measures) *measures = ticks / tpm;
    if (rest) *rest = ticks % tpm;
}

int64_t Meter_MeasuresToTicks(uint32_t meter, uint32_t ticksPerQuarter, int64_t measures, int32_t beats,
                              int64_t ticks) {
    const double note = NoteValue(meter);
    double v =
        static_cast<double>(Beats(meter)) * 4.0 * ticksPerQuarter / note * static_cast<double>(measures) +
        static_cast<double>(ticksPerQuarter) * 4.0 * beats / note + static_cast<double>(ticks);
    return tempomap::Trunc(measures < 0 ? v - 0.5 : v + 0.5);
}

namespace {

// The meter change in force at a time or (converted) at the tick of a time; -1 for the defaults.
int32_t MeterChangeAt(const HVTEMPOMAP* map, int64_t position, int byTime) {
    if (!byTime) {
        int32_t at = -1;
        TempoMap_GetMeterAt(map, TempoMap_TimeToTicks(map, position), &at);
        return at;
    }
    int n = tempomap::Count(map), at = -1;
    const HVTEMPOCHANGE* c = n ? Changes(map) : nullptr;
    for (int i = 0; i < n && c[i].time <= position; ++i)
        if (c[i].meter) at = i;
    return at;
}

int64_t SetMarkOf(HVTEMPOMAP* map, int32_t at, double value, void* data) {
    if (at < 0) {
        map->defaultMarkValue = value;
        map->defaultMarkData = data;
        return -1;
    }
    auto* change = static_cast<HVTEMPOCHANGE*>(HvList_GetItem(map->changes, at));
    change->markValue = value;
    change->markData = data;
    return static_cast<int64_t>(at) * static_cast<int64_t>(sizeof(HVTEMPOCHANGE));
}

double GetMarkOf(const HVTEMPOMAP* map, int32_t at, void** data) {
    const HVTEMPOCHANGE* change = at >= 0 ? &Changes(map)[at] : nullptr;
    if (data) *data = change ? change->markData : map->defaultMarkData;
    return change ? change->markValue : map->defaultMarkValue;
}

} // namespace

int64_t TempoMap_SetMark(HVTEMPOMAP* map, int64_t position, double value, void* data, int byTime) {
    return SetMarkOf(map, MeterChangeAt(map, position + map->markOffset, byTime), value, data);
}

double TempoMap_GetMark(const HVTEMPOMAP* map, int64_t position, void** data, int byTime) {
    return GetMarkOf(map, MeterChangeAt(map, position + map->markOffset, byTime), data);
}

int64_t TempoMap_SetMarkAtTick(HVTEMPOMAP* map, int64_t tick, double value, void* data) {
    int32_t at = -1;
    TempoMap_GetMeterAt(map, tick + map->markOffset, &at);
    return SetMarkOf(map, at, value, data);
}

double TempoMap_GetMarkAtTick(const HVTEMPOMAP* map, int64_t tick, void** data) {
    int32_t at = -1;
    TempoMap_GetMeterAt(map, tick + map->markOffset, &at);
    return GetMarkOf(map, at, data);
}

void TempoMap_SetTempoOverride(int on) {
    g_tempoOverride = on ? 1 : 0;
}

int TempoMap_GetTempoOverride() {
    return g_tempoOverride;
}
