#include "video2/render/slicebuild/recordfill.h"

#include "audio/automation.h"
#include "hvcore/hvmem.h"
#include "project/event.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/track.h"
#include "video2/render/videoplugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const HVTRACKSEGMENT* SegmentAt(const HVTRACK* track, int i) {
    return reinterpret_cast<const HVTRACKSEGMENT*>(track->segments->pItems) + i;
}

void IdentityMatrix(double m[16]) {
    std::memset(m, 0, sizeof(double) * 16);
    m[0] = m[5] = m[10] = m[15] = 1.0;
}

bool EventEnabled(const HVEVENT* e) {
    return e && !(e->flags & HVEVENT_F_MUTE);
}

// Colours as the track keeps them (R, G, B, A), with the colour premultiplied by A.
void PremultipliedColour(const float in[4], float out[4]) {
    out[0] = in[0] * in[3];
    out[1] = in[1] * in[3];
    out[2] = in[2] * in[3];
    out[3] = in[3];
}

} // namespace

float HvFadeCurve_Value(int64_t elapsed, int64_t length, int32_t curve, float from, float to) {
    if (length <= 0) return to;
    const double u = double(std::min(elapsed, length)) / double(length);
    const double d = double(to) - double(from);
    switch (curve) {
    case 1:
    case -1:
        return float(from + d * u);
    case -2:
        return float(from + d * u * u);
    case 2:
        return float(to - d * (1 - u) * (1 - u));
    case -4:
        return float(from + d * (4 * u * u * u - 6 * u * u + 3 * u));
    case 4:
        return float(from + d * (3 * u * u - 2 * u * u * u));
    default:
        return to;
    }
}

bool HvTrackSection_FindAt(HVPROJECT*, HVTRACK* track, int64_t time, HvTrackSection* s) {
    *s = HvTrackSection{};
    if (!track || !track->segments || track->segments->nItems < 2) return false;
    const int n = track->segments->nItems;
    const int64_t t = time + 30;
    int found = -1;
    for (int i = 0; i + 1 < n; ++i) {
        if (SegmentAt(track, i)->start > t) break;
        if (t < SegmentAt(track, i + 1)->start) {
            found = i;
            break;
        }
    }
    if (found < 0) return false;
    const HVTRACKSEGMENT* seg = SegmentAt(track, found);
    const int64_t start = seg->start, next = SegmentAt(track, found + 1)->start;
    s->start = start;
    s->end = next;
    s->first = seg->event;
    s->second = seg->partner;
    s->firstCurve = seg->sideA.curve;
    if (s->first) {
        const float v = HvFadeCurve_Value(time - start, next - start, seg->sideA.curve, seg->sideA.gainOut,
                                          seg->sideA.gainIn);
        s->firstFade[0] = v;
        s->firstFade[1] = std::max(seg->sideA.gainOut, seg->sideA.gainIn);
    }
    if (s->second) {
        const int64_t end = std::min(next, s->second->start + s->second->length);
        const float v = HvFadeCurve_Value(time - start, end - start, seg->sideB.curve, seg->sideB.gainOut,
                                          seg->sideB.gainIn);
        s->secondFade[0] = std::max(0.0f, v);
        s->secondFade[1] = std::max(seg->sideB.gainOut, seg->sideB.gainIn);
    }
    return s->first != nullptr || s->second != nullptr;
}

int32_t HvEffectEntries_Build(HvEffectEntry** entries, int32_t* needsUpdate, void* chain, int64_t time,
                              int64_t ownerStart, int64_t ownerLength, int64_t position, uint64_t callerValue,
                              int skip, int64_t timeOffset, int filterKind) {
    *entries = nullptr;
    const int count = HvVideoFxChain_Count(chain);
    if (skip || count <= 0) return 0;
    auto* list = static_cast<HvEffectEntry*>(HvMem_AllocZ(sizeof(HvEffectEntry) * size_t(count)));
    if (!list) return 0;
    int32_t n = 0;
    for (int i = 0; i < count; ++i) {
        CVideoPluginInstance* fx = HvVideoFxChain_Get(chain, i);
        if (!fx || fx->IsBypassed()) continue;
        const bool a = fx->IsPlacementFirst(), b = fx->IsPlacementSecond();
        if ((filterKind == 1 && !a) || (filterKind == 2 && a) || (filterKind == 3 && b) || (filterKind == 4 && !b))
            continue;
        CVideoPluginCookedInfo* cooked = fx->Cook(time, ownerStart, ownerLength, position);
        if (!cooked) continue;
        HvEffectEntry& e = list[n++];
        e.cooked = cooked;
        e.callerValue = callerValue;
        e.localTime = time - ownerStart + timeOffset;
        e.caps = fx->GetCapabilities();
        e.kindMark = fx->GetChainKind() == 1 ? 1 : 0;
        if (fx->HasPendingChanges() && needsUpdate) *needsUpdate = 1;
    }
    if (n == 0) {
        HvMem_Free(list);
        return 0;
    }
    *entries = list;
    return n;
}

int HvCompositingBlock_Place(HVPROJECT*, HvCompositingBlock* block, const void* motion, int32_t mode,
                             const HvRenderDescription* d, int index, int64_t, int32_t effectCount) {
    const bool rotated = d->rotation == 1 || d->rotation == 3;
    const int32_t w = rotated ? d->height : d->width, h = rotated ? d->width : d->height;
    IdentityMatrix(block->motion);
    const RECT whole{0, 0, w * 16384, h * 16384};
    if (mode == 12) {
        block->rect = whole;
        block->flags |= HVBLOCK_F_3D;
        return 1;
    }
    // Track motion gives a box at the time; without motion data the box is the whole frame.
    (void)motion;
    block->rect = whole;
    block->quad = tHVQUAD{};
    const float xs[4] = {0, float(w), float(w), 0}, ys[4] = {0, 0, float(h), float(h)};
    for (int i = 0; i < 4; ++i) block->quad.corners[i] = tHVPOINT4{xs[i], ys[i], 0, 1};
    block->quad.centre = tHVPOINT4{float(w) / 2, float(h) / 2, 0, 1};
    const bool identity = index == 0 ? (block->opacity == 1.0f && mode == 4 && effectCount == 0)
                                     : (block->opacity == 1.0f && (mode == 4 || mode == 0));
    if (!identity) block->flags |= HVBLOCK_F_TRANSFORM;
    return 0;
}

HRESULT HvTrackRenderRecord_Fill(HvTrackRenderRecord* r, HVPROJECT* project, HVTRACK* track,
                                 const HvRenderDescription* d, int64_t time, int64_t secondTime, int64_t rulerOffset,
                                 double rate, int32_t pass, const HvSourceDescription* source, int grid,
                                 int32_t* needsUpdate) {
    r->eventCount = 0;
    HvTrackSection section;
    if (HvTrackSection_FindAt(project, track, time, &section)) {
        HVEVENT* events[2] = {};
        const float* fades[2] = {};
        const bool firstOn = EventEnabled(section.first), secondOn = EventEnabled(section.second);
        if (firstOn && secondOn) {
            // The record pair is (going out, coming in) unless the section says the other way round.
            const bool swap = section.direction != 0;
            events[0] = swap ? section.first : section.second;
            fades[0] = swap ? section.firstFade : section.secondFade;
            events[1] = swap ? section.second : section.first;
            fades[1] = swap ? section.secondFade : section.firstFade;
        } else if (firstOn) {
            events[0] = section.first, fades[0] = section.firstFade;
        } else if (secondOn) {
            events[0] = section.second, fades[0] = section.secondFade;
        }
        for (int i = 0; i < 2 && events[i]; ++i) {
            float pair[2] = {fades[i][0], fades[i][1]};
            if (pair[0] <= 0) pair[1] = 0;
            HvEventRenderRecord_Fill(&r->events[i], needsUpdate, d, project, events[i], -1, 1, pair, time,
                                     secondTime, rate, rulerOffset, source, pass);
            r->eventCount = i + 1;
        }
        if (r->eventCount > 0) {
            HVEVENT* owner = section.first ? section.first : section.second;
            void* chain = owner->video.fxChains[section.direction ? 1 : 2];
            HvEffectEntry* transition = nullptr;
            const bool wanted = r->eventCount == 2 || section.firstCurve != 0;
            if (wanted && HvEffectEntries_Build(&transition, needsUpdate, chain, time, section.start,
                                                section.end - section.start, 0, 0, 0, 0, 0) > 0)
                r->transition = transition;
        }
        r->transitionElapsed = std::max<int64_t>(0, time - section.start);
    }
    r->fxCount = HvEffectEntries_Build(&r->fx, needsUpdate, track->videoFx[HVTRACKFX_VIDEO], time, 0,
                                       Project_GetLength(project), 0, 0, 0, 0, 3);
    r->fx2Count = HvEffectEntries_Build(&r->fx2, needsUpdate, track->videoFx[HVTRACKFX_VIDEO], time, 0,
                                        Project_GetLength(project), 0, 0, 0, 0, 4);
    const HVTRACKTYPEPART& part = track->typePart;
    const CAutomationInterface* automation = track->automation;
    r->layer.opacity = (automation ? automation->GetParamValueAt(21, 0, time) : 1.0f) * part.compositor.value;
    r->parent.opacity = part.parentCompositor.value;
    float fade = automation ? automation->GetParamValueAt(23, 0, time) : 0.0f;
    if (fade != 0) {
        PremultipliedColour(fade > 0 ? part.fadeColors[1] : part.fadeColors[2], r->fadeColour);
        r->fadeAmount = std::fabs(fade);
    }
    r->layer.mode = part.compositor.mode;
    r->parent.mode = part.parentCompositor.mode;
    if (r->layer.mode == -1) r->layer.overlay = part.compositor.classId;
    if (r->parent.mode == -1) r->parent.overlay = part.parentCompositor.classId;
    if (r->layer.mode == 1000)
        r->layer.compositorCount = HvEffectEntries_Build(&r->layer.compositor, needsUpdate,
                                                         track->videoFx[HVTRACKFX_COMPOSITOR], time, 0,
                                                         Project_GetLength(project), 0, 0, 0, 0, 0);
    if (r->parent.mode == 1000)
        r->parent.compositorCount = HvEffectEntries_Build(&r->parent.compositor, needsUpdate,
                                                          track->videoFx[HVTRACKFX_PARENTCOMPOSITOR], time, 0,
                                                          Project_GetLength(project), 0, 0, 0, 0, 0);
    r->copiedSetting = part.secondCompositingWord;
    const int a = HvCompositingBlock_Place(project, &r->layer, part.motionData, r->layer.mode, d, 0, time, r->fx2Count);
    const int b = HvCompositingBlock_Place(project, &r->parent, nullptr, r->parent.mode, d, 1, time, 0);
    if ((a || b) && needsUpdate) *needsUpdate = 1;
    const bool rotated = d->rotation == 1 || d->rotation == 3;
    const SIZE size{rotated ? d->height : d->width, rotated ? d->width : d->height};
    r->layer.outputSize = r->parent.outputSize = size;
    (void)grid;
    return S_OK;
}

HRESULT HvTrackRenderRecord_FillForSource(HvTrackRenderRecord* r, HVPROJECT* project, HVEVENT* event,
                                          const HvRenderDescription* d, int64_t time, int64_t endTime, double rate,
                                          int32_t pass, int, const HvSourceDescription* source) {
    if (event) {
        const float pair[2] = {1.0f, 1.0f};
        HvEventRenderRecord_Fill(&r->events[0], &r->needsUpdate, d, project, event, -1, 1, pair,
                                 time + event->start, endTime + event->start, rate, 0, source, pass);
        r->eventCount = 1;
    }
    r->layer.opacity = r->parent.opacity = 1.0f;
    r->layer.mode = r->parent.mode = 4;
    r->fadeAmount = 0;
    r->copiedSetting = 0;
    HvCompositingBlock_Place(project, &r->layer, nullptr, 4, d, 0, time, 0);
    HvCompositingBlock_Place(project, &r->parent, nullptr, 4, d, 1, time, 0);
    return S_OK;
}
