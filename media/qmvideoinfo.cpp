#include "media/qmvideoinfo.h"

#include <string.h>

namespace Quenmark {

namespace DS = Quenmark_DirectShow;

namespace {

const FormatHeader kVideoDefaults = {IID_IVideoInfo, FORMATTYPE_RasterVideo, FOURCC_BGRA};

bool InThreeState(int32_t value) {
    return value >= -1 && value <= 2;
}

int32_t HeaderSubtype(const BITMAPINFOHEADER& h) {
    return SubtypeFromCompression(h.biCompression, h.biBitCount);
}

double RateOfFrameTime(REFERENCE_TIME avgTimePerFrame) {
    return 10000000.0 / static_cast<double>(avgTimePerFrame);
}

int32_t FieldOrderFromInterlaceFlags(DWORD flags) {
    if (!(flags & AMINTERLACE_IsInterlaced) || (flags & AMINTERLACE_1FieldPerSample)) return 0;
    return (flags & AMINTERLACE_Field1First) ? 1 : 2;
}

} // namespace

HRESULT CheckBitmapInfoHeader(const BITMAPINFOHEADER* header) {
    if (!header) return E_POINTER;
    int32_t subtype = HeaderSubtype(*header);
    if (!subtype) return S_FALSE;
    return CheckDimensions(subtype, header->biWidth, header->biHeight, header->biSizeImage);
}

HRESULT CheckVideoInfoHeader(const VIDEOINFOHEADER* header) {
    if (!header) return E_POINTER;
    if (header->AvgTimePerFrame <= 0) return S_FALSE;
    return CheckBitmapInfoHeader(&header->bmiHeader);
}

HRESULT CheckVideoInfoHeader2(const VIDEOINFOHEADER2* header) {
    if (!header) return E_POINTER;
    if (header->AvgTimePerFrame <= 0) return S_FALSE;
    return CheckBitmapInfoHeader(&header->bmiHeader);
}

HRESULT CanConvertVideoMediaType(const AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    if (type->majortype != DS::MEDIATYPE_Video || !type->pbFormat) return S_FALSE;
    if (type->formattype == DS::FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER))
        return CheckVideoInfoHeader(reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat));
    if (type->formattype == DS::FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2))
        return CheckVideoInfoHeader2(reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat));
    return S_FALSE;
}

// ---- description ----

VideoInfoBase::VideoInfoBase(CopyingPool<VideoInfoBase>* owner, ObjectPool<VideoInfoBase>* pool)
    : FormatInfo(kVideoDefaults, owner, pool), width_(0), height_(0), frameRate_(0.0), pixelAspect_(1.0),
      fieldOrder_(0), imageSize_(0), auxMode_(0), pulldown_(GUID_NULL) {}

HRESULT VideoInfoBase::AnswerReadOnly(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IVideoInfoHV || riid == IID_IVideoInfoDS || riid == IID_IVideoInfo ||
        riid == IID_IFormatInfo || riid == IID_ICopying)
        *ppv = ReadOnlyFace();
    else if (riid == IID_IMediaTypeToFormatInfo)
        *ppv = MediaTypeFace();
    else if (riid == IID_IUnknown)
        *ppv = static_cast<Unknown*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT VideoInfo::QueryInterface(REFIID riid, void** ppv) {
    return AnswerEditable(riid, ppv);
}

HRESULT VideoInfoBase::AnswerEditable(REFIID riid, void** ppv) {
    if (ppv && (riid == IID_IEditVideoInfoHV || riid == IID_IEditVideoInfoDS || riid == IID_IEditVideoInfo)) {
        *ppv = EditFace();
        AddRef();
        return S_OK;
    }
    return AnswerReadOnly(riid, ppv);
}

VideoInfoBase* VideoInfoBase::CloneReadOnly() {
    VideoInfoBase* copy = NewObject<VideoInfoRO>(owner_, OwnerPool(true));
    if (copy) copy->CopyFrom(this);
    return copy;
}

VideoInfoBase* VideoInfoBase::CloneEditable() {
    VideoInfoBase* copy = NewObject<VideoInfo>(owner_, OwnerPool(false));
    if (copy) copy->CopyFrom(this);
    return copy;
}

HRESULT VideoInfoBase::CompareFields(IVideoInfo* other) {
    GUID pulldown{};
    other->GetPulldown(&pulldown);
    bool same = other->GetWidth() == width_ && other->GetHeight() == height_ &&
                other->GetFrameRate() == frameRate_ && other->GetPixelAspect() == pixelAspect_ &&
                other->GetFieldOrder() == fieldOrder_ && other->GetImageSize() == imageSize_ &&
                other->GetAuxMode() == auxMode_ && pulldown == pulldown_;
    return same ? S_OK : S_FALSE;
}

void VideoInfoBase::ReadFields(IVideoInfo* source) {
    width_ = source->GetWidth();
    height_ = source->GetHeight();
    frameRate_ = source->GetFrameRate();
    pixelAspect_ = source->GetPixelAspect();
    fieldOrder_ = source->GetFieldOrder();
    imageSize_ = source->GetImageSize();
    auxMode_ = source->GetAuxMode();
    source->GetPulldown(&pulldown_);
}

void VideoInfoBase::CopyFields(VideoInfoBase* source) {
    width_ = source->width_;
    height_ = source->height_;
    frameRate_ = source->frameRate_;
    pixelAspect_ = source->pixelAspect_;
    fieldOrder_ = source->fieldOrder_;
    imageSize_ = source->imageSize_;
    auxMode_ = source->auxMode_;
    pulldown_ = source->pulldown_;
}

HRESULT VideoInfoBase::GetPulldown(GUID* out) {
    if (!out) return E_POINTER;
    *out = pulldown_;
    return S_OK;
}

HRESULT VideoInfoBase::GetFrameRateRatio(int32_t* num, int32_t* den) {
    return ::Quenmark::FrameRateToRatio(frameRate_, num, den);
}

HRESULT VideoInfoBase::GetPixelAspectRatio(int32_t* num, int32_t* den) {
    return ::Quenmark::PixelAspectToRatio(pixelAspect_, width_, height_, num, den);
}

HRESULT VideoInfoBase::IsUncompressed() {
    return ::Quenmark::IsUncompressedSubtype(header_.subtype);
}

int64_t VideoInfoBase::GetStride() {
    return ::Quenmark::GetStrideOf(header_.subtype, width_, height_);
}

int32_t VideoInfoBase::GetBitsPerPixel() {
    return ::Quenmark::GetBitsPerPixelOf(header_.subtype);
}

int64_t VideoInfoBase::GetComputedImageSize() {
    return ::Quenmark::GetImageSizeOf(header_.subtype, width_, height_);
}

double VideoInfoBase::GetExactFrameRate() {
    return ::Quenmark::ApproxFrameRateToExact(frameRate_);
}

double VideoInfoBase::GetExactPixelAspect() {
    return ::Quenmark::ApproxPixelAspectToExact(pixelAspect_);
}

int64_t VideoInfoBase::GetFrameDuration() {
    return ::Quenmark::FrameRateToDuration(frameRate_);
}

HRESULT VideoInfoBase::GetBitmapInfoHeader(void* dst, size_t len, size_t* outLen) {
    if (outLen)
        *outLen = 0;
    else if (!dst || !len)
        return E_POINTER;
    int32_t bits = ::Quenmark::GetBitsPerPixelOf(header_.subtype);
    if (!bits || !imageSize_) return E_UNEXPECTED;
    if (!dst || !len) {
        *outLen = sizeof(BITMAPINFOHEADER);
        return S_OK;
    }
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width_;
    h.biHeight = height_;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    if (header_.subtype == FOURCC_BGR || header_.subtype == FOURCC_BGRA)
        h.biCompression = BI_RGB;
    else if (header_.subtype == FOURCC_BGRF)
        h.biCompression = static_cast<DWORD>(FOURCC_HVDB);
    else
        h.biCompression = static_cast<DWORD>(header_.subtype);
    h.biSizeImage = static_cast<DWORD>(imageSize_);
    size_t n = len < sizeof(h) ? len : sizeof(h);
    memset(dst, 0, len);
    memcpy(dst, &h, n);
    if (outLen) *outLen = n;
    return S_OK;
}

HRESULT VideoInfoBase::GetVideoInfoHeader(void*, size_t, size_t* outLen) {
    if (outLen) *outLen = 0;
    return E_NOTIMPL;
}

HRESULT VideoInfoBase::GetVideoInfoHeader2(void*, size_t, size_t* outLen) {
    if (outLen) *outLen = 0;
    return E_NOTIMPL;
}

HRESULT VideoInfoBase::GetBitmapInfoHeaderAlloc(void** out, size_t* outLen) {
    if (outLen) *outLen = 0;
    if (!out) return E_POINTER;
    *out = nullptr;
    size_t bytes = 0;
    HRESULT hr = GetBitmapInfoHeader(nullptr, 0, &bytes);
    if (FAILED(hr)) return hr;
    void* block = CoTaskMemAlloc(bytes);
    if (!block) return E_OUTOFMEMORY;
    hr = GetBitmapInfoHeader(block, bytes, outLen);
    if (FAILED(hr)) {
        CoTaskMemFree(block);
        return hr;
    }
    *out = block;
    return hr;
}

HRESULT VideoInfoBase::GetVideoInfoHeaderAlloc(void** out, size_t* outLen) {
    if (out) *out = nullptr;
    return GetVideoInfoHeader(nullptr, 0, outLen);
}

HRESULT VideoInfoBase::GetVideoInfoHeader2Alloc(void** out, size_t* outLen) {
    if (out) *out = nullptr;
    return GetVideoInfoHeader2(nullptr, 0, outLen);
}

HRESULT VideoInfoBase::GetFrameProps(VideoFrameProps* out) {
    if (!out) return E_POINTER;
    VideoFrameProps_Init(out, frameRate_, FieldOrderOrUnknown(fieldOrder_), pixelAspect_);
    return S_OK;
}

HRESULT VideoInfoBase::CheckCurrent(int32_t fourcc, int32_t width, int32_t height) {
    if (header_.formatType != FORMATTYPE_RasterVideo) return S_FALSE;
    return ::Quenmark::CheckDimensions(fourcc, width, height, imageSize_);
}

HRESULT VideoInfoBase::SetSubtype(int32_t subtype) {
    HRESULT hr = CheckCurrent(subtype, width_, height_);
    header_.subtype = subtype;
    return hr;
}

HRESULT VideoInfoBase::SetWidth(int32_t width) {
    HRESULT hr = CheckCurrent(header_.subtype, width, height_);
    width_ = width;
    return hr;
}

HRESULT VideoInfoBase::SetHeight(int32_t height) {
    HRESULT hr = CheckCurrent(header_.subtype, width_, height);
    height_ = height;
    return hr;
}

HRESULT VideoInfoBase::SetImageSize(int64_t size) {
    HRESULT hr = CheckCurrent(header_.subtype, width_, height_);
    imageSize_ = size;
    return hr;
}

HRESULT VideoInfoBase::SetFrameRate(double rate) {
    frameRate_ = ::Quenmark::ApproxFrameRateToExact(rate);
    return S_OK;
}

HRESULT VideoInfoBase::SetFrameRateAsIs(double rate) {
    frameRate_ = rate;
    return S_OK;
}

HRESULT VideoInfoBase::SetPixelAspect(double aspect) {
    pixelAspect_ = ::Quenmark::ApproxPixelAspectToExact(aspect);
    return S_OK;
}

HRESULT VideoInfoBase::SetPixelAspectAsIs(double aspect) {
    pixelAspect_ = aspect;
    return S_OK;
}

HRESULT VideoInfoBase::SetFieldOrder(int32_t order) {
    if (!InThreeState(order)) return E_INVALIDARG;
    fieldOrder_ = order;
    return S_OK;
}

HRESULT VideoInfoBase::SetAuxMode(int32_t mode) {
    if (!InThreeState(mode)) return E_INVALIDARG;
    auxMode_ = mode;
    return S_OK;
}

HRESULT VideoInfoBase::SetPulldown(const GUID* pulldown) {
    if (!pulldown) return E_POINTER;
    pulldown_ = *pulldown;
    return S_OK;
}

HRESULT VideoInfoBase::SetDefaults() {
    header_.subtype = kVideoDefaults.subtype;
    width_ = height_ = 0;
    frameRate_ = 0.0;
    pixelAspect_ = 1.0;
    fieldOrder_ = 0;
    imageSize_ = 0;
    auxMode_ = 0;
    pulldown_ = GUID_NULL;
    return S_OK;
}

HRESULT VideoInfoBase::SetFormat(int32_t fourcc, int32_t width, int32_t height, double rate, double aspect,
                                 int32_t fieldOrder) {
    int64_t size = (width && height) ? ::Quenmark::GetImageSizeOf(fourcc, width, height) : 0;
    return SetFormatWithSize(fourcc, width, height, rate, aspect, fieldOrder, size);
}

HRESULT VideoInfoBase::SetFormatWithSize(int32_t fourcc, int32_t width, int32_t height, double rate,
                                         double aspect, int32_t fieldOrder, int64_t size) {
    return SetFormatAll(fourcc, width, height, rate, aspect, fieldOrder, size, 0, &GUID_NULL);
}

HRESULT VideoInfoBase::SetFormatAll(int32_t fourcc, int32_t width, int32_t height, double rate, double aspect,
                                    int32_t fieldOrder, int64_t size, int32_t auxMode, const GUID* pulldown) {
    if (!InThreeState(fieldOrder) || !InThreeState(auxMode)) return E_INVALIDARG;
    if (!pulldown) return E_POINTER;
    HRESULT result = ::Quenmark::CheckDimensions(fourcc, width, height, size);
    header_.subtype = fourcc;
    width_ = width;
    height_ = height;
    frameRate_ = ::Quenmark::ApproxFrameRateToExact(rate);
    fieldOrder_ = fieldOrder;
    imageSize_ = size;
    pixelAspect_ = ::Quenmark::ApproxPixelAspectToExact(aspect);
    auxMode_ = auxMode;
    pulldown_ = *pulldown;
    return result;
}

HRESULT VideoInfoBase::SetFormatFrom(int32_t fourcc, IVideoInfo* source) {
    if (!source) return E_POINTER;
    int32_t width = source->GetWidth(), height = source->GetHeight();
    int64_t size = 0;
    if (width && height) {
        HRESULT hr = ::Quenmark::GetLayout(fourcc, width, height, nullptr, nullptr, nullptr, &size);
        if (FAILED(hr)) return hr;
        if (hr == S_FALSE || size == 0) return E_INVALIDARG;
    }
    GUID pulldown = GUID_NULL;
    source->GetPulldown(&pulldown);
    return SetFormatAll(fourcc, width, height, source->GetFrameRate(), source->GetPixelAspect(),
                        source->GetFieldOrder(), size, source->GetAuxMode(), &pulldown);
}

HRESULT VideoInfoBase::SetFrameRateRatio(uint32_t num, uint32_t den) {
    if (!den) return E_INVALIDARG;
    frameRate_ = ::Quenmark::ApproxFrameRateToExact(static_cast<double>(num) / static_cast<double>(den));
    return S_OK;
}

HRESULT VideoInfoBase::SetDisplayAspect(int32_t x, int32_t y) {
    if (!x) return E_INVALIDARG;
    if (!width_) return E_UNEXPECTED;
    pixelAspect_ = ::Quenmark::PixelAspectFromDisplayAspect(x, y, width_, height_);
    return S_OK;
}

HRESULT VideoInfoBase::UpdateImageSize() {
    if (width_ && height_) {
        int64_t size = ::Quenmark::GetImageSizeOf(header_.subtype, width_, height_);
        if (!size) return S_FALSE;
        imageSize_ = size;
    } else {
        imageSize_ = 0;
    }
    return S_OK;
}

HRESULT VideoInfoBase::SnapFrameRate() {
    double exact = ::Quenmark::ApproxFrameRateToExact(frameRate_);
    if (exact == frameRate_) return S_FALSE;
    frameRate_ = exact;
    return S_OK;
}

HRESULT VideoInfoBase::SnapPixelAspect() {
    double exact = ::Quenmark::ApproxPixelAspectToExact(pixelAspect_);
    if (exact == pixelAspect_) return S_FALSE;
    pixelAspect_ = exact;
    return S_OK;
}

HRESULT VideoInfoBase::SetFromBitmapInfoHeader(const BITMAPINFOHEADER* header, double rate, double aspect,
                                               int32_t fieldOrder) {
    if (!header) return E_POINTER;
    int32_t subtype = HeaderSubtype(*header);
    if (!subtype) return S_FALSE;
    HRESULT hr = ::Quenmark::CheckDimensions(subtype, header->biWidth, header->biHeight, header->biSizeImage);
    if (hr != S_OK) return hr;
    return SetFormatWithSize(subtype, header->biWidth, header->biHeight, rate, aspect, fieldOrder,
                             header->biSizeImage);
}

HRESULT VideoInfoBase::SetFromVideoInfoHeader(const VIDEOINFOHEADER* header) {
    HRESULT hr = ::Quenmark::CheckVideoInfoHeader(header);
    if (hr != S_OK) return hr;
    const BITMAPINFOHEADER& b = header->bmiHeader;
    return SetFormatWithSize(HeaderSubtype(b), b.biWidth, b.biHeight,
                             RateOfFrameTime(header->AvgTimePerFrame), 1.0, 0, b.biSizeImage);
}

HRESULT VideoInfoBase::SetFromVideoInfoHeader2(const VIDEOINFOHEADER2* header) {
    HRESULT hr = ::Quenmark::CheckVideoInfoHeader2(header);
    if (hr == S_FALSE) return E_INVALIDARG;
    if (FAILED(hr)) return hr;
    const BITMAPINFOHEADER& b = header->bmiHeader;
    double aspect = ::Quenmark::PixelAspectFromDisplayAspect(static_cast<int32_t>(header->dwPictAspectRatioX),
                                                             static_cast<int32_t>(header->dwPictAspectRatioY),
                                                             b.biWidth, b.biHeight);
    return SetFormatWithSize(HeaderSubtype(b), b.biWidth, b.biHeight,
                             RateOfFrameTime(header->AvgTimePerFrame), aspect,
                             FieldOrderFromInterlaceFlags(header->dwInterlaceFlags), b.biSizeImage);
}

HRESULT VideoInfoBase::SetMediaType(const AM_MEDIA_TYPE* type) {
    HRESULT hr = CanConvertVideoMediaType(type);
    if (hr == S_FALSE) return E_INVALIDARG;
    if (FAILED(hr)) return hr;
    if (type->formattype == DS::FORMAT_VideoInfo)
        return SetFromVideoInfoHeader(reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat));
    return SetFromVideoInfoHeader2(reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat));
}

HRESULT VideoInfoBase::UpdateFromBitmapInfoHeader(const BITMAPINFOHEADER* header) {
    if (!header) return E_POINTER;
    int32_t subtype = HeaderSubtype(*header);
    if (!subtype) return E_INVALIDARG;
    HRESULT hr = ::Quenmark::CheckDimensions(subtype, header->biWidth, header->biHeight, header->biSizeImage);
    if (hr == S_FALSE) return E_INVALIDARG;
    header_.subtype = subtype;
    width_ = header->biWidth;
    height_ = header->biHeight;
    imageSize_ = header->biSizeImage;
    return S_OK;
}

HRESULT VideoInfoBase::UpdateFromVideoInfoHeader(const VIDEOINFOHEADER* header) {
    HRESULT hr = ::Quenmark::CheckVideoInfoHeader(header);
    if (hr != S_OK) return hr;
    hr = UpdateFromBitmapInfoHeader(&header->bmiHeader);
    if (FAILED(hr)) return hr;
    frameRate_ = ::Quenmark::ApproxFrameRateToExact(RateOfFrameTime(header->AvgTimePerFrame));
    return S_OK;
}

HRESULT VideoInfoBase::SetFromSizeAndFrameProps(const uint32_t size[2], const VideoFrameProps* props) {
    if (!size || !props) return E_POINTER;
    return SetFormat(FOURCC_BGRA, static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]),
                     props->frameRate, props->pixelAspect, NormalizeFieldOrder(props->fieldOrder));
}

HRESULT VideoInfoBase::SetFromBitmapInfoHeaderAndFrameProps(const BITMAPINFOHEADER* header,
                                                            const VideoFrameProps* props) {
    if (!header || !props) return E_POINTER;
    int32_t subtype = HeaderSubtype(*header);
    if (!subtype) return E_INVALIDARG;
    HRESULT hr = ::Quenmark::CheckDimensions(subtype, header->biWidth, header->biHeight, header->biSizeImage);
    if (hr == S_FALSE) return E_INVALIDARG;
    return SetFormatWithSize(subtype, header->biWidth, header->biHeight, props->frameRate, props->pixelAspect,
                             NormalizeFieldOrder(props->fieldOrder), header->biSizeImage);
}

HRESULT VideoInfoBase::SetFrameProps(const VideoFrameProps* props) {
    if (!props) return E_POINTER;
    frameRate_ = ::Quenmark::ApproxFrameRateToExact(props->frameRate);
    pixelAspect_ = ::Quenmark::ApproxPixelAspectToExact(props->pixelAspect);
    fieldOrder_ = NormalizeFieldOrder(props->fieldOrder);
    return S_OK;
}

HRESULT VideoInfoBase::Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) {
    return ConvertMediaType<VideoInfoRO>(type, out);
}

// ---- factory ----

HRESULT CreateVideoInfo::AllocReadOnly(VideoInfoBase** out) {
    *out = NewObject<VideoInfoRO>(this, &readOnly_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateVideoInfo::AllocEditable(VideoInfoBase** out) {
    *out = NewObject<VideoInfo>(this, &editable_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateVideoInfo::QueryInterface(REFIID riid, void** ppv) {
    return AnswerFactory(riid, ppv,
                         riid == IID_ICreateVideoInfoHV || riid == IID_ICreateVideoInfoDS ||
                             riid == IID_ICreateVideoInfo,
                         CreationFace(), static_cast<IMediaTypeToFormatInfo*>(this));
}

HRESULT CreateVideoInfo::CreateReadOnlyCopy(IUnknown* source, IVideoInfoHV** out) {
    return ReadOnlyCopyOf(source, out);
}

HRESULT CreateVideoInfo::CreateReadOnlyCopyOfInfo(IVideoInfo* source, IVideoInfoHV** out) {
    return ReadOnlyCopyOfInfo(source, out);
}

HRESULT CreateVideoInfo::CreateReadOnlyWithFormat(int32_t fourcc, int32_t width, int32_t height, double rate,
                                                  double aspect, int32_t fieldOrder, IVideoInfoHV** out) {
    return MakeReadOnly(
        out, [&](VideoInfoBase* o) { return o->SetFormat(fourcc, width, height, rate, aspect, fieldOrder); });
}

HRESULT CreateVideoInfo::CreateReadOnlyWithFormatSize(int32_t fourcc, int32_t width, int32_t height,
                                                      double rate, double aspect, int32_t fieldOrder,
                                                      int64_t size, IVideoInfoHV** out) {
    return MakeReadOnly(out, [&](VideoInfoBase* o) {
        return o->SetFormatWithSize(fourcc, width, height, rate, aspect, fieldOrder, size);
    });
}

HRESULT CreateVideoInfo::CreateReadOnlyWithFormatAll(int32_t fourcc, int32_t width, int32_t height,
                                                     double rate, double aspect, int32_t fieldOrder,
                                                     int64_t size, int32_t auxMode, const GUID* pulldown,
                                                     IVideoInfoHV** out) {
    return MakeReadOnly(out, [&](VideoInfoBase* o) {
        return o->SetFormatAll(fourcc, width, height, rate, aspect, fieldOrder, size, auxMode, pulldown);
    });
}

HRESULT CreateVideoInfo::CreateReadOnlyConverted(int32_t fourcc, IVideoInfo* source, IVideoInfoHV** out) {
    return MakeReadOnly(out, [&](VideoInfoBase* o) { return o->SetFormatFrom(fourcc, source); });
}

HRESULT CreateVideoInfo::CreateEditableDefault(IEditVideoInfoHV** out) {
    return MakeEditable(out, [](VideoInfoBase*) { return S_OK; });
}

HRESULT CreateVideoInfo::CreateEditableCopy(IUnknown* source, IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) { return o->AssignFrom(source); });
}

HRESULT CreateVideoInfo::CreateEditableCopyOfInfo(IVideoInfo* source, IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) { return o->Assign(source); });
}

HRESULT CreateVideoInfo::CreateEditableWithFormat(int32_t fourcc, int32_t width, int32_t height, double rate,
                                                  double aspect, int32_t fieldOrder, IEditVideoInfoHV** out) {
    return MakeEditable(
        out, [&](VideoInfoBase* o) { return o->SetFormat(fourcc, width, height, rate, aspect, fieldOrder); });
}

HRESULT CreateVideoInfo::CreateEditableWithFormatSize(int32_t fourcc, int32_t width, int32_t height,
                                                      double rate, double aspect, int32_t fieldOrder,
                                                      int64_t size, IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) {
        return o->SetFormatWithSize(fourcc, width, height, rate, aspect, fieldOrder, size);
    });
}

HRESULT CreateVideoInfo::CreateEditableWithFormatAll(int32_t fourcc, int32_t width, int32_t height,
                                                     double rate, double aspect, int32_t fieldOrder,
                                                     int64_t size, int32_t auxMode, const GUID* pulldown,
                                                     IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) {
        return o->SetFormatAll(fourcc, width, height, rate, aspect, fieldOrder, size, auxMode, pulldown);
    });
}

HRESULT CreateVideoInfo::CreateEditableConverted(int32_t fourcc, IVideoInfo* source, IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) { return o->SetFormatFrom(fourcc, source); });
}

HRESULT CreateVideoInfo::CheckDimensions(int32_t fourcc, int32_t width, int32_t height, int64_t size) {
    return ::Quenmark::CheckDimensions(fourcc, width, height, size);
}

HRESULT CreateVideoInfo::CheckDimensionsOfType(const GUID* formatType, int32_t fourcc, int32_t width,
                                               int32_t height, int64_t size) {
    return ::Quenmark::CheckDimensionsOfType(formatType, fourcc, width, height, size);
}

HRESULT CreateVideoInfo::IsKnownSubtype(int32_t fourcc) {
    return ::Quenmark::IsKnownSubtype(fourcc);
}

HRESULT CreateVideoInfo::IsKnownSubtypeOfType(const GUID* formatType, int32_t fourcc) {
    return ::Quenmark::IsKnownSubtypeOfType(formatType, fourcc);
}

HRESULT CreateVideoInfo::IsUncompressedSubtype(int32_t fourcc) {
    return ::Quenmark::IsUncompressedSubtype(fourcc);
}

HRESULT CreateVideoInfo::IsUncompressedSubtypeOfType(const GUID* formatType, int32_t fourcc) {
    return ::Quenmark::IsUncompressedSubtypeOfType(formatType, fourcc);
}

int64_t CreateVideoInfo::GetStrideOf(int32_t fourcc, int32_t width, int32_t height) {
    return ::Quenmark::GetStrideOf(fourcc, width, height);
}

int64_t CreateVideoInfo::GetStrideOfType(const GUID* formatType, int32_t fourcc, int32_t width,
                                         int32_t height) {
    return ::Quenmark::GetStrideOfType(formatType, fourcc, width, height);
}

int32_t CreateVideoInfo::GetBitsPerPixelOf(int32_t fourcc) {
    return ::Quenmark::GetBitsPerPixelOf(fourcc);
}

int32_t CreateVideoInfo::GetBitsPerPixelOfType(const GUID* formatType, int32_t fourcc) {
    return ::Quenmark::GetBitsPerPixelOfType(formatType, fourcc);
}

int64_t CreateVideoInfo::GetImageSizeOf(int32_t fourcc, int32_t width, int32_t height) {
    return ::Quenmark::GetImageSizeOf(fourcc, width, height);
}

int64_t CreateVideoInfo::GetImageSizeOfType(const GUID* formatType, int32_t fourcc, int32_t width,
                                            int32_t height) {
    return ::Quenmark::GetImageSizeOfType(formatType, fourcc, width, height);
}

HRESULT CreateVideoInfo::GetLayout(int32_t fourcc, int32_t width, int32_t height, int32_t* uncompressed,
                                   int32_t* bitsPerPixel, int64_t* stride, int64_t* size) {
    return ::Quenmark::GetLayout(fourcc, width, height, uncompressed, bitsPerPixel, stride, size);
}

HRESULT CreateVideoInfo::GetLayoutOfType(const GUID* formatType, int32_t fourcc, int32_t width,
                                         int32_t height, int32_t* uncompressed, int32_t* bitsPerPixel,
                                         int64_t* stride, int64_t* size) {
    return ::Quenmark::GetLayoutOfType(formatType, fourcc, width, height, uncompressed, bitsPerPixel, stride,
                                       size);
}

double CreateVideoInfo::ApproxFrameRateToExact(double rate) {
    return ::Quenmark::ApproxFrameRateToExact(rate);
}

double CreateVideoInfo::ApproxPixelAspectToExact(double aspect) {
    return ::Quenmark::ApproxPixelAspectToExact(aspect);
}

int64_t CreateVideoInfo::FrameRateToDuration(double rate) {
    return ::Quenmark::FrameRateToDuration(rate);
}

HRESULT CreateVideoInfo::FrameRateToRatio(double rate, int32_t* num, int32_t* den) {
    return ::Quenmark::FrameRateToRatio(rate, num, den);
}

double CreateVideoInfo::PixelAspectFromDisplayAspect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return ::Quenmark::PixelAspectFromDisplayAspect(x, y, width, height);
}

HRESULT CreateVideoInfo::PixelAspectToRatio(double aspect, int32_t width, int32_t height, int32_t* num,
                                            int32_t* den) {
    return ::Quenmark::PixelAspectToRatio(aspect, width, height, num, den);
}

HRESULT CreateVideoInfo::CreateReadOnlyFromBitmapInfoHeader(const BITMAPINFOHEADER* header, double rate,
                                                            double aspect, int32_t fieldOrder,
                                                            IVideoInfoHV** out) {
    return MakeReadOnly(
        out, [&](VideoInfoBase* o) { return o->SetFromBitmapInfoHeader(header, rate, aspect, fieldOrder); });
}

HRESULT CreateVideoInfo::CreateReadOnlyFromVideoInfoHeader(const VIDEOINFOHEADER* header,
                                                           IVideoInfoHV** out) {
    return MakeReadOnly(out, [&](VideoInfoBase* o) { return o->SetFromVideoInfoHeader(header); });
}

HRESULT CreateVideoInfo::CreateReadOnlyFromVideoInfoHeader2(const VIDEOINFOHEADER2* header,
                                                            IVideoInfoHV** out) {
    return MakeReadOnly(out, [&](VideoInfoBase* o) { return o->SetFromVideoInfoHeader2(header); });
}

HRESULT CreateVideoInfo::CreateReadOnlyFromMediaType(const AM_MEDIA_TYPE* type, IVideoInfoHV** out) {
    return MakeReadOnly(out, [&](VideoInfoBase* o) { return o->SetMediaType(type); });
}

HRESULT CreateVideoInfo::CreateEditableFromBitmapInfoHeader(const BITMAPINFOHEADER* header, double rate,
                                                            double aspect, int32_t fieldOrder,
                                                            IEditVideoInfoHV** out) {
    return MakeEditable(
        out, [&](VideoInfoBase* o) { return o->SetFromBitmapInfoHeader(header, rate, aspect, fieldOrder); });
}

HRESULT CreateVideoInfo::CreateEditableFromVideoInfoHeader(const VIDEOINFOHEADER* header,
                                                           IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) { return o->SetFromVideoInfoHeader(header); });
}

HRESULT CreateVideoInfo::CreateEditableFromVideoInfoHeader2(const VIDEOINFOHEADER2* header,
                                                            IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) { return o->SetFromVideoInfoHeader2(header); });
}

HRESULT CreateVideoInfo::CreateEditableFromMediaType(const AM_MEDIA_TYPE* type, IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) { return o->SetMediaType(type); });
}

HRESULT CreateVideoInfo::CheckBitmapInfoHeader(const BITMAPINFOHEADER* header) {
    return ::Quenmark::CheckBitmapInfoHeader(header);
}

HRESULT CreateVideoInfo::CheckVideoInfoHeader(const VIDEOINFOHEADER* header) {
    return ::Quenmark::CheckVideoInfoHeader(header);
}

HRESULT CreateVideoInfo::CheckVideoInfoHeader2(const VIDEOINFOHEADER2* header) {
    return ::Quenmark::CheckVideoInfoHeader2(header);
}

int32_t CreateVideoInfo::SubtypeFromCompression(uint32_t compression, int32_t bitCount) {
    return ::Quenmark::SubtypeFromCompression(compression, bitCount);
}

HRESULT CreateVideoInfo::CreateReadOnlyFromSizeAndFrameProps(const uint32_t size[2],
                                                             const VideoFrameProps* props,
                                                             IVideoInfoHV** out) {
    return MakeReadOnly(out, [&](VideoInfoBase* o) { return o->SetFromSizeAndFrameProps(size, props); });
}

HRESULT CreateVideoInfo::CreateReadOnlyFromBitmapInfoHeaderAndFrameProps(const BITMAPINFOHEADER* header,
                                                                         const VideoFrameProps* props,
                                                                         IVideoInfoHV** out) {
    return MakeReadOnly(
        out, [&](VideoInfoBase* o) { return o->SetFromBitmapInfoHeaderAndFrameProps(header, props); });
}

HRESULT CreateVideoInfo::CreateEditableFromSizeAndFrameProps(const uint32_t size[2],
                                                             const VideoFrameProps* props,
                                                             IEditVideoInfoHV** out) {
    return MakeEditable(out, [&](VideoInfoBase* o) { return o->SetFromSizeAndFrameProps(size, props); });
}

HRESULT CreateVideoInfo::CreateEditableFromBitmapInfoHeaderAndFrameProps(const BITMAPINFOHEADER* header,
                                                                         const VideoFrameProps* props,
                                                                         IEditVideoInfoHV** out) {
    return MakeEditable(
        out, [&](VideoInfoBase* o) { return o->SetFromBitmapInfoHeaderAndFrameProps(header, props); });
}

HRESULT CreateVideoInfo::Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) {
    if (!out) return E_POINTER;
    IVideoInfoHV* info = nullptr;
    HRESULT hr = CreateReadOnlyFromMediaType(type, &info);
    *out = info;
    return hr;
}

} // namespace Quenmark
