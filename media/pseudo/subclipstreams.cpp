#include "media/pseudo/subclipstreams.h"

#include "hvcore/hvlist.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "media/mpool/markers.h"
#include "media/pseudo/subclipfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

namespace {

template <class Interface> class Counted : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~Counted() = default;
    HRESULT Answer(void* self, void** out) {
        *out = self;
        AddRef();
        return S_OK;
    }

private:
    volatile LONG refs_ = 1;
};

void SwapFieldOrder(int32_t* order) {
    if (*order == 1 || *order == 2) *order = 3 - *order;
}

// What both kinds of stream do alike: the source file and stream, the range, and the stream-base operations.
template <class Interface> class StreamBase : public Counted<Interface> {
public:
    StreamBase(IHvReadFile* file, Interface* source, const SubClipRange& range)
        : file_(file), source_(source), range_(range) {
        file_->AddRef();
        source_->AddRef();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHvReadStream) ||
            IsEqualIID(iid, __uuidof(Interface)))
            return this->Answer(static_cast<Interface*>(this), out);
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass** cls) override { return file_->GetFileClass(cls); }
    HRESULT STDMETHODCALLTYPE GetFile(IHvReadFile** file) override {
        return file_->QueryInterface(IID_IHvReadFile, reinterpret_cast<void**>(file));
    }
    HRESULT STDMETHODCALLTYPE GetStreamFlags(int* flags) override { return source_->GetStreamFlags(flags); }
    HRESULT STDMETHODCALLTYPE GetStreamPosition(int* type, int* nth, int* index) override {
        HRESULT hr = source_->GetStreamPosition(type, nth, index);
        if (SUCCEEDED(hr)) {
            if (nth) *nth += range_.typeIndexOffset;
            if (index) *index += range_.fileIndexOffset;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetStart(int64_t* time) override {
        if (!time) return E_POINTER;
        *time = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Control(unsigned code) override { return source_->Control(code); }
    HRESULT STDMETHODCALLTYPE Flush() override { return source_->Flush(); }
    HRESULT STDMETHODCALLTYPE GetLength(int64_t* length) override {
        if (!length) return E_POINTER;
        *length = range_.length;
        return S_OK;
    }

protected:
    ~StreamBase() override {
        source_->Release();
        file_->Release();
    }
    IHvReadFile* file_;
    Interface* source_;
    SubClipRange range_;
};

class VideoStream final : public StreamBase<IHvReadVideoStream> {
public:
    using StreamBase::StreamBase;

    HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) override {
        if (!time) return E_POINTER;
        *time = range_.rate > 0 ? SubClip_TimeOfUnit(range_.length, range_.rate) : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        HRESULT hr = source_->GetFormat(format);
        if (SUCCEEDED(hr) && format && range_.reversed) SwapFieldOrder(&format->vex.eInterlace);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        HRESULT hr = source_->GetNativeFormat(format);
        if (format && range_.reversed) SwapFieldOrder(&format->vex.eInterlace);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        if (format && range_.reversed) SwapFieldOrder(&format->vex.eInterlace);
        return source_->SetFormat(format);
    }
    HRESULT STDMETHODCALLTYPE GetFrameBufferSize(int64_t frame, const HVGETFRAMEARGS* args, int* bytes) override {
        return source_->GetFrameBufferSize(frame, args, bytes);
    }
    HRESULT STDMETHODCALLTYPE GetFrameInfo(int64_t frame, const HVGETFRAMEARGS* args,
                                           HVGETFRAMEINFO* info) override {
        if (!info) return E_POINTER;
        std::memset(info, 0, sizeof *info);
        const int64_t source = SubClip_SourceFrame(frame, range_.start, range_.length, range_.reversed);
        if (source < 0) return E_FAIL;
        HRESULT hr = source_->GetFrameInfo(source, args, info);
        if (SUCCEEDED(hr)) Relabel(frame, info);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE ReadFrame(int64_t frame, const HVGETFRAMEARGS* args, _hvmemorytoken* token,
                                        HVGETFRAMEINFO* info, int* extra) override {
        const int64_t source = SubClip_SourceFrame(frame, range_.start, range_.length, range_.reversed);
        if (source < 0) return E_FAIL;
        _hvmemorytoken copy{};
        if (token) copy = *token;
        HRESULT hr = source_->ReadFrame(source, args, token ? &copy : nullptr, info, extra);
        if (SUCCEEDED(hr) && info) Relabel(frame, info);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Reserved18() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryOption20() override { return source_->QueryOption20(); }
    HRESULT STDMETHODCALLTYPE GetAspectValue(double* value) override { return source_->GetAspectValue(value); }
    HRESULT STDMETHODCALLTYPE GetFrameRate(double* fps) override {
        if (!fps) return E_POINTER;
        *fps = range_.rate;
        return S_OK;
    }

private:
    void Relabel(int64_t frame, HVGETFRAMEINFO* info) const {
        info->llFrame = frame;
        if (range_.reversed) SwapFieldOrder(&info->vex.eInterlace);
    }
};

class AudioStream final : public StreamBase<IHvReadAudioStream> {
public:
    using StreamBase::StreamBase;

    HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) override {
        if (!time) return E_POINTER;
        const int rate = SampleRate();
        if (rate == 0) return E_FAIL;
        *time = static_cast<int64_t>(static_cast<double>(range_.length) * 1e7 / rate + 0.5);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBlockAlign(int* bytes) override {
        if (!bytes) return E_POINTER;
        if (!filled_) {
            _HVFILESTREAMFORMATINFOv2 format{};
            format.cbSize = sizeof format;
            GetFormat(&format);
        }
        *bytes = filled_ ? wfx_.nBlockAlign : 0;
        return filled_ ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        HRESULT hr = source_->GetFormat(format);
        if (SUCCEEDED(hr)) Keep(format);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        HRESULT hr = source_->GetNativeFormat(format);
        if (SUCCEEDED(hr) && format) format->llLength = range_.length;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        HRESULT hr = source_->SetFormat(format);
        if (SUCCEEDED(hr)) Keep(format);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE ReadSamples(int64_t position, _hvmemorytoken* token, unsigned count,
                                          unsigned* read) override {
        if (read) *read = 0;
        if (position < 0) return E_INVALIDARG;
        if (position >= range_.length) return S_FALSE;
        const int64_t e = std::min<int64_t>(count, range_.length - position);
        const int64_t from = range_.reversed ? range_.start + range_.length - e - position : range_.start + position;
        if (from < 0) return S_FALSE;
        _hvmemorytoken copy{};
        if (token) copy = *token;
        unsigned got = 0;
        HRESULT hr = source_->ReadSamples(from, token ? &copy : nullptr, static_cast<unsigned>(e), &got);
        if (read) *read = got;
        if (FAILED(hr) || !range_.reversed || !token || got == 0) return hr;
        return Reverse(*token, got);
    }
    HRESULT STDMETHODCALLTYPE ReadSamplesEx(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetReadPosition(int64_t position) override {
        return position == -1 ? S_OK : source_->SetReadPosition(position);
    }

private:
    int SampleRate() const { return static_cast<int>(std::lround(range_.rate)); }

    void Keep(_HVFILESTREAMFORMATINFOv2* format) {
        if (!format) return;
        format->llLength = range_.length;
        wfx_ = format->wfx;
        filled_ = true;
    }

    // Turns the frames read into the caller's memory backwards, in place.
    HRESULT Reverse(const _hvmemorytoken& token, unsigned frames) {
        int align = 0;
        if (FAILED(GetBlockAlign(&align)) || align <= 0) return E_FAIL;
        // Tokens of other processes and shared sections would need mapping: reversed reads take plain
        // memory of this process, as the engines hand out.
        if (token.eKind != 0 || (token.dwOwnerPid && token.dwOwnerPid != GetCurrentProcessId())) return E_NOTIMPL;
        uint8_t* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(token.pBase)) + token.cbOffset;
        if (static_cast<int64_t>(frames) * align > token.cbCapacity - token.cbOffset) return E_UNEXPECTED;
        std::vector<uint8_t> swap(static_cast<size_t>(align));
        for (unsigned a = 0, b = frames - 1; a < b; ++a, --b) {
            uint8_t* x = data + static_cast<size_t>(a) * align;
            uint8_t* y = data + static_cast<size_t>(b) * align;
            std::memcpy(swap.data(), x, swap.size());
            std::memcpy(x, y, swap.size());
            std::memcpy(y, swap.data(), swap.size());
        }
        return S_OK;
    }

    _hvwaveformat wfx_{};
    bool filled_ = false;
};

class ReadMeta final : public Counted<IHvReadMeta> {
public:
    ReadMeta(IHvReadMeta* source, int64_t start, int64_t length, int reversed)
        : source_(source), start_(start), length_(length), reversed_(reversed) {
        if (source_) source_->AddRef();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHvReadMeta))
            return Answer(static_cast<IHvReadMeta*>(this), out);
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetMarkerStream(IStream** stream) override {
        if (!stream) return E_POINTER;
        *stream = nullptr;
        if (!source_) return E_UNEXPECTED;
        tHVLIST list{};
        HRESULT hr = HvList_CreateExZ(&list, sizeof(MediaMarker), 0, 16, 0x40000000, nullptr, 0, nullptr);
        if (FAILED(hr)) return hr;
        IStream* output = nullptr;
        hr = CreateStreamOnHGlobal(nullptr, TRUE, &output);
        if (SUCCEEDED(hr)) {
            // Positions relative to the subclip; mirrored about its end when it plays backwards.
            const int64_t offset = reversed_ ? start_ + length_ : -start_;
            hr = MarkerStream_Filter(source_, &list, output, 1, 0, 0, &start_, &length_, &offset, reversed_);
        }
        HvList_Destroy(&list);
        if (FAILED(hr)) {
            if (output) output->Release();
            return hr;
        }
        *stream = output;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCommandStream(IStream** stream) override {
        if (stream) *stream = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetKeyFrameStream(IStream** stream) override {
        if (stream) *stream = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSummaryText(int key, LPWSTR text, int cch) override {
        constexpr int kTcod = 0x444F4354, kTcdo = 0x4F444354;
        if (key != kTcod && key != kTcdo)
            return source_ ? source_->GetSummaryText(key, text, cch) : E_UNEXPECTED;
        if (!text || cch < 1) return E_INVALIDARG;
        wchar_t value[64] = {};
        int64_t timecode = 0;
        if (source_ && source_->GetSummaryText(kTcod, value, 64) == S_OK) timecode = _wtoi64(value);
        timecode += start_ + (key == kTcdo ? length_ : 0);
        HvPrintF(text, cch, L"%I64d", timecode);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSummaryStream(IStream** stream) override {
        if (stream) *stream = nullptr;
        return source_ ? source_->GetSummaryStream(stream) : E_UNEXPECTED;
    }

private:
    ~ReadMeta() override {
        if (source_) source_->Release();
    }
    IHvReadMeta* source_;
    int64_t start_, length_;
    int reversed_;
};

} // namespace

HRESULT SubClipStream_Make(IHvReadFile* sourceFile, IHvReadStream* source, const SubClipRange& range,
                           IHvReadStream** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!sourceFile || !source) return E_INVALIDARG;
    int type = 0, nth = 0, index = 0;
    HRESULT hr = source->GetStreamPosition(&type, &nth, &index);
    if (FAILED(hr)) return hr;
    if (type == HVSTREAM_AUDIO) {
        IHvReadAudioStream* audio = nullptr;
        hr = source->QueryInterface(IID_IHvReadAudioStream, reinterpret_cast<void**>(&audio));
        if (FAILED(hr)) return hr;
        auto* stream = new (std::nothrow) AudioStream(sourceFile, audio, range);
        audio->Release();
        if (!stream) return E_OUTOFMEMORY;
        *out = stream;
        return S_OK;
    }
    if (type == HVSTREAM_VIDEO) {
        IHvReadVideoStream* video = nullptr;
        hr = source->QueryInterface(IID_IHvReadVideoStream, reinterpret_cast<void**>(&video));
        if (FAILED(hr)) return hr;
        auto* stream = new (std::nothrow) VideoStream(sourceFile, video, range);
        video->Release();
        if (!stream) return E_OUTOFMEMORY;
        *out = stream;
        return S_OK;
    }
    return E_UNEXPECTED;
}

HRESULT SubClipReadMeta_Create(IHvReadMeta* source, int64_t start, int64_t length, int reversed,
                               IHvReadMeta** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) ReadMeta(source, start, length, reversed);
    return *out ? S_OK : E_OUTOFMEMORY;
}
