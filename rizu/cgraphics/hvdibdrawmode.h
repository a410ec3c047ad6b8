// The process-wide DIB drawing mode that CHvDib drawing uses for 32-bit pixel layouts: 0 lets each draw
// choose its method by size (DrawDibDraw, a stretched copy through a scratch bitmap, or an unscaled copy), 1
// always DrawDibDraw, 2 always the stretched copy. The framework preference eDrawDibMode sets it at load and
// on every change.
#pragma once

#include <cstdint>

#define HVDIB_DRAWMODE_AUTO 0
#define HVDIB_DRAWMODE_DRAWDIB 1
#define HVDIB_DRAWMODE_STRETCH 2

void HvDib_SetDrawMode(int32_t mode);
int32_t HvDib_GetDrawMode();
