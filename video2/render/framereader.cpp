#include "video2/render/framereader.h"
#include "video2/render/frameops.h"
#include "video2/render/memorytoken.h"

#include "hvcore/hvreadif.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <cmath>
#include <cstring>

namespace {

// The request of a read: after the scale come 8 reserved bytes, the gamma of float frames and the source
// rectangle.
HVGETFRAMEARGS FrameReadArgs(uint32_t flags, int32_t pixelType, double gamma, int32_t level, const RECT* rect,
                             uint32_t quality) {
    HVGETFRAMEARGS args{};
    args.dwFlags = flags;
    args.fccPixelType = BI_RGB;
    args.cBitsPerPixel = uint16_t(pixelType == 32 ? 128 : 32);
    args.eQuality = int32_t(quality & 0xF);
    args.dScale = std::ldexp(1.0, -level);
    const double g = pixelType == 32 ? gamma : 0.0;
    std::memcpy(args.abReserved + 8, &g, sizeof(g));
    if (rect) std::memcpy(args.abReserved + 16, rect, sizeof(RECT));
    return args;
}

LONG AlignedRowBytes(const BITMAPINFOHEADER& h) {
    return LONG(((h.biBitCount * h.biWidth + 31) / 32) * 4);
}

} // namespace

bool VideoFormat_IsYuvFourCC(uint32_t fourcc) {
    return fourcc == MAKEFOURCC('v', '2', '1', '0') || fourcc == MAKEFOURCC('I', '4', '2', '0') ||
           fourcc == MAKEFOURCC('Y', 'U', 'Y', 'V') || fourcc == MAKEFOURCC('U', 'Y', 'V', 'Y');
}

HRESULT HvVideoStream_ReadFrameIB(IHvReadVideoStream* stream, CImageBufferPool* pool, int32_t pixelType,
                                  double gamma, int32_t level, const RECT* rect, uint32_t quality,
                                  CImageBuffer** out, void* reserved, int64_t frame, uint32_t flags,
                                  HvRawFrameFormat* raw) {
    if (out) *out = nullptr;
    if (!stream || !pool || !out) return E_POINTER;
    if (frame < 0) return E_INVALIDARG;
    int64_t count = 0;
    const HRESULT counted = stream->GetLength(&count);
    if (counted == E_NOTIMPL) {
        // Every frame is accepted.
    } else if (FAILED(counted) || frame >= count) {
        return E_INVALIDARG;
    }
    if (flags & HVREAD_F_RAW) {
        if (!raw) return E_UNEXPECTED;
        return HvVideoStream_ReadRawFrame(stream, pool, out, frame, flags, raw);
    }
    return HvVideoStream_DecodeFrameIB(stream, pool, pixelType, gamma, level, rect, quality, out, reserved, frame,
                                       flags);
}

HRESULT HvVideoStream_DecodeFrameIB(IHvReadVideoStream* stream, CImageBufferPool* pool, int32_t pixelType,
                                    double gamma, int32_t level, const RECT* rect, uint32_t quality,
                                    CImageBuffer** out, void*, int64_t frame, uint32_t flags) {
    *out = nullptr;
    HVGETFRAMEARGS args = FrameReadArgs(flags | HVREAD_F_QUERY, pixelType, gamma, level, rect, quality);
    HVGETFRAMEINFO info{};
    HRESULT hr = stream->GetFrameInfo(frame, &args, &info);
    if (FAILED(hr)) return hr;
    int bytes = 0;
    hr = stream->GetFrameBufferSize(frame, &args, &bytes);
    if (FAILED(hr)) return hr;
    if (bytes <= 0) return E_UNEXPECTED;
    CImageBuffer* buffer = pool->AcquireBySize(bytes);
    if (!buffer) return E_OUTOFMEMORY;
    const BITMAPINFOHEADER& bih = info.bih;
    const bool yuv = VideoFormat_IsYuvFourCC(bih.biCompression);
    const int32_t returnedType = yuv ? 0 : int32_t(HvGetPixelType(&bih));
    const LONG stride = info.pitch.lPitch ? info.pitch.lPitch : AlignedRowBytes(bih);
    if (yuv || !returnedType ||
        FAILED(buffer->SetFormat(bih.biWidth, std::abs(bih.biHeight), returnedType, gamma, false,
                                 bih.biHeight < 0 ? 0 : stride))) {
        // The compositor asks for RGB; a stream that can only hand over YUV is converted by the reader.
        pool->Release(buffer);
        return yuv ? E_NOTIMPL : E_UNEXPECTED;
    }
    _hvmemorytoken token;
    if (!HvMemoryToken_InitForBuffer(&token, buffer, bytes)) {
        pool->Release(buffer);
        return E_OUTOFMEMORY;
    }
    args.dwFlags = flags & ~uint32_t(HVREAD_F_QUERY);
    int written = 0;
    hr = stream->ReadFrame(frame, &args, &token, &info, &written);
    // Readers that fill the token report S_OK; S_FALSE (past the end) wrote nothing.
    if (hr == S_OK && written <= 0) written = bytes;
    if (FAILED(hr) || hr != S_OK) {
        pool->Release(buffer);
        return FAILED(hr) ? hr : S_OK;
    }
    bool transparent = info.vex.Alpha.eType != 0 && info.vex.Alpha.eType != -1;
    const double frameGamma = (flags & HVREAD_F_GAMMA) ? info.vex.dGamma : gamma;
    const bool offsetOrTopDown = bih.biHeight < 0 || info.llReserved != 0;
    CImageBuffer* result = buffer;
    if (offsetOrTopDown || returnedType != pixelType) {
        CImageBuffer* copy = pool->Acquire(bih.biWidth, std::abs(bih.biHeight), pixelType, frameGamma, false);
        if (!copy) {
            pool->Release(buffer);
            return E_OUTOFMEMORY;
        }
        BITMAPINFOHEADER srcHeader = bih;
        const auto* srcBits = static_cast<const uint8_t*>(buffer->LockBits(false)) + info.llReserved;
        hr = HvDibCopy(copy->GetBitmapInfo(), copy->LockBits(false), nullptr, copy->GetStride(false), &srcHeader,
                       srcBits, nullptr, 0, 3, frameGamma, info.vex.dGamma);
        pool->Release(buffer);
        if (FAILED(hr)) {
            pool->Release(copy);
            return hr;
        }
        result = copy;
    }
    result->SetHasAlpha(transparent ? 1 : 0);
    result->SetSourceAttribute(int32_t(info.vex.Alpha.eType));
    *out = result;
    return S_OK;
}
