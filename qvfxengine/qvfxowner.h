// The owner reference of a video plug-in instance, as the instance record of the OpenFX engine keeps it, and
// what the engine asks of that owner. The engine sits below the FX chains: the chains install the services
// when they start, and an instance record without an owner never calls them.
#pragma once
#include "video2/render/videoplugin.h"

#include <stdint.h>

struct QvfxOwnerServices {
    // Open and close the owner's undo bracket around a plug-in's parameter edit (paramEditBegin/End).
    void (*beginEdit)(const HvVideoPluginValue* owner);
    void (*endEdit)(const HvVideoPluginValue* owner);
    // The owner's transition progress (0..1) at a time in 100-nanosecond units.
    double (*transitionProgress)(const HvVideoPluginValue* owner, int64_t ticks);
};

// Null removes them.
void Qvfx_SetOwnerServices(const QvfxOwnerServices* services);
const QvfxOwnerServices* Qvfx_GetOwnerServices();
