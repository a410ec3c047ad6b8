// The marker bar above the ruler: the project's markers and regions as numbered flags with their names, the
// loop region in a strip along its bottom, clicks that move the cursor, and its context menus.
#pragma once
#include <stdint.h>

struct CHvTrackView;
struct TrackViewPaneOps;

// Hit codes of the bar (low bits of the view's hit code).
enum : uint32_t {
    MARKERBAR_HIT_NONE = 0x1,
    MARKERBAR_HIT_LOOP = 0x2,
    MARKERBAR_HIT_MARKER = 0x3,
    MARKERBAR_HIT_REGIONSTART = 0x4,
    MARKERBAR_HIT_REGIONEND = 0x5,
};

// Pane flags: presses that hit no marker move the cursor; the loop strip; numbered flags.
#define MARKERBAR_PANE_FLAGS 0x150u

extern const TrackViewPaneOps g_MarkerBarOps;
