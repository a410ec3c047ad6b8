#include "fio_riff.h"

#include <algorithm>
#include <cstring>

namespace fio {

HRESULT WalkRiff(const File& file, uint64_t begin, uint64_t end, const RiffSizeLookup& lookup,
                 const std::function<bool(const RiffChunk&)>& visit) {
    if (end > file.Size()) end = file.Size();
    uint64_t pos = begin;
    for (int count = 0; pos + 8 <= end; ++count) {
        if (count > 1000000) return HV_E_MALFORMED;
        uint8_t h[8];
        HRESULT hr = file.ReadAt(pos, h, 8);
        if (FAILED(hr)) return hr;
        RiffChunk c{};
        c.id = Le32(h);
        c.header = pos;
        c.data = pos + 8;
        c.size = Le32(h + 4);
        if (c.size == 0xFFFFFFFFu && lookup && !lookup(c.id, &c.size)) return HV_E_MALFORMED;
        c.present = c.data + c.size <= file.Size() ? c.size : file.Size() - c.data;
        c.next = c.data + c.size + (c.size & 1);
        if (!visit(c)) break;
        if (c.next <= pos) break;
        pos = c.next;
    }
    return S_OK;
}

namespace {

// The GUID tails of Wave64 chunk identities: the "riff" and "list" family, and the wave family.
const uint8_t kRiffTail[12] = {0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
const uint8_t kListTail[12] = {0x2F, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
const uint8_t kWaveTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

} // namespace

bool IsWave64(const uint8_t* h, size_t n) {
    return n >= 40 && !memcmp(h, "riff", 4) && !memcmp(h + 4, kRiffTail, 12) && !memcmp(h + 24, "wave", 4) &&
           !memcmp(h + 28, kWaveTail, 12);
}

HRESULT WalkWave64(const File& file, uint64_t begin, uint64_t end,
                   const std::function<bool(const RiffChunk&)>& visit) {
    if (end > file.Size()) end = file.Size();
    uint64_t pos = begin;
    for (int count = 0; pos + 24 <= end; ++count) {
        if (count > 1000000) return HV_E_MALFORMED;
        uint8_t h[24];
        HRESULT hr = file.ReadAt(pos, h, 24);
        if (FAILED(hr)) return hr;
        const uint64_t total = Le64(h + 16);
        if (total < 24) return HV_E_MALFORMED;
        RiffChunk c{};
        const bool family = !memcmp(h + 4, kWaveTail, 12) || !memcmp(h + 4, kListTail, 12);
        c.id = family ? Le32(h) : 0;
        c.header = pos;
        c.data = pos + 24;
        c.size = total - 24;
        c.present = c.data + c.size <= file.Size() ? c.size : file.Size() - c.data;
        c.next = pos + ((total + 7) & ~uint64_t{7});
        if (c.next < pos) return HV_E_MALFORMED;
        if (!visit(c)) break;
        pos = c.next;
    }
    return S_OK;
}

HRESULT ReadChunk(const File& file, const RiffChunk& c, uint64_t limit, std::vector<uint8_t>* out) {
    if (c.size > limit || c.present < c.size) return HV_E_MALFORMED;
    out->resize((size_t)c.size);
    return c.size ? file.ReadAt(c.data, out->data(), (size_t)c.size) : S_OK;
}

// A format the stream can deliver as stored, or the reason it cannot.
HRESULT CheckPcmFormat(const std::vector<uint8_t>& fmt, _hvwaveformat* w) {
    if (fmt.size() < 16) return HV_E_MALFORMED;
    WAVEFORMATEXTENSIBLE x{};
    memcpy(&x, fmt.data(), std::min(fmt.size(), sizeof(x)));
    if (fmt.size() < 18) x.Format.cbSize = 0;
    if (x.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && (fmt.size() < 40 || x.Format.cbSize < 22))
        return HV_E_MALFORMED;
    if (x.Format.wFormatTag != WAVE_FORMAT_EXTENSIBLE) x.Format.cbSize = 0;
    const int channels = x.Format.nChannels;
    if (channels < 1 || channels > 256 || x.Format.nSamplesPerSec < 1 || x.Format.nSamplesPerSec > 10000000 ||
        x.Format.nBlockAlign == 0)
        return HV_E_MALFORMED;
    HRESULT hr = w->Init(32, &x.Format);
    if (FAILED(hr)) return HV_E_MALFORMED;
    if (w->IsCompressed()) return HV_E_NOCODEC;
    if (x.Format.nBlockAlign % channels != 0 || w->wBitsPerSample / 8 * channels != w->nBlockAlign)
        return HV_E_MALFORMED;
    // Without the extensible form the declared width must fill its container: 20 bits in 3 bytes, not 16.
    if (x.Format.wFormatTag != WAVE_FORMAT_EXTENSIBLE &&
        (x.Format.wBitsPerSample + 7) / 8 * 8 != w->wBitsPerSample)
        return HV_E_MALFORMED;
    return S_OK;
}

} // namespace fio
