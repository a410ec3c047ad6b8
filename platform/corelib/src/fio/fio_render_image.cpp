// Image-sequence writers: every frame of one video stream as its own numbered picture file, encoded by WIC.
#include "fio_render_writer.h"

#include <wincodec.h>

#include <cstring>
#include <cwchar>
#include <new>

namespace fio {

namespace {

class ImageSequenceWriter final : public RenderWriter {
public:
    ImageSequenceWriter(const tagHVTEMPLATExV2& templ, const GUID& container)
        : RenderWriter(templ), container_(container) {}

protected:
    HRESULT Write(IHvProgress* progress) override {
        if (video_.empty()) return HV_E_NODATA;
        FramePull frames;
        HRESULT hr = frames.Open(video_[0]);
        if (FAILED(hr)) return hr;
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        Ref<IWICImagingFactory> factory;
        hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.Out()));
        const int width = frames.Width(), height = frames.Height();
        const LONG rowBytes = (width * 3 + 3) & ~3;
        std::vector<uint8_t> picture;
        std::vector<std::wstring> written;
        if (SUCCEEDED(hr)) {
            try {
                picture.resize(size_t(rowBytes) * height);
            } catch (const std::bad_alloc&) {
                hr = E_OUTOFMEMORY;
            }
        }
        if (progress) progress->SetRange(frames.Frames());
        for (int64_t n = 0; SUCCEEDED(hr) && n < frames.Frames(); ++n) {
            const uint8_t* bits = nullptr;
            LONG stride = 0;
            hr = frames.Get(n, &bits, &stride);
            // WIC takes the top row first.
            if (SUCCEEDED(hr))
                BgraToBgr(bits + ptrdiff_t(stride) * (height - 1), -stride, width, height, picture.data(), rowBytes);
            frames.Release();
            wchar_t name[MAX_PATH];
            if (SUCCEEDED(hr)) hr = HvFio_ImageSequenceFileName(path_.c_str(), n, name, MAX_PATH);
            if (SUCCEEDED(hr)) {
                try {
                    written.emplace_back(name);
                } catch (const std::bad_alloc&) {
                    hr = E_OUTOFMEMORY;
                }
            }
            if (SUCCEEDED(hr)) hr = Encode(factory.Get(), name, picture.data(), width, height, rowBytes);
            if (SUCCEEDED(hr) && progress) hr = progress->SetPosition(n + 1);
        }
        factory.Reset();
        if (SUCCEEDED(com)) CoUninitialize();
        if (FAILED(hr)) {
            for (const std::wstring& file : written) DeleteFileW(file.c_str());
            return hr;
        }
        if (!written.empty()) written_ = written.front();
        return S_OK;
    }

private:
    HRESULT Encode(IWICImagingFactory* factory, const wchar_t* path, uint8_t* rows, int width, int height,
                   LONG rowBytes) {
        Ref<IWICStream> stream;
        Ref<IWICBitmapEncoder> encoder;
        Ref<IWICBitmapFrameEncode> frame;
        Ref<IPropertyBag2> options;
        HRESULT hr = factory->CreateStream(stream.Out());
        if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path, GENERIC_WRITE);
        if (SUCCEEDED(hr)) hr = factory->CreateEncoder(container_, nullptr, encoder.Out());
        if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
        if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.Out(), options.Out());
        if (SUCCEEDED(hr)) hr = frame->Initialize(options.Get());
        if (SUCCEEDED(hr)) hr = frame->SetSize(UINT(width), UINT(height));
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
        if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) hr = HV_E_NOCODEC;
        if (SUCCEEDED(hr)) hr = frame->WritePixels(UINT(height), UINT(rowBytes), UINT(rowBytes) * UINT(height), rows);
        if (SUCCEEDED(hr)) hr = frame->Commit();
        if (SUCCEEDED(hr)) hr = encoder->Commit();
        frame.Reset();
        encoder.Reset();
        stream.Reset();
        if (FAILED(hr)) DeleteFileW(path);
        return hr;
    }

    GUID container_;
};

} // namespace

HRESULT CreateImageSequenceWriter(const tagHVTEMPLATExV2& templ, const GUID& container, IHvRenderFile** out) {
    *out = new (std::nothrow) ImageSequenceWriter(templ, container);
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace fio

HRESULT HvFio_ImageSequenceFileName(LPCWSTR target, int64_t frame, LPWSTR out, int cch) {
    if (!target || !out || cch <= 0 || frame < 0) return E_INVALIDARG;
    const wchar_t* slash = std::wcsrchr(target, L'\\');
    const wchar_t* slash2 = std::wcsrchr(target, L'/');
    if (slash2 > slash) slash = slash2;
    const wchar_t* dot = std::wcsrchr(target, L'.');
    if (!dot || (slash && dot < slash)) dot = target + std::wcslen(target);
    const int stem = int(dot - target);
    const int n = _snwprintf(out, size_t(cch), L"%.*s%06lld%s", stem, target, static_cast<long long>(frame), dot);
    if (n < 0 || n >= cch) {
        out[0] = 0;
        return E_NOT_SUFFICIENT_BUFFER;
    }
    return S_OK;
}
