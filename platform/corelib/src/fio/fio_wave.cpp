// WAV, Broadcast WAV, RF64/BW64 and Wave64: PCM and IEEE float as stored, A-law, µ-law and IMA ADPCM decoded
// into 16-bit PCM; markers and regions from the cue, sampler-loop and associated-data chunks, INFO texts as
// summary items and the bext chunk as the Broadcast WAV description.
#include "fio_riff.h"
#include "fio_wavecodec.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace fio {
namespace {

constexpr uint64_t kMaxMetaChunk = 16 * 1024 * 1024;
constexpr uint32_t kMaxCuePoints = 100000;

class WaveMedia final : public Media {
public:
    uint64_t dataOffset = 0;
    uint64_t dataBytes = 0;
    WaveCoding coding; // kind None: the samples are delivered as stored
    HRESULT AudioExtents(int, std::vector<SampleExtent>* extents) override {
        if (coding.kind != WaveCoding::None) return HV_E_NOCODEC;
        extents->assign(1, SampleExtent{dataOffset, dataBytes, 0});
        return S_OK;
    }
    HRESULT CreateSampleSource(int stream, std::unique_ptr<SampleSource>* source) override {
        if (coding.kind == WaveCoding::None) return Media::CreateSampleSource(stream, source);
        source->reset(WaveCoding_MakeSource(coding, file, dataOffset, dataBytes));
        return *source ? S_OK : E_OUTOFMEMORY;
    }
};

// A sampler loop: the cue point it belongs to and its first and last sample (the last one plays too).
struct SamplerLoop {
    uint32_t cueId;
    uint32_t start, end;
};

struct CueText {
    std::wstring label;
    uint32_t length = 0;
};

bool IdentifyWave(const uint8_t* h, size_t n) {
    if (IsWave64(h, n)) return true;
    if (n < 12 || memcmp(h + 8, "WAVE", 4) != 0) return false;
    return !memcmp(h, "RIFF", 4) || !memcmp(h, "RF64", 4) || !memcmp(h, "BW64", 4);
}

// The loops of a sampler chunk: a 36-byte head whose word at 28 counts them, then 24 bytes each.
void ParseSampler(const std::vector<uint8_t>& b, std::vector<SamplerLoop>* loops) {
    if (b.size() < 36) return;
    const uint64_t count = std::min<uint64_t>(Le32(&b[28]), (b.size() - 36) / 24);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* l = &b[36 + 24 * i];
        if (Le32(l + 12) >= Le32(l + 8)) loops->push_back(SamplerLoop{Le32(l), Le32(l + 8), Le32(l + 12)});
    }
}

void ParseAdtl(const std::vector<uint8_t>& b, std::map<uint32_t, CueText>* texts) {
    size_t pos = 4; // after the list type
    while (pos + 8 <= b.size()) {
        const uint32_t id = Le32(&b[pos]);
        const uint64_t size = Le32(&b[pos + 4]);
        const size_t data = pos + 8;
        if (size > b.size() - data) break;
        if (id == FourCC("labl") && size >= 4) {
            (*texts)[Le32(&b[data])].label = TextFromBytes(&b[data + 4], (size_t)size - 4);
        } else if (id == FourCC("ltxt") && size >= 8) {
            (*texts)[Le32(&b[data])].length = Le32(&b[data + 4]);
        }
        pos = data + (size_t)size + (size & 1);
    }
}

void ParseInfo(const std::vector<uint8_t>& b, MetaData* meta) {
    size_t pos = 4;
    while (pos + 8 <= b.size()) {
        const uint32_t id = Le32(&b[pos]);
        const uint64_t size = Le32(&b[pos + 4]);
        const size_t data = pos + 8;
        if (size > b.size() - data) break;
        std::wstring text = TextFromBytes(&b[data], (size_t)size);
        if (!text.empty()) {
            if (id == FourCC("ICMT")) meta->AddSummary("CMNT", text);
            meta->summary.emplace_back(id, std::move(text));
        }
        pos = data + (size_t)size + (size & 1);
    }
}

HRESULT ParseWave(const std::shared_ptr<File>& f, std::shared_ptr<Media>* out) {
    uint8_t head[40] = {};
    size_t got = 0;
    if (FAILED(f->ReadSome(0, head, sizeof(head), &got)) || got < 12) return HV_E_MALFORMED;
    if (!IdentifyWave(head, got)) return HV_E_NOREADER;
    const bool wave64 = IsWave64(head, got);
    const bool rf64 = !wave64 && memcmp(head, "RIFF", 4) != 0;
    uint64_t riffSize = Le32(head + 4);

    // RF64 and BW64 keep the real sizes in the ds64 chunk that must come first.
    uint64_t ds64Data = 0;
    std::map<uint32_t, uint64_t> ds64Table;
    uint64_t start = 12;
    if (rf64) {
        uint8_t h[8];
        if (FAILED(f->ReadAt(12, h, 8)) || Le32(h) != FourCC("ds64")) return HV_E_MALFORMED;
        const uint32_t size = Le32(h + 4);
        if (size < 28 || size > 1024 * 1024) return HV_E_MALFORMED;
        std::vector<uint8_t> d(size);
        if (FAILED(f->ReadAt(20, d.data(), size))) return HV_E_MALFORMED;
        riffSize = Le64(&d[0]);
        ds64Data = Le64(&d[8]);
        const uint32_t table = Le32(&d[24]);
        for (uint32_t i = 0; i < table && 28 + 12 * (uint64_t)(i + 1) <= size; ++i)
            ds64Table[Le32(&d[28 + 12 * i])] = Le64(&d[32 + 12 * i]);
        start = 20 + size + (size & 1);
    }
    uint64_t end = 8 + riffSize;
    if (wave64) {
        // The riff header counts itself: 16 bytes of identity and 8 of size, then the 16-byte wave identity.
        end = Le64(head + 16);
        start = 40;
    }
    if (end < start || end > f->Size()) end = f->Size();

    auto media = std::make_shared<WaveMedia>();
    auto meta = std::make_shared<MetaData>();
    std::vector<uint8_t> fmt;
    bool haveData = false;
    std::vector<std::pair<uint32_t, uint32_t>> cues; // id, sample offset
    std::map<uint32_t, CueText> texts;
    std::vector<SamplerLoop> loops;
    int64_t factFrames = -1;
    HRESULT fail = S_OK;

    RiffSizeLookup lookup = [&](uint32_t id, uint64_t* size) {
        if (!rf64) return false;
        if (id == FourCC("data")) {
            *size = ds64Data;
            return true;
        }
        auto it = ds64Table.find(id);
        if (it == ds64Table.end()) return false;
        *size = it->second;
        return true;
    };
    auto visit = [&](const RiffChunk& c) {
        std::vector<uint8_t> b;
        if (c.id == FourCC("fmt ")) {
            if (!fmt.empty()) return true;
            if (c.size < 16 || c.size > 65536 || FAILED(ReadChunk(*f, c, 65536, &fmt))) {
                fail = HV_E_MALFORMED;
                return false;
            }
        } else if (c.id == FourCC("data")) {
            if (haveData) return true;
            haveData = true;
            media->dataOffset = c.data;
            media->dataBytes = c.present; // a recording cut short keeps what reached the disk
        } else if (c.id == FourCC("cue ")) {
            if (SUCCEEDED(ReadChunk(*f, c, 4 + 24ull * kMaxCuePoints, &b)) && b.size() >= 4) {
                uint64_t n = std::min<uint64_t>(Le32(&b[0]), (b.size() - 4) / 24);
                for (uint64_t i = 0; i < n; ++i)
                    cues.emplace_back(Le32(&b[4 + 24 * i]), Le32(&b[4 + 24 * i + 20]));
            }
        } else if (c.id == FourCC("LIST")) {
            if (SUCCEEDED(ReadChunk(*f, c, kMaxMetaChunk, &b)) && b.size() >= 4) {
                if (Le32(&b[0]) == FourCC("adtl")) ParseAdtl(b, &texts);
                if (Le32(&b[0]) == FourCC("INFO")) ParseInfo(b, meta.get());
            }
        } else if (c.id == FourCC("bext")) {
            if (c.size >= 602) ReadChunk(*f, c, kMaxMetaChunk, &meta->bext);
        } else if (c.id == FourCC("smpl")) {
            if (SUCCEEDED(ReadChunk(*f, c, 36 + 24ull * kMaxCuePoints, &b))) ParseSampler(b, &loops);
        } else if (c.id == FourCC("fact")) {
            if (SUCCEEDED(ReadChunk(*f, c, 64, &b)) && b.size() >= 4) factFrames = Le32(&b[0]);
        }
        return true;
    };
    HRESULT hr = wave64 ? WalkWave64(*f, start, end, visit) : WalkRiff(*f, start, end, lookup, visit);
    if (FAILED(hr)) return hr;
    if (FAILED(fail)) return fail;
    if (fmt.empty() || !haveData) return HV_E_MALFORMED;

    _hvwaveformat w;
    int64_t frames = 0;
    hr = CheckPcmFormat(fmt, &w);
    if (hr == HV_E_NOCODEC) {
        // A coding decoded here is delivered as 16-bit PCM of its rate and channels.
        hr = WaveCoding_Check(fmt, &media->coding);
        if (FAILED(hr)) return hr;
        const WaveCoding& coding = media->coding;
        hr = w.InitAsWfx(WAVE_FORMAT_PCM, coding.rate, 16, coding.channels, 0, 16);
        if (FAILED(hr)) return HV_E_MALFORMED;
        frames = WaveCoding_Frames(coding, media->dataBytes, factFrames);
        media->streamFormatNames.assign(1, coding.name);
    } else {
        if (FAILED(hr)) return hr;
        frames = (int64_t)(media->dataBytes / (uint64_t)w.nBlockAlign);
        media->dataBytes = (uint64_t)frames * (uint64_t)w.nBlockAlign;
    }
    media->streams.resize(1);
    HvFio_SetStreamFormatInfo(&media->streams[0], &w, nullptr, frames);
    media->SetDurationFromStreams();
    media->dataRate = Le32(&fmt[8]);

    const double rate = w.nSamplesPerSec;
    auto region = [&](Marker* m, int64_t first, int64_t samples) {
        int64_t endTime = 0;
        HvFio_TimeFromSamples(first + samples, rate, &endTime);
        m->region = true;
        m->length = endTime - m->position;
    };
    std::vector<bool> looped(loops.size(), false);
    for (const auto& cue : cues) {
        Marker m;
        HvFio_TimeFromSamples(cue.second, rate, &m.position);
        auto t = texts.find(cue.first);
        if (t != texts.end()) m.name = t->second.label;
        if (t != texts.end() && t->second.length > 0) {
            region(&m, cue.second, t->second.length);
        } else {
            // A cue point that a sampler loop belongs to is a region from the loop's first to its last sample.
            for (size_t i = 0; i < loops.size(); ++i)
                if (loops[i].cueId == cue.first && !looped[i]) {
                    looped[i] = true;
                    HvFio_TimeFromSamples(loops[i].start, rate, &m.position);
                    region(&m, loops[i].start, (int64_t)loops[i].end - loops[i].start + 1);
                    break;
                }
        }
        meta->markers.push_back(std::move(m));
    }
    // Loops without a cue point of their own are regions too.
    for (size_t i = 0; i < loops.size(); ++i) {
        if (looped[i]) continue;
        Marker m;
        HvFio_TimeFromSamples(loops[i].start, rate, &m.position);
        region(&m, loops[i].start, (int64_t)loops[i].end - loops[i].start + 1);
        meta->markers.push_back(std::move(m));
    }
    std::stable_sort(meta->markers.begin(), meta->markers.end(),
                     [](const Marker& a, const Marker& b) { return a.position < b.position; });
    if (meta->bext.size() >= 602) {
        const uint64_t ref = Le64(&meta->bext[338]);
        int64_t t = 0;
        if (SUCCEEDED(HvFio_TimeFromSamples((int64_t)ref, rate, &t)))
            meta->AddSummary("TCOD", std::to_wstring(t));
    }
    media->formatName = wave64                     ? L"Wave64"
                        : !memcmp(head, "RF64", 4) ? L"Wave RF64"
                        : !memcmp(head, "BW64", 4) ? L"Wave BW64"
                        : meta->bext.empty()       ? L"Wave"
                                                   : L"Broadcast Wave";
    media->meta = std::move(meta);
    *out = std::move(media);
    return S_OK;
}

} // namespace

const ReaderClassDesc g_waveClass = {CLSID_HvWaveReader, L"Wave",      L"wav;bwf;rf64;bw64;w64",
                                     HVSTREAM_AUDIO,     IdentifyWave, ParseWave};

} // namespace fio
