// Premultiplication and alpha compositing. Both run over whole frames (thumbnails, previews, skin layers):
// 8-bit rows go through the vector row kernels (hvdib_rows.h), float rows through SSE, one pixel a step.
#include "hvdib_internal.h"
#include "hvdib_rows.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <cstring>

namespace {

using hvdib::View;

void PremultiplyRowF(float* p, int n) {
    const __m128 alphaOne = _mm_castsi128_ps(_mm_set_epi32(0x3F800000, 0, 0, 0));
    const __m128 colourMask = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    for (int i = 0; i < n; ++i, p += 4) {
        const __m128 v = _mm_loadu_ps(p);
        const __m128 a = _mm_shuffle_ps(v, v, 0xFF);
        _mm_storeu_ps(p, _mm_mul_ps(v, _mm_or_ps(_mm_and_ps(a, colourMask), alphaOne)));
    }
}

template <bool Straight, bool KeepAlpha>
void OverRowF(float* out, const float* top, const float* bottom, int n) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    for (int i = 0; i < n; ++i, out += 4, top += 4, bottom += 4) {
        const __m128 t = _mm_loadu_ps(top), b = _mm_loadu_ps(bottom);
        const __m128 a = _mm_shuffle_ps(t, t, 0xFF);
        const __m128 old = _mm_loadu_ps(out);
        __m128 tw = t;
        if (Straight) tw = _mm_mul_ps(t, _mm_or_ps(_mm_andnot_ps(alphaLane, a), _mm_and_ps(alphaLane, one)));
        __m128 r = _mm_add_ps(tw, _mm_mul_ps(b, _mm_sub_ps(one, a)));
        if (KeepAlpha) r = _mm_or_ps(_mm_andnot_ps(alphaLane, r), _mm_and_ps(alphaLane, old));
        _mm_storeu_ps(out, r);
    }
}

typedef void (*OverRowFFn)(float*, const float*, const float*, int);

int OverIndex(DWORD flags) {
    return (flags & HVDIBOVER_TOP_STRAIGHT ? 2 : 0) + (flags & HVDIBOVER_KEEP_ALPHA ? 1 : 0);
}

// True when the two rectangles share memory without being the very same pixels.
bool OverlapsShifted(const View& a, const RECT& ra, const View& b, const RECT& rb) {
    auto range = [](const View& v, const RECT& r, const uint8_t** lo, const uint8_t** hi) {
        const uint8_t* first = v.row(r.top) + r.left * v.bytesPerPixel;
        const uint8_t* last = v.row(r.bottom - 1) + r.left * v.bytesPerPixel;
        *lo = first < last ? first : last;
        *hi = (first < last ? last : first) + (r.right - r.left) * v.bytesPerPixel;
    };
    const uint8_t *alo, *ahi, *blo, *bhi;
    range(a, ra, &alo, &ahi);
    range(b, rb, &blo, &bhi);
    if (ahi <= blo || bhi <= alo) return false;
    return !(a.row(ra.top) + ra.left * a.bytesPerPixel == b.row(rb.top) + rb.left * b.bytesPerPixel &&
             a.step == b.step);
}

// Calls f(destination pixels, source pixels, count) over the rectangles in ascending memory order of the
// destination, so that the hardware prefetch sees one forward stream; rectangles of whole, unpadded rows
// that lie alike in memory go as one run.
template <class F> void ForRows(const View& d, const RECT& rd, const View& s, const RECT& rs, F f) {
    const int w = rd.right - rd.left, h = rd.bottom - rd.top;
    const ptrdiff_t rowBytes = ptrdiff_t(w) * d.bytesPerPixel;
    const bool up = d.step < 0;
    const bool whole = rd.left == 0 && w == d.width && (d.step == rowBytes || d.step == -rowBytes) &&
                       rs.left == 0 && w == s.width && s.step == d.step && int64_t(w) * h <= INT32_MAX;
    if (whole) {
        const int y = up ? h - 1 : 0;
        f(d.row(rd.top + y), s.row(rs.top + y), w * h);
        return;
    }
    for (int i = 0; i < h; ++i) {
        const int y = up ? h - 1 - i : i;
        f(d.row(rd.top + y) + ptrdiff_t(rd.left) * d.bytesPerPixel,
          s.row(rs.top + y) + ptrdiff_t(rs.left) * s.bytesPerPixel, w);
    }
}

} // namespace

HRESULT hvdib::MakeBlendViews(const BITMAPINFOHEADER* dstHeader, const void* dstBits, LONG dstStride,
                              const BITMAPINFOHEADER* srcHeader, const void* srcBits, LONG srcStride, View* d,
                              View* s, bool* bytes) {
    HRESULT hr = MakeView(dstHeader, dstBits, dstStride, d);
    if (SUCCEEDED(hr)) hr = MakeView(srcHeader, srcBits, srcStride, s);
    if (FAILED(hr)) return hr;
    *bytes = Is8BitBgra(d->type) && Is8BitBgra(s->type);
    const bool floats = d->type == HVPIXELTYPE_BGRAF && s->type == HVPIXELTYPE_BGRAF;
    return *bytes || floats ? S_OK : E_NOTIMPL;
}

const hvdib::RowKernels& hvdib::Rows8() {
    static const RowKernels& kernels = HvCpuHasAvx2() ? kRowKernelsAvx2 : kRowKernelsSse2;
    return kernels;
}

HRESULT HvDibPremultiply(const BITMAPINFOHEADER* header, void* bits, const RECT* rect, LONG stride) {
    View v;
    HRESULT hr = hvdib::MakeView(header, bits, stride, &v);
    if (FAILED(hr)) return hr;
    if (!hvdib::Is8BitBgra(v.type) && v.type != HVPIXELTYPE_BGRAF) return E_NOTIMPL;
    RECT r;
    if (!hvdib::RectInside(v, rect, &r)) return E_INVALIDARG;
    if (v.type == HVPIXELTYPE_BGRAF)
        ForRows(v, r, v, r,
                [](uint8_t* p, const uint8_t*, int n) { PremultiplyRowF(reinterpret_cast<float*>(p), n); });
    else
        ForRows(v, r, v, r,
                [fn = hvdib::Rows8().premultiply](uint8_t* p, const uint8_t*, int n) { fn(p, n); });
    return S_OK;
}

HRESULT HvDibOver(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
                  const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect, LONG srcStride,
                  DWORD flags) {
    View d, s;
    bool bytes = false;
    HRESULT hr = hvdib::MakeBlendViews(dstHeader, dstBits, dstStride, srcHeader, srcBits, srcStride, &d, &s, &bytes);
    if (FAILED(hr)) return hr;
    RECT rd, rs;
    if (!hvdib::RectInside(d, dstRect, &rd) || !hvdib::RectInside(s, srcRect, &rs)) return E_INVALIDARG;
    const int w = rd.right - rd.left, h = rd.bottom - rd.top;
    if (rs.right - rs.left != w || rs.bottom - rs.top != h) return E_INVALIDARG;

    // A source sharing memory with the destination at another position is read from a copy.
    BITMAPINFOHEADER* copy = nullptr;
    if (OverlapsShifted(d, rd, s, rs)) {
        hr = HvDibAlloc(&copy, s.type, w, -h);
        if (FAILED(hr)) return hr;
        View c;
        hvdib::MakeView(copy, nullptr, 0, &c);
        for (int y = 0; y < h; ++y)
            std::memcpy(c.row(y), s.row(rs.top + y) + rs.left * s.bytesPerPixel, size_t(w) * s.bytesPerPixel);
        s = c;
        rs = RECT{0, 0, w, h};
    }

    const bool under = flags & HVDIBOVER_UNDER;
    if (bytes) {
        const hvdib::OverRowFn fn = hvdib::Rows8().over[OverIndex(flags)];
        ForRows(d, rd, s, rs, [fn, under](uint8_t* dp, const uint8_t* sp, int n) {
            under ? fn(dp, dp, sp, n) : fn(dp, sp, dp, n);
        });
    } else {
        static const OverRowFFn kFloat[4] = {OverRowF<false, false>, OverRowF<false, true>,
                                             OverRowF<true, false>, OverRowF<true, true>};
        const OverRowFFn fn = kFloat[OverIndex(flags)];
        ForRows(d, rd, s, rs, [fn, under](uint8_t* d8, const uint8_t* s8, int n) {
            auto* dp = reinterpret_cast<float*>(d8);
            auto* sp = reinterpret_cast<const float*>(s8);
            under ? fn(dp, dp, sp, n) : fn(dp, sp, dp, n);
        });
    }
    HvDibFree(copy);
    return S_OK;
}

BOOL HvCpuHasAvx2() {
    static const BOOL has = [] {
        unsigned a, b, c, d;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return FALSE;
        const bool osxsave = c & (1u << 27), avx = c & (1u << 28);
        if (!osxsave || !avx) return FALSE;
        unsigned lo, hi;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        if ((lo & 6) != 6) return FALSE;
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return FALSE;
        return (b & (1u << 5)) ? TRUE : FALSE;
    }();
    return has;
}
