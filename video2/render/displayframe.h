// Frames of a stream shown in a device-independent bitmap of any size: decoded at a power-of-two reduction
// chosen from the size ratio, one eye of a packed stereoscopic frame or one field of an interlaced one,
// letterboxed or pillarboxed at the right display aspect, rotated, and with transparency drawn over a
// checkerboard. Media windows and thumbnails use it.
#pragma once
#include <windows.h>
#include <stdint.h>

struct IHvReadVideoStream;

// What the caller knows of the stream's frames (or what the stream says when null).
struct HvDisplayFrameInfo {
    double pixelAspect;
    double gamma;
    int32_t alphaType;
    int32_t fieldOrder;
};

// Draws the frame into the DIB (bits null: after the header and its colour table; stride 0: DWORD-aligned
// rows). background: four bytes blue, green, red, alpha (null: opaque black). The image rectangle the picture
// took is stored in imageRect. The read's result, or E_OUTOFMEMORY when no shared section can be made.
HRESULT HvVideo_RenderFrameToDib(IHvReadVideoStream* stream, int64_t frame, const BITMAPINFOHEADER* dib,
                                 void* dibBits, LONG dibStride, uint32_t qualityFlags, int32_t rotation,
                                 int32_t stereoLayout, int32_t stereoView, const uint8_t* background,
                                 RECT* imageRect, int checkers, const HvDisplayFrameInfo* frameInfo,
                                 double displayAspect);
// The image rectangle of a picture of aspect pictureAspect (width / height, display units) in a DIB.
RECT HvDisplay_ImageRect(int dibWidth, int dibHeight, double displayAspect, double pictureAspect);
