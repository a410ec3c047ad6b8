// The preview renderer: the object that puts frames of one preview output on screen. It does not render the
// timeline itself: its presentation thread asks a frame source for the frame at a time and draws it into the
// output window, paced by the playback clock. Every operation that touches the frame source or the screen is
// queued as a command for that thread; the interface operations only queue, coalesce, wait or set properties.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <stdint.h>

class CImageBuffer;

// A playback clock: its time now, and its own time beside the output device's time taken at the same instant.
struct HvPreviewClockPair {
    int64_t clockTime;
    int64_t deviceTime;
};
struct IHvPreviewClock : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTime(int64_t* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimePair(HvPreviewClockPair* pair) = 0;
};

// The frame source of the project output. Render gives the frame at a frame index (S_OK with a buffer, S_FALSE
// for nothing to show) and a load figure; Release gives the buffer back; Prefetch asks for a time ahead of need;
// Background queues an index for background rendering (0 = queued).
typedef HRESULT (*PFNHVPREVIEWRENDER)(void* context, int64_t frame, int32_t view, CImageBuffer** out, int32_t* load);
typedef void (*PFNHVPREVIEWRELEASE)(void* context, CImageBuffer* buffer);
typedef void (*PFNHVPREVIEWPREFETCH)(void* context, int64_t time);
typedef HRESULT (*PFNHVPREVIEWBACKGROUND)(void* context, int64_t frame);

// The first field of the context record is the source's own data, the second set to 1 shows no project frames.
struct HvPreviewContext {
    void* source;
    int32_t showNothing;
};

struct tHVPREVIEWINIT {
    const BITMAPINFO* format;    // the frames the source delivers
    const int64_t* description;  // the output's frame description (eight 64-bit fields; copied)
    double frameRate;
    int32_t rotation;            // 0..3
    int32_t display, view;       // colour-management display and view, -1 for none
    int64_t reserved;
    PFNHVPREVIEWRENDER render;
    PFNHVPREVIEWRELEASE release;
    PFNHVPREVIEWPREFETCH prefetch;
    PFNHVPREVIEWBACKGROUND background;
    HvPreviewContext* context;
    IHvPreviewClock* projectClock;
    IHvPreviewClock* mediaClock;
};

struct tHVPREVIEWCMD {
    int32_t code;
    int64_t arg1, arg2;
    int64_t arg3; // a double for RenderRange
};

// Command codes, and the state word the presentation thread keeps (the code of the last command it began).
enum : int32_t {
    HVPREVIEW_PLAY = 1,
    HVPREVIEW_RENDERRANGE = 2,
    HVPREVIEW_SHOWFRAME = 4,
    HVPREVIEW_HALT = 5,
    HVPREVIEW_STOP = 6,
    HVPREVIEW_PLAYMEDIA = 7,
    HVPREVIEW_SETPOSITION = 8,
    HVPREVIEW_HALTMEDIA = 9,
    HVPREVIEW_STOPMEDIA = 10,
    HVPREVIEW_HOLD = 11,
    HVPREVIEW_RESUMED = 12,
    HVPREVIEW_EXIT = 13,
};

// Messages the renderer posts to its window.
enum : UINT {
    WM_HVPREVIEW_STATUS = 1912,
    WM_HVPREVIEW_SNAPSHOT = 1913,
    WM_HVPREVIEW_PLAYING = 1914,
    WM_HVPREVIEW_RAMPROGRESS = 1915,
    WM_HVPREVIEW_POSITION = 1916,
    WM_HVPREVIEW_LOWERQUALITY = 32949,
    WM_HVPREVIEW_RESTOREQUALITY = 32956,
};

// Called on the presentation thread with every presented frame (bottom-up 32-bit pixels).
typedef void (*PFNHVPREVIEWFRAMETAP)(void* data, const BITMAPINFOHEADER* header, const void* bits, int64_t time);

// {27CB5D09-F8D4-465F-AEF0-D04951C2116A}
extern const IID IID_IHvAXVideoPreview;

struct IHvAXVideoPreview {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
    virtual HRESULT STDMETHODCALLTYPE Start(HWND window, const tHVPREVIEWINIT* init, IHvPreviewClock* clock) = 0;
    virtual HRESULT STDMETHODCALLTYPE Play() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Halt() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowFrameAt(int64_t time) = 0;
    virtual HRESULT STDMETHODCALLTYPE Hold() = 0;
    virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderRange(int64_t start, int64_t length, double rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMediaSource(IUnknown* media, const int64_t* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMediaRotation(int32_t) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE PlayMedia() = 0;
    virtual HRESULT STDMETHODCALLTYPE StopMedia() = 0;
    virtual HRESULT STDMETHODCALLTYPE HaltMedia() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPosition(int64_t time) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused21() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMediaClock(IHvPreviewClock* clock) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormat(const BITMAPINFOHEADER* header, const int64_t* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrameRate(double rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRotation(int32_t) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE SetScaleQuality(int32_t) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE SetDisplayView(int32_t, int32_t) { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE SetOutputRect(const RECT* rect) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWindow(HWND window) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetProjectClock(IHvPreviewClock* clock) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameRates(double rates[2]) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused32() = 0;
    virtual HRESULT STDMETHODCALLTYPE IsIdle() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPosition(int64_t* time) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOverlay(int32_t type, int32_t on, const void* blob, uint32_t bytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSourceMode(int32_t project) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved37() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused38(RECT* rect, int32_t* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLoopRegion(int32_t on, int64_t start, int64_t length) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrameTap(PFNHVPREVIEWFRAMETAP tap, void* data) = 0;

protected:
    virtual ~IHvAXVideoPreview() = default;
};

// Creates a renderer with one reference; E_OUTOFMEMORY with the pointer cleared.
extern "C" HRESULT HvAXFunc_GetVideoPreviewClass2(IHvAXVideoPreview** out);

// Frame requests queued for the preview and not shown yet, program-wide.
extern volatile LONG PreviewFramesPending;

// What the renderer presented, for the status bar and tests.
struct HvPreviewStats {
    int64_t presented; // frames drawn
    int64_t dropped;   // playback frames that came too late to be drawn on time
    int64_t lastTime;  // time of the last frame drawn
};
HRESULT HvPreview_GetStats(IHvAXVideoPreview* renderer, HvPreviewStats* stats);

// The frame index of a time at a rate, the time of a frame index, and the frame duration D in 100 ns (one more
// than the exact duration, so that waiting D always crosses the boundary).
int64_t HvPreview_FrameIndex(int64_t time, double rate);
int64_t HvPreview_FrameTime(int64_t frame, double rate);
int64_t HvPreview_FrameDuration(double rate);

// Draws the last presented frame again into the output rectangle (the window was uncovered).
void HvPreview_Repaint(IHvAXVideoPreview* renderer, HDC dc);
