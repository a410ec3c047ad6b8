// The render description: the output format a renderer is configured for. Renderers are handed out and
// reused by comparing descriptions byte for byte, so builders zero the whole record before filling it.
#pragma once
#include <stdint.h>

// The frame description of the core library: eight 64-bit values (field order in the upper half of the
// second, frame rate third, pixel aspect fourth, gamma fifth).
struct HvFrameDescription {
    int32_t size;
    int32_t value1;
    int32_t value2;
    int32_t fieldOrder; // 0 progressive, 1 and 2 the two interlaced orders
    double frameRate;
    double pixelAspect;
    double gamma; // 0 unless the pixel type is 32
    int64_t rest[3];
};
static_assert(sizeof(HvFrameDescription) == 64, "eight 64-bit values");

// Option bits.
enum : uint32_t {
    HVRENDER_OPT_NOTHING = 0x2,  // there is nothing to render
    HVRENDER_OPT_NOVIDEOBUS = 0x4, // the video output automation and effects are not read
};

struct HvRenderDescription {
    int32_t pixelType;
    int32_t width, height; // exchanged already for rotations 1 and 3
    int32_t fieldsA, fieldsB; // fields are rendered separately only when both are 1
    int32_t quality;          // also the copy quality of conversions
    int32_t outputPixelType;  // 0: none
    double outputGamma;
    int32_t motionBlurType;
    int32_t deinterlaceMethod;
    HvFrameDescription frame;
    int32_t rotation; // 0 none, 1 90, 2 180, 3 270 degrees
    int32_t stereoMode;
    int32_t stereoParams[3];
    int32_t stereo15[2];
    uint32_t options;
    int32_t nearAspect; // fit sources of nearly the output's aspect
    int32_t resample;   // resample sources of another frame rate over time
    int32_t prefetch;
    int32_t reserved;
};
