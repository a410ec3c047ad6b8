#include "shell/services/dockkinds.h"

namespace {
HWND g_windows[HVDOCK_KINDS];
} // namespace

HWND HvFrame_GetDockWindowOfKind(int kind) {
    if (kind < 0 || kind >= HVDOCK_KINDS) return nullptr;
    HWND window = g_windows[kind];
    return window && IsWindow(window) ? window : nullptr;
}

void HvFrame_SetDockWindowOfKind(int kind, HWND window) {
    if (kind >= 0 && kind < HVDOCK_KINDS) g_windows[kind] = window;
}
