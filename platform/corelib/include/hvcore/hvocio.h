// Colour management as renders and previews call it: colour spaces looked up by role or by name in the loaded
// configuration, and a conversion applied in place to packed floating-point pixels. No configuration is loaded
// in this build: there is no colour space, and a conversion between the same or unknown spaces changes nothing.
#pragma once
#include "hvcore.h"

#include <stdint.h>

// A packed image of 32-bit floats: the first channel's address, the channel count, and the steps in bytes
// between channels (negative for BGRA read from its red float), pixels and rows.
typedef struct HVOCIOIMAGE {
    float* data;
    int32_t width, height, channels;
    int32_t channelStep, pixelStep, rowStep;
} HVOCIOIMAGE;

// 1 when a configuration is loaded.
HVCORE_FN(int) HvOcio_HasConfig();
// The name of the colour space of a role ("reference", "scene_linear", ...) into name; 0 and "" when none.
HVCORE_FN(int) HvOcio_GetColorSpaceByRole(const char* role, char* name, int cch);
// 1 when the configuration has a colour space of that name.
HVCORE_FN(int) HvOcio_HasColorSpace(const char* name);
// Converts the image in place from one colour space to another; S_OK without change when they are the same or
// when no configuration is loaded, E_INVALIDARG for a malformed image.
HVCORE_FN(HRESULT) HvOcio_ApplyTransform(const char* from, const char* to, const HVOCIOIMAGE* image);
