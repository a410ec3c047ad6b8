// Coded wave data decoded here into 16-bit PCM: G.711 A-law and µ-law, and IMA ADPCM in the blocks that wave
// files keep it in (a header of predictor and step index per channel, then 4-bit codes in runs of eight per
// channel). The decoders are the formats' own definitions, so that samples match every other reader's.
#include "fio_wavecodec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fio {
namespace {

int16_t ALawSample(uint8_t code) {
    code ^= 0x55;
    const int exponent = (code >> 4) & 7;
    int magnitude = (code & 0x0F) << 4;
    magnitude += exponent ? 0x108 : 8;
    if (exponent > 1) magnitude <<= exponent - 1;
    return static_cast<int16_t>(code & 0x80 ? magnitude : -magnitude);
}

int16_t MuLawSample(uint8_t code) {
    code = static_cast<uint8_t>(~code);
    const int exponent = (code >> 4) & 7;
    const int magnitude = ((((code & 0x0F) << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>(code & 0x80 ? -magnitude : magnitude);
}

struct G711Table {
    int16_t values[256];
    explicit G711Table(bool alaw) {
        for (int i = 0; i < 256; ++i) values[i] = alaw ? ALawSample(uint8_t(i)) : MuLawSample(uint8_t(i));
    }
};

class G711Samples final : public SampleSource {
public:
    G711Samples(std::shared_ptr<File> file, uint64_t offset, int channels, bool alaw)
        : file_(std::move(file)), offset_(offset), channels_(channels), alaw_(alaw) {}
    HRESULT Read(int64_t position, uint8_t* dst, uint32_t frames) override {
        static const G711Table alawTable(true), mulawTable(false);
        const int16_t* table = alaw_ ? alawTable.values : mulawTable.values;
        const size_t codes = static_cast<size_t>(frames) * channels_;
        codes_.resize(codes);
        HRESULT hr = file_->ReadAt(offset_ + static_cast<uint64_t>(position) * channels_, codes_.data(), codes);
        if (FAILED(hr)) return hr;
        auto* out = reinterpret_cast<int16_t*>(dst);
        for (size_t i = 0; i < codes; ++i) out[i] = table[codes_[i]];
        return S_OK;
    }

private:
    std::shared_ptr<File> file_;
    uint64_t offset_;
    int channels_;
    bool alaw_;
    std::vector<uint8_t> codes_;
};

const int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int kImaIndexStep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaChannel {
    int predictor;
    int index;
    int16_t Expand(int code) {
        // The difference in full precision, (magnitude + 1/2) steps of a quarter: the short form that adds
        // shifted steps loses their low bits and drifts from what encoders meant.
        const int step = kImaSteps[index];
        const int diff = ((2 * (code & 7) + 1) * step) >> 3;
        predictor += code & 8 ? -diff : diff;
        predictor = std::clamp(predictor, -32768, 32767);
        index = std::clamp(index + kImaIndexStep[code], 0, 88);
        return static_cast<int16_t>(predictor);
    }
};

class ImaSamples final : public SampleSource {
public:
    ImaSamples(std::shared_ptr<File> file, uint64_t offset, uint64_t bytes, int channels, int blockAlign,
               int samplesPerBlock)
        : file_(std::move(file)), offset_(offset), bytes_(bytes), channels_(channels), blockAlign_(blockAlign),
          samplesPerBlock_(samplesPerBlock) {}

    HRESULT Read(int64_t position, uint8_t* dst, uint32_t frames) override {
        auto* out = reinterpret_cast<int16_t*>(dst);
        while (frames) {
            const int64_t block = position / samplesPerBlock_;
            if (block != decoded_) {
                HRESULT hr = DecodeBlock(block);
                if (FAILED(hr)) return hr;
            }
            const int64_t within = position - block * samplesPerBlock_;
            const int64_t available = static_cast<int64_t>(pcm_.size()) / channels_ - within;
            if (available <= 0) return HV_E_READ; // past what the data holds
            const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(frames, available));
            std::memcpy(out, pcm_.data() + within * channels_, static_cast<size_t>(n) * channels_ * 2);
            out += static_cast<size_t>(n) * channels_;
            position += n;
            frames -= n;
        }
        return S_OK;
    }

private:
    // Decodes one block (the last may be cut short) into pcm_, frames interleaved.
    HRESULT DecodeBlock(int64_t block) {
        decoded_ = -1;
        const uint64_t at = static_cast<uint64_t>(block) * blockAlign_;
        if (at >= bytes_) return HV_E_READ;
        const size_t size = static_cast<size_t>(std::min<uint64_t>(blockAlign_, bytes_ - at));
        if (size < static_cast<size_t>(4 * channels_)) return HV_E_READ;
        raw_.resize(size);
        HRESULT hr = file_->ReadAt(offset_ + at, raw_.data(), size);
        if (FAILED(hr)) return hr;
        const int frames = ImaAdpcm_FramesInBlock(static_cast<int>(size), channels_);
        pcm_.assign(static_cast<size_t>(frames) * channels_, 0);
        ImaChannel state[kImaMaxChannels];
        for (int c = 0; c < channels_; ++c) {
            const uint8_t* h = &raw_[static_cast<size_t>(4 * c)];
            state[c].predictor = static_cast<int16_t>(h[0] | h[1] << 8);
            state[c].index = h[2];
            if (state[c].index > 88) return HV_E_MALFORMED;
            pcm_[c] = static_cast<int16_t>(state[c].predictor);
        }
        // After the headers, per channel in turn: four bytes of eight codes, low nibble first.
        const uint8_t* codes = raw_.data() + 4 * channels_;
        for (int group = 0; group * 8 + 1 < frames; ++group)
            for (int c = 0; c < channels_; ++c) {
                const uint8_t* word = codes + (static_cast<size_t>(group) * channels_ + c) * 4;
                for (int k = 0; k < 8 && group * 8 + k + 1 < frames; ++k) {
                    const int code = k & 1 ? word[k / 2] >> 4 : word[k / 2] & 0x0F;
                    pcm_[static_cast<size_t>(group * 8 + k + 1) * channels_ + c] = state[c].Expand(code);
                }
            }
        decoded_ = block;
        return S_OK;
    }

    std::shared_ptr<File> file_;
    uint64_t offset_, bytes_;
    int channels_, blockAlign_, samplesPerBlock_;
    int64_t decoded_ = -1;
    std::vector<uint8_t> raw_;
    std::vector<int16_t> pcm_;
};

} // namespace

int ImaAdpcm_FramesInBlock(int bytes, int channels) {
    if (channels < 1 || bytes < 4 * channels) return 0;
    // The header sample, then eight frames per four bytes of every channel.
    return (bytes - 4 * channels) / (4 * channels) * 8 + 1;
}

HRESULT WaveCoding_Check(const std::vector<uint8_t>& fmt, WaveCoding* coding) {
    if (fmt.size() < 16) return HV_E_MALFORMED;
    const uint16_t tag = Le16(&fmt[0]);
    const int channels = Le16(&fmt[2]);
    const uint32_t rate = Le32(&fmt[4]);
    const int blockAlign = Le16(&fmt[12]);
    const int bits = Le16(&fmt[14]);
    if (channels < 1 || channels > 256 || rate < 1 || rate > 10000000 || blockAlign < 1) return HV_E_MALFORMED;
    *coding = WaveCoding{};
    coding->channels = channels;
    coding->rate = static_cast<int>(rate);
    coding->blockAlign = blockAlign;
    switch (tag) {
        case WAVE_FORMAT_ALAW:
        case WAVE_FORMAT_MULAW:
            if (bits != 8 || blockAlign != channels) return HV_E_MALFORMED;
            coding->kind = tag == WAVE_FORMAT_ALAW ? WaveCoding::ALaw : WaveCoding::MuLaw;
            coding->name = tag == WAVE_FORMAT_ALAW ? L"A-law" : L"µ-law";
            coding->samplesPerBlock = 1;
            return S_OK;
        case WAVE_FORMAT_IMA_ADPCM: {
            if (channels > kImaMaxChannels || bits != 4 || blockAlign % (4 * channels) != 0) return HV_E_MALFORMED;
            const int full = ImaAdpcm_FramesInBlock(blockAlign, channels);
            // The count of frames per block the file states must be the one its blocks hold.
            if (fmt.size() >= 20 && Le16(&fmt[16]) >= 2 && Le16(&fmt[18]) != full) return HV_E_MALFORMED;
            if (full < 1) return HV_E_MALFORMED;
            coding->kind = WaveCoding::ImaAdpcm;
            coding->name = L"IMA ADPCM";
            coding->samplesPerBlock = full;
            return S_OK;
        }
        default:
            return HV_E_NOCODEC;
    }
}

int64_t WaveCoding_Frames(const WaveCoding& coding, uint64_t dataBytes, int64_t factFrames) {
    int64_t frames = 0;
    if (coding.kind == WaveCoding::ImaAdpcm) {
        const uint64_t blocks = dataBytes / static_cast<uint64_t>(coding.blockAlign);
        const int rest = static_cast<int>(dataBytes % static_cast<uint64_t>(coding.blockAlign));
        frames = static_cast<int64_t>(blocks) * coding.samplesPerBlock + ImaAdpcm_FramesInBlock(rest, coding.channels);
    } else {
        frames = static_cast<int64_t>(dataBytes / static_cast<uint64_t>(coding.channels));
    }
    // The fact chunk tells where the last block's real samples end; never beyond what the data holds.
    return factFrames >= 0 ? std::min(frames, factFrames) : frames;
}

SampleSource* WaveCoding_MakeSource(const WaveCoding& coding, std::shared_ptr<File> file, uint64_t offset,
                                    uint64_t bytes) {
    if (coding.kind == WaveCoding::ImaAdpcm)
        return new (std::nothrow)
            ImaSamples(std::move(file), offset, bytes, coding.channels, coding.blockAlign, coding.samplesPerBlock);
    return new (std::nothrow) G711Samples(std::move(file), offset, coding.channels, coding.kind == WaveCoding::ALaw);
}

} // namespace fio
