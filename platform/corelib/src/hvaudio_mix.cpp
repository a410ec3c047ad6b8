// Mixing with gains, channel picking and mapping, and the static stereo float kernels of the engine's mix.
#include "hvcore/hvaudio.h"
#include "hvcore/hvfiorec.h"

#include <emmintrin.h>
#include <intrin.h>

#include <cstring>

namespace {

bool IsFloat(const WAVEFORMATEX* f) {
    return HvAudio_GetSampleType(f) == HVSAMPLE_FLOAT32;
}

// Sample size and type of two formats that must agree in sample type.
bool SameType(const WAVEFORMATEX* a, const WAVEFORMATEX* b, int* bytes) {
    const int ta = HvAudio_GetSampleType(a), tb = HvAudio_GetSampleType(b);
    if (!ta || ta != tb) return false;
    *bytes = HvAudio_GetSampleBytes(ta);
    return true;
}

} // namespace

HRESULT HvAudio_Mix(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat, const void* src,
                    int frames, const float* gains) {
    if (!dstFormat || !srcFormat || !dst || !src || !gains) return E_POINTER;
    if (!IsFloat(dstFormat) || dstFormat->nChannels != srcFormat->nChannels) return E_INVALIDARG;
    const int channels = dstFormat->nChannels;
    float* d = static_cast<float*>(dst);
    if (IsFloat(srcFormat)) {
        const float* s = static_cast<const float*>(src);
        if (channels == 2) {
            LowLevel_1To1_StaticGain_Float(d, s, frames, gains, 1);
            return S_OK;
        }
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) d[i * channels + c] += s[i * channels + c] * gains[c];
        return S_OK;
    }
    // Other source types go through a float copy in small pieces.
    float tmp[1024];
    WAVEFORMATEX f = *dstFormat;
    f.cbSize = 0;
    const int step = static_cast<int>(sizeof tmp / sizeof tmp[0]) / (channels ? channels : 1);
    if (step <= 0) return E_INVALIDARG;
    const auto* s = static_cast<const uint8_t*>(src);
    for (int done = 0; done < frames; done += step) {
        const int n = frames - done < step ? frames - done : step;
        HRESULT hr = HvAudio_Copy(&f, tmp, srcFormat, s + static_cast<size_t>(done) * srcFormat->nBlockAlign, n, 1.0f);
        if (FAILED(hr)) return hr;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) d[(done + i) * channels + c] += tmp[i * channels + c] * gains[c];
    }
    return S_OK;
}

HRESULT HvAudio_MixChannels(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat,
                            const void* src, int frames, const float* gains) {
    if (!dstFormat || !srcFormat || !dst || !src || !gains) return E_POINTER;
    if (!IsFloat(dstFormat) || !IsFloat(srcFormat)) return E_INVALIDARG;
    const int dc = dstFormat->nChannels, sc = srcFormat->nChannels;
    float* d = static_cast<float*>(dst);
    const float* s = static_cast<const float*>(src);
    for (int i = 0; i < frames; ++i)
        for (int k = 0; k < sc; ++k) {
            const float v = s[i * sc + k];
            for (int c = 0; c < dc; ++c) d[i * dc + c] += v * gains[k * dc + c];
        }
    return S_OK;
}

HRESULT HvAudio_ExtractChannel(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat,
                               const void* src, int channel, int frames) {
    int bytes = 0;
    if (!dstFormat || !srcFormat || !dst || !src) return E_POINTER;
    if (!SameType(dstFormat, srcFormat, &bytes) || dstFormat->nChannels != 1 || channel < 0 ||
        channel >= srcFormat->nChannels)
        return E_INVALIDARG;
    const int sa = srcFormat->nBlockAlign;
    const auto* s = static_cast<const uint8_t*>(src) + channel * bytes;
    auto* d = static_cast<uint8_t*>(dst);
    // Forwards: the destination is narrower, so a conversion in place never overtakes its source.
    for (int i = 0; i < frames; ++i) std::memmove(d + i * bytes, s + static_cast<size_t>(i) * sa, bytes);
    return S_OK;
}

HRESULT HvAudio_ExtractChannelPair(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat,
                                   const void* src, int first, int frames) {
    int bytes = 0;
    if (!dstFormat || !srcFormat || !dst || !src) return E_POINTER;
    if (!SameType(dstFormat, srcFormat, &bytes) || dstFormat->nChannels != 2 || first < 0 ||
        first + 2 > srcFormat->nChannels)
        return E_INVALIDARG;
    const int sa = srcFormat->nBlockAlign;
    const auto* s = static_cast<const uint8_t*>(src) + first * bytes;
    auto* d = static_cast<uint8_t*>(dst);
    for (int i = 0; i < frames; ++i) std::memmove(d + i * 2 * bytes, s + static_cast<size_t>(i) * sa, 2 * bytes);
    return S_OK;
}

HRESULT HvAudio_CopyChannelToMultiMono(void* dst, const WAVEFORMATEX* dstFormat, const void* src,
                                       const WAVEFORMATEX* srcFormat, int channel, int frames) {
    int bytes = 0;
    if (!dstFormat || !srcFormat || !dst || !src) return E_POINTER;
    if (!SameType(dstFormat, srcFormat, &bytes) || channel < 0 || channel >= srcFormat->nChannels)
        return E_INVALIDARG;
    const int dc = dstFormat->nChannels, sa = srcFormat->nBlockAlign, da = dstFormat->nBlockAlign;
    const auto* s = static_cast<const uint8_t*>(src) + channel * bytes;
    auto* d = static_cast<uint8_t*>(dst);
    uint8_t sample[8];
    // Backwards, so that widening in place reads each source frame before it is overwritten.
    for (int i = frames - 1; i >= 0; --i) {
        std::memcpy(sample, s + static_cast<size_t>(i) * sa, bytes);
        for (int c = 0; c < dc; ++c) std::memcpy(d + static_cast<size_t>(i) * da + c * bytes, sample, bytes);
    }
    return S_OK;
}

HRESULT HvAudio_CopyChannelToChannel(const WAVEFORMATEX* format, void* data, int from, int to, int frames) {
    if (!format || !data) return E_POINTER;
    const int bytes = HvAudio_GetSampleBytes(HvAudio_GetSampleType(format));
    if (!bytes || from < 0 || to < 0 || from >= format->nChannels || to >= format->nChannels) return E_INVALIDARG;
    auto* d = static_cast<uint8_t*>(data);
    const int a = format->nBlockAlign;
    for (int i = 0; i < frames; ++i) std::memcpy(d + i * a + to * bytes, d + i * a + from * bytes, bytes);
    return S_OK;
}

HRESULT HvAudio_MuteChannel(const WAVEFORMATEX* format, void* data, int channel, int frames) {
    if (!format || !data) return E_POINTER;
    const int type = HvAudio_GetSampleType(format);
    const int bytes = HvAudio_GetSampleBytes(type);
    if (!bytes || channel < 0 || channel >= format->nChannels) return E_INVALIDARG;
    auto* d = static_cast<uint8_t*>(data);
    const int a = format->nBlockAlign;
    for (int i = 0; i < frames; ++i) std::memset(d + i * a + channel * bytes, type == HVSAMPLE_UINT8 ? 0x80 : 0, bytes);
    return S_OK;
}

HRESULT HvAudio_MonoChannel(const WAVEFORMATEX* format, void* data, int frames) {
    if (!format || !data) return E_POINTER;
    if (!IsFloat(format) || format->nChannels != 2) {
        // Integer formats: through float, one frame at a time.
        if (!HvAudio_GetSampleType(format) || format->nChannels != 2) return E_INVALIDARG;
        WAVEFORMATEX f = *format;
        f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        f.wBitsPerSample = 32;
        f.nBlockAlign = 8;
        f.nAvgBytesPerSec = f.nSamplesPerSec * 8;
        f.cbSize = 0;
        auto* d = static_cast<uint8_t*>(data);
        for (int i = 0; i < frames; ++i) {
            float v[2];
            HvAudio_Copy(&f, v, format, d + i * format->nBlockAlign, 1, 1.0f);
            v[0] = v[1] = (v[0] + v[1]) * 0.5f;
            HvAudio_Copy(format, d + i * format->nBlockAlign, &f, v, 1, 1.0f);
        }
        return S_OK;
    }
    float* d = static_cast<float*>(data);
    for (int i = 0; i < frames; ++i) d[2 * i] = d[2 * i + 1] = (d[2 * i] + d[2 * i + 1]) * 0.5f;
    return S_OK;
}

HRESULT HvAudio_SwapStereoChannels(const WAVEFORMATEX* format, void* data, int frames) {
    if (!format || !data) return E_POINTER;
    const int bytes = HvAudio_GetSampleBytes(HvAudio_GetSampleType(format));
    if (!bytes || format->nChannels != 2) return E_INVALIDARG;
    auto* d = static_cast<uint8_t*>(data);
    uint8_t t[8];
    for (int i = 0; i < frames; ++i) {
        uint8_t* f = d + i * 2 * bytes;
        std::memcpy(t, f, bytes);
        std::memmove(f, f + bytes, bytes);
        std::memcpy(f + bytes, t, bytes);
    }
    return S_OK;
}

HRESULT HvAudio_ChannelChangeAvg(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat,
                                 const void* src, int frames) {
    if (!dstFormat || !srcFormat || !dst || !src) return E_POINTER;
    if (!IsFloat(dstFormat) || !IsFloat(srcFormat) || dstFormat->nChannels != 1 || srcFormat->nChannels != 2)
        return E_INVALIDARG;
    const float* s = static_cast<const float*>(src);
    float* d = static_cast<float*>(dst);
    for (int i = 0; i < frames; ++i) d[i] = (s[2 * i] + s[2 * i + 1]) * 0.5f;
    return S_OK;
}

void LowLevel_1To1_StaticGain_Float(float* dst, const float* src, int frames, const float* gains, int accumulate) {
    if (!dst || !src || !gains || frames <= 0) return;
    const __m128 g = _mm_setr_ps(gains[0], gains[1], gains[0], gains[1]);
    int i = 0;
    // Two frames per step; unaligned loads since blocks start anywhere in a ring buffer.
    if (accumulate) {
        for (; i + 4 <= frames; i += 4) {
            __m128 a = _mm_mul_ps(_mm_loadu_ps(src + 2 * i), g);
            __m128 b = _mm_mul_ps(_mm_loadu_ps(src + 2 * i + 4), g);
            _mm_storeu_ps(dst + 2 * i, _mm_add_ps(_mm_loadu_ps(dst + 2 * i), a));
            _mm_storeu_ps(dst + 2 * i + 4, _mm_add_ps(_mm_loadu_ps(dst + 2 * i + 4), b));
        }
        for (; i < frames; ++i) {
            dst[2 * i] += src[2 * i] * gains[0];
            dst[2 * i + 1] += src[2 * i + 1] * gains[1];
        }
    } else {
        for (; i + 4 <= frames; i += 4) {
            __m128 a = _mm_mul_ps(_mm_loadu_ps(src + 2 * i), g);
            __m128 b = _mm_mul_ps(_mm_loadu_ps(src + 2 * i + 4), g);
            _mm_storeu_ps(dst + 2 * i, a);
            _mm_storeu_ps(dst + 2 * i + 4, b);
        }
        for (; i < frames; ++i) {
            dst[2 * i] = src[2 * i] * gains[0];
            dst[2 * i + 1] = src[2 * i + 1] * gains[1];
        }
    }
}

void LowLevel_1To1_StaticPan_Float(float* dst, const float* src, int frames, const tHVENGINE_PAN2STEREO* m,
                                   int accumulate) {
    if (!dst || !src || !m || frames <= 0) return;
    // Per frame: out0 = l m00 + r m10, out1 = r m11 + l m01, each product rounded to float and summed in float.
    const __m128 straight = _mm_setr_ps(m->in0ToOut0, m->in1ToOut1, m->in0ToOut0, m->in1ToOut1);
    const __m128 cross = _mm_setr_ps(m->in1ToOut0, m->in0ToOut1, m->in1ToOut0, m->in0ToOut1);
    int i = 0;
    for (; i + 2 <= frames; i += 2) {
        const __m128 s = _mm_loadu_ps(src + 2 * i);
        const __m128 swapped = _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1));
        __m128 v = _mm_add_ps(_mm_mul_ps(s, straight), _mm_mul_ps(swapped, cross));
        if (accumulate) v = _mm_add_ps(_mm_loadu_ps(dst + 2 * i), v);
        _mm_storeu_ps(dst + 2 * i, v);
    }
    for (; i < frames; ++i) {
        const float l = src[2 * i], r = src[2 * i + 1];
        const float o0 = l * m->in0ToOut0 + r * m->in1ToOut0;
        const float o1 = r * m->in1ToOut1 + l * m->in0ToOut1;
        if (accumulate) {
            dst[2 * i] += o0;
            dst[2 * i + 1] += o1;
        } else {
            dst[2 * i] = o0;
            dst[2 * i + 1] = o1;
        }
    }
}

uint32_t HvGetCPUSupport(int which) {
    if (which != 0) return 0;
    int regs[4] = {};
    __cpuid(regs, 1);
    return (regs[3] & (1 << 26)) ? 0x40u : 0u;
}

int HvGetProcessorCount(void) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}
