// The process log: one plain text file of time-stamped lines, shared by every module.
#pragma once
#include "hvcore.h"

// Opens (truncate = 1: replaces) the process log; closes the previous one.
HVCORE_FN(HRESULT) HvLog_Open(const wchar_t* path, BOOL truncate);
HVCORE_FN(void) HvLog_Close(void);
HVCORE_FN(BOOL) HvLog_IsOpen(void);
// Appends one formatted line (the library's formatter) with a time stamp. Does nothing when no log is open.
HVCORE_FN(void) HvLog_Write(const wchar_t* format, ...);
HVCORE_FN(void) HvLog_WriteV(const wchar_t* format, va_list args);
// The first line of every diagnostic log of the program: its full name and its build. Returns the length.
HVCORE_FN(int) HvLog_FormatNameAndBuild(wchar_t* buffer, int room);
