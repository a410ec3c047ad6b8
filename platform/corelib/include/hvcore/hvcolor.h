// Colours: 4-byte colours in memory order blue, green, red, alpha, and their hue-saturation-lightness form.
#pragma once
#include "hvcore.h"

typedef struct HVRGBA {
    BYTE b, g, r, a;
} HVRGBA;

// Each component 0..1; alpha carried unchanged.
typedef struct HVHSL {
    float h, s, l, a;
} HVHSL;

HVCORE_FN(void) HVRGBA_To_HVHSL(const HVRGBA* rgba, HVHSL* hsl);
HVCORE_FN(void) HVHSL_To_HVRGBA(const HVHSL* hsl, HVRGBA* rgba);
