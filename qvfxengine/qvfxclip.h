// CQvfxClip: a clip that an effect defines (Source, Output, ...), behind the clip handle the plug-in sees.
// A descriptor's clips are defined while the plug-in describes itself in a context; an instance copies them.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "platform/openfx/ofxapi.h"

#include <stdint.h>

class CQvfxImage;
class CQvfxPlugIn;
class CQvfxPropertySetClip;
struct QvfxRenderFrame;

// Clip flags.
enum : uint32_t {
    QVFX_CLIP_TEMPORAL = 0x1,
    QVFX_CLIP_OPTIONAL = 0x2,
    QVFX_CLIP_ISMASK = 0x4,
    QVFX_CLIP_TILES = 0x8,
    QVFX_CLIP_CONNECTED = 0x40,
};
// Components.
enum : uint32_t {
    QVFX_COMPONENT_NONE = 0x1,
    QVFX_COMPONENT_RGBA = 0x2,
    QVFX_COMPONENT_ALPHA = 0x4,
};
// Field extraction.
enum : int32_t {
    QVFX_FIELD_BOTH = 0,
    QVFX_FIELD_SINGLE = 1,
    QVFX_FIELD_DOUBLED = 2,
};

// What the clip's properties tell of its current image; the render actions fill it when they attach an
// image.
struct QvfxClipImageFacts {
    int32_t present;
    DWORD pixelType;
    int32_t hasFrameFormat;
    int32_t fieldOrder; // 1 upper, 2 lower
    double pixelAspect;
};

class CQvfxClip {
public:
    HV_HEAP_OBJECT()

    // A descriptor clip of the name (UTF-8) for the record, with field extraction Doubled and its property
    // set; null when memory runs out.
    static CQvfxClip* Create(CQvfxPlugIn* owner, const char* utf8Name);
    // Frees the property set and, for a descriptor's clip, its name and labels.
    static void Delete(CQvfxClip* clip);
    // An instance's clip made from the source's: its name and labels borrowed, its flags and components
    // copied, a new property set with the source set's log, no image.
    static CQvfxClip* CopyFrom(CQvfxPlugIn* instance, const CQvfxClip* source);

    // The frame a render gives the clip for the time (100 ns); it becomes the clip's current image until
    // ReleaseImage. bgraAccepted: the plug-in takes the frame's own B, G, R order.
    HRESULT AttachImage(const QvfxRenderFrame& frame, int64_t time, int field, int view, bool bgraAccepted);
    void ReleaseImage();
    CQvfxImage* CurrentImage() const { return static_cast<CQvfxImage*>(currentImage); }

    OfxImageClipHandle Handle() { return reinterpret_cast<OfxImageClipHandle>(this); }
    static CQvfxClip* FromHandle(OfxImageClipHandle handle) { return reinterpret_cast<CQvfxClip*>(handle); }

    wchar_t* name;
    wchar_t* label;
    wchar_t* shortLabel;
    wchar_t* longLabel;
    int32_t fieldExtraction;
    CQvfxPropertySetClip* propertySet;
    void* currentImage;
    int32_t currentKind; // 0 none, 1 CPU memory, 2 OpenCL buffer, 3 OpenGL texture
    int32_t isInput;
    double frameRate;
    double frameRange[2];
    CQvfxPlugIn* owner;
    int32_t instanceFlag;
    uint32_t flags;
    uint32_t components;
    QvfxClipImageFacts image;
};

// Input clips: a name whose first six characters are "Source", "Foreground" and "Background".
bool QvfxIsInputClipName(const wchar_t* name);
