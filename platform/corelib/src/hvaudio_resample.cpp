// The resampler: windowed-sinc interpolation of 32-bit float frames from a table of filter phases.
//
// Input frames collect in a window; output frame k lies at input position base + k / ratio, where input
// position p means "frame p of the window". Each output frame is the sum of the 2 x half frames around its
// position, weighted by the kernel at the fractional distance (interpolated between table phases). The
// cut-off follows the lower of the two rates, so downsampling does not alias.
#include "hvcore/hvaudio.h"
#include "hvcore/hvfiorec.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kPhases = 256;

double Sinc(double x) {
    if (x == 0) return 1.0;
    // Exact zeros at whole numbers make the unity-ratio kernel a pure delta, so it passes samples unchanged.
    if (x == std::floor(x)) return 0.0;
    const double px = 3.14159265358979323846 * x;
    return std::sin(px) / px;
}

// Blackman-Harris window over [-1, 1].
double Window(double t) {
    if (t <= -1.0 || t >= 1.0) return 0.0;
    const double u = (t + 1.0) * 0.5 * 2.0 * 3.14159265358979323846;
    return 0.35875 - 0.48829 * std::cos(u) + 0.14128 * std::cos(2 * u) - 0.01168 * std::cos(3 * u);
}

int HalfForFlags(int flags) {
    if (flags == 1) return 8;
    if (flags == 68) return 32;
    return 16;
}

} // namespace

struct HVRESAMPLE {
    int channels = 2;
    int half = 16;
    double ratio = 1.0; // output / input
    double step = 1.0;  // input frames per output frame
    int flags = 17;
    // The table: (kPhases + 1) rows of 2 x half taps; row r is the kernel at fraction r / kPhases.
    std::vector<float> table;
    std::vector<float> window; // input frames, interleaved
    int64_t frames = 0;        // frames in the window
    double position = 0;       // input position of the next output frame
    int primed = 0;            // frames of history before the first output

    void Build() {
        const int taps = 2 * half;
        table.assign(static_cast<size_t>(kPhases + 1) * taps, 0.0f);
        // Below unity the cut-off follows the new rate so nothing aliases; above it a small guard band keeps the
        // images out; at unity nothing moves, so the full band passes.
        const double cutoff = ratio < 1.0 ? ratio * 0.97 : ratio == 1.0 ? 1.0 : 0.97;
        for (int r = 0; r <= kPhases; ++r) {
            const double frac = static_cast<double>(r) / kPhases;
            double sum = 0;
            for (int t = 0; t < taps; ++t) {
                // Tap t weighs input frame floor(p) - half + 1 + t for an output at p = floor(p) + frac.
                const double d = (t - half + 1) - frac;
                const double w = cutoff * Sinc(cutoff * d) * Window(d / half);
                table[static_cast<size_t>(r) * taps + t] = static_cast<float>(w);
                sum += w;
            }
            // Unity gain at DC for every phase.
            if (sum != 0)
                for (int t = 0; t < taps; ++t) table[static_cast<size_t>(r) * taps + t] /= static_cast<float>(sum);
        }
    }

    void Clear() {
        window.clear();
        frames = 0;
        // The filter needs half - 1 frames before the first output position; they start silent.
        primed = half - 1;
        window.assign(static_cast<size_t>(primed) * channels, 0.0f);
        frames = primed;
        position = primed;
    }

    // Frames the window must hold for output at position p.
    int64_t NeedFor(double p) const { return static_cast<int64_t>(std::floor(p)) + half + 1; }

    void Drop() {
        // Frames below the oldest one the next output reads are no longer needed.
        const int64_t keep = static_cast<int64_t>(std::floor(position)) - half + 1;
        if (keep <= 0) return;
        const int64_t n = keep < frames ? keep : frames;
        window.erase(window.begin(), window.begin() + static_cast<ptrdiff_t>(n * channels));
        frames -= n;
        position -= static_cast<double>(n);
    }

    void Produce(float* out) const {
        const int taps = 2 * half;
        const int64_t base = static_cast<int64_t>(std::floor(position));
        const double f = (position - static_cast<double>(base)) * kPhases;
        int row = static_cast<int>(f);
        if (row >= kPhases) row = kPhases - 1;
        const float mix = static_cast<float>(f - row);
        const float* k0 = table.data() + static_cast<size_t>(row) * taps;
        const float* k1 = k0 + taps;
        const float* in = window.data() + (base - half + 1) * channels;
        for (int c = 0; c < channels; ++c) {
            float acc = 0;
            for (int t = 0; t < taps; ++t) {
                const float k = k0[t] + (k1[t] - k0[t]) * mix;
                acc += in[t * channels + c] * k;
            }
            out[c] = acc;
        }
    }
};

HRESULT HvAudio_Resample2OpenEx(HHVRESAMPLE* out, int sampleType, int channels, double ratio, int flags) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* r = new (std::nothrow) HVRESAMPLE;
    if (!r) return E_OUTOFMEMORY;
    HRESULT hr = HvAudio_Resample2ResetEx(r, sampleType, channels, ratio, flags, 1);
    if (FAILED(hr)) {
        delete r;
        return hr;
    }
    *out = r;
    return S_OK;
}

HRESULT HvAudio_Resample2ResetEx(HHVRESAMPLE r, int sampleType, int channels, double ratio, int flags, int clear) {
    if (!r) return E_POINTER;
    if (sampleType != HVSAMPLE_FLOAT32 || channels < 1 || channels > 16) return E_INVALIDARG;
    ratio = std::fabs(ratio);
    if (!(ratio > 1e-6) || ratio > 1e6) return E_INVALIDARG;
    const int half = HalfForFlags(flags);
    try {
        if (half != r->half || ratio != r->ratio || r->table.empty()) {
            r->half = half;
            r->ratio = ratio;
            r->Build();
        }
        r->channels = channels;
        r->step = 1.0 / ratio;
        r->flags = flags;
        if (clear) r->Clear();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

int64_t HvAudio_Resample2GetSrcFromDst(HHVRESAMPLE r, int64_t frames) {
    if (!r || frames <= 0) return 0;
    const double last = r->position + static_cast<double>(frames - 1) * r->step;
    const int64_t need = r->NeedFor(last) - r->frames;
    return need > 0 ? need : 0;
}

int HvAudio_Resample2GetHistory(HHVRESAMPLE r) {
    return r ? r->half - 1 : 0;
}

HRESULT HvAudio_Resample2Prime(HHVRESAMPLE r, const float* src, int frames) {
    if (!r || (!src && frames > 0)) return E_POINTER;
    // The primed frames replace the silent history, so the next output lies on the frame after them.
    try {
        r->window.clear();
        r->frames = 0;
        const int history = r->half - 1;
        const int pad = frames < history ? history - frames : 0;
        r->window.assign(static_cast<size_t>(pad) * r->channels, 0.0f);
        if (frames > 0) r->window.insert(r->window.end(), src, src + static_cast<size_t>(frames) * r->channels);
        r->frames = pad + frames;
        r->position = static_cast<double>(r->frames);
        r->Drop();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT HvAudio_Resample2Process(HHVRESAMPLE r, const float* src, int srcFrames, float* dst, int dstRoom,
                                 int* consumed, int* produced) {
    if (consumed) *consumed = 0;
    if (produced) *produced = 0;
    if (!r || (!src && srcFrames > 0) || (!dst && dstRoom > 0)) return E_POINTER;
    try {
        int used = 0, made = 0;
        // Take input only as far as the requested output needs it; the rest stays with the caller.
        const int64_t want = HvAudio_Resample2GetSrcFromDst(r, dstRoom);
        const int take = static_cast<int>(want < srcFrames ? want : srcFrames);
        if (take > 0) {
            r->window.insert(r->window.end(), src, src + static_cast<size_t>(take) * r->channels);
            r->frames += take;
            used = take;
        }
        while (made < dstRoom && r->NeedFor(r->position) <= r->frames) {
            r->Produce(dst + static_cast<size_t>(made) * r->channels);
            r->position += r->step;
            ++made;
        }
        r->Drop();
        if (consumed) *consumed = used;
        if (produced) *produced = made;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void HvAudio_Resample2Close(HHVRESAMPLE r) {
    delete r;
}
