// Block primitives on interleaved audio frames: silence, sample-format conversion with a gain, mixing with
// per-channel gains, channel picking and mapping, reversing, and the static gain and pan kernels of the engine's
// stereo float mix. Frames are interleaved; counts are frames unless a name says samples.
#pragma once
#include "hvcore.h"

#include <mmreg.h>

// The pan matrix of one stereo pair: output0 = in0 x in0ToOut0 + in1 x in1ToOut0, output1 = in1 x in1ToOut1 +
// in0 x in0ToOut1.
typedef struct tHVENGINE_PAN2STEREO {
    float in0ToOut0;
    float in1ToOut1;
    float in0ToOut1;
    float in1ToOut0;
} tHVENGINE_PAN2STEREO;

// HVSAMPLE_* code of a PCM or float format (extensible formats by their subtype); 0 for anything else.
HVCORE_FN(int) HvAudio_GetSampleType(const WAVEFORMATEX* format);
// Bytes of one sample of a sample type (0 for an unknown type).
HVCORE_FN(int) HvAudio_GetSampleBytes(int sampleType);

HVCORE_FN(void) HvAudio_FillSilence(const WAVEFORMATEX* format, void* dst, int frames);
// Converts frames between two PCM or float formats of the same channel count, times a gain. Integer results
// are rounded and clipped; float results are not clipped. E_INVALIDARG for other formats or channel counts.
HVCORE_FN(HRESULT)
HvAudio_Copy(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat, const void* src, int frames,
             float gain);
// Adds src to a 32-bit float dst of the same channel count, channel c times gains[c].
HVCORE_FN(HRESULT)
HvAudio_Mix(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat, const void* src, int frames,
            const float* gains);
// Adds every source channel into every float destination channel: dst[d] += src[s] x gains[s x dstChannels + d].
HVCORE_FN(HRESULT)
HvAudio_MixChannels(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat, const void* src,
                    int frames, const float* gains);
// Copies frames in reverse order times a gain (same format both sides; src and dst must not overlap unless
// they are the same block).
HVCORE_FN(HRESULT) HvAudio_Reverse(const WAVEFORMATEX* format, void* dst, const void* src, int frames, float gain);

// Channel operations of the converter chain. Formats must agree in sample type; channel counts as named.
// One channel of src into a one-channel dst.
HVCORE_FN(HRESULT)
HvAudio_ExtractChannel(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat, const void* src,
                       int channel, int frames);
// Channels first and first + 1 of src into a two-channel dst.
HVCORE_FN(HRESULT)
HvAudio_ExtractChannelPair(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat,
                           const void* src, int first, int frames);
// One channel of src into every channel of dst (dst may be src when it is not wider).
HVCORE_FN(HRESULT)
HvAudio_CopyChannelToMultiMono(void* dst, const WAVEFORMATEX* dstFormat, const void* src,
                               const WAVEFORMATEX* srcFormat, int channel, int frames);
// In place on a block of a format: channel `from` copied over channel `to`; a channel silenced; both
// channels of a pair replaced by their mean; the two channels of a pair swapped.
HVCORE_FN(HRESULT) HvAudio_CopyChannelToChannel(const WAVEFORMATEX* format, void* data, int from, int to, int frames);
HVCORE_FN(HRESULT) HvAudio_MuteChannel(const WAVEFORMATEX* format, void* data, int channel, int frames);
HVCORE_FN(HRESULT) HvAudio_MonoChannel(const WAVEFORMATEX* format, void* data, int frames);
HVCORE_FN(HRESULT) HvAudio_SwapStereoChannels(const WAVEFORMATEX* format, void* data, int frames);
// A two-channel src averaged into a one-channel dst.
HVCORE_FN(HRESULT)
HvAudio_ChannelChangeAvg(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat, const void* src,
                         int frames);

// Stereo float kernels of the mix: dst = src x gain per channel (accumulate 0) or dst += that (nonzero).
// dst may be src.
HVCORE_FN(void)
LowLevel_1To1_StaticGain_Float(float* dst, const float* src, int frames, const float* gains, int accumulate);
HVCORE_FN(void)
LowLevel_1To1_StaticPan_Float(float* dst, const float* src, int frames, const tHVENGINE_PAN2STEREO* matrix,
                              int accumulate);

// Processor features: bit 0x40 when packed double arithmetic (SSE2) is available. which must be 0.
HVCORE_FN(uint32_t) HvGetCPUSupport(int which);
HVCORE_FN(int) HvGetProcessorCount(void);

// The resampler: band-limited interpolation of 32-bit float frames by a ratio (output rate / input rate).
// Quality flags: 1 short filter, 17 standard, 68 long. A negative ratio is read as its magnitude.
typedef struct HVRESAMPLE* HHVRESAMPLE;
HVCORE_FN(HRESULT)
HvAudio_Resample2OpenEx(HHVRESAMPLE* out, int sampleType, int channels, double ratio, int flags);
// Forgets the input seen so far (clear nonzero) and takes a new ratio and flags.
HVCORE_FN(HRESULT)
HvAudio_Resample2ResetEx(HHVRESAMPLE handle, int sampleType, int channels, double ratio, int flags, int clear);
// Input frames the next `frames` output frames still need.
HVCORE_FN(int64_t) HvAudio_Resample2GetSrcFromDst(HHVRESAMPLE handle, int64_t frames);
// Input frames that lie before the first output frame's position inside the filter: after a reset, feeding
// that many frames with HvAudio_Resample2Prime makes the next output frame fall on the frame after them.
HVCORE_FN(int) HvAudio_Resample2GetHistory(HHVRESAMPLE handle);
HVCORE_FN(HRESULT) HvAudio_Resample2Prime(HHVRESAMPLE handle, const float* src, int frames);
// Takes up to srcFrames input frames and writes up to dstRoom output frames. Returns the counts.
HVCORE_FN(HRESULT)
HvAudio_Resample2Process(HHVRESAMPLE handle, const float* src, int srcFrames, float* dst, int dstRoom,
                         int* consumed, int* produced);
HVCORE_FN(void) HvAudio_Resample2Close(HHVRESAMPLE handle);
