#include "hvcore/hvplacement.h"

namespace {

constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;

RECT PrimaryWorkArea() {
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

} // namespace

HVCORE_FN(HRESULT) HvLoadWindowPlacement(HHVMETRIC store, UINT id, WINDOWPLACEMENT* placement, int mode) {
    if (!placement || (mode != HVPLACEMENT_STORED && mode != HVPLACEMENT_DEFAULT)) return E_INVALIDARG;
    WINDOWPLACEMENT stored = {};
    if (store && HvGetMetricBinary(store, id, &stored, sizeof stored) == static_cast<int>(sizeof stored) &&
        stored.length == sizeof stored) {
        *placement = stored;
        return S_OK;
    }
    if (mode == HVPLACEMENT_STORED) return S_FALSE;
    const RECT work = PrimaryWorkArea();
    const int width = (work.right - work.left) * 3 / 4;
    const int height = (work.bottom - work.top) * 3 / 4;
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof *placement;
    placement->showCmd = SW_SHOWNORMAL;
    placement->ptMinPosition = {-1, -1};
    placement->ptMaxPosition = {-1, -1};
    placement->rcNormalPosition.left = work.left + (work.right - work.left - width) / 2;
    placement->rcNormalPosition.top = work.top + (work.bottom - work.top - height) / 2;
    placement->rcNormalPosition.right = placement->rcNormalPosition.left + width;
    placement->rcNormalPosition.bottom = placement->rcNormalPosition.top + height;
    return S_FALSE;
}

HVCORE_FN(BOOL) HvFixWindowPlacement(WINDOWPLACEMENT* placement) {
    if (!placement) return FALSE;
    BOOL changed = FALSE;
    placement->length = sizeof *placement;
    if (placement->showCmd == SW_SHOWMINIMIZED || placement->showCmd == SW_MINIMIZE ||
        placement->showCmd == SW_SHOWMINNOACTIVE || placement->showCmd == SW_FORCEMINIMIZE) {
        placement->showCmd = (placement->flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        changed = TRUE;
    }
    RECT& r = placement->rcNormalPosition;
    if (r.right - r.left < kMinWidth) {
        r.right = r.left + kMinWidth;
        changed = TRUE;
    }
    if (r.bottom - r.top < kMinHeight) {
        r.bottom = r.top + kMinHeight;
        changed = TRUE;
    }
    RECT work = PrimaryWorkArea();
    HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) work = info.rcWork;
    const int width = r.right - r.left, height = r.bottom - r.top;
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    const int newWidth = width > workWidth && workWidth >= kMinWidth ? workWidth : width;
    const int newHeight = height > workHeight && workHeight >= kMinHeight ? workHeight : height;
    int left = r.left, top = r.top;
    if (left + newWidth > work.right) left = work.right - newWidth;
    if (top + newHeight > work.bottom) top = work.bottom - newHeight;
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
    if (left != r.left || top != r.top || newWidth != width || newHeight != height) {
        r = {left, top, left + newWidth, top + newHeight};
        changed = TRUE;
    }
    return changed;
}

HVCORE_FN(HRESULT) HvWindowPlacement(HHVMETRIC store, UINT id, HWND window) {
    if (!store || !window) return E_INVALIDARG;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return HRESULT_FROM_WIN32(GetLastError());
    return HvSetMetricBinary(store, id, &placement, sizeof placement);
}
