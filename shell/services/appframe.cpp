#include "shell/services/appframe.h"

namespace {

HvAppFrameOps g_ops = {};

} // namespace

void HvApp_SetFrameOps(const HvAppFrameOps* ops) {
    g_ops = ops ? *ops : HvAppFrameOps{};
}

HWND HvApp_GetFrameWindow() {
    return g_ops.window ? g_ops.window() : nullptr;
}

bool HvApp_FrameExists() {
    return g_ops.exists && g_ops.exists();
}

void HvApp_PushFrameCover() {
    if (g_ops.pushCover) g_ops.pushCover();
}

void HvApp_PopFrameCover() {
    if (g_ops.popCover) g_ops.popCover();
}

void HvApp_CloseSplash() {
    if (g_ops.closeSplash) g_ops.closeSplash();
}

HWND HvApp_GetProgressWindow() {
    return g_ops.progressWindow ? g_ops.progressWindow() : nullptr;
}

void HvApp_UpdateProgressDisplay() {
    if (g_ops.updateProgressDisplay) g_ops.updateProgressDisplay();
}
