#include "video2/render/temporalacc.h"

#include "video2/render/temporalweights.h"
#include "video2/render/videoservices.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include "hvcore/hvparallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kNanoPerSecond = 10000000.0;
// Stands where a half would be when rounding down by round-half-even.
constexpr double kAlmostHalf = 0.499999985;

int64_t RoundEven(double v) {
    return int64_t(std::nearbyint(v));
}

double ShapeWeight(int type, double length, double s, double e) {
    switch (type) {
    case 1:
    case 4:
        return HvTemporalWeight_Tent(length, s, e);
    case 2:
    case 5:
        return HvTemporalWeight_Box(length, s, e);
    default:
        return HvTemporalWeight_Gaussian(length, s, e);
    }
}

double Placement(int type) {
    return type >= 3 && type <= 5 ? 1.0 : 0.5;
}

} // namespace

void HvTemporalAcc_Clear(HvTemporalAcc* acc) {
    if (acc) std::memset(acc, 0, sizeof(*acc));
}

void HvTemporalAcc_Free(HvTemporalAcc* acc) {
    if (!acc) return;
    if (acc->frame) {
        CVideoServices* services = HvVideoServices_Get();
        if (services && services->GetImageBufferPool()) services->GetImageBufferPool()->Release(acc->frame);
    }
    HvTemporalAcc_Clear(acc);
}

HRESULT HvTemporalAcc_Setup(HvTemporalAcc* acc, int32_t type, double window, double rate) {
    acc->rate = rate;
    acc->type = type;
    acc->window = std::max(window, 1.0 / rate);
    return S_OK;
}

HRESULT HvTemporalAcc_GetRange(const HvTemporalAcc* acc, int64_t target, int64_t* first, int64_t* last) {
    const double r = acc->rate, w = acc->window;
    const int64_t start = int64_t(double(target) - (w - 1.0 / r) * kNanoPerSecond * Placement(acc->type));
    int64_t f = RoundEven(double(start + 30) * 0.0000001 * r - kAlmostHalf);
    int64_t l = RoundEven(double(start + int64_t(w * kNanoPerSecond)) * 0.0000001 * r + kAlmostHalf);
    if (first) *first = std::max<int64_t>(f, 0);
    if (last) *last = std::max<int64_t>(l, 0);
    return S_OK;
}

HRESULT HvTemporalAcc_Prepare(HvTemporalAcc* acc, SIZE size, int64_t target) {
    if (acc->frame && (acc->frame->GetWidth() != size.cx || acc->frame->GetHeight() != size.cy)) {
        HvVideoServices_Get()->GetImageBufferPool()->Release(acc->frame);
        acc->frame = nullptr;
    }
    if (!acc->frame && HvVideoServices_Get())
        acc->frame = HvVideoServices_Get()->GetImageBufferPool()->Acquire(size.cx, size.cy, 32, 0.0, false);
    int64_t first = 0, last = 0;
    HvTemporalAcc_GetRange(acc, target, &first, &last);
    const double r = acc->rate, w = acc->window, f = Placement(acc->type);
    const double origin = double(int64_t(double(target) - (w - 1.0 / r) * kNanoPerSecond * f)) / kNanoPerSecond;
    const double shape = f == 1.0 ? 2 * w : w;
    double total = 0;
    int n = 0;
    for (int64_t b = first; b < last && n < HVTEMPORALACC_ENTRIES; ++b, ++n) {
        const double g = std::clamp(double(b) / r - origin, 0.0, w);
        const double h = b == last - 1 ? w : std::clamp(double(b + 1) / r - origin, 0.0, w);
        const double weight = ShapeWeight(acc->type, shape, g, h);
        acc->entries[n] = HvTemporalAccEntry{weight, b, 0};
        total += weight;
    }
    for (int i = 0; i < n; ++i) acc->entries[i].weight /= total;
    for (int i = n; i < HVTEMPORALACC_ENTRIES; ++i) acc->entries[i] = HvTemporalAccEntry{0, -1, 0};
    acc->clearPending = 1;
    return S_OK;
}

int HvTemporalAcc_FindEntry(const HvTemporalAcc* acc, int64_t subFrame) {
    for (int i = 0; i < HVTEMPORALACC_ENTRIES; ++i) {
        if (acc->entries[i].subFrame == -1) return -1;
        if (acc->entries[i].subFrame == subFrame) return i;
    }
    return -2;
}

HRESULT HvTemporalAcc_Add(HvTemporalAcc* acc, CImageBuffer* frame, int64_t subFrame) {
    if (!acc->frame || !frame || acc->frame->GetWidth() != frame->GetWidth() ||
        acc->frame->GetHeight() != frame->GetHeight())
        return E_UNEXPECTED;
    const int w = frame->GetWidth(), h = frame->GetHeight();
    auto* sum = static_cast<uint8_t*>(acc->frame->LockBits(true));
    const LONG sumStride = acc->frame->GetStride(true);
    if (!sum) return E_OUTOFMEMORY;
    if (acc->clearPending) {
        for (int y = 0; y < h; ++y) std::memset(sum + ptrdiff_t(sumStride) * y, 0, size_t(w) * 16);
        acc->clearPending = 0;
    }
    const int index = HvTemporalAcc_FindEntry(acc, subFrame);
    if (index < 0) return 1;
    HvTemporalAccEntry& entry = acc->entries[index];
    if (!(entry.weight > 0)) return S_OK;
    const auto* src = static_cast<const uint8_t*>(frame->LockBits(true));
    const LONG srcStride = frame->GetStride(true);
    if (!src) return E_OUTOFMEMORY;
    const float weight = float(entry.weight);
    const bool bytes = frame->GetPixelType() == 28 || frame->GetPixelType() == 29;
    HvParallelRows(h, 8, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            float* d = reinterpret_cast<float*>(sum + ptrdiff_t(sumStride) * y);
            const uint8_t* s = src + ptrdiff_t(srcStride) * y;
            if (bytes) {
                for (int i = 0; i < w * 4; ++i) d[i] += weight * float(s[i]);
            } else {
                const float* sf = reinterpret_cast<const float*>(s);
                for (int i = 0; i < w * 4; ++i) d[i] += weight * sf[i];
            }
        }
    });
    ++entry.arrivals;
    return S_OK;
}

HRESULT HvTemporalAcc_Resolve(HvTemporalAcc* acc, CImageBuffer* out) {
    if (!acc->frame || !out || acc->frame->GetWidth() != out->GetWidth() ||
        acc->frame->GetHeight() != out->GetHeight())
        return E_UNEXPECTED;
    double total = 0;
    for (const HvTemporalAccEntry& e : acc->entries) total += e.weight * e.arrivals;
    if (!(total > 0)) return E_UNEXPECTED;
    const double d = 1.0 / total;
    const bool scale = !(d >= 0.9980392156862745 && d <= 1.0019607843137255);
    const float k = float(d);
    const int w = out->GetWidth(), h = out->GetHeight();
    const auto* sum = static_cast<const uint8_t*>(acc->frame->LockBits(true));
    auto* dst = static_cast<uint8_t*>(out->LockBits(true));
    if (!sum || !dst) return E_OUTOFMEMORY;
    const LONG sumStride = acc->frame->GetStride(true), dstStride = out->GetStride(true);
    const bool bytes = out->GetPixelType() == 28 || out->GetPixelType() == 29;
    HvParallelRows(h, 8, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const float* s = reinterpret_cast<const float*>(sum + ptrdiff_t(sumStride) * y);
            uint8_t* o = dst + ptrdiff_t(dstStride) * y;
            for (int i = 0; i < w * 4; ++i) {
                const float v = scale ? s[i] * k : s[i];
                if (bytes)
                    o[i] = uint8_t(int64_t(std::nearbyint(double(v) + 0.000000015)));
                else
                    reinterpret_cast<float*>(o)[i] = v;
            }
        }
    });
    return S_OK;
}

int64_t HvTemporalAcc_SubFrameOf(int64_t time, double rate) {
    return RoundEven(double(time) * 0.0000001 * rate - kAlmostHalf);
}
