// Media frame reading into image buffers: every decoded source frame that enters compositing is read from a
// video stream into a pool buffer here, at a reduced scale and in the pixel depth the render wants.
#pragma once
#include <windows.h>
#include <stdint.h>

class CImageBuffer;
class CImageBufferPool;
struct IHvReadVideoStream;
struct HvRawFrameFormat;

// Read flags.
enum : uint32_t {
    HVREAD_F_RAW = 0x2,       // read the still encoded frame (needs a raw format)
    HVREAD_F_QUERY = 0x10,    // added for the format and size queries
    HVREAD_F_GAMMA = 0x40,    // the frame takes the stream's gamma
};

// 0 with a buffer (or with none when the stream wrote nothing), or a failure with none. E_INVALIDARG for a
// negative frame or one not below the stream's frame count.
HRESULT HvVideoStream_ReadFrameIB(IHvReadVideoStream* stream, CImageBufferPool* pool, int32_t pixelType,
                                  double gamma, int32_t level, const RECT* rect, uint32_t quality,
                                  CImageBuffer** out, void* reserved, int64_t frame, uint32_t flags,
                                  HvRawFrameFormat* raw);
HRESULT HvVideoStream_DecodeFrameIB(IHvReadVideoStream* stream, CImageBufferPool* pool, int32_t pixelType,
                                    double gamma, int32_t level, const RECT* rect, uint32_t quality,
                                    CImageBuffer** out, void* reserved, int64_t frame, uint32_t flags);
// true for the YUV FourCCs v210, I420, YUYV and UYVY.
bool VideoFormat_IsYuvFourCC(uint32_t fourcc);
