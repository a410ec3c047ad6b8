// The splash screen: a borderless layered picture window shown while the application starts. It runs its
// window and message pump on a thread of its own, so it stays painted while the UI thread is busy loading;
// the UI thread copies a description into it, advances it one step at a time and finally closes it. It draws
// a picture from the language module, a block of text lines, a status text, a thin progress bar and
// optionally an animated skin element, and it offers IHvProgress so that long start-up work of the core
// library reports into the same bar. The number of steps seen at the last start is kept in the settings
// store as the bar's total for the next start.
#pragma once

#include "rizu/divazaz/hvskinwnd.h"
#include "rizu/hvcritsec.h"
#include "rizu/hvprogress.h"
#include "rizu/hvthread.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvmetric.h"

#include <cstdint>

class CHvApp;
class CHvSplashThread;

// Picture kinds.
#define HVSPLASH_JPEG 0
#define HVSPLASH_PNG 1
// Timers of the splash window.
#define HVSPLASH_TIMER_CLOSE 1
#define HVSPLASH_TIMER_ANIMDELAY 2
#define HVSPLASH_TIMER_ANIMFRAME 3
#define HVSPLASH_FRAME_MS 83
// The framework's caption line of the splash.
#define IDS_HVSPLASH_CAPTION 33005

struct HvSplashInfo {
    int32_t nPictureKind;
    int32_t nPictureId;
    COLORREF crText;
    int32_t nTextX;
    int32_t nTextBottomMargin;
    wchar_t szTitle[260];
    wchar_t szVersion[260];
    wchar_t szInfo1[260];
    wchar_t szInfo2[260];
    int32_t fHideInfo3;
    wchar_t szInfo3[260];
    wchar_t szCaption[260];
    HHVMETRIC hPlacementStore;
    int32_t nPlacementId;
    int32_t fShow;
    int32_t nCloseDelay;
    HHVLANG hLang;
    int32_t fShowProgress;
    int32_t fHideTitle;
    int32_t fVersionBesideBar;
    int32_t nDefaultTotal;
    HHVMETRIC hTotalStore;
    int32_t nTotalId;
    int32_t nBarX;
    int32_t nBarBottomOffset;
    COLORREF crBarFrame;
    COLORREF crBarFill;
    COLORREF crStatusText;
    HICON hIcon;
};
// The record's defaults.
void HvSplashInfo_Init(HvSplashInfo* info);
// A record filled from the application: picture, texts 2, 6, 10, 11 and 9, the caption (string 33005), the
// settings store for the placement (record 5001) and the total, show and close delay from the framework
// preferences (1 and 3000 without them), the language module.
void HvSplashInfo_InitFromApp(HvSplashInfo* info, CHvApp* app, int pictureKind, int pictureId);

// What both splash classes share: the thread, the timers, the position and the total, and IHvProgress.
class CHvSplashBase : public CHvSkinWnd, public IHvProgress {
public:
    CHvSplashBase();
    ~CHvSplashBase() override;

    // IHvProgress
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Begin(const wchar_t* text, uint64_t total) override;
    HRESULT STDMETHODCALLTYPE SetText(const wchar_t* text) override;
    HRESULT STDMETHODCALLTYPE SetRange(uint64_t total) override;
    HRESULT STDMETHODCALLTYPE SetPos(uint64_t position) override;
    HRESULT STDMETHODCALLTYPE IsCancelled() override;
    HRESULT STDMETHODCALLTYPE End() override;

    // Signals the close request and waits until the splash thread has ended; S_OK.
    HRESULT Close() override;
    // Arms the splash: it closes itself after the close delay or at a left click.
    void StartCloseTimer();
    // One start-up step: the status text (null keeps it) and one more step of the bar.
    HRESULT Step(const wchar_t* text);
    virtual HRESULT Render() = 0;
    // The window's thread creates the window (CHvSplashThread::Init).
    virtual HRESULT CreateSplashWindow() = 0;

    int32_t GetPosition() const { return m_nPosition; }
    int32_t GetTotal() const { return m_nTotal; }
    const wchar_t* GetStatusText() const { return m_szStatus; }
    bool IsArmed() const { return m_fArmed != 0; }
    HWND GetSplashWindow() const { return m_hWnd; }
    // The primary work area, replaced by the monitor of the main window when it was last closed maximised.
    virtual void GetPlacementRect(RECT* rect);

protected:
    HRESULT StartThread();
    // Takes what both descriptions hold (placement, total, close delay, icon) and starts the thread unless the
    // splash stays hidden.
    template <class Info> HRESULT StartFrom(const Info& info) {
        m_hPlacementStore = info.hPlacementStore;
        m_nPlacementId = info.nPlacementId;
        m_hTotalStore = info.hTotalStore;
        m_nTotalId = info.nTotalId;
        m_nCloseDelay = info.nCloseDelay;
        m_hIcon = info.hIcon;
        return info.fShow ? StartThread() : S_OK;
    }
    // Shows the picture (this object takes it) as the skin window's image, with per-pixel alpha when it has
    // 32 bits per pixel, placed in the placement rectangle, centred and a third from the top.
    HRESULT Present(BITMAPINFOHEADER* dib);
    void CloseFromInside();
    // An animation frame on the splash thread.
    void RenderFrame();
    void StopAnimation();
    LRESULT CommonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled);
    void ReadTotal(HHVMETRIC store, int id, int defaultTotal);

    volatile LONG m_refs = 0;
    CHvSplashThread* m_pThread = nullptr;
    UINT_PTR m_timers[4] = {};
    int32_t m_fArmed = 0;
    volatile LONG m_nPosition = 0;
    int32_t m_nTotal = 25;
    wchar_t m_szStatus[260] = L"";
    int32_t m_nAnimation = -1;
    HHVMETRIC m_hPlacementStore = nullptr;
    int32_t m_nPlacementId = 0;
    HHVMETRIC m_hTotalStore = nullptr;
    int32_t m_nTotalId = 0;
    int32_t m_nCloseDelay = 3000;
    HICON m_hIcon = nullptr;
    // Renders come from the UI thread (steps, progress) and the splash thread (animation frames).
    CHvCriticalSection m_renderLock;
    friend class CHvSplashThread;
};

// The splash the application uses.
class CHvSplashWnd : public CHvSplashBase {
public:
    CHvSplashWnd() = default;
    ~CHvSplashWnd() override;

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void DrawTexts(HDC dc, const RECT& rect);
    virtual void DrawProgress(HDC dc, const RECT& rect);
    HRESULT Render() override;
    HRESULT CreateSplashWindow() override;

    // Copies the record; with show 0 nothing else happens. Otherwise starts the thread, which creates the
    // window before this returns.
    HRESULT Start(const HvSplashInfo* info);
    // element -1 stops the animation; a delay starts it after that many milliseconds.
    void SetAnimation(int element, UINT delay);
    const HvSplashInfo& GetInfo() const { return m_info; }
    bool IsShown() const { return m_info.fShow != 0; }

private:
    HvSplashInfo m_info = {};
    BITMAPINFOHEADER* m_pPicture = nullptr;
};

// The splash variant whose picture a derived class measures and draws, with a frame-rate animation clock.
struct HvSplashInfoEx {
    HICON hIcon;
    HHVMETRIC hPlacementStore;
    int32_t nPlacementId;
    int32_t fShow;
    int32_t nCloseDelay;
    HHVMETRIC hTotalStore;
    int32_t nTotalId;
    int32_t nDefaultTotal;
};
void HvSplashInfoEx_Init(HvSplashInfoEx* info);
void HvSplashInfoEx_InitFromApp(HvSplashInfoEx* info, CHvApp* app, int totalId);

class CHvSplashWndEx : public CHvSplashBase {
public:
    CHvSplashWndEx() = default;
    ~CHvSplashWndEx() override = default;

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual SIZE GetPictureSize() = 0;
    virtual const wchar_t* GetWindowTitle();
    virtual void DrawPicture(HDC dc, const RECT& rect) = 0;
    HRESULT Render() override;
    HRESULT CreateSplashWindow() override;
    HRESULT Close() override;

    HRESULT Start(const HvSplashInfoEx* info);
    void SetAnimation(int element, UINT delay, double framesPerSecond);
    bool IsAnimating() const { return m_nAnimation != -1; }
    int64_t GetAnimationElapsed() const;

private:
    void StartFrameTimer(double framesPerSecond);
    HvSplashInfoEx m_info = {};
    int64_t m_nAnimStart = 0;
    double m_dFrameRate = 0;
    double m_dPendingRate = 0;
};

class CHvSplashThread : public CHvThread {
public:
    explicit CHvSplashThread(CHvSplashBase* window);
    ~CHvSplashThread() override;

    HRESULT Init() override;
    DWORD Run() override;
    const char* GetName() override { return "Rizu SplashThread"; }
    LONG ExceptionFilter(EXCEPTION_POINTERS* exception) override;

    HRESULT CreateEvents();
    void RequestClose();
    void SignalDestroyed();
    HANDLE GetThreadHandle() const;
    bool HasEnded() const { return m_ended != 0; }
    void WaitForEnd();

private:
    CHvSplashBase* m_pWindow;
    HANDLE m_closeRequest = nullptr;
    HANDLE m_destroyed = nullptr;
    volatile LONG m_ended = 0;
    HANDLE m_endedEvent = nullptr;
};
