#include "audio/engine/converter.h"

#include "hvcore/hvaudio.h"
#include "hvcore/hvfiorec.h"
#include "hvcore/hvreadif.h"
#include "media/mpool/media.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The media code opens a stream's reader on demand and keeps it in the stream record; engine threads take
// it one at a time.
SRWLOCK g_readerLock = SRWLOCK_INIT;

WAVEFORMATEX Derived(WORD tag, WORD bits, int channels, DWORD rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.wBitsPerSample = bits;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<WORD>(channels * (bits / 8));
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

int ModeChannels(int mode) {
    return mode == 1001 || mode == 1002 || mode == 1005 ? 1 : 2;
}

// ---- the head: a media stream's samples in the working sample type --------------------------------------------

class ReaderWorker final : public CHvDataConverterWorker {
public:
    ReaderWorker(IHvReadAudioStream* reader, const WAVEFORMATEX& source, int64_t length, int64_t startFrame, bool loop,
                 const WAVEFORMATEX& working)
        : reader_(reader), source_(source), length_(length), startFrame_(startFrame), loop_(loop) {
        format = working;
    }
    ~ReaderWorker() override {
        if (reader_) reader_->Release();
    }

    HRESULT Read(CHvDataConverterInstance* instance, int64_t position, uint32_t, int32_t frames, int32_t,
                 int32_t* outFrames, tHVCONVERTERBUFFER** out) override {
        const int align = format.nBlockAlign;
        auto* data = static_cast<uint8_t*>(OwnOutput(frames, out));
        *outFrames = frames;
        if (!data) return E_OUTOFMEMORY;
        int64_t p = position + startFrame_;
        int32_t done = 0;
        if (loop_ && length_ > 0) {
            p %= length_;
            if (p < 0) p += length_;
        }
        // Frames before the media are silence.
        if (p < 0) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(frames, -p));
            std::memset(data, 0, static_cast<size_t>(n) * align);
            done += n;
            p += n;
        }
        while (done < frames) {
            if (p >= length_ || !reader_) {
                std::memset(data + static_cast<size_t>(done) * align, 0, static_cast<size_t>(frames - done) * align);
                break;
            }
            if ((p < cacheStart_ || p >= cacheStart_ + cacheFrames_) && FAILED(Fill(p, frames - done))) {
                // What cannot be read is silence; the read as a whole still succeeds.
                std::memset(data + static_cast<size_t>(done) * align, 0, static_cast<size_t>(frames - done) * align);
                break;
            }
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(frames - done, cacheStart_ + cacheFrames_ - p));
            HvAudio_Copy(&format, data + static_cast<size_t>(done) * align, &source_,
                         cache_.data() + static_cast<size_t>(p - cacheStart_) * source_.nBlockAlign, n, 1.0f);
            done += n;
            p += n;
            if (loop_ && p >= length_) p = 0;
        }
        return S_OK;
    }

private:
    // Reads the media in runs much longer than a block: each read of a file is a system call, and under some
    // systems a round trip to another process, which 256 tracks a buffer would pay hundreds of times over.
    static constexpr int32_t kReadRun = 16384;

    HRESULT Fill(int64_t p, int32_t wanted) {
        cacheFrames_ = 0;
        const int64_t n = std::min<int64_t>(std::max(wanted, kReadRun), length_ - p);
        const size_t raw = static_cast<size_t>(n) * source_.nBlockAlign;
        try {
            if (cache_.size() < raw) cache_.resize(raw);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        _hvmemorytoken token{};
        HvMemoryToken_InitPlain(&token, cache_.data(), static_cast<int32_t>(raw));
        unsigned got = 0;
        const HRESULT hr = reader_->ReadSamples(p, &token, static_cast<unsigned>(n), &got);
        if (FAILED(hr) || got == 0) return FAILED(hr) ? hr : E_FAIL;
        cacheStart_ = p;
        cacheFrames_ = got;
        return S_OK;
    }

    std::vector<uint8_t> cache_;
    int64_t cacheStart_ = -1;
    int64_t cacheFrames_ = 0;
private:
    IHvReadAudioStream* reader_;
    WAVEFORMATEX source_;
    int64_t length_;
    int64_t startFrame_;
    bool loop_;
};

// ---- the rate change ----------------------------------------------------------------------------------------

class ResampleWorker final : public CHvDataConverterWorker {
public:
    ResampleWorker(const WAVEFORMATEX& input, double ratio, int quality) : ratio_(ratio) {
        format = input;
        format.nSamplesPerSec = static_cast<DWORD>(input.nSamplesPerSec * ratio);
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        flags_ = quality == 0 ? 1 : quality == 2 ? 68 : 17;
        channels_ = input.nChannels;
    }
    ~ResampleWorker() override { HvAudio_Resample2Close(handle_); }

    HRESULT Open() { return HvAudio_Resample2OpenEx(&handle_, HVSAMPLE_FLOAT32, channels_, ratio_, flags_); }

    int32_t GetBufferBytes(int64_t position, int32_t frames) override {
        const int32_t own = format.nBlockAlign * frames;
        const int32_t up = upstream ? upstream->GetBufferBytes(static_cast<int64_t>(position / ratio_),
                                                               static_cast<int32_t>(frames / ratio_) + 256)
                                    : 0;
        return std::max(own, up);
    }

    HRESULT Read(CHvDataConverterInstance* instance, int64_t position, uint32_t context, int32_t frames,
                 int32_t flags, int32_t* outFrames, tHVCONVERTERBUFFER** out) override {
        *outFrames = 0;
        auto* data = static_cast<float*>(OwnOutput(frames, out));
        if (!data || !handle_ || !upstream) return E_OUTOFMEMORY;
        // Any position but the one that follows the previous read starts the filter again there.
        if (position != next_) {
            next_ = position;
            source_ = static_cast<int64_t>(std::floor(static_cast<double>(position) / ratio_ + 0.5));
            HvAudio_Resample2ResetEx(handle_, HVSAMPLE_FLOAT32, channels_, ratio_, flags_, 1);
            const int history = HvAudio_Resample2GetHistory(handle_);
            int32_t got = 0;
            tHVCONVERTERBUFFER* in = nullptr;
            HRESULT hr = upstream->Read(instance, source_ - history, context, history, flags, &got, &in);
            if (FAILED(hr)) return hr;
            HvAudio_Resample2Prime(handle_, static_cast<const float*>(in->data), got);
        }
        int32_t made = 0;
        while (made < frames) {
            const int64_t need = HvAudio_Resample2GetSrcFromDst(handle_, frames - made);
            int32_t got = 0;
            tHVCONVERTERBUFFER* in = nullptr;
            const float* src = nullptr;
            if (need > 0) {
                HRESULT hr = upstream->Read(instance, source_, context, static_cast<int32_t>(need), flags, &got, &in);
                if (FAILED(hr)) return hr;
                src = static_cast<const float*>(in->data);
            }
            int used = 0, produced = 0;
            HvAudio_Resample2Process(handle_, src, got, data + static_cast<size_t>(made) * channels_, frames - made,
                                     &used, &produced);
            source_ += used;
            made += produced;
            if (!produced && !got) break;
        }
        if (made < frames)
            std::memset(data + static_cast<size_t>(made) * channels_, 0,
                        static_cast<size_t>(frames - made) * format.nBlockAlign);
        next_ += frames;
        *outFrames = frames;
        return S_OK;
    }

private:
    double ratio_;
    int flags_ = 17;
    int channels_ = 2;
    HHVRESAMPLE handle_ = nullptr;
    int64_t next_ = INT64_MIN;
    int64_t source_ = 0;
};

// ---- channels --------------------------------------------------------------------------------------------------

// Picks one channel or a pair out of a source with more than two.
class MultiChannelAdapter final : public CHvDataConverterWorker {
public:
    MultiChannelAdapter(const WAVEFORMATEX& input, int first, int count) : input_(input), first_(first), count_(count) {
        format = Derived(input.wFormatTag, input.wBitsPerSample, count > 0 ? count : 2, input.nSamplesPerSec);
    }
    HRESULT Read(CHvDataConverterInstance* instance, int64_t position, uint32_t context, int32_t frames, int32_t flags,
                 int32_t* outFrames, tHVCONVERTERBUFFER** out) override {
        int32_t got = 0;
        tHVCONVERTERBUFFER* in = nullptr;
        HRESULT hr = upstream->Read(instance, position, context, frames, flags, &got, &in);
        if (FAILED(hr)) return hr;
        void* data = OwnOutput(got, out);
        *outFrames = got;
        if (!data) return E_OUTOFMEMORY;
        if (count_ == 1) return HvAudio_ExtractChannel(&format, data, &input_, in->data, first_, got);
        if (count_ == 2) return HvAudio_ExtractChannelPair(&format, data, &input_, in->data, first_, got);
        std::memset(data, 0, static_cast<size_t>(got) * format.nBlockAlign);
        return S_OK;
    }

private:
    WAVEFORMATEX input_;
    int first_, count_;
};

class ChannelRemapWorker final : public CHvDataConverterWorker {
public:
    ChannelRemapWorker(const WAVEFORMATEX& input, int channels, int mode) : input_(input), mode_(mode) {
        format = Derived(input.wFormatTag, input.wBitsPerSample, channels, input.nSamplesPerSec);
    }
    HRESULT Read(CHvDataConverterInstance* instance, int64_t position, uint32_t context, int32_t frames, int32_t flags,
                 int32_t* outFrames, tHVCONVERTERBUFFER** out) override {
        int32_t got = 0;
        tHVCONVERTERBUFFER* in = nullptr;
        HRESULT hr = upstream->Read(instance, position, context, frames, flags, &got, &in);
        if (FAILED(hr)) return hr;
        *outFrames = got;
        if (format.nChannels == 1) {
            void* data = OwnOutput(got, out);
            if (!data) return E_OUTOFMEMORY;
            if (mode_ == 1005) return HvAudio_ChannelChangeAvg(&format, data, &input_, in->data, got);
            return HvAudio_ExtractChannel(&format, data, &input_, in->data, mode_ == 1001 ? 1 : 0, got);
        }
        // Stereo to stereo works on the upstream's frames in place.
        output = *in;
        *out = &output;
        switch (mode_) {
            case 1001:
                return HvAudio_CopyChannelToChannel(&format, in->data, 1, 0, got);
            case 1002:
                return HvAudio_CopyChannelToChannel(&format, in->data, 0, 1, got);
            case 1003:
                return HvAudio_MuteChannel(&format, in->data, 0, got);
            case 1004:
                return HvAudio_MuteChannel(&format, in->data, 1, got);
            case 1005:
                return HvAudio_MonoChannel(&format, in->data, got);
            case 1006:
                return HvAudio_SwapStereoChannels(&format, in->data, got);
            default:
                return S_OK;
        }
    }

private:
    WAVEFORMATEX input_;
    int mode_;
};

// Reads the window that mirrors the request around the chain's start, in reverse order.
class ReverseWorker final : public CHvDataConverterWorker {
public:
    explicit ReverseWorker(const WAVEFORMATEX& input) { format = input; }
    HRESULT Read(CHvDataConverterInstance* instance, int64_t position, uint32_t context, int32_t frames, int32_t flags,
                 int32_t* outFrames, tHVCONVERTERBUFFER** out) override {
        int32_t got = 0;
        tHVCONVERTERBUFFER* in = nullptr;
        HRESULT hr = upstream->Read(instance, -(position + frames), context, frames, flags, &got, &in);
        if (FAILED(hr)) return hr;
        void* data = OwnOutput(got, out);
        *outFrames = got;
        if (!data) return E_OUTOFMEMORY;
        return HvAudio_Reverse(&format, data, in->data, got, 1.0f);
    }
};

class MonoMapperWorker final : public CHvDataConverterWorker {
public:
    MonoMapperWorker(const WAVEFORMATEX& input, int channels) : input_(input) {
        format = Derived(input.wFormatTag, input.wBitsPerSample, channels, input.nSamplesPerSec);
    }
    HRESULT Read(CHvDataConverterInstance* instance, int64_t position, uint32_t context, int32_t frames, int32_t flags,
                 int32_t* outFrames, tHVCONVERTERBUFFER** out) override {
        int32_t got = 0;
        tHVCONVERTERBUFFER* in = nullptr;
        HRESULT hr = upstream->Read(instance, position, context, frames, flags, &got, &in);
        if (FAILED(hr)) return hr;
        void* data = OwnOutput(got, out);
        *outFrames = got;
        if (!data) return E_OUTOFMEMORY;
        return HvAudio_CopyChannelToMultiMono(data, &format, in->data, &input_, 0, got);
    }

private:
    WAVEFORMATEX input_;
};

} // namespace

// ---- instance -------------------------------------------------------------------------------------------------

void* CHvDataConverterInstance::Scratch(size_t bytes) {
    try {
        if (scratch_.size() < bytes) scratch_.resize(bytes);
    } catch (...) {
        return nullptr;
    }
    return scratch_.data();
}

HRESULT HvConverterInstance_Create(CHvDataConverterInstance** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CHvDataConverterInstance;
    return *out ? S_OK : E_OUTOFMEMORY;
}

void HvConverterInstance_Destroy(CHvDataConverterInstance** instance) {
    if (!instance) return;
    delete *instance;
    *instance = nullptr;
}

// ---- workers --------------------------------------------------------------------------------------------------

CHvDataConverterWorker::~CHvDataConverterWorker() = default;

int32_t CHvDataConverterWorker::GetBufferBytes(int64_t position, int32_t frames) {
    const int32_t own = format.nBlockAlign * frames;
    return upstream ? std::max(own, upstream->GetBufferBytes(position, frames)) : own;
}

void* CHvDataConverterWorker::Own(size_t bytes) {
    try {
        if (own_.size() < bytes) own_.resize(bytes);
    } catch (...) {
        return nullptr;
    }
    return own_.data();
}

void* CHvDataConverterWorker::OwnOutput(int32_t frames, tHVCONVERTERBUFFER** out) {
    void* data = Own(static_cast<size_t>(frames) * format.nBlockAlign);
    output = {data, -1, 0};
    *out = &output;
    return data;
}

// ---- converter ------------------------------------------------------------------------------------------------

HRESULT HvConverter_GetStreamReader(HVMEDIASTREAM* stream, IHvReadAudioStream** reader) {
    if (!reader) return E_POINTER;
    *reader = nullptr;
    if (!stream) return E_INVALIDARG;
    AcquireSRWLockExclusive(&g_readerLock);
    HRESULT hr = MediaStream_GetAudioReader(stream, reader);
    ReleaseSRWLockExclusive(&g_readerLock);
    return hr;
}

CHvReaderDataConverter::CHvReaderDataConverter() = default;

CHvReaderDataConverter::~CHvReaderDataConverter() {
    ClearChain();
}

HRESULT CHvReaderDataConverter::ClearChain() {
    if (!built_) return S_OK;
    built_ = 0;
    while (last_) {
        CHvDataConverterWorker* up = last_->upstream;
        delete last_;
        last_ = up;
    }
    setup_ = tHVCONVERTERSETUP{};
    return S_OK;
}

HRESULT CHvReaderDataConverter::BuildChain(const tHVCONVERTERSETUP* setup) {
    if (!setup) return E_POINTER;
    ClearChain();
    setup_ = *setup;
    built_ = 1;
    HVMEDIASTREAM* stream = setup_.stream;
    if (!stream) return E_INVALIDARG;
    IHvReadAudioStream* reader = nullptr;
    HRESULT hr = HvConverter_GetStreamReader(stream, &reader);
    if (FAILED(hr)) return hr;
    const WAVEFORMATEX& d = setup_.destination;
    const WAVEFORMATEX dest = Derived(d.wFormatTag, d.wBitsPerSample, d.nChannels, d.nSamplesPerSec);
    WAVEFORMATEX source = stream->waveFormat.Format;
    if (!source.nSamplesPerSec || !source.nChannels || !HvAudio_GetSampleType(&source) || !dest.nSamplesPerSec) {
        reader->Release();
        return E_INVALIDARG;
    }
    const double rate = setup_.rate != 0 ? setup_.rate : 1.0;
    double r = static_cast<double>(dest.nSamplesPerSec) / source.nSamplesPerSec / rate;
    startFrame = static_cast<int64_t>(
        std::floor(static_cast<double>(setup_.startTime + setup_.startOffsetTime) * 1e-7 * source.nSamplesPerSec + 0.5));
    WAVEFORMATEX w = Derived(dest.wFormatTag, dest.wBitsPerSample, source.nChannels, source.nSamplesPerSec);
    const bool reverse = r < 0;
    if (reverse) r = -r;
    int mode = setup_.channelMode ? setup_.channelMode : 1000;
    const bool remap = source.nChannels > 1 && mode != 1000;
    auto link = [this](CHvDataConverterWorker* worker) {
        worker->upstream = last_;
        last_ = worker;
        return worker;
    };
    // 1. The head.
    link(new (std::nothrow) ReaderWorker(reader, source, stream->sampleCount, startFrame, setup_.loop != 0, w));
    if (!last_) {
        reader->Release();
        return E_OUTOFMEMORY;
    }
    // 2. A pair or one channel out of a wider source.
    if (w.nChannels > 2) {
        const int count = setup_.channelCount == 1 || setup_.channelCount == 2 ? setup_.channelCount : 2;
        const bool inside = setup_.firstChannel >= 0 && setup_.firstChannel + count <= w.nChannels;
        auto* a = new (std::nothrow) MultiChannelAdapter(w, setup_.firstChannel, inside ? count : 0);
        if (!a) return E_OUTOFMEMORY;
        link(a);
        w = a->format;
    }
    // 3. A remap that narrows goes first, so that later stages work on fewer channels.
    const bool early = remap && ModeChannels(mode) < w.nChannels;
    if (early) {
        auto* m = new (std::nothrow) ChannelRemapWorker(w, ModeChannels(mode), mode);
        if (!m) return E_OUTOFMEMORY;
        link(m);
        w = m->format;
    }
    // 4. Backwards.
    if (reverse) {
        auto* v = new (std::nothrow) ReverseWorker(w);
        if (!v) return E_OUTOFMEMORY;
        link(v);
    }
    // 6-8. Downsampling before the in-place remap, upsampling after it.
    auto resample = [&]() -> HRESULT {
        auto* s = new (std::nothrow) ResampleWorker(w, r, setup_.resampleQuality);
        if (!s) return E_OUTOFMEMORY;
        link(s);
        w = s->format;
        return s->Open();
    };
    if (r < 1.0) hr = resample();
    if (remap && !early) {
        auto* m = new (std::nothrow) ChannelRemapWorker(w, w.nChannels, mode);
        if (!m) return E_OUTOFMEMORY;
        link(m);
    }
    if (r > 1.0) hr = resample();
    // 9. Mono to every output channel.
    if (w.nChannels == 1 && dest.nChannels > 1) {
        auto* m = new (std::nothrow) MonoMapperWorker(w, dest.nChannels);
        if (!m) return E_OUTOFMEMORY;
        link(m);
        w = m->format;
    }
    return hr;
}

HRESULT CHvReaderDataConverter::Read(CHvDataConverterInstance* instance, int64_t position, uint32_t context,
                                     int32_t frames, int32_t flags, void** data) {
    if (data) *data = nullptr;
    if (!built_ || !last_) return E_UNEXPECTED;
    if (frames <= 0) return S_OK;
    int32_t got = 0;
    tHVCONVERTERBUFFER* out = nullptr;
    HRESULT hr = last_->Read(instance, position, context, frames, flags, &got, &out);
    if (SUCCEEDED(hr) && data && out) *data = out->data;
    return hr;
}

HRESULT CHvReaderDataConverter::SetGraph(void*, void*) {
    // Chains carry no effect stage here.
    return S_FALSE;
}
