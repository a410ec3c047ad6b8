// The source pass-through test: whether a slice is nothing but one source frame (one full-frame event on one
// track, no effects, fades, motion or shadows, and a source whose size, aspect, rotation, field order and
// stereoscopic layout equal the output's), so that the frame can be decoded straight into the caller's
// target or its compressed data passed on unchanged.
#pragma once
#include "video2/render/renderrecords.h"

class CImageBuffer;
class CImageBufferPool;
struct HVGETFRAMEARGS;
struct HVGETFRAMEINFO;

bool HvFixedRect_NearlyEqual(const RECT& a, const RECT& b);
// True when rectangle a (1/16384 pixel) covers b to within 3 units on every side.
bool HvFixedRect_Covers(const RECT& a, const RECT& b);
int HvStereo_LayoutMatches(int32_t outputMode, int32_t outputFirst, int32_t sourceLayout, int32_t sourceSwap);
// 1 with the source reader (not referenced) and its frame position, else 0.
int HvRenderSlice_FindPassThrough(HvRenderSlice* slice, const HvRenderDescription* description, int32_t fieldOrder,
                                  double pixelAspect, int compareFieldOrder, int64_t* position,
                                  IHvReadVideoStream** source);
// 1 when the source frame was read into *out (the target's pixel aspect is compared).
int HvRenderSlice_ReadPassThrough(HvRenderSlice* slice, const HvRenderDescription* description, CImageBuffer** out,
                                  CImageBufferPool* pool, CImageBuffer* target, int32_t fieldOrder,
                                  int compareFieldOrder);
// 1 when the source can hand over its compressed frame in the format (capability 0x10, query kind 18).
int HvRenderSlice_QueryCompressedPassThrough(HvRenderSlice* slice, const HvRenderDescription* description,
                                             const BITMAPINFOHEADER* format, int32_t fieldOrder,
                                             int compareFieldOrder);
HRESULT HvRenderSlice_PassThroughQuery(HvRenderSlice* slice, const HvRenderDescription* description,
                                       const HVGETFRAMEARGS* request, HVGETFRAMEINFO* answer);
