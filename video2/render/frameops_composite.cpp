// The frame operations that composite and interleave whole frames on the CPU: the composite of a layer onto a
// frame (bands of rows spread over the core library's worker threads, each through its row kernels), and the
// field copies and merges of interlaced rendering.
#include "video2/render/frameops.h"

#include "hvcore/hvparallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

RECT CompositePixels(const RECT* r, CImageBuffer* b, unsigned long flags) {
    if (!r) return RECT{0, 0, b->GetWidth(), b->GetHeight()};
    if (!(flags & HVDIBCOPY_FIXED14)) return *r;
    auto px = [](LONG v) { return LONG(std::floor(double(v) / 16384.0 + 0.5)); };
    return RECT{px(r->left), px(r->top), px(r->right), px(r->bottom)};
}

struct FieldRows {
    uint8_t* top;
    LONG stride;
};

FieldRows TopRows(CImageBuffer* b) {
    return FieldRows{static_cast<uint8_t*>(b->LockBits(true)), b->GetStride(true)};
}

bool SameFrameShape(CImageBuffer* a, CImageBuffer* b) {
    return a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
           a->GetBytesPerPixel() == b->GetBytesPerPixel();
}

} // namespace

HRESULT HvDibCompositeIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer** dst, const RECT* dstRect,
                         CImageBuffer* src, const RECT* srcRect, const tCOMPOSITEPROPS* props, int,
                         unsigned long flags) {
    if (!dst || !*dst || !src) return E_POINTER;
    CImageBuffer* d = *dst;
    void* dstBits = d->LockBits(false);
    void* srcBits = src->LockBits(false);
    if (!dstBits || !srcBits) return E_OUTOFMEMORY;
    const RECT rd = CompositePixels(dstRect, d, flags), rs = CompositePixels(srcRect, src, flags);
    const int h = rd.bottom - rd.top;
    const bool banded = rd.right - rd.left == rs.right - rs.left && h == rs.bottom - rs.top && rd.top >= 0 &&
                        rd.bottom <= d->GetHeight() && rs.top >= 0 && rs.bottom <= src->GetHeight() && h >= 64;
    const unsigned long pixelFlags = flags & ~static_cast<unsigned long>(HVDIBCOPY_FIXED14);
    if (!banded)
        return HvDibComposite(d->GetBitmapInfo(), dstBits, &rd, d->GetStride(false), src->GetBitmapInfo(), srcBits,
                              &rs, src->GetStride(false), props, pixelFlags);
    // Bands of whole rows: each thread composites its own rows, so the memory streams stay sequential.
    std::atomic<HRESULT> result{S_OK};
    HvParallelRows(h, 32, [&](int first, int last) {
        const RECT bd{rd.left, rd.top + first, rd.right, rd.top + last};
        const RECT bs{rs.left, rs.top + first, rs.right, rs.top + last};
        const HRESULT hr = HvDibComposite(d->GetBitmapInfo(), dstBits, &bd, d->GetStride(false),
                                          src->GetBitmapInfo(), srcBits, &bs, src->GetStride(false), props,
                                          pixelFlags);
        if (FAILED(hr)) result = hr;
    });
    return result;
}

HRESULT HvDibMergeFieldsIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer* dst, CImageBuffer* src,
                           int field, int) {
    if (!dst || !src) return E_POINTER;
    if (!SameFrameShape(dst, src)) return E_INVALIDARG;
    const FieldRows d = TopRows(dst), s = TopRows(src);
    if (!d.top || !s.top) return E_OUTOFMEMORY;
    const size_t bytes = size_t(dst->GetWidth()) * dst->GetBytesPerPixel();
    for (int r = field & 1; r < dst->GetHeight(); r += 2)
        std::memcpy(d.top + ptrdiff_t(d.stride) * r, s.top + ptrdiff_t(s.stride) * r, bytes);
    return S_OK;
}

HRESULT HvDibMergeFieldsRotatedIB(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer* dst,
                                  CImageBuffer* src, int field) {
    if (!dst || !src) return E_POINTER;
    if (!SameFrameShape(dst, src)) return E_INVALIDARG;
    const FieldRows d = TopRows(dst), s = TopRows(src);
    if (!d.top || !s.top) return E_OUTOFMEMORY;
    // The fields of a picture turned by a quarter turn are its columns.
    const int bpp = int(dst->GetBytesPerPixel());
    const int w = dst->GetWidth();
    HvParallelRows(dst->GetHeight(), 8, [&](int first, int last) {
        for (int r = first; r < last; ++r)
            for (int c = field & 1; c < w; c += 2)
                std::memcpy(d.top + ptrdiff_t(d.stride) * r + c * bpp, s.top + ptrdiff_t(s.stride) * r + c * bpp,
                            size_t(bpp));
    });
    return S_OK;
}

HRESULT HvDibCopyInterlaceIB(CImageBufferPool* pool, const GPU_ACCELERATION&, CImageBuffer** dst,
                             CImageBuffer* src, int field, unsigned long) {
    if (!dst || !*dst || !src) return E_POINTER;
    CImageBuffer* target = *dst;
    const bool same = target == src;
    if (same) {
        target = pool->Acquire(src->GetWidth(), src->GetHeight(), src->GetPixelType(), src->GetGamma(), false);
        if (!target) return E_OUTOFMEMORY;
    }
    if (!SameFrameShape(target, src)) {
        if (same) pool->Release(target);
        return E_INVALIDARG;
    }
    // One field (rows of the field's parity counted from the top) spread over the whole frame: each row of the
    // other parity repeats the field row above it (below it for the first row).
    const FieldRows d = TopRows(target), s = TopRows(src);
    const int h = src->GetHeight();
    const size_t bytes = size_t(src->GetWidth()) * src->GetBytesPerPixel();
    const int p = field & 1;
    for (int r = 0; r < h; ++r) {
        int from = (r % 2 == p) ? r : r - 1;
        if (from < 0) from = std::min(r + 1, h - 1);
        std::memmove(d.top + ptrdiff_t(d.stride) * r, s.top + ptrdiff_t(s.stride) * from, bytes);
    }
    if (same) {
        pool->Release(src);
        *dst = target;
    }
    return S_OK;
}

HRESULT HvDib_SwapRedBlue(CImageBuffer* frame) {
    if (!frame) return E_POINTER;
    const FieldRows rows = TopRows(frame);
    if (!rows.top) return E_OUTOFMEMORY;
    const int bpp = int(frame->GetBytesPerPixel());
    if (bpp != 4 && bpp != 16) return E_NOTIMPL;
    const int w = frame->GetWidth();
    HvParallelRows(frame->GetHeight(), 8, [&](int first, int last) {
        for (int r = first; r < last; ++r) {
            uint8_t* p = rows.top + ptrdiff_t(rows.stride) * r;
            for (int x = 0; x < w; ++x, p += bpp) {
                if (bpp == 4) {
                    std::swap(p[0], p[2]);
                } else {
                    float* f = reinterpret_cast<float*>(p);
                    std::swap(f[0], f[2]);
                }
            }
        }
    });
    return S_OK;
}
