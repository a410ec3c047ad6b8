// Video format records: one per video output of the transport, each with its own critical section because
// render, preview and prefetch threads read it while the UI thread edits it.
#pragma once
#include <windows.h>
#include <stdint.h>

struct HVPROJECT;

// The frame description in the core library's form.
struct HVFRAMEINFO {
    int32_t size;   // 64
    int32_t field1; // -1 at creation
    int32_t field2;
    int32_t field3;
    double frameRate;
    double pixelAspect;
    uint64_t frameInfoExtra; // the palette of pixel format 32
    double compositingGamma; // 0 composites in video levels
    uint8_t zero[16];
};
static_assert(sizeof(HVFRAMEINFO) == 64, "the frame description is 64 bytes");

#define HVPIXELFORMAT_PALETTE 32

// The format description: everything VideoFormat_InitDefaults fills.
struct HVVIDEOFORMATDESC {
    int32_t pixelFormat;
    int32_t width, height;
    HVFRAMEINFO frameInfo;
    int32_t rotation; // 0, 1, 2, 3 = 0, 90, 180, 270 degrees
    int32_t reduceX, reduceY;
    int32_t derivedWidth, derivedHeight;
    int32_t frameRateDivisor;
    double derivedFrameRate;
    double scaleX, scaleY;
    uint32_t optionBits;
    uint32_t stateFlags; // bit 1 video bus muted, bit 2 soloed
    int32_t qualityA, qualityB;
    int32_t activeQuality;
    int32_t renderState;
    void* renderStatePtr;
    int32_t reducedSize;
    float colors[4][4]; // kinds 0, 5, 3, 4; blue, green, red, alpha
    int32_t optionA;
    double optionB;
    int32_t optionC;
    int32_t option1, option2;
    int32_t fieldMode;
    uint8_t extraSettings[180];
    int32_t ocioDisplay, ocioView;
};

struct HVPROJECTVIDEOFORMAT {
    CRITICAL_SECTION guard;
    int32_t nestedWrites;
    int32_t changeCount;
    HVVIDEOFORMATDESC desc;
    int32_t index;
    int32_t reservedWidth, reservedHeight, reservedPixelFormat;
    int32_t reservationActive;
};

#define HVVIDEOFORMAT_STATE_MUTED 0x2u
#define HVVIDEOFORMAT_STATE_SOLOED 0x4u

inline HVVIDEOFORMATDESC* VideoFormat_Description(HVPROJECTVIDEOFORMAT* format) {
    return &format->desc;
}

HRESULT Project_CreateVideoFormats(HVPROJECT* project);
void Project_DestroyVideoFormats(HVPROJECT* project);
void VideoFormat_InitDefaults(HVVIDEOFORMATDESC* description);

// Holds: mode 0 read (no lock on the UI thread), 1 write (counted, recomputes at the outermost release with
// notify), other modes only the guard.
HVPROJECTVIDEOFORMAT* Project_LockVideoFormat(HVPROJECT* project, int index, int mode);
void Project_UnlockVideoFormat(HVPROJECT* project, HVPROJECTVIDEOFORMAT* format, int mode, int notify);
void Project_UnlockVideoFormatAt(HVPROJECT* project, int index, int mode, int notify);

int Project_GetVideoFormatCount(HVPROJECT* project, int otherKind);
int Project_GetVideoFormatIndex(HVPROJECT* project, int second);
int Project_SetActiveVideoFormat(HVPROJECT* project, int index, int second);
double Project_GetVideoFormat(HVPROJECT* project, int index, int* pixelFormat, HVFRAMEINFO* frameInfo,
                              SIZE* size, int* rotation, int* fieldMode, void* extra, int* ocioDisplay,
                              int* ocioView);
HRESULT Project_SetVideoFormat(HVPROJECT* project, int index, int pixelFormat, const HVFRAMEINFO* frameInfo,
                               const SIZE* size, const int* rotation, const int* fieldMode, const void* extra,
                               double frameRate, const int* ocioDisplay, const int* ocioView);
double Project_GetFrameRate(HVPROJECT* project, int index);
double Project_GetDisplayAspectRatio(HVPROJECT* project, int index);
int Project_GetVideoRotation(HVPROJECT* project);
int Project_GetVideoFormatValue(HVPROJECT* project, int index, int which);
int Project_SetVideoFormatValue(HVPROJECT* project, int index, int value, int which);
HRESULT Project_GetVideoFormatMisc(HVPROJECT* project, int index, POINT* pair, int* qualityB,
                                   int* reducedSize);
HRESULT Project_SetVideoFormatMisc(HVPROJECT* project, int index, const POINT* pair, int qualityB,
                                   int reducedSize);
HRESULT Project_GetVideoFormatInfo(HVPROJECT* project, int index, SIZE* derivedSize, double* derivedFrameRate,
                                   int* pixelFormat, void** palette, int* activeQuality);
HRESULT Project_GetVideoFormatTriple(HVPROJECT* project, int index, int* optionA, double* optionB,
                                     int* optionC);
HRESULT Project_SetVideoFormatTriple(HVPROJECT* project, int index, int optionA, double optionB, int optionC);
HRESULT Project_GetVideoFormatColor(HVPROJECT* project, int index, int kind, float* rgba);
HRESULT Project_SetVideoFormatColor(HVPROJECT* project, int index, int kind, const float* rgba);
int Project_GetVideoFormatOption1(HVPROJECT* project, int index);
HRESULT Project_SetVideoFormatOption1(HVPROJECT* project, int index, int value);
int Project_GetVideoFormatOption2(HVPROJECT* project, int index);
HRESULT Project_SetVideoFormatOption2(HVPROJECT* project, int index, int value);
int Project_IsVideoBusMuted(HVPROJECT* project, int index);
int Project_IsVideoBusSoloed(HVPROJECT* project, int index);
HRESULT Project_SetVideoBusMuted(HVPROJECT* project, int index, int on);
HRESULT Project_SetVideoBusSoloed(HVPROJECT* project, int index, int on);
// The deinterlace method (0 none, 1 blend fields, 2 interpolate fields) and whether source media are adjusted
// to the project are the format's two options.
inline int Project_GetDeinterlaceMethod(HVPROJECT* project, int index) {
    return Project_GetVideoFormatOption1(project, index);
}
inline HRESULT Project_SetDeinterlaceMethod(HVPROJECT* project, int index, int value) {
    return Project_SetVideoFormatOption1(project, index, value);
}
inline int Project_GetAdjustSourceMedia(HVPROJECT* project, int index) {
    return Project_GetVideoFormatOption2(project, index);
}
inline HRESULT Project_SetAdjustSourceMedia(HVPROJECT* project, int index, int value) {
    return Project_SetVideoFormatOption2(project, index, value);
}
void Project_ReleaseVideoFormatMemory(HVPROJECT* project, int index);
void Project_ReserveVideoFormatMemory(HVPROJECT* project, const HVVIDEOFORMATDESC* description, int index);
