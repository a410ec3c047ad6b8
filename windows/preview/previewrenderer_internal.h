// The renderer object behind IHvAXVideoPreview, shared by its interface operations and its presentation thread.
#pragma once
#include "windows/preview/previewrenderer.h"

#include <deque>
#include <vector>

class CHvAXVideoPreview2 final : public IHvAXVideoPreview {
public:
    CHvAXVideoPreview2();
    CHvAXVideoPreview2(const CHvAXVideoPreview2&) = delete;
    CHvAXVideoPreview2& operator=(const CHvAXVideoPreview2&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Start(HWND window, const tHVPREVIEWINIT* init, IHvPreviewClock* clock) override;
    HRESULT STDMETHODCALLTYPE Play() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Halt() override;
    HRESULT STDMETHODCALLTYPE Reserved8() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ShowFrameAt(int64_t time) override;
    HRESULT STDMETHODCALLTYPE Hold() override;
    HRESULT STDMETHODCALLTYPE Resume() override;
    HRESULT STDMETHODCALLTYPE RenderRange(int64_t start, int64_t length, double rate) override;
    HRESULT STDMETHODCALLTYPE Unused13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMediaSource(IUnknown* media, const int64_t* description) override;
    HRESULT STDMETHODCALLTYPE PlayMedia() override;
    HRESULT STDMETHODCALLTYPE StopMedia() override;
    HRESULT STDMETHODCALLTYPE HaltMedia() override;
    HRESULT STDMETHODCALLTYPE SetPosition(int64_t time) override;
    HRESULT STDMETHODCALLTYPE Unused20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMediaClock(IHvPreviewClock* clock) override;
    HRESULT STDMETHODCALLTYPE SetFormat(const BITMAPINFOHEADER* header, const int64_t* description) override;
    HRESULT STDMETHODCALLTYPE SetFrameRate(double rate) override;
    HRESULT STDMETHODCALLTYPE SetOutputRect(const RECT* rect) override;
    HRESULT STDMETHODCALLTYPE SetWindow(HWND window) override;
    HRESULT STDMETHODCALLTYPE SetProjectClock(IHvPreviewClock* clock) override;
    HRESULT STDMETHODCALLTYPE GetFrameRates(double rates[2]) override;
    HRESULT STDMETHODCALLTYPE Unused32() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsIdle() override { return busy_ ? 0 : 1; }
    HRESULT STDMETHODCALLTYPE GetPosition(int64_t* time) override;
    HRESULT STDMETHODCALLTYPE SetOverlay(int32_t type, int32_t on, const void* blob, uint32_t bytes) override;
    HRESULT STDMETHODCALLTYPE SetSourceMode(int32_t project) override;
    HRESULT STDMETHODCALLTYPE Reserved37() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Unused38(RECT* rect, int32_t* value) override;
    HRESULT STDMETHODCALLTYPE SetLoopRegion(int32_t on, int64_t start, int64_t length) override;
    HRESULT STDMETHODCALLTYPE SetFrameTap(PFNHVPREVIEWFRAMETAP tap, void* data) override;

    HvPreviewStats Stats();
    // Draws the last presented frame again (the window was uncovered).
    void Repaint(HDC dc);

private:
    ~CHvAXVideoPreview2() override;
    friend DWORD WINAPI VideoPreviewRenderer_ThreadProc(void* param);

    // Queueing.
    bool IsHeld() const { return state_ == HVPREVIEW_HOLD; }
    void Queue(const tHVPREVIEWCMD& command, bool coalesce, bool atHead = false);
    void QueueAndWait(const tHVPREVIEWCMD& command);
    void HoldCommand(const tHVPREVIEWCMD& command);
    bool CommandQueued();
    bool TakeCommand(tHVPREVIEWCMD* out);
    void Teardown();

    // The presentation thread (previewthread.cpp).
    void ThreadLoop();
    void PlaybackLoop();
    void RangeRender(const tHVPREVIEWCMD& command);
    HRESULT FetchAndPresent(int64_t time, bool playing, bool firstFrame, int* handled, int32_t* load);
    void Draw(HDC dc);
    void SetPositionAndPost(int64_t time);
    void ReadClock(int64_t* target);
    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    double NominalRate();

    volatile LONG refs_ = 1;
    HANDLE commandEvent_ = nullptr, wakeEvent_ = nullptr, doneEvent_ = nullptr, thread_ = nullptr;
    CRITICAL_SECTION listLock_;
    std::deque<tHVPREVIEWCMD> commands_;
    volatile LONG state_ = 0;
    tHVPREVIEWCMD pending_{};
    bool started_ = false, initialised_ = false;

    HWND window_ = nullptr;
    RECT outputRect_{};
    volatile LONG sourceMode_ = 1;
    HvPreviewContext* context_ = nullptr;
    PFNHVPREVIEWRENDER render_ = nullptr;
    PFNHVPREVIEWRELEASE release_ = nullptr;
    PFNHVPREVIEWPREFETCH prefetch_ = nullptr;
    PFNHVPREVIEWBACKGROUND background_ = nullptr;
    IHvPreviewClock* projectClock_ = nullptr;
    IHvPreviewClock* mediaClock_ = nullptr;
    IUnknown* mediaSource_ = nullptr;
    int64_t mediaDescription_[8] = {};
    double mediaRate_ = 1.0;

    double rate_ = 0;
    int64_t description_[8] = {};
    BITMAPINFOHEADER format_{};
    int32_t rotation_ = 0, display_ = -1, view_ = -1;

    // Overlays and options, under the state lock.
    CRITICAL_SECTION stateLock_;
    int32_t grid_ = 0, safeAreas_ = 0, channel_ = -1, multicamTiles_ = 0, multicamActive_ = 0;
    float channelParameter_ = 0;
    int32_t loopOn_ = 0;
    int64_t loopStart_ = 0, loopLength_ = 0;
    PFNHVPREVIEWFRAMETAP tap_ = nullptr;
    void* tapData_ = nullptr;

    // Timing.
    volatile int64_t position_ = 0;
    int64_t clockOffset_ = 0;
    int64_t intervals_[32] = {};
    int32_t intervalCount_ = 0;
    volatile LONG busy_ = 0;
    HANDLE clockMutex_ = nullptr;

    // The picture: the last frame drawn, kept for repaints; under the output lock.
    CRITICAL_SECTION outputLock_;
    BITMAPINFOHEADER shownHeader_{};
    std::vector<uint8_t> shown_;
    HvPreviewStats stats_{};
    int64_t lastPlayedFrame_ = -1;
};

DWORD WINAPI VideoPreviewRenderer_ThreadProc(void* param);
