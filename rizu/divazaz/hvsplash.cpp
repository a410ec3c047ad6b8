#include "rizu/divazaz/hvsplash.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvfwprefs.h"

#include "hvcore/hvdib.h"
#include "hvcore/hvimage.h"
#include "hvcore/hvplacement.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvuifont.h"

#include <cwchar>
#include <new>

namespace {

constexpr int kStatusRoom = 260;
constexpr int kBarWidth = 200;
constexpr int kBarHeight = 5;

RECT PrimaryWorkArea() {
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

void CopyText(wchar_t* out, const wchar_t* text) {
    lstrcpynW(out, text ? text : L"", 260);
}

void TextAt(HDC dc, int font, int x, int y, const wchar_t* text) {
    if (!text || !text[0]) return;
    SelectObject(dc, HvGetUIFont(font));
    TextOutW(dc, x, y, text, static_cast<int>(std::wcslen(text)));
}

} // namespace

// ---- The description ----

void HvSplashInfo_Init(HvSplashInfo* info) {
    *info = HvSplashInfo{};
    info->crText = 0xFFFFFF;
    info->nTextX = 285;
    info->nTextBottomMargin = 100;
    info->fShow = 1;
    info->nCloseDelay = 3000;
    info->nDefaultTotal = 25;
    info->nBarX = 285;
    info->nBarBottomOffset = 10;
    info->crBarFrame = 0xFFFFFF;
    info->crBarFill = 0x808080;
    info->crStatusText = 0xFFFFFF;
}

void HvSplashInfo_InitFromApp(HvSplashInfo* info, CHvApp* app, int pictureKind, int pictureId) {
    HvSplashInfo_Init(info);
    info->nPictureKind = pictureKind;
    info->nPictureId = pictureId;
    if (!app) return;
    CopyText(info->szTitle, app->GetAppText(HVAPP_TEXT_PLAIN));
    CopyText(info->szVersion, app->GetAppText(HVAPP_TEXT_VERSION));
    CopyText(info->szInfo1, app->GetAppText(10));
    CopyText(info->szInfo2, app->GetAppText(11));
    CopyText(info->szInfo3, app->GetAppText(9));
    CopyText(info->szCaption, HvGetString(app->GetLanguage(), IDS_HVSPLASH_CAPTION));
    info->hPlacementStore = app->GetSettings();
    info->nPlacementId = HVAPP_FRAME_PLACEMENT;
    info->hTotalStore = app->GetSettings();
    CHvFRMWRKPrefs* prefs = app->GetFrameworkPrefs();
    info->fShow = prefs && prefs->GetPrefs() ? prefs->GetPrefs()->fShowSplash : 1;
    info->nCloseDelay = prefs && prefs->GetPrefs() ? prefs->GetPrefs()->dwSplashDelay : 3000;
    info->hLang = app->GetLanguage();
}

void HvSplashInfoEx_Init(HvSplashInfoEx* info) {
    *info = HvSplashInfoEx{};
}

void HvSplashInfoEx_InitFromApp(HvSplashInfoEx* info, CHvApp* app, int totalId) {
    HvSplashInfoEx_Init(info);
    if (!app) return;
    info->hPlacementStore = app->GetSettings();
    info->nPlacementId = HVAPP_FRAME_PLACEMENT;
    CHvFRMWRKPrefs* prefs = app->GetFrameworkPrefs();
    info->fShow = prefs && prefs->GetPrefs() ? prefs->GetPrefs()->fShowSplash : 1;
    info->nCloseDelay = prefs && prefs->GetPrefs() ? prefs->GetPrefs()->dwSplashDelay : 3000;
    info->hTotalStore = app->GetSettings();
    info->nTotalId = totalId;
}

// ---- The thread ----

CHvSplashThread::CHvSplashThread(CHvSplashBase* window) : CHvThread(0), m_pWindow(window) {}

CHvSplashThread::~CHvSplashThread() {
    if (m_closeRequest) CloseHandle(m_closeRequest);
    if (m_destroyed) CloseHandle(m_destroyed);
}

HRESULT CHvSplashThread::CreateEvents() {
    m_closeRequest = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_destroyed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return m_closeRequest && m_destroyed ? S_OK : E_FAIL;
}

HRESULT CHvSplashThread::Init() {
    return m_pWindow ? m_pWindow->CreateSplashWindow() : E_FAIL;
}

DWORD CHvSplashThread::Run() {
    const HANDLE events[2] = {m_closeRequest, m_destroyed};
    for (;;) {
        const DWORD wait = MsgWaitForMultipleObjects(2, events, FALSE, INFINITE, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) {
            CHvApp* app = HvGetApp();
            HWND main = app ? app->GetMainWnd() : nullptr;
            if (m_pWindow->m_hWnd && GetForegroundWindow() == m_pWindow->m_hWnd && main &&
                main != reinterpret_cast<HWND>(-1))
                SetForegroundWindow(main);
            m_pWindow->CHvWnd::Close();
            ResetEvent(m_closeRequest);
            continue;
        }
        if (wait == WAIT_OBJECT_0 + 1) return 0;
        if (wait != WAIT_OBJECT_0 + 2) return 0;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return 0;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

LONG CHvSplashThread::ExceptionFilter(EXCEPTION_POINTERS* exception) {
    CHvApp* app = HvGetApp();
    return app ? app->ReportException(exception, GetName()) : EXCEPTION_EXECUTE_HANDLER;
}

void CHvSplashThread::RequestClose() {
    if (m_closeRequest) SetEvent(m_closeRequest);
}

void CHvSplashThread::SignalDestroyed() {
    if (m_destroyed) SetEvent(m_destroyed);
}

void CHvSplashThread::WaitForEnd() {
    if (m_destroyed && IsRunning()) WaitForSingleObject(m_destroyed, INFINITE);
    // The running word falls once the thread has stopped touching the object.
    while (IsRunning()) Sleep(1);
}

// ---- The shared part ----

CHvSplashBase::CHvSplashBase() = default;

CHvSplashBase::~CHvSplashBase() {
    delete m_pThread;
}

HRESULT CHvSplashBase::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IHvProgress) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IHvProgress*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CHvSplashBase::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

ULONG CHvSplashBase::Release() {
    const LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

HRESULT CHvSplashBase::Begin(const wchar_t* text, uint64_t) {
    if (text) lstrcpynW(m_szStatus, text, kStatusRoom);
    return Render();
}

HRESULT CHvSplashBase::SetText(const wchar_t* text) {
    if (text) lstrcpynW(m_szStatus, text, kStatusRoom);
    return Render();
}

HRESULT CHvSplashBase::SetRange(uint64_t) {
    return E_NOTIMPL;
}

HRESULT CHvSplashBase::SetPos(uint64_t position) {
    InterlockedExchange(&m_nPosition, static_cast<LONG>(position & 0xFFFFFFFF));
    return Render();
}

HRESULT CHvSplashBase::IsCancelled() {
    return S_FALSE;
}

HRESULT CHvSplashBase::End() {
    if (m_nTotalId > 0 && m_hTotalStore) HvSetMetric(m_hTotalStore, static_cast<UINT>(m_nTotalId), static_cast<DWORD>(m_nPosition));
    return Render();
}

HRESULT CHvSplashBase::Step(const wchar_t* text) {
    if (text) lstrcpynW(m_szStatus, text, kStatusRoom);
    InterlockedIncrement(&m_nPosition);
    return Render();
}

HRESULT CHvSplashBase::Close() {
    if (!m_pThread) return S_OK;
    if (!m_pThread->IsRunning()) return S_OK;
    m_pThread->RequestClose();
    m_pThread->WaitForEnd();
    return S_OK;
}

void CHvSplashBase::StartCloseTimer() {
    if (!m_hWnd) return;
    m_fArmed = 1;
    m_timers[HVSPLASH_TIMER_CLOSE] = SetTimer(m_hWnd, HVSPLASH_TIMER_CLOSE, static_cast<UINT>(m_nCloseDelay), nullptr);
}

void CHvSplashBase::StopAnimation() {
    if (m_hWnd) {
        if (m_timers[HVSPLASH_TIMER_ANIMFRAME]) KillTimer(m_hWnd, HVSPLASH_TIMER_ANIMFRAME);
        if (m_timers[HVSPLASH_TIMER_ANIMDELAY]) KillTimer(m_hWnd, HVSPLASH_TIMER_ANIMDELAY);
    }
    m_timers[HVSPLASH_TIMER_ANIMFRAME] = m_timers[HVSPLASH_TIMER_ANIMDELAY] = 0;
    m_nAnimation = -1;
}

void CHvSplashBase::CloseFromInside() {
    if (m_hWnd && m_timers[HVSPLASH_TIMER_CLOSE]) KillTimer(m_hWnd, HVSPLASH_TIMER_CLOSE);
    m_timers[HVSPLASH_TIMER_CLOSE] = 0;
    StopAnimation();
    if (m_pThread) m_pThread->RequestClose();
}

HRESULT CHvSplashBase::StartThread() {
    m_pThread = new (std::nothrow) CHvSplashThread(this);
    if (!m_pThread) return E_OUTOFMEMORY;
    if (FAILED(m_pThread->CreateEvents())) return E_FAIL;
    return m_pThread->Start();
}

void CHvSplashBase::ReadTotal(HHVMETRIC store, int id, int defaultTotal) {
    m_nTotal = id > 0 && store ? HvGetMetricEx(store, static_cast<UINT>(id), 1, 0x7FFFFFFF, defaultTotal) : defaultTotal;
    if (m_nTotal < 1) m_nTotal = 1;
}

void CHvSplashBase::GetPlacementRect(RECT* rect) {
    *rect = PrimaryWorkArea();
    if (m_nPlacementId <= 0) return;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (HvLoadWindowPlacement(m_hPlacementStore, static_cast<UINT>(m_nPlacementId), &placement, HVPLACEMENT_STORED) ==
            S_FALSE &&
        HvLoadWindowPlacement(m_hPlacementStore, static_cast<UINT>(m_nPlacementId), &placement, HVPLACEMENT_DEFAULT) ==
            S_FALSE)
        return;
    const bool maximised = (placement.flags & WPF_RESTORETOMAXIMIZED) || placement.showCmd == SW_SHOWMAXIMIZED;
    if (!maximised) return;
    if (GetSystemMetrics(SM_CMONITORS) < 2) {
        GetClientRect(GetDesktopWindow(), rect);
        return;
    }
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST);
    if (monitor && GetMonitorInfoW(monitor, &info))
        *rect = info.rcMonitor;
    else
        GetClientRect(GetDesktopWindow(), rect);
}

HRESULT CHvSplashBase::Present(BITMAPINFOHEADER* dib) {
    if (!dib) return E_POINTER;
    const int width = dib->biWidth, height = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
    RECT place;
    GetPlacementRect(&place);
    SetSkinMode(dib->biBitCount == 32 ? HVSKINWND_MODE_PERPIXEL : 0);
    HvSkinWndUpdate update = {};
    update.dwChange = HVSKINWND_CHANGE_SHAPE | HVSKINWND_CHANGE_IMAGE | HVSKINWND_CHANGE_POS | HVSKINWND_CHANGE_OPACITY;
    update.dwRefresh = HVSKINWND_REFRESH_INVALIDATE | HVSKINWND_REFRESH_NOW;
    update.nImageKind = HVSKINWND_IMAGE_DIB;
    update.pImage = dib;
    update.flOpacity = 1.0f;
    update.x = place.left + (place.right - place.left - width) / 2;
    update.y = place.top + (place.bottom - place.top - height) / 3;
    update.cx = width;
    update.cy = height;
    // The splash shows while the program loads behind it: it never takes the activation from the frame.
    update.uSwpFlags = SWP_SHOWWINDOW | SWP_NOACTIVATE;
    if (!m_hWnd) {
        HvDibFree(dib);
        return S_OK;
    }
    return Update(update);
}

void CHvSplashBase::RenderFrame() {
    // While the UI thread renders it updates this window, which needs this thread to answer: an animation
    // frame that waited for the lock here would never let it finish. The frame is simply skipped.
    if (!m_renderLock.TryEnter()) return;
    Render();
    m_renderLock.Leave();
}

LRESULT CHvSplashBase::CommonMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    switch (message) {
        case WM_TIMER:
            if (wParam == HVSPLASH_TIMER_CLOSE) {
                CloseFromInside();
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
            if (m_fArmed) CloseFromInside();
            return 0;
        case WM_DESTROY: {
            const LRESULT result = CHvSkinWnd::WindowProc(hwnd, message, wParam, lParam);
            if (m_pThread) m_pThread->SignalDestroyed();
            return result;
        }
        default:
            break;
    }
    *handled = false;
    return CHvSkinWnd::WindowProc(hwnd, message, wParam, lParam);
}

// ---- The application's splash ----

CHvSplashWnd::~CHvSplashWnd() {
    if (m_pPicture) HvDibFree(m_pPicture);
}

HRESULT CHvSplashWnd::Start(const HvSplashInfo* info) {
    if (!info) return E_POINTER;
    m_info = *info;
    return StartFrom(m_info);
}

HRESULT CHvSplashWnd::CreateSplashWindow() {
    CHvApp* app = HvGetApp();
    return CHvWnd::Create(WS_EX_APPWINDOW, app ? app->GetStaticHVClassName() : L"Static",
                          m_info.szTitle, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr);
}

void CHvSplashWnd::SetAnimation(int element, UINT delay) {
    if (element == -1) {
        StopAnimation();
        return;
    }
    m_nAnimation = element;
    if (!m_hWnd) return;
    if (delay) {
        if (!m_timers[HVSPLASH_TIMER_ANIMDELAY])
            m_timers[HVSPLASH_TIMER_ANIMDELAY] = SetTimer(m_hWnd, HVSPLASH_TIMER_ANIMDELAY, delay, nullptr);
    } else if (!m_timers[HVSPLASH_TIMER_ANIMFRAME]) {
        m_timers[HVSPLASH_TIMER_ANIMFRAME] = SetTimer(m_hWnd, HVSPLASH_TIMER_ANIMFRAME, HVSPLASH_FRAME_MS, nullptr);
    }
}

HRESULT CHvSplashWnd::Render() {
    if (!m_hWnd) return S_OK;
    CHvCriticalSectionLock lock(&m_renderLock);
    if (!m_pPicture) {
        const UINT id = static_cast<UINT>(m_info.nPictureId) & 0xFFFF;
        if (m_info.nPictureKind == HVSPLASH_PNG)
            m_pPicture = HvLoadPngDib(m_info.hLang, id, nullptr, nullptr);
        else if (m_info.nPictureKind == HVSPLASH_JPEG)
            m_pPicture = HvLoadJpegDib(m_info.hLang, id, nullptr, nullptr);
        else
            return HV_E_THREADCREATE;
        if (!m_pPicture) return E_UNEXPECTED;
    }
    BITMAPINFOHEADER* copy = nullptr;
    const LONG width = m_pPicture->biWidth, height = m_pPicture->biHeight;
    HRESULT hr = HvDibAlloc(&copy, HvGetPixelType(m_pPicture), width, height);
    if (SUCCEEDED(hr))
        hr = HvDibCopy(copy, nullptr, nullptr, 0, m_pPicture, nullptr, nullptr, 0, 0, 1.0, 1.0);
    if (FAILED(hr)) {
        HvDibFree(copy);
        return hr;
    }
    const RECT rect = {0, 0, width, height < 0 ? -height : height};
    tHVGDIDIBDRAW* state = nullptr;
    if (HDC dc = HvSkin_GDIDrawToDIB_Start(copy, &state)) {
        DrawTexts(dc, rect);
        HvSkin_GDIDrawToDIB_End(state);
    }
    if (HDC dc = HvSkin_GDIDrawToDIB_Start(copy, &state)) {
        DrawProgress(dc, rect);
        HvSkin_GDIDrawToDIB_End(state);
    }
    return Present(copy);
}

void CHvSplashWnd::DrawTexts(HDC dc, const RECT& rect) {
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_info.crText);
    SelectObject(dc, HvGetUIFont(HVUIFONT_STATUS));
    SIZE bar = {};
    GetTextExtentPoint32W(dc, L"|", 1, &bar);
    const int h = bar.cy, B = rect.bottom, X = m_info.nTextX, M = m_info.nTextBottomMargin;
    if (!m_info.fHideTitle) TextAt(dc, HVUIFONT_STATUS, X, B - 8 * h - 16 - M, m_info.szTitle);
    if (m_info.fVersionBesideBar)
        TextAt(dc, HVUIFONT_STATUS, m_info.nBarX, B - m_info.nBarBottomOffset - h - 27, m_info.szVersion);
    else
        TextAt(dc, HVUIFONT_STANDARD, X, B - 7 * h - 16 - M, m_info.szVersion);
    TextAt(dc, HVUIFONT_STATUS, X, B - 6 * h - 12 - M, m_info.szCaption);
    TextAt(dc, HVUIFONT_STANDARD, X, B - 5 * h - 12 - M, m_info.szInfo1);
    TextAt(dc, HVUIFONT_STANDARD, X, B - 4 * h - 12 - M, m_info.szInfo2);
    if (!m_info.fHideInfo3) TextAt(dc, HVUIFONT_STANDARD, X, B - 3 * h - 12 - M, m_info.szInfo3);
    RestoreDC(dc, saved);
}

void CHvSplashWnd::DrawProgress(HDC dc, const RECT& rect) {
    if (!m_info.fShowProgress) return;
    const int saved = SaveDC(dc);
    const int Y = rect.bottom - m_info.nBarBottomOffset, P = m_info.nBarX;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_info.crStatusText);
    wchar_t status[kStatusRoom];
    lstrcpynW(status, m_szStatus, kStatusRoom);
    TextAt(dc, HVUIFONT_STANDARD, P, Y - 27, status);
    RECT frame = {P, Y - kBarHeight, P + kBarWidth, Y};
    HBRUSH frameBrush = CreateSolidBrush(m_info.crBarFrame);
    FillRect(dc, &frame, frameBrush);
    DeleteObject(frameBrush);
    const int total = m_nTotal > 0 ? m_nTotal : 1;
    const int position = m_nPosition < total ? static_cast<int>(m_nPosition) : total;
    RECT fill = {P + 1, Y - 4, P + 1 + position * (kBarWidth - 2) / total, Y - 1};
    HBRUSH fillBrush = CreateSolidBrush(m_info.crBarFill);
    FillRect(dc, &fill, fillBrush);
    DeleteObject(fillBrush);
    RestoreDC(dc, saved);
}

LRESULT CHvSplashWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            if (CHvSkinWnd::WindowProc(hwnd, message, wParam, lParam) == -1) return -1;
            if (m_hIcon) SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
            ReadTotal(m_hTotalStore, m_nTotalId, m_info.nDefaultTotal);
            return FAILED(Render()) ? -1 : 0;
        case WM_DESTROY:
            if (m_pPicture) {
                HvDibFree(m_pPicture);
                m_pPicture = nullptr;
            }
            break;
        case WM_TIMER:
            if (wParam == HVSPLASH_TIMER_ANIMFRAME) {
                RenderFrame();
                return 0;
            }
            if (wParam == HVSPLASH_TIMER_ANIMDELAY) {
                KillTimer(hwnd, HVSPLASH_TIMER_ANIMDELAY);
                m_timers[HVSPLASH_TIMER_ANIMDELAY] = 0;
                if (!m_timers[HVSPLASH_TIMER_ANIMFRAME])
                    m_timers[HVSPLASH_TIMER_ANIMFRAME] = SetTimer(hwnd, HVSPLASH_TIMER_ANIMFRAME, HVSPLASH_FRAME_MS, nullptr);
                return 0;
            }
            break;
        case WM_CLOSE:
            // Neither the window menu nor Alt+F4 closes the splash.
            return 0;
        default:
            break;
    }
    bool handled = false;
    return CommonMessage(hwnd, message, wParam, lParam, &handled);
}

// ---- The variant that draws its own picture ----

HRESULT CHvSplashWndEx::Start(const HvSplashInfoEx* info) {
    if (!info) return E_POINTER;
    m_info = *info;
    return StartFrom(m_info);
}

const wchar_t* CHvSplashWndEx::GetWindowTitle() {
    CHvApp* app = HvGetApp();
    return app ? app->GetAppText(HVAPP_TEXT_PLAIN) : L"";
}

HRESULT CHvSplashWndEx::CreateSplashWindow() {
    CHvApp* app = HvGetApp();
    return CHvWnd::Create(WS_EX_APPWINDOW, app ? app->GetStaticHVClassName() : L"Static",
                          GetWindowTitle(), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr);
}

HRESULT CHvSplashWndEx::Close() {
    if (m_hWnd) {
        if (m_timers[HVSPLASH_TIMER_CLOSE]) KillTimer(m_hWnd, HVSPLASH_TIMER_CLOSE);
        m_timers[HVSPLASH_TIMER_CLOSE] = 0;
        StopAnimation();
        m_nAnimStart = 0;
    }
    return CHvSplashBase::Close();
}

int64_t CHvSplashWndEx::GetAnimationElapsed() const {
    return static_cast<int64_t>(GetTickCount64()) * 10000 - m_nAnimStart;
}

void CHvSplashWndEx::StartFrameTimer(double framesPerSecond) {
    if (!m_hWnd || framesPerSecond <= 0) return;
    if (m_timers[HVSPLASH_TIMER_ANIMFRAME] && m_dFrameRate == framesPerSecond) return;
    m_dFrameRate = framesPerSecond;
    m_timers[HVSPLASH_TIMER_ANIMFRAME] =
        SetTimer(m_hWnd, HVSPLASH_TIMER_ANIMFRAME, static_cast<UINT>(1000.0 / framesPerSecond), nullptr);
    if (!m_nAnimStart) m_nAnimStart = static_cast<int64_t>(GetTickCount64()) * 10000;
}

void CHvSplashWndEx::SetAnimation(int element, UINT delay, double framesPerSecond) {
    if (element == -1) {
        StopAnimation();
        m_nAnimStart = 0;
        return;
    }
    m_nAnimation = element;
    if (delay) {
        if (m_hWnd && !m_timers[HVSPLASH_TIMER_ANIMDELAY])
            m_timers[HVSPLASH_TIMER_ANIMDELAY] = SetTimer(m_hWnd, HVSPLASH_TIMER_ANIMDELAY, delay, nullptr);
        m_dPendingRate = framesPerSecond;
    } else {
        StartFrameTimer(framesPerSecond);
    }
}

HRESULT CHvSplashWndEx::Render() {
    if (!m_hWnd) return S_OK;
    CHvCriticalSectionLock lock(&m_renderLock);
    const SIZE size = GetPictureSize();
    if (size.cx <= 0 || size.cy <= 0) return E_UNEXPECTED;
    BITMAPINFOHEADER* dib = nullptr;
    HRESULT hr = HvDibAlloc(&dib, HVPIXELTYPE_BGRA32, size.cx, size.cy);
    if (FAILED(hr)) return hr;
    tHVGDIDIBDRAW* state = nullptr;
    if (HDC dc = HvSkin_GDIDrawToDIB_Start(dib, &state)) {
        const RECT rect = {0, 0, size.cx, size.cy};
        DrawPicture(dc, rect);
        HvSkin_GDIDrawToDIB_End(state);
    }
    return Present(dib);
}

LRESULT CHvSplashWndEx::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            if (CHvSkinWnd::WindowProc(hwnd, message, wParam, lParam) == -1) return -1;
            if (m_hIcon) SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
            ReadTotal(m_hTotalStore, m_nTotalId, m_info.nDefaultTotal);
            m_nPosition = 0;
            return FAILED(Render()) ? -1 : 0;
        case WM_TIMER:
            if (wParam == HVSPLASH_TIMER_ANIMFRAME) {
                RenderFrame();
                return 0;
            }
            if (wParam == HVSPLASH_TIMER_ANIMDELAY) {
                KillTimer(hwnd, HVSPLASH_TIMER_ANIMDELAY);
                m_timers[HVSPLASH_TIMER_ANIMDELAY] = 0;
                StartFrameTimer(m_dPendingRate);
                return 0;
            }
            break;
        case WM_CLOSE:
            CloseFromInside();
            return 0;
        default:
            break;
    }
    bool handled = false;
    return CommonMessage(hwnd, message, wParam, lParam, &handled);
}
