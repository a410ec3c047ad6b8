// Track output stages: a track's rendered block passes one stage on its way into a stereo output: a static
// gain, a static pan, a pan envelope, one or two gain envelopes, or a combination. Each stage handles at most
// the frames asked for and returns how many; the output mix calls again for the rest.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

struct HVTRACK;
struct tHVENVELOPE;

struct OUTPUTSTAGE {
    HVTRACK* source; // whose ring buffer supplies the frames (none: sourceBuffer)
    WAVEFORMATEX format;
    int64_t position;       // output position of the first frame (the envelope time base)
    int64_t sourcePosition; // position of the first frame in the source's ring buffer
    int32_t frames;
    float gain0, gain1;
    float x, y;
    float spare, centre;
    tHVENVELOPE* gainEnvelope1;
    tHVENVELOPE* gainEnvelope2;
    tHVENVELOPE* panXEnvelope;
    tHVENVELOPE* panYEnvelope;
    tHVENVELOPE* smoothnessEnvelope;
    tHVENVELOPE* centreEnvelope;
    int32_t panType;
    int32_t speakerMask;
    int32_t pairMask; // the pan law's pair: 0 for a stereo output
    const float* sourceBuffer;
    int32_t sourceFrames;
    double timeScale; // frames per envelope frame (1.0 in ordinary playback)
};

// Every stage: (stage, dst, scratch, constant, accumulate) -> frames handled.
typedef int32_t (*PFNOUTPUTSTAGE)(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);

int32_t OutputStage_StaticGain(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);
int32_t OutputStage_StaticPan(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);
int32_t OutputStage_PanEnvelope(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);
int32_t OutputStage_VolumeEnvelope(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);
int32_t OutputStage_TwoEnvelopes(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);
int32_t OutputStage_PanVolume(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);
int32_t OutputStage_PanTwoEnvelopes(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);
int32_t OutputStage_VolumePanEnvelope(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);
int32_t OutputStage_AllEnvelopes(OUTPUTSTAGE* stage, float* dst, float* scratch, int constant, int accumulate);

// The building blocks: gains along an envelope, and pan along a pan envelope (x is added to its values).
int32_t ApplyVolumeEnvelope(const WAVEFORMATEX* format, float* dst, const float* src, int64_t position,
                            int32_t frames, const float gains[2], tHVENVELOPE* envelope, int constant, int accumulate,
                            double timeScale);
int32_t ApplyPanEnvelope(const WAVEFORMATEX* format, float* dst, const float* src, int64_t position, int32_t frames,
                         const float gains[2], float x, tHVENVELOPE* envelope, int constant, int accumulate,
                         int panType, double timeScale);
