// CQvfxImage: an image that a clip hands to the plug-in during a render, behind the image property set
// handle. It wraps a frame of the render in place, or a private copy when the plug-in needs its red and blue
// channels the other way round and the frame may not be changed.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "qvfxengine/qvfxpropertyset.h"

#include <stdint.h>

class CQvfxClip;
class CQvfxImage;

// A CPU frame as the render path hands it over: header, pixels (the first row in memory) and the stride the
// kernels take (0: the packed DWORD-aligned stride), with the frame's rate and pixel aspect ratio (0: none).
struct QvfxRenderFrame {
    const BITMAPINFOHEADER* header;
    void* bits;
    LONG stride;
    double frameRate;
    double pixelAspect;
    int32_t readOnly; // the frame is shared: the plug-in gets a copy when anything must change
};

// Field codes of an image.
enum : int32_t {
    QVFX_IMAGEFIELD_NONE = 0,
    QVFX_IMAGEFIELD_BOTH = 1,
    QVFX_IMAGEFIELD_UPPER = 2,
    QVFX_IMAGEFIELD_LOWER = 3,
};

class CQvfxPropertySetImage : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetImage(CQvfxImage* image);
    OfxStatus GetPointer(const char* name, int index, void** value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override { return "Image"; }

    CQvfxImage* Image() const { return static_cast<CQvfxImage*>(subject); }

private:
    char uniqueId_[24];
};

class CQvfxImage {
public:
    HV_HEAP_OBJECT()

    // An image of the frame for the clip at the time (100 ns); swapRB: the plug-in takes R before B. Null
    // when memory runs out.
    static CQvfxImage* Create(CQvfxClip* clip, const QvfxRenderFrame& frame, int64_t time, int field, int view,
                              bool swapRB);
    // Gives the frame back as the plug-in left it (an output in the frame's own channel order) and frees the
    // image.
    static void Destroy(CQvfxImage* image);

    OfxPropertySetHandle Handle() { return propertySet->Handle(); }
    static CQvfxImage* FromHandle(OfxPropertySetHandle handle);

    CQvfxClip* clip;
    const BITMAPINFOHEADER* header;
    void* frameBits;
    LONG frameStride;
    BYTE* data;       // the bottom row, as OpenFX images start
    LONG rowBytes;    // signed step to the row above
    int32_t width, height;
    DWORD pixelType;
    double pixelAspect;
    double renderScale[2];
    int32_t field;
    int32_t view;
    int64_t time;
    int32_t swapNeeded;
    BITMAPINFOHEADER* privateDib;
    CQvfxPropertySetImage* propertySet;
};

// Exchanges the red and blue channels of every pixel of a 32-bit or 128-bit frame.
void Qvfx_SwapRB(const BITMAPINFOHEADER* header, void* bits, LONG stride);
