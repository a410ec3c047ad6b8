// Still images (PNG, JPEG, BMP, TIFF, GIF) through WIC as one-frame video media of bottom-up 32-bit BGRA with
// straight alpha and a frame rate of 0. Opening reads only the header; the pixels are decoded straight into
// the caller's buffer when the frame is read.
#include "fio_internal.h"

#include <wincodec.h>

#include <cstring>

namespace fio {
namespace {

// The caller allocates a whole frame; a header may not make it allocate more than 512 MB.
constexpr UINT kMaxSide = 65535;
constexpr uint64_t kMaxPixels = 1ull << 27;

// COM for the calling thread for the life of the object; a thread already in another apartment keeps it.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }

private:
    HRESULT hr_;
};

HRESULT OpenFrame(const std::wstring& path, Ref<IWICImagingFactory>* factory,
                  Ref<IWICBitmapFrameDecode>* frame, GUID* container) {
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(factory->Out()));
    if (FAILED(hr)) return hr;
    Ref<IWICBitmapDecoder> decoder;
    hr = (*factory)->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                               WICDecodeMetadataCacheOnDemand, decoder.Out());
    if (FAILED(hr)) return HV_E_MALFORMED;
    if (container && FAILED(decoder->GetContainerFormat(container))) *container = GUID{};
    UINT frames = 0;
    if (FAILED(decoder->GetFrameCount(&frames)) || frames == 0) return HV_E_MALFORMED;
    hr = decoder->GetFrame(0, frame->Out());
    return FAILED(hr) ? HV_E_MALFORMED : S_OK;
}

class ImageFrames final : public FrameSource {
public:
    ImageFrames(std::wstring path, UINT w, UINT h) : path_(std::move(path)), w_(w), h_(h) {}
    HRESULT ReadFrame(int64_t frame, uint8_t* dst, int bytes) override {
        if (frame != 0) return E_INVALIDARG;
        const UINT stride = w_ * 4;
        if ((uint64_t)stride * h_ > (uint64_t)bytes) return E_INVALIDARG;
        ComScope com;
        Ref<IWICImagingFactory> factory;
        Ref<IWICBitmapFrameDecode> decoded;
        HRESULT hr = OpenFrame(path_, &factory, &decoded, nullptr);
        if (FAILED(hr)) return hr;
        UINT w = 0, h = 0;
        if (FAILED(decoded->GetSize(&w, &h)) || w != w_ || h != h_) return HV_E_MALFORMED; // changed on disk
        Ref<IWICFormatConverter> converter;
        hr = factory->CreateFormatConverter(converter.Out());
        if (FAILED(hr)) return hr;
        hr = converter->Initialize(decoded.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0, WICBitmapPaletteTypeCustom);
        if (FAILED(hr)) return HV_E_NOCODEC;
        hr = converter->CopyPixels(nullptr, stride, (UINT)stride * h_, dst);
        if (FAILED(hr)) return HV_E_READ;
        // WIC gives the top row first; the frame is a bottom-up DIB.
        std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[stride]);
        if (!row) return E_OUTOFMEMORY;
        for (UINT top = 0, bottom = h_ - 1; top < bottom; ++top, --bottom) {
            memcpy(row.get(), dst + (size_t)top * stride, stride);
            memcpy(dst + (size_t)top * stride, dst + (size_t)bottom * stride, stride);
            memcpy(dst + (size_t)bottom * stride, row.get(), stride);
        }
        return S_OK;
    }

private:
    std::wstring path_;
    UINT w_, h_;
};

class ImageMedia final : public Media {
public:
    UINT width = 0, height = 0;
    HRESULT CreateFrameSource(int, std::unique_ptr<FrameSource>* source) override {
        source->reset(new (std::nothrow) ImageFrames(file->Path(), width, height));
        return *source ? S_OK : E_OUTOFMEMORY;
    }
};

bool IdentifyImage(const uint8_t* h, size_t n) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 8 && !memcmp(h, png, 8)) return true;
    if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return true;
    if (n >= 14 && h[0] == 'B' && h[1] == 'M') return true;
    if (n >= 4 && (!memcmp(h, "II*\0", 4) || !memcmp(h, "MM\0*", 4))) return true;
    if (n >= 6 && (!memcmp(h, "GIF87a", 6) || !memcmp(h, "GIF89a", 6))) return true;
    return false;
}

const wchar_t* ContainerName(const GUID& g) {
    if (IsEqualGUID(g, GUID_ContainerFormatPng)) return L"PNG Image";
    if (IsEqualGUID(g, GUID_ContainerFormatJpeg)) return L"JPEG Image";
    if (IsEqualGUID(g, GUID_ContainerFormatBmp)) return L"Bitmap Image";
    if (IsEqualGUID(g, GUID_ContainerFormatTiff)) return L"TIFF Image";
    if (IsEqualGUID(g, GUID_ContainerFormatGif)) return L"GIF Image";
    return L"Image";
}

HRESULT ParseImage(const std::shared_ptr<File>& f, std::shared_ptr<Media>* out) {
    ComScope com;
    Ref<IWICImagingFactory> factory;
    Ref<IWICBitmapFrameDecode> frame;
    GUID container{};
    HRESULT hr = OpenFrame(f->Path(), &factory, &frame, &container);
    if (FAILED(hr)) return hr;
    UINT w = 0, h = 0;
    if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return HV_E_MALFORMED;
    double dpiX = 0, dpiY = 0;
    double aspect = 1.0;
    if (SUCCEEDED(frame->GetResolution(&dpiX, &dpiY)) && dpiX > 0 && dpiY > 0 && dpiX != dpiY)
        aspect = dpiY / dpiX; // a pixel is 1/dpiX wide and 1/dpiY high

    auto media = std::make_shared<ImageMedia>();
    media->width = w;
    media->height = h;
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(bih);
    bih.biWidth = (LONG)w;
    bih.biHeight = (LONG)h;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    tHVVIDEOEXTENSION vex;
    HvFio_InitVideoExtension(&vex, 0, 0, aspect);
    vex.Alpha.eType = 2;
    media->streams.resize(1);
    HvFio_SetStreamFormatInfo(&media->streams[0], &bih, &vex, 1);
    media->formatName = ContainerName(container);
    media->meta = std::make_shared<MetaData>();
    *out = std::move(media);
    return S_OK;
}

} // namespace

const ReaderClassDesc g_imageClass = {
    CLSID_HvImageReader, L"Still Image", L"png;jpg;jpeg;jpe;jfif;bmp;dib;tif;tiff;gif",
    HVSTREAM_VIDEO,      IdentifyImage,  ParseImage};

} // namespace fio
