// Decoding runs through a format converter to 32-bit BGRA, into the DIB's rows top-down, which are then
// turned over in place into the bottom-up order of an ordinary DIB.
#include "rizu/cgraphics/hvdibload.h"
#include "rizu/cgraphics/hvwic.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** operator&() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

HRESULT DecodeFrame0(IWICImagingFactory* factory, IWICBitmapDecoder* decoder, CHvPtr<CHvDib>* holder) {
    ComPtr<IWICBitmapFrameDecode> frame;
    HRESULT hr = decoder->GetFrame(0, &frame);
    if (FAILED(hr)) return hr;
    UINT width = 0, height = 0;
    hr = frame->GetSize(&width, &height);
    if (FAILED(hr)) return hr;
    if (width == 0 || height == 0) return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    if (static_cast<unsigned long long>(width) * height > kHvMaxDecodedPixels)
        return WINCODEC_ERR_IMAGESIZEOUTOFRANGE;

    ComPtr<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return hr;

    CHvPtr<CHvDib> dib(new (std::nothrow) CHvDib);
    if (!dib) return E_OUTOFMEMORY;
    hr = dib->Create(HVPIXELTYPE_BGRA32, static_cast<LONG>(width), static_cast<LONG>(height));
    if (FAILED(hr)) return hr;
    const UINT stride = static_cast<UINT>(dib->GetStride());
    auto* bits = static_cast<BYTE*>(dib->GetBits());
    hr = converter->CopyPixels(nullptr, stride, stride * height, bits);
    if (FAILED(hr)) return hr;

    std::vector<BYTE> row;
    try {
        row.resize(stride);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    for (UINT top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        BYTE* a = bits + static_cast<size_t>(top) * stride;
        BYTE* b = bits + static_cast<size_t>(bottom) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
    *holder = dib.Get();
    return S_OK;
}

} // namespace

HRESULT HvLoadDibFromDisk(const wchar_t* path, CHvPtr<CHvDib>* holder) {
    if (!holder) return E_POINTER;
    holder->Reset();
    if (!path || !*path) return E_INVALIDARG;
    IWICImagingFactory* raw = HvWIC_GetFactory();
    if (!raw) return HV_E_NOIMAGEFACTORY;
    ComPtr<IWICImagingFactory> factory;
    *&factory = raw;
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT hr = factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(hr)) return hr;
    return DecodeFrame0(factory.get(), decoder.get(), holder);
}

HRESULT HvLoadDibFromMemory(const void* data, DWORD size, CHvPtr<CHvDib>* holder) {
    if (!holder) return E_POINTER;
    holder->Reset();
    if (!data || size == 0) return E_INVALIDARG;
    IWICImagingFactory* raw = HvWIC_GetFactory();
    if (!raw) return HV_E_NOIMAGEFACTORY;
    ComPtr<IWICImagingFactory> factory;
    *&factory = raw;
    ComPtr<IWICStream> stream;
    HRESULT hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size);
    if (FAILED(hr)) return hr;
    ComPtr<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(hr)) return hr;
    return DecodeFrame0(factory.get(), decoder.get(), holder);
}
