#include "project/eventprops.h"

#include "dialogs/appprefs.h"
#include "disc/samplestime.h"
#include "media/mpool/media.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int Mirrored(int curve) {
    return curve == 2 || curve == -2 ? -curve : curve;
}

bool LockToStretch(const HVEVENT* event) {
    return (event->audio.audioSwitches & HVAUDIO_SW_LOCKTOSTRETCH) != 0;
}

// Takes the event's project lock when the event is in a track of a project.
class EventHold {
public:
    explicit EventHold(HVEVENT* event) : project_(Event_GetProject(event)) {
        if (project_) Project_Lock(project_, 1);
    }
    ~EventHold() {
        if (project_) Project_Unlock(project_, 1);
    }
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;

private:
    HVPROJECT* project_;
};

const double kSemitoneTable[13] = {1.0,
                                   1.059448242188,
                                   1.122451782227,
                                   1.189193725586,
                                   1.259918212891,
                                   1.334838867188,
                                   1.414199829102,
                                   1.498306274414,
                                   1.587387084961,
                                   1.681777954102,
                                   1.781784057617,
                                   1.887741088867,
                                   2.0};

} // namespace

void FadeRecord_InitDefaults(HVFADERECORD* f, int mediaType) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    int curve = mediaType == 3 ? prefs->defEnvVideoASRType : prefs->defEnvAudioASRType;
    *f = HVFADERECORD{};
    f->fadeFlags = HVFADE_F_CHANGED;
    f->gain = 1.0f;
    f->normalizeGain = 1.0f;
    f->fadeInCurve = curve;
    f->fadeOutCurve = Mirrored(curve);
    f->crossInCurve = Mirrored(curve);
    f->crossOutCurve = curve;
}

void EventAudioPart_InitDefaults(HVEVENTAUDIOPART* part) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    *part = HVEVENTAUDIOPART{};
    part->kindTag = 38;
    part->channelMode = 1000;
    part->audioSwitches = (uint32_t(prefs->defaultTimestretchMethod & 3) << 2) |
                          (prefs->defaultLockToStretch ? HVAUDIO_SW_LOCKTOSTRETCH : 0);
    part->stretchMode1 = prefs->defaultTimestretchMode1;
    part->stretchMode2 = prefs->defaultTimestretchMode2;
}

void EventVideoPart_InitDefaults(HVEVENTVIDEOPART* part, HVEVENT* owner) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    *part = HVEVENTVIDEOPART{};
    part->kindTag = 39;
    part->videoSwitches = 0x200 | (prefs->defaultMaintainAspect ? 0x1 : 0);
    std::memcpy(part->colors[0], prefs->defEventBackground, sizeof(part->colors[0]));
    std::memcpy(part->colors[1], prefs->defEventFadeFrom, sizeof(part->colors[1]));
    std::memcpy(part->colors[2], prefs->defEventFadeTo, sizeof(part->colors[2]));
    part->valueA = part->valueB = 1.0;
    part->undersampleRate = 1.0;
    HvEnvelopeSet_Init(&part->transitionIn, owner);
    HvEnvelopeSet_Init(&part->transitionOut, owner);
}

int Event_GetStretchMethod(const HVEVENT* event) {
    return event && event->mediaType == 2 ? int((event->audio.audioSwitches & HVAUDIO_SW_METHODMASK) >> 2)
                                          : 0;
}

int Event_SetPlaybackRate(HVEVENT* event, double rate, int rescaleOffset) {
    rate = std::clamp(rate, 0.25, 4.0);
    if (rescaleOffset && event->activeTake)
        event->activeTake->offset =
            static_cast<int64_t>(double(event->activeTake->offset) * event->playbackRate / rate);
    event->playbackRate = rate;
    Event_BumpChangeCount(event);
    return 0;
}

void Event_GetPitchShiftRange(const HVEVENT* event, double* outLow, double* outHigh) {
    double rate = event->playbackRate > 0 ? event->playbackRate : 1.0;
    if (outLow) *outLow = std::max(12.0 * std::log(rate / 4) / std::log(2.0), -24.0);
    if (outHigh) *outHigh = std::min(12.0 * std::log(rate * 4) / std::log(2.0), 24.0);
}

HRESULT Event_SetPitchShift(HVEVENT* event, double semitones) {
    if (event->mediaType != 2 || LockToStretch(event)) return E_INVALIDARG;
    double low, high;
    Event_GetPitchShiftRange(event, &low, &high);
    event->audio.pitchShift = std::max(std::min(semitones, high), low);
    Event_BumpChangeCount(event);
    return S_OK;
}

HRESULT Event_SetSecondShift(HVEVENT* event, double semitones) {
    if (event->mediaType != 2 || LockToStretch(event)) return E_INVALIDARG;
    event->audio.secondShift = std::clamp(semitones, -24.0, 24.0);
    Event_BumpChangeCount(event);
    return S_OK;
}

HRESULT Event_SetPreserveFormants(HVEVENT* event, int on) {
    if (event->mediaType != 2 || LockToStretch(event)) return E_INVALIDARG;
    if (on)
        event->audio.audioSwitches |= HVAUDIO_SW_FORMANTS;
    else
        event->audio.audioSwitches &= ~HVAUDIO_SW_FORMANTS;
    Event_BumpChangeCount(event);
    return S_OK;
}

int Event_SetStretchMethod(HVEVENT* event, int method, int lockToStretch) {
    EventHold hold(event);
    uint32_t next = (event->audio.audioSwitches & ~(HVAUDIO_SW_METHODMASK | HVAUDIO_SW_LOCKTOSTRETCH)) |
                    (uint32_t(method & 3) << 2) | (lockToStretch ? HVAUDIO_SW_LOCKTOSTRETCH : 0);
    if (next == event->audio.audioSwitches) return 1;
    event->audio.audioSwitches = next;
    Event_MarkTrack(event);
    Event_SetDirty(event, HVDIRTY_EVENTPROPS | HVDIRTY_EVENTCONTENT);
    return 0;
}

int Event_SetStretchModes(HVEVENT* event, int which, int value) {
    EventHold hold(event);
    int32_t* field = which == 0   ? &event->audio.stretchMode1
                     : which == 2 ? &event->audio.stretchMode2
                                  : nullptr;
    if (field && *field != value) {
        *field = value;
        Event_MarkTrack(event);
        Event_SetDirty(event, HVDIRTY_EVENTPROPS | HVDIRTY_EVENTCONTENT);
    }
    return 0;
}

int Event_SetNormalize(HVEVENT* event, int on, double gain) {
    EventHold hold(event);
    float g = static_cast<float>(gain);
    bool wasOn = (event->flags & HVEVENT_F_NORMALIZE) != 0;
    if (wasOn == (on != 0) && event->fades.normalizeGain == g) return 1;
    event->fades.normalizeGain = g;
    if (on)
        event->flags |= HVEVENT_F_NORMALIZE;
    else
        event->flags &= ~HVEVENT_F_NORMALIZE;
    Event_BumpChangeCount(event);
    Event_MarkTrack(event);
    Event_SetDirty(event, HVDIRTY_EVENTPROPS | HVDIRTY_EVENTCONTENT);
    return 0;
}

void FadeRecord_FitToLength(HVFADERECORD* f, int64_t length) {
    f->fadeInLength = std::max<int64_t>(f->fadeInLength, 0);
    f->fadeOutLength = std::max<int64_t>(f->fadeOutLength, 0);
    if (f->fadeInLength + f->fadeOutLength <= length) return;
    if (f->fadeInLength == 0) {
        f->fadeOutLength = length;
    } else if (f->fadeOutLength == 0) {
        f->fadeInLength = length;
    } else {
        double share = double(f->fadeInLength) / double(f->fadeInLength + f->fadeOutLength);
        f->fadeInLength = static_cast<int64_t>(share * double(length));
        f->fadeOutLength = length - f->fadeInLength;
    }
}

void FadeRecord_Split(HVFADERECORD* left, HVFADERECORD* right, int64_t length, int64_t splitPoint) {
    if (length < 0) length = 0;
    if (splitPoint >= length) {
        left->fadeInLength = std::min(left->fadeInLength, length);
        left->fadeOutLength = std::min(left->fadeOutLength, length - left->fadeInLength);
        return;
    }
    *right = *left;
    left->fadeOutLength = 0;
    if (splitPoint > 0) {
        left->fadeInLength = std::min(left->fadeInLength, splitPoint);
        left->fadeFlags |= HVFADE_F_ENDMOVED;
        right->fadeInLength = 0;
        right->fadeOutLength = std::min(right->fadeOutLength, length - splitPoint);
        right->fadeFlags =
            (right->fadeFlags & ~(HVFADE_F_AUTOFADEIN | HVFADE_F_SAVEDIN)) | HVFADE_F_STARTMOVED;
    } else {
        left->fadeInLength = 0;
        right->fadeInLength = std::min(right->fadeInLength, length);
        right->fadeOutLength = std::min(right->fadeOutLength, length);
    }
}

int Event_SetFades(HVEVENT* event, HVFADERECORD* fadeRecord) {
    FadeRecord_FitToLength(fadeRecord, event->length);
    {
        EventHold hold(event);
        if (std::memcmp(fadeRecord, &event->fades, sizeof(HVFADERECORD)) == 0) return 1;
        event->fades = *fadeRecord;
        event->fades.fadeFlags &= ~(HVFADE_F_AUTOFADEIN | HVFADE_F_SAVEDIN);
        Event_BumpChangeCount(event);
        Event_MarkTrack(event);
    }
    Event_SetDirty(event, HVDIRTY_EVENTCONTENT);
    return 0;
}

int Event_SetFadeCurves(HVEVENT* event, HVFADERECORD* fadeRecord) {
    FadeRecord_FitToLength(fadeRecord, event->length);
    {
        EventHold hold(event);
        HVFADERECORD& f = event->fades;
        if (f.fadeInCurve == fadeRecord->fadeInCurve && f.fadeOutCurve == fadeRecord->fadeOutCurve &&
            f.crossInCurve == fadeRecord->crossInCurve && f.crossOutCurve == fadeRecord->crossOutCurve)
            return 1;
        f.fadeInCurve = fadeRecord->fadeInCurve;
        f.fadeOutCurve = fadeRecord->fadeOutCurve;
        f.crossInCurve = fadeRecord->crossInCurve;
        f.crossOutCurve = fadeRecord->crossOutCurve;
        Event_BumpChangeCount(event);
        Event_MarkTrack(event);
    }
    Event_SetDirty(event, HVDIRTY_EVENTCONTENT | HVDIRTY_FADECURVES);
    return 0;
}

void Event_ApplyQuickFades(HVEVENT* event, int edges) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    bool video = event->mediaType == 3;
    bool on = video ? prefs->enableVideoQuickfade != 0 : prefs->audioQuickFades != 0;
    int64_t q = video ? prefs->videoQuickfadeSize : prefs->audioQuickFadeLength;
    if (!on || q <= 0) return;
    if (event->length < 2 * q) q = event->length / 2;
    const HVTAKE* take = event->activeTake;
    if (!take || !(event->flags & HVEVENT_F_QUICKFADES)) return;
    HVFADERECORD& f = event->fades;
    if (edges & 1) {
        if (take->offset == 0) {
            if (f.fadeInLength == q) f.fadeInLength = 0;
        } else {
            f.fadeInLength = std::max(f.fadeInLength, q);
        }
    }
    f.fadeInLength = std::min(f.fadeInLength, event->length);
    if ((edges & 2) && Take_GetMediaStream(take)) {
        int64_t mediaLength = Take_GetMediaLength(take);
        bool clean;
        if (event->flags & HVEVENT_F_LOOP)
            clean = mediaLength != 0 && (take->offset + event->length) % mediaLength == 0;
        else
            clean = event->length >= mediaLength - take->offset;
        if (clean) {
            if (f.fadeOutLength == q) f.fadeOutLength = 0;
        } else {
            f.fadeOutLength = std::max(f.fadeOutLength, q);
        }
    }
    f.fadeOutLength = std::min(f.fadeOutLength, event->length - f.fadeInLength);
}

HRESULT Event_SetVideoSwitch(void*, HVEVENT* event, int kind, int on) {
    if (kind > 8 || kind < 0) return E_NOTIMPL;
    if (!event || event->mediaType != 3) return 1;
    static const uint32_t bits[9] = {0x1, 0x2, 0x4, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200};
    uint32_t next = event->video.videoSwitches;
    if (on) {
        next |= bits[kind];
        if (kind == 6) next &= ~0x200u;
        if (kind == 8) next &= ~0x80u;
    } else {
        next &= ~bits[kind];
    }
    if (next == event->video.videoSwitches) return 1;
    event->video.videoSwitches = next;
    Event_BumpChangeCount(event);
    return S_OK;
}

HRESULT Event_SetVideoColor(HVPROJECT* project, HVEVENT* event, int kind, const float* rgba) {
    if (!event || event->mediaType != 3) return E_FAIL;
    if (kind < 2 || kind > 4) return E_NOTIMPL;
    float* stored = event->video.colors[kind - 2];
    uint64_t a[2], b[2];
    std::memcpy(a, stored, 16);
    std::memcpy(b, rgba, 16);
    if (a[0] == b[0] && a[1] == b[1]) return 1;
    std::memcpy(stored, rgba, 16);
    Event_BumpChangeCount(event);
    // Prerendered video of the event's track no longer matches; the prerender bookkeeping revalidates it
    // from the change counter.
    (void)project;
    return S_OK;
}

HRESULT Event_AddEnvelope(HVPROJECT* project, HVEVENT* event, int type) {
    if (!event) return E_POINTER;
    ProjectLockHold hold(project, 1);
    int c = AppPrefs_Get()->defaultEnvelopeCurve;
    auto pt = [](int64_t time, float value, int curve) {
        tHVENVELOPE_PT p{};
        p.time = time;
        p.value = value;
        p.curve = curve;
        return p;
    };
    switch (type) {
        case HVENV_EVENT_VOLUME: {
            tHVENVELOPE_PT p = pt(0, 1.0f, kHvCurveLinear);
            return HvEnvelopeSet_AddNew(&event->envelopes, event->start, event->length, 0, 2.0, 1.0, type, 1,
                                        &p);
        }
        case HVENV_TRANSITION: {
            if (event->mediaType != 3) return E_INVALIDARG;
            tHVENVELOPE_PT in[2] = {pt(0, 0.0f, c), pt(1000000, 1.0f, c)};
            tHVENVELOPE_PT out[2] = {pt(0, 1.0f, c), pt(1000000, 0.0f, c)};
            HRESULT hr = HvEnvelopeSet_AddNew(&event->video.transitionIn, event->start, 1000000, 0, 1.0, 0.5,
                                              type, 2, in);
            if (FAILED(hr)) return hr;
            return HvEnvelopeSet_AddNew(&event->video.transitionOut, event->start, 1000000, 0, 1.0, 0.5, type,
                                        2, out);
        }
        case HVENV_EVENT_FADE: {
            tHVENVELOPE_PT p = pt(0, 0.0f, c);
            return HvEnvelopeSet_AddNew(&event->envelopes, event->start, event->length, -1, 1.0, 0, type, 1,
                                        &p);
        }
        case HVENV_VELOCITY: {
            tHVENVELOPE_PT p = pt(0, 1.0f, c);
            return HvEnvelopeSet_AddNew(&event->envelopes, event->start, event->length, -1, 3.0, 1.0, type, 1,
                                        &p);
        }
        default:
            return HvEnvelopeSet_AddNew(&event->envelopes, event->start, event->length, 0, 0, 0, type, 0,
                                        nullptr);
    }
}

int Event_RemoveEnvelopeType(HVPROJECT* project, HVEVENT* event, int type) {
    if (!event) return 1;
    ProjectLockHold hold(project, 1);
    int removed = HvEnvelopeSet_RemoveByType(&event->envelopes, nullptr, type);
    if (event->mediaType == 3) {
        removed |= HvEnvelopeSet_RemoveByType(&event->video.transitionIn, nullptr, type);
        removed |= HvEnvelopeSet_RemoveByType(&event->video.transitionOut, nullptr, type);
    }
    return removed ? 0 : 1;
}

double Semitones_ToRatio(double x) {
    int o = static_cast<int>(std::trunc(x)) / 12;
    double r = x - 12.0 * o;
    if (o <= 0 && r < 0) {
        r += 12;
        o -= 1;
    }
    int n = std::clamp(static_cast<int>(std::trunc(r)), 0, 11);
    double ratio = kSemitoneTable[n] + (kSemitoneTable[n + 1] - kSemitoneTable[n]) * (r - n);
    return o >= 0 ? ratio * std::ldexp(1.0, o) : ratio / std::ldexp(1.0, -o);
}
