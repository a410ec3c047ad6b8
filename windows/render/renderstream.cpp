#include "windows/render/renderstream.h"

#include "hvcore/hvvideo.h"
#include "project/projectaccess.h"
#include "video2/render/imagepool/imagebuffer.h"
#include "video2/render/videoservices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int64_t FramesOfTime(int64_t time, double rate) {
    return static_cast<int64_t>(std::floor(double(time) * rate / 1e7 + 0.00001));
}

int32_t FrameBytes(const BITMAPINFOHEADER& h) {
    return ((h.biBitCount * h.biWidth + 31) / 8 & ~3) * std::abs(h.biHeight);
}

} // namespace

CRenderStream::CRenderStream(int scalingAllowed, IUnknown* captions, int stereoMode, const int32_t stereoValues[3])
    : scalingAllowed_(scalingAllowed), captions_(captions), stereoMode_(stereoMode) {
    if (captions_) captions_->AddRef();
    if (stereoValues) std::memcpy(stereoValues_, stereoValues, sizeof(stereoValues_));
    lock_ = CreateSemaphoreW(nullptr, 1, 1, nullptr);
}

CRenderStream::~CRenderStream() {
    // Workers may still render frames queued ahead for this stream's output.
    if (CVideoServices* services = HvVideoServices_Get()) services->CancelAndWait(&output_);
    if (frame_) HvVideo_ReleaseFrameBuffer(frame_);
    std::free(blank_);
    if (captions_) captions_->Release();
    if (lock_) CloseHandle(lock_);
}

HRESULT CRenderStream::Init(HVPROJECT* project, int formatIndex, const BITMAPINFOHEADER* header,
                            const tHVVIDEOEXTENSION* vex, int64_t startFrame, int64_t frameCount, int secondOfSet,
                            int64_t timecodeStart, int useRotation) {
    if (!project || !header || !vex) return E_INVALIDARG;
    if (!lock_) return E_OUTOFMEMORY;
    output_ = HvRenderOutput{project, formatIndex};
    queuedThrough_ = -1;
    nominal_ = *header;
    nominal_.biSize = sizeof(BITMAPINFOHEADER);
    nominal_.biSizeImage = DWORD(FrameBytes(nominal_));
    current_ = nominal_;
    vex_ = *vex;
    if (!vex_.cbSize) vex_.cbSize = sizeof(tHVVIDEOEXTENSION);
    vex_.dFPS = HvVideo_ApproxFrameRateToExact(vex_.dFPS);
    startFrame_ = startFrame;
    frameCount_ = frameCount >= 1 ? frameCount : FramesOfTime(Project_GetLength(project), vex_.dFPS);
    firstOfSet_ = secondOfSet ? 0 : 1;
    timecodeStart_ = timecodeStart;
    useRotation_ = useRotation;
    scaleExponent_ = 0;
    quality_ = 0;
    return S_OK;
}

HRESULT CRenderStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IStream))
        *out = static_cast<IStream*>(this);
    else if (IsEqualIID(iid, IID_IHvReadVideoRenderStream) || IsEqualIID(iid, IID_IHvReadStream))
        *out = static_cast<IHvReadVideoRenderStream*>(this);
    else if (IsEqualIID(iid, IID_IVideoStreamScaleAndQuality))
        *out = static_cast<IVideoStreamScaleAndQuality*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CRenderStream::AddRef() {
    return ULONG(InterlockedIncrement(&refs_));
}

ULONG CRenderStream::Release() {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return ULONG(n);
}

HRESULT CRenderStream::Read(void*, ULONG, ULONG* read) {
    if (read) *read = 0;
    return S_OK;
}

HRESULT CRenderStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
    const int64_t size = nominal_.biSizeImage ? int64_t(nominal_.biSizeImage) : 1;
    const int64_t frames = move.QuadPart / size;
    if (origin == STREAM_SEEK_SET)
        position_ = frames;
    else if (origin == STREAM_SEEK_CUR)
        position_ += frames;
    else if (origin == STREAM_SEEK_END)
        position_ = frames + frameCount_;
    if (position) position->QuadPart = uint64_t(position_ * size);
    return S_OK;
}

HRESULT CRenderStream::GetStreamFlags(int* flags) {
    if (flags) *flags = 0;
    return S_OK;
}

HRESULT CRenderStream::GetStreamPosition(int* type, int* nth, int* index) {
    if (type) *type = HVSTREAM_VIDEO;
    if (nth) *nth = 0;
    if (index) *index = 0;
    return S_OK;
}

HRESULT CRenderStream::GetDuration(int64_t* time) {
    if (!time || vex_.dFPS == 0) return E_FAIL;
    *time = static_cast<int64_t>(std::floor(double(frameCount_) * 1e7 / vex_.dFPS + 0.00001));
    return S_OK;
}

HRESULT CRenderStream::GetStart(int64_t* time) {
    if (!time) return E_POINTER;
    *time = timecodeStart_;
    return S_OK;
}

HRESULT CRenderStream::GetLength(int64_t* length) {
    if (length) *length = frameCount_;
    return S_OK;
}

HRESULT CRenderStream::Describe(_HVFILESTREAMFORMATINFOv2* format, const BITMAPINFOHEADER& header) {
    if (!format) return E_POINTER;
    WaitForSingleObject(lock_, INFINITE);
    const HRESULT hr = HvFio_SetStreamFormatInfo(format, &header, &vex_, 0);
    ReleaseSemaphore(lock_, 1, nullptr);
    return hr;
}

HRESULT CRenderStream::GetFormat(_HVFILESTREAMFORMATINFOv2* format) {
    return Describe(format, nominal_);
}

HRESULT CRenderStream::GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) {
    return Describe(format, current_);
}

HRESULT CRenderStream::SetFormat(_HVFILESTREAMFORMATINFOv2* format) {
    if (!format) return E_POINTER;
    HRESULT hr = S_FALSE;
    const auto* words = reinterpret_cast<const int32_t*>(format);
    if (words[0] == 0 || words[1] == 0 ||
        (format->bih.biWidth == 0 && format->bih.biHeight == 0 && format->bih.biCompression == 0)) {
        nominal_ = current_;
        hr = S_OK;
    } else if (format->bih.biWidth == current_.biWidth && format->bih.biHeight == current_.biHeight &&
               format->bih.biCompression == current_.biCompression &&
               format->bih.biBitCount == current_.biBitCount) {
        hr = S_OK;
    }
    GetFormat(format);
    return hr;
}

HRESULT CRenderStream::RenderFrame(int64_t n, _hvmemorytoken* token, void** pixels, HVGETFRAMEINFO* info,
                                   int* bytes) {
    if (token) std::memset(token, 0, sizeof(*token));
    if (pixels) *pixels = nullptr;
    if (info) std::memset(info, 0, sizeof(*info));
    if (bytes) *bytes = 0;
    if (n < 0 || n >= frameCount_) return S_FALSE;
    WaitForSingleObject(lock_, INFINITE);
    frame_ = nullptr;
    QueueAhead(n);
    CImageBuffer* buffer = nullptr;
    int32_t flagWord = 0;
    HRESULT hr = HvRender_RenderFrame(startFrame_ + n, &output_, nullptr, nullptr, nullptr, nullptr, nullptr, &buffer,
                                      nullptr, nullptr, 0, nullptr, 1, 0, -1, nullptr, 0, useRotation_, 0, 0, 0,
                                      &flagWord);
    if (FAILED(hr)) {
        if (buffer) HvVideo_ReleaseFrameBuffer(buffer);
        ReleaseSemaphore(lock_, 1, nullptr);
        return hr;
    }
    BITMAPINFOHEADER header = nominal_;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* bits = nullptr;
    LONG stride = 0;
    if (buffer && buffer->GetBytesPerPixel() == 4 && buffer->GetWidth() == nominal_.biWidth &&
        buffer->GetHeight() == std::abs(nominal_.biHeight)) {
        frame_ = buffer;
        bits = buffer->LockBits(false);
        stride = buffer->GetStride(false);
    } else if (buffer) {
        // A frame in a form writers do not take (a float project) is not passed off as a picture.
        HvVideo_ReleaseFrameBuffer(buffer);
        ReleaseSemaphore(lock_, 1, nullptr);
        return E_FAIL;
    } else {
        // Nothing to render at this time: the frame is transparent black.
        if (!blank_) blank_ = std::calloc(size_t(nominal_.biWidth) * std::abs(nominal_.biHeight), 4);
        if (!blank_) {
            ReleaseSemaphore(lock_, 1, nullptr);
            return E_OUTOFMEMORY;
        }
        bits = blank_;
        stride = nominal_.biWidth * 4;
    }
    header.biSizeImage = DWORD(stride) * DWORD(std::abs(header.biHeight));
    if (token) {
        token->pBase = reinterpret_cast<uintptr_t>(bits);
        token->cbSize = int32_t(header.biSizeImage);
        token->cbCapacity = int32_t(header.biSizeImage);
        token->eKind = 0;
        token->dwOwnerPid = GetCurrentProcessId();
    }
    if (info) {
        info->llFrame = n;
        info->dVideoScale = std::ldexp(1.0, -scaleExponent_);
        info->cbFrame = int32_t(header.biSizeImage);
        info->vex = vex_;
        info->bih = header;
        info->pitch.lPitch = stride;
    }
    if (pixels) *pixels = bits;
    if (bytes) *bytes = int32_t(header.biSizeImage);
    position_ = startFrame_ + n + 1;
    return S_OK;
}

// Writers pull frames in order and spend a frame's time writing it: the render workers render the next frames
// meanwhile, one each, and the stream then finds them in the frame cache.
void CRenderStream::QueueAhead(int64_t n) {
    // A writer that may ask for another size renders frame by frame at the size it asks.
    if (scalingAllowed_) return;
    CVideoServices* services = HvVideoServices_Get();
    const int64_t depth = services ? services->GetWorkerCount() : 0;
    if (depth <= 0) return;
    if (queuedThrough_ < n || queuedThrough_ > n + depth) queuedThrough_ = n;
    const int64_t last = std::min(n + depth, frameCount_ - 1);
    while (queuedThrough_ < last) {
        ++queuedThrough_;
        if (HvRender_QueueFrame(&output_, startFrame_ + queuedThrough_, 0, 1, 0, -1) != S_OK) break;
    }
}

HRESULT CRenderStream::ReleaseFrame(void* release) {
    if (!release) return S_OK;
    if (frame_) HvVideo_ReleaseFrameBuffer(frame_);
    frame_ = nullptr;
    ReleaseSemaphore(lock_, 1, nullptr);
    return S_OK;
}

HRESULT CRenderStream::SetScaleAndQuality(double scale, int quality) {
    if (!scalingAllowed_) return S_FALSE;
    WaitForSingleObject(lock_, INFINITE);
    quality_ = quality ? quality : 3;
    scaleExponent_ = scale == 0 ? 0 : int(std::lround(0.000000015 - std::log2(scale)));
    ReleaseSemaphore(lock_, 1, nullptr);
    return S_OK;
}

HRESULT CRenderStream::GetScaleAndQuality(double* scale, int* quality) {
    if (scale) *scale = std::ldexp(1.0, -scaleExponent_);
    if (quality) *quality = quality_;
    return S_OK;
}
