// The AVI writer: uncompressed 24-bit RGB video and PCM audio, interleaved frame by frame, with an index.
#include "fio_render_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace fio {

namespace {

#pragma pack(push, 1)
struct AviMainHeader {
    uint32_t microSecPerFrame, maxBytesPerSec, paddingGranularity, flags, totalFrames, initialFrames, streams,
        suggestedBufferSize, width, height, reserved[4];
};
struct AviStreamHeader {
    char type[4], handler[4];
    uint32_t flags;
    uint16_t priority, language;
    uint32_t initialFrames, scale, rate, start, length, suggestedBufferSize, quality, sampleSize;
    int16_t frame[4];
};
struct AviIndexEntry {
    char id[4];
    uint32_t flags, offset, size;
};
#pragma pack(pop)
static_assert(sizeof(AviMainHeader) == 56 && sizeof(AviStreamHeader) == 56 && sizeof(AviIndexEntry) == 16);

constexpr uint32_t kHasIndex = 0x10, kIsInterleaved = 0x100, kKeyFrame = 0x10;

// Frames per second as rate / scale: NTSC rates exactly, whole rates as themselves, others to a microsecond.
void RateAndScale(double fps, uint32_t* rate, uint32_t* scale) {
    const double ntsc = fps * 1001.0 / 1000.0;
    if (std::fabs(ntsc - std::round(ntsc)) < 1e-6 && std::fabs(fps - std::round(fps)) > 1e-6) {
        *rate = uint32_t(std::lround(ntsc * 1000.0));
        *scale = 1001;
    } else if (std::fabs(fps - std::round(fps)) < 1e-9) {
        *rate = uint32_t(std::lround(fps));
        *scale = 1;
    } else {
        *rate = uint32_t(std::lround(fps * 1000000.0));
        *scale = 1000000;
    }
}

// The chunk of a list or the file, whose size is patched when it ends.
struct OpenChunk {
    uint64_t sizeAt = 0;
};

HRESULT BeginList(OutFile* f, const char* kind, const char* type, OpenChunk* c) {
    const uint32_t zero = 0;
    HRESULT hr = f->Write(kind, 4);
    c->sizeAt = f->Position();
    if (SUCCEEDED(hr)) hr = f->Write(&zero, 4);
    if (SUCCEEDED(hr)) hr = f->Write(type, 4);
    return hr;
}

HRESULT EndList(OutFile* f, const OpenChunk& c) {
    const uint64_t size = f->Position() - c.sizeAt - 4;
    if (size > 0xFFFFFFFFull) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    const uint32_t s = uint32_t(size);
    return f->WriteAt(c.sizeAt, &s, 4);
}

HRESULT WriteChunk(OutFile* f, const char* id, const void* data, uint32_t bytes) {
    HRESULT hr = f->Write(id, 4);
    if (SUCCEEDED(hr)) hr = f->Write(&bytes, 4);
    if (SUCCEEDED(hr) && bytes) hr = f->Write(data, bytes);
    if (SUCCEEDED(hr) && (bytes & 1)) {
        const uint8_t zero = 0;
        hr = f->Write(&zero, 1);
    }
    return hr;
}

class AviWriter final : public RenderWriter {
public:
    using RenderWriter::RenderWriter;

protected:
    HRESULT Write(IHvProgress* progress) override {
        if (video_.empty() && audio_.empty()) return HV_E_NODATA;
        FramePull frames;
        AudioPull audio;
        const WAVEFORMATEXTENSIBLE wfx = AudioFormat();
        HRESULT hr = S_OK;
        const bool hasVideo = !video_.empty(), hasAudio = !audio_.empty();
        if (hasVideo) hr = frames.Open(video_[0]);
        if (SUCCEEDED(hr) && hasAudio) hr = audio.Open(audio_[0], wfx.Format);
        if (FAILED(hr)) return hr;

        const int width = frames.Width(), height = frames.Height();
        const LONG rowBytes = (width * 3 + 3) & ~3;
        const uint32_t frameBytes = uint32_t(rowBytes) * uint32_t(height);
        const int64_t frameCount = hasVideo ? frames.Frames() : 0;
        const int64_t samples = hasAudio ? audio.Length() : 0;
        const uint64_t estimate = uint64_t(frameCount) * (frameBytes + 24) + uint64_t(samples) * wfx.Format.nBlockAlign +
                                  uint64_t(frameCount + samples / 1024 + 16) * 24 + 4096;
        if (estimate > 0xFFFFFFFFull) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
        uint32_t rate = 1, scale = 1;
        if (hasVideo) RateAndScale(frames.Rate(), &rate, &scale);

        OutFile file;
        hr = file.Create(path_);
        if (FAILED(hr)) return hr;
        OpenChunk riff, hdrl, movi;
        hr = BeginList(&file, "RIFF", "AVI ", &riff);
        if (SUCCEEDED(hr)) hr = BeginList(&file, "LIST", "hdrl", &hdrl);
        AviMainHeader main{};
        main.microSecPerFrame = hasVideo ? uint32_t(std::lround(1e6 * scale / rate)) : 0;
        main.maxBytesPerSec = hasVideo ? uint32_t(std::min<double>(0xFFFFFFFF, double(frameBytes) * rate / scale)) : 0;
        main.flags = kHasIndex | kIsInterleaved;
        main.totalFrames = uint32_t(frameCount);
        main.streams = (hasVideo ? 1 : 0) + (hasAudio ? 1 : 0);
        main.suggestedBufferSize = frameBytes + 8;
        main.width = uint32_t(width);
        main.height = uint32_t(height);
        if (SUCCEEDED(hr)) hr = WriteChunk(&file, "avih", &main, sizeof(main));
        if (SUCCEEDED(hr) && hasVideo) {
            OpenChunk strl;
            hr = BeginList(&file, "LIST", "strl", &strl);
            AviStreamHeader sh{};
            std::memcpy(sh.type, "vids", 4);
            std::memcpy(sh.handler, "DIB ", 4);
            sh.scale = scale;
            sh.rate = rate;
            sh.length = uint32_t(frameCount);
            sh.suggestedBufferSize = frameBytes;
            sh.quality = 0xFFFFFFFF;
            sh.frame[2] = int16_t(width);
            sh.frame[3] = int16_t(height);
            BITMAPINFOHEADER bih{};
            bih.biSize = sizeof(bih);
            bih.biWidth = width;
            bih.biHeight = height;
            bih.biPlanes = 1;
            bih.biBitCount = 24;
            bih.biSizeImage = frameBytes;
            if (SUCCEEDED(hr)) hr = WriteChunk(&file, "strh", &sh, sizeof(sh));
            if (SUCCEEDED(hr)) hr = WriteChunk(&file, "strf", &bih, sizeof(bih));
            if (SUCCEEDED(hr)) hr = EndList(&file, strl);
        }
        if (SUCCEEDED(hr) && hasAudio) {
            OpenChunk strl;
            hr = BeginList(&file, "LIST", "strl", &strl);
            AviStreamHeader sh{};
            std::memcpy(sh.type, "auds", 4);
            sh.scale = wfx.Format.nBlockAlign;
            sh.rate = wfx.Format.nAvgBytesPerSec;
            sh.length = uint32_t(samples);
            sh.suggestedBufferSize = wfx.Format.nAvgBytesPerSec;
            sh.quality = 0xFFFFFFFF;
            sh.sampleSize = wfx.Format.nBlockAlign;
            if (SUCCEEDED(hr)) hr = WriteChunk(&file, "strh", &sh, sizeof(sh));
            if (SUCCEEDED(hr))
                hr = WriteChunk(&file, "strf", &wfx, uint32_t(sizeof(WAVEFORMATEX) + wfx.Format.cbSize));
            if (SUCCEEDED(hr)) hr = EndList(&file, strl);
        }
        if (SUCCEEDED(hr)) hr = EndList(&file, hdrl);
        if (SUCCEEDED(hr)) hr = BeginList(&file, "LIST", "movi", &movi);
        const uint64_t moviStart = movi.sizeAt + 4; // offsets of the index count from the list type

        std::vector<AviIndexEntry> index;
        std::vector<uint8_t> picture, sound;
        try {
            picture.resize(frameBytes);
            index.reserve(size_t(frameCount) * 2 + 16);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        const char* videoId = "00db";
        const char* audioId = hasVideo ? "01wb" : "00wb";
        auto addIndex = [&](const char* id, uint64_t at, uint32_t bytes) {
            AviIndexEntry e{};
            std::memcpy(e.id, id, 4);
            e.flags = kKeyFrame;
            e.offset = uint32_t(at - moviStart);
            e.size = bytes;
            index.push_back(e);
        };
        int64_t soundAt = 0;
        // Writes the audio up to a sample position.
        auto writeAudioTo = [&](int64_t end) -> HRESULT {
            end = std::min(end, samples);
            while (soundAt < end) {
                const unsigned want = unsigned(std::min<int64_t>(end - soundAt, 1 << 16));
                try {
                    sound.resize(size_t(want) * wfx.Format.nBlockAlign);
                } catch (const std::bad_alloc&) {
                    return E_OUTOFMEMORY;
                }
                unsigned got = 0;
                HRESULT r = audio.Read(soundAt, sound.data(), want, &got);
                if (FAILED(r)) return r;
                if (got == 0) {
                    std::memset(sound.data(), 0, sound.size());
                    got = want;
                }
                const uint32_t bytes = got * wfx.Format.nBlockAlign;
                addIndex(audioId, file.Position(), bytes);
                r = WriteChunk(&file, audioId, sound.data(), bytes);
                if (FAILED(r)) return r;
                soundAt += got;
            }
            return S_OK;
        };
        if (progress) progress->SetRange(hasVideo ? frameCount : samples);
        for (int64_t n = 0; SUCCEEDED(hr) && n < frameCount; ++n) {
            const uint8_t* bits = nullptr;
            LONG stride = 0;
            hr = frames.Get(n, &bits, &stride);
            if (SUCCEEDED(hr)) BgraToBgr(bits, stride, width, height, picture.data(), rowBytes);
            frames.Release();
            if (SUCCEEDED(hr)) {
                addIndex(videoId, file.Position(), frameBytes);
                hr = WriteChunk(&file, videoId, picture.data(), frameBytes);
            }
            if (SUCCEEDED(hr) && hasAudio) {
                const int64_t end = int64_t(std::llround(double(n + 1) * scale / rate * wfx.Format.nSamplesPerSec));
                hr = writeAudioTo(n + 1 == frameCount ? samples : end);
            }
            if (SUCCEEDED(hr) && progress) hr = progress->SetPosition(n + 1);
        }
        // Audio beyond the last frame, or the whole audio of a file without video.
        for (int64_t step = std::max<int64_t>(wfx.Format.nSamplesPerSec / 2, 1); SUCCEEDED(hr) && soundAt < samples;) {
            hr = writeAudioTo(soundAt + step);
            if (SUCCEEDED(hr) && progress && !hasVideo) hr = progress->SetPosition(soundAt);
        }
        if (SUCCEEDED(hr)) hr = EndList(&file, movi);
        if (SUCCEEDED(hr))
            hr = WriteChunk(&file, "idx1", index.data(), uint32_t(index.size() * sizeof(AviIndexEntry)));
        if (SUCCEEDED(hr)) hr = EndList(&file, riff);
        const HRESULT closed = file.Finish(SUCCEEDED(hr));
        if (SUCCEEDED(hr)) hr = closed;
        if (SUCCEEDED(hr)) written_ = path_;
        return hr;
    }
};

} // namespace

HRESULT CreateAviWriter(const tagHVTEMPLATExV2& templ, IHvRenderFile** out) {
    *out = new (std::nothrow) AviWriter(templ);
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace fio
