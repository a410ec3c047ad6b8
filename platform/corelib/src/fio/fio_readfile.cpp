// The reader class object and the file object that every built-in reader class shares: the class parses the
// file into a Media, and the file object answers the reader interface from it. Close drops the parsed media
// (streams keep what they use) and any later call opens the file again.
#include "fio_internal.h"

#include <cstring>

namespace fio {
namespace {

class ReaderClass final : public IHvReadFileClass {
public:
    explicit ReaderClass(const ReaderClassDesc* d) : desc_(d) {}
    const ReaderClassDesc* Desc() const { return desc_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHvReadFileClass)) {
            *out = static_cast<IHvReadFileClass*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = --refs_;
        if (n == 0) delete this;
        return (ULONG)n;
    }
    HRESULT STDMETHODCALLTYPE GetName(LPWSTR text, int cch) override {
        if (!text || cch <= 0) return E_INVALIDARG;
        CopyText(desc_->name, text, cch);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetExtensions(LPWSTR text, int cch) override {
        if (!text || cch <= 0) return E_INVALIDARG;
        CopyText(desc_->extensions, text, cch);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Identify(const void* head, int cb, LPCWSTR) override {
        if (!head || cb < 0) return E_INVALIDARG;
        return desc_->identify(static_cast<const uint8_t*>(head), (size_t)cb) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE CreateReadFile(IHvReadFile** file) override {
        return fio::CreateReadFile(desc_, this, file);
    }
    HRESULT STDMETHODCALLTYPE GetClassRecord(GUID* record) override {
        if (!record) return E_POINTER;
        *record = desc_->clsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamTypes(int* mask) override {
        if (!mask) return E_POINTER;
        *mask = desc_->streamTypes;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsAccessible() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMetaWriterClass(IUnknown** writerClass) override {
        if (writerClass) *writerClass = nullptr;
        return E_NOTIMPL;
    }

private:
    std::atomic<LONG> refs_{1};
    const ReaderClassDesc* desc_;
};

class ReadFile final : public IHvReadFile {
public:
    ReadFile(const ReaderClassDesc* desc, IHvReadFileClass* cls) : desc_(desc), class_(cls) {
        if (cls) cls->AddRef();
    }
    ~ReadFile() {
        if (class_) class_->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHvReadFile)) {
            *out = static_cast<IHvReadFile*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = --refs_;
        if (n == 0) delete this;
        return (ULONG)n;
    }

    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass** cls) override {
        if (!cls) return E_POINTER;
        *cls = class_;
        if (!class_) return E_NOTIMPL;
        class_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormatName(LPWSTR text, int cch) override {
        if (!text || cch <= 0) return E_INVALIDARG;
        text[0] = 0;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        CopyText(m->formatName, text, cch);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamText(LPWSTR text, int cch, int stream, int kind) override {
        if (!text || cch <= 0) return E_INVALIDARG;
        text[0] = 0;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        if (stream < 0 || stream >= (int)m->streams.size()) return E_INVALIDARG;
        if (kind == HVSTREAMTEXT_FORMATNAME) {
            CopyText(stream < (int)m->streamFormatNames.size() && !m->streamFormatNames[stream].empty()
                         ? m->streamFormatNames[stream]
                         : m->formatName,
                     text, cch);
            return S_OK;
        }
        if (kind == HVSTREAMTEXT_ATTRIBUTES) {
            CopyText(StreamAttributesText(m->streams[stream]), text, cch);
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetFileInfo(void* value, int cb, int kind) override {
        if (!value) return E_POINTER;
        if (kind != HVFILEINFO_DATARATE) return E_NOTIMPL;
        if (cb < 8) return E_INVALIDARG;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        memcpy(value, &m->dataRate, 8);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamInfo(void* value, int cb, int stream, int kind) override {
        if (!value) return E_POINTER;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        if (stream < 0 || stream >= (int)m->streams.size()) return E_INVALIDARG;
        if (kind != HVSTREAMINFO_DATARATE) return E_NOTIMPL;
        if (cb < 8) return E_INVALIDARG;
        const auto& f = m->streams[stream];
        int64_t rate = 0;
        if (f.eStreamType == HVSTREAM_AUDIO)
            rate = f.wfx.nAvgBytesPerSec;
        else
            rate = (int64_t)(f.bih.biSizeImage * f.vex.dFPS + 0.5);
        memcpy(value, &rate, 8);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFileData(int, void*, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Close() override {
        std::lock_guard guard(lock_);
        media_.reset();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsOpen() override {
        std::lock_guard guard(lock_);
        return media_ ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Open(int, int) override {
        std::lock_guard guard(lock_);
        if (media_) return S_FALSE;
        return LoadLocked();
    }
    HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR path) override {
        if (!path || !*path) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        path_ = path;
        media_.reset();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPath(LPWSTR path, int cch) override {
        if (!path || cch <= 0) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        if ((int)path_.size() >= cch) {
            path[0] = 0;
            return HV_E_PATHTOOLONG;
        }
        CopyText(path_, path, cch);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) override {
        if (!time) return E_INVALIDARG;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        *time = m->duration;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamCount(int* count) override {
        if (!count) return E_INVALIDARG;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        *count = (int)m->streams.size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamTypeMask(int* mask) override {
        if (!mask) return E_INVALIDARG;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        *mask = 0;
        for (const auto& s : m->streams) *mask |= s.eStreamType;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* records, int first,
                                                  int count) override {
        if (!records || first < 0 || count < 0) return E_INVALIDARG;
        std::shared_ptr<Media> m;
        if (FAILED(Loaded(&m))) return E_FAIL;
        if ((int64_t)first + count > (int64_t)m->streams.size()) return E_INVALIDARG;
        for (int i = 0; i < count; ++i) records[i] = m->streams[first + i];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamType(int stream, int* type, int* nth) override {
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        if (stream < 0 || stream >= (int)m->streams.size()) return E_INVALIDARG;
        int t = m->streams[stream].eStreamType, n = 0;
        for (int i = 0; i < stream; ++i)
            if (m->streams[i].eStreamType == t) ++n;
        if (type) *type = t;
        if (nth) *nth = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindNthStreamOfType(int nth, int type, int* stream) override {
        if (!stream) return E_INVALIDARG;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        return FindNth(*m, nth, type, stream);
    }
    HRESULT STDMETHODCALLTYPE OpenStream(IHvReadStream** stream, int type, int index, int,
                                         _HVFILESTREAMFORMATINFOv2* format) override {
        if (!stream) return E_POINTER;
        *stream = nullptr;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        int absolute = index;
        if (type != -1) {
            hr = FindNth(*m, index, type, &absolute);
            if (FAILED(hr)) return hr;
        }
        if (absolute < 0 || absolute >= (int)m->streams.size()) return E_INVALIDARG;
        Ref<IHvReadStream> s;
        hr = m->streams[absolute].eStreamType == HVSTREAM_AUDIO
                 ? CreateAudioStream(m, absolute, this, s.Out())
                 : CreateVideoStream(m, absolute, this, s.Out());
        if (FAILED(hr)) return hr;
        if (format && format->cbSize == (int32_t)sizeof(*format)) {
            // A requested delivery format: the stream takes it when it can; the record gets what it delivers.
            Ref<IHvReadAudioStream> a;
            Ref<IHvReadVideoStream> v;
            if (SUCCEEDED(s->QueryInterface(IID_IHvReadAudioStream, reinterpret_cast<void**>(a.Out()))))
                a->SetFormat(format);
            else if (SUCCEEDED(s->QueryInterface(IID_IHvReadVideoStream, reinterpret_cast<void**>(v.Out()))))
                v->SetFormat(format);
        }
        *stream = s.Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NegotiateStreamFormat(int stream, int,
                                                    _HVFILESTREAMFORMATINFOv2* format) override {
        if (!format) return E_INVALIDARG;
        Ref<IHvReadStream> s;
        HRESULT hr = OpenStream(s.Out(), -1, stream, 0, nullptr);
        if (FAILED(hr)) return hr;
        Ref<IHvReadAudioStream> a;
        Ref<IHvReadVideoStream> v;
        if (SUCCEEDED(s->QueryInterface(IID_IHvReadAudioStream, reinterpret_cast<void**>(a.Out()))))
            return a->SetFormat(format);
        if (SUCCEEDED(s->QueryInterface(IID_IHvReadVideoStream, reinterpret_cast<void**>(v.Out()))))
            return v->SetFormat(format);
        return E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE GetMeta(IHvReadMeta** meta) override {
        if (!meta) return E_POINTER;
        *meta = nullptr;
        std::shared_ptr<Media> m;
        HRESULT hr = Loaded(&m);
        if (FAILED(hr)) return hr;
        if (!m->meta) return E_FAIL;
        return CreateReadMeta(m->meta, meta);
    }
    HRESULT STDMETHODCALLTYPE GetTimeValue(int64_t* value) override {
        if (value) *value = 0;
        return E_NOTIMPL;
    }

private:
    static HRESULT FindNth(const Media& m, int nth, int type, int* stream) {
        if (nth < 0) return E_INVALIDARG;
        for (size_t i = 0; i < m.streams.size(); ++i)
            if ((m.streams[i].eStreamType & type) && nth-- == 0) {
                *stream = (int)i;
                return S_OK;
            }
        return E_INVALIDARG;
    }
    HRESULT LoadLocked() {
        if (path_.empty()) return E_UNEXPECTED;
        std::shared_ptr<File> f;
        HRESULT hr = File::Open(path_, &f);
        if (FAILED(hr)) return hr;
        std::shared_ptr<Media> m;
        try {
            hr = desc_->parse(f, &m);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        } catch (...) {
            hr = HV_E_EXCEPTION;
        }
        if (FAILED(hr)) return hr;
        if (!m) return E_UNEXPECTED;
        m->file = f;
        media_ = std::move(m);
        return S_OK;
    }
    HRESULT Loaded(std::shared_ptr<Media>* m) {
        std::lock_guard guard(lock_);
        if (!media_) {
            HRESULT hr = LoadLocked();
            if (FAILED(hr)) return hr;
        }
        *m = media_;
        return S_OK;
    }

    std::atomic<LONG> refs_{1};
    const ReaderClassDesc* desc_;
    IHvReadFileClass* class_;
    std::mutex lock_;
    std::wstring path_;
    std::shared_ptr<Media> media_;
};

} // namespace

HRESULT CreateReaderClass(const ReaderClassDesc* desc, IHvReadFileClass** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) ReaderClass(desc);
    return *out ? S_OK : E_OUTOFMEMORY;
}

const ReaderClassDesc* ReaderClassDescOf(IHvReadFileClass* cls) {
    for (const ReaderClassDesc* d : BuiltInReaderClasses()) {
        GUID g{};
        if (cls && SUCCEEDED(cls->GetClassRecord(&g)) && IsEqualGUID(g, d->clsid)) return d;
    }
    return nullptr;
}

HRESULT CreateReadFile(const ReaderClassDesc* desc, IHvReadFileClass* cls, IHvReadFile** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) ReadFile(desc, cls);
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace fio
