// Sample types, silence and sample-format conversion.
#include "hvcore/hvaudio.h"
#include "hvcore/hvfiorec.h"

#include <ks.h>

#include <cmath>
#include <cstring>

namespace {

const GUID kAudioSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kAudioSubtypeFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

int TypeOf(int tag, int bits) {
    if (tag == WAVE_FORMAT_PCM) {
        switch (bits) {
            case 8:
                return HVSAMPLE_UINT8;
            case 16:
                return HVSAMPLE_INT16;
            case 24:
                return HVSAMPLE_INT24;
            case 32:
                return HVSAMPLE_INT32;
            default:
                return 0;
        }
    }
    if (tag == WAVE_FORMAT_IEEE_FLOAT) return bits == 32 ? HVSAMPLE_FLOAT32 : bits == 64 ? HVSAMPLE_FLOAT64 : 0;
    return 0;
}

// One sample to a double in [-1, 1) (integers) or as stored (floats).
inline double LoadSample(int type, const uint8_t* p) {
    switch (type) {
        case HVSAMPLE_UINT8:
            return (static_cast<int>(*p) - 128) * (1.0 / 128.0);
        case HVSAMPLE_INT16: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return v * (1.0 / 32768.0);
        }
        case HVSAMPLE_INT24: {
            const uint32_t u = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
            const int32_t v = static_cast<int32_t>(u << 8) >> 8;
            return v * (1.0 / 8388608.0);
        }
        case HVSAMPLE_INT32: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return v * (1.0 / 2147483648.0);
        }
        case HVSAMPLE_FLOAT32: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        case HVSAMPLE_FLOAT64: {
            double v;
            std::memcpy(&v, p, 8);
            return v;
        }
        default:
            return 0;
    }
}

template <typename T>
T ClipRound(double v, double scale, double lo, double hi) {
    double s = std::nearbyint(v * scale);
    if (s < lo) s = lo;
    if (s > hi) s = hi;
    return static_cast<T>(s);
}

inline void StoreSample(int type, uint8_t* p, double v) {
    switch (type) {
        case HVSAMPLE_UINT8:
            *p = static_cast<uint8_t>(ClipRound<int>(v, 128.0, -128.0, 127.0) + 128);
            break;
        case HVSAMPLE_INT16: {
            int16_t s = ClipRound<int16_t>(v, 32768.0, -32768.0, 32767.0);
            std::memcpy(p, &s, 2);
            break;
        }
        case HVSAMPLE_INT24: {
            int32_t s = ClipRound<int32_t>(v, 8388608.0, -8388608.0, 8388607.0);
            p[0] = static_cast<uint8_t>(s);
            p[1] = static_cast<uint8_t>(s >> 8);
            p[2] = static_cast<uint8_t>(s >> 16);
            break;
        }
        case HVSAMPLE_INT32: {
            int32_t s = ClipRound<int32_t>(v, 2147483648.0, -2147483648.0, 2147483647.0);
            std::memcpy(p, &s, 4);
            break;
        }
        case HVSAMPLE_FLOAT32: {
            float s = static_cast<float>(v);
            std::memcpy(p, &s, 4);
            break;
        }
        case HVSAMPLE_FLOAT64:
            std::memcpy(p, &v, 8);
            break;
        default:
            break;
    }
}

} // namespace

int HvAudio_GetSampleType(const WAVEFORMATEX* format) {
    if (!format) return 0;
    int tag = format->wFormatTag;
    if (tag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
        const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format);
        if (IsEqualGUID(x->SubFormat, kAudioSubtypePcm))
            tag = WAVE_FORMAT_PCM;
        else if (IsEqualGUID(x->SubFormat, kAudioSubtypeFloat))
            tag = WAVE_FORMAT_IEEE_FLOAT;
        else
            return 0;
    }
    return TypeOf(tag, format->wBitsPerSample);
}

int HvAudio_GetSampleBytes(int sampleType) {
    switch (sampleType) {
        case HVSAMPLE_UINT8:
            return 1;
        case HVSAMPLE_INT16:
            return 2;
        case HVSAMPLE_INT24:
            return 3;
        case HVSAMPLE_INT32:
        case HVSAMPLE_FLOAT32:
            return 4;
        case HVSAMPLE_FLOAT64:
            return 8;
        default:
            return 0;
    }
}

void HvAudio_FillSilence(const WAVEFORMATEX* format, void* dst, int frames) {
    if (!format || !dst || frames <= 0) return;
    const size_t bytes = static_cast<size_t>(frames) * format->nBlockAlign;
    // Unsigned 8-bit silence is the mid value; every other format's is zero bits.
    std::memset(dst, HvAudio_GetSampleType(format) == HVSAMPLE_UINT8 ? 0x80 : 0, bytes);
}

HRESULT HvAudio_Copy(const WAVEFORMATEX* dstFormat, void* dst, const WAVEFORMATEX* srcFormat, const void* src,
                     int frames, float gain) {
    if (!dstFormat || !srcFormat || (!dst && frames > 0) || (!src && frames > 0)) return E_POINTER;
    const int dt = HvAudio_GetSampleType(dstFormat), st = HvAudio_GetSampleType(srcFormat);
    if (!dt || !st || dstFormat->nChannels != srcFormat->nChannels || dstFormat->nChannels == 0)
        return E_INVALIDARG;
    if (frames <= 0) return S_OK;
    const int channels = dstFormat->nChannels;
    const int64_t samples = static_cast<int64_t>(frames) * channels;
    if (dt == HVSAMPLE_FLOAT32 && st == HVSAMPLE_FLOAT32) {
        const float* s = static_cast<const float*>(src);
        float* d = static_cast<float*>(dst);
        if (gain == 1.0f) {
            if (d != s) std::memmove(d, s, static_cast<size_t>(samples) * 4);
        } else {
            for (int64_t i = 0; i < samples; ++i) d[i] = s[i] * gain;
        }
        return S_OK;
    }
    if (dt == HVSAMPLE_FLOAT32 && st == HVSAMPLE_INT16) {
        const int16_t* s = static_cast<const int16_t*>(src);
        float* d = static_cast<float*>(dst);
        const float k = gain * (1.0f / 32768.0f);
        // Backwards, so that a conversion in place (dst wider than src) reads before it writes.
        for (int64_t i = samples - 1; i >= 0; --i) d[i] = s[i] * k;
        return S_OK;
    }
    const int db = HvAudio_GetSampleBytes(dt), sb = HvAudio_GetSampleBytes(st);
    const auto* s = static_cast<const uint8_t*>(src);
    auto* d = static_cast<uint8_t*>(dst);
    const double g = gain;
    if (db > sb) {
        for (int64_t i = samples - 1; i >= 0; --i) StoreSample(dt, d + i * db, LoadSample(st, s + i * sb) * g);
    } else {
        for (int64_t i = 0; i < samples; ++i) StoreSample(dt, d + i * db, LoadSample(st, s + i * sb) * g);
    }
    return S_OK;
}

HRESULT HvAudio_Reverse(const WAVEFORMATEX* format, void* dst, const void* src, int frames, float gain) {
    if (!format || !dst || !src) return E_POINTER;
    const int type = HvAudio_GetSampleType(format);
    if (!type) return E_INVALIDARG;
    const int align = format->nBlockAlign;
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    uint8_t tmp[64];
    if (align > static_cast<int>(sizeof tmp)) return E_INVALIDARG;
    if (d == s) {
        for (int i = 0, j = frames - 1; i < j; ++i, --j) {
            std::memcpy(tmp, d + i * align, align);
            std::memcpy(d + i * align, d + j * align, align);
            std::memcpy(d + j * align, tmp, align);
        }
    } else {
        for (int i = 0; i < frames; ++i) std::memcpy(d + i * align, s + (frames - 1 - i) * align, align);
    }
    if (gain != 1.0f) return HvAudio_Copy(format, dst, format, dst, frames, gain);
    return S_OK;
}
