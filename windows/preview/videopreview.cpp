#include "windows/preview/videopreview.h"

#include "windows/preview/previewrenderer.h"
#include "windows/preview/previewsource.h"

#include "dialogs/prefs/prefs.h"
#include "project/videoformat.h"
#include "shell/services/shelltext.h"

#include <algorithm>
#include <cmath>

namespace {

struct PreviewOutput {
    IHvAXVideoPreview* renderer;
    PreviewSourceBinding binding;
};

// The record of the one preview window.
struct VideoPreviewWindow {
    HWND window;
    HWND output; // the output window that holds the picture
    RECT picture;
    int32_t shownOutput; // -1 none, 0 the project, 1 the media preview
    PreviewOutput outputs[2];
    int32_t holdFlag;
    volatile LONG suspendCount;
    int32_t autoSizeDone;
};

VideoPreviewWindow g_preview{};
bool g_open = false;
VideoPreviewHost g_host{};
constexpr UINT kNoVideoText = 16836;

HVPROJECT* CurrentProject() {
    return g_host.project ? g_host.project() : nullptr;
}

bool TransportPlaying() {
    return g_host.isPlaying && g_host.isPlaying();
}

// The picture's place in the output window: the frame at its own size (times the pixel aspect when the device
// aspect is simulated), or filling the window keeping its shape when scale to window is on; centred.
RECT PictureRect(HVPROJECT* project, const RECT& client) {
    RECT r{};
    if (!project) return r;
    const int index = Project_GetVideoFormatIndex(project, 0);
    if (index < 0) return r;
    SIZE size{};
    HVFRAMEINFO frame{};
    int rotation = 0;
    Project_GetVideoFormat(project, index, nullptr, &frame, &size, &rotation, nullptr, nullptr, nullptr, nullptr);
    double aspect = frame.pixelAspect;
    if (rotation == 1 || rotation == 3) {
        std::swap(size.cx, size.cy);
        aspect = aspect != 0 ? 1.0 / aspect : 0;
    }
    double w = size.cx, h = size.cy;
    if (g_AppPrefs.pref10132 && aspect > 0) w = std::floor(w * aspect + 0.5);
    const double W = client.right - client.left, H = client.bottom - client.top;
    if (g_AppPrefs.fVideoPreviewScaleToFit && h > 0 && W > 0 && H > 0) {
        if (w * H / h > W) {
            h = std::floor(h * W / w + 0.5);
            w = W;
        } else {
            w = std::floor(w * H / h + 0.5);
            h = H;
        }
    }
    if (w <= 0 || h <= 0) return r;
    r.left = client.left + static_cast<LONG>((W - w) / 2);
    r.top = client.top + static_cast<LONG>((H - h) / 2);
    r.right = r.left + static_cast<LONG>(w);
    r.bottom = r.top + static_cast<LONG>(h);
    return r;
}

void Layout() {
    if (!g_preview.window) return;
    RECT client{};
    GetClientRect(g_preview.window, &client);
    if (g_preview.output)
        MoveWindow(g_preview.output, 0, 0, client.right, client.bottom, TRUE);
    RECT inner{0, 0, client.right, client.bottom};
    g_preview.picture = PictureRect(CurrentProject(), inner);
    for (int i = 0; i < 2; ++i) {
        IHvAXVideoPreview* renderer = g_preview.outputs[i].renderer;
        if (!renderer) continue;
        const RECT none{};
        renderer->SetOutputRect(i == g_preview.shownOutput ? &g_preview.picture : &none);
    }
}

COLORREF Background() {
    switch (g_AppPrefs.pref10090) {
        case 1:
            return RGB(255, 255, 255);
        case 2:
            return RGB(0, 0, 0);
        default:
            return GetSysColor(COLOR_BTNFACE);
    }
}

void PaintOutput(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    const RECT& picture = g_preview.picture;
    // Around the picture only, so the frame already drawn does not flicker.
    HBRUSH brush = CreateSolidBrush(Background());
    const RECT bands[4] = {{client.left, client.top, client.right, picture.top},
                           {client.left, picture.bottom, client.right, client.bottom},
                           {client.left, picture.top, picture.left, picture.bottom},
                           {picture.right, picture.top, client.right, picture.bottom}};
    if (IsRectEmpty(&picture)) {
        FillRect(dc, &client, brush);
    } else {
        for (const RECT& band : bands)
            if (!IsRectEmpty(&band)) FillRect(dc, &band, brush);
    }
    DeleteObject(brush);
    const PreviewOutput& shown = g_preview.outputs[g_preview.shownOutput == 1 ? 1 : 0];
    if (g_preview.holdFlag || !shown.renderer) {
        if (!IsRectEmpty(&picture)) {
            HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            FillRect(dc, &picture, black);
        }
    } else {
        HvPreview_Repaint(shown.renderer, dc);
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK OutputWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintOutput(window);
            return 0;
        case WM_LBUTTONDOWN:
            if (g_preview.window) SetFocus(g_preview.window);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool RegisterOutputClass() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{sizeof(existing)};
    if (GetClassInfoExW(instance, VIDEOPREVIEW_OUTPUT_CLASS, &existing)) return true;
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = OutputWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = VIDEOPREVIEW_OUTPUT_CLASS;
    return RegisterClassExW(&wc) != 0;
}

void PaintNoVideo(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    wchar_t text[256] = L"";
    if (Shell_LoadString(kNoVideoText, text, 256) > 0) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
    }
    EndPaint(window, &ps);
}

void RelayoutNow(int chooseSize, int force) {
    if (!g_open) return;
    Layout();
    VideoPreview_InvalidatePanes(0, 0);
    if (chooseSize) VideoPreview_ShowFrameAt(-1, 0, force, 0);
}

void Toggle(int32_t* preference) {
    *preference = !*preference;
    RelayoutNow(1, 0);
}

void SetBackground(int32_t value) {
    if (g_AppPrefs.pref10090 == value) return;
    g_AppPrefs.pref10090 = value;
    VideoPreview_InvalidatePanes(0, 0);
    RelayoutNow(0, 0);
}

LRESULT OnCommand(UINT id) {
    switch (id) {
        case ID_VIDEOPREVIEW_BACKGROUND_WHITE:
            SetBackground(1);
            return 1;
        case ID_VIDEOPREVIEW_BACKGROUND_BLACK:
            SetBackground(2);
            return 1;
        case ID_VIDEOPREVIEW_BACKGROUND_DEFAULT:
            SetBackground(0);
            return 1;
        case ID_VIDEOPREVIEW_SIMULATEASPECT:
            Toggle(&g_AppPrefs.pref10132);
            return 1;
        case ID_VIDEOPREVIEW_SCALETOFIT:
            Toggle(&g_AppPrefs.fVideoPreviewScaleToFit);
            return 1;
        default:
            return 0;
    }
}

LRESULT OnCreate(HWND window) {
    g_preview.window = window;
    if (!RegisterOutputClass()) return -1;
    g_preview.output = CreateWindowExW(0, VIDEOPREVIEW_OUTPUT_CLASS, L"Video Preview Window", WS_CHILD | WS_VISIBLE,
                                       0, 0, 0, 0, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(VIDEOPREVIEW_OUTPUT_ID)),
                                       GetModuleHandleW(nullptr), nullptr);
    if (!g_preview.output) return -1;
    VideoPreview_BuildOutputs();
    g_preview.shownOutput = 0;
    return 0;
}

} // namespace

void VideoPreview_SetHost(const VideoPreviewHost* host) {
    g_host = host ? *host : VideoPreviewHost{};
}

HWND VideoPreview_GetWindow() {
    return g_open ? g_preview.window : nullptr;
}

HRESULT VideoPreview_Init() {
    if (g_open) return E_UNEXPECTED;
    g_preview = VideoPreviewWindow{};
    g_preview.shownOutput = -1;
    g_preview.outputs[0].binding.index = 0;
    g_preview.outputs[1].binding.index = 1;
    g_preview.outputs[0].binding.project = g_preview.outputs[1].binding.project = CurrentProject();
    g_open = true;
    return S_OK;
}

void VideoPreview_Release() {
    VideoPreview_ReleaseOutputs();
    g_preview = VideoPreviewWindow{};
    g_open = false;
}

LRESULT VideoPreview_WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    switch (message) {
        case WM_CREATE:
            return OnCreate(window);
        case WM_DESTROY:
            VideoPreview_ReleaseOutputs();
            if (g_preview.output && IsWindow(g_preview.output)) DestroyWindow(g_preview.output);
            g_preview.output = nullptr;
            *handled = false;
            return 0;
        case WM_SIZE:
            Layout();
            if (!g_preview.autoSizeDone) {
                g_preview.autoSizeDone = 1;
                VideoPreview_ShowFrameAt(-1, 0, 0, 0);
            }
            return 0;
        case WM_PAINT:
            if (!g_preview.outputs[0].renderer) {
                PaintNoVideo(window);
                return 0;
            }
            *handled = false;
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE && g_host.stop) {
                g_host.stop();
                return 0;
            }
            if (wParam == VK_SPACE && g_host.togglePlay) {
                g_host.togglePlay();
                return 0;
            }
            *handled = false;
            return 0;
        case WM_COMMAND:
            return OnCommand(LOWORD(wParam));
        case WM_ENTERIDLE:
            if (g_host.frame && g_host.frame()) return SendMessageW(g_host.frame(), message, wParam, lParam);
            return 0;
        case WM_HVPREVIEW_PLAYING:
        case WM_HVPREVIEW_POSITION:
            return 0;
        case WM_VIDEOPREVIEW_AUTOSIZE:
            RelayoutNow(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        default:
            *handled = false;
            return 0;
    }
}

HRESULT VideoPreview_BuildOutputs() {
    VideoPreview_ReleaseOutputs();
    HVPROJECT* project = CurrentProject();
    if (!project || Project_GetVideoFormatIndex(project, 0) < 0) return S_FALSE;
    // Output 1 (the media preview) has no media frame source in this build: only the project output is built.
    PreviewOutput& output = g_preview.outputs[0];
    output.binding.project = project;
    output.binding.index = 0;
    HRESULT hr = HvAXFunc_GetVideoPreviewClass2(&output.renderer);
    if (FAILED(hr)) return hr;
    hr = PreviewSource_Start(output.renderer, g_preview.output, &output.binding, g_host.playPosition);
    if (FAILED(hr)) {
        output.renderer->Release();
        output.renderer = nullptr;
        return hr;
    }
    Layout();
    return S_OK;
}

void VideoPreview_ReleaseOutputs() {
    for (PreviewOutput& output : g_preview.outputs) {
        if (!output.renderer) continue;
        output.renderer->Release();
        output.renderer = nullptr;
    }
}

void VideoPreview_SetProject(HVPROJECT* project, int force) {
    if (!g_open) return;
    if (project == g_preview.outputs[0].binding.project && !force) return;
    g_preview.outputs[0].binding.project = g_preview.outputs[1].binding.project = project;
    VideoPreview_BuildOutputs();
    InvalidateRect(g_preview.window, nullptr, TRUE);
    VideoPreview_ShowFrameAt(-1, 0, 1, 0);
}

HRESULT VideoPreview_ShowFrameAt(int64_t time, int index, int force, int) {
    if (!g_open || index < 0 || index > 1) return S_FALSE;
    IHvAXVideoPreview* renderer = g_preview.outputs[index].renderer;
    if (!renderer || g_preview.holdFlag) return S_FALSE;
    if (index == 0 && TransportPlaying()) return S_FALSE;
    if (time < 0) time = g_host.cursor ? g_host.cursor() : 0;
    HRESULT hr = renderer->ShowFrameAt(time);
    if (SUCCEEDED(hr) && force) renderer->Halt();
    return hr;
}

void VideoPreview_RefreshAtCursor() {
    if (!g_open || !g_preview.outputs[0].renderer || g_preview.holdFlag || TransportPlaying()) return;
    VideoPreview_ShowFrameAt(-1, 0, 0, 0);
}

void VideoPreview_SuspendOutput() {
    if (!g_open) return;
    if (InterlockedIncrement(&g_preview.suspendCount) > 1) return;
    for (PreviewOutput& output : g_preview.outputs)
        if (output.renderer) output.renderer->Hold();
}

void VideoPreview_ResumeOutput() {
    if (!g_open) return;
    if (InterlockedDecrement(&g_preview.suspendCount) > 0) return;
    for (PreviewOutput& output : g_preview.outputs)
        if (output.renderer) output.renderer->Resume();
}


void VideoPreview_InvalidatePanes(int, int) {
    if (!g_open) return;
    if (g_preview.window) InvalidateRect(g_preview.window, nullptr, TRUE);
    if (g_preview.output) InvalidateRect(g_preview.output, nullptr, TRUE);
}

void VideoPreview_OnPlayStarted() {
    if (g_open && g_preview.outputs[0].renderer) g_preview.outputs[0].renderer->Play();
}

void VideoPreview_OnPlayStopped() {
    if (!g_open || !g_preview.outputs[0].renderer) return;
    g_preview.outputs[0].renderer->Stop();
    VideoPreview_ShowFrameAt(-1, 0, 0, 0);
}

void VideoPreview_OnUpdate(uint64_t first, uint64_t second) {
    if (!g_open) return;
    // A new current project: bind it.
    HVPROJECT* project = CurrentProject();
    if (project != g_preview.outputs[0].binding.project) {
        VideoPreview_SetProject(project, 0);
        return;
    }
    const uint64_t kCursor = 0x40000, kFormat = 0x20000, kRefresh = 0x1000000, kEdit = 0x200;
    if (first & kFormat) RelayoutNow(1, 0);
    // Not forced: the UI thread never waits for a frame that may need the project it holds.
    if (first & kCursor)
        VideoPreview_ShowFrameAt(-1, 0, 0, 0);
    else if ((first & (kRefresh | kEdit)) || second)
        VideoPreview_RefreshAtCursor();
}

IHvAXVideoPreview* VideoPreview_GetRenderer(int index) {
    if (!g_open || index < 0 || index > 1) return nullptr;
    return g_preview.outputs[index].renderer;
}

RECT VideoPreview_GetPictureRect() {
    return g_open ? g_preview.picture : RECT{};
}
