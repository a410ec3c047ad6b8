// The main frame as the services below it see it: the window that receives their posted messages, its
// cover during modal tasks, the splash, a render's own progress window and the progress display. The frame
// installs its operations when it is created; until then, and in a run without windows, there is no frame
// window and the other operations do nothing.
#pragma once
#include <windows.h>

struct HvAppFrameOps {
    HWND (*window)();         // the frame's window, or null
    bool (*exists)();         // the frame record exists (it may be without a window while it is made or goes)
    void (*pushCover)();      // counted cover of the client area
    void (*popCover)();
    void (*closeSplash)();    // closes the start-up splash when it is still shown
    HWND (*progressWindow)(); // the progress window of an outside job, or null
    void (*updateProgressDisplay)(); // title prefix, status bar progress row, taskbar button
};

// Copies the table; null entries do nothing (and answer null or false). Null removes every operation.
void HvApp_SetFrameOps(const HvAppFrameOps* ops);

HWND HvApp_GetFrameWindow();
bool HvApp_FrameExists();
void HvApp_PushFrameCover();
void HvApp_PopFrameCover();
void HvApp_CloseSplash();
HWND HvApp_GetProgressWindow();
void HvApp_UpdateProgressDisplay();
