#include "video2/render/videoplugin.h"

#include <atomic>

namespace {

std::atomic<const HvVideoFxChainOps*> g_chainOps{nullptr};

} // namespace

void HvVideoFxChain_SetOps(const HvVideoFxChainOps* ops) {
    g_chainOps.store(ops);
}

int HvVideoFxChain_Count(void* chain) {
    const HvVideoFxChainOps* ops = g_chainOps.load();
    return chain && ops && ops->count ? ops->count(chain) : 0;
}

CVideoPluginInstance* HvVideoFxChain_Get(void* chain, int index) {
    const HvVideoFxChainOps* ops = g_chainOps.load();
    return chain && ops && ops->get ? ops->get(chain, index) : nullptr;
}

CVideoPluginInstance* HvVideoPluginValue_GetEffect(const void* pluginValue) {
    const HvVideoFxChainOps* ops = g_chainOps.load();
    return pluginValue && ops && ops->valueEffect ? ops->valueEffect(pluginValue) : nullptr;
}

void HvVideoPluginValue_Clear(HvVideoPluginValue* value) {
    if (value) *value = HvVideoPluginValue{};
}

void HvVideoPluginValue_Init(HvVideoPluginValue* value, int ownerKind, int instanceId, void* owner) {
    if (value) *value = HvVideoPluginValue{ownerKind, instanceId, owner};
}
