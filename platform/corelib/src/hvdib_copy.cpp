// HvDibCopy: copy a rectangle between DIBs with pixel-type conversion, gamma conversion and scaling.
//
// Equal-sized rectangles at whole-pixel positions copy pixel for pixel; nearest-pixel scaling picks one
// source pixel per destination pixel. Both go row by row through a column index table, with byte loops for
// the common layouts and the float pipeline for the rest. Filtered scaling is separable: each needed source
// row is decoded to floats once and filtered horizontally into a small ring of rows, which the vertical
// filter then combines into each destination row.
#include "hvdib_filter.h"
#include "hvdib_internal.h"
#include "hvdib_fixed8.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvparallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

using hvdib::View;

constexpr double kVideoGamma = 20.0 / 9.0;
// Filtered source rows kept at most by one band of a filtered copy.
constexpr int kRing = 32;

struct RectF {
    double l, t, r, b;
};

RectF ToRectF(const RECT* rect, const View& v, bool fixed) {
    if (!rect) return RectF{0, 0, double(v.width), double(v.height)};
    const double k = fixed ? 1.0 / 16384.0 : 1.0;
    return RectF{rect->left * k, rect->top * k, rect->right * k, rect->bottom * k};
}

bool NearlyInteger(double v) {
    return std::fabs(v - std::nearbyint(v)) < 0.001;
}

// Converts pixels to floats (0..1, B, G, R, A) with the colour channels raised to a gamma exponent.
class Decoder {
public:
    Decoder(DWORD type, double exponent) : type_(type), exponent_(exponent) {
        gamma_ = std::fabs(exponent - 1.0) > 1e-9;
        for (int i = 0; i < 256; ++i) {
            // Without gamma exactly what the vector decoder gives, so either may decode a row.
            colour_[i] = gamma_ ? float(std::pow(i / 255.0, exponent)) : float(i) / 255.0f;
            alpha_[i] = float(i) / 255.0f;
        }
    }

    // n pixels from src into out (four floats a pixel).
    void Row(const uint8_t* src, int n, float* out) const {
        if (!gamma_ && hvdib::Is8BitBgra(type_)) return hvdib::Filters().decodeBgra8(src, n, out);
        switch (type_) {
            case HVPIXELTYPE_GRAY8:
                for (int i = 0; i < n; ++i, out += 4) {
                    out[0] = out[1] = out[2] = colour_[src[i]];
                    out[3] = 1.0f;
                }
                break;
            case HVPIXELTYPE_BGR24:
                for (int i = 0; i < n; ++i, src += 3, out += 4) {
                    out[0] = colour_[src[0]], out[1] = colour_[src[1]], out[2] = colour_[src[2]];
                    out[3] = 1.0f;
                }
                break;
            case HVPIXELTYPE_BGRA32:
            case HVPIXELTYPE_BGRA32_HV:
                for (int i = 0; i < n; ++i, src += 4, out += 4) {
                    out[0] = colour_[src[0]], out[1] = colour_[src[1]], out[2] = colour_[src[2]];
                    out[3] = alpha_[src[3]];
                }
                break;
            case HVPIXELTYPE_BGRA64: {
                const auto* s = reinterpret_cast<const uint16_t*>(src);
                for (int i = 0; i < n * 4; ++i) out[i] = s[i] * (1.0f / 65535.0f);
                if (gamma_) ApplyGamma(out, n);
                break;
            }
            case HVPIXELTYPE_BGRAF:
                std::memcpy(out, src, size_t(n) * 16);
                if (gamma_) ApplyGamma(out, n);
                break;
        }
    }

private:
    void ApplyGamma(float* p, int n) const {
        for (int i = 0; i < n; ++i, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = p[c] < 0 ? -float(std::pow(-p[c], exponent_)) : float(std::pow(p[c], exponent_));
    }

    DWORD type_;
    double exponent_;
    bool gamma_;
    float colour_[256];
    float alpha_[256];
};

inline uint8_t FloatToByte(float v) {
    return hvdib::FilterFloatToByte(v);
}

inline uint16_t ToWord(float v) {
    v = v * 65535.0f + 0.5f;
    return static_cast<uint16_t>(v <= 0.0f ? 0 : v >= 65535.0f ? 65535 : int(v));
}

// Writes n float pixels in the destination type.
void EncodeRow(DWORD type, const float* in, int n, uint8_t* dst) {
    switch (type) {
        case HVPIXELTYPE_GRAY8:
            for (int i = 0; i < n; ++i, in += 4)
                dst[i] = FloatToByte(0.114f * in[0] + 0.587f * in[1] + 0.299f * in[2]);
            break;
        case HVPIXELTYPE_BGR24:
            for (int i = 0; i < n; ++i, in += 4, dst += 3)
                dst[0] = FloatToByte(in[0]), dst[1] = FloatToByte(in[1]), dst[2] = FloatToByte(in[2]);
            break;
        case HVPIXELTYPE_BGRA32:
        case HVPIXELTYPE_BGRA32_HV:
            for (int i = 0; i < n * 4; ++i) dst[i] = FloatToByte(in[i]);
            break;
        case HVPIXELTYPE_BGRA64: {
            auto* d = reinterpret_cast<uint16_t*>(dst);
            for (int i = 0; i < n * 4; ++i) d[i] = ToWord(in[i]);
            break;
        }
        case HVPIXELTYPE_BGRAF:
            std::memcpy(dst, in, size_t(n) * 16);
            break;
    }
}

// Byte layouts that copy unchanged: the same type, or the two 32-bit BGRA kinds.
bool SameLayout(DWORD a, DWORD b) {
    return a == b || (hvdib::Is8BitBgra(a) && hvdib::Is8BitBgra(b));
}

// One destination row from one source row through the column table xs (source columns), for layouts the
// byte loops handle; false when the float pipeline is needed.
bool GatherBytes(DWORD dstType, uint8_t* dst, DWORD srcType, const uint8_t* src, const int* xs, int n,
                 bool contiguous) {
    if (SameLayout(dstType, srcType)) {
        const int bpp = int(HvPixelTypeBitCount(srcType) / 8);
        if (contiguous) {
            std::memcpy(dst, src + size_t(xs[0]) * bpp, size_t(n) * bpp);
        } else if (bpp == 4) {
            for (int i = 0; i < n; ++i) std::memcpy(dst + i * 4, src + size_t(xs[i]) * 4, 4);
        } else {
            for (int i = 0; i < n; ++i) std::memcpy(dst + size_t(i) * bpp, src + size_t(xs[i]) * bpp, bpp);
        }
        return true;
    }
    if (srcType == HVPIXELTYPE_BGR24 && hvdib::Is8BitBgra(dstType)) {
        for (int i = 0; i < n; ++i, dst += 4) {
            const uint8_t* s = src + size_t(xs[i]) * 3;
            dst[0] = s[0], dst[1] = s[1], dst[2] = s[2], dst[3] = 255;
        }
        return true;
    }
    if (hvdib::Is8BitBgra(srcType) && dstType == HVPIXELTYPE_BGR24) {
        for (int i = 0; i < n; ++i, dst += 3) {
            const uint8_t* s = src + size_t(xs[i]) * 4;
            dst[0] = s[0], dst[1] = s[1], dst[2] = s[2];
        }
        return true;
    }
    return false;
}

// Filter taps of one axis: for each destination pixel a first source index and weights for consecutive
// source pixels (edges already folded onto the first and last allowed pixel). Taps whose weight is zero at
// both ends of every pixel's span are trimmed off, so enlarging reads two pixels, not three.
struct Taps {
    std::vector<int> first;
    std::vector<float> weights; // count x maxTaps
    int maxTaps = 0;
    int count = 0;

    const float* of(int i) const { return &weights[size_t(i) * maxTaps]; }
    // The weights four times over, tap-major, as the horizontal row kernel reads them.
    std::vector<float> Wide() const {
        std::vector<float> w(size_t(maxTaps) * count * 4);
        for (int t = 0; t < maxTaps; ++t)
            for (int i = 0; i < count; ++i)
                std::fill_n(&w[(size_t(t) * count + i) * 4], 4, weights[size_t(i) * maxTaps + t]);
        return w;
    }
};

void TrimTaps(Taps* taps) {
    int span = 1;
    std::vector<int> skip(size_t(taps->count));
    for (int i = 0; i < taps->count; ++i) {
        const float* w = taps->of(i);
        int a = 0, b = taps->maxTaps - 1;
        while (a < b && w[a] == 0.0f) ++a;
        while (b > a && w[b] == 0.0f) --b;
        skip[size_t(i)] = a;
        span = std::max(span, b - a + 1);
    }
    if (span == taps->maxTaps) return;
    std::vector<float> trimmed(size_t(taps->count) * span, 0.0f);
    for (int i = 0; i < taps->count; ++i) {
        // Keep the span inside the row: a pixel near the right edge starts earlier by its zero weights.
        const int a = std::min(skip[size_t(i)], taps->maxTaps - span);
        std::copy_n(taps->of(i) + a, span, &trimmed[size_t(i) * span]);
        taps->first[size_t(i)] += a;
    }
    taps->weights.swap(trimmed);
    taps->maxTaps = span;
}

double Kernel(bool cubic, double x) {
    x = std::fabs(x);
    if (!cubic) return x < 1.0 ? 1.0 - x : 0.0;
    // Catmull-Rom.
    if (x < 1.0) return 1.5 * x * x * x - 2.5 * x * x + 1.0;
    if (x < 2.0) return -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0;
    return 0.0;
}

// Weights of source pixel j for a destination pixel covering the source interval [u0, u1): the overlap of
// the two, so every source pixel counts by the area it covers (a box filter as wide as the reduction).
void AreaWeights(double u0, double u1, int lo, int hi, int first, int maxTaps, std::vector<double>* w) {
    for (int j = int(std::floor(u0)); j < int(std::ceil(u1)); ++j) {
        const double cover = std::min(u1, j + 1.0) - std::max(u0, double(j));
        if (cover <= 0.0) continue;
        (*w)[size_t(std::clamp(std::clamp(j, lo, hi) - first, 0, maxTaps - 1))] += cover;
    }
}

// Destination pixel i (i = 0..n-1 from pixel index d0) maps to source coordinate s0 + (d0 + i + 0.5 - dl) x
// scale. Enlarging, or reducing without widen, samples with the linear or cubic kernel; reducing with widen
// averages the covered area (linear) or widens the cubic kernel by the reduction.
void BuildTaps(Taps* taps, int n, int d0, double dl, double s0, double scale, bool cubic, bool widen, int lo,
               int hi) {
    const bool area = widen && scale > 1.0 && !cubic;
    const double f = widen && scale > 1.0 ? scale : 1.0;
    const double radius = area ? scale / 2.0 + 1.0 : (cubic ? 2.0 : 1.0) * f;
    taps->maxTaps = std::min(int(std::ceil(radius * 2.0)) + 1, hi - lo + 1);
    taps->count = n;
    taps->first.assign(n, lo);
    taps->weights.assign(size_t(n) * taps->maxTaps, 0.0f);
    std::vector<double> w(size_t(taps->maxTaps));
    for (int i = 0; i < n; ++i) {
        const double c = s0 + (d0 + i + 0.5 - dl) * scale - 0.5; // in source pixel index units
        const int jlo = int(std::floor(c - radius)) + 1, jhi = int(std::ceil(c + radius)) - 1;
        // Keep the span within maxTaps: edges beyond the allowed pixels fold onto the first and last.
        const int first = std::clamp(std::clamp(jlo, lo, hi), lo, std::max(lo, hi - taps->maxTaps + 1));
        std::fill(w.begin(), w.end(), 0.0);
        if (area) {
            AreaWeights(c + 0.5 - scale / 2.0, c + 0.5 + scale / 2.0, lo, hi, first, taps->maxTaps, &w);
        } else {
            for (int j = jlo; j <= jhi; ++j) {
                const double k = Kernel(cubic, (j - c) / f);
                if (k != 0.0) w[size_t(std::clamp(std::clamp(j, lo, hi) - first, 0, taps->maxTaps - 1))] += k;
            }
        }
        double sum = 0.0;
        for (double v : w) sum += v;
        if (std::fabs(sum) < 1e-12) {
            // A point between kernel zeros: take the nearest pixel.
            const int j = std::clamp(int(std::floor(c + 0.5)), lo, hi);
            w[size_t(std::clamp(j - first, 0, taps->maxTaps - 1))] = 1.0;
            sum = 1.0;
        }
        taps->first[size_t(i)] = first;
        for (int t = 0; t < taps->maxTaps; ++t)
            taps->weights[size_t(i) * taps->maxTaps + t] = float(w[size_t(t)] / sum);
    }
    TrimTaps(taps);
}

struct Plan {
    View d, s;
    int x0, x1, y0, y1;         // destination pixels written, x1/y1 exclusive
    int sxLo, sxHi, syLo, syHi; // source pixels that may be read, inclusive
    RectF rd, rs;
    double scaleX, scaleY;
    double exponent;
};

int SourceIndex(double s0, double dl, double scale, int i, int lo, int hi) {
    return std::clamp(int(std::floor(s0 + (i + 0.5 - dl) * scale)), lo, hi);
}

// Bands of destination rows run on the core library's worker threads; a band that runs out of memory fails
// the copy rather than the thread.
template <class Rows> HRESULT InBands(int y0, int y1, int grain, Rows rows) {
    std::atomic<bool> outOfMemory{false};
    HvParallelRows(y1 - y0, grain, [&](int begin, int end) {
        try {
            rows(y0 + begin, y0 + end);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    return outOfMemory ? E_OUTOFMEMORY : S_OK;
}

// Pixel for pixel or nearest pixel: one source row per destination row.
HRESULT CopyPointSampled(const Plan& p, bool direct) {
    const int n = p.x1 - p.x0;
    std::vector<int> xs(static_cast<size_t>(n));
    const int ox = int(std::nearbyint(p.rs.l - p.rd.l));
    const int oy = int(std::nearbyint(p.rs.t - p.rd.t));
    for (int i = 0; i < n; ++i)
        xs[size_t(i)] = direct ? std::clamp(p.x0 + i + ox, p.sxLo, p.sxHi)
                               : SourceIndex(p.rs.l, p.rd.l, p.scaleX, p.x0 + i, p.sxLo, p.sxHi);
    bool contiguous = true;
    for (int i = 1; i < n && contiguous; ++i) contiguous = xs[size_t(i)] == xs[size_t(i) - 1] + 1;
    const bool bytes = std::fabs(p.exponent - 1.0) < 1e-9;
    const Decoder decoder(p.s.type, p.exponent);
    return InBands(p.y0, p.y1, 32, [&](int y0, int y1) {
        std::vector<float> srcRow, dstRow;
        int decoded = -1;
        for (int y = y0; y < y1; ++y) {
            const int sy = direct ? std::clamp(y + oy, p.syLo, p.syHi)
                                  : SourceIndex(p.rs.t, p.rd.t, p.scaleY, y, p.syLo, p.syHi);
            uint8_t* dst = p.d.row(y) + size_t(p.x0) * p.d.bytesPerPixel;
            const uint8_t* src = p.s.row(sy);
            if (bytes && GatherBytes(p.d.type, dst, p.s.type, src, xs.data(), n, contiguous)) continue;
            if (contiguous && p.d.type == HVPIXELTYPE_BGRAF) {
                // Decoded pixels are float pixels already: straight into the destination row.
                decoder.Row(src + size_t(xs[0]) * p.s.bytesPerPixel, n, reinterpret_cast<float*>(dst));
                continue;
            }
            const int span = p.sxHi - p.sxLo + 1;
            if (srcRow.empty()) srcRow.resize(size_t(span) * 4), dstRow.resize(size_t(n) * 4);
            if (sy != decoded)
                decoder.Row(src + size_t(p.sxLo) * p.s.bytesPerPixel, span, srcRow.data()), decoded = sy;
            for (int i = 0; i < n; ++i)
                std::memcpy(&dstRow[size_t(i) * 4], &srcRow[size_t(xs[size_t(i)] - p.sxLo) * 4], 16);
            EncodeRow(p.d.type, dstRow.data(), n, dst);
        }
    });
}

// Destination rows y0..y1 of a filtered copy.
void FilterRows(const Plan& p, const Decoder& decoder, const Taps& tx, const Taps& ty,
                const std::vector<int>& firstX, const std::vector<float>& wideX, int y0, int y1) {
    const hvdib::FilterKernels& k = hvdib::Filters();
    const int n = p.x1 - p.x0;
    const int span = p.sxHi - p.sxLo + 1;
    // Filtered rows are cached by source row in a small ring: consecutive destination rows share most of
    // their source rows when enlarging and a few when reducing. Rows that fell out are filtered again, so
    // the ring stays small however large the reduction.
    const int ring = std::min(ty.maxTaps, kRing);
    std::vector<float> src(size_t(span) * 4), out(size_t(n) * 4);
    std::vector<float> rows(size_t(ring) * n * 4);
    std::vector<int> tags(size_t(ring), -1);
    const bool bytesOut = hvdib::Is8BitBgra(p.d.type);

    auto filteredRow = [&](int sy) -> const float* {
        float* h = &rows[size_t(sy % ring) * n * 4];
        if (tags[size_t(sy % ring)] == sy) return h;
        tags[size_t(sy % ring)] = sy;
        decoder.Row(p.s.row(sy) + size_t(p.sxLo) * p.s.bytesPerPixel, span, src.data());
        k.horizontal(src.data(), firstX.data(), wideX.data(), tx.maxTaps, n, h);
        return h;
    };

    auto add = [&](float weight, const float* h) {
        for (int i = 0; i < n * 4; ++i) out[size_t(i)] += weight * h[i];
    };
    std::vector<const float*> taken(size_t(ty.maxTaps));
    std::vector<float> weights(size_t(ty.maxTaps));
    for (int y = y0; y < y1; ++y) {
        const int row = y - p.y0;
        const float* w = ty.of(row);
        uint8_t* dst = p.d.row(y) + size_t(p.x0) * p.d.bytesPerPixel;
        if (ty.maxTaps > ring) {
            // A later tap may take an earlier tap's place in the ring: each row is added as soon as it is
            // filtered. The sums run in tap order as below, so both ways give the same pixels.
            std::fill(out.begin(), out.end(), 0.0f);
            for (int t = 0; t < ty.maxTaps; ++t)
                if (w[t] != 0.0f) add(w[t], filteredRow(ty.first[size_t(row)] + t));
            EncodeRow(p.d.type, out.data(), n, dst);
            continue;
        }
        int taps = 0;
        for (int t = 0; t < ty.maxTaps; ++t) {
            if (w[t] == 0.0f) continue;
            taken[size_t(taps)] = filteredRow(ty.first[size_t(row)] + t);
            weights[size_t(taps++)] = w[t];
        }
        if (bytesOut) {
            k.verticalBgra8(taken.data(), weights.data(), taps, n, dst);
            continue;
        }
        std::fill(out.begin(), out.end(), 0.0f);
        for (int t = 0; t < taps; ++t) add(weights[size_t(t)], taken[size_t(t)]);
        EncodeRow(p.d.type, out.data(), n, dst);
    }
}

// Destination rows y0..y1 of a fixed-point copy between 8-bit pictures, with a ring of filtered rows as
// above that holds every tap of a destination row.
void FixedRows(const Plan& p, const hvdib::FixedAxis& ax, const hvdib::FixedAxis& ay, int y0, int y1) {
    const int n = p.x1 - p.x0, ring = ay.taps;
    std::vector<int16_t> rows(size_t(ring) * n * 4);
    std::vector<int> tags(size_t(ring), -1);
    std::vector<const int16_t*> taken(static_cast<size_t>(ring));
    std::vector<int16_t> weights(static_cast<size_t>(ring));
    for (int y = y0; y < y1; ++y) {
        const int row = y - p.y0;
        const int16_t* w = ay.of(row);
        int taps = 0;
        for (int t = 0; t < ay.taps; ++t) {
            if (w[t] == 0) continue;
            const int sy = ay.first[size_t(row)] + t;
            int16_t* h = &rows[size_t(sy % ring) * n * 4];
            if (tags[size_t(sy % ring)] != sy) {
                tags[size_t(sy % ring)] = sy;
                hvdib::FixedFilters().horizontal(p.s.row(sy) + size_t(p.sxLo) * 4, ax, n, h);
            }
            taken[size_t(taps)] = h;
            weights[size_t(taps++)] = w[t];
        }
        hvdib::FixedFilters().vertical(taken.data(), weights.data(), taps, n, p.d.row(y) + size_t(p.x0) * 4);
    }
}

HRESULT CopyFiltered(const Plan& p, bool cubic, bool widen) {
    const int n = p.x1 - p.x0;
    Taps tx, ty;
    BuildTaps(&tx, n, p.x0, p.rd.l, p.rs.l, p.scaleX, cubic, widen, p.sxLo, p.sxHi);
    BuildTaps(&ty, p.y1 - p.y0, p.y0, p.rd.t, p.rs.t, p.scaleY, cubic, widen, p.syLo, p.syHi);
    std::vector<int> firstX(tx.first);
    for (int& f : firstX) f -= p.sxLo;
    if (ty.maxTaps <= kRing && p.exponent == 1.0 && hvdib::Is8BitBgra(p.s.type) &&
        hvdib::Is8BitBgra(p.d.type)) {
        hvdib::FixedAxis ax, ay;
        hvdib::MakeFixedAxis(firstX.data(), tx.weights.data(), tx.maxTaps, n, &ax);
        hvdib::MakeFixedAxis(ty.first.data(), ty.weights.data(), ty.maxTaps, ty.count, &ay);
        return InBands(p.y0, p.y1, 16, [&](int y0, int y1) { FixedRows(p, ax, ay, y0, y1); });
    }
    const std::vector<float> wideX = tx.Wide();
    const Decoder decoder(p.s.type, p.exponent);
    // Neighbouring bands filter their shared source rows twice; a band of 16 rows or more keeps that small.
    return InBands(p.y0, p.y1, 16,
                   [&](int y0, int y1) { FilterRows(p, decoder, tx, ty, firstX, wideX, y0, y1); });
}

// True when the source pixels read may share memory with the destination pixels written.
bool SharesMemory(const Plan& p) {
    auto range = [](const View& v, int l, int t, int r, int b, const uint8_t** lo, const uint8_t** hi) {
        const uint8_t* a = v.row(t) + size_t(l) * v.bytesPerPixel;
        const uint8_t* z = v.row(b) + size_t(l) * v.bytesPerPixel;
        *lo = std::min(a, z);
        *hi = std::max(a, z) + size_t(r - l + 1) * v.bytesPerPixel;
    };
    const uint8_t *dlo, *dhi, *slo, *shi;
    range(p.d, p.x0, p.y0, p.x1 - 1, p.y1 - 1, &dlo, &dhi);
    range(p.s, p.sxLo, p.syLo, p.sxHi, p.syHi, &slo, &shi);
    return !(dhi <= slo || shi <= dlo);
}

double EffectiveGamma(double g) {
    return g > 0.0 ? g : kVideoGamma;
}

} // namespace

HRESULT HvDibCopy(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
                  const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect, LONG srcStride,
                  DWORD flags, double dstGamma, double srcGamma) {
    Plan p;
    HRESULT hr = hvdib::MakeView(dstHeader, dstBits, dstStride, &p.d);
    if (SUCCEEDED(hr)) hr = hvdib::MakeView(srcHeader, srcBits, srcStride, &p.s);
    if (FAILED(hr)) return hr;
    if (p.d.type == HVPIXELTYPE_NONE || p.s.type == HVPIXELTYPE_NONE) return E_NOTIMPL;

    const bool fixed = flags & HVDIBCOPY_FIXED14;
    p.rd = ToRectF(dstRect, p.d, fixed);
    p.rs = ToRectF(srcRect, p.s, fixed);
    if (!(p.rs.r > p.rs.l && p.rs.b > p.rs.t && p.rd.r > p.rd.l && p.rd.b > p.rd.t)) return E_INVALIDARG;
    if (p.rs.r <= 0 || p.rs.b <= 0 || p.rs.l >= p.s.width || p.rs.t >= p.s.height) return E_INVALIDARG;

    // Destination pixels whose centres lie inside the rectangle, clipped to the DIB.
    p.x0 = std::max(0, int(std::ceil(p.rd.l - 0.5)));
    p.x1 = std::min(p.d.width, int(std::ceil(p.rd.r - 0.5)));
    p.y0 = std::max(0, int(std::ceil(p.rd.t - 0.5)));
    p.y1 = std::min(p.d.height, int(std::ceil(p.rd.b - 0.5)));
    if (p.x0 >= p.x1 || p.y0 >= p.y1) return S_OK;
    // Source pixels covered by the source rectangle, within the DIB.
    p.sxLo = std::max(0, int(std::floor(p.rs.l)));
    p.sxHi = std::min(p.s.width - 1, std::max(p.sxLo, int(std::ceil(p.rs.r)) - 1));
    p.syLo = std::max(0, int(std::floor(p.rs.t)));
    p.syHi = std::min(p.s.height - 1, std::max(p.syLo, int(std::ceil(p.rs.b)) - 1));
    p.scaleX = (p.rs.r - p.rs.l) / (p.rd.r - p.rd.l);
    p.scaleY = (p.rs.b - p.rs.t) / (p.rd.b - p.rd.t);
    const double gs = EffectiveGamma(srcGamma), gd = EffectiveGamma(dstGamma);
    p.exponent = std::fabs(gs - gd) < 1e-6 ? 1.0 : gs / gd;

    // Reading from the pixels being written: work from a copy of the source pixels.
    BITMAPINFOHEADER* copy = nullptr;
    if (SharesMemory(p)) {
        const int w = p.sxHi - p.sxLo + 1, h = p.syHi - p.syLo + 1;
        hr = HvDibAlloc(&copy, p.s.type, w, -h);
        if (FAILED(hr)) return hr;
        View c;
        hvdib::MakeView(copy, nullptr, 0, &c);
        for (int y = 0; y < h; ++y)
            std::memcpy(c.row(y), p.s.row(p.syLo + y) + size_t(p.sxLo) * p.s.bytesPerPixel,
                        size_t(w) * c.bytesPerPixel);
        // Shift the source coordinates so that the copy's pixel 0 is the old sxLo, syLo.
        p.rs = RectF{p.rs.l - p.sxLo, p.rs.t - p.syLo, p.rs.r - p.sxLo, p.rs.b - p.syLo};
        p.s = c;
        p.sxHi -= p.sxLo, p.syHi -= p.syLo, p.sxLo = 0, p.syLo = 0;
    }

    const bool direct = std::fabs(p.scaleX - 1.0) < 0.001 && std::fabs(p.scaleY - 1.0) < 0.001 &&
                        NearlyInteger(p.rs.l) && NearlyInteger(p.rs.t) && NearlyInteger(p.rd.l) &&
                        NearlyInteger(p.rd.t);
    const DWORD quality = flags & HVDIBCOPY_QUALITY_MASK;
    try {
        if (direct || quality <= 1)
            hr = CopyPointSampled(p, direct);
        else
            hr = CopyFiltered(p, (flags & HVDIBCOPY_FILTER2) != 0, quality >= 3);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    HvDibFree(copy);
    return hr;
}
