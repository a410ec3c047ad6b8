// Frame operations on image buffers: each runs on the GPU through the core library's OpenCL kernels when the
// GPU path is on and every buffer can live there, else on the CPU; both leave the same result. In/out buffers
// may come back as a different buffer (the old one released to the pool, its alpha flag carried over).
#pragma once
#include "video2/render/imagepool/imagebufferpool.h"

#include "hvcore/hvdib.h"

struct CFloatRect {
    float left, top, right, bottom;
};

HRESULT HvDibCopyIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst, const RECT* dstRect,
                    CImageBuffer* src, const RECT* srcRect, unsigned long flags);
// The pool's copy of a whole frame (CopyConvert).
HRESULT HvDibCopyIBWhole(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                         CImageBuffer* src, unsigned long flags);
// Composites src onto dst with the composite properties (rectangles in 1/16384 pixel with flag 0x1000000).
HRESULT HvDibCompositeIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                         const RECT* dstRect, CImageBuffer* src, const RECT* srcRect, const tCOMPOSITEPROPS* props,
                         int arg, unsigned long flags);
// Copies every second row of src, from row `field` (0 or 1, counted from the top), into the same rows of dst.
HRESULT HvDibMergeFieldsIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer* dst,
                           CImageBuffer* src, int field, int quality);
// The same for a picture turned by a quarter turn: every second column.
HRESULT HvDibMergeFieldsRotatedIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer* dst,
                                  CImageBuffer* src, int field);
// One field of src (rows of the field's parity from the top) over the whole of dst, each other row repeating
// its field neighbour; a dst that is src itself is replaced by a fresh buffer.
HRESULT HvDibCopyInterlaceIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                             CImageBuffer* src, int field, unsigned long flags);
// Exchanges the red and blue channels of a frame in place (8-bit and float pixels).
HRESULT HvDib_SwapRedBlue(CImageBuffer* frame);
HRESULT HvDibCompositeTransformIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                                  CFloatRect* dstRect, CImageBuffer* src, float matrix[6], const void* props,
                                  int arg, unsigned long flags);
HRESULT HvDibCopyInterlaceVerticalIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                                     CImageBuffer* src, int field, unsigned long flags);
HRESULT HvDibResampleInterlacedFrameIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                                       CImageBuffer* src, int field, float weight, unsigned long flags);
HRESULT HvDibWeightedCrossFadeIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** a,
                                 float weightA, CImageBuffer* b, float weightB);
HRESULT HvDibMaskBlendIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** a, CImageBuffer* b,
                         CImageBuffer* mask);
HRESULT HvDibFadeToColorIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** a,
                           const tHVDIBPIXEL* colour, float amount);
HRESULT HvDibRotate90IB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer* dst, CImageBuffer* src,
                        int direction);
HRESULT HvDibRotate180IB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer* dst,
                         CImageBuffer* src);
HRESULT HvDibRotate180InPlaceIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** a);
HRESULT HvDibFrameIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** a, const RECT* rect,
                     long width, tHVDIBPIXEL colour);
HRESULT HvDibFillRectIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer* dst, const RECT* rect,
                        const tHVDIBPIXEL* colour);
// Acquires a buffer filled with a colour; its alpha flag is set for a colour with alpha below 0.99999.
CImageBuffer* ImageBufferPool_AcquireFilledIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, int32_t width,
                                              int32_t height, int32_t pixelType, double gamma,
                                              const tHVDIBPIXEL* colour, bool mustSucceed);

// The CPU form of the interlaced resample: each row blends with the mean of its neighbours, weight w on the rows
// of the field and 1 - w on the others.
HRESULT ImageBuffer_ResampleInterlacedFrame(CImageBuffer* dst, CImageBuffer* src, int field, float weight);

// Rectangle helpers of the frame operations.
struct HvFloatRect {
    float left, top, right, bottom;
};
// A rectangle (whole pixels, or 1/16384 pixel with flag 0x1000000; null: the whole bitmap) measured from the
// bottom row up; covers (may be null) tells whether it rounds to the whole bitmap; a destination narrower or
// lower than 1.001 pixels is widened to 1.001.
HvFloatRect HvRect_ToBottomUpFloat(const BITMAPINFOHEADER* header, const RECT* rect, unsigned long flags,
                                   bool isDestination, bool* covers);
RECT HvRect_ToBottomUp(const BITMAPINFOHEADER* header, const RECT* rect, unsigned long flags);
RECT HvRect_ToFixed14(const RECT& rect);
RECT HvFloatRect_ToInnerRect(const HvFloatRect& rect);
inline float HvFloatRect_Width(const HvFloatRect& r) {
    return r.right - r.left;
}
inline float HvFloatRect_Height(const HvFloatRect& r) {
    return r.bottom - r.top;
}
bool HvFloat_NearlyEqual(float a, float b);
bool HvFloat_IsNearlyInteger(float a);
BYTE HvDib_ClampToByte(double value);
// The integer box-reduction factor for a ratio: ratios up to 8 in one step, larger ones in several.
int HvDib_ReductionFactor(double ratio);
