#include "rizu/cgraphics/hvdibdrawmode.h"

#include <atomic>

namespace {

// Set on the UI thread, read by drawing code on any thread.
std::atomic<int32_t> g_drawMode{HVDIB_DRAWMODE_AUTO};

} // namespace

void HvDib_SetDrawMode(int32_t mode) {
    g_drawMode.store(mode, std::memory_order_relaxed);
}

int32_t HvDib_GetDrawMode() {
    return g_drawMode.load(std::memory_order_relaxed);
}
