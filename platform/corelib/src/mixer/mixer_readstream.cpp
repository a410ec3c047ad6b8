// The mix as an audio read stream: the engine's render path run offline, for renders and for checks of what
// playback would sound like. Reads at consecutive positions continue the render; any other position starts it
// again there.
#include "mixer_engine.h"

#include "hvcore/hvaudio.h"
#include "hvcore/hvfiorec.h"
#include "hvcore/hvreadif.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace hvmix {
namespace {

class MixReadStream final : public IHvReadAudioStream {
public:
    MixReadStream(EngineMixer* mixer, int64_t start, int64_t length) : mixer_(mixer), start_(start), length_(length) {
        mixer_->AddRef();
        WAVEFORMATEX f{};
        mixer_->GetEngineFormat(&f);
        format_ = f;
    }
    ~MixReadStream() {
        if (begun_) mixer_->EndOffline();
        mixer_->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IHvReadStream)) ||
            IsEqualIID(iid, __uuidof(IHvReadAudioStream))) {
            *out = static_cast<IHvReadAudioStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = InterlockedDecrement(&refs_);
        if (!n) delete this;
        return n;
    }

    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass** cls) override { return None(cls); }
    HRESULT STDMETHODCALLTYPE GetFile(IHvReadFile** file) override { return None(file); }
    HRESULT STDMETHODCALLTYPE GetStreamFlags(int* flags) override {
        if (!flags) return E_POINTER;
        *flags = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamPosition(int* type, int* nth, int* index) override {
        if (type) *type = HVSTREAM_AUDIO;
        if (nth) *nth = 0;
        if (index) *index = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) override {
        if (!time) return E_POINTER;
        *time = length_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStart(int64_t* time) override {
        if (!time) return E_POINTER;
        *time = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Control(unsigned) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Flush() override {
        if (begun_) mixer_->EndOffline();
        begun_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLength(int64_t* length) override {
        if (!length) return E_POINTER;
        *length = Frames();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBlockAlign(int* bytes) override {
        if (!bytes) return E_POINTER;
        *bytes = format_.nBlockAlign;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) override { return Describe(format, format_); }
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        WAVEFORMATEX f{};
        mixer_->GetEngineFormat(&f);
        return Describe(format, f);
    }
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        if (!format) return E_POINTER;
        WAVEFORMATEXTENSIBLE w{};
        format->wfx.ToWaveFormatEx(&w);
        WAVEFORMATEX engine{};
        mixer_->GetEngineFormat(&engine);
        // Any PCM or float sample type of the mix's own rate and channels.
        if (!HvAudio_GetSampleType(&w.Format) || w.Format.nChannels != engine.nChannels ||
            w.Format.nSamplesPerSec != engine.nSamplesPerSec)
            return E_INVALIDARG;
        format_ = w.Format;
        format_.wFormatTag = HvAudio_GetSampleType(&w.Format) >= HVSAMPLE_FLOAT32 ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
        format_.cbSize = 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE ReadSamples(int64_t position, _hvmemorytoken* token, unsigned count,
                                          unsigned* read) override {
        if (read) *read = 0;
        if (!token || token->eKind != 0 || !token->pBase) return E_INVALIDARG;
        const int64_t frames = Frames();
        if (position < 0) return E_INVALIDARG;
        if (frames >= 0 && position >= frames) return S_FALSE;
        int64_t want = count;
        if (frames >= 0) want = std::min<int64_t>(want, frames - position);
        const int64_t room = (token->cbCapacity - token->cbOffset) / format_.nBlockAlign;
        want = std::min(want, room);
        if (want <= 0) return S_FALSE;
        if (!begun_ || position != next_) {
            HRESULT hr = mixer_->BeginOffline(StartSample() + position);
            if (FAILED(hr)) return hr;
            begun_ = true;
        }
        auto* out = reinterpret_cast<uint8_t*>(token->pBase) + token->cbOffset;
        WAVEFORMATEX engine{};
        mixer_->GetEngineFormat(&engine);
        const bool direct = format_.wFormatTag == WAVE_FORMAT_IEEE_FLOAT && format_.wBitsPerSample == 32;
        try {
            if (direct) {
                mixer_->RenderOffline(reinterpret_cast<float*>(out), static_cast<int>(want));
            } else {
                scratch_.resize(static_cast<size_t>(want) * engine.nChannels);
                mixer_->RenderOffline(scratch_.data(), static_cast<int>(want));
                HvAudio_Copy(&format_, out, &engine, scratch_.data(), static_cast<int>(want), 1.0f);
            }
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        next_ = position + want;
        token->cbSize = static_cast<int32_t>(want * format_.nBlockAlign);
        if (read) *read = static_cast<unsigned>(want);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReadSamplesEx(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetReadPosition(int64_t position) override {
        next_ = position;
        begun_ = false;
        return S_OK;
    }

private:
    template <typename T>
    static HRESULT None(T** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        return E_NOTIMPL;
    }

    int64_t StartSample() const {
        return static_cast<int64_t>(static_cast<double>(start_) * format_.nSamplesPerSec * 1e-7 + 0.5);
    }
    // The stream's length in frames, -1 without end.
    int64_t Frames() const {
        if (length_ < 0) return -1;
        return static_cast<int64_t>(static_cast<double>(length_) * format_.nSamplesPerSec * 1e-7 + 0.5);
    }

    static HRESULT Describe(_HVFILESTREAMFORMATINFOv2* info, const WAVEFORMATEX& f) {
        if (!info) return E_POINTER;
        std::memset(info, 0, sizeof *info);
        info->cbSize = sizeof *info;
        info->eStreamType = HVSTREAM_AUDIO;
        return info->wfx.Init(32, &f);
    }

    volatile LONG refs_ = 1;
    EngineMixer* mixer_;
    int64_t start_, length_;
    WAVEFORMATEX format_{};
    bool begun_ = false;
    int64_t next_ = 0;
    std::vector<float> scratch_;
};

} // namespace

HRESULT EngineMixer::OpenMixReadStream(const WAVEFORMATEX* format, int64_t start, int64_t length, void*,
                                       IUnknown** stream) {
    if (!stream) return E_POINTER;
    *stream = nullptr;
    if (start < 0) return E_INVALIDARG;
    if (IsSetupMissing() != S_OK) return E_UNEXPECTED;
    auto* s = new (std::nothrow) MixReadStream(this, start, length);
    if (!s) return E_OUTOFMEMORY;
    if (format) {
        _HVFILESTREAMFORMATINFOv2 info{};
        info.cbSize = sizeof info;
        HRESULT hr = info.wfx.Init(32, format);
        if (SUCCEEDED(hr)) hr = s->SetFormat(&info);
        if (FAILED(hr)) {
            s->Release();
            return hr;
        }
    }
    *stream = static_cast<IHvReadAudioStream*>(s);
    return S_OK;
}

} // namespace hvmix
