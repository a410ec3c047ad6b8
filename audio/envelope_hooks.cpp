#include "audio/envelope_hooks.h"

namespace {

EnvelopeHooks g_hooks{};

} // namespace

void HvEnvelope_SetHooks(const EnvelopeHooks* hooks) {
    g_hooks = hooks ? *hooks : EnvelopeHooks{};
}

const EnvelopeHooks& HvEnvelope_Hooks() {
    return g_hooks;
}

void HvEnvelope_RaiseProjectDirty(uint32_t bits) {
    if (g_hooks.raiseProjectDirty) g_hooks.raiseProjectDirty(bits);
}

void HvEnvelope_RaiseUpdateBits(uint32_t bits) {
    if (g_hooks.raiseUpdateBits) g_hooks.raiseUpdateBits(bits);
}
