#include "video2/render/frameops.h"
#include "video2/render/blendkernels.h"

#include "hvcore/hvparallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Gpu(const GPU_ACCELERATION& accel, std::initializer_list<const CImageBuffer*> buffers) {
    if (!HvGpu_PathEnabled(accel)) return false;
    for (const CImageBuffer* b : buffers)
        if (b && !b->IsGpuCapable()) return false;
    return true;
}

// The core library's OpenCL kernels are reached through the registered entry points; a kernel that is not
// there answers like a failed one, and the CPU routine runs.
constexpr HRESULT kNoKernel = -2;

struct TopDown {
    uint8_t* top;
    LONG stride; // negated: from the top row down
};

TopDown TopRow(CImageBuffer* b) {
    return TopDown{static_cast<uint8_t*>(b->LockBits(true)), b->GetStride(true)};
}

// Copies pixel (sx, sy) of src to (dx, dy) of dst for every pixel, with the mapping given as a function of the
// destination coordinates; rows are counted from the top. The pixel size is a constant in the inner loop, so
// each pixel moves as one load and store rather than a call.
template <int Bpp, class Map> void RemapRows(const TopDown& d, const TopDown& s, int w, int h, Map map) {
    HvParallelRows(h, 8, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint8_t* row = d.top + ptrdiff_t(d.stride) * y;
            for (int x = 0; x < w; ++x) {
                int sx, sy;
                map(x, y, &sx, &sy);
                std::memcpy(row + size_t(x) * Bpp, s.top + ptrdiff_t(s.stride) * sy + size_t(sx) * Bpp, Bpp);
            }
        }
    });
}

template <class Map> HRESULT Remap(CImageBuffer* dst, CImageBuffer* src, Map map) {
    if (!dst || !src) return E_POINTER;
    if (dst->GetPixelType() != src->GetPixelType()) return E_INVALIDARG;
    const int bpp = int(src->GetBytesPerPixel());
    const TopDown d = TopRow(dst), s = TopRow(src);
    if (!d.top || !s.top || !bpp) return E_OUTOFMEMORY;
    const int w = dst->GetWidth(), h = dst->GetHeight();
    switch (bpp) {
        case 1: RemapRows<1>(d, s, w, h, map); break;
        case 2: RemapRows<2>(d, s, w, h, map); break;
        case 3: RemapRows<3>(d, s, w, h, map); break;
        case 4: RemapRows<4>(d, s, w, h, map); break;
        case 8: RemapRows<8>(d, s, w, h, map); break;
        case 16: RemapRows<16>(d, s, w, h, map); break;
        default: return E_INVALIDARG;
    }
    return S_OK;
}

} // namespace

HvFloatRect HvRect_ToBottomUpFloat(const BITMAPINFOHEADER* header, const RECT* rect, unsigned long flags,
                                   bool isDestination, bool* covers) {
    const float w = float(header->biWidth), h = float(std::abs(header->biHeight));
    HvFloatRect r{0, 0, w, h};
    if (rect) {
        const float k = (flags & HVDIBCOPY_FIXED14) ? 0x1p-14f : 1.0f;
        r = HvFloatRect{rect->left * k, h - rect->bottom * k, rect->right * k, h - rect->top * k};
    }
    if (covers) {
        const RECT inner = HvFloatRect_ToInnerRect(r);
        *covers = inner.left == 0 && inner.top == 0 && inner.right == LONG(w) && inner.bottom == LONG(h);
    }
    if (isDestination) {
        if (r.right - r.left < 1.001f) r.right = r.left + 1.001f;
        if (r.bottom - r.top < 1.001f) r.bottom = r.top + 1.001f;
    }
    return r;
}

RECT HvRect_ToBottomUp(const BITMAPINFOHEADER* header, const RECT* rect, unsigned long flags) {
    const LONG h = std::abs(header->biHeight);
    if (!rect) return RECT{0, 0, header->biWidth, h};
    RECT r = *rect;
    if (flags & HVDIBCOPY_FIXED14) r = RECT{r.left / 16384, r.top / 16384, r.right / 16384, r.bottom / 16384};
    return RECT{r.left, h - r.bottom, r.right, h - r.top};
}

RECT HvRect_ToFixed14(const RECT& r) {
    return RECT{r.left * 16384, r.top * 16384, r.right * 16384, r.bottom * 16384};
}

RECT HvFloatRect_ToInnerRect(const HvFloatRect& r) {
    return RECT{LONG(std::nearbyint(r.left + 0.499999985)), LONG(std::nearbyint(r.top + 0.499999985)),
                LONG(std::nearbyint(r.right - 0.499999985)), LONG(std::nearbyint(r.bottom - 0.499999985))};
}

bool HvFloat_NearlyEqual(float a, float b) {
    return std::fabs(a - b) < 0.001f;
}

bool HvFloat_IsNearlyInteger(float a) {
    return std::fabs(a - std::nearbyint(a)) < 0.001f;
}

BYTE HvDib_ClampToByte(double value) {
    return BYTE(std::nearbyint(std::clamp(value, 0.0, 255.0) + 1.5e-8));
}

int HvDib_ReductionFactor(double ratio) {
    const int f = int(std::floor(ratio));
    if (f > 8) return std::max(2, HvDib_ReductionFactor(ratio / 7 + 1));
    return std::max(f, 1);
}

HRESULT HvDibCopyIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst, const RECT* dstRect,
                    CImageBuffer* src, const RECT* srcRect, unsigned long flags) {
    if (!dst || !*dst || !src) return E_POINTER;
    (void)pool;
    if (Gpu(accel, {*dst, src})) {
        // No OpenCL copy kernel is registered: the CPU routine runs, as after a failed kernel.
        (void)kNoKernel;
    }
    CImageBuffer* d = *dst;
    void* dstBits = d->LockBits(false);
    void* srcBits = src->LockBits(false);
    if (!dstBits || !srcBits) return E_OUTOFMEMORY;
    return HvDibCopy(d->GetBitmapInfo(), dstBits, dstRect, d->GetStride(false), src->GetBitmapInfo(), srcBits,
                     srcRect, src->GetStride(false), flags, d->GetGamma(), src->GetGamma());
}

HRESULT HvDibCopyIBWhole(CImageBufferPool* pool, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                         CImageBuffer* src, unsigned long flags) {
    return HvDibCopyIB(pool, accel, dst, nullptr, src, nullptr, flags);
}

HRESULT HvDibCompositeTransformIB(CImageBufferPool*, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                                  CFloatRect*, CImageBuffer* src, float*, const void*, int, unsigned long) {
    if (!dst || !*dst || !src) return E_POINTER;
    return Gpu(accel, {*dst, src}) ? kNoKernel : E_FAIL;
}

HRESULT HvDibCopyInterlaceVerticalIB(CImageBufferPool*, const GPU_ACCELERATION& accel, CImageBuffer** dst,
                                     CImageBuffer* src, int, unsigned long) {
    if (!dst || !*dst || !src) return E_POINTER;
    return Gpu(accel, {*dst, src}) ? kNoKernel : E_FAIL;
}

HRESULT HvDibFrameIB(CImageBufferPool*, const GPU_ACCELERATION& accel, CImageBuffer** a, const RECT*, long,
                     tHVDIBPIXEL) {
    if (!a || !*a) return E_POINTER;
    return Gpu(accel, {*a}) ? kNoKernel : E_FAIL;
}

HRESULT ImageBuffer_ResampleInterlacedFrame(CImageBuffer* dst, CImageBuffer* src, int field, float weight) {
    if (!dst || !src || dst == src) return E_INVALIDARG;
    if (dst->GetWidth() != src->GetWidth() || dst->GetHeight() != src->GetHeight() ||
        dst->GetPixelType() != src->GetPixelType())
        return E_INVALIDARG;
    const TopDown d = TopRow(dst), s = TopRow(src);
    if (!d.top || !s.top) return E_OUTOFMEMORY;
    const int h = src->GetHeight(), w = src->GetWidth();
    const bool bytes = src->GetBytesPerPixel() == 4;
    const int W = std::clamp(int(weight * 16384), 0, 16384);
    // Captured by value and the count taken into a local: a byte store may alias anything reached through a
    // reference or the closure, and the vectoriser could not count the loop's iterations.
    HvParallelRows(h, 8, [=](int first, int last) {
        const int n = w * 4;
        for (int r = first; r < last; ++r) {
            const int a = r == 0 ? std::min(1, h - 1) : r - 1;
            const int b = r == h - 1 ? std::max(0, h - 2) : r + 1;
            const bool own = (field != 0) != (r % 2 == 0);
            const uint8_t* sr = s.top + ptrdiff_t(s.stride) * r;
            const uint8_t* sa = s.top + ptrdiff_t(s.stride) * a;
            const uint8_t* sb = s.top + ptrdiff_t(s.stride) * b;
            uint8_t* dr = d.top + ptrdiff_t(d.stride) * r;
            if (bytes) {
                // Unsigned arithmetic: every term is positive, and the divisions become shifts the compiler
                // can vectorise.
                const unsigned wt = unsigned(own ? W : 16384 - W), rest = 16384 - wt;
                for (int i = 0; i < n; ++i)
                    dr[i] = uint8_t((wt * sr[i] + (rest * unsigned(sa[i] + sb[i])) / 2) / 16384);
            } else {
                const float wt = own ? weight : 1 - weight;
                const auto* fr = reinterpret_cast<const float*>(sr);
                const auto* fa = reinterpret_cast<const float*>(sa);
                const auto* fb = reinterpret_cast<const float*>(sb);
                auto* out = reinterpret_cast<float*>(dr);
                for (int i = 0; i < n; ++i) out[i] = wt * fr[i] + (1 - wt) * (fa[i] + fb[i]) / 2;
            }
        }
    });
    return S_OK;
}

HRESULT HvDibResampleInterlacedFrameIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer** dst,
                                       CImageBuffer* src, int field, float weight, unsigned long) {
    if (!dst || !*dst || !src) return E_POINTER;
    return ImageBuffer_ResampleInterlacedFrame(*dst, src, field, weight);
}

HRESULT HvDibWeightedCrossFadeIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer** a, float weightA,
                                 CImageBuffer* b, float weightB) {
    if (!a || !*a || !b) return E_POINTER;
    const TopDown da = TopRow(*a), db = TopRow(b);
    if (!da.top || !db.top) return E_OUTOFMEMORY;
    return HvDibWeightedCrossFade_OMP(da.top, (*a)->GetImageRect(), da.stride, nullptr, weightA, db.top,
                                      b->GetImageRect(), db.stride, nullptr, weightB, int((*a)->GetBytesPerPixel()));
}

HRESULT HvDibMaskBlendIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer** a, CImageBuffer* b,
                         CImageBuffer* mask) {
    if (!a || !*a || !b || !mask) return E_POINTER;
    const TopDown da = TopRow(*a), db = TopRow(b), dm = TopRow(mask);
    if (!da.top || !db.top || !dm.top) return E_OUTOFMEMORY;
    return HvDibMaskBlend_OMP(da.top, (*a)->GetImageRect(), da.stride, nullptr, db.top, b->GetImageRect(), db.stride,
                              nullptr, dm.top, mask->GetImageRect(), dm.stride, nullptr,
                              int((*a)->GetBytesPerPixel()));
}

HRESULT HvDibFadeToColorIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer** a, const tHVDIBPIXEL* colour,
                           float amount) {
    if (!a || !*a || !colour) return E_POINTER;
    const TopDown d = TopRow(*a);
    if (!d.top) return E_OUTOFMEMORY;
    return HvDibFadeToColor_OMP((*a)->GetBitmapInfo(), d.top, (*a)->GetImageRect(), d.stride, colour, amount, 0, 3);
}

HRESULT HvDibRotate90IB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer* dst, CImageBuffer* src,
                        int direction) {
    if (!dst || !src) return E_POINTER;
    if (dst->GetWidth() != src->GetHeight() || dst->GetHeight() != src->GetWidth()) return E_INVALIDARG;
    const int sw = src->GetWidth(), sh = src->GetHeight();
    // Direction 0 turns the picture a quarter clockwise, 1 a quarter anticlockwise.
    return Remap(dst, src, [=](int x, int y, int* sx, int* sy) {
        if (direction == 0)
            *sx = y, *sy = sh - 1 - x;
        else
            *sx = sw - 1 - y, *sy = x;
    });
}

HRESULT HvDibRotate180IB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer* dst, CImageBuffer* src) {
    if (!dst || !src) return E_POINTER;
    if (dst->GetWidth() != src->GetWidth() || dst->GetHeight() != src->GetHeight()) return E_INVALIDARG;
    const int w = src->GetWidth(), h = src->GetHeight();
    return Remap(dst, src, [=](int x, int y, int* sx, int* sy) { *sx = w - 1 - x, *sy = h - 1 - y; });
}

HRESULT HvDibRotate180InPlaceIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer** a) {
    if (!a || !*a) return E_POINTER;
    const TopDown d = TopRow(*a);
    if (!d.top) return E_OUTOFMEMORY;
    const int bpp = int((*a)->GetBytesPerPixel()), w = (*a)->GetWidth(), h = (*a)->GetHeight();
    uint8_t tmp[16];
    for (int y = 0; y < (h + 1) / 2; ++y) {
        uint8_t* top = d.top + ptrdiff_t(d.stride) * y;
        uint8_t* bottom = d.top + ptrdiff_t(d.stride) * (h - 1 - y);
        const int n = y == h - 1 - y ? w / 2 : w;
        for (int x = 0; x < n; ++x) {
            uint8_t* p = top + size_t(x) * bpp;
            uint8_t* q = bottom + size_t(w - 1 - x) * bpp;
            std::memcpy(tmp, p, size_t(bpp));
            std::memcpy(p, q, size_t(bpp));
            std::memcpy(q, tmp, size_t(bpp));
        }
    }
    return S_OK;
}

HRESULT HvDibFillRectIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer* dst, const RECT* rect,
                        const tHVDIBPIXEL* colour) {
    if (!dst || !colour) return E_POINTER;
    void* bits = dst->LockBits(false);
    if (!bits) return E_OUTOFMEMORY;
    return HvDibFillRect(dst->GetBitmapInfo(), bits, rect, dst->GetStride(false), colour, 3);
}

CImageBuffer* ImageBufferPool_AcquireFilledIB(CImageBufferPool* pool, const GPU_ACCELERATION& accel, int32_t width,
                                              int32_t height, int32_t pixelType, double gamma,
                                              const tHVDIBPIXEL* colour, bool mustSucceed) {
    CImageBuffer* buffer = pool->Acquire(width, height, pixelType, gamma, mustSucceed);
    if (!buffer) return nullptr;
    if (FAILED(HvDibFillRectIB(pool, accel, buffer, nullptr, colour))) {
        pool->Release(buffer);
        return nullptr;
    }
    if (colour && colour->a < 0.99999f) buffer->SetHasAlpha(1);
    return buffer;
}
