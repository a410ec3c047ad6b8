// Audio and video stream objects over a parsed media. Audio is read straight from the file's byte ranges into
// the caller's buffer; video frames come from the media's frame source in their native format and are
// converted when the caller asks for RGB.
#include "fio_internal.h"
#include "fio_unknown.h"

#include <algorithm>
#include <cstring>

namespace fio {
namespace {

template <class I, const IID& Own> class StreamBase : public FioUnknown<I, IID_IHvReadStream, Own> {
public:
    StreamBase(const std::shared_ptr<Media>& media, int index, IHvReadFile* file)
        : media_(media), index_(index), file_(file), native_(media->streams[index]) {
        if (file_) file_->AddRef();
        delivered_ = native_;
    }
    ~StreamBase() override {
        if (file_) file_->Release();
    }

    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass** cls) override {
        if (!cls) return E_POINTER;
        *cls = nullptr;
        return file_ ? file_->GetFileClass(cls) : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetFile(IHvReadFile** file) override {
        if (!file) return E_POINTER;
        *file = file_;
        if (!file_) return E_NOTIMPL;
        file_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamFlags(int* flags) override {
        if (!flags) return E_INVALIDARG;
        *flags = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamPosition(int* type, int* nth, int* index) override {
        int n = 0;
        for (int i = 0; i < index_; ++i)
            if (media_->streams[i].eStreamType == native_.eStreamType) ++n;
        if (type) *type = native_.eStreamType;
        if (nth) *nth = n;
        if (index) *index = index_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStart(int64_t* time) override {
        if (!time) return E_INVALIDARG;
        *time = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Control(unsigned) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flush() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLength(int64_t* length) override {
        if (!length) return E_INVALIDARG;
        *length = native_.llLength;
        return S_OK;
    }

protected:
    std::shared_ptr<Media> media_;
    int index_;
    IHvReadFile* file_;
    _HVFILESTREAMFORMATINFOv2 native_;
    std::mutex lock_; // guards delivered_
    _HVFILESTREAMFORMATINFOv2 delivered_;
};

// Sample frames straight from the file's byte ranges.
class ExtentSamples final : public SampleSource {
public:
    ExtentSamples(std::shared_ptr<File> f, std::vector<SampleExtent> extents, uint32_t align)
        : file_(std::move(f)), extents_(std::move(extents)), align_(align) {}
    HRESULT Read(int64_t position, uint8_t* dst, uint32_t frames) override {
        uint64_t pos = (uint64_t)position * align_, bytes = (uint64_t)frames * align_;
        auto it = std::upper_bound(extents_.begin(), extents_.end(), pos,
                                   [](uint64_t p, const SampleExtent& e) { return p < e.firstByte; });
        if (it == extents_.begin()) return HV_E_READ;
        --it;
        while (bytes) {
            if (it == extents_.end()) return HV_E_READ;
            uint64_t within = pos - it->firstByte;
            if (within >= it->bytes) {
                ++it;
                continue;
            }
            uint64_t n = std::min(bytes, it->bytes - within);
            HRESULT hr = file_->ReadAt(it->fileOffset + within, dst, (size_t)n);
            if (FAILED(hr)) return hr;
            dst += n;
            pos += n;
            bytes -= n;
            ++it;
        }
        return S_OK;
    }

private:
    std::shared_ptr<File> file_;
    std::vector<SampleExtent> extents_;
    uint32_t align_;
};

class AudioStream final : public StreamBase<IHvReadAudioStream, IID_IHvReadAudioStream> {
public:
    AudioStream(const std::shared_ptr<Media>& media, int index, IHvReadFile* file,
                std::unique_ptr<SampleSource> source)
        : StreamBase(media, index, file), source_(std::move(source)) {}

    HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) override {
        if (!time) return E_INVALIDARG;
        return HvFio_TimeFromSamples(native_.llLength, native_.wfx.nSamplesPerSec, time);
    }
    HRESULT STDMETHODCALLTYPE GetBlockAlign(int* bytes) override {
        if (!bytes) return E_INVALIDARG;
        *bytes = native_.wfx.nBlockAlign;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        if (!format) return E_INVALIDARG;
        *format = native_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        return GetFormat(format);
    }
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        if (!format) return E_INVALIDARG;
        // Samples are delivered as stored; a request for another wave format is answered with the real one.
        const _hvwaveformat& w = format->wfx;
        bool same = w.nSamplesPerSec == native_.wfx.nSamplesPerSec && w.nChannels == native_.wfx.nChannels &&
                    w.eSampleType == native_.wfx.eSampleType && w.nBlockAlign == native_.wfx.nBlockAlign;
        bool empty = w.nSamplesPerSec == 0 && w.nChannels == 0 && w.wFormatTag == 0;
        *format = native_;
        return same || empty ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE ReadSamples(int64_t position, _hvmemorytoken* token, unsigned count,
                                          unsigned* read) override {
        if (read) *read = 0;
        if (!token || position < 0) return E_INVALIDARG;
        if (position >= native_.llLength || count == 0) return S_FALSE;
        const uint32_t align = (uint32_t)native_.wfx.nBlockAlign;
        TokenWriter out(token);
        if (FAILED(out.Status())) return out.Status();
        uint64_t frames = std::min<uint64_t>(count, (uint64_t)(native_.llLength - position));
        frames = std::min<uint64_t>(frames, (uint64_t)out.Bytes() / align);
        if (frames == 0) return E_INVALIDARG; // the buffer cannot hold one sample frame
        HRESULT hr;
        {
            std::lock_guard guard(lock_);
            hr = source_->Read(position, out.Data(), (uint32_t)frames);
        }
        if (FAILED(hr)) return hr;
        hr = out.Commit();
        if (FAILED(hr)) return hr;
        if (read) *read = (unsigned)frames;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReadSamplesEx(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetReadPosition(int64_t) override { return S_OK; }

protected:
private:
    std::unique_ptr<SampleSource> source_;
};

class VideoStream final : public StreamBase<IHvReadVideoStream, IID_IHvReadVideoStream> {
public:
    VideoStream(const std::shared_ptr<Media>& media, int index, IHvReadFile* file,
                std::unique_ptr<FrameSource> src)
        : StreamBase(media, index, file), source_(std::move(src)) {}

    HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) override {
        if (!time) return E_INVALIDARG;
        return HvFio_TimeFromFrames(native_.llLength, native_.vex.dFPS, time);
    }
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        if (!format) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        *format = delivered_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        if (!format) return E_INVALIDARG;
        *format = native_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) override {
        if (!format) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        HRESULT hr = S_OK;
        const BITMAPINFOHEADER& want = format->bih;
        if (format->cbSize == (int32_t)sizeof(*format) && format->eStreamType == HVSTREAM_VIDEO &&
            (want.biWidth || want.biHeight || want.biCompression)) {
            BITMAPINFOHEADER target{};
            if (Resolve(want.biCompression, want.biBitCount, &target) &&
                want.biWidth == native_.bih.biWidth &&
                std::abs(want.biHeight) == std::abs(native_.bih.biHeight))
                HvFio_SetStreamFormatInfo(&delivered_, &target, &native_.vex, native_.llLength);
            if (memcmp(&want, &delivered_.bih, sizeof(BITMAPINFOHEADER)) != 0 ||
                memcmp(&format->vex, &delivered_.vex, sizeof(tHVVIDEOEXTENSION)) != 0)
                hr = S_FALSE;
        }
        *format = delivered_;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetFrameBufferSize(int64_t, const HVGETFRAMEARGS* args, int* bytes) override {
        if (!bytes) return E_INVALIDARG;
        BITMAPINFOHEADER out = Target(args);
        *bytes = HvFio_FrameBytes(&out, nullptr);
        return *bytes > 0 ? S_OK : E_UNEXPECTED;
    }
    HRESULT STDMETHODCALLTYPE GetFrameInfo(int64_t frame, const HVGETFRAMEARGS* args,
                                           HVGETFRAMEINFO* info) override {
        if (!info) return E_INVALIDARG;
        Describe(frame, Target(args), info);
        if (frame < 0) return E_INVALIDARG;
        return frame >= native_.llLength ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReadFrame(int64_t frame, const HVGETFRAMEARGS* args, _hvmemorytoken* token,
                                        HVGETFRAMEINFO* info, int* extra) override {
        if (extra) *extra = 0;
        if (!token || frame < 0) return E_INVALIDARG;
        const BITMAPINFOHEADER out = Target(args);
        if (info) Describe(frame, out, info);
        if (frame >= native_.llLength) return S_FALSE;
        if (!source_) return HV_E_NOCODEC;
        const int outBytes = HvFio_FrameBytes(&out, nullptr);
        const int nativeBytes = HvFio_FrameBytes(&native_.bih, nullptr);
        if (outBytes <= 0 || nativeBytes <= 0) return E_UNEXPECTED;
        TokenWriter dst(token);
        if (FAILED(dst.Status())) return dst.Status();
        if (dst.Bytes() < outBytes) return E_INVALIDARG;
        HRESULT hr;
        std::lock_guard guard(readLock_);
        if (memcmp(&out, &native_.bih, sizeof(out)) == 0) {
            hr = source_->ReadFrame(frame, dst.Data(), nativeBytes);
        } else {
            std::unique_ptr<uint8_t[]> tmp(new (std::nothrow) uint8_t[(size_t)nativeBytes]);
            if (!tmp) return E_OUTOFMEMORY;
            hr = source_->ReadFrame(frame, tmp.get(), nativeBytes);
            if (SUCCEEDED(hr)) hr = ConvertFrame(native_.bih, tmp.get(), out, dst.Data());
        }
        if (SUCCEEDED(hr)) hr = dst.Commit();
        return FAILED(hr) ? hr : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved18() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryOption20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAspectValue(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrameRate(double* fps) override {
        if (!fps) return E_INVALIDARG;
        *fps = native_.vex.dFPS;
        return S_OK;
    }

protected:
private:
    // The RGB form a caller may ask for, or the native form.
    bool Resolve(uint32_t fcc, int bits, BITMAPINFOHEADER* out) const {
        BITMAPINFOHEADER b = native_.bih;
        b.biHeight = std::abs(b.biHeight);
        if (fcc == native_.bih.biCompression &&
            (fcc != BI_RGB || bits == native_.bih.biBitCount || bits == 0)) {
            *out = native_.bih;
            return true;
        }
        if (fcc != BI_RGB || (bits != 24 && bits != 32)) return false;
        b.biCompression = BI_RGB;
        b.biBitCount = (WORD)bits;
        b.biSizeImage = 0;
        b.biSizeImage = (DWORD)HvFio_FrameBytes(&b, nullptr);
        if (!CanConvert(native_.bih, b)) return false;
        *out = b;
        return true;
    }
    BITMAPINFOHEADER Target(const HVGETFRAMEARGS* args) {
        std::lock_guard guard(lock_);
        BITMAPINFOHEADER b = delivered_.bih;
        if (args && args->cBitsPerPixel) {
            BITMAPINFOHEADER asked{};
            if (Resolve(args->fccPixelType, args->cBitsPerPixel, &asked)) b = asked;
        }
        return b;
    }
    void Describe(int64_t frame, const BITMAPINFOHEADER& out, HVGETFRAMEINFO* info) {
        memset(info, 0, sizeof(*info));
        info->llFrame = frame;
        info->dVideoScale = 1.0;
        info->vex = native_.vex;
        if (out.biBitCount != 32) info->vex.Alpha.eType = 0;
        info->bih = out;
        info->cbFrame = HvFio_FrameBytes(&out, &info->pitch);
    }
    std::unique_ptr<FrameSource> source_;
    std::mutex readLock_; // frame sources keep decoder state
};

} // namespace

SampleSource* MakeExtentSamples(std::shared_ptr<File> file, std::vector<SampleExtent> extents,
                                uint32_t align) {
    return new (std::nothrow) ExtentSamples(std::move(file), std::move(extents), align);
}

HRESULT CreateAudioStream(const std::shared_ptr<Media>& media, int index, IHvReadFile* file,
                          IHvReadStream** out) {
    *out = nullptr;
    const auto& f = media->streams[index];
    if (f.wfx.IsCompressed() || f.wfx.nBlockAlign <= 0) return HV_E_NOCODEC;
    std::unique_ptr<SampleSource> source;
    HRESULT hr = media->CreateSampleSource(index, &source);
    if (FAILED(hr)) return hr;
    auto* s = new (std::nothrow) AudioStream(media, index, file, std::move(source));
    if (!s) return E_OUTOFMEMORY;
    *out = s;
    return S_OK;
}

HRESULT CreateVideoStream(const std::shared_ptr<Media>& media, int index, IHvReadFile* file,
                          IHvReadStream** out) {
    *out = nullptr;
    std::unique_ptr<FrameSource> src;
    HRESULT hr = media->CreateFrameSource(index, &src);
    if (FAILED(hr)) return hr;
    auto* s = new (std::nothrow) VideoStream(media, index, file, std::move(src));
    if (!s) return E_OUTOFMEMORY;
    *out = s;
    return S_OK;
}

} // namespace fio
