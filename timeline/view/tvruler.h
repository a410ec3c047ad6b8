// The time ruler (pane 6 of every view): the view's time scale in its time format with labels, major and
// minor ticks, the selection span, marker lines and the cursor marker; its format menu and the mouse on it
// (dragging the cursor marker, grab-scrolling, the context menu). The scale rules also serve other windows
// that draw time scales.
#pragma once
#include "timeline/trackview.h"

// Menu commands of the time format menu: the format code is the command minus the first.
enum : UINT {
    ID_RULER_FORMAT_FIRST = 44501,
    ID_RULER_FORMAT_LAST = 44520,
    ID_RULER_MEDIARATE = 44530,
    ID_RULER_PROJECTRATE = 44531,
    IDM_RULER_FORMATS = 277,
};

// Part codes of the ruler: the cursor marker (the selection handles of the edit cursor).
enum : uint32_t {
    RULER_HIT_HANDLE = 253,
    RULER_HIT_HANDLE_REVERSED = 254,
};

// Pane flags the ruler reads.
enum : uint32_t {
    RULERF_INVERTSELECTION = 0x1,
    RULERF_BOTTOM = 0x2,
    RULERF_SAMPLES = 0x4,
    RULERF_SHRINKS = 0x1000000,
    RULERF_HIDDEN = 0x2000000,
};

// The interval of the major ticks and how to divide and label it.
struct RulerInterval {
    double interval;  // 100 ns units
    int minor;        // minor divisions of one interval
    int detail;       // label detail flag for the formatter
    double frameRate; // ticks snap to this frame rate; 0 for none
};

// NiceStep: 1, 2 or 5 times a power of ten at or above v (never below 1), with its minor division count.
double Ruler_NiceStep(double v, int* minor);
// ClockStep on the hours, minutes, seconds and frames of a spacing at a frame rate: the seconds of the step.
double Ruler_ClockStep(int h, int m, int s, int f, double rate, int* minor);
RulerInterval TimeRuler_ChooseInterval(const TrackViewRulerFormat* format, double minimumSpacing);
// The minor division count after the pixel rules, and the pixel width of one division.
int TimeRuler_MinorDivisions(double interval, int minor, double pixelsPerTime, double* divisionWidth);
RulerInterval TimeRuler_GetTickSpacing(const TrackViewRulerFormat* format, double minimumSpacing,
                                       double pixelsPerTime);
// The two label formatters: the number of characters written (the buffer holds HVTIMETEXT_MAX).
int TimeRuler_FormatTime(CHvTrackView* view, wchar_t* buffer, int64_t value, int detail);
int TimeRuler_FormatSampleTime(CHvTrackView* view, wchar_t* buffer, int64_t value, int detail);
typedef int (*TimeRulerFormatter)(CHvTrackView* view, wchar_t* buffer, int64_t value, int detail);
void TimeRuler_DrawScale(CHvTrackView* view, const RECT* rect, int64_t start, int64_t span, uint32_t paneFlags,
                         HDC dc, const RECT* clip, TimeRulerFormatter formatter);

// Handles a command of the ruler's menu; 1 after a time format command, else 0.
int TimeRuler_OnCommand(CHvTrackView* view, TrackViewPane* pane, UINT command);
void TimeRuler_PrepareFormatMenu(CHvTrackView* view, HMENU menu);
// The time format menu of a view, prepared; null without the resource. The caller destroys it.
HMENU TimeRuler_LoadFormatMenu(CHvTrackView* view);
// The x of the cursor marker: the play line while playing, else the cursor.
int TimeRuler_MarkerX(const CHvTrackView* view);

extern const TrackViewPaneOps g_TimeRulerOps;
