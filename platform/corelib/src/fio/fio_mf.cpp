// Compressed media (MP4, MOV, MKV, MPEG program streams, MP3, FLAC, DV and MJPEG AVI) through the Media
// Foundation source reader. Video is decoded to NV12 and converted to bottom-up BGRA here; audio is decoded
// to 32-bit float. Each stream object keeps its own source reader, so streams never disturb one another.
//
// Timestamps are not trusted as frame numbers: some containers start video late (an ignored edit list), DV
// comes as two pictures per frame, and program streams seek late. Frames are matched by time from the first
// sample's timestamp, and seeks back off until they land before the wanted frame.
#include "fio_internal.h"
#include "fio_mp3info.h"

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fio {
namespace {

constexpr int64_t kSecond = 10000000;

// Media Foundation is started once for the process and never shut down while it runs. Shutting it down
// whenever the last call of the moment returns tore the platform's work queues down under source readers
// that streams still held, and under the asynchronous shutdown of released readers, whose media sources
// finish on the platform's threads after Release returns: under load that crashed in those threads.
HRESULT g_mfStatus = E_FAIL;
INIT_ONCE g_mfOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK StartMf(PINIT_ONCE, PVOID, PVOID*) {
    // The multithreaded apartment stays too, so that no caller's CoUninitialize ends it under the readers.
    CO_MTA_USAGE_COOKIE cookie = nullptr;
    CoIncrementMTAUsage(&cookie);
    g_mfStatus = MFStartup(MF_VERSION, MFSTARTUP_LITE);
    return TRUE;
}

// COM for the calling thread for the length of a call (the platform itself stays started).
class MfScope {
public:
    MfScope() : com_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {
        InitOnceExecuteOnce(&g_mfOnce, StartMf, nullptr, nullptr);
    }
    ~MfScope() {
        if (SUCCEEDED(com_)) CoUninitialize();
    }
    HRESULT Status() const { return g_mfStatus; }

private:
    HRESULT com_;
};

HRESULT CreateReader(const std::wstring& path, Ref<IMFSourceReader>* reader) {
    return MFCreateSourceReaderFromURL(path.c_str(), nullptr, reader->Out());
}

HRESULT SetVideoOutput(IMFSourceReader* r, DWORD stream);
HRESULT SetAudioOutput(IMFSourceReader* r, DWORD stream, UINT32 rate, UINT32 channels);

struct MfStream {
    DWORD mfIndex;
    bool video;
    UINT32 width, height; // video
    double fps;
    UINT32 rate, channels; // audio
    int64_t origin;        // timestamp of the first sample
    int64_t skip;          // decoded samples before the audio (an MP3 encoder's and decoder's delay)
};

HRESULT SelectOnly(IMFSourceReader* r, DWORD stream);

// A reader of one stream positioned at the very start. Seeking to 0 is not the same: some sources then drop
// the first coded frame, so the start is reached by opening again.
HRESULT OpenStreamReader(const std::wstring& path, const MfStream& s, Ref<IMFSourceReader>* reader) {
    HRESULT hr = CreateReader(path, reader);
    if (SUCCEEDED(hr)) hr = SelectOnly(reader->Get(), s.mfIndex);
    if (SUCCEEDED(hr))
        hr = s.video ? SetVideoOutput(reader->Get(), s.mfIndex)
                     : SetAudioOutput(reader->Get(), s.mfIndex, s.rate, s.channels);
    if (FAILED(hr)) reader->Reset();
    return hr;
}

HRESULT Seek(IMFSourceReader* r, int64_t time) {
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = VT_I8;
    v.hVal.QuadPart = time < 0 ? 0 : time;
    HRESULT hr = r->SetCurrentPosition(GUID_NULL, v);
    PropVariantClear(&v);
    return hr;
}

HRESULT SelectOnly(IMFSourceReader* r, DWORD stream) {
    HRESULT hr = r->SetStreamSelection((DWORD)MF_SOURCE_READER_ALL_STREAMS, FALSE);
    if (SUCCEEDED(hr)) hr = r->SetStreamSelection(stream, TRUE);
    return hr;
}

HRESULT SetVideoOutput(IMFSourceReader* r, DWORD stream) {
    Ref<IMFMediaType> t;
    HRESULT hr = MFCreateMediaType(t.Out());
    if (SUCCEEDED(hr)) hr = t->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
    if (SUCCEEDED(hr)) hr = t->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_NV12);
    if (SUCCEEDED(hr)) hr = r->SetCurrentMediaType(stream, nullptr, t.Get());
    return hr;
}

HRESULT SetAudioOutput(IMFSourceReader* r, DWORD stream, UINT32 rate, UINT32 channels) {
    Ref<IMFMediaType> t;
    HRESULT hr = MFCreateMediaType(t.Out());
    if (SUCCEEDED(hr)) hr = t->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(hr)) hr = t->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_Float);
    if (SUCCEEDED(hr)) hr = t->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, rate);
    if (SUCCEEDED(hr)) hr = t->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, channels);
    if (SUCCEEDED(hr)) hr = t->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 32);
    if (SUCCEEDED(hr)) hr = t->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, channels * 4);
    if (SUCCEEDED(hr)) hr = t->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, rate * channels * 4);
    if (SUCCEEDED(hr)) hr = r->SetCurrentMediaType(stream, nullptr, t.Get());
    return hr;
}

// The next sample of the selected stream; S_FALSE at the end.
HRESULT NextSample(IMFSourceReader* r, DWORD stream, Ref<IMFSample>* sample, int64_t* time) {
    for (int empty = 0; empty < 1000; ++empty) {
        DWORD index = 0, flags = 0;
        LONGLONG ts = 0;
        HRESULT hr = r->ReadSample(stream, 0, &index, &flags, &ts, sample->Out());
        if (FAILED(hr)) return hr;
        if (flags & MF_SOURCE_READERF_ERROR) return HV_E_READ;
        if (*sample) {
            *time = ts;
            return S_OK;
        }
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) return S_FALSE;
    }
    return HV_E_READ;
}

bool IsDvFourCC(uint32_t f) {
    f |= 0x20202020; // lower case
    return f == FourCC("dvsd") || f == FourCC("dv25") || f == FourCC("dv50") || f == FourCC("dvh1") ||
           f == FourCC("dvsl") || f == FourCC("dvhd") || f == FourCC("cdvc") || f == FourCC("cdvh");
}

// DV in AVI or as a raw DIF file. The source reader may report DV already decoded, so the container says it.
bool IsDvFile(const File& f, const uint8_t* head, size_t n) {
    std::wstring ext = f.Path().substr(f.Path().find_last_of(L'.') + 1);
    if (ext == L"dv" || ext == L"DV" || ext == L"dif" || ext == L"DIF") return true;
    if (n < 12 || memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "AVI ", 4) != 0) return false;
    for (size_t i = 12; i + 8 + 20 <= n; ++i)
        if (!memcmp(head + i, "strh", 4) && !memcmp(head + i + 8, "vids", 4))
            return IsDvFourCC(Le32(head + i + 12));
    return false;
}

// NV12 (top row first) to bottom-up BGRA in studio range, BT.709 for HD and BT.601 below.
void Nv12ToBgra(const uint8_t* y, const uint8_t* uv, int stride, int w, int h, uint8_t* dst) {
    const bool hd = h >= 720;
    const int rv = hd ? 459 : 409, gu = hd ? 55 : 100, gv = hd ? 136 : 208, bu = hd ? 541 : 516;
    for (int r = 0; r < h; ++r) {
        const uint8_t* yr = y + (size_t)r * stride;
        const uint8_t* cr = uv + (size_t)(r / 2) * stride;
        uint8_t* d = dst + (size_t)(h - 1 - r) * w * 4;
        for (int x = 0; x < w; ++x, d += 4) {
            const int c = 298 * (yr[x] - 16), u = cr[x & ~1] - 128, v = cr[(x & ~1) + 1] - 128;
            d[0] = ClampByte((c + bu * u + 128) >> 8);
            d[1] = ClampByte((c - gu * u - gv * v + 128) >> 8);
            d[2] = ClampByte((c + rv * v + 128) >> 8);
            d[3] = 255;
        }
    }
}

class MfFrames final : public FrameSource {
public:
    MfFrames(std::wstring path, const MfStream& s, int64_t frames)
        : path_(std::move(path)), s_(s), frames_(frames) {}
    ~MfFrames() {
        MfScope scope;
        held_.Reset();
        pending_.Reset();
        reader_.Reset();
    }
    HRESULT ReadFrame(int64_t frame, uint8_t* dst, int bytes) override {
        if (bytes < (int)(s_.width * s_.height * 4)) return E_INVALIDARG;
        MfScope scope;
        if (FAILED(scope.Status())) return scope.Status();
        if (!reader_) {
            HRESULT hr = OpenStreamReader(path_, s_, &reader_);
            if (FAILED(hr)) return hr;
        }
        HRESULT hr = Position(frame);
        if (FAILED(hr)) return hr;
        return Convert(held_.Get(), dst);
    }

private:
    int64_t FrameOf(int64_t ts) const {
        return (int64_t)std::floor((double)(ts - s_.origin) * s_.fps / kSecond + 0.05);
    }
    // Leaves held_ on the sample that shows the frame: the last one that starts at or before it.
    HRESULT Position(int64_t frame) {
        if (!held_ || frame < heldK_ || frame > heldK_ + 30) {
            HRESULT hr = SeekBefore(frame);
            if (FAILED(hr)) return hr;
        }
        while (heldK_ < frame) {
            Ref<IMFSample> next;
            int64_t k = 0;
            if (pending_) {
                next = pending_;
                k = pendingK_;
                pending_.Reset();
            } else {
                int64_t ts = 0;
                HRESULT hr = NextSample(reader_.Get(), s_.mfIndex, &next, &ts);
                if (FAILED(hr)) return hr;
                if (hr == S_FALSE) break; // past the last picture: the last one stays
                k = FrameOf(ts);
            }
            if (k > frame) { // a gap: the held picture is still on screen
                pending_ = next;
                pendingK_ = k;
                break;
            }
            held_ = next;
            heldK_ = k;
        }
        return S_OK;
    }
    // Seeks so that held_ is a sample at or before the frame, or the first sample of the stream.
    HRESULT SeekBefore(int64_t frame) {
        held_.Reset();
        pending_.Reset();
        int64_t target = 0;
        HvFio_TimeFromFrames(frame, s_.fps, &target);
        target += s_.origin;
        for (int64_t back = 0;; back = back ? back * 3 : kSecond / 2) {
            const int64_t at = frame == 0 ? 0 : std::max<int64_t>(0, target - back);
            HRESULT hr = at == 0 ? OpenStreamReader(path_, s_, &reader_) : Seek(reader_.Get(), at);
            if (FAILED(hr)) return hr;
            Ref<IMFSample> first;
            int64_t ts = 0;
            hr = NextSample(reader_.Get(), s_.mfIndex, &first, &ts);
            if (FAILED(hr)) return hr;
            if (hr == S_FALSE) {
                if (at == 0) return HV_E_READ;
                continue;
            }
            if (FrameOf(ts) <= frame || at == 0) {
                held_ = first;
                heldK_ = FrameOf(ts);
                return S_OK;
            }
        }
    }
    HRESULT Convert(IMFSample* sample, uint8_t* dst) {
        Ref<IMFMediaBuffer> buf;
        HRESULT hr = sample->ConvertToContiguousBuffer(buf.Out());
        if (FAILED(hr)) return hr;
        BYTE* p = nullptr;
        DWORD len = 0;
        hr = buf->Lock(&p, nullptr, &len);
        if (FAILED(hr)) return hr;
        const int w = (int)s_.width, h = (int)s_.height;
        int stride = w;
        Ref<IMFMediaType> type;
        if (SUCCEEDED(reader_->GetCurrentMediaType(s_.mfIndex, type.Out()))) {
            UINT32 st = 0;
            if (SUCCEEDED(type->GetUINT32(MF_MT_DEFAULT_STRIDE, &st)) && (int)st >= w) stride = (int)st;
        }
        // The luma plane may be padded below the picture (1088 lines for 1080).
        const uint64_t planeRows = stride ? (uint64_t)len * 2 / 3 / (uint64_t)stride : 0;
        if (planeRows < (uint64_t)h ||
            (uint64_t)stride * planeRows + (uint64_t)stride * ((h + 1) / 2) > len) {
            buf->Unlock();
            return HV_E_READ;
        }
        Nv12ToBgra(p, p + (size_t)stride * planeRows, stride, w, h, dst);
        buf->Unlock();
        return S_OK;
    }

    std::wstring path_;
    MfStream s_;
    int64_t frames_;
    Ref<IMFSourceReader> reader_;
    Ref<IMFSample> held_, pending_;
    int64_t heldK_ = -1, pendingK_ = -1;
};

class MfSamples final : public SampleSource {
public:
    MfSamples(std::wstring path, const MfStream& s) : path_(std::move(path)), s_(s) {}
    ~MfSamples() {
        MfScope scope;
        reader_.Reset();
    }
    HRESULT Read(int64_t position, uint8_t* dst, uint32_t frames) override {
        MfScope scope;
        if (FAILED(scope.Status())) return scope.Status();
        const size_t align = (size_t)s_.channels * 4;
        if (!reader_) {
            HRESULT hr = OpenStreamReader(path_, s_, &reader_);
            if (FAILED(hr)) return hr;
            bufStart_ = bufFrames_ = 0;
            decoded_ = false;
        }
        position += s_.skip;
        bool sought = false; // this read sought: from there it decodes on
        while (frames) {
            if (position >= bufStart_ && position < bufStart_ + (int64_t)bufFrames_) {
                const uint32_t n = (uint32_t)std::min<int64_t>(frames, bufStart_ + bufFrames_ - position);
                memcpy(dst, buf_.data() + (size_t)(position - bufStart_) * align, n * align);
                dst += n * align;
                position += n;
                frames -= n;
                sought = false;
                continue;
            }
            // Close ahead of what was decoded, or anywhere ahead once a seek landed before it: decode on.
            // A seek may fall back far (to the start of a damaged file); decoding on from there ends at the
            // end of what can be decoded, where seeking again would land on the same place for ever.
            const bool ahead =
                decoded_ && position >= next_ && (sought || position - next_ < (int64_t)s_.rate * 2);
            if (!ahead && sought) return HV_E_READ; // a seek that does not reach the position
            HRESULT hr = ahead ? Decode() : SeekTo(position);
            if (!ahead) sought = hr == S_OK;
            if (FAILED(hr)) return hr;
            // The decoder ran out before the stream's length: the rest cannot be read, and is not made up.
            if (hr == S_FALSE) return HV_E_READ;
        }
        return S_OK;
    }

private:
    // Decodes the next sample into the buffer: it follows the previous one, or after a seek its time says
    // where it is.
    HRESULT Decode() {
        Ref<IMFSample> sample;
        int64_t ts = 0;
        HRESULT hr = NextSample(reader_.Get(), s_.mfIndex, &sample, &ts);
        if (hr != S_OK) return hr;
        Ref<IMFMediaBuffer> mb;
        hr = sample->ConvertToContiguousBuffer(mb.Out());
        if (FAILED(hr)) return hr;
        BYTE* p = nullptr;
        DWORD len = 0;
        hr = mb->Lock(&p, nullptr, &len);
        if (FAILED(hr)) return hr;
        const size_t align = (size_t)s_.channels * 4;
        buf_.assign(p, p + (len / align) * align);
        mb->Unlock();
        bufStart_ = decoded_ ? next_ : HvFio_SamplesFromTime(ts - s_.origin, s_.rate);
        bufFrames_ = buf_.size() / align;
        next_ = bufStart_ + (int64_t)bufFrames_;
        decoded_ = true;
        return S_OK;
    }
    HRESULT SeekTo(int64_t position) {
        int64_t target = 0;
        HvFio_TimeFromSamples(position, s_.rate, &target);
        target += s_.origin;
        // Start a little early: a decoder needs the frame before to rebuild the first samples exactly.
        for (int64_t back = kSecond / 4;; back *= 3) {
            const int64_t at = position == 0 ? 0 : std::max<int64_t>(0, target - back);
            HRESULT hr = at == 0 ? OpenStreamReader(path_, s_, &reader_) : Seek(reader_.Get(), at);
            if (FAILED(hr)) return hr;
            decoded_ = false;
            hr = Decode();
            if (hr == S_OK && at > 0) {
                // The first buffer after a seek is cut at the seek point and its time is rounded: position
                // by the whole buffer after it.
                decoded_ = false;
                hr = Decode();
            }
            if (FAILED(hr)) return hr;
            if (hr == S_FALSE && at == 0) return S_FALSE;
            if (hr == S_OK && bufStart_ > position && at == 0) {
                // Nothing comes earlier than this: take it as the start of the stream.
                bufStart_ = 0;
                next_ = (int64_t)bufFrames_;
            }
            if (hr == S_OK && bufStart_ <= position) return S_OK;
        }
    }

    std::wstring path_;
    MfStream s_;
    Ref<IMFSourceReader> reader_;
    std::vector<uint8_t> buf_;
    int64_t bufStart_ = 0, next_ = 0;
    bool decoded_ = false;
    size_t bufFrames_ = 0;
};

class MfMedia final : public Media {
public:
    std::vector<MfStream> mf;
    HRESULT CreateFrameSource(int stream, std::unique_ptr<FrameSource>* source) override {
        source->reset(new (std::nothrow)
                          MfFrames(file->Path(), mf[(size_t)stream], streams[(size_t)stream].llLength));
        return *source ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT CreateSampleSource(int stream, std::unique_ptr<SampleSource>* source) override {
        source->reset(new (std::nothrow) MfSamples(file->Path(), mf[(size_t)stream]));
        return *source ? S_OK : E_OUTOFMEMORY;
    }
};

bool IdentifyMf(const uint8_t* h, size_t n) {
    if (n >= 12 && !memcmp(h + 4, "ftyp", 4)) return true; // MP4, MOV
    if (n >= 8 && (!memcmp(h + 4, "moov", 4) || !memcmp(h + 4, "mdat", 4))) return true;
    if (n >= 4 && h[0] == 0x1A && h[1] == 0x45 && h[2] == 0xDF && h[3] == 0xA3) return true; // Matroska
    if (n >= 4 && h[0] == 0 && h[1] == 0 && h[2] == 1 && h[3] == 0xBA) return true;          // MPEG PS
    if (n >= 4 && !memcmp(h, "fLaC", 4)) return true;
    if (n >= 3 && !memcmp(h, "ID3", 3)) return true;
    if (n >= 2 && h[0] == 0xFF && (h[1] & 0xE6) == 0xE2) return true; // MPEG audio frame
    return false;
}

// The time of a stream's first sample, read by a reader of its own (a shared one may have read ahead).
HRESULT StreamOrigin(const std::wstring& path, MfStream* s) {
    Ref<IMFSourceReader> r;
    HRESULT hr = OpenStreamReader(path, *s, &r);
    if (FAILED(hr)) return hr;
    Ref<IMFSample> first;
    hr = NextSample(r.Get(), s->mfIndex, &first, &s->origin);
    if (hr == S_FALSE) s->origin = 0;
    return FAILED(hr) ? hr : S_OK;
}

// Where a stream's decoded audio really ends, in samples from its origin, decoding from a time on (0: from
// the start): the file's duration may be that of another stream or of the container, and a decoder may
// deliver less than either.
HRESULT AudioStreamEnd(const std::wstring& path, const MfStream& s, int64_t at, int64_t* end) {
    Ref<IMFSourceReader> r;
    HRESULT hr = OpenStreamReader(path, s, &r);
    if (FAILED(hr)) return hr;
    const bool sought = at > 0;
    if (sought && FAILED(Seek(r.Get(), at))) return HV_E_READ;
    // From the start every sample is counted; after a seek the first buffer is cut at the seek point and its
    // time rounded, so counting starts at the time of the buffer after it, as reads after a seek do.
    int64_t next = sought ? -1 : 0;
    for (int buffers = 0;; ++buffers) {
        Ref<IMFSample> sample;
        int64_t ts = 0;
        hr = NextSample(r.Get(), s.mfIndex, &sample, &ts);
        if (FAILED(hr)) return hr;
        if (hr == S_FALSE) break;
        Ref<IMFMediaBuffer> mb;
        DWORD len = 0;
        if (FAILED(sample->ConvertToContiguousBuffer(mb.Out())) || FAILED(mb->GetCurrentLength(&len)))
            return HV_E_READ;
        if (sought && buffers == 0) continue;
        if (next < 0) next = HvFio_SamplesFromTime(ts - s.origin, s.rate);
        next += len / (s.channels * 4);
    }
    if (next <= 0) return S_FALSE; // nothing decodes there
    *end = next;
    return S_OK;
}

// The samples of an audio stream that decode, from its origin: the last seconds are decoded; when nothing
// decodes there (a file cut short), all that does, from the start. 0 when nothing decodes.
int64_t DecodedEnd(const std::wstring& path, const MfStream& s, int64_t duration) {
    int64_t end = 0;
    const int64_t tail = duration - 2 * kSecond + s.origin;
    if (tail > kSecond && AudioStreamEnd(path, s, tail, &end) == S_OK) return end;
    if (AudioStreamEnd(path, s, 0, &end) == S_OK) return end;
    return 0;
}

// The length of an audio stream in samples, and the samples to skip at its start.
int64_t AudioLength(const File& f, const uint8_t* head, size_t n, int64_t duration, MfStream* s) {
    const int64_t decoded = DecodedEnd(f.Path(), *s, duration);
    const bool mpegAudio =
        (n >= 3 && !memcmp(head, "ID3", 3)) || (n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
    Mp3Gapless g;
    if (decoded > 0 && mpegAudio && ReadMp3Gapless(f, &g) && g.hasDelay) {
        // Some platform parsers trim the delay and padding themselves (for some encoders' tags): then no
        // more than the audio decodes. Otherwise the encoder's and the decoder's delay come first and the
        // encoder's padding last.
        const int64_t audio = g.frames * g.frameSamples - g.delay - g.padding;
        if (decoded > audio) {
            s->skip = std::min<int64_t>(g.delay + kMp3DecoderDelay, decoded);
            return std::min(audio, decoded - s->skip);
        }
    }
    return decoded;
}

const wchar_t* ContainerName(const uint8_t* h, size_t n, bool dv) {
    if (dv) return L"DV";
    if (n >= 12 && !memcmp(h + 4, "ftyp", 4)) return !memcmp(h + 8, "qt  ", 4) ? L"QuickTime" : L"MPEG-4";
    if (n >= 8 && (!memcmp(h + 4, "moov", 4) || !memcmp(h + 4, "mdat", 4))) return L"QuickTime";
    if (n >= 4 && h[0] == 0x1A && h[1] == 0x45 && h[2] == 0xDF && h[3] == 0xA3) return L"Matroska";
    if (n >= 4 && h[0] == 0 && h[1] == 0 && h[2] == 1 && h[3] == 0xBA) return L"MPEG-2 Program Stream";
    if (n >= 4 && !memcmp(h, "fLaC", 4)) return L"FLAC";
    if (n >= 12 && !memcmp(h, "RIFF", 4) && !memcmp(h + 8, "AVI ", 4)) return L"Video for Windows";
    if ((n >= 3 && !memcmp(h, "ID3", 3)) || (n >= 2 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0))
        return L"MPEG Audio";
    return L"Compressed Media";
}

bool IsIsoMedia(const uint8_t* h, size_t n) {
    return n >= 8 && (!memcmp(h + 4, "ftyp", 4) || !memcmp(h + 4, "moov", 4) || !memcmp(h + 4, "mdat", 4));
}

// The top-level boxes of an MPEG-4 or QuickTime file must lie inside the file and include the movie box. The
// platform's parser can wait forever for the rest of a cut file, so such files are refused before it sees
// them.
HRESULT CheckIsoBoxes(const File& f) {
    const uint64_t size = f.Size();
    uint64_t at = 0;
    bool movie = false;
    for (int boxes = 0; at < size; ++boxes) {
        if (boxes > 100000) return HV_E_MALFORMED;
        uint8_t h[16];
        size_t got = 0;
        if (FAILED(f.ReadSome(at, h, sizeof h, &got)) || got < 8) return HV_E_MALFORMED;
        uint64_t box = Be32(h);
        if (box == 1) {
            if (got < 16) return HV_E_MALFORMED;
            box = 0;
            for (int i = 8; i < 16; ++i) box = box << 8 | h[i];
        } else if (box == 0) {
            box = size - at; // the last box runs to the end of the file
        }
        if (box < 8 || box > size - at) return HV_E_MALFORMED;
        if (!memcmp(h + 4, "moov", 4)) movie = true;
        at += box;
    }
    return movie ? S_OK : HV_E_MALFORMED;
}

HRESULT ParseMf(const std::shared_ptr<File>& f, std::shared_ptr<Media>* out) {
    {
        uint8_t head[16];
        size_t got = 0;
        if (FAILED(f->ReadSome(0, head, sizeof head, &got))) return HV_E_READ;
        if (IsIsoMedia(head, got) && FAILED(CheckIsoBoxes(*f))) return HV_E_MALFORMED;
    }
    MfScope scope;
    if (FAILED(scope.Status())) return HV_E_NOREADER;
    Ref<IMFSourceReader> r;
    HRESULT hr = CreateReader(f->Path(), &r);
    if (hr == MF_E_UNSUPPORTED_BYTESTREAM_TYPE || hr == MF_E_UNSUPPORTED_FORMAT || hr == E_NOTIMPL)
        return HV_E_NOREADER;
    if (FAILED(hr)) return HV_E_MALFORMED;
    int64_t duration = 0;
    PROPVARIANT v;
    PropVariantInit(&v);
    if (SUCCEEDED(r->GetPresentationAttribute((DWORD)MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &v)) &&
        v.vt == VT_UI8)
        duration = (int64_t)v.uhVal.QuadPart;
    PropVariantClear(&v);

    uint8_t head[4096];
    size_t got = 0;
    if (FAILED(f->ReadSome(0, head, sizeof(head), &got))) return HV_E_READ;
    const bool dv = IsDvFile(*f, head, got);
    // Program streams report the time from the first to the last picture: one frame short.
    const bool programStream = got >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0xBA;

    auto media = std::make_shared<MfMedia>();
    bool undecodable = false;
    for (DWORD i = 0; i < 64; ++i) {
        Ref<IMFMediaType> native;
        hr = r->GetNativeMediaType(i, 0, native.Out());
        if (hr == MF_E_INVALIDSTREAMNUMBER) break;
        if (FAILED(hr)) continue;
        GUID major{}, subtype{};
        native->GetMajorType(&major);
        native->GetGUID(MF_MT_SUBTYPE, &subtype);
        MfStream s{};
        s.mfIndex = i;
        _HVFILESTREAMFORMATINFOv2 rec{};
        if (IsEqualGUID(major, MFMediaType_Video)) {
            UINT32 num = 0, den = 0, pn = 1, pd = 1;
            MFGetAttributeSize(native.Get(), MF_MT_FRAME_SIZE, &s.width, &s.height);
            MFGetAttributeRatio(native.Get(), MF_MT_FRAME_RATE, &num, &den);
            MFGetAttributeRatio(native.Get(), MF_MT_PIXEL_ASPECT_RATIO, &pn, &pd);
            const UINT32 interlace = MFGetAttributeUINT32(native.Get(), MF_MT_INTERLACE_MODE, 2);
            if (FAILED(SelectOnly(r.Get(), i)) || FAILED(SetVideoOutput(r.Get(), i))) {
                undecodable = true;
                continue;
            }
            Ref<IMFMediaType> current;
            if (SUCCEEDED(r->GetCurrentMediaType(i, current.Out())))
                MFGetAttributeSize(current.Get(), MF_MT_FRAME_SIZE, &s.width, &s.height);
            if (s.width == 0 || s.height == 0 || s.width > 16384 || s.height > 16384) return HV_E_MALFORMED;
            s.fps = num && den ? (double)num / den : 0;
            if (dv && s.fps > 31) s.fps /= 2; // DV comes as two pictures per frame
            if (!(s.fps > 0 && s.fps < 1000)) return HV_E_MALFORMED;
            s.video = true;
            if (FAILED(StreamOrigin(f->Path(), &s))) return HV_E_MALFORMED;
            BITMAPINFOHEADER bih{sizeof(bih), (LONG)s.width, (LONG)s.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            tHVVIDEOEXTENSION vex;
            const int order = interlace == MFVideoInterlace_FieldInterleavedUpperFirst ||
                                      interlace == MFVideoInterlace_FieldSingleUpper
                                  ? 1
                              : interlace == MFVideoInterlace_FieldInterleavedLowerFirst ||
                                      interlace == MFVideoInterlace_FieldSingleLower
                                  ? 2
                                  : 0;
            HvFio_InitVideoExtension(&vex, s.fps, order, pn && pd ? (double)pn / pd : 1.0);
            vex.Alpha.eType = 2;
            const int64_t frames = HvFio_FramesFromTime(duration, s.fps) + (programStream ? 1 : 0);
            HvFio_SetStreamFormatInfo(&rec, &bih, &vex, std::max<int64_t>(1, frames));
        } else if (IsEqualGUID(major, MFMediaType_Audio)) {
            s.rate = MFGetAttributeUINT32(native.Get(), MF_MT_AUDIO_SAMPLES_PER_SECOND, 0);
            s.channels = MFGetAttributeUINT32(native.Get(), MF_MT_AUDIO_NUM_CHANNELS, 0);
            if (s.rate == 0 || s.rate > 10000000 || s.channels == 0 || s.channels > 256)
                return HV_E_MALFORMED;
            if (FAILED(SelectOnly(r.Get(), i)) || FAILED(SetAudioOutput(r.Get(), i, s.rate, s.channels))) {
                undecodable = true;
                continue;
            }
            if (FAILED(StreamOrigin(f->Path(), &s))) return HV_E_MALFORMED;
            const int64_t length = AudioLength(*f, head, got, duration, &s);
            if (length <= 0) { // nothing of it decodes
                undecodable = true;
                continue;
            }
            _hvwaveformat w;
            w.InitAsWfx(WAVE_FORMAT_IEEE_FLOAT, (int)s.rate, 32, (int)s.channels, 0, 0);
            HvFio_SetStreamFormatInfo(&rec, &w, nullptr, length);
        } else {
            continue;
        }
        media->mf.push_back(s);
        media->streams.push_back(rec);
    }
    if (media->streams.empty()) return undecodable ? HV_E_NOCODEC : HV_E_MALFORMED;
    media->SetDurationFromStreams();
    if (duration > 0) media->dataRate = (int64_t)((double)f->Size() * kSecond / duration + 0.5);
    media->formatName = ContainerName(head, got, dv);
    media->meta = std::make_shared<MetaData>();
    *out = std::move(media);
    return S_OK;
}

} // namespace

const ReaderClassDesc g_mfClass = {
    {0x6C1E93A4, 0x0D52, 0x4B7F, {0x8A, 0x19, 0x00, 0xAA, 0x00, 0x6B, 0xA2, 0xBA}},
    L"Compressed Media",
    L"mp4;m4v;m4a;mov;mkv;mka;webm;mpg;mpeg;m2p;vob;mp3;flac;avi;dv",
    HVSTREAM_AUDIO | HVSTREAM_VIDEO,
    IdentifyMf,
    ParseMf};

} // namespace fio
