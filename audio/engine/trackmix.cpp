#include "audio/engine/trackmix.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_envelopes.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/outputstage.h"
#include "audio/engine/streampool.h"
#include "audio/engine/trackmixer.h"
#include "audio/engine/trackstream.h"

#include "audio/automation.h"
#include "dialogs/appprefs.h"
#include "hvcore/hvaudio.h"
#include "hvcore/hvringbuf.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>
#include <cstring>

namespace {

// Automation parameters and envelope types of the mix.
enum : int {
    kParamVolume = 1,
    kParamPan = 3,
    kParamPanY = 5,
    kParamCentre = 7,
    kParamSmoothness = 9,
    kParamFxSend = 10,
    kParamBusSend = 14,
    kParamMute = 19,
};
enum : int {
    kEnvVolume = 0,
    kEnvPan = 1,
    kEnvMute = 31,
};

// Send flags.
constexpr uint32_t kSendPostFader = 0x4;
constexpr uint32_t kSendFollowsPan = 0x8;

bool IsPostFader(const HVTRACKSEND& send) {
    return (send.flags & kSendPostFader) != 0;
}

const HVTRACKSEND* BusSend(HVTRACK* track, int index) {
    // Bus n (from 1) has send entry n - 1.
    return index >= 1 && index <= 26 ? &track->typePart.busSends[index - 1] : nullptr;
}

bool IsOwnOutput(HVTRACK* track, int32_t kind, int32_t index) {
    return (kind == HVOUTPUT_BUS || kind == HVOUTPUT_MONITORBUS) && index == track->typePart.outputBus;
}

bool IsSend(int32_t kind) {
    return kind == HVOUTPUT_SEND || kind == HVOUTPUT_MONITORSEND;
}

// The volume part of a plan: the track volume with the volume envelope and the static volume.
void TakeVolume(HVTRACK* track, HVGAINPLAN* plan) {
    plan->gain = 1.0f;
    plan->gainEnvelope = TrackMix_Envelope(track, kEnvVolume);
    plan->gainMultiplier = TrackMix_Param(track, kParamVolume);
}

// The send part: the entry's gain, its envelope and its static value.
void TakeSend(HVTRACK* track, const HVTRACKSEND& send, int param, int paramIndex, int envelopeType, HVGAINPLAN* plan) {
    plan->sendGain = send.level;
    plan->sendEnvelope = TrackMix_Envelope(track, envelopeType);
    plan->sendMultiplier = TrackMix_Param(track, param, paramIndex);
}

bool PreFaderListensToMute() {
    CHVAudio5Engine* engine = HvAudioEngine_Get();
    return engine && engine->GetPreFaderSendsListenToMute() != 0;
}

int ResultMode(float value) {
    return value != 0.0f ? HVPLAN_STATIC : HVPLAN_SILENT;
}

} // namespace

// ---- what the mix reads of a track ------------------------------------------------------------------------

bool TrackMix_IsMuted(HVTRACK* track) {
    if (track->flags & HVTRACK_F_SILENT) return true;
    if (TrackMix_Envelope(track, kEnvMute)) return false;
    return TrackMix_Param(track, kParamMute) != 0.0f;
}

float TrackMix_Param(HVTRACK* track, int param, int index) {
    return track->automation ? track->automation->GetParamValue(param, index) : (param == kParamVolume ? 1.0f : 0.0f);
}

tHVENVELOPE* TrackMix_Envelope(HVTRACK* track, int type) {
    if (track->automation && track->automation->GetAutomationMode() == 0) return nullptr;
    return EngineEnvelope_Find(&track->envelopes, type);
}

int32_t TrackMix_PanType(const HVTRACK* track) {
    const int32_t type = static_cast<int32_t>(track->typePart.panBlock[3]);
    return type >= 0 && type <= 5 ? type : 0;
}

float TrackMix_PanX(const HVTRACK* track) {
    float x;
    std::memcpy(&x, &track->typePart.panBlock[0], sizeof x);
    return x == x ? x : 0.0f;
}

// ---- gain plans ---------------------------------------------------------------------------------------------

void TrackMix_BuildGainPlan(HVTRACK* track, int32_t kind, uint32_t, int32_t mixerType, int32_t mask, int32_t index,
                            HVGAINPLAN* plan) {
    *plan = HVGAINPLAN{};
    const bool muted = TrackMix_IsMuted(track);
    if (IsSend(kind)) {
        if (index < 0 || index >= 32) return;
        const HVTRACKSEND& send = track->typePart.effectSends[index];
        TakeSend(track, send, kParamFxSend, index, 64 + index, plan);
        if (IsPostFader(send)) {
            if (muted) return;
            TakeVolume(track, plan);
            plan->mode = HVPLAN_SENDTIMESGAIN;
        } else if (PreFaderListensToMute()) {
            if (muted) return;
            plan->gain = plan->sendGain;
            plan->gainEnvelope = plan->sendEnvelope;
            plan->gainMultiplier = plan->sendMultiplier;
            plan->mode = HVPLAN_GAINENVELOPE;
        } else {
            plan->mode = HVPLAN_SENDONLY;
        }
        return;
    }
    if (mixerType == 2 && index == 0 && (mask & 0x3F)) {
        if (muted) return;
        TakeVolume(track, plan);
        plan->mode = HVPLAN_GAINENVELOPE;
        return;
    }
    const int32_t own = track->typePart.outputBus;
    if (index != own) {
        if (index < 1) return;
        const HVTRACKSEND* send = BusSend(track, index);
        if (!send) return;
        TakeSend(track, *send, kParamBusSend, index - 1, index + 2, plan);
        if (plan->sendGain == 0.0f) return;
        if (IsPostFader(*send) || (muted && PreFaderListensToMute())) {
            if (muted) return;
            TakeVolume(track, plan);
            plan->mode = HVPLAN_SENDTIMESGAIN;
        } else {
            plan->mode = HVPLAN_SENDONLY;
        }
        return;
    }
    if (own >= 1) {
        const HVTRACKSEND* send = BusSend(track, own);
        if (!send) return;
        TakeSend(track, *send, kParamBusSend, own - 1, own + 2, plan);
        if (muted) {
            if (IsPostFader(*send)) return;
            TakeVolume(track, plan);
            plan->gain = 0.0f;
            plan->mode = HVPLAN_SENDPLUSGAIN;
            return;
        }
        TakeVolume(track, plan);
        if (IsPostFader(*send)) {
            if (plan->sendGain == 0.0f) plan->sendGain = 1.0f;
            plan->mode = HVPLAN_SENDTIMESGAIN;
        } else {
            plan->mode = HVPLAN_SENDPLUSGAIN;
        }
        return;
    }
    if (muted) return;
    TakeVolume(track, plan);
    plan->mode = HVPLAN_GAINENVELOPE;
}

void TrackMix_SimplifyPlan(HVGAINPLAN* p) {
    p->simplified = 1;
    switch (p->mode) {
        case HVPLAN_GAINENVELOPE:
            if (p->gain == 0.0f) {
                p->mode = HVPLAN_SILENT;
            } else if (!p->gainEnvelope) {
                p->gain *= p->gainMultiplier;
                p->mode = ResultMode(p->gain);
            }
            break;
        case HVPLAN_SENDONLY:
            if (p->sendGain == 0.0f) {
                p->mode = HVPLAN_SILENT;
                break;
            }
            p->gain = p->sendGain;
            p->gainEnvelope = p->sendEnvelope;
            p->gainMultiplier = p->sendMultiplier;
            if (p->gainEnvelope) {
                p->mode = HVPLAN_GAINENVELOPE;
            } else {
                p->gain = p->sendGain * p->sendMultiplier;
                p->mode = ResultMode(p->gain);
            }
            break;
        case HVPLAN_SENDTIMESGAIN:
            if (p->gain == 0.0f || p->sendGain == 0.0f) {
                p->mode = HVPLAN_SILENT;
            } else if (p->gainEnvelope && p->sendEnvelope) {
                // Both envelopes stay.
            } else if (p->gainEnvelope) {
                p->gain = p->sendGain * p->sendMultiplier * p->gain;
                p->mode = p->gain != 0.0f ? HVPLAN_GAINENVELOPE : HVPLAN_SILENT;
            } else if (p->sendEnvelope) {
                p->gain = p->sendGain * p->gainMultiplier * p->gain;
                p->gainEnvelope = p->sendEnvelope;
                p->sendEnvelope = nullptr;
                p->mode = p->gain != 0.0f ? HVPLAN_GAINENVELOPE : HVPLAN_SILENT;
            } else {
                p->gain = p->sendGain * p->gainMultiplier * p->sendMultiplier * p->gain;
                p->mode = ResultMode(p->gain);
            }
            break;
        case HVPLAN_SENDPLUSGAIN: {
            const bool hasGain = p->gain != 0.0f, hasSend = p->sendGain != 0.0f;
            const float summed = (hasGain ? p->gain : 0.0f) + (hasSend ? p->sendGain : 0.0f);
            if (!hasGain && !hasSend) {
                p->mode = HVPLAN_SILENT;
            } else if (!p->gainEnvelope && !p->sendEnvelope) {
                p->gain = summed * p->gainMultiplier * p->sendMultiplier;
                p->mode = ResultMode(p->gain);
            } else if (p->gainEnvelope && !p->sendEnvelope) {
                p->gain = summed * p->sendMultiplier;
                p->mode = HVPLAN_GAINENVELOPE;
            } else if (!p->gainEnvelope && p->sendEnvelope) {
                p->gain = summed * p->gainMultiplier;
                p->gainEnvelope = p->sendEnvelope;
                p->sendEnvelope = nullptr;
                p->mode = HVPLAN_GAINENVELOPE;
            } else {
                p->gain = summed;
                p->sendGain = 1.0f;
                p->mode = HVPLAN_SENDTIMESGAIN;
            }
            break;
        }
        default:
            break;
    }
}

// ---- audibility -------------------------------------------------------------------------------------------------

int TrackMix_IsOutputSilent(HVTRACK* track, int32_t kind, int32_t mixerType, int32_t mask, int32_t index) {
    const bool muted = TrackMix_IsMuted(track);
    const float volume = TrackMix_Param(track, kParamVolume);
    float level;
    if (IsSend(kind)) {
        if (index < 0 || index >= 32) return 1;
        const HVTRACKSEND& send = track->typePart.effectSends[index];
        level = send.level;
        if (IsPostFader(send)) level = muted ? 0.0f : level * volume;
    } else if (mixerType == 2 && index == 0 && (mask & 0x3F)) {
        level = muted ? 0.0f : volume;
    } else if (index != track->typePart.outputBus) {
        const HVTRACKSEND* send = BusSend(track, index);
        if (index == 0 || !send) return 1;
        level = send->level;
        if (IsPostFader(*send)) level = muted ? 0.0f : level * volume;
    } else if (index >= 1) {
        const HVTRACKSEND* send = BusSend(track, index);
        if (!send) return 1;
        if (muted)
            level = IsPostFader(*send) ? 0.0f : send->level;
        else
            level = IsPostFader(*send) ? volume * send->level : volume + send->level;
    } else {
        level = muted ? 0.0f : volume;
    }
    return level == 0.0f ? 1 : 0;
}

void TrackMix_UpdateAudibleTable(HVTRACK* track, int32_t generation) {
    HVTRACKSTREAM* record = track->engineStream;
    if (!record) return;
    HVTRACKMIXER* mixer = HvAudioEngine_GetTrackMixer();
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    const int32_t mixerType = 1;
    const int32_t sends = mixer ? mixer->sendCount : 0;
    const int32_t busses = mixer ? mixer->busCount : 1;
    int audible = 0;
    record->generation = generation;
    record->mixerType = mixerType;
    record->sendCount = sends;
    for (int32_t i = 0; i < sends; ++i) {
        const int silent = TrackMix_IsOutputSilent(track, HVOUTPUT_SEND, mixerType, 0x3, i);
        if (i < 32) record->sendSilent[i] = silent;
        audible += !silent;
    }
    record->busCount = busses;
    for (int32_t i = 1; i < busses; ++i) {
        const int silent = TrackMix_IsOutputSilent(track, HVOUTPUT_BUS, mixerType, 0x3, i);
        if (i < 27) record->busSilent[i] = silent;
        audible += !silent;
    }
    // The main output: silent when the track goes to a bus, is muted or at volume 0.
    const int mainSilent =
        track->typePart.outputBus != 0 || TrackMix_IsMuted(track) || TrackMix_Param(track, kParamVolume) == 0.0f;
    record->busSilent[0] = mainSilent;
    audible += !mainSilent;
    record->audibleCount = audible;
    (void)pool;
}

int TrackMix_GetAudibleCount(HVTRACK* track) {
    HVTRACKSTREAM* record = track->engineStream;
    if (!record) return 0;
    const int32_t counter = TrackMixer_GetBlockCounter();
    if (record->generation == 0 || record->generation - counter > 1 || counter - record->generation > 1)
        TrackMix_UpdateAudibleTable(track, counter ? counter : 1);
    return record->audibleCount;
}

// ---- rendering a job ------------------------------------------------------------------------------------------

int TrackMix_RenderJob(HVOUTPUTJOB* job, float* out, float* scratch, int64_t a, int64_t b, int32_t c, int accumulate) {
    HVTRACK* track = job->track;
    const HVGAINPLAN& plan = job->muted ? job->mutedPlan : job->plan;
    const bool own = IsOwnOutput(track, job->kind, job->index);
    // The pan: the track's own output follows its pan envelope; a send follows the track's pan only with bit 3.
    bool followsPan = true;
    bool postFader = false;
    if (!own) {
        const HVTRACKSEND* send = IsSend(job->kind) ? (job->index >= 0 && job->index < 32
                                                           ? &track->typePart.effectSends[job->index]
                                                           : nullptr)
                                                    : BusSend(track, job->index);
        followsPan = send && (send->flags & kSendFollowsPan);
        postFader = send && IsPostFader(*send);
    }
    tHVENVELOPE* panEnvelope = followsPan ? TrackMix_Envelope(track, kEnvPan) : nullptr;
    const bool panEnvelopes = panEnvelope != nullptr;
    float x = 0.0f;
    if (followsPan) x = panEnvelopes ? TrackMix_PanX(track) : std::clamp(TrackMix_PanX(track) + TrackMix_Param(track, kParamPan), -1.0f, 1.0f);
    float gain = 1.0f;
    tHVENVELOPE* env1 = nullptr;
    tHVENVELOPE* env2 = nullptr;
    switch (plan.mode) {
        case HVPLAN_SILENT:
            gain = 0.0f;
            break;
        case HVPLAN_STATIC:
            gain = plan.gain;
            break;
        case HVPLAN_GAINENVELOPE:
            gain = plan.gain;
            env1 = plan.gainEnvelope;
            break;
        case HVPLAN_SENDTIMESGAIN:
        case HVPLAN_SENDPLUSGAIN:
            gain = plan.sendGain * plan.gain;
            env1 = plan.gainEnvelope;
            env2 = plan.sendEnvelope;
            break;
        default:
            break;
    }
    if (gain == 0.0f) return 0;
    const int32_t panType = TrackMix_PanType(track);
    bool panNeeded = x != 0.0f || panType == 1 || panType == 3 || panType == 4 || panType == 5;
    CHVAudio5Engine* engine = HvAudioEngine_Get();
    const bool noPanStage = postFader && !followsPan && engine && engine->GetSetting10921();
    PFNOUTPUTSTAGE stage;
    if (panEnvelopes) {
        stage = env1 && env2 ? OutputStage_AllEnvelopes : env1 ? OutputStage_VolumePanEnvelope : OutputStage_PanEnvelope;
    } else if (env1) {
        if (panNeeded && !noPanStage)
            stage = env2 ? OutputStage_PanTwoEnvelopes : OutputStage_PanVolume;
        else
            stage = env2 ? OutputStage_TwoEnvelopes : OutputStage_VolumeEnvelope;
    } else {
        const bool surroundPair = job->mixerType == 2 && (job->mask & 0x3C);
        stage = ((panNeeded && !noPanStage) || surroundPair) ? OutputStage_StaticPan : OutputStage_StaticGain;
    }
    for (int32_t m = 0; m < c;) {
        OUTPUTSTAGE s{};
        s.source = track;
        s.format = job->format;
        s.position = a + m;
        s.sourcePosition = b + m;
        s.frames = c - m;
        s.gain0 = s.gain1 = gain;
        s.x = x;
        s.gainEnvelope1 = env1;
        s.gainEnvelope2 = env2;
        s.panXEnvelope = panEnvelope;
        s.panType = panType;
        s.speakerMask = -9;
        s.pairMask = job->mixerType == 2 ? job->mask : 0;
        s.timeScale = 1.0;
        const int32_t n = stage(&s, out + static_cast<size_t>(m) * 2, scratch, 0, accumulate);
        if (n <= 0) return 0;
        m += n;
    }
    return 1;
}

int TrackMix_RenderJobWithMute(HVOUTPUTJOB* job, float* out, float* scratch, int64_t a, int64_t b, int32_t c,
                               int accumulate) {
    tHVENVELOPE* mute = TrackMix_Envelope(job->track, kEnvMute);
    if (!mute || (job->track->flags & HVTRACK_F_SILENT)) {
        job->muted = 0;
        return TrackMix_RenderJob(job, out, scratch, a, b, c, accumulate);
    }
    int mixed = 0;
    for (int32_t m = 0; m < c;) {
        int32_t run = c - m, unused = 0;
        const int result = HvEnvelope_GetConstantRun(mute, &job->format, a + m, c - m, 1.0, &run, &unused, &unused);
        if (run <= 0) run = c - m;
        if (result == 3) {
            if (job->mutedPlan.mode != HVPLAN_SILENT) {
                job->muted = 1;
                mixed |= TrackMix_RenderJob(job, out + static_cast<size_t>(m) * 2, scratch, a + m, b + m, run, accumulate);
            } else if (!accumulate && run != c) {
                HvAudio_FillSilence(&job->format, out + static_cast<size_t>(m) * 2, run);
                mixed = 1;
            }
        } else {
            job->muted = 0;
            mixed |= TrackMix_RenderJob(job, out + static_cast<size_t>(m) * 2, scratch, a + m, b + m, run, accumulate);
        }
        m += run;
    }
    return mixed;
}

// ---- rendering an output ----------------------------------------------------------------------------------------

namespace {

struct OutputPass {
    HVTRACKMIXER* trackMixer;
    HVSTREAMPOOL* pool;
    HVMIXERCALLCONTEXT* context;
    float* out;
    float* own;     // a track's own-output buffer
    float* scratch; // the stages' scratch
    int32_t kind, index, count;
    uint32_t flags;
    int64_t timeline;
    int64_t outputPos;
    bool offline;
    bool mixed = false;
};

// One track on one output; false when the track must wait for its ring lock (first visit only).
bool MixTrack(OutputPass& p, HVTRACK* track, bool secondVisit) {
    HVTrackIdleEventWrapper busy(track);
    if (InterlockedCompareExchange(&track->streamSuspendCount, 0, 0) != 0) return true;
    HVDynamicBufferInterface* ring = track->render.ringBuffer;
    bool locked = false;
    if (!p.offline && ring) {
        locked = ring->TryLock() != 0;
        if (!locked && !secondVisit) return false;
    }
    HVOUTPUTJOB job{};
    job.trackMixer = p.trackMixer;
    job.track = track;
    job.kind = p.kind;
    job.flags = p.flags;
    job.mixerType = p.context->mixerType;
    job.mask = p.context->pairMask;
    job.index = p.index;
    job.format = p.context->format;
    TrackMix_BuildGainPlan(track, p.kind, p.flags, job.mixerType, job.mask, p.index, &job.plan);
    job.mutedPlan = job.plan;
    job.mutedPlan.gain = 0.0f;
    TrackMix_SimplifyPlan(&job.plan);
    TrackMix_SimplifyPlan(&job.mutedPlan);
    const bool silentHere =
        TrackMix_IsMuted(track) ? job.mutedPlan.mode == HVPLAN_SILENT : job.plan.mode == HVPLAN_SILENT;
    const int audible = TrackMix_GetAudibleCount(track);
    bool skip = audible > 0 && silentHere;
    int flush = audible == 0;
    if (!skip && (p.flags & 0x2000000) && audible > 0) {
        skip = audible != 1;
        flush = 1;
    }
    if (!skip) {
        uint32_t renderFlags = 0;
        if (p.context->rate < 0) renderFlags |= HVRENDER_F_REVERSE;
        if (p.context->rate != 1.0) renderFlags |= HVRENDER_F_RATE;
        if (p.offline) renderFlags |= HVRENDER_F_OFFLINE;
        if (p.flags & 0x4000000) renderFlags |= HVRENDER_F_LOOPED;
        HVTRACKSTREAM* record = track->engineStream;
        const bool recording = (p.flags & HVMIXF_RECORDPASS) != 0;
        if (recording) {
            renderFlags |= HVRENDER_F_RECORDING;
            if (record) record->recordingPass = 1;
        }
        const int rendered = HvStreamPool_RenderTrackBlock(p.pool, track, p.timeline, p.outputPos, p.count, flush,
                                                           renderFlags, p.context);
        if (recording && record) record->recordingPass = 0;
        if (!rendered || flush) {
            TrackStream_AddPeaks(track, p.context->pairMask, p.count, p.timeline, renderFlags, 1, nullptr);
        } else {
            const bool own = IsOwnOutput(track, p.kind, p.index);
            const bool metered = track->render.meterListeners > 0 || track->render.meterListeners2 > 0;
            if (own && metered && p.mixed) {
                // The track's own block, metered on its own before it joins the others.
                if (TrackMix_RenderJobWithMute(&job, p.own, p.scratch, p.timeline, p.outputPos, p.count, 0)) {
                    TrackStream_AddPeaks(track, p.context->pairMask, p.count, p.timeline, renderFlags, 0, p.own);
                    const float unity[2] = {1.0f, 1.0f};
                    HvAudio_Mix(&p.context->format, p.out, &p.context->format, p.own, p.count, unity);
                    p.mixed = true;
                }
            } else if (TrackMix_RenderJobWithMute(&job, p.out, p.scratch, p.timeline, p.outputPos, p.count,
                                                  p.mixed ? 1 : 0)) {
                if (own && metered)
                    TrackStream_AddPeaks(track, p.context->pairMask, p.count, p.timeline, renderFlags, 0, p.out);
                p.mixed = true;
            }
        }
    }
    if (locked) ring->Unlock();
    return true;
}

} // namespace

int64_t TrackMix_RenderOutput(HVTRACKMIXER* trackMixer, HVPROJECT* project, HVMIXERCALLCONTEXT* context, float* out,
                              float* scratch, int32_t kind, int32_t index, int32_t count) {
    if (!trackMixer || !project || !context || !out || count <= 0) return HVMIXER_CB_NOTHING;
    const bool bus = kind == HVOUTPUT_BUS || kind == HVOUTPUT_MONITORBUS;
    if (index < 0 || (bus ? index >= trackMixer->busCount : index >= trackMixer->sendCount)) return HVMIXER_CB_NOTHING;
    uint32_t flags = context->flags;
    if ((flags & 0x2000000) && (flags & HVMIXF_RECORDPASS)) flags &= ~HVMIXF_RECORDPASS;
    HVSTREAMPOOL* pool = HvAudioEngine_GetPool();
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    if (context->rate > prefs->playbackSpeedUpperBound || context->rate < prefs->playbackSpeedLowerBound) {
        TrackMixer_AdvanceOutput(trackMixer, kind, context->mixerType, context->pairMask, index, count);
        HvStreamPool_SetMeterHold(pool, 1);
        return HVMIXER_CB_NOTHING;
    }
    HvStreamPool_SetMeterHold(pool, 0);
    if (FAILED(TrackMixer_EnsureScratch(trackMixer, &context->format, 2 * count))) return HVMIXER_CB_NOTHING;
    OutputPass p{};
    p.trackMixer = trackMixer;
    p.pool = pool;
    p.context = context;
    p.out = out;
    p.own = trackMixer->scratch;
    p.scratch = trackMixer->scratch + static_cast<size_t>(count) * 2;
    (void)scratch;
    p.kind = kind;
    p.index = index;
    p.count = count;
    p.flags = flags;
    p.timeline = context->position < 0 ? 0 : context->position;
    p.outputPos = TrackMixer_GetOutputPos(trackMixer, kind, context->mixerType, context->pairMask, index);
    p.offline = HvEngine_IsBusy() || (pool && pool->state == HVSTREAMPOOL_RENDERING);
    const tHVLIST* tracks = Project_GetTrackList(project);
    // Tracks a worker holds wait until the others are mixed; then they are mixed without their lock.
    HVTRACK* deferred[64];
    int deferredCount = 0;
    for (int i = 0; tracks && i < tracks->nItems; ++i) {
        HVTRACK* track = HvAudioEngine_GetStreamTrack(tracks, i);
        if (!track || track->mediaType != 2) continue;
        if (!MixTrack(p, track, deferredCount >= 64)) deferred[deferredCount++] = track;
    }
    for (int i = 0; i < deferredCount; ++i) MixTrack(p, deferred[i], true);
    TrackMixer_AdvanceOutput(trackMixer, kind, context->mixerType, context->pairMask, index, count);
    InterlockedExchange(&trackMixer->reportFlag, 0);
    return p.mixed ? count : HVMIXER_CB_NOTHING;
}

int64_t TrackMix_RenderMonitorOutput(HVTRACKMIXER* trackMixer, HVPROJECT* project, HVMIXERCALLCONTEXT* context,
                                     float*, float*, int32_t kind, int32_t index, int32_t count) {
    if (!trackMixer || !project || !context) return HVMIXER_CB_NOTHING;
    // No record input reaches this engine, so no track is monitored; the others start afresh afterwards.
    const tHVLIST* tracks = Project_GetTrackList(project);
    for (int i = 0; tracks && i < tracks->nItems; ++i)
        if (HVTRACK* track = HvAudioEngine_GetStreamTrack(tracks, i))
            if (track->mediaType == 2) InterlockedExchange(&track->render.resetRequested, 1);
    TrackMixer_AdvanceOutput(trackMixer, kind, context->mixerType, context->pairMask, index, count);
    return HVMIXER_CB_NOTHING;
}
