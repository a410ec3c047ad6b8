// Error boxes for an HRESULT with pending detail lines. When the program runs without windows (tests,
// command-line runs) a box never blocks: its text and HRESULT go to standard error and to the process log.
#pragma once
#include "hvcore.h"

// Clears the pending detail lines of the calling thread and its recorded failure.
HVCORE_FN(void) HvErrorHandler_DetailsInit(void);
// Adds a detail line (code and formatted text) shown with the next error box of the calling thread; a
// failure code is also the thread's recorded failure (HvErrorHandler_GetLastError).
HVCORE_FN(void) HvErrorHandler_DetailsAddString(HRESULT code, const wchar_t* format, ...);
// A web link shown with the pending details of the calling thread's next error box (target address and the
// text it is shown as); cleared with the details.
HVCORE_FN(void) HvErrorHandler_DetailsSetHyperlink(const wchar_t* target, const wchar_t* text);
// The pending detail lines of the calling thread: their number, and line n's code and text (room characters;
// E_INVALIDARG for n out of range).
HVCORE_FN(int) HvErrorHandler_DetailsGetCount(void);
HVCORE_FN(HRESULT) HvErrorHandler_DetailsGetString(int n, HRESULT* code, wchar_t* text, int room);
// Shows the box: owner (null or -1 for none), message-box style flags (48 = warning), the language string id
// of the message (0 = a generic text), the HRESULT, an extra text or null, and a flag (1 = keep the pending
// details). A box that drops the pending details has reported them: the thread's recorded failure is cleared
// with them. Returns the button pressed (IDOK when headless).
HVCORE_FN(int)
HvErrorHandler_MsgBox(HWND owner, UINT flags, UINT messageId, HRESULT hr, const wchar_t* text, int flag);
HVCORE_FN(int) HvErrorHandler_MsgBoxText(UINT flags, const wchar_t* text, int flag);
HVCORE_FN(HRESULT) HvErrorHandler_TranslateWin32Error(DWORD error);
// The last failure that a pending detail line of the calling thread recorded, or S_OK: work that goes on past
// a skipped item still has its failure reported once the work ends.
HVCORE_FN(HRESULT) HvErrorHandler_GetLastError(void);

// The pending detail lines, link and recorded failure of one piece of work, carried between the threads that
// run its parts (a background task works on one thread and reports on another).
typedef struct HvErrorDetails* HHVERRORDETAILS;
// Takes the calling thread's pending lines, link and recorded failure, leaving it with none; null when it had
// nothing pending.
HVCORE_FN(HHVERRORDETAILS) HvErrorHandler_DetailsDetach(void);
// Appends the carried lines to the calling thread's pending ones (their link and recorded failure, when set,
// become the thread's) and frees the bundle. Null does nothing.
HVCORE_FN(void) HvErrorHandler_DetailsAttach(HHVERRORDETAILS details);
HVCORE_FN(void) HvErrorHandler_DetailsFree(HHVERRORDETAILS details);
// The system's description of an HRESULT, or "0x%08X" when it has none; returns the length.
HVCORE_FN(int) HvErrorHandler_GetHresultString(HRESULT hr, wchar_t* buffer, int room);
// Interactive: boxes are shown. Off by default; the program turns it on once it shows its main window.
// The environment variable CRALE_HEADLESS=1 keeps it off whatever the program asks.
HVCORE_FN(void) HvErrorHandler_SetInteractive(BOOL interactive);
HVCORE_FN(BOOL) HvErrorHandler_IsInteractive(void);
