#include "shell/dockwindow.h"

#include "shell/docklayout.h"
#include "shell/services/dockkinds.h"
#include "shell/frame.h"

#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvmetric.h"
#include "hvcore/hvuifont.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;

// Set while HvDockWindow_Create builds a window: a failed creation is cleaned up there, not by WM_NCDESTROY.
thread_local HvDockWindow* t_creating = nullptr;

bool IsDocked(const HvDockWindow* dock) {
    return (dock->flags & HVDOCK_F_DOCKED) && !(dock->flags & HVDOCK_F_UNDOCKED);
}

HvDockWindow* Get(HWND window) {
    return reinterpret_cast<HvDockWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool IsDockClass(HWND window) {
    wchar_t name[64];
    return GetClassNameW(window, name, 64) && lstrcmpW(name, HVDOCK_CLASS) == 0;
}

void Link(HvDockWindow* dock) {
    if (HvFrame* frame = HvFrame_Get()) {
        dock->next = frame->docks;
        frame->docks = dock;
    }
}

void Unlink(HvDockWindow* dock) {
    HvFrame* frame = HvFrame_Get();
    if (!frame) return;
    for (HvDockWindow** p = &frame->docks; *p; p = &(*p)->next) {
        if (*p == dock) {
            *p = dock->next;
            break;
        }
    }
    if (frame->activeDock == dock) frame->activeDock = nullptr;
    dock->next = nullptr;
}

void ReleaseAndFree(HvDockWindow* dock) {
    if (dock->ops && dock->ops->release) dock->ops->release(dock);
    HvMem_Free(dock);
}

void PaintCaption(HvDockWindow* dock) {
    HWND window = dock->window;
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    RECT rect;
    GetWindowRect(window, &rect);
    OffsetRect(&rect, -rect.left, -rect.top);
    RECT caption = {rect.left, rect.top, rect.right, rect.top + HvDockSite_GetCaptionHeight()};
    const bool active = HvFrame_GetActiveDockWindow() == dock;
    FillRect(dc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    HGDIOBJ old = SelectObject(dc, HvGetUIFont(HVUIFONT_BOLD));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT text = caption;
    text.left += 6;
    DrawTextW(dc, dock->title, -1, &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    // The one-pixel frame around the client area.
    RECT border = rect;
    border.top = caption.bottom;
    FrameRect(dc, &border, GetSysColorBrush(COLOR_BTNSHADOW));
    ReleaseDC(window, dc);
}

LRESULT CALLBACK DockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HvDockWindow* dock = Get(window);
    if (message == WM_NCCREATE) {
        dock = static_cast<HvDockWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dock));
        dock->window = window;
    }
    if (!dock) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_NCCALCSIZE:
            if (IsDocked(dock)) {
                // Without wParam lParam is the window rectangle itself.
                RECT& r = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                 : *reinterpret_cast<RECT*>(lParam);
                r.top += HvDockSite_GetCaptionHeight();
                InflateRect(&r, -1, 0);
                r.bottom -= 1;
                if (r.bottom < r.top) r.bottom = r.top;
                if (r.right < r.left) r.right = r.left;
                return 0;
            }
            break;
        case WM_NCPAINT:
            if (IsDocked(dock)) {
                PaintCaption(dock);
                return 0;
            }
            break;
        case WM_NCHITTEST: {
            if (dock->ops && dock->ops->hitTest) {
                int64_t point =
                    static_cast<int64_t>(static_cast<uint32_t>(static_cast<int16_t>(LOWORD(lParam)))) |
                    (static_cast<int64_t>(static_cast<int16_t>(HIWORD(lParam))) << 32);
                if (LRESULT hit = dock->ops->hitTest(dock, point)) return hit;
            }
            if (IsDocked(dock)) {
                LRESULT hit = DefWindowProcW(window, message, wParam, lParam);
                return hit == HTNOWHERE ? HTBORDER : hit;
            }
            break;
        }
        case WM_NCLBUTTONDOWN:
            if (IsDocked(dock)) {
                HvFrame_SetActiveDockWindow(dock);
                SetFocus(window);
                return 0;
            }
            break;
        case WM_MOUSEACTIVATE:
        case WM_SETFOCUS:
            HvFrame_SetActiveDockWindow(dock);
            break;
        case WM_NCDESTROY: {
            LRESULT result = dock->ops && dock->ops->message
                                 ? dock->ops->message(dock, message, wParam, lParam)
                                 : DefWindowProcW(window, message, wParam, lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            Unlink(dock);
            if (dock->kind >= 0 && HvFrame_GetDockWindowOfKind(dock->kind) == window)
                HvFrame_SetDockWindowOfKind(dock->kind, nullptr);
            if (t_creating == dock) {
                dock->window = nullptr;
                return result; // HvDockWindow_Create cleans up
            }
            if (dock->ops && dock->ops->parentChanged) dock->ops->parentChanged(dock, nullptr);
            dock->window = nullptr;
            HWND site = HvFrame_Get() ? HvFrame_Get()->dockSite : nullptr;
            const bool docked = IsDocked(dock);
            ReleaseAndFree(dock);
            if (docked && site && IsWindow(site)) HvDockSite_Layout(site);
            return result;
        }
        default:
            break;
    }
    if (dock->ops && dock->ops->message) return dock->ops->message(dock, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterDockClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(instance, HVDOCK_CLASS, &wc)) return true;
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DockProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = HVDOCK_CLASS;
    return RegisterClassExW(&wc) != 0;
}

// ---- Dock site ----

LRESULT CALLBACK SiteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            HvDockSite_Layout(window);
            return 0;
        case WM_ERASEBKGND: {
            // The area reads as a well for tool windows, apart from the main area above it.
            RECT client;
            GetClientRect(window, &client);
            HDC dc = reinterpret_cast<HDC>(wParam);
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
            return 1;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

HvDockWindow* HvDockWindow_Create(uint32_t flags, int kind, const HvDockWindowOps* ops, const wchar_t* title,
                                  const WINDOWPLACEMENT* placement, int windowId, void* reserved,
                                  uint32_t extraBytes, void* userData) {
    if (!ops || reserved) return nullptr;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterDockClass(instance)) return nullptr;
    const size_t size = sizeof(HvDockWindow) + extraBytes;
    auto* dock = static_cast<HvDockWindow*>(HvMem_AllocZ(size));
    if (!dock) return nullptr;
    dock->ops = ops;
    dock->flags = flags;
    dock->windowId = windowId;
    dock->kind = kind;
    dock->userData = userData;
    dock->recordSize = static_cast<uint32_t>(size);
    lstrcpynW(dock->title, title ? title : L"", 128);
    dock->placement.length = sizeof(WINDOWPLACEMENT);
    if (placement) {
        dock->placement = *placement;
        dock->placement.length = sizeof(WINDOWPLACEMENT);
    } else if (const HVDOCKLAYOUTENTRY* entry = HvFrame_GetLayoutEntry(windowId)) {
        // A window with a layout slot opens where it was last.
        dock->placement = entry->placement;
        if (entry->flags & HVDOCKLAYOUT_F_FLOATING)
            dock->flags |= HVDOCK_F_UNDOCKED;
        else if (dock->flags & HVDOCK_F_DOCKED)
            dock->flags &= ~HVDOCK_F_UNDOCKED;
    }
    if (ops->parentChanged) ops->parentChanged(dock, nullptr);
    if (ops->initialise && FAILED(ops->initialise(dock, &dock->placement, userData))) {
        ReleaseAndFree(dock);
        return nullptr;
    }
    HvFrame* frame = HvFrame_Get();
    const bool docked = IsDocked(dock) && frame && frame->dockSite;
    RECT r = dock->placement.rcNormalPosition;
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0) width = kDefaultWidth;
    if (height <= 0) height = kDefaultHeight;
    HWND parent;
    DWORD style, exStyle;
    int x = r.left, y = r.top;
    if (docked) {
        // The main toolbar docks across the top of the frame, not among the windows of the docking area.
        parent = windowId == HVDOCK_ID_MAINTOOLBAR ? frame->window : frame->dockSite;
        style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        exStyle = 0;
    } else {
        if (IsDocked(dock)) dock->flags |= HVDOCK_F_UNDOCKED; // no site to dock in: it floats
        parent = frame ? frame->window : nullptr;
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
        exStyle = WS_EX_TOOLWINDOW;
        if (r.right <= r.left && parent) {
            RECT owner;
            GetWindowRect(parent, &owner);
            x = owner.left + 40;
            y = owner.top + 80;
        }
    }
    HvDockWindow* outer = t_creating;
    t_creating = dock;
    HWND window = CreateWindowExW(exStyle, HVDOCK_CLASS, dock->title, style, x, y, width, height, parent,
                                  docked ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(windowId)) : nullptr,
                                  instance, dock);
    t_creating = outer;
    if (!window) {
        ReleaseAndFree(dock);
        return nullptr;
    }
    dock->window = window;
    Link(dock);
    if (kind >= 0 && kind < HVDOCK_KINDS && !HvFrame_GetDockWindowOfKind(kind))
        HvFrame_SetDockWindowOfKind(kind, window);
    if (ops->parentChanged) ops->parentChanged(dock, GetParent(window));
    RECT windowRect, clientRect;
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &clientRect);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    dock->borderLeft = origin.x - windowRect.left;
    dock->borderTop = origin.y - windowRect.top;
    dock->borderRight = windowRect.right - (origin.x + clientRect.right);
    dock->borderBottom = windowRect.bottom - (origin.y + clientRect.bottom);
    if (docked && parent == frame->dockSite)
        HvDockSite_Layout(frame->dockSite);
    else
        ShowWindow(window, SW_SHOWNOACTIVATE);
    return dock;
}

void HvDockWindow_Destroy(HvDockWindow* dock) {
    if (dock && dock->window) DestroyWindow(dock->window);
}

void* HvDockWindow_GetExtra(HvDockWindow* dock) {
    return dock ? dock + 1 : nullptr;
}

HvDockWindow* HvDockWindow_FromWindow(HWND window) {
    for (HWND w = window; w; w = GetParent(w)) {
        if (IsDockClass(w)) return Get(w);
        if ((GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) == 0) break;
    }
    return nullptr;
}

LRESULT HvDockWindow_DefProc(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam) {
    return dock && dock->window ? DefWindowProcW(dock->window, message, wParam, lParam) : 0;
}

HRESULT HvDockWindow_SavePlacement(HvDockWindow* dock, int metricId) {
    if (!dock || !dock->window) return E_INVALIDARG;
    WINDOWPLACEMENT placement = {sizeof placement};
    if (!GetWindowPlacement(dock->window, &placement)) return HRESULT_FROM_WIN32(GetLastError());
    CHvApp* app = HvGetApp();
    HHVMETRIC store = app ? app->GetSettings() : nullptr;
    if (!store) return E_UNEXPECTED;
    dock->placement = placement;
    return HvSetMetricBinary(store, static_cast<UINT>(metricId), &placement, sizeof placement);
}

HWND HvDockSite_Create(HWND frame) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance, HVDOCKSITE_CLASS, &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = SiteProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = HVDOCKSITE_CLASS;
        if (!RegisterClassExW(&wc)) return nullptr;
    }
    return CreateWindowExW(0, HVDOCKSITE_CLASS, L"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, frame,
                           nullptr, instance, nullptr);
}

void HvDockSite_Layout(HWND site) {
    HvFrame* frame = HvFrame_Get();
    if (!frame || !site) return;
    constexpr int kGap = 3;
    struct Placed {
        HWND window;
        int order;  // from the layout block; windows without one follow, oldest first
        int weight; // the width it had, or the average of the others
    };
    std::vector<Placed> windows;
    // The list is newest first: walking it backwards visits the oldest window first.
    std::vector<HvDockWindow*> docks;
    for (HvDockWindow* d = frame->docks; d; d = d->next) docks.push_back(d);
    for (size_t i = docks.size(); i-- > 0;) {
        HvDockWindow* d = docks[i];
        if (!d->window || GetParent(d->window) != site ||
            !(GetWindowLongPtrW(d->window, GWL_STYLE) & WS_VISIBLE))
            continue;
        const HVDOCKLAYOUTENTRY* e = HvFrame_GetLayoutEntry(d->windowId);
        const bool placed = e && (e->flags & HVDOCKLAYOUT_F_DOCKED) && e->width > 0;
        // A window's share includes the gap after it, so that the same area gives the same widths again.
        windows.push_back({d->window,
                           placed ? e->order : HVDOCKLAYOUT_ENTRIES + static_cast<int>(windows.size()),
                           placed ? e->width + kGap : 0});
    }
    if (windows.empty()) {
        InvalidateRect(site, nullptr, TRUE);
        return;
    }
    std::stable_sort(windows.begin(), windows.end(),
                     [](const Placed& a, const Placed& b) { return a.order < b.order; });
    int64_t known = 0, knownCount = 0;
    for (const Placed& p : windows)
        if (p.weight > 0) known += p.weight, ++knownCount;
    const int fallback = knownCount ? static_cast<int>(known / knownCount) : 1;
    int64_t total = 0;
    for (Placed& p : windows) {
        if (p.weight <= 0) p.weight = fallback;
        total += p.weight;
    }
    RECT client;
    GetClientRect(site, &client);
    const int n = static_cast<int>(windows.size());
    const int width = client.right - client.left;
    // Each window keeps its share of the width it had; the gaps between them come out of the shares.
    HDWP defer = BeginDeferWindowPos(n);
    int64_t before = 0;
    for (int i = 0; i < n; ++i) {
        const int left = client.left + static_cast<int>((width + kGap) * before / total);
        before += windows[i].weight;
        const int right = client.left + static_cast<int>((width + kGap) * before / total) - kGap;
        if (defer)
            defer = DeferWindowPos(defer, windows[i].window, nullptr, left, client.top,
                                   right > left ? right - left : 0, client.bottom - client.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (defer) EndDeferWindowPos(defer);
    InvalidateRect(site, nullptr, TRUE);
}

int HvDockSite_GetCaptionHeight() {
    SIZE font = {};
    HvGetUIFontSize(HVUIFONT_BOLD, &font);
    return font.cy + 6;
}
