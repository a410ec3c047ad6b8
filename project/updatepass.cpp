#include "dialogs/prefs/prefs.h"
#include "hvcore/hvmem.h"
#include "media/mpool/media.h"
#include "project/eventprops.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/trackstream_hooks.h"
#include "timeline/trackview.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kNoStart = INT64_MAX;

int64_t EndOf(const HVEVENT* e) {
    return e->start + e->length;
}

bool MoveMark(const HVEVENT* e) {
    return (e->flags2 & HVEVENT_F2_MOVEMARK) != 0;
}

float EffectiveGain(const HVEVENT* e) {
    float g = e->fades.gain;
    if (e->flags & HVEVENT_F_NORMALIZE) g *= e->fades.normalizeGain;
    return g;
}

// A side without an event: the fields a reader looks at before it knows whether the side plays. The rest
// keeps what the reused item held, which carries no meaning for such a side.
void ClearSide(HVSEGMENTSIDE& side) {
    side.stream = nullptr;
    side.mediaPosition = 0;
    side.channelFirst = side.channelCount = 0;
    side.channelMode = 1000;
    side.curve = 0;
    side.gainIn = side.gainOut = 0;
    side.fadeOffset = side.fadeLength = 0;
    side.eventFxGraph = nullptr;
    side.eventId = 0;
    side.sideFlags = 0;
}

// One run of the pass over a track.
class Pass {
public:
    Pass(HVTRACK* track, int commit, int keepLengths)
        : track_(track), commit_(commit != 0), keepLengths_(keepLengths != 0), audio_(track->mediaType == 2) {
        const tHVAPPPREFS* prefs = &g_AppPrefs;
        autoCrossfades_ = prefs->autoCrossfades != 0;
        bool video = track->mediaType == 3;
        quickOn_ = video ? prefs->enableVideoQuickfade != 0 : prefs->audioQuickFades != 0;
        quick_ = video ? prefs->videoQuickfadeSize : prefs->audioQuickFadeLength;
        events_ = reinterpret_cast<HVEVENT**>(track->events->pItems);
        count_ = track->events->nItems;
        expanded_ = (track->viewFlags & HVTRACK_VIEWF_EXPANDEDEDIT) != 0;
        view_ = TrackView_GetMain();
    }

    // The kinds list is reused from pass to pass on each thread.
    static std::vector<uint8_t>& ScratchKinds() {
        thread_local std::vector<uint8_t> kinds;
        return kinds;
    }

    HRESULT Run(int64_t* outPos, int* outCount);

private:
    // Segment kinds, kept beside the segments for the expanded-edit marks.
    enum Kind : uint8_t { kOther, kFadeIn, kBody, kTail, kNested };
    HVTRACKSEGMENT* Add(int64_t start, HVEVENT* event, uint32_t flags, Kind kind = kOther);
    bool AlternationFor(HVEVENT* e);
    void MarkCut();
    void FillSide(HVSEGMENTSIDE& side, HVEVENT* e, int64_t segmentStart);
    int64_t HalfOrQuick(int64_t length) const { return length < 2 * quick_ ? length / 2 : quick_; }
    void AutoCrossfade(HVEVENT* e, HVEVENT* partner);
    void Commit(HVEVENT* e, HVEVENT* c, int64_t sideBLength, bool nested, int index);
    bool HasFadeIn(const HVEVENT* e) const { return e->fades.fadeInLength > 0; }
    void BuildNested(HVEVENT* x, bool a, int* index, int64_t* pos);

    HVTRACK* track_;
    bool commit_, keepLengths_, audio_;
    bool autoCrossfades_ = true, quickOn_ = true;
    int64_t quick_ = 0;
    HVEVENT** events_;
    int count_;
    bool expanded_ = false;
    CHvTrackView* view_ = nullptr;
    std::vector<uint8_t>& kinds_ = ScratchKinds();
    int n_ = 0;
    HRESULT error_ = S_OK;
};

HVTRACKSEGMENT* Pass::Add(int64_t start, HVEVENT* event, uint32_t flags, Kind kind) {
    tHVLIST* list = track_->segments;
    if (n_ >= list->nCapacity) {
        // Only nesting and crossing events need more than the room reserved up front; the list grows by
        // half its size, so that a long run of them stays linear.
        HRESULT hr = HvList_ReserveItems(list, list->nCapacity + 1);
        if (FAILED(hr)) {
            error_ = hr;
            return nullptr;
        }
    }
    auto* seg = reinterpret_cast<HVTRACKSEGMENT*>(list->pItems) + n_++;
    seg->start = start;
    seg->event = event;
    seg->partner = seg->under = nullptr;
    seg->flags = flags;
    ClearSide(seg->sideA);
    ClearSide(seg->sideB);
    if (expanded_) {
        if (kinds_.size() < static_cast<size_t>(n_)) kinds_.resize(n_ + 64);
        kinds_[n_ - 1] = kind;
    }
    return seg;
}

void Pass::FillSide(HVSEGMENTSIDE& side, HVEVENT* e, int64_t segmentStart) {
    const HVTAKE* take = e->activeTake;
    const HVMEDIASTREAM* stream = nullptr;
    if (take) {
        stream = Take_GetMediaStream(take);
        side.stream = const_cast<HVMEDIASTREAM*>(stream);
        side.channelFirst = stream ? static_cast<int16_t>(take->channelFirst) : 0;
        side.channelCount = stream ? static_cast<int16_t>(take->channelCount) : 0;
        side.mediaPosition = take->offset + (segmentStart - e->start);
        side.channelMode =
            e->mediaType == 2 ? e->audio.channelMode : static_cast<int32_t>(e->video.videoSwitches);
    }
    side.rate = e->playbackRate;
    side.eventStart = e->start;
    int method = Event_GetStretchMethod(e);
    int64_t source = 0;
    if (take)
        source = (e->mediaType == 2 && method == 3) ? take->offset
                                                    : int64_t(double(take->offset) * e->playbackRate);
    if (audio_ && stream && stream->sampleRate > 0) {
        int rate = stream->sampleRate;
        int64_t samples = static_cast<int64_t>(double(source) * 1e-7 * rate + 0.5);
        source = static_cast<int64_t>(double(samples) * 1e7 / rate + 0.5);
    }
    side.sourceStart = source;
    side.eventId = e->id;
    uint32_t flags = 0;
    if (e->flags & HVEVENT_F_LOOP) flags |= HVSIDE_F_LOOP;
    if (e->flags & HVEVENT_F_MUTE) flags |= HVSIDE_F_MUTE;
    if (e->flags2 & HVEVENT_F2_NORIPPLE) flags |= HVSIDE_F_NORIPPLE;
    if (take && ((take->media && (take->media->flags & MEDIAF_OFFLINE)) ||
                 (stream && (stream->flags & STREAMF_DONE))))
        flags |= HVSIDE_F_OFFLINE;
    if (audio_) {
        uint32_t sw = e->audio.audioSwitches;
        flags |= uint32_t(method) << 4;
        if (((track_->optionWord & 1) != 0) != ((sw & HVAUDIO_SW_INVERTPHASE) != 0))
            flags |= HVSIDE_F_INVERTPHASE;
        if (sw & HVAUDIO_SW_LOCKTOSTRETCH) flags |= HVSIDE_F_LOCKTOSTRETCH;
        if (sw & HVAUDIO_SW_FORMANTS) flags |= HVSIDE_F_FORMANTS;
        side.pitchShift = e->audio.pitchShift;
        side.secondPitchRatio = Semitones_ToRatio(e->audio.secondShift);
        side.eventFxGraph = e->audio.fxGraph;
        side.stretchMode = method == 0 ? e->audio.stretchMode1 : method == 2 ? e->audio.stretchMode2 : -1;
    }
    side.sideFlags = flags;
}

void Pass::AutoCrossfade(HVEVENT* e, HVEVENT* c) {
    HVFADERECORD& f = e->fades;
    if (!autoCrossfades_) {
        f.fadeFlags &= ~HVFADE_F_XFADEMARK;
        return;
    }
    if (c) {
        if ((f.fadeFlags & HVFADE_F_NOAUTOXFADE) || (c->fades.fadeFlags & HVFADE_F_NOAUTOXFADE) ||
            (e->flags & HVEVENT_F_LOCK) || (c->flags & HVEVENT_F_LOCK))
            return;
        bool marksDiffer = MoveMark(e) != MoveMark(c);
        bool trigger =
            marksDiffer ||
            ((f.fadeFlags & HVFADE_F_STARTMOVED) != 0) != ((c->fades.fadeFlags & HVFADE_F_ENDMOVED) != 0) ||
            (f.fadeFlags & (HVFADE_F_CHANGED | HVFADE_F_TRIMMARK)) ||
            (c->fades.fadeFlags & (HVFADE_F_CHANGED | HVFADE_F_TRIMMARK)) ||
            e->extent->dragDelta != c->extent->dragDelta;
        if (trigger) {
            if (!(f.fadeFlags & HVFADE_F_AUTOFADEIN)) {
                f.savedFadeIn = f.fadeInLength;
                f.fadeFlags |= HVFADE_F_SAVEDIN;
            }
            f.fadeFlags |= HVFADE_F_AUTOFADEIN;
            f.fadeInLength = std::clamp<int64_t>(EndOf(c) - e->start, 0, e->length);
            if (marksDiffer)
                f.fadeFlags |= HVFADE_F_XFADEMARK;
            else
                f.fadeFlags &= ~HVFADE_F_XFADEMARK;
        } else if (f.fadeFlags & HVFADE_F_XFADEMARK) {
            f.fadeFlags &= ~HVFADE_F_XFADEMARK;
            if (f.fadeFlags & HVFADE_F_AUTOFADEIN) {
                f.fadeInLength = f.savedFadeIn;
                f.fadeFlags &= ~HVFADE_F_AUTOFADEIN;
            }
        }
    } else if ((f.fadeFlags & HVFADE_F_AUTOFADEIN) && !(e->flags & HVEVENT_F_LOCK)) {
        f.fadeInLength = std::clamp<int64_t>(f.savedFadeIn, 0, e->length);
        f.fadeFlags &= ~(HVFADE_F_AUTOFADEIN | HVFADE_F_XFADEMARK);
    }
}

void Pass::Commit(HVEVENT* e, HVEVENT* c, int64_t sideBLength, bool nested, int index) {
    if (MoveMark(e) != MoveMark(c)) {
        bool dragged = false;
        for (int k = 0; k < index && !dragged; ++k)
            dragged = MoveMark(events_[k]) == MoveMark(e) && EndOf(events_[k]) > e->start;
        if (dragged || keepLengths_) return;
        int64_t q = quickOn_ && e->activeTake && e->activeTake->offset != 0 ? HalfOrQuick(e->length) : 0;
        int64_t r = 0;
        if (quickOn_ && c->activeTake) {
            int64_t media = Take_GetMediaLength(c->activeTake);
            if (media > 0 && (c->length + c->activeTake->offset) % media != 0) r = HalfOrQuick(c->length);
        }
        e->fades.fadeFlags |= HVFADE_F_AUTOFADEIN | HVFADE_F_SAVEDIN;
        e->fades.savedFadeIn = q;
        if (nested) {
            c->fades.savedFadeOut = r;
            c->fades.fadeFlags |= HVFADE_F_SAVEDOUT;
        } else {
            c->fades.fadeOutLength = r;
        }
    } else {
        e->fades.fadeFlags &= ~(HVFADE_F_AUTOFADEIN | HVFADE_F_SAVEDIN);
        e->fades.savedFadeIn = 0;
        c->fades.fadeOutCurve = e->fades.crossInCurve;
        c->fades.fadeOutLength = sideBLength;
    }
}

// Events inside `x`: x fades out and back in around each of them.
void Pass::BuildNested(HVEVENT* x, bool a, int* index, int64_t* pos) {
    float gx = EffectiveGain(x);
    int64_t xEnd = EndOf(x);
    HVEVENT* prev = nullptr;    // the previous nested event while it is still the partner of the next
    HVEVENT* running = nullptr; // an earlier nested event still running (named as covered)
    bool prevE = a;
    uint32_t aBit = a ? HVSEG_F_ALT_B : 0;
    while (*index < count_ && error_ == S_OK) {
        HVEVENT* g = events_[*index];
        if (g->start >= xEnd || EndOf(g) > xEnd) return;
        int gi = (*index)++;
        HVFADERECORD& f = g->fades;
        if (*pos < g->start) {
            HVTRACKSEGMENT* seg =
                Add(*pos, x, (a ? HVSEG_F_ALT_A : 0) | (prevE ? HVSEG_F_ALT_B : 0), kNested);
            if (!seg) return;
            FillSide(seg->sideA, x, *pos);
            seg->sideA.gainIn = gx;
            *pos = g->start;
            running = nullptr;
        }
        HVEVENT* next = *index < count_ ? events_[*index] : nullptr;
        if (quickOn_ && !(f.fadeFlags & HVFADE_F_QUICKFADES)) {
            int64_t q = HalfOrQuick(g->length);
            if (!prev) {
                if (!(f.fadeFlags & HVFADE_F_AUTOFADEIN)) {
                    f.savedFadeIn = f.fadeInLength;
                    f.fadeFlags |= HVFADE_F_SAVEDIN;
                }
                f.fadeInLength = std::max(f.fadeInLength, q);
            }
            if (!next || next->start >= EndOf(g)) {
                if (!(f.fadeFlags & HVFADE_F_AUTOFADEIN)) {
                    f.savedFadeOut = f.fadeOutLength;
                    f.fadeFlags |= HVFADE_F_SAVEDOUT;
                }
                f.fadeOutLength = std::max(f.fadeOutLength, q);
            }
            f.fadeFlags |= HVFADE_F_QUICKFADES;
        }
        if (commit_) f.fadeFlags &= ~HVFADE_F_XFADEMARK;
        AutoCrossfade(g, prev);
        bool e = prev ? !prevE : !a;
        if (expanded_) {
            e = a;
            HVEVENT* first = nullptr;
            TrackView_GetEdgeEditEvents(view_, &first, nullptr);
            if (g == first) TrackView_ReanchorEdgeEdit(view_);
        }
        uint32_t eBit = e ? HVSEG_F_ALT_A : 0;
        int64_t gEnd = EndOf(g);
        int64_t tail = gEnd - f.fadeOutLength;
        float gg = EffectiveGain(g);
        HVEVENT* nextPartner = nullptr;
        bool cut = false;
        if (f.fadeInLength > 0) {
            int64_t fade = std::min(f.fadeInLength, g->length);
            HVTRACKSEGMENT* seg =
                Add(*pos, g, eBit | (prev && !expanded_ ? (e ? 0 : HVSEG_F_ALT_B) : aBit), kNested);
            if (!seg) return;
            int64_t segStart = *pos;
            FillSide(seg->sideA, g, segStart);
            seg->sideA.curve = f.fadeInCurve;
            seg->sideA.gainIn = gg;
            seg->sideA.fadeLength = fade;
            HVEVENT* b = prev ? prev : x;
            seg->partner = b;
            FillSide(seg->sideB, b, segStart);
            seg->sideB.curve = f.crossInCurve;
            seg->sideB.gainOut = EffectiveGain(b);
            seg->sideB.fadeLength = fade;
            *pos = g->start + fade;
            if (prev && commit_) Commit(g, prev, fade, true, gi);
            if (next && next->start < *pos) {
                if (next->start > segStart) {
                    *pos = next->start;
                    seg->sideA.fadeLength = seg->sideB.fadeLength = next->start - g->start;
                } else {
                    --n_;
                    *pos = segStart;
                }
                if (EndOf(next) > gEnd) {
                    cut = true;
                    nextPartner = HasFadeIn(next) ? g : nullptr;
                }
            }
        }
        if (next && next->start > g->start && EndOf(next) <= gEnd) tail = std::max(tail, EndOf(next));
        while (!cut && *pos < tail && error_ == S_OK) {
            bool coveredRuns = running && e == a;
            HVTRACKSEGMENT* seg =
                Add(*pos, g, eBit | (coveredRuns ? (e ? 0 : HVSEG_F_ALT_B) : aBit), kNested);
            if (!seg) return;
            seg->under = coveredRuns ? running : x;
            FillSide(seg->sideA, g, *pos);
            seg->sideA.gainIn = gg;
            int64_t bodyStart = *pos;
            *pos = tail;
            next = *index < count_ ? events_[*index] : nullptr;
            if (next && next->start < tail) {
                if (next->start == bodyStart) --n_;
                *pos = next->start;
                if (EndOf(next) <= gEnd) {
                    BuildNested(g, e, index, pos);
                    continue;
                }
                cut = true;
                nextPartner = HasFadeIn(next) || autoCrossfades_ ? g : nullptr;
            }
        }
        if (!cut && *pos < gEnd) {
            next = *index < count_ ? events_[*index] : nullptr;
            if (next && next->start < gEnd && next->start < xEnd) {
                *pos = next->start;
                cut = true;
                nextPartner = g;
            } else {
                HVTRACKSEGMENT* seg = Add(*pos, g, HVSEG_F_TAIL | eBit | aBit, kNested);
                if (!seg) return;
                FillSide(seg->sideA, g, *pos);
                seg->sideA.curve = f.fadeOutCurve;
                seg->sideA.gainOut = gg;
                seg->sideA.fadeLength = gEnd - *pos;
                seg->partner = x;
                FillSide(seg->sideB, x, *pos);
                seg->sideB.curve = f.crossOutCurve;
                seg->sideB.gainIn = gx;
                seg->sideB.fadeLength = gEnd - *pos;
                *pos = gEnd;
            }
        }
        running = cut && !nextPartner ? g : nullptr;
        prev = nextPartner;
        prevE = e;
    }
}

HRESULT Pass::Run(int64_t* outPos, int* outCount) {
    int64_t pos = 0;
    bool s = true;
    HVEVENT* partner = nullptr;
    HVEVENT* covered = nullptr;
    int i = 0;
    while (i < count_ && error_ == S_OK) {
        HVEVENT* e = events_[i++];
        HVFADERECORD& f = e->fades;
        if (pos < e->start) {
            if (!Add(pos, nullptr, s ? HVSEG_F_ALT_A : HVSEG_F_ALT_B)) break;
            pos = e->start;
            covered = nullptr;
        }
        if (quickOn_ && (f.fadeFlags & HVFADE_F_QUICKFADES)) {
            if (f.fadeFlags & HVFADE_F_SAVEDIN) f.fadeInLength = f.savedFadeIn;
            if (f.fadeFlags & HVFADE_F_SAVEDOUT) f.fadeOutLength = f.savedFadeOut;
            f.fadeFlags &= ~(HVFADE_F_SAVEDIN | HVFADE_F_SAVEDOUT | HVFADE_F_QUICKFADES);
        }
        int64_t end = EndOf(e);
        int64_t tail = end - f.fadeOutLength;
        float g = EffectiveGain(e);
        HVEVENT* next = i < count_ ? events_[i] : nullptr;
        bool nested = next && EndOf(next) <= end;
        if (next && !nested && tail <= next->start && next->start < end) tail = next->start;
        if (nested) tail = std::max(tail, EndOf(next));
        if (commit_) f.fadeFlags &= ~HVFADE_F_XFADEMARK;
        AutoCrossfade(e, partner);
        s = expanded_ ? AlternationFor(e) : !s;
        uint32_t sFlags = s ? HVSEG_F_ALT_A : HVSEG_F_ALT_B;
        // On an expanded-edit track both bits of a fade-in segment carry s.
        uint32_t fadeInFlags = expanded_ ? (s ? HVSEG_F_ALT_A | HVSEG_F_ALT_B : 0) : sFlags;
        HVEVENT* nextPartner = nullptr;
        HVEVENT* nextCovered = nullptr;
        bool ended = false;

        if (f.fadeInLength > 0) {
            int64_t fade = std::min(f.fadeInLength, e->length);
            int64_t segStart = pos;
            HVTRACKSEGMENT* seg = Add(pos, e, fadeInFlags, kFadeIn);
            if (!seg) break;
            if (covered && pos < EndOf(covered)) seg->under = covered;
            FillSide(seg->sideA, e, segStart);
            seg->sideA.curve = f.fadeInCurve;
            seg->sideA.gainIn = g;
            seg->sideA.fadeLength = fade;
            if (partner) {
                seg->partner = partner;
                FillSide(seg->sideB, partner, segStart);
                seg->sideB.curve = f.crossInCurve;
                seg->sideB.gainOut = EffectiveGain(partner);
                seg->sideB.fadeLength =
                    EndOf(partner) < e->start + fade ? std::max<int64_t>(EndOf(partner) - e->start, 0) : fade;
            }
            pos = e->start + fade;
            if (commit_ && partner) Commit(e, partner, seg->sideB.fadeLength, false, i - 1);
            if (next && next->start < pos) {
                if (next->start > segStart) {
                    pos = next->start;
                    seg->sideA.fadeLength = next->start - e->start;
                    if (partner) seg->sideB.fadeLength = next->start - e->start;
                } else {
                    --n_;
                    pos = segStart;
                }
                if (!nested) {
                    ended = true;
                    if (HasFadeIn(next) || autoCrossfades_)
                        nextPartner = e;
                    else
                        nextCovered = e;
                }
            }
        }
        HVEVENT* bodyUnder = partner ? partner : covered;
        while (!ended && pos < tail && error_ == S_OK) {
            int64_t bodyStart = pos;
            HVTRACKSEGMENT* seg = Add(pos, e, sFlags, kBody);
            if (!seg) break;
            if (bodyUnder && pos < EndOf(bodyUnder)) seg->under = bodyUnder;
            FillSide(seg->sideA, e, pos);
            seg->sideA.gainIn = g;
            pos = tail;
            next = i < count_ ? events_[i] : nullptr;
            if (next && next->start < tail) {
                if (next->start == bodyStart) --n_;
                pos = next->start;
                if (EndOf(next) <= end) {
                    BuildNested(e, s, &i, &pos);
                    continue; // the body goes on from where the nested events left it
                }
                ended = true;
                if (HasFadeIn(next) || autoCrossfades_)
                    nextPartner = e;
                else
                    nextCovered = e;
            }
        }
        if (!ended && pos < end && error_ == S_OK) {
            next = i < count_ ? events_[i] : nullptr;
            if (next && next->start < end) {
                pos = next->start;
                if (HasFadeIn(next) || autoCrossfades_)
                    nextPartner = e;
                else
                    nextCovered = e;
            } else {
                HVTRACKSEGMENT* seg = Add(pos, e, HVSEG_F_TAIL | sFlags, kTail);
                if (!seg) break;
                if (bodyUnder && pos < EndOf(bodyUnder)) seg->under = bodyUnder;
                FillSide(seg->sideA, e, pos);
                seg->sideA.curve = f.fadeOutCurve;
                seg->sideA.gainOut = g;
                seg->sideA.fadeLength = end - pos;
                pos = end;
            }
        }
        partner = nextPartner;
        covered = nextCovered;
    }
    if (error_ == S_OK && pos > 0) {
        uint32_t sFlags = s ? HVSEG_F_ALT_A : HVSEG_F_ALT_B;
        Add(pos, nullptr, sFlags);
        Add(HVSEGMENT_SENTINEL_START, nullptr, sFlags);
    }
    if (error_ == S_OK && expanded_) MarkCut();
    *outPos = pos;
    *outCount = n_;
    return error_;
}

// Expanded edit mode: s is set for events right of the edited cut.
bool Pass::AlternationFor(HVEVENT* e) {
    HVEVENT* first = nullptr;
    HVEVENT* second = nullptr;
    int state = TrackView_GetEdgeEditEvents(view_, &first, &second);
    bool s;
    if ((state == 1 && second) || (state == -1 && !second))
        s = first && first->start < e->start;
    else
        s = first && first->start <= e->start;
    if (count_ > 1 && !s) s = Event_FindNext(e) == nullptr;
    return s;
}

void Pass::MarkCut() {
    auto* segs = reinterpret_cast<HVTRACKSEGMENT*>(track_->segments->pItems);
    HVEVENT* firstEvent = count_ > 0 ? events_[0] : nullptr;
    int firstOfFirst = -1;
    for (int k = 0; k < n_; ++k)
        if (segs[k].event == firstEvent && kinds_[k] != kNested) {
            firstOfFirst = k;
            break;
        }
    auto setOut = [&](int k, int64_t id) {
        segs[k].flags |= HVSEG_F_CUTOUT;
        if (track_->cutOutEventId != id) track_->cutOutChanged = 1;
        track_->cutOutEventId = id;
    };
    auto setIn = [&](int k) {
        segs[k].flags = (segs[k].flags | HVSEG_F_CUTIN) & ~HVSEG_F_ALT_B;
        track_->cutTime = segs[k].start;
        if (track_->cutInEventId != segs[k].event->id) track_->cutInChanged = 1;
        track_->cutInEventId = segs[k].event->id;
    };
    if (count_ == 1) {
        int k = firstOfFirst;
        if (k >= 0 && (kinds_[k] == kFadeIn || kinds_[k] == kBody)) {
            if (segs[k].flags & HVSEG_F_ALT_A) {
                setIn(k);
            } else {
                // The event lies left of the cut: its last segment before the terminator ends it.
                int last = n_ - 3;
                if (last >= 0 && segs[last].event) setOut(last, segs[last].event->id);
            }
        }
        return;
    }
    for (int k = 1; k < n_; ++k) {
        if ((kinds_[k] != kFadeIn && kinds_[k] != kBody) || k == firstOfFirst) continue;
        if (((segs[k].flags ^ segs[k - 1].flags) & HVSEG_F_ALT_A) == 0) continue;
        setIn(k);
        if (kinds_[k] == kFadeIn && segs[k].partner) {
            setOut(k, segs[k].partner->id);
            continue;
        }
        int before = k - 1;
        if (!segs[before].event && before > 0) --before;
        if (segs[before].event) setOut(before, segs[before].event->id);
    }
}

// The room a pass takes in the common case: a gap before an event, its fade-in, its body and its fade-out.
// Nested and crossing events that need more grow the list as they come; reserving more than this only
// touches memory that the pass never writes.
int SegmentsNeeded(const HVTRACK* track) {
    int64_t needed = 5, end = 0;
    for (int k = 0; k < track->events->nItems; ++k) {
        const HVEVENT* e = Track_GetEvent(track, k);
        if (e->start > end) ++needed;
        needed += 1 + (e->fades.fadeInLength > 0) + (e->fades.fadeOutLength > 0);
        if (e->length != HVEVENT_UNBOUNDED_LENGTH) end = std::max(end, EndOf(e));
    }
    return static_cast<int>(std::min<int64_t>(needed, INT32_MAX / 2));
}

} // namespace

HRESULT Track_UpdateSegments(HVTRACK* track, int commit, int keepLengths) {
    if (!track || !track->events) return E_POINTER;
    HVPROJECT* project = track->project;
    Project_Lock(project, 1);
    // The engine reads the segments while it plays: it stays out of the track while they are rebuilt.
    TrackStreamSuspension hold(track);
    int events = track->events->nItems;
    const int needed = SegmentsNeeded(track);
    HRESULT hr = S_OK;
    if (!track->segments) {
        track->segments = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        hr = track->segments ? HvList_CreateExZ(track->segments, sizeof(HVTRACKSEGMENT), needed, 16,
                                                0x40000004, nullptr, 0, nullptr)
                             : E_OUTOFMEMORY;
        if (FAILED(hr)) {
            HvMem_Free(track->segments);
            track->segments = nullptr;
            Project_Unlock(project, 1);
            return hr;
        }
    }
    // Segments are written in place into reserved room; the count is set once at the end, so a pass
    // neither allocates per segment nor clears the whole list.
    hr = HvList_ReserveItems(track->segments, needed);
    if (FAILED(hr)) {
        Project_Unlock(project, 1);
        return hr;
    }
    if (track->viewFlags & HVTRACK_VIEWF_EXPANDEDEDIT) {
        track->cutTime = -1;
        if (events > 0) TrackView_RefreshEdgeEdit(TrackView_GetMain());
    }
    int64_t pos = 0;
    int written = 0;
    Pass pass(track, commit, keepLengths);
    hr = pass.Run(&pos, &written);
    if (FAILED(hr)) {
        Project_Unlock(project, 1);
        return hr;
    }
    HvList_ArrayForceItemCount(track->segments, written, 0);
    track->end = pos < 1 ? 0 : pos;
    if (pos > 0x1FFFFFFFFFFFFFFELL) {
        int64_t end = 0;
        for (int k = 0; k < events; ++k) {
            const HVEVENT* e = Track_GetEvent(track, k);
            if (e->length != HVEVENT_UNBOUNDED_LENGTH) end = std::max(end, EndOf(e));
        }
        track->end = end;
    }
    for (int k = 0; k < events; ++k) {
        HVEVENT* e = Track_GetEvent(track, k);
        e->fades.fadeFlags &= ~(HVFADE_F_STARTMOVED | HVFADE_F_ENDMOVED | HVFADE_F_CHANGED);
        if (e->extent) e->extent->dragDelta = 0;
    }
    Project_Unlock(project, 1);
    track->flags &= ~HVTRACK_F_NEEDSUPDATE;
    return S_OK;
}

HRESULT Track_UpdateSegmentsAfterEdit(HVTRACK* track, int keepLengths) {
    return Track_UpdateSegments(track, 1, keepLengths);
}
