#include "control/controlsurface.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct Receiver {
    PFNCSNOTIFY fn;
    void* context;
};

std::mutex g_lock;
std::vector<Receiver> g_receivers;

} // namespace

int ControlSurface_NotifyChange(int type, uint32_t what, uint32_t code, void* object, void* further) {
    std::vector<Receiver> receivers;
    {
        std::lock_guard guard(g_lock);
        receivers = g_receivers;
    }
    for (const Receiver& r : receivers) r.fn(type, what, code, object, further, r.context);
    return static_cast<int>(receivers.size());
}

bool ControlSurface_AddReceiver(PFNCSNOTIFY receiver, void* context) {
    if (!receiver) return false;
    std::lock_guard guard(g_lock);
    g_receivers.push_back({receiver, context});
    return true;
}

void ControlSurface_RemoveReceiver(PFNCSNOTIFY receiver, void* context) {
    std::lock_guard guard(g_lock);
    g_receivers.erase(
        std::remove_if(g_receivers.begin(), g_receivers.end(),
                       [&](const Receiver& r) { return r.fn == receiver && r.context == context; }),
        g_receivers.end());
}

int ControlSurface_NotifyChannelChange(void* node, uint32_t channelBits, uint32_t what, uint32_t changeBits) {
    return ControlSurface_NotifyChange(HVCS_TYPE_TRACK, what, changeBits, node,
                                       reinterpret_cast<void*>(static_cast<uintptr_t>(channelBits)));
}
