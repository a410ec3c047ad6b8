// The snapshot of one render slice: the slice itself, a track render record on every node of its copy of
// the compositing tree, and up to two event render records per track. Records are allocated zero-filled by
// the slice build, filled once and only read by the render; the teardown releases what they hold.
#pragma once
#include "video2/render/compositingnode.h"
#include "video2/render/polyclip.h"
#include "video2/render/quad.h"
#include "video2/render/renderdesc.h"

#include <windows.h>
#include <stdint.h>

class CVideoPluginCookedInfo;
class CVideoServices;
struct IHash;
struct IHvReadVideoStream;

// One effect of a cooked effect list.
struct HvEffectEntry {
    CVideoPluginCookedInfo* cooked;
    uint64_t callerValue;
    int32_t kindMark; // 1: chain kind 1 (may render in place)
    int32_t reserved;
    int64_t localTime;
    uint32_t caps; // HVFX_CAP_*
    int32_t reserved2;
};
static_assert(sizeof(HvEffectEntry) == 40, "effect entries are 40 bytes");

// The read parameters of one source frame; the reader service keys frames by them.
struct HvReadParams {
    int32_t flags;
    int64_t frame;
    int32_t pixelType;
    double gamma;
    int32_t level; // reduction: scale 2^-level
    RECT rect;     // all zero: the whole frame
    uint32_t quality;
    int32_t keyOverride;
};

#define HVSOURCE_REQUESTS 480

struct HvSourceRequest {
    HvReadParams params;
    int32_t pending; // announcements the reader service holds for this entry
};

struct HvSourceRequestTable {
    IHvReadVideoStream* source;
    int64_t tag;
    HvSourceRequest entries[HVSOURCE_REQUESTS];
    int32_t count;
    CVideoServices* services;
};

// Event record flags.
enum : uint32_t {
    HVEVT_F_CROPPED = 0x1,
    HVEVT_F_QUAD = 0x2,
    HVEVT_F_RESAMPLE = 0x4,
    HVEVT_F_PANCROP = 0x8,
    HVEVT_F_DIRECTION = 0x10,
    HVEVT_F_NOSOURCE = 0x20,
    HVEVT_F_FIELDOPTION = 0x40,
    HVEVT_F_RATE = 0x80,
    HVEVT_F_FRAMEVALUE = 0x100,
    HVEVT_F_MASKTOFX = 0x200,
};

// Frame-rate conversion of an event's source.
enum : int32_t {
    HVCONV_ONE = 0,
    HVCONV_FIELDS = 1,
    HVCONV_BLEND = 2,
    HVCONV_TEMPORAL = 3,
};

struct HvEventRenderRecord {
    uint32_t flags;
    int32_t kind; // 2
    int64_t sourceFrame;
    int32_t readerFrameValue;
    HvSourceRequestTable main;
    HvSourceRequestTable pair;
    int64_t streamEnd; // stream start plus length, in source frames
    double phase;
    double speed;
    int64_t timeInEvent;
    RECT crop;     // 1/16384 source pixel
    RECT dest;     // 1/16384 output pixel
    HV3DPOLY poly; // after clipping: destination point, then the source point normalised
    HV3DPOLY polySource; // before clipping: source point (source pixels), then destination point
    double scaleX, scaleY;
    RECT fitted; // 1/16384 output pixel
    int32_t fx1Count;
    HvEffectEntry* fx1; // event effects of filter kind 1 (before placement)
    int32_t fx2Count;
    HvEffectEntry* fx2; // filter kind 2 (after placement)
    int32_t mediaFxCount;
    HvEffectEntry* mediaFx;
    float fade[2]; // weight without a transition, weight with one
    HvFrameDescription sourceFormat;
    HvFrameDescription workFormat;
    int32_t decodedPixelType;
    int32_t outputPixelType;
    const void* colourDesc;
    int32_t level;
    RECT readRect;     // decoded pixels; all zero: the whole frame
    RECT readRectFull; // full-resolution pixels
    int32_t quality;
    int32_t readerFrameValue2;
    int32_t eventOption;
    int32_t maskValue; // precedes the mask
    void* mask;
    tHVLIST* items; // the media's attached items (red-eye regions)
    int32_t multicam;
    wchar_t* takeName;
    int32_t takeNumber;
    int32_t rotation; // stream rotation in quarter turns
    int32_t adjust[8]; // near aspect: changed, crop left, top, right, bottom, field shift, pad top, pad bottom
    void* inputColourSpace;
    int32_t directSource;
    SIZE sourceSize, decodedSize, readSize;
    int32_t stereoLayout, stereoPair;
    int32_t conversion;   // HVCONV_*
    double window;        // temporal resampling window, seconds
    int32_t alphaType;    // 0 none, -1 unknown, else as the media declares
    int32_t alphaMode;
    uint64_t cacheKey; // 32-bit key of media, path and reader
};

// Compositing block flags.
enum : uint32_t {
    HVBLOCK_F_QUAD = 0x1,
    HVBLOCK_F_TRANSFORM = 0x2, // not an identity: the layer must be composited even without anything below
    HVBLOCK_F_3D = 0x4,
};

struct HvCompositingBlock {
    uint32_t flags;
    int32_t mode; // 4 default, 12 3D, 1000 a compositor effect, -1 an overlay compositor named by the GUID
    float opacity;
    double motion[16]; // the motion box's matrix at the time
    int32_t lightFlags;
    double light[4];
    RECT rect; // 1/16384 output pixel
    GUID overlay;
    int32_t compositorCount;
    HvEffectEntry* compositor;
    tHVLIST* shadows; // shadow and glow items
    tHVQUAD quad;     // output pixels
    SIZE outputSize;
    IUnknown* shaders[2];
};

// Track record flags.
enum : uint32_t {
    HVTRK_F_HIDDEN = 0x8,
    HVTRK_F_PARENT = 0x10,
    HVTRK_F_KEYVALID = 0x20,
    HVTRK_F_NOGPU = 0x40,
};

struct HvTrackRenderRecord {
    uint32_t flags;
    int32_t eventCount;
    HvEventRenderRecord events[2];
    HvEffectEntry* transition;
    int64_t transitionElapsed;
    int32_t fxCount;
    HvEffectEntry* fx; // track effects of filter kind 3
    int32_t fx2Count;
    HvEffectEntry* fx2; // filter kind 4, applied after compositing
    float fadeAmount;
    float fadeColour[4]; // R, G, B premultiplied by A, then A
    HvCompositingBlock layer;
    HvCompositingBlock parent;
    int32_t copiedSetting;
    int32_t needsUpdate;
    double parentMatrix[16];
    void* sceneGraph;
    void* polygonTree;
    IHash* key;
    uint32_t finalFlags; // bit 0: the root's record / contents owned elsewhere
};

// Slice flags.
enum : uint32_t {
    HVSLICE_F_DIRECT = 0x1,
    HVSLICE_F_CLIPBOARD = 0x2,
    HVSLICE_F_KEYVALID = 0x4,
};

// Slice kinds.
enum : int32_t {
    HVSLICE_WHOLE = 0,
    HVSLICE_WHOLE_HQ = 1,
    HVSLICE_FIELD_FIRST = 2,
    HVSLICE_FIELD_OTHER = 3,
    HVSLICE_SUBFRAME = 4,
};

struct HvDirectSource {
    IHvReadVideoStream* reader;
    int64_t position;
    int32_t fieldOrder;
    double pixelAspect;
    int32_t width, height; // decode size
    int32_t rotation;
    int32_t level;
    int32_t quality;
    int32_t stereoLayout;
    int32_t swap;
    uint32_t segmentFlags;
    double timeBase;
};

struct HvRenderSlice {
    uint32_t flags;
    HvDirectSource direct;
    SIZE outputSize;
    int32_t pixelType;
    HvCompositingNode root;
    uint8_t camera[96];
    int32_t outputFxCount;
    HvEffectEntry* outputFx;
    float fadeAmount;
    float fadeColour[4];
    int32_t quality;
    int32_t deinterlaceMethod;
    int32_t fieldOrder;
    int32_t motionBlurType;
    int32_t valueAfterBlur;
    int32_t rotation;
    int32_t stereoMode;
    int32_t stereoParams[3];
    int32_t stereo15[2];
    int64_t frameNumber;
    int32_t kind;
    int32_t skip;
    int32_t timeVarying;
    IUnknown* pluginContext;
    IHash* key;
    int64_t time; // the slice's start time, nanotime
};
