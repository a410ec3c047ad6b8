// The milestone lines of the crash report's text log ("Init Complete: ..."): appended to the process log and
// kept in memory, the last ones first to be lost, so that a crash report can quote them.
#pragma once

// Formats a line with the core library's formatter and appends it.
void HvMilestoneLog_Write(const wchar_t* format, ...);
// The index-th most recent line (0 the newest) copied into buffer; false when there is no such line.
bool HvMilestoneLog_GetLine(int index, wchar_t* buffer, int room);
int HvMilestoneLog_GetCount();
