// Time spans and image sizes as the user reads them, in the forms of the language module.
#pragma once

#include <windows.h>

#include <cstdint>

// Time spans are counts of 100-nanosecond units.
#define HVUI_TICKS_PER_SECOND 10000000LL
#define HVUI_TICKS_PER_MINUTE 600000000LL
#define HVUI_TICKS_PER_HOUR 36000000000LL

// Duration styles.
#define HVUIDURATION_CLOCK 0     // m:ss, or h:mm:ss from an hour on
#define HVUIDURATION_LONG 1      // as the clock, but days or hours as words from 24 hours on
#define HVUIDURATION_WORDS 2     // hours and minutes in words
#define HVUIDURATION_WORDS_SEC 3 // hours, minutes and seconds in words
#define HVUIDURATION_MILLI 4     // h:mm:ss.mmm

// Text ids of the forms.
#define IDS_HVUI_MIN_SEC 33036
#define IDS_HVUI_HOUR_MIN_SEC 33037
#define IDS_HVUI_ONE_HOUR 33038
#define IDS_HVUI_HOURS 33039
#define IDS_HVUI_ONE_MINUTE 33040
#define IDS_HVUI_MINUTES 33041
#define IDS_HVUI_ONE_SECOND 33042
#define IDS_HVUI_SECONDS 33043
#define IDS_HVUI_JOIN1 33044
#define IDS_HVUI_JOIN2 33045
#define IDS_HVUI_JOIN3 33046
#define IDS_HVUI_DAYS_LONG 33078
#define IDS_HVUI_HOURS_LONG 33079
#define IDS_HVUI_MILLI 33081
#define IDS_HVUI_MEGAPIXELS 33084
#define IDS_HVUI_NO_IMAGE 33085
#define IDS_HVUI_SMALL_IMAGE 33086

// The text's length; 0 and an empty text for a negative time or style.
int HvUI_FormatDuration(int64_t time, wchar_t* text, int size, int style);
int HvUI_FormatMegapixels(int width, int height, wchar_t* text, int size);
