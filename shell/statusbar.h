// The main frame's status bar, a window of the class "HvStatusBar" along the frame's bottom edge: a status
// text, the progress row of background tasks (a Cancel button and a done bar) at its left while tasks run,
// and panes at its right (the application has one: the recording time left on the recording disk). UI thread
// only.
#pragma once
#include <windows.h>

#include <stdint.h>

#define HVSTATUSBAR_CLASS L"HvStatusBar"
#define HVSTATUSBAR_ID 100
#define HVSTATUSBAR_CANCEL_ID 2
#define HVSTATUSBAR_TEXT_ROOM 340
#define HVSTATUSBAR_PANE_TEXT_ROOM 48
#define HVSTATUSBAR_MAX_PANES 3

// Creates the bar as a visible child of the frame (one bar per process); null on failure.
HWND HvStatusBar_Create(HWND frame, int controlId);
void HvStatusBar_Destroy(HWND window);
HWND HvStatusBar_GetWindow();
// The height the frame gives the bar.
int HvStatusBar_GetHeight();

// Shows or hides the progress row and sets the status text (null keeps the text).
void HvStatusBar_ShowProgress(int shown, const wchar_t* text);
bool HvStatusBar_IsProgressShown();
// Sets the text only while the progress row is shown / only while it is hidden.
void HvStatusBar_SetProgressText(const wchar_t* text);
void HvStatusBar_SetIdleText(const wchar_t* text);
const wchar_t* HvStatusBar_GetText();
// The done bar: value 0-100 (negative: no percentage known), the task's index and the count of tasks.
void HvStatusBar_SetDoneBar(int value, int index, int count);
// Formats a pane's text (48 characters) and fills fillPercent of its width with colour; nothing happens when
// text and colour are unchanged or the index is not a pane.
void HvStatusBar_SetPane(int index, int fillPercent, COLORREF colour, const wchar_t* format, ...);
int HvStatusBar_GetPaneCount();
// The pane's text, fill width in percent and fill colour (for the display and tests); false for no pane.
bool HvStatusBar_GetPane(int index, wchar_t* text, int room, int* fillPercent, COLORREF* colour);
// Refreshes the recording-time pane; with useCache a computation of the last 5 seconds is reused.
void HvStatusBar_Update(int useCache);

// The recording-time computation, apart from the window.
struct HvRecordTime {
    int channels;
    int64_t seconds;
    bool armedOrRecording;
    int fillPercent; // 100 with a highlight, else 0
    COLORREF fill;   // red under 15 minutes, yellow under 30 (only while armed or recording)
};
// Free bytes of the disk holding a folder; the status bar asks through this so that another source (or a
// test) can stand in for the disk.
typedef bool (*PFNHVDISKFREE)(const wchar_t* folder, uint64_t* freeBytes);
PFNHVDISKFREE HvStatusBar_SetDiskFreeQuery(PFNHVDISKFREE query);
// The highlight of a pane showing seconds of recording time.
void HvStatusBar_RecordHighlight(int64_t seconds, bool armedOrRecording, int* fillPercent, COLORREF* fill);
// The folder whose disk the recording time is measured on: the project's recording folder, else the root of
// the project file's path, else the documents folder.
void HvStatusBar_GetRecordFolder(const struct HVPROJECT* project, wchar_t* out, int room);
