#include "project/tempomap.h"
#include "project/tempomap_internal.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"
#include "midi/fxtempo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Finer ramp resolutions than 1/1024 of a quarter note would only multiply points.
constexpr uint32_t kMaxRampShift = 11;

HVTEMPOCHANGE* At(HVTEMPOMAP* map, int index) {
    return reinterpret_cast<HVTEMPOCHANGE*>(map->changes->pItems) + index;
}

HRESULT NewList(tHVLIST** out) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!list) return E_OUTOFMEMORY;
    HRESULT hr = HvList_CreateExZ(list, sizeof(HVTEMPOCHANGE), tempomap::kListCapacity, tempomap::kListCapacity, tempomap::kListFlags,
                                  nullptr, 0, nullptr);
    if (FAILED(hr)) {
        HvMem_Free(list);
        return hr;
    }
    *out = list;
    return S_OK;
}

void DestroyList(tHVLIST** list) {
    if (!*list) return;
    HvList_Destroy(*list);
    HvMem_Free(*list);
    *list = nullptr;
}

HRESULT EnsureList(HVTEMPOMAP* map) {
    if (map->changes && map->changes->cbItem) return S_OK;
    DestroyList(&map->changes);
    return NewList(&map->changes);
}

// Inserts a change after every change at or before its tick.
HRESULT InsertSorted(HVTEMPOMAP* map, const HVTEMPOCHANGE& change, int* outIndex = nullptr) {
    int n = tempomap::Count(map), at = 0;
    while (at < n && At(map, at)->tick <= change.tick) ++at;
    HRESULT hr = HvList_InsertList(map->changes, at, &change, 1);
    if (SUCCEEDED(hr) && outIndex) *outIndex = at;
    return hr;
}

int SortByTick(void*, const void* a, const void* b) {
    const auto* x = static_cast<const HVTEMPOCHANGE*>(a);
    const auto* y = static_cast<const HVTEMPOCHANGE*>(b);
    if (x->tick != y->tick) return x->tick < y->tick ? -1 : 1;
    if ((x->sortLast != 0) != (y->sortLast != 0)) return x->sortLast ? 1 : -1;
    return 0;
}

// The index of the change at tick: the second of two at that tick; -1 when none.
int FindTick(HVTEMPOMAP* map, int64_t tick) {
    int found = -1, seen = 0;
    for (int i = 0; i < tempomap::Count(map) && seen < 2; ++i) {
        if (At(map, i)->tick != tick) continue;
        found = i;
        ++seen;
    }
    return found;
}

int RampShift() {
    uint32_t shift = static_cast<uint32_t>(AppPrefs_Get()->tempoRampResolution) % 32u;
    return static_cast<int>(std::min(shift, kMaxRampShift));
}

HRESULT Snapshot(HVTEMPOMAP* map) {
    DestroyList(&map->userChanges);
    HRESULT hr = NewList(&map->userChanges);
    if (FAILED(hr)) return hr;
    int n = tempomap::Count(map);
    if (n) hr = HvList_InsertList(map->userChanges, 0, map->changes->pItems, n);
    return hr;
}

} // namespace

void TempoMap_StripRampPoints(HVTEMPOMAP* map) {
    if (!map) return;
    int i = 0;
    while (i < tempomap::Count(map)) {
        HVTEMPOCHANGE* c = At(map, i);
        if (c->tempo != 0 && c->curve == HVTEMPO_CURVE_GENERATED) {
            if (c->key == 0 && c->meter == 0) {
                HvList_DeleteList(map->changes, i, 1, 0);
            } else {
                // A point that landed on a key or meter change gives the change back its own values.
                c->tempo = 0;
                c->curve = 0;
            }
            continue;
        }
        ++i;
    }
}

int32_t TempoMap_ExpandRamp(HVTEMPOMAP* map, int32_t a, int32_t b) {
    const HVTEMPOCHANGE first = *At(map, a), end = *At(map, b);
    const int64_t g = first.tick, e = end.tick, span = e - g;
    const double h = first.tempo;
    const double D = static_cast<double>(static_cast<int64_t>(end.tempo) - static_cast<int64_t>(first.tempo));
    double c3 = 0, c2 = 0, c1 = D;
    switch (first.curve) {
        case HVTEMPO_CURVE_STEP:
            return 0;
        case HVTEMPO_CURVE_EASEOUT:
            c3 = 0, c2 = -D, c1 = 2 * D;
            break;
        case HVTEMPO_CURVE_EASEIN:
            c3 = 0, c2 = D, c1 = 0;
            break;
        case HVTEMPO_CURVE_S:
            c3 = -2 * D, c2 = 3 * D, c1 = 0;
            break;
        case HVTEMPO_CURVE_INVERSES:
            c3 = 4 * D, c2 = -6 * D, c1 = 3 * D;
            break;
        default:
            break;
    }
    const uint32_t step = (2u * map->ticksPerQuarter) >> RampShift();
    if (step == 0 || span <= 0) return 0;
    int64_t u = g + step, offset = step;
    int index = a, inserted = 0;
    while (u < e) {
        while (At(map, index)->tick < u) ++index;
        const double B = static_cast<double>(offset) / static_cast<double>(span);
        const uint32_t tempo = static_cast<uint32_t>(tempomap::Trunc(((c3 * B + c2) * B + c1) * B + h));
        HVTEMPOCHANGE* here = At(map, index);
        if (here->tick == u) {
            here->tempo = tempo;
            here->curve = HVTEMPO_CURVE_GENERATED;
        } else {
            HVTEMPOCHANGE point{};
            point.tick = u;
            point.tempo = tempo;
            point.curve = HVTEMPO_CURVE_GENERATED;
            if (FAILED(HvList_InsertList(map->changes, index, &point, 1))) break;
            ++inserted;
            ++index;
        }
        u += step;
        offset += step;
    }
    return inserted;
}

HRESULT TempoMap_Normalize(HVTEMPOMAP* map) {
    TempoMap_StripRampPoints(map);
    HRESULT hr = Snapshot(map);
    if (FAILED(hr)) return hr;
    if (map->suspendCount >= 1) return S_OK;
    auto nextTempo = [map](int from) {
        for (int i = from; i < tempomap::Count(map); ++i)
            if (At(map, i)->tempo) return i;
        return -1;
    };
    int a = nextTempo(0);
    while (a >= 0) {
        int b = nextTempo(a + 1);
        if (b < 0) break;
        a = At(map, a)->curve != 0 ? b + TempoMap_ExpandRamp(map, a, b) : b;
    }
    return S_OK;
}

HRESULT TempoMap_Refresh(HVTEMPOMAP* map, int noNotify) {
    if (!map) return E_POINTER;
    HRESULT hr = S_OK;
    if (map->changes && map->changes->cbItem) {
        hr = TempoMap_Normalize(map);
        if (map->ticksPerQuarter) {
            const double k = 10.0 / map->ticksPerQuarter;
            double tempo = map->tempo, sum = 0.0;
            int64_t prev = 0;
            for (int i = 0; i < tempomap::Count(map); ++i) {
                HVTEMPOCHANGE* c = At(map, i);
                // Distances between neighbours are taken as unsigned 32-bit values.
                const uint32_t d = static_cast<uint32_t>(c->tick) - static_cast<uint32_t>(prev);
                sum = sum + tempo * k * d;
                c->time = tempomap::Trunc(sum);
                if (c->tempo) tempo = c->tempo;
                prev = c->tick;
            }
        }
        if (!tempomap::Count(map)) hr = S_OK;
    }
    if (!noNotify) FxTempo_SyncProjectTempo();
    return hr;
}

HRESULT TempoMap_SetChange(HVTEMPOMAP* map, int64_t tick, uint32_t tempo, int32_t curve, uint32_t key,
                           uint32_t meter, int noNotify) {
    if (!map || !map->ticksPerQuarter) return E_INVALIDARG;
    HRESULT hr = EnsureList(map);
    if (FAILED(hr)) return hr;
    int at = -1;
    for (int i = 0; i < tempomap::Count(map) && at < 0; ++i)
        if (At(map, i)->tick == tick) at = i;
    if (at >= 0) {
        HVTEMPOCHANGE* c = At(map, at);
        if (tempo) {
            c->tempo = tempo;
            c->curve = curve;
        }
        if (key) c->key = key;
        if (meter) c->meter = meter;
    } else {
        HVTEMPOCHANGE change{};
        change.tick = tick;
        change.tempo = tempo;
        change.curve = curve;
        change.key = key;
        change.meter = meter;
        hr = InsertSorted(map, change);
        if (FAILED(hr)) return hr;
    }
    return TempoMap_Refresh(map, noNotify);
}

HRESULT TempoMap_SetValuesAt(HVTEMPOMAP* map, int64_t tick, uint32_t tempo, uint32_t key, uint32_t meter) {
    if (!map || !map->ticksPerQuarter) return E_INVALIDARG;
    const int at = TempoMap_FindChangeAtTick(map, tick);
    auto apply = [](uint32_t value, uint32_t* field, bool clear) {
        if (value == 0xFFFFFFFFu) {
            if (clear) *field = 0;
        } else if (value) {
            *field = value;
        }
    };
    if (at >= 0) {
        HVTEMPOCHANGE* c = At(map, at);
        apply(tempo, &c->tempo, true);
        apply(key, &c->key, true);
        apply(meter, &c->meter, true);
    } else {
        apply(tempo, &map->tempo, false);
        apply(key, &map->key, false);
        apply(meter, &map->meter, false);
    }
    return TempoMap_Refresh(map, 0);
}

HRESULT TempoMap_SetValuesAtIndex(HVTEMPOMAP* map, int32_t index, int64_t tick, uint32_t tempo, int32_t curve,
                                  uint32_t key, uint32_t meter) {
    if (!map || !map->ticksPerQuarter) return E_INVALIDARG;
    if (index >= 0 && index < tempomap::Count(map)) {
        HVTEMPOCHANGE* c = At(map, index);
        c->tempo = tempo;
        c->curve = curve;
        c->key = key;
        c->meter = meter;
        return TempoMap_Refresh(map, 0);
    }
    // The last change at or before the tick that already sets that kind of value, else the default.
    int tempoAt = -1, keyAt = -1, meterAt = -1;
    for (int i = 0; i < tempomap::Count(map) && At(map, i)->tick <= tick; ++i) {
        const HVTEMPOCHANGE* c = At(map, i);
        if (c->tempo && c->curve != HVTEMPO_CURVE_GENERATED) tempoAt = i;
        if (c->key) keyAt = i;
        if (c->meter) meterAt = i;
    }
    if (tempo) {
        if (tempoAt >= 0) {
            At(map, tempoAt)->tempo = tempo;
            if (curve) At(map, tempoAt)->curve = curve;
        } else {
            map->tempo = tempo;
        }
    } else if (curve && tempoAt >= 0) {
        At(map, tempoAt)->curve = curve;
    }
    if (key) (keyAt >= 0 ? At(map, keyAt)->key : map->key) = key;
    if (meter) (meterAt >= 0 ? At(map, meterAt)->meter : map->meter) = meter;
    return TempoMap_Refresh(map, 0);
}

HRESULT TempoMap_DeleteChange(HVTEMPOMAP* map, int32_t index) {
    if (!map || !map->changes || !map->changes->cbItem || index < 0 || index >= tempomap::Count(map))
        return E_INVALIDARG;
    HRESULT hr = HvList_DeleteList(map->changes, index, 1, 0);
    if (FAILED(hr)) return hr;
    return TempoMap_Refresh(map, 0);
}

HRESULT TempoMap_DeleteRange(HVTEMPOMAP* map, int64_t start, int64_t length) {
    if (!map) return E_INVALIDARG;
    bool deleted = false;
    for (int i = tempomap::Count(map) - 1; i >= 0; --i) {
        const int64_t tick = At(map, i)->tick;
        if (tick < start || tick >= start + length) continue;
        HvList_DeleteList(map->changes, i, 1, 0);
        deleted = true;
    }
    return deleted ? TempoMap_Refresh(map, 0) : S_OK;
}

HRESULT TempoMap_SetChangeTick(HVTEMPOMAP* map, int32_t index, int64_t tick) {
    if (!map || !tempomap::Count(map) || index < 0 || index >= tempomap::Count(map)) return E_INVALIDARG;
    At(map, index)->tick = tick;
    return TempoMap_Refresh(map, 0);
}

HRESULT TempoMap_MoveChange(HVTEMPOMAP* map, int32_t* index, int64_t* tick) {
    if (!map || !index || !tick || *index < 0 || *index >= tempomap::Count(map)) return E_INVALIDARG;
    const int64_t oldTick = At(map, *index)->tick, newTick = *tick;
    TempoMap_StripRampPoints(map);
    int at = FindTick(map, oldTick);
    if (at < 0) return E_INVALIDARG; // the index named a generated point that no longer exists
    HVTEMPOCHANGE* c = At(map, at);
    c->tick = newTick;
    const int n = tempomap::Count(map);
    const bool passed =
        (at > 0 && At(map, at - 1)->tick > newTick) || (at + 1 < n && At(map, at + 1)->tick < newTick);
    if (passed) {
        // The moved change goes after any change already at its new tick.
        c->sortLast = 1;
        HvList_Sort(map->changes, SortByTick, nullptr);
        for (int i = 0; i < n; ++i) At(map, i)->sortLast = 0;
    }
    HRESULT hr = TempoMap_Refresh(map, 0);
    *index = FindTick(map, newTick);
    return hr;
}

HRESULT TempoMap_ShiftChanges(HVTEMPOMAP* map, int64_t fromTick, int64_t delta) {
    if (!map) return E_INVALIDARG;
    for (int i = 0; i < tempomap::Count(map); ++i)
        if (At(map, i)->tick >= fromTick) At(map, i)->tick += delta;
    return TempoMap_Refresh(map, 0);
}

HRESULT TempoMap_ScaleTempos(HVTEMPOMAP* map, double factor) {
    if (!map) return E_INVALIDARG;
    auto scale = [factor](uint32_t tempo) { return static_cast<uint32_t>(tempomap::Trunc(tempo * factor)); };
    map->tempo = scale(map->tempo);
    for (int i = 0; i < tempomap::Count(map); ++i)
        if (At(map, i)->tempo) At(map, i)->tempo = scale(At(map, i)->tempo);
    return TempoMap_Refresh(map, 0);
}

HRESULT TempoMap_ClampTempos(HVTEMPOMAP* map, uint32_t low, uint32_t high) {
    if (!map || low == 0 || high < low) return E_INVALIDARG;
    auto clamp = [low, high](uint32_t tempo) {
        if (!tempo) return tempo;
        return 600000000u / std::clamp(600000000u / tempo, low, high);
    };
    map->tempo = clamp(map->tempo);
    for (int i = 0; i < tempomap::Count(map); ++i) At(map, i)->tempo = clamp(At(map, i)->tempo);
    return TempoMap_Refresh(map, 0);
}

void TempoMap_GetBpmRange(const HVTEMPOMAP* map, int32_t* low, int32_t* high) {
    double lo = Tempo_ToBpm(map->tempo), hi = lo;
    for (int i = 0; i < tempomap::Count(map); ++i) {
        const HVTEMPOCHANGE* c = reinterpret_cast<const HVTEMPOCHANGE*>(map->changes->pItems) + i;
        if (!c->tempo) continue;
        lo = std::min(lo, Tempo_ToBpm(c->tempo));
        hi = std::max(hi, Tempo_ToBpm(c->tempo));
    }
    int32_t l = static_cast<int32_t>(tempomap::Trunc(lo)), h = static_cast<int32_t>(tempomap::Trunc(std::ceil(hi)));
    l = std::clamp(l, 20, 400);
    h = std::clamp(h, l, 400);
    if (low) *low = l;
    if (high) *high = h;
}

HRESULT TempoMap_SuspendRamps(HVTEMPOMAP* map, int resume) {
    if (!map) return E_INVALIDARG;
    LONG count;
    if (resume) {
        // A resumption without a suspension leaves the count at 0.
        LONG seen = map->suspendCount;
        do {
            if (seen <= 0) return S_OK;
            count = seen - 1;
        } while ((seen = InterlockedCompareExchange(&map->suspendCount, count, seen)) != count + 1);
        if (count == 0) return TempoMap_Refresh(map, 0);
        return S_OK;
    }
    count = InterlockedIncrement(&map->suspendCount);
    return count == 1 ? TempoMap_Refresh(map, 0) : S_OK;
}

HRESULT TempoMap_CopyRange(HVTEMPOMAP* map, int64_t start, int64_t length, int64_t destination,
                           double factor) {
    if (!map || !map->ticksPerQuarter) return E_INVALIDARG;
    if (!(factor > 0.0001) || factor > 100 || length <= 0) return E_INVALIDARG;
    if (destination < start + length && start < destination + length) return E_INVALIDARG;
    if (destination < start && factor != 1) return E_INVALIDARG;
    HRESULT hr = EnsureList(map);
    if (FAILED(hr)) return hr;
    // The user's changes travel; ramps are made again at their new place.
    TempoMap_StripRampPoints(map);
    std::vector<HVTEMPOCHANGE> copies;
    for (int i = 0; i < tempomap::Count(map); ++i) {
        HVTEMPOCHANGE c = *At(map, i);
        if (c.tick < start || c.tick >= start + length) continue;
        c.tick = c.tick - start + destination;
        c.time = 0;
        c.sortLast = 0;
        if (c.tempo) c.tempo = static_cast<uint32_t>(tempomap::Trunc(c.tempo * factor + 0.5));
        copies.push_back(c);
    }
    for (int i = tempomap::Count(map) - 1; i >= 0; --i) {
        const int64_t tick = At(map, i)->tick;
        if (tick >= destination && tick < destination + length) HvList_DeleteList(map->changes, i, 1, 0);
    }
    for (const HVTEMPOCHANGE& c : copies) {
        hr = InsertSorted(map, c);
        if (FAILED(hr)) break;
    }
    HRESULT refreshed = TempoMap_Refresh(map, 0);
    return FAILED(hr) ? hr : refreshed;
}

namespace {

// The tempo field that TempoMap_SetValuesAt writes for a tick, so that it can be put back as it was.
uint32_t TempoFieldAt(HVTEMPOMAP* map, int64_t tick) {
    int at = TempoMap_FindChangeAtTick(map, tick);
    return at >= 0 ? At(map, at)->tempo : map->tempo;
}

void PutTempoFieldBack(HVTEMPOMAP* map, int64_t tick, uint32_t tempo) {
    TempoMap_SetValuesAt(map, tick, tempo ? tempo : 0xFFFFFFFFu, 0, 0);
}

} // namespace

int64_t TempoMap_TimeToTicksWithTempoAt(HVTEMPOMAP* map, int64_t time, int64_t tick, uint32_t tempo) {
    if (!TempoMap_GetTempoOverride() || !tempo) return TempoMap_TimeToTicks(map, time);
    const uint32_t previous = TempoFieldAt(map, tick);
    TempoMap_SetValuesAt(map, tick, tempo, 0, 0);
    int64_t ticks = TempoMap_TimeToTicks(map, time);
    PutTempoFieldBack(map, tick, previous);
    return ticks;
}

uint32_t TempoMap_GetTempoAtWithOverride(HVTEMPOMAP* map, int64_t tick, int64_t overrideTick,
                                         uint32_t tempo) {
    if (!TempoMap_GetTempoOverride() || !tempo) return TempoMap_GetTempoAt(map, tick, nullptr);
    const uint32_t previous = TempoFieldAt(map, overrideTick);
    TempoMap_SetValuesAt(map, overrideTick, tempo, 0, 0);
    uint32_t result = TempoMap_GetTempoAt(map, tick, nullptr);
    PutTempoFieldBack(map, overrideTick, previous);
    return result;
}
