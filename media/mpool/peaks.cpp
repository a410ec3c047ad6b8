#include "media/mpool/peaks.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "media/mpool/mediapool.h"
#include "shell/services/appupdate.h"
#include "shell/services/task.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

namespace {

constexpr int kMaxChannels = 64;
constexpr int64_t kMaxPeakBytes = 512ll << 20;
constexpr unsigned kBlockFrames = 65536;

uint32_t DosTime(const FILETIME& utc, bool local) {
    FILETIME ft = utc;
    if (local) FileTimeToLocalFileTime(&utc, &ft);
    WORD date = 0, time = 0;
    FileTimeToDosDateTime(&ft, &date, &time);
    return (static_cast<uint32_t>(date) << 16) | time;
}

class PeakObject final : public IHvAudioPeakObject {
public:
    PeakObject(const wchar_t* mediaPath, IHvReadFile* reader, int readerIndex, const FILETIME& written,
               int flags)
        : reader_(reader), readerIndex_(readerIndex), written_(written), flags_(flags) {
        reader_->AddRef();
        HvAudioPeak_PathFor(mediaPath, path_, MAX_PATH);
    }
    ~PeakObject() { reader_->Release(); }

    ULONG Release() override {
        ULONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetPeakFilePath(wchar_t* text, int cch) override {
        if (!text || cch < 1) return E_INVALIDARG;
        if (wcslen(path_) >= static_cast<size_t>(cch)) return HV_E_PATHTOOLONG;
        wcscpy(text, path_);
        return S_OK;
    }
    void DiscardFile() override { DeleteFileW(path_); }
    HRESULT Refresh(int, int) override { return S_OK; }
    int IsReady() const override { return ready_; }
    int Channels() const override { return channels_; }

    HRESULT Build(int, CHvPeakBuildProgress* progress) override {
        if (LoadFile() == S_OK) {
            if (progress) progress->End(HV_S_NO_NEW_PEAKS);
            return HV_S_NO_NEW_PEAKS;
        }
        HRESULT hr = ReadStream(progress);
        if (SUCCEEDED(hr)) hr = WriteFile();
        if (progress) progress->End(hr);
        if (SUCCEEDED(hr)) ready_ = 1;
        return hr;
    }

    HRESULT GetMinMax(int64_t first, int64_t count, int16_t* result, int* points) override {
        if (!result || !points || *points < 1 || count < 0 || first < 0) return E_INVALIDARG;
        if (!ready_) return E_UNEXPECTED;
        int n = *points;
        int64_t groups = static_cast<int64_t>(peaks_.size()) / (2 * channels_);
        for (int p = 0; p < n; ++p) {
            int64_t a = first + count * p / n, b = first + count * (p + 1) / n;
            int64_t g0 = a / HVPEAK_FRAMES_PER_PEAK,
                    g1 = std::max(g0 + 1, (b + HVPEAK_FRAMES_PER_PEAK - 1) / HVPEAK_FRAMES_PER_PEAK);
            g1 = std::min(g1, groups);
            for (int c = 0; c < channels_; ++c) {
                int16_t lo = 0, hi = 0;
                bool any = false;
                for (int64_t g = g0; g < g1; ++g) {
                    int16_t l = peaks_[(g * channels_ + c) * 2], h = peaks_[(g * channels_ + c) * 2 + 1];
                    lo = any ? std::min(lo, l) : l;
                    hi = any ? std::max(hi, h) : h;
                    any = true;
                }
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

    const std::vector<int16_t>& Peaks() const { return peaks_; }

private:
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
            h.headerSize == 64 && h.bits == 16 && h.channels == channels_ && h.framesPerPeak == 512 &&
            h.frames == static_cast<uint32_t>(frames_) && h.dosTimeLocal == DosTime(written_, true)) {
            // Files hold every whole group of 512 frames; this library's own also hold the partial last one.
            int64_t whole = frames_ / 512,
                    groups = std::min((frames_ + 511) / 512, (size.QuadPart - 64) / (channels_ * 4));
            int64_t bytes = groups * channels_ * 4;
            if (groups >= whole) {
                peaks_.assign(static_cast<size_t>(groups * channels_ * 2), 0);
                if (ReadFile(file, peaks_.data(), static_cast<DWORD>(bytes), &got, nullptr) && got == bytes) {
                    ready_ = 1;
                    hr = S_OK;
                } else {
                    peaks_.clear();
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
        if ((frames + 511) / 512 * channels_ * 4 > kMaxPeakBytes) return E_OUTOFMEMORY;
        frames_ = frames;
        return S_OK;
    }

    // Folds one block of delivered samples into the group min/max of each channel.
    template <typename T, typename Conv>
    void Fold(const uint8_t* data, unsigned frames, int64_t position, Conv conv) {
        const T* s = reinterpret_cast<const T*>(data);
        unsigned f = 0;
        while (f < frames) {
            int64_t at = position + f;
            int16_t* out = peaks_.data() + (at / 512) * channels_ * 2;
            unsigned run = static_cast<unsigned>(std::min<int64_t>(512 - at % 512, frames - f));
            bool fresh = at % 512 == 0;
            for (int c = 0; c < channels_; ++c) {
                const T* p = s + static_cast<size_t>(f) * channels_ + c;
                int16_t lo = fresh ? conv(*p) : out[2 * c], hi = fresh ? lo : out[2 * c + 1];
                for (unsigned k = 0; k < run; ++k, p += channels_) {
                    int16_t v = conv(*p);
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
        int64_t groups = (frames_ + 511) / 512;
        peaks_.assign(static_cast<size_t>(groups * channels_ * 2), 0);
        if (progress && !progress->Begin(0, frames_)) hr = HV_E_CANCELLED;
        std::vector<uint8_t> block(static_cast<size_t>(kBlockFrames) * channels_ * bytes);
        int64_t done = 0;
        while (SUCCEEDED(hr) && done < frames_) {
            unsigned want = static_cast<unsigned>(std::min<int64_t>(kBlockFrames, frames_ - done));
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
                        float x = v * 32768.0f;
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

    HRESULT WriteFile() {
        HvPeakFileHeader h{};
        std::memcpy(h.magic, "HVPK", 4);
        h.version = 1;
        h.headerSize = 64;
        h.dosTimeLocal = DosTime(written_, true);
        h.bits = 16;
        h.channels = channels_;
        h.framesPerPeak = 512;
        h.frames = static_cast<uint32_t>(frames_);
        h.dosTimeUtc = DosTime(written_, false);
        wchar_t temp[MAX_PATH + 8];
        if (wcslen(path_) + 5 >= MAX_PATH + 8) return HV_E_PATHTOOLONG;
        wcscpy(temp, path_);
        wcscat(temp, L".tmp");
        HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HV_E_OPENFILE;
        DWORD put = 0;
        DWORD bytes = static_cast<DWORD>(peaks_.size() * sizeof(int16_t));
        bool ok = ::WriteFile(file, &h, sizeof h, &put, nullptr) && put == sizeof h &&
                  ::WriteFile(file, peaks_.data(), bytes, &put, nullptr) && put == bytes;
        CloseHandle(file);
        if (!ok || !MoveFileExW(temp, path_, MOVEFILE_REPLACE_EXISTING)) {
            DeleteFileW(temp);
            return HV_E_WRITE;
        }
        return S_OK;
    }

    volatile LONG refs_ = 1;
    IHvReadFile* reader_;
    int readerIndex_;
    FILETIME written_;
    int flags_;
    wchar_t path_[MAX_PATH]{};
    _HVFILESTREAMFORMATINFOv2 format_{};
    int channels_ = 0;
    int64_t frames_ = 0;
    int ready_ = 0;
    std::vector<int16_t> peaks_;
};

} // namespace

struct PeakBuildTask {
    HvTask base;
    HVMEDIA* media;                 // an object reference of the task's
    HVMEDIASTREAM* volatile stream; // null once a reset took the record away
    IHvAudioPeakObject* peak;
    int completed;
};

namespace {

// Reports the build's percentage to the task queue; answers stop when the task or all work is cancelled.
class PeakProgress final : public CHvPeakBuildProgress {
public:
    explicit PeakProgress(PeakBuildTask* task) : task_(task) {}
    int Begin(int, int64_t total) override {
        last_ = 0;
        if (total) scale_ = 100.0 / static_cast<double>(total);
        return GoOn();
    }
    int Progress(int64_t done) override {
        int percent = static_cast<int>(static_cast<double>(done) * scale_);
        if (percent != last_) {
            last_ = percent;
            HvApp_SetProgressValue(&task_->base, percent);
        }
        return GoOn();
    }
    void End(HRESULT result) override {
        if (SUCCEEDED(result)) last_ = 100;
    }

private:
    int GoOn() const { return HvTask_IsCancelRequested(&task_->base) || HvProgress_IsCancelled() ? 0 : 1; }
    PeakBuildTask* task_;
    double scale_ = 100.0;
    int last_ = 0;
};

HVMEDIASTREAM* TaskStream(PeakBuildTask* task) {
    return static_cast<HVMEDIASTREAM*>(InterlockedCompareExchangePointer(
        reinterpret_cast<PVOID volatile*>(&task->stream), nullptr, nullptr));
}

void CompletePeakTask(PeakBuildTask* task) {
    if (task->completed) return;
    task->completed = 1;
    if (FAILED(task->base.result) && task->peak) {
        task->peak->DiscardFile();
        task->peak->Release();
        task->peak = nullptr;
    }
    HVMEDIASTREAM* s = TaskStream(task);
    if (!s) {
        if (task->peak) task->peak->Release();
        task->peak = nullptr;
        return;
    }
    s->peakTask = nullptr;
    s->peakObject = task->peak;
    s->peaks = task->peak;
    s->peaksFailed = task->peak ? 0 : 1;
    task->peak = nullptr;
    MediaPool_ReleaseMedia(MediaPool_GetGlobal(), task->media, 0, nullptr, 0);
    HvApp_OrUpdateWord(HVUPDATE_PROJECT, HVUPD2_PEAKS);
}

HRESULT PeakBuildTask_Step(HvTask* base, int complete) {
    auto* task = reinterpret_cast<PeakBuildTask*>(base);
    if (complete) {
        CompletePeakTask(task);
        return base->result;
    }
    PeakProgress progress(task);
    int mode = 1 + (task->media->frameChaseState == 1 ? 4 : 0);
    HRESULT hr = task->peak->Build(mode, &progress);
    return TaskStream(task) ? hr : 1;
}

int PeakBuildTask_Describe(HvTask* base, wchar_t* text, int size) {
    auto* task = reinterpret_cast<PeakBuildTask*>(base);
    if (!text || size < 1) return 0;
    const wchar_t* path = task->media->path;
    HHVLANG lang = HvLang_GetCurrent();
    if (FAILED(base->result)) {
        const wchar_t* format = HvGetString(lang, IDS_PEAKS_FAILED);
        return HvPrintF(text, size, format[0] ? format : L"Error 0x%08X while building peaks for %s",
                        static_cast<unsigned>(base->result), path);
    }
    const wchar_t* format = HvGetString(lang, IDS_PEAKS_BUILDING);
    return HvPrintF(text, size, format[0] ? format : L"Building peaks for %s", path);
}

// A task that the queue frees without its completion (no frame, shut-down) still settles its stream.
void PeakBuildTask_Destroy(HvTask* base) {
    auto* task = reinterpret_cast<PeakBuildTask*>(base);
    if (!task->completed) {
        if (!FAILED(base->result)) base->result = HV_E_CANCELLED;
        CompletePeakTask(task);
    }
    HVMEDIA::Release(task->media);
}

} // namespace

void HvAudioPeak_PathFor(const wchar_t* mediaPath, wchar_t* out, int cch) {
    if (!out || cch < 1) return;
    out[0] = 0;
    if (!mediaPath) return;
    size_t n = wcslen(mediaPath);
    const wchar_t* dot = wcsrchr(mediaPath, L'.');
    const wchar_t* slash = std::max(wcsrchr(mediaPath, L'\\'), wcsrchr(mediaPath, L'/'));
    if (dot && (!slash || dot > slash)) n = static_cast<size_t>(dot - mediaPath);
    if (n + 5 > static_cast<size_t>(cch)) return;
    wmemcpy(out, mediaPath, n);
    wcscpy(out + n, L".hvk");
}

HRESULT HvAudioPeak_CreateInstance(IHvAudioPeakObject** out, HVMEDIASTREAM* stream, const wchar_t* mediaPath,
                                   int flags) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!stream || !stream->media) return E_INVALIDARG;
    if (!mediaPath || !mediaPath[0]) return E_NOTIMPL;
    IHvReadFile* reader = nullptr;
    HRESULT hr = HVMEDIA::OpenReader(stream->media, &reader);
    if (FAILED(hr)) return hr;
    auto* peak = new (std::nothrow)
        PeakObject(mediaPath, reader, stream->readerIndex, stream->media->lastWriteTime, flags);
    reader->Release();
    if (!peak) return E_OUTOFMEMORY;
    *out = peak;
    return S_OK;
}

HRESULT MediaStream_StartPeakBuild(HVMEDIASTREAM* s) {
    if (!s || s->type != MEDIASTREAM_AUDIO || !s->media) return E_UNEXPECTED;
    if (s->peakObject || s->peakTask) return S_OK;
    if ((s->flags & STREAMF_PROXY_HINT) && !(s->flags & STREAMF_PROXY_CANCELLED)) return S_OK;
    if (s->peaksFailed || s->media->frameChaseState == 1) return 1;
    int flags = Media_IsXdsUdfVolume(s->media->path) ? 3 : 1;
    IHvAudioPeakObject* peak = nullptr;
    HRESULT hr = HvAudioPeak_CreateInstance(&peak, s, s->media->path, flags);
    if (FAILED(hr)) {
        s->peaksFailed = 1;
        return hr;
    }
    s->peaksFailed = 0;
    auto* task = reinterpret_cast<PeakBuildTask*>(HvTask_Alloc(sizeof(PeakBuildTask)));
    if (!task) {
        peak->Release();
        s->peaksFailed = 1;
        return E_OUTOFMEMORY;
    }
    task->base.run = PeakBuildTask_Step;
    task->base.describe = PeakBuildTask_Describe;
    task->base.destroy = PeakBuildTask_Destroy;
    task->base.flags = HVTASK_F_NOHOLDONFAIL;
    task->media = s->media;
    task->stream = s;
    task->peak = peak;
    HVMEDIA::AddRef(s->media);
    s->peakTask = task;
    MediaPool_AddRefMedia(MediaPool_GetGlobal(), s->media, 0);
    if (!HvTask_IsStarted()) HvTask_Startup();
    return HvTask_Queue(&task->base);
}

bool Media_IsXdsUdfVolume(const wchar_t* path) {
    if (!path || !path[0]) return false;
    wchar_t root[MAX_PATH];
    if (!GetVolumePathNameW(path, root, MAX_PATH)) return false;
    wchar_t system[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1))
        return false;
    return wcscmp(system, L"XdsUDF") == 0;
}

HRESULT MediaStream_ResetPeaks(HVMEDIASTREAM* s, int failedValue, int force) {
    if (!s || s->type != MEDIASTREAM_AUDIO) return E_UNEXPECTED;
    if (PeakBuildTask* task = s->peakTask) {
        __atomic_or_fetch(&task->base.flags, HVTASK_F_CANCEL, __ATOMIC_RELEASE);
        InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&task->stream), nullptr);
        s->peakTask = nullptr;
        MediaPool_ReleaseMedia(MediaPool_GetGlobal(), s->media, 0, nullptr, 0);
        Sleep(10);
    }
    if (s->peakObject) {
        wchar_t path[MAX_PATH];
        bool keep = !force && SUCCEEDED(s->peakObject->GetPeakFilePath(path, MAX_PATH)) &&
                    GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
        if (keep) {
            s->peakObject->Refresh(0, 1);
        } else {
            if (s->peaks == s->peakObject) s->peaks = nullptr;
            s->peakObject->Release();
            s->peakObject = nullptr;
        }
    }
    s->peaksFailed = failedValue;
    return S_OK;
}

void HVMEDIA::BuildMissingPeaks(HVMEDIA* media) {
    if (!media || (media->flags & MEDIAF_OFFLINE)) return;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* s = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (s->type == MEDIASTREAM_AUDIO && !s->peakObject && !(s->flags & STREAMF_DONE))
            MediaStream_StartPeakBuild(s);
    }
}

HRESULT HVMEDIA::ResetPeakState(HVMEDIA* media, int failedValue, int discard) {
    if (!media) return E_POINTER;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* s = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (s->type != MEDIASTREAM_AUDIO) continue;
        HRESULT hr = MediaStream_ResetPeaks(s, failedValue, discard);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

int HVMEDIA::AreAudioPeaksReady(const HVMEDIA* media) {
    if (!media) return 1;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* s = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (s->type != MEDIASTREAM_AUDIO) continue;
        if (!s->peakObject) return 0;
        if (!s->peakObject->IsReady()) return 0;
    }
    return 1;
}

HRESULT HVMEDIA::DeletePeakFiles(HVMEDIA* media) {
    if (!media) return E_POINTER;
    HRESULT hr = S_OK;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* s = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (s->type != MEDIASTREAM_AUDIO || s->peakTask) continue;
        if (s->peakObject) {
            wchar_t path[MAX_PATH];
            hr = s->peakObject->GetPeakFilePath(path, MAX_PATH);
            if (s->peaks == s->peakObject) s->peaks = nullptr;
            s->peakObject->Release();
            s->peakObject = nullptr;
            if (SUCCEEDED(hr) && !DeleteFileW(path)) hr = HV_HRESULT_FROM_WIN32(::GetLastError());
        }
        s->peaksFailed = 0;
    }
    return hr;
}
