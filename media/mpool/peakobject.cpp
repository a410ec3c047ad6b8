// The peak object of one audio stream: loads a valid peak file, or reads the stream once and writes one. A
// coarse level of peaks over several groups answers long ranges without walking every group.
#include "hvcore/hvresult.h"
#include "media/mpool/peaks.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <vector>

namespace {

constexpr int kMaxChannels = 64;
constexpr int64_t kMaxPeakBytes = 512ll << 20;
constexpr unsigned kBlockFrames = 65536;
constexpr int kMinGroup = 16;
constexpr int kMaxGroup = 65536;
constexpr int kMaxSuperGroups = 65536;

uint32_t DosTime(const FILETIME& utc, bool local) {
    FILETIME ft = utc;
    if (local) FileTimeToLocalFileTime(&utc, &ft);
    WORD date = 0, time = 0;
    FileTimeToDosDateTime(&ft, &date, &time);
    return (static_cast<uint32_t>(date) << 16) | time;
}

// 8-bit peak files keep the high byte, rounded outwards so that a waveform never shrinks.
int8_t Low8(int16_t v) {
    return static_cast<int8_t>(v >> 8);
}
int8_t High8(int16_t v) {
    return static_cast<int8_t>(std::min(127, (v + 255) >> 8));
}
int16_t Low16(int8_t v) {
    return static_cast<int16_t>(v * 256);
}
int16_t High16(int8_t v) {
    return static_cast<int16_t>(std::min(32767, v * 256 + 255));
}

class PeakObject final : public IHvAudioPeakObject {
public:
    PeakObject(const wchar_t* path, IHvReadFile* reader, int readerIndex, const FILETIME& written,
               int normalRatio, int superRatio, int flags)
        : reader_(reader), readerIndex_(readerIndex), written_(written), flags_(flags) {
        reader_->AddRef();
        HvAudioPeak_PathFor(path, path_, MAX_PATH);
        group_ = normalRatio > 0 ? std::clamp(normalRatio, kMinGroup, kMaxGroup) : HVPEAK_FRAMES_PER_PEAK;
        superGroups_ = superRatio > 1 ? std::min(superRatio, kMaxSuperGroups) : 0;
    }
    ~PeakObject() { reader_->Release(); }

    ULONG Release() override {
        ULONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetPeakFilePath(wchar_t* text, int cch) override {
        if (!text || cch < 1) return E_INVALIDARG;
        if (!path_[0]) return E_NOTIMPL;
        if (wcslen(path_) >= static_cast<size_t>(cch)) return HV_E_PATHTOOLONG;
        wcscpy(text, path_);
        return S_OK;
    }
    // A build writes through a temporary file, so a failed or cancelled one leaves nothing of its own; a
    // discarded build drops only what it wrote, never a valid file that was there before.
    void DiscardFile() override {
        if (wrote_) DeleteFileW(path_);
        wrote_ = false;
    }
    HRESULT Refresh(int, int) override { return S_OK; }
    int IsReady() const override { return ready_; }
    int Channels() const override { return channels_; }
    int FramesPerPeak() const override { return group_; }

    HRESULT Build(int mode, CHvPeakBuildProgress* progress) override {
        if (!path_[0]) return E_NOTIMPL;
        if (LoadFile() == S_OK) {
            BuildSuperLevel();
            if (progress) progress->End(HV_S_NO_NEW_PEAKS);
            return HV_S_NO_NEW_PEAKS;
        }
        HRESULT hr = ReadStream(progress);
        if (SUCCEEDED(hr)) hr = WriteFile((mode & HVPEAK_MODE_16BIT) ? 16 : 8);
        if (progress) progress->End(hr);
        if (SUCCEEDED(hr)) {
            BuildSuperLevel();
            ready_ = 1;
        }
        return hr;
    }

    HRESULT GetMinMax(int64_t first, int64_t count, int16_t* result, int* points) override {
        if (!result || !points || *points < 1 || count < 0 || first < 0) return E_INVALIDARG;
        if (!ready_) return E_UNEXPECTED;
        const int n = *points;
        const int64_t groups = Groups();
        for (int p = 0; p < n; ++p) {
            // A point covers every group that holds one of its frames, partial groups at both ends included.
            const int64_t a = first + count * p / n, b = first + count * (p + 1) / n;
            const int64_t g0 = a / group_;
            const int64_t g1 = std::min(std::max(g0 + 1, (b + group_ - 1) / group_), groups);
            for (int c = 0; c < channels_; ++c) {
                int16_t lo = 0, hi = 0;
                MinMaxOver(c, g0, g1, &lo, &hi);
                result[(p * channels_ + c) * 2] = lo;
                result[(p * channels_ + c) * 2 + 1] = hi;
            }
        }
        return S_OK;
    }

    HRESULT ReadPeaks(int64_t first, int64_t count, void* buffer, int room, int points, int* format,
                      int) override {
        if (!buffer || !format || points < 1) return E_INVALIDARG;
        if (static_cast<int64_t>(points) * channels_ * 4 > room) return HV_E_PATHTOOLONG;
        *format = 2;
        int n = points;
        return GetMinMax(first, count, static_cast<int16_t*>(buffer), &n);
    }

private:
    int64_t Groups() const { return static_cast<int64_t>(peaks_.size()) / (2 * channels_); }

    // The smallest minimum and largest maximum of one channel over groups [g0, g1); 0 and 0 when empty.
    void MinMaxOver(int c, int64_t g0, int64_t g1, int16_t* lo, int16_t* hi) const {
        bool any = false;
        auto fold = [&](const int16_t* pair) {
            *lo = any ? std::min(*lo, pair[0]) : pair[0];
            *hi = any ? std::max(*hi, pair[1]) : pair[1];
            any = true;
        };
        int64_t g = g0;
        if (superGroups_ > 1 && !super_.empty()) {
            for (; g < g1 && g % superGroups_; ++g) fold(&peaks_[(g * channels_ + c) * 2]);
            for (; g + superGroups_ <= g1; g += superGroups_)
                fold(&super_[((g / superGroups_) * channels_ + c) * 2]);
        }
        for (; g < g1; ++g) fold(&peaks_[(g * channels_ + c) * 2]);
    }

    void BuildSuperLevel() {
        super_.clear();
        if (superGroups_ < 2) return;
        const int64_t whole = Groups() / superGroups_;
        super_.resize(static_cast<size_t>(whole * channels_ * 2));
        for (int64_t s = 0; s < whole; ++s)
            for (int c = 0; c < channels_; ++c) {
                const int64_t g = s * superGroups_;
                int16_t lo = 0, hi = 0;
                bool any = false;
                for (int64_t k = g; k < g + superGroups_; ++k) {
                    const int16_t* pair = &peaks_[(k * channels_ + c) * 2];
                    lo = any ? std::min(lo, pair[0]) : pair[0];
                    hi = any ? std::max(hi, pair[1]) : pair[1];
                    any = true;
                }
                super_[(s * channels_ + c) * 2] = lo;
                super_[(s * channels_ + c) * 2 + 1] = hi;
            }
    }

    HRESULT LoadFile() {
        HANDLE file = CreateFileW(path_, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return S_FALSE;
        HRESULT hr = S_FALSE;
        HvPeakFileHeader h{};
        DWORD got = 0;
        LARGE_INTEGER size{};
        HRESULT format = Describe();
        if (SUCCEEDED(format) && ReadFile(file, &h, sizeof h, &got, nullptr) && got == sizeof h &&
            GetFileSizeEx(file, &size) && std::memcmp(h.magic, "HVPK", 4) == 0 && h.version == 1 &&
            h.headerSize == 64 && (h.bits == 16 || h.bits == 8) && h.channels == channels_ &&
            h.framesPerPeak == group_ && h.frames == static_cast<uint32_t>(frames_) &&
            h.dosTimeLocal == DosTime(written_, true)) {
            // Files hold every whole group; this library's own also hold the partial last one.
            const int pairBytes = h.bits / 4;
            const int64_t whole = frames_ / group_;
            const int64_t groups = std::min((frames_ + group_ - 1) / group_,
                                            (size.QuadPart - 64) / (channels_ * pairBytes));
            const int64_t bytes = groups * channels_ * pairBytes;
            if (groups >= whole) {
                std::vector<uint8_t> raw(static_cast<size_t>(bytes));
                if (ReadFile(file, raw.data(), static_cast<DWORD>(bytes), &got, nullptr) && got == bytes) {
                    peaks_.assign(static_cast<size_t>(groups * channels_ * 2), 0);
                    if (h.bits == 16) {
                        std::memcpy(peaks_.data(), raw.data(), raw.size());
                    } else {
                        for (size_t i = 0; i + 1 < raw.size(); i += 2) {
                            peaks_[i] = Low16(static_cast<int8_t>(raw[i]));
                            peaks_[i + 1] = High16(static_cast<int8_t>(raw[i + 1]));
                        }
                    }
                    ready_ = 1;
                    hr = S_OK;
                }
            }
        }
        CloseHandle(file);
        return hr;
    }

    HRESULT Describe() {
        _HVFILESTREAMFORMATINFOv2 record{};
        record.cbSize = sizeof record;
        HRESULT hr = reader_->GetStreamFormatInfo(&record, readerIndex_, 1);
        if (FAILED(hr)) return hr;
        format_ = record;
        channels_ = record.wfx.nChannels;
        if (channels_ < 1 || channels_ > kMaxChannels) return HV_E_MALFORMED;
        IHvReadStream* stream = nullptr;
        int64_t frames = 0;
        hr = reader_->OpenStream(&stream, -1, readerIndex_, 0, &format_);
        if (FAILED(hr)) return hr;
        if (!stream) return E_UNEXPECTED;
        hr = stream->GetLength(&frames);
        stream->Release();
        if (FAILED(hr)) return hr;
        if (frames < 0 || frames > 0xFFFFFFFFll) return HV_E_MALFORMED;
        if ((frames + group_ - 1) / group_ * channels_ * 4 > kMaxPeakBytes) return E_OUTOFMEMORY;
        frames_ = frames;
        return S_OK;
    }

    // Folds one block of delivered samples into the group min/max of each channel.
    template <typename T, typename Conv>
    void Fold(const uint8_t* data, unsigned frames, int64_t position, Conv conv) {
        const T* s = reinterpret_cast<const T*>(data);
        unsigned f = 0;
        while (f < frames) {
            const int64_t at = position + f;
            int16_t* out = peaks_.data() + (at / group_) * channels_ * 2;
            const unsigned run = static_cast<unsigned>(std::min<int64_t>(group_ - at % group_, frames - f));
            const bool fresh = at % group_ == 0;
            for (int c = 0; c < channels_; ++c) {
                const T* p = s + static_cast<size_t>(f) * channels_ + c;
                int16_t lo = fresh ? conv(*p) : out[2 * c], hi = fresh ? lo : out[2 * c + 1];
                for (unsigned k = 0; k < run; ++k, p += channels_) {
                    const int16_t v = conv(*p);
                    lo = v < lo ? v : lo;
                    hi = v > hi ? v : hi;
                }
                out[2 * c] = lo;
                out[2 * c + 1] = hi;
            }
            f += run;
        }
    }

    HRESULT ReadStream(CHvPeakBuildProgress* progress) {
        HRESULT hr = Describe();
        if (FAILED(hr)) return hr;
        int type = format_.wfx.eSampleType;
        int bytes = type == HVSAMPLE_UINT8 ? 1 : type == HVSAMPLE_INT16 ? 2 : type == HVSAMPLE_INT24 ? 3 : 4;
        if (type != HVSAMPLE_UINT8 && type != HVSAMPLE_INT16 && type != HVSAMPLE_INT24 &&
            type != HVSAMPLE_INT32 && type != HVSAMPLE_FLOAT32) {
            format_.wfx.InitAsWfx(WAVE_FORMAT_PCM, format_.wfx.nSamplesPerSec, 16, channels_, 0, 16);
            type = HVSAMPLE_INT16;
            bytes = 2;
        }
        IHvReadStream* stream = nullptr;
        hr = reader_->OpenStream(&stream, -1, readerIndex_, 0, &format_);
        if (FAILED(hr)) return hr;
        IHvReadAudioStream* audio = nullptr;
        hr = stream->QueryInterface(IID_IHvReadAudioStream, reinterpret_cast<void**>(&audio));
        stream->Release();
        if (FAILED(hr)) return hr;
        const int64_t groups = (frames_ + group_ - 1) / group_;
        peaks_.assign(static_cast<size_t>(groups * channels_ * 2), 0);
        if (progress && !progress->Begin(0, frames_)) hr = HV_E_CANCELLED;
        std::vector<uint8_t> block(static_cast<size_t>(kBlockFrames) * channels_ * bytes);
        int64_t done = 0;
        while (SUCCEEDED(hr) && done < frames_) {
            const unsigned want = static_cast<unsigned>(std::min<int64_t>(kBlockFrames, frames_ - done));
            _hvmemorytoken token{};
            HvMemoryToken_InitPlain(&token, block.data(), static_cast<int32_t>(block.size()));
            unsigned got = 0;
            hr = audio->ReadSamples(done, &token, want, &got);
            if (FAILED(hr)) break;
            if (got == 0 || got > want) {
                hr = got == 0 ? S_OK : E_UNEXPECTED; // a short stream keeps silence in the rest
                break;
            }
            switch (type) {
                case HVSAMPLE_UINT8:
                    Fold<uint8_t>(block.data(), got, done, [](uint8_t v) { return int16_t((v - 128) << 8); });
                    break;
                case HVSAMPLE_INT16:
                    Fold<int16_t>(block.data(), got, done, [](int16_t v) { return v; });
                    break;
                case HVSAMPLE_INT24: {
                    struct S24 {
                        uint8_t b[3];
                    };
                    Fold<S24>(block.data(), got, done, [](S24 v) { return int16_t(v.b[1] | (v.b[2] << 8)); });
                    break;
                }
                case HVSAMPLE_INT32:
                    Fold<int32_t>(block.data(), got, done, [](int32_t v) { return int16_t(v >> 16); });
                    break;
                default:
                    Fold<float>(block.data(), got, done, [](float v) {
                        const float x = v * 32768.0f;
                        return int16_t(x >= 32767.0f ? 32767 : x <= -32768.0f ? -32768 : int(x));
                    });
                    break;
            }
            done += got;
            if (progress && !progress->Progress(done)) hr = HV_E_CANCELLED;
        }
        audio->Release();
        return hr;
    }

    HRESULT WriteFile(int bits) {
        HvPeakFileHeader h{};
        std::memcpy(h.magic, "HVPK", 4);
        h.version = 1;
        h.headerSize = 64;
        h.dosTimeLocal = DosTime(written_, true);
        h.bits = bits;
        h.channels = channels_;
        h.framesPerPeak = group_;
        h.frames = static_cast<uint32_t>(frames_);
        h.dosTimeUtc = DosTime(written_, false);
        std::vector<uint8_t> data;
        if (bits == 16) {
            data.resize(peaks_.size() * sizeof(int16_t));
            std::memcpy(data.data(), peaks_.data(), data.size());
        } else {
            data.resize(peaks_.size());
            for (size_t i = 0; i + 1 < peaks_.size(); i += 2) {
                data[i] = static_cast<uint8_t>(Low8(peaks_[i]));
                data[i + 1] = static_cast<uint8_t>(High8(peaks_[i + 1]));
            }
        }
        wchar_t temp[MAX_PATH + 8];
        if (wcslen(path_) + 5 >= MAX_PATH + 8) return HV_E_PATHTOOLONG;
        wcscpy(temp, path_);
        wcscat(temp, L".tmp");
        HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HV_E_OPENFILE;
        DWORD put = 0;
        const DWORD bytes = static_cast<DWORD>(data.size());
        const bool ok = ::WriteFile(file, &h, sizeof h, &put, nullptr) && put == sizeof h &&
                        ::WriteFile(file, data.data(), bytes, &put, nullptr) && put == bytes;
        CloseHandle(file);
        if (!ok || !MoveFileExW(temp, path_, MOVEFILE_REPLACE_EXISTING)) {
            DeleteFileW(temp);
            return HV_E_WRITE;
        }
        wrote_ = true;
        return S_OK;
    }

    volatile LONG refs_ = 1;
    IHvReadFile* reader_;
    int readerIndex_;
    FILETIME written_;
    int flags_;
    int group_ = HVPEAK_FRAMES_PER_PEAK;
    int superGroups_ = 0;
    wchar_t path_[MAX_PATH]{};
    _HVFILESTREAMFORMATINFOv2 format_{};
    int channels_ = 0;
    int64_t frames_ = 0;
    int ready_ = 0;
    bool wrote_ = false;
    std::vector<int16_t> peaks_;
    std::vector<int16_t> super_;
};

// An extension is the text after the file name's last dot when it is a short run of letters and digits;
// identifying texts such as "a.avi-20000000-50000000-0" keep their whole name.
const wchar_t* ExtensionDot(const wchar_t* path) {
    const wchar_t* dot = wcsrchr(path, L'.');
    const wchar_t* slash = std::max(wcsrchr(path, L'\\'), wcsrchr(path, L'/'));
    if (!dot || (slash && dot < slash)) return nullptr;
    const size_t length = wcslen(dot + 1);
    if (length == 0 || length > 16) return nullptr;
    for (const wchar_t* p = dot + 1; *p; ++p)
        if (!iswalnum(*p)) return nullptr;
    return dot;
}

} // namespace

void HvAudioPeak_PathFor(const wchar_t* mediaPath, wchar_t* out, int cch) {
    if (!out || cch < 1) return;
    out[0] = 0;
    if (!mediaPath) return;
    size_t n = wcslen(mediaPath);
    if (const wchar_t* dot = ExtensionDot(mediaPath)) n = static_cast<size_t>(dot - mediaPath);
    if (n + 5 > static_cast<size_t>(cch)) return;
    wmemcpy(out, mediaPath, n);
    wcscpy(out + n, L".hvk");
}

HRESULT HvAudioPeak_CreateInstance(IHvAudioPeakObject** out, HVMEDIASTREAM* stream, const wchar_t* path,
                                   int reserved, int normalRatio, int superRatio, int flags) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!stream || !stream->media || reserved != 0 || normalRatio < 0) return E_INVALIDARG;
    if (!path || !path[0]) return E_NOTIMPL;
    IHvReadFile* reader = nullptr;
    HRESULT hr = HVMEDIA::OpenReader(stream->media, &reader);
    if (FAILED(hr)) return hr;
    auto* peak = new (std::nothrow) PeakObject(path, reader, stream->readerIndex, stream->media->lastWriteTime,
                                               normalRatio, superRatio, flags);
    reader->Release();
    if (!peak) return E_OUTOFMEMORY;
    *out = peak;
    return S_OK;
}
