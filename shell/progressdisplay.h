// The frame's display of the background task queue's progress.
#pragma once

// UI thread: the progress display (on 1842, timer 1, or when asked): title prefix, notification window,
// the status bar's progress row and the taskbar button.
void HvProgress_UpdateDisplay();
// The title prefix of the moment ("42%", or string 1886 with the task number and count); its length.
int HvProgress_FormatTitlePrefix(wchar_t* out, int room);
// The next progress report to the notification window is sent at once.
void HvProgress_ResetNotifyClock();
