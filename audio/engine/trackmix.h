// The track output mix: for one output and block, every audio track's block is made ready (rendered ahead or
// inline) and mixed in through one output stage with the track's volume, sends, pre- or post-fader routing,
// mute and pan; the track meters are fed, and each output keeps its own buffer position.
#pragma once
#include "hvcore/hvmixsetup.h"

#include <stdint.h>

struct HVTRACK;
struct HVPROJECT;
struct HVTRACKMIXER;
struct tHVENVELOPE;

// Gain plan modes.
enum : int32_t {
    HVPLAN_SILENT = 0,
    HVPLAN_STATIC = 1,
    HVPLAN_GAINENVELOPE = 2,
    HVPLAN_SENDONLY = 4,
    HVPLAN_SENDTIMESGAIN = 6,
    HVPLAN_SENDPLUSGAIN = 7,
};

struct HVGAINPLAN {
    int32_t mode;
    float gain;
    tHVENVELOPE* gainEnvelope;
    float gainMultiplier; // the static automation value used when the envelope is absent
    float sendGain;
    tHVENVELOPE* sendEnvelope;
    float sendMultiplier;
    int32_t simplified;
};

struct HVOUTPUTJOB {
    HVTRACKMIXER* trackMixer;
    HVTRACK* track;
    int32_t kind;
    uint32_t flags;
    int32_t mixerType;
    int32_t mask;
    int32_t index;
    WAVEFORMATEX format;
    int32_t muted; // render with the muted plan
    HVGAINPLAN plan;
    HVGAINPLAN mutedPlan;
};

int64_t TrackMix_RenderOutput(HVTRACKMIXER* trackMixer, HVPROJECT* project, HVMIXERCALLCONTEXT* context, float* out,
                              float* scratch, int32_t kind, int32_t index, int32_t count);
int64_t TrackMix_RenderMonitorOutput(HVTRACKMIXER* trackMixer, HVPROJECT* project, HVMIXERCALLCONTEXT* context,
                                     float* out, float* scratch, int32_t kind, int32_t index, int32_t count);
void TrackMix_BuildGainPlan(HVTRACK* track, int32_t kind, uint32_t mixerFlags, int32_t mixerType, int32_t mask,
                            int32_t index, HVGAINPLAN* plan);
void TrackMix_SimplifyPlan(HVGAINPLAN* plan);
int TrackMix_RenderJob(HVOUTPUTJOB* job, float* out, float* scratch, int64_t timelinePos, int64_t bufferPos,
                       int32_t count, int accumulate);
int TrackMix_RenderJobWithMute(HVOUTPUTJOB* job, float* out, float* scratch, int64_t timelinePos, int64_t bufferPos,
                               int32_t count, int accumulate);
int TrackMix_IsOutputSilent(HVTRACK* track, int32_t kind, int32_t mixerType, int32_t mask, int32_t index);
void TrackMix_UpdateAudibleTable(HVTRACK* track, int32_t generation);
int TrackMix_GetAudibleCount(HVTRACK* track);

// What the mix reads of a track (one place for the fields and automation parameters it uses).
bool TrackMix_IsMuted(HVTRACK* track);
float TrackMix_Param(HVTRACK* track, int param, int index = 0);
// The envelope of a type when the track reads it (automation on, envelope present and active).
tHVENVELOPE* TrackMix_Envelope(HVTRACK* track, int type);
int32_t TrackMix_PanType(const HVTRACK* track);
float TrackMix_PanX(const HVTRACK* track);
