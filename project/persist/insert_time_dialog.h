// The Insert Time dialog (205): how much time the timeline's Insert Time command makes room for.
#pragma once
#include <windows.h>

#include <stdint.h>

#define IDD_INSERTTIME 205
#define IDC_INSERTTIME_AMOUNT 1369

// Shows the amount inserted last in this run (not *amount) as h:mm:ss.fff; on OK *amount is the typed time
// (nanotime) and 0 is returned, otherwise 1 and *amount is left alone. A text that does not read as a time
// keeps the last amount.
int InsertTimeDlg_Run(HWND owner, int64_t* amount);

// "h:mm:ss.fff" of a non-negative nanotime.
void InsertTime_FormatAmount(int64_t t, wchar_t* text, int room);
// Reads "[[h:]m:]s[.fraction]"; false for anything else or a negative time.
bool InsertTime_ParseAmount(const wchar_t* text, int64_t* t);
