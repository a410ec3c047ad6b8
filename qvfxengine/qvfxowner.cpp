#include "qvfxengine/qvfxowner.h"

namespace {
const QvfxOwnerServices* g_qvfxOwnerServices = nullptr;
}

void Qvfx_SetOwnerServices(const QvfxOwnerServices* services) {
    g_qvfxOwnerServices = services;
}

const QvfxOwnerServices* Qvfx_GetOwnerServices() {
    return g_qvfxOwnerServices;
}
