// Point edits of one envelope: insertion, deletion, moves, paste and segment values.
#include "audio/envelope_edit.h"
#include "audio/envelope_eval.h"
#include "audio/envelope_hooks.h"

#include "dialogs/appprefs.h"

#include <algorithm>
#include <cmath>

namespace {

tHVENVELOPE_PT* P(tHVENVELOPE* e) {
    return HvEnvelope_Points(e);
}

// Inserts one point at an index of the working list, growing through the spare buffer when needed.
bool InsertAt(tHVENVELOPE* envelope, int index, const tHVENVELOPE_PT& point) {
    const bool switched = HvEnvelope_PrepareGrowth(envelope, 1);
    const bool ok = SUCCEEDED(HvList_InsertList(envelope->working, index, &point, 1));
    HvEnvelope_PublishIfSwitched(envelope, switched);
    return ok;
}

bool IsDiscreteLike(tHVENVELOPE* envelope) {
    return HvEnvelope_IsDiscrete(envelope);
}

} // namespace

int HvEnvelope_HasPointAt(const tHVENVELOPE* envelope, int64_t time) {
    const tHVENVELOPE_PT* p = HvEnvelope_Points(envelope);
    for (int i = 0; i < HvEnvelope_PointCount(envelope) && p[i].time <= time; ++i)
        if (p[i].time == time) return 1;
    return 0;
}

void HvEnvelope_SetValueOfSegmentAt(tHVENVELOPE* envelope, int64_t time, float value) {
    const int i = HvEnvelope_SegmentAt(envelope, time);
    if (i >= 0) P(envelope)[i].value = value;
}

void HvEnvelope_SetSegmentAt(tHVENVELOPE* envelope, int64_t time, float value, int curve) {
    const int i = HvEnvelope_SegmentAt(envelope, time);
    if (i < 0) return;
    P(envelope)[i].value = value;
    P(envelope)[i].curve = curve;
}

int HvEnvelope_FlipPoint(tHVENVELOPE* envelope, int index) {
    if (!envelope || index < 0 || index >= HvEnvelope_PointCount(envelope)) return 0;
    float& v = P(envelope)[index].value;
    const float flipped = envelope->maximum - (v - envelope->minimum);
    if (flipped == v) return 0;
    v = flipped;
    return 1;
}

int HvEnvelope_IsPointSelected(int index, const tHVENVELOPE* envelope, const tHVENVELOPESET* set) {
    if (!envelope) return 0;
    if (envelope->pointMarks) return envelope->pointMarks[index] != 0;
    if (!set || HvEnvelopeSet_GetSelectedEnvelope(set) != envelope) return 0;
    return index >= set->selectionStart && index < set->selectionStart + set->selectionCount;
}

int HvEnvelopeSet_InsertPoint(tHVENVELOPESET* set, tHVENVELOPE* envelope, int64_t time, float value,
                              int replace) {
    if (!envelope) return -1;
    const int n = HvEnvelope_PointCount(envelope);
    tHVENVELOPE_PT* p = P(envelope);
    int at = n;
    for (int i = 0; i < n; ++i) {
        if (p[i].time == time) {
            if (replace) p[i].value = value;
            return -1;
        }
        if (p[i].time > time) {
            at = i;
            break;
        }
    }
    if (at == 0) {
        if (replace && n) p[0].value = value;
        return -1;
    }
    tHVENVELOPE_PT point{};
    point.time = time;
    point.value = value;
    point.curve = p[at - 1].curve;
    if (!InsertAt(envelope, at, point)) return -1;
    if (set && set->selectionCount) {
        if (set->selectionStart >= at)
            ++set->selectionStart;
        else if (HvEnvelope_IsPointSelected(at, envelope, set))
            ++set->selectionCount;
    }
    return at;
}

int HvEnvelopeSet_InsertPointAt(tHVENVELOPESET* set, tHVENVELOPE* envelope, int64_t time, int replace) {
    if (!envelope) return -1;
    return HvEnvelopeSet_InsertPoint(set, envelope, time, HvEnvelope_GetValueAt(envelope, time, -1), replace);
}

int HvEnvelopeSet_InsertPointAtPixel(tHVENVELOPESET* set, tHVENVELOPE* envelope, POINT pixel) {
    if (!set) return -1;
    const int64_t time = HvEnvelopeSet_TimelineToLocal(set, HvEnvelopeSet_PixelToTime(set, pixel.x));
    return HvEnvelopeSet_InsertPointAt(set, envelope, time, 0);
}

int HvEnvelopeSet_DeletePoint(tHVENVELOPESET* set, tHVENVELOPE* envelope, int index) {
    if (!envelope || index <= 0 || index >= HvEnvelope_PointCount(envelope)) return 0;
    if (set && set->selectionCount) {
        if (index < set->selectionStart)
            --set->selectionStart;
        else if (HvEnvelope_IsPointSelected(index, envelope, set))
            --set->selectionCount;
    }
    return SUCCEEDED(HvList_DeleteList(envelope->working, index, 1, 0)) ? 1 : 0;
}

void HvEnvelopeSet_DeleteSelectedPoints(tHVENVELOPESET* set, tHVENVELOPE* envelope) {
    if (!set || !envelope || set->selectionCount == 0) return;
    if (set->selectionStart == 0 && set->selectionCount >= HvEnvelope_PointCount(envelope)) {
        HvEnvelope_ResetPoints(envelope);
        set->selectionCount = 0;
        return;
    }
    while (set->selectionCount != 0 && HvEnvelopeSet_DeletePoint(set, envelope, set->selectionStart)) {
    }
}

void HvEnvelopeSet_InsertPointAfterSelection(tHVENVELOPESET* set, tHVENVELOPE* envelope) {
    if (!set || !envelope || set->selectionCount <= 0) return;
    const int last = set->selectionStart + set->selectionCount - 1;
    if (last < 0 || last >= HvEnvelope_PointCount(envelope)) return;
    POINT at{HvEnvelopeSet_TimeToPixel(set, P(envelope)[last].time) + 10, 0};
    const int index = HvEnvelopeSet_InsertPointAtPixel(set, envelope, at);
    if (index > 0) {
        ++set->selectionCount;
        if (HvEnvelope_Hooks().invalidateSet) HvEnvelope_Hooks().invalidateSet(set);
    }
}

int HvEnvelopeSet_MoveSelectedPoints(tHVENVELOPESET* set, tHVENVELOPE* envelope, int64_t dt, float dv,
                                     float reference, int allowTime) {
    if (!set || !envelope) return 0;
    const int s = set->selectionStart, n = set->selectionCount;
    const int count = HvEnvelope_PointCount(envelope);
    if (n <= 0 || s < 0 || s + n > count) return 0;
    tHVENVELOPE_PT* p = P(envelope);
    bool proportional = false;
    float factor = 1.0f;
    if (HvEnvelope_IsGainLike(envelope)) {
        for (int i = s + 1; i < s + n && !proportional; ++i) proportional = p[i].value != p[s].value;
        if (proportional) {
            if (reference == 0) return 0;
            factor = (dv + reference) / reference;
            if (factor <= 0) return 0;
        }
    }
    if (s == 0) dt = 0;
    const uint32_t drag =
        HvEnvelope_Hooks().viewDragFlags ? HvEnvelope_Hooks().viewDragFlags(HvEnvelopeSet_GetView(set)) : 0;
    if ((drag & 0x28) && !allowTime) dt = 0;
    const float lo = envelope->minimum, hi = envelope->maximum;
    const int64_t length = set->ownerLength;
    for (int i = s; i < s + n; ++i) {
        const float v = p[i].value;
        if (proportional && factor != 1.0f) {
            if (v * factor > hi) factor = hi / v;
            if (v * factor < lo) factor = lo / v;
        } else if (!proportional && dv != 0) {
            if (v + dv >= hi && hi - v <= dv) dv = hi - v;
            if (v + dv < lo && dv <= lo - v) dv = lo - v;
        }
        if (dt != 0) {
            const int64_t t = p[i].time;
            if (t + dt >= length && dt >= length - t - 1) dt = length - t - 1;
            if (t + dt <= 0 && dt <= 1 - t) dt = 1 - t;
        }
    }
    const bool valueMoves = proportional ? factor != 1.0f : dv != 0;
    if (dt == 0 && !valueMoves) return 0;
    for (int i = s; i < s + n; ++i) {
        p[i].time += dt;
        p[i].value = proportional ? p[i].value * factor : p[i].value + dv;
        p[i].value = std::clamp(p[i].value, lo, hi);
    }
    if (dt < 0) {
        for (int i = 1; i < set->selectionStart;) {
            const int64_t first = P(envelope)[set->selectionStart].time;
            if (P(envelope)[i].time >= first && HvEnvelopeSet_DeletePoint(set, envelope, i)) continue;
            ++i;
        }
    } else {
        for (int i = set->selectionStart + set->selectionCount; i < HvEnvelope_PointCount(envelope);) {
            const int64_t last = P(envelope)[set->selectionStart + set->selectionCount - 1].time;
            if (P(envelope)[i].time <= last && HvEnvelopeSet_DeletePoint(set, envelope, i)) continue;
            break;
        }
    }
    return 1;
}

HRESULT HvEnvelope_PastePoints(tHVENVELOPE* envelope, int64_t offset, const tHVENVELOPE_PT* points, int count,
                               int pin) {
    if (count < 1) return 1;
    if (!envelope || !points) return E_POINTER;
    const bool switched = HvEnvelope_PrepareGrowth(envelope, count);
    const int type = envelope->paramDataType;
    const bool rounding = type == 0 || type == 2 || type == 3;
    const int64_t start = std::max<int64_t>(points[0].time + offset, 0);
    const int64_t end = std::max(points[count - 1].time + offset, start);
    int j = 0;
    while (j < HvEnvelope_PointCount(envelope) && P(envelope)[j].time < start) ++j;
    HRESULT hr = S_OK;
    for (int k = 0; k < count && SUCCEEDED(hr); ++k) {
        if (j >= HvEnvelope_PointCount(envelope) || P(envelope)[j].time > end)
            hr = HvList_InsertList(envelope->working, j, nullptr, 1);
        if (FAILED(hr)) break;
        tHVENVELOPE_PT& d = P(envelope)[j];
        d = points[k];
        d.time = std::max<int64_t>(points[k].time + offset, 0);
        if (pin) d.flags |= HVENVPT_F_PINNED;
        if (rounding) d.value = std::floor(d.value + 0.5f);
        ++j;
    }
    if (SUCCEEDED(hr)) {
        int i = std::max(j, 1);
        int last = i;
        while (last < HvEnvelope_PointCount(envelope) && P(envelope)[last].time <= end) ++last;
        if (last > i) hr = HvList_DeleteList(envelope->working, i, last - i, 0);
    }
    HvEnvelope_PublishIfSwitched(envelope, switched);
    return hr;
}

void HvEnvelope_MarkPointsToKeep(tHVENVELOPESET* set, tHVENVELOPE* envelope, int start, int count,
                                 int64_t gap) {
    tHVENVELOPE_PT* p = P(envelope);
    const int end = start + count; // exclusive
    constexpr uint32_t keep = HVENVPT_F_THIN_KEEP, up = HVENVPT_F_THIN_UP, flat = HVENVPT_F_THIN_FLAT;
    if (IsDiscreteLike(envelope)) {
        p[start].flags |= keep;
        for (int i = start + 1; i < end; ++i) {
            if (p[i].value != p[i - 1].value)
                p[i].flags |= keep;
            else
                p[i].flags &= ~keep;
        }
        p[end - 1].flags |= keep;
        return;
    }
    if (gap == 0) gap = int64_t(AppPrefs_Get()->thinningGapMs) * 10000;
    p[start].flags |= keep;
    auto timelineGap = [set](int64_t dt) {
        if (set && set->displaySpan && set->ownerLength)
            return int64_t(double(set->displaySpan) * double(dt) / double(set->ownerLength));
        return dt;
    };
    int prev = start, lastMoving = -1;
    bool first = true;
    for (int i = start + 1; i < end; ++i) {
        tHVENVELOPE_PT& pt = p[i];
        if (pt.value == p[prev].value) {
            pt.flags = (pt.flags | flat) & ~keep;
            pt.flags = (pt.flags & ~up) | (p[prev].flags & up);
            while (i + 1 < end - 1 && p[i + 1].value == pt.value) {
                ++i;
                p[i].flags = ((p[i].flags | flat) & ~keep & ~up) | (p[prev].flags & up);
            }
        } else {
            const uint32_t dir = pt.value > p[prev].value ? up : 0;
            pt.flags = (pt.flags & ~flat & ~up) | dir;
            if (first) {
                p[start].flags = ((p[start].flags | keep) & ~flat & ~up) | dir;
            } else if ((p[prev].flags & up) != dir) {
                p[prev].flags |= keep;
                if ((p[prev].flags & flat) && lastMoving >= 0) p[lastMoving].flags |= keep;
            } else {
                pt.flags &= ~keep;
            }
            if (first) pt.flags &= ~keep;
            lastMoving = i;
        }
        if (timelineGap(p[i].time - p[prev].time) > gap) {
            p[i].flags |= keep;
            p[prev].flags |= keep;
        }
        first = false;
        prev = i;
    }
    p[end - 1].flags |= keep;
}

int HvEnvelopeSet_DeleteUnmarkedPoints(tHVENVELOPESET* set, tHVENVELOPE* envelope, int start, int count) {
    const int curve = IsDiscreteLike(envelope) ? kHvCurveHold : kHvCurveSmooth;
    int deleted = 0;
    for (int i = start + count - 2; i >= start; --i) {
        if (P(envelope)[i].flags & HVENVPT_F_THIN_KEEP) continue;
        if (i > 0) P(envelope)[i - 1].curve = curve;
        deleted += HvEnvelopeSet_DeletePoint(set, envelope, i);
    }
    for (int i = 0; i < HvEnvelope_PointCount(envelope); ++i)
        P(envelope)[i].flags &= ~(HVENVPT_F_THIN_KEEP | HVENVPT_F_THIN_UP | HVENVPT_F_THIN_FLAT);
    return deleted;
}

int HvEnvelopeSet_ThinPoints(tHVENVELOPESET* set, tHVENVELOPE* envelope, int start, int count, int64_t gap) {
    if (!envelope || count < 2 || start < 0 || start + count > HvEnvelope_PointCount(envelope)) return 0;
    if ((envelope->type == HVENV_PAN || envelope->type == HVENV_SURROUND_FRONTBACK) &&
        HvEnvelope_Hooks().surroundPanActive && HvEnvelope_Hooks().surroundPanActive(set))
        return 0;
    HvEnvelope_MarkPointsToKeep(set, envelope, start, count, gap);
    const int deleted = HvEnvelopeSet_DeleteUnmarkedPoints(set, envelope, start, count);
    if (HvEnvelope_Hooks().invalidateSet) HvEnvelope_Hooks().invalidateSet(set);
    return deleted != 0;
}
