// The Paste Repeat dialog (193): how many copies Paste Repeat makes and how far apart.
#pragma once
#include <windows.h>

#include <stdint.h>

#define IDD_PASTEREPEAT 193
#define IDC_PASTEREPEAT_COUNT 1378
#define IDC_PASTEREPEAT_COUNTSPIN 1379
#define IDC_PASTEREPEAT_ENDTOEND 1377
#define IDC_PASTEREPEAT_EVEN 1412
#define IDC_PASTEREPEAT_INTERVAL 1380
#define IDC_PASTEREPEAT_INTERVALSPIN 1381
#define IDC_PASTEREPEAT_UNIT 1382
// Strings of the thirteen interval units, minutes to thirty-second-note triplets.
#define IDS_PASTEREPEAT_UNIT_FIRST 16572
#define PASTEREPEAT_UNITS 13

// The project ruler the note and frame units are measured by.
struct PasteRepeatRuler {
    double tempo; // beats per minute
    int beatsPerMeasure;
    int noteValue; // of a beat
    double frameRate;
};

// Milliseconds of one unit (0 for an index out of range or a ruler that gives no length).
double PasteRepeat_UnitMilliseconds(int unit, const PasteRepeatRuler& ruler);
// Number of times typed: 1 .. maximum.
int PasteRepeat_ClampCount(int count, int maximum);
// Interval typed in its unit: 1 .. 65536.
double PasteRepeat_ClampInterval(double value);

// Runs the dialog over owner. In and out: the count, the interval (nanotime), the end-to-end flag and the unit
// index. 0 on OK with the answers stored, 1 otherwise with nothing changed.
int PasteRepeatDlg_Run(HWND owner, int* count, int64_t* interval, int* endToEnd, int* unit, int maximumCount,
                       const PasteRepeatRuler& ruler);
