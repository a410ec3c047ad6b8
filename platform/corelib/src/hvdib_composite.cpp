// Compositing of a layer onto a frame by one of the composite modes (hvdib.h). 8-bit rows go through the
// vector row kernels, float rows one pixel a step. The compositor spreads a frame over threads by calling
// this for bands of rows.
#include "hvdib_internal.h"
#include "hvdib_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using hvdib::View;

int CompositeOp(int mode) {
    switch (mode) {
    case HVCOMPOSITE_ADD:
        return 1;
    case HVCOMPOSITE_SUBTRACT:
        return 2;
    case HVCOMPOSITE_MULTIPLY:
        return 3;
    default:
        return 0;
    }
}

void CompositeRowF(float* d, const float* s, int n, float level, int op) {
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        const float t[4] = {s[0] * level, s[1] * level, s[2] * level, s[3] * level};
        const float ia = 1.0f - t[3];
        const float alpha = t[3] + d[3] * ia;
        for (int c = 0; c < 3; ++c) {
            switch (op) {
            case 1:
                d[c] = std::min(1.0f, d[c] + t[c]);
                break;
            case 2:
                d[c] = std::max(0.0f, d[c] - t[c]);
                break;
            case 3:
                d[c] = d[c] * std::min(1.0f, t[c] + ia);
                break;
            default:
                d[c] = t[c] + d[c] * ia;
            }
        }
        if (op != 3) d[3] = alpha;
    }
}

RECT WholePixels(const RECT* r, DWORD flags) {
    if (!(flags & HVDIBCOPY_FIXED14)) return *r;
    auto px = [](LONG v) { return LONG(std::floor(double(v) / 16384.0 + 0.5)); };
    return RECT{px(r->left), px(r->top), px(r->right), px(r->bottom)};
}

} // namespace

HRESULT HvDibComposite(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
                       const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect, LONG srcStride,
                       const tCOMPOSITEPROPS* props, DWORD flags) {
    View d, s;
    bool bytes = false;
    HRESULT hr = hvdib::MakeBlendViews(dstHeader, dstBits, dstStride, srcHeader, srcBits, srcStride, &d, &s, &bytes);
    if (FAILED(hr)) return hr;
    const int mode = props ? props->mode : HVCOMPOSITE_SRCALPHA;
    if (mode == -1 || mode == 1000) return E_NOTIMPL;
    const float level = props ? std::clamp(props->level, 0.0f, 1.0f) : 1.0f;
    RECT wantD = dstRect ? WholePixels(dstRect, flags) : RECT{0, 0, d.width, d.height};
    RECT wantS = srcRect ? WholePixels(srcRect, flags) : RECT{0, 0, s.width, s.height};
    if (wantD.right <= wantD.left || wantD.bottom <= wantD.top || wantS.right <= wantS.left ||
        wantS.bottom <= wantS.top)
        return E_INVALIDARG;
    if (level <= 0.0f) return S_OK;

    // A source of another size, or one that reaches past its bitmap, is brought to the destination's size.
    BITMAPINFOHEADER* scaled = nullptr;
    RECT rs;
    const bool sameSize =
        wantS.right - wantS.left == wantD.right - wantD.left && wantS.bottom - wantS.top == wantD.bottom - wantD.top;
    if (!sameSize || !hvdib::RectInside(s, &wantS, &rs)) {
        const int w = wantD.right - wantD.left, h = wantD.bottom - wantD.top;
        hr = HvDibAlloc(&scaled, s.type, w, -h);
        if (FAILED(hr)) return hr;
        hr = HvDibCopy(scaled, nullptr, nullptr, 0, srcHeader, srcBits, &wantS, srcStride, flags & 0xFFu, 0, 0);
        if (FAILED(hr)) {
            HvDibFree(scaled);
            return hr;
        }
        hvdib::MakeView(scaled, nullptr, 0, &s);
        wantS = RECT{0, 0, w, h};
    }
    // Clip the destination to its bitmap, moving the source with it.
    RECT rd{std::max<LONG>(wantD.left, 0), std::max<LONG>(wantD.top, 0), std::min<LONG>(wantD.right, d.width),
            std::min<LONG>(wantD.bottom, d.height)};
    if (rd.right > rd.left && rd.bottom > rd.top) {
        rs = RECT{wantS.left + (rd.left - wantD.left), wantS.top + (rd.top - wantD.top),
                  wantS.left + (rd.right - wantD.left), wantS.top + (rd.bottom - wantD.top)};
        const int w = rd.right - rd.left, h = rd.bottom - rd.top;
        const int op = CompositeOp(mode);
        if (bytes) {
            const int weight = int(std::lround(level * 256.0f));
            const hvdib::CompositeRowFn fn = hvdib::Rows8().composite[op];
            for (int y = 0; y < h; ++y)
                fn(d.row(rd.top + y) + ptrdiff_t(rd.left) * 4, s.row(rs.top + y) + ptrdiff_t(rs.left) * 4, w,
                   weight);
        } else {
            for (int y = 0; y < h; ++y)
                CompositeRowF(reinterpret_cast<float*>(d.row(rd.top + y)) + ptrdiff_t(rd.left) * 4,
                              reinterpret_cast<const float*>(s.row(rs.top + y)) + ptrdiff_t(rs.left) * 4, w, level,
                              op);
        }
    }
    HvDibFree(scaled);
    return S_OK;
}
