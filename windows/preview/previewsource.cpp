#include "windows/preview/previewsource.h"

#include "project/videoformat.h"
#include "video2/render/slicebuild/renderdriver.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

class PositionClock final : public IHvPreviewClock {
public:
    explicit PositionClock(int64_t (*position)()) : position_(position) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT STDMETHODCALLTYPE GetTime(int64_t* time) override {
        if (!time) return E_POINTER;
        *time = position_ ? position_() : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved() override { return E_NOTIMPL; }
    // The transport's position is the device's own: no latency between them.
    HRESULT STDMETHODCALLTYPE GetTimePair(HvPreviewClockPair* pair) override {
        if (!pair) return E_POINTER;
        pair->clockTime = pair->deviceTime = position_ ? position_() : 0;
        return S_OK;
    }

private:
    ~PositionClock() = default;
    volatile LONG refs_ = 1;
    int64_t (*position_)();
};

HRESULT RenderFrame(void* source, int64_t frame, int32_t, CImageBuffer** out, int32_t* load) {
    *out = nullptr;
    if (load) *load = 0;
    auto* binding = static_cast<PreviewSourceBinding*>(source);
    if (!binding || !binding->project) return S_FALSE;
    const HvRenderOutput output{binding->project, Project_GetVideoFormatIndex(binding->project, 0)};
    const HRESULT hr = HvRender_RenderFrame(frame, &output, nullptr, nullptr, nullptr, nullptr, nullptr, out, nullptr,
                                            nullptr, 0, nullptr, 1, 0, -1, nullptr, 0, 1, 0, 0, 0, nullptr);
    if (hr != S_OK && *out) {
        HvVideo_ReleaseFrameBuffer(*out);
        *out = nullptr;
    }
    return hr;
}

void ReleaseFrame(void*, CImageBuffer* buffer) {
    HvVideo_ReleaseFrameBuffer(buffer);
}

} // namespace

IHvPreviewClock* PreviewClock_Create(int64_t (*position)()) {
    return new (std::nothrow) PositionClock(position);
}

HRESULT PreviewSource_Start(IHvAXVideoPreview* renderer, HWND window, PreviewSourceBinding* binding,
                            int64_t (*playPosition)()) {
    if (!renderer || !binding || !binding->project) return E_INVALIDARG;
    const int index = Project_GetVideoFormatIndex(binding->project, 0);
    if (index < 0) return S_FALSE;
    int pixelType = 0, rotation = 0;
    HVFRAMEINFO frame{};
    SIZE size{};
    int display = -1, view = -1;
    const double rate = Project_GetVideoFormat(binding->project, index, &pixelType, &frame, &size, &rotation, nullptr,
                                               nullptr, &display, &view);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = size.cx;
    format.bmiHeader.biHeight = size.cy;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    int64_t description[8] = {};
    static_assert(sizeof(description) == sizeof(frame), "the frame description is eight 64-bit fields");
    std::memcpy(description, &frame, sizeof(frame));
    binding->context = HvPreviewContext{binding, 0};
    IHvPreviewClock* clock = playPosition ? PreviewClock_Create(playPosition) : nullptr;
    tHVPREVIEWINIT init{};
    init.format = &format;
    init.description = description;
    init.frameRate = rate > 0 ? rate : frame.frameRate;
    init.rotation = Project_GetVideoRotation(binding->project);
    init.display = display;
    init.view = view;
    init.render = RenderFrame;
    init.release = ReleaseFrame;
    init.context = &binding->context;
    init.projectClock = clock;
    const HRESULT hr = renderer->Start(window, &init, nullptr);
    if (clock) clock->Release();
    return hr;
}
