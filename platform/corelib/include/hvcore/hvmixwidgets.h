// Mixer widgets: faders, track bars, level meters and surround panners that live inside a strip's owner
// rather than as windows. The owner gives each one its window, rectangle and id, forwards mouse messages, and
// gets value changes back through a callback with a scroll code and a position.
#pragma once
#include "hvcore.h"

// Scroll codes of the callbacks beyond the standard SB_* values: the press opens an edit gesture (no value
// change), the standard SB_ENDSCROLL (8) closes it, SB_THUMBTRACK (5) is a drag step.
#define HVWIDGET_PRESS 9

typedef void(CALLBACK* PFNHVWIDGETNOTIFY)(void* widget, int id, void* context, int code, int position);
// Paints the area behind a meter (the meter draws its bars over it).
typedef void(CALLBACK* PFNHVMETERBACKGROUND)(void* meter, HDC dc, const RECT* rect, void* context);

// Storage of a fader or track bar kept in place by its owner.
struct HVSLIDERINST {
    uint8_t storage[160];
};
typedef HVSLIDERINST HVFADERINST;
typedef HVSLIDERINST HVTRACKBARINST;

// Messages of faders and track bars.
enum : UINT {
    HVSLM_ENABLE = 10,
    HVSLM_SETMIN = 1550,
    HVSLM_SETMAX = 1551,
    HVSLM_SETPOS = 1552,     // wParam 1 repaints
    HVSLM_SETREF = 1553,     // the position a double click returns to
    HVSLM_GETPOS = 1554,
    HVSLM_GETMIN = 1555,
    HVSLM_GETMAX = 1556,
    HVSLM_SETCENTRED = 1567, // 1 draws the bar from the centre (pan-like), 0 from the left
};

// Faders: style 0x880 volume faders; thumb images 0 static, 1 automation values.
HVCORE_FN(BOOL) FaderInst_Init(HVFADERINST* fader, uint32_t style, const RECT* rect, HWND window, int id,
                              PFNHVWIDGETNOTIFY notify, void* context);
HVCORE_FN(void) FaderInst_Deinit(HVFADERINST* fader);
HVCORE_FN(void) FaderInst_SetId(HVFADERINST* fader, int id);
HVCORE_FN(void) FaderInst_Move(HVFADERINST* fader, const RECT* rect);
HVCORE_FN(void) FaderInst_Draw(HVFADERINST* fader, HDC dc);
HVCORE_FN(LRESULT) FaderInst_Message(HVFADERINST* fader, UINT message, WPARAM wParam, LPARAM lParam);
// The position a scroll code gives: line steps of small, page steps of large, 4 and 5 the position itself,
// 6 and 7 the ends; always within the range.
HVCORE_FN(int) FaderInst_DefScrollProc(HVFADERINST* fader, int code, int position, int small, int large);
HVCORE_FN(void) FaderInst_SetThumbImageList(HVFADERINST* fader, int automation);
HVCORE_FN(BOOL) FaderInst_IsStereo(HVFADERINST* fader);

HVCORE_FN(BOOL) TrackbarInst_Init(HVTRACKBARINST* bar, uint32_t style, const RECT* rect, HWND window, int id,
                                 PFNHVWIDGETNOTIFY notify, void* context);
HVCORE_FN(void) TrackbarInst_Deinit(HVTRACKBARINST* bar);
HVCORE_FN(void) TrackbarInst_SetId(HVTRACKBARINST* bar, int id);
HVCORE_FN(void) TrackbarInst_Move(HVTRACKBARINST* bar, const RECT* rect);
HVCORE_FN(void) TrackbarInst_Draw(HVTRACKBARINST* bar, HDC dc);
HVCORE_FN(LRESULT) TrackbarInst_Message(HVTRACKBARINST* bar, UINT message, WPARAM wParam, LPARAM lParam);
HVCORE_FN(int) TrackbarInst_DefScrollProc(HVTRACKBARINST* bar, int code, int position, int small, int large);
HVCORE_FN(void) TrackbarInst_SetThumbImageList(HVTRACKBARINST* bar, int automation);

// Meters: allocated zero-filled with MeterInst_GetSize bytes by the owner.
enum : UINT {
    HVMTM_LARGESTRANGE = 1547,
    HVMTM_SETLEVELS = 1548, // wParam count << 16, lParam const float* (-1 no signal, above 1 a clip)
    HVMTM_SETUP = 1549,
    HVMTM_GETRANGE = 1550,
    HVMTM_SETRANGE = 1551,  // lParam: the amplitude ratio the meter spans, 4 .. 8388608
    HVMTM_GETOPTIONS = 1552,
    HVMTM_SETOPTIONS = 1553, // wParam bits, lParam 1 set or 0 clear
    HVMTM_GETCHANNELS = 1554,
    HVMTM_SETCHANNELS = 1555, // wParam 0x10000, lParam the count
    HVMTM_RESETPEAKS = 1565,
};
// Meter option bits.
enum : uint32_t {
    HVMETER_VERTICAL = 0x1,
    HVMETER_HOLDVALLEYS = 0x100,
    HVMETER_HOLDPEAKS = 0x200,
    HVMETER_LABELS = 0x400,
};
HVCORE_FN(int) MeterInst_GetSize();
HVCORE_FN(BOOL) MeterInst_Init(void* meter, uint32_t style, const RECT* rect, HWND window, int id);
HVCORE_FN(void) MeterInst_Deinit(void* meter);
HVCORE_FN(void) MeterInst_Move(void* meter, const RECT* rect);
HVCORE_FN(void) MeterInst_Draw(void* meter, HDC dc, PFNHVMETERBACKGROUND background, void* context);
HVCORE_FN(LRESULT) MeterInst_Message(void* meter, UINT message, WPARAM wParam, LPARAM lParam);
// The level a meter shows for a channel after its fall-back (amplitude, 0 silence); -1 without the channel.
HVCORE_FN(float) MeterInst_GetShownLevel(void* meter, int channel);

// Surround panners: allocated zero-filled with PanInst_GetSize bytes.
struct HVPANPOSITION {
    float x; // -1 left .. 1 right
    float y; // -1 front .. 1 back
    float centre;
    float lfe;
};
enum : UINT {
    HVPNM_GETPOSITION = 1546,
    HVPNM_SETPOSITION = 1547,
};
HVCORE_FN(int) PanInst_GetSize();
HVCORE_FN(BOOL) PanInst_Init(void* panner, uint32_t style, const RECT* rect, HWND window, int id,
                            PFNHVWIDGETNOTIFY notify, void* context);
HVCORE_FN(void) PanInst_Deinit(void* panner);
HVCORE_FN(void) PanInst_Move(void* panner, const RECT* rect);
HVCORE_FN(void) PanInst_Draw(void* panner, HDC dc);
HVCORE_FN(LRESULT) PanInst_Message(void* panner, UINT message, WPARAM wParam, LPARAM lParam);
