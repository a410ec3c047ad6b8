#include "fio_render_writer.h"

#include <ks.h>
#include <ksmedia.h>

#include <algorithm>
#include <cstring>

namespace fio {

namespace {
constexpr size_t kOutBuffer = 1 << 20;
}

OutFile::~OutFile() {
    Finish(false);
}

HRESULT OutFile::Create(const std::wstring& path) {
    handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    path_ = path;
    buffer_.reserve(kOutBuffer);
    position_ = 0;
    return S_OK;
}

// Writes a block straight to the file, in pieces WriteFile takes.
HRESULT OutFile::WriteThrough(const uint8_t* data, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
        DWORD wrote = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes - done, 1u << 30));
        if (!WriteFile(handle_, data + done, want, &wrote, nullptr) || wrote == 0)
            return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
        done += wrote;
    }
    return S_OK;
}

HRESULT OutFile::Flush() {
    const HRESULT hr = WriteThrough(buffer_.data(), buffer_.size());
    if (SUCCEEDED(hr)) buffer_.clear();
    return hr;
}

HRESULT OutFile::Write(const void* data, size_t bytes) {
    if (handle_ == INVALID_HANDLE_VALUE) return E_UNEXPECTED;
    const auto* p = static_cast<const uint8_t*>(data);
    position_ += bytes;
    if (buffer_.size() + bytes > kOutBuffer) {
        HRESULT hr = Flush();
        if (FAILED(hr)) return hr;
        // Large blocks (whole frames) go straight to the file: no copy, and the buffer keeps its memory.
        if (bytes >= kOutBuffer) return WriteThrough(p, bytes);
    }
    buffer_.insert(buffer_.end(), p, p + bytes);
    return S_OK;
}

HRESULT OutFile::WriteAt(uint64_t offset, const void* data, size_t bytes) {
    HRESULT hr = Flush();
    if (FAILED(hr)) return hr;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD wrote = 0;
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) ||
        !WriteFile(handle_, data, static_cast<DWORD>(bytes), &wrote, nullptr) || wrote != bytes)
        return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
    at.QuadPart = static_cast<LONGLONG>(position_);
    if (!SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)) return HRESULT_FROM_WIN32(GetLastError());
    return S_OK;
}

HRESULT OutFile::Finish(bool keep) {
    if (handle_ == INVALID_HANDLE_VALUE) return S_OK;
    HRESULT hr = keep ? Flush() : S_OK;
    if (!CloseHandle(handle_) && SUCCEEDED(hr)) hr = HRESULT_FROM_WIN32(GetLastError());
    handle_ = INVALID_HANDLE_VALUE;
    buffer_.clear();
    if (!keep || FAILED(hr)) DeleteFileW(path_.c_str());
    return hr;
}

HRESULT AudioPull::Open(IHvReadAudioStream* stream, const WAVEFORMATEX& format) {
    if (!stream) return E_POINTER;
    stream_ = stream;
    format_ = format;
    _HVFILESTREAMFORMATINFOv2 info{};
    info.cbSize = sizeof(info);
    info.eStreamType = HVSTREAM_AUDIO;
    HRESULT hr = info.wfx.Init(32, &format);
    if (SUCCEEDED(hr)) hr = stream->SetFormat(&info);
    if (FAILED(hr)) return hr;
    length_ = 0;
    hr = stream->GetLength(&length_);
    if (FAILED(hr)) return hr;
    return length_ < 0 ? HV_E_NODATA : S_OK;
}

HRESULT AudioPull::Read(int64_t position, void* data, unsigned frames, unsigned* got) {
    *got = 0;
    _hvmemorytoken token{};
    HvMemoryToken_InitPlain(&token, data, static_cast<int32_t>(frames * format_.nBlockAlign));
    HRESULT hr = stream_->ReadSamples(position, &token, frames, got);
    if (FAILED(hr)) return hr;
    if (*got > frames) *got = frames;
    return S_OK;
}

HRESULT FramePull::Open(IHvReadVideoRenderStream* stream) {
    if (!stream) return E_POINTER;
    stream_ = stream;
    _HVFILESTREAMFORMATINFOv2 info{};
    info.cbSize = sizeof(info);
    HRESULT hr = stream->GetFormat(&info);
    if (FAILED(hr)) return hr;
    width_ = info.bih.biWidth;
    height_ = std::abs(info.bih.biHeight);
    fps_ = info.vex.dFPS;
    frames_ = 0;
    hr = stream->GetLength(&frames_);
    if (FAILED(hr)) return hr;
    if (width_ <= 0 || height_ <= 0 || fps_ <= 0 || frames_ < 0) return HV_E_NODATA;
    return S_OK;
}

HRESULT FramePull::Get(int64_t n, const uint8_t** bits, LONG* stride) {
    Release();
    _hvmemorytoken token{};
    HVGETFRAMEINFO info{};
    int extra = 0;
    void* pixels = nullptr;
    HRESULT hr = stream_->RenderFrame(n, &token, &pixels, &info, &extra);
    if (hr == S_FALSE) return HV_E_NODATA;
    if (FAILED(hr)) return hr;
    out_ = true;
    if (info.bih.biBitCount != 32 || info.bih.biWidth != width_ || std::abs(info.bih.biHeight) != height_)
        return HV_E_NOCODEC;
    if (token.pBase) {
        mapping_.emplace(token, HVMEMTOKEN_READ);
        pixels = mapping_->Pointer();
        if (!pixels) return E_OUTOFMEMORY;
    }
    if (!pixels) return HV_E_NOCODEC;
    *bits = static_cast<const uint8_t*>(pixels);
    *stride = info.pitch.lPitch ? info.pitch.lPitch : width_ * 4;
    return S_OK;
}

void FramePull::Release() {
    mapping_.reset();
    if (out_) stream_->ReleaseFrame(reinterpret_cast<void*>(1));
    out_ = false;
}

void BgraToBgr(const uint8_t* src, LONG srcStride, int width, int height, uint8_t* dst, LONG dstStride) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + ptrdiff_t(srcStride) * y;
        uint8_t* d = dst + ptrdiff_t(dstStride) * y;
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        std::memset(dst + ptrdiff_t(dstStride) * y + width * 3, 0, size_t(dstStride - width * 3));
    }
}

RenderWriter::~RenderWriter() {
    for (auto* s : video_) s->Release();
    for (auto* s : audio_) s->Release();
}

HRESULT RenderWriter::AddStream(IUnknown* stream, int) {
    if (!stream) return E_POINTER;
    IHvReadVideoRenderStream* video = nullptr;
    if (SUCCEEDED(stream->QueryInterface(IID_IHvReadVideoRenderStream, reinterpret_cast<void**>(&video))) && video) {
        video_.push_back(video);
        return S_OK;
    }
    IHvReadAudioStream* audio = nullptr;
    if (SUCCEEDED(stream->QueryInterface(IID_IHvReadAudioStream, reinterpret_cast<void**>(&audio))) && audio) {
        audio_.push_back(audio);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT RenderWriter::SetMeta(IUnknown*) {
    // The built-in file types carry no markers or summary of a render yet.
    return S_OK;
}

HRESULT RenderWriter::SetFileName(LPCWSTR path) {
    if (!path || !*path) return E_INVALIDARG;
    path_ = path;
    return S_OK;
}

HRESULT RenderWriter::Render(IHvProgress* progress) {
    if (path_.empty()) return E_UNEXPECTED;
    if (rendered_) return E_UNEXPECTED;
    rendered_ = true;
    if (progress) progress->Begin(nullptr, 1);
    const HRESULT hr = Write(progress);
    if (progress && SUCCEEDED(hr)) progress->Finish();
    return hr;
}

HRESULT RenderWriter::GetFileName(LPWSTR path, int cch) {
    if (!path || cch <= 0) return E_INVALIDARG;
    const std::wstring& name = written_.empty() ? path_ : written_;
    if (name.size() >= size_t(cch)) return E_NOT_SUFFICIENT_BUFFER;
    std::memcpy(path, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    return S_OK;
}

WAVEFORMATEXTENSIBLE RenderWriter::AudioFormat() const {
    WAVEFORMATEXTENSIBLE out{};
    templ_.audio.ToWaveFormatEx(&out);
    return out;
}

} // namespace fio
