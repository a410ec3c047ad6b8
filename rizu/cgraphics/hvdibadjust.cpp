// Levels go through one table per channel (linear interpolation between 4096 steps), so the gamma's power
// is not taken per pixel; rows of 32-bit sources go through the vector row kernels (hvdibadjust_rows.h).
#include "rizu/cgraphics/hvdibadjust.h"

#include "rizu/cgraphics/dibpixel.h"
#include "rizu/cgraphics/hvdibadjust_rows.h"

#include "hvcore/hvparallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kSteps = cgraphics::kAdjustSteps;

struct Rows {
    BYTE* top = nullptr;
    ptrdiff_t step = 0;
    int width = 0, height = 0, bytesPerPixel = 0;
    DWORD type = 0;
    BYTE* at(int x, int y) const { return top + step * y + static_cast<ptrdiff_t>(x) * bytesPerPixel; }
};

HRESULT GetRows(const BITMAPINFOHEADER* h, const void* bits, LONG stride, Rows* r) {
    HRESULT hr = HvDibRowAccess(h, bits, stride, &r->top, &r->step);
    if (FAILED(hr)) return hr;
    r->width = h->biWidth;
    r->height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    r->type = HvGetPixelType(h);
    r->bytesPerPixel = static_cast<int>(HvPixelTypeBitCount(r->type) / 8);
    return S_OK;
}

bool Inside(const Rows& r, const RECT* rect, RECT* out) {
    *out = rect ? *rect : RECT{0, 0, r.width, r.height};
    return out->left >= 0 && out->top >= 0 && out->right <= r.width && out->bottom <= r.height &&
           out->right > out->left && out->bottom > out->top;
}

double Level(double v, double brightness, double contrast, double gamma) {
    const double k = contrast <= 0.0 ? 0.0 : contrast >= 1.0 ? 1e6 : contrast / (1.0 - contrast);
    v = std::clamp((v - 0.5) * k + 0.5 + (brightness - 0.5) * 2.0, 0.0, 1.0);
    const double g = std::clamp(gamma, 1e-3, 1.0 - 1e-3);
    return std::pow(v, (1.0 - g) / g);
}

// The level curves and the tint of one call.
class Plan {
public:
    explicit Plan(const tHVDIBADJUST& a) : table_(4 * (kSteps + 1)) {
        plan_.premultiplied = a.bSourcePremultiplied != 0;
        plan_.colorize = a.bColorize != 0;
        for (int c = 0; c < 4; ++c) {
            const bool identity = std::fabs(a.dBrightness[c] - 0.5) < 1e-9 &&
                                  std::fabs(a.dContrast[c] - 0.5) < 1e-9 && std::fabs(a.dGamma[c] - 0.5) < 1e-9;
            float* t = &table_[size_t(c) * (kSteps + 1)];
            plan_.levels[c] = identity ? nullptr : t;
            if (identity) continue;
            for (int i = 0; i <= kSteps; ++i)
                t[i] = float(Level(double(i) / kSteps, a.dBrightness[c], a.dContrast[c], a.dGamma[c]));
        }
        const float tint[3] = {a.rgbaColor.b, a.rgbaColor.g, a.rgbaColor.r};
        for (int k = 0; k < 3; ++k) {
            plan_.tint[k] = tint[k];
            plan_.tint2[k] = tint[k] * 2.0f;
            plan_.tintRest[k] = 1.0f - tint[k];
        }
        plan_.amount = float(a.dColorizeAmount);
        plan_.alphaScale = 1.0f + (a.rgbaColor.a - 1.0f) * plan_.amount;
    }
    const cgraphics::AdjustPlan& get() const { return plan_; }

private:
    std::vector<float> table_;
    cgraphics::AdjustPlan plan_{};
};

// True when the source pixels read may share memory with the destination pixels written at another place.
bool SharesShifted(const Rows& d, const RECT& rd, const Rows& s, const RECT& rs) {
    auto range = [](const Rows& r, const RECT& rc, const BYTE** lo, const BYTE** hi) {
        const BYTE* a = r.at(rc.left, rc.top);
        const BYTE* z = r.at(rc.left, rc.bottom - 1);
        *lo = std::min(a, z);
        *hi = std::max(a, z) + static_cast<size_t>(rc.right - rc.left) * r.bytesPerPixel;
    };
    const BYTE *dlo, *dhi, *slo, *shi;
    range(d, rd, &dlo, &dhi);
    range(s, rs, &slo, &shi);
    if (dhi <= slo || shi <= dlo) return false;
    return !(d.at(rd.left, rd.top) == s.at(rs.left, rs.top) && d.step == s.step &&
             d.bytesPerPixel == s.bytesPerPixel);
}

} // namespace

HRESULT HvDibAdjust(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
                    const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect,
                    LONG srcStride, const tHVDIBADJUST* adjust) {
    if (!adjust) return E_POINTER;
    Rows d, s;
    HRESULT hr = GetRows(dstHeader, dstBits, dstStride, &d);
    if (SUCCEEDED(hr)) hr = GetRows(srcHeader, srcBits, srcStride, &s);
    if (FAILED(hr)) return hr;
    if (!cgraphics::IsBgra8(d.type) || !(cgraphics::IsBgra8(s.type) || s.type == HVPIXELTYPE_BGR24)) return E_NOTIMPL;
    RECT rd, rs;
    if (!Inside(d, dstRect, &rd) || !Inside(s, srcRect, &rs)) return E_INVALIDARG;
    const int w = rd.right - rd.left, h = rd.bottom - rd.top;
    if (rs.right - rs.left != w || rs.bottom - rs.top != h) return E_INVALIDARG;

    BITMAPINFOHEADER* copy = nullptr;
    if (SharesShifted(d, rd, s, rs)) {
        hr = HvDibAlloc(&copy, s.type, w, -h);
        if (FAILED(hr)) return hr;
        Rows c;
        GetRows(copy, nullptr, 0, &c);
        for (int y = 0; y < h; ++y)
            std::memcpy(c.at(0, y), s.at(rs.left, rs.top + y), static_cast<size_t>(w) * s.bytesPerPixel);
        s = c;
        rs = RECT{0, 0, w, h};
    }
    try {
        const Plan plan(*adjust);
        const cgraphics::AdjustPlan& p = plan.get();
        const cgraphics::AdjustRowFn row = s.bytesPerPixel == 4 ? cgraphics::AdjustRow32() : nullptr;
        // Each row reads only its own source row: bands of rows run on the worker threads.
        HvParallelRows(h, 16, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                BYTE* dst = d.at(rd.left, rd.top + y);
                const BYTE* src = s.at(rs.left, rs.top + y);
                if (row) {
                    row(dst, src, w, p);
                    continue;
                }
                for (int x = 0; x < w; ++x, dst += 4, src += s.bytesPerPixel)
                    cgraphics::AdjustPixel(dst, src, s.bytesPerPixel, p);
            }
        });
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    HvDibFree(copy);
    return hr;
}

void cgraphics::AdjustRowPlain(BYTE* dst, const BYTE* src, int n, const AdjustPlan& plan) {
    for (int i = 0; i < n; ++i, dst += 4, src += 4) AdjustPixel(dst, src, 4, plan);
}

cgraphics::AdjustRowFn cgraphics::AdjustRow32() {
    static const AdjustRowFn row = HvCpuHasAvx2() ? AdjustRowAvx2 : AdjustRowSse2;
    return row;
}
