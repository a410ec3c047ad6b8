// The main frame window "Crale.Class.Frame" and the program's message loop.
#pragma once

#include <windows.h>

namespace shell {

inline constexpr wchar_t kFrameClassName[] = L"Crale.Class.Frame";

// Registers the frame class; S_OK when registered now or before.
HRESULT MainFrame_RegisterClass(HINSTANCE instance);
// Creates the frame (hidden) titled with the application name, with its status bar and docked-window area;
// null on failure. The frame record (HvFrame_Get) lives until the window is destroyed. A run without windows
// asks for a message-only frame: it takes the program's messages and needs no display.
HWND MainFrame_Create(HINSTANCE instance, bool messageOnly = false);
// How to show the frame for the show command the program was started with: a normal or default request
// takes the frame's stored placement (maximised when it was closed maximised); other requests stand.
int MainFrame_GetShowCommand(int requested);
// Runs the message loop until WM_QUIT and returns its exit code: key routing through the key maps, the
// modeless dialog's keyboard navigation, the message hook, and the idle step with the update broadcast.
int MainFrame_RunMessageLoop();

} // namespace shell

// The message loop's services.
// A filter the loop asks with each message before dispatching it; nonzero drops the message.
typedef int (*PFNHVAPPMSGFILTER)(MSG* msg, void* context);
// 1 when installed or removed (null filter), 0 when another filter is installed already.
int HvApp_SetMessageHook(PFNHVAPPMSGFILTER filter, void* context);
// The modeless dialog or property sheet whose keyboard navigation the loop serves (null: none; null also
// clears the key maps' hotkey-entry window).
void HvApp_SetModelessDialog(HWND window);
HWND HvApp_GetModelessDialog();
// The idle step at once: the update words go to the frame and the registered idle work runs.
void HvApp_OnIdleUpdates();
// Work for the idle step (autosave, deferred UI work): called at each idle step of the main loop.
typedef void (*PFNHVIDLESTEP)(void* context);
HRESULT HvApp_AddIdleStep(PFNHVIDLESTEP step, void* context);
void HvApp_RemoveIdleStep(PFNHVIDLESTEP step, void* context);

// Local modal loops for modeless dialogs. Modes: 0 disables the frame while the loop runs, 1 property-sheet
// mode (keyboard messages through PSM_ISDIALOGMESSAGE; the loop ends when the sheet has no current page),
// 2 drop-down (the frame stays enabled).
// cancelRect (screen coordinates, may be null): a button press inside it ends the loop with IDCANCEL and sets
// *pressedCancelRect (so the button that opened a drop-down does not open it again); a press outside the
// window ends it with IDCANCEL too. The loop ends when the window is gone or hidden; it then destroys the
// window, enables the frame again and gives the focus to focusAfter (when it is still a window). Returns the
// code given to HvApp_EndDialogOrHide (IDCANCEL otherwise), or -1 at once when another such loop runs.
INT_PTR HvApp_RunModalLoop(HWND window, int mode, const RECT* cancelRect, int* pressedCancelRect,
                           HWND focusAfter);
bool HvApp_IsModalLoopRunning();
// Creates a dialog of the language module on the frame, moves it to the rectangle's left edge 2 pixels below
// its bottom, shows it and runs the modal loop in drop-down mode (flags: none defined); its end code, or -1
// when another loop runs or the dialog cannot be created.
INT_PTR HvApp_RunDropDownDialog(UINT templateId, DLGPROC procedure, LPARAM parameter, int flags,
                                const RECT* buttonRect, int* pressedButton);
// Ends a dialog with the code: the window of a running modal loop (or one marked as hiding) is hidden, any
// other dialog ends as a modal dialog does.
void HvApp_EndDialogOrHide(HWND window, INT_PTR code);
// Marks a dialog that is hidden rather than ended.
void HvApp_SetHidingDialog(HWND window, bool hiding);
