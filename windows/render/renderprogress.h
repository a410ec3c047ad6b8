// The render progress dialog (template 166): the file being rendered, elapsed and remaining time, the
// progress of the file and of the whole render, and Cancel, which stops the render and removes its partial
// file.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HvTask;
struct HvTaskQueue;

enum : int {
    IDD_RENDER_PROGRESS = 166,
    IDC_RENDER_STATUS = 1562,
    IDC_RENDER_FILEBAR = 1559,
    IDC_RENDER_TOTALBAR = 1558,
    IDC_RENDER_ELAPSED = 1563,
    IDC_RENDER_REMAINING = 1556,
};

// The render task's modal callback: begin shows the dialog over the main window, end destroys it. Nothing is
// shown without a main window.
void RenderProgressDlg_Callback(HvTaskQueue* queue, HvTask* task, int code);
// The dialog of the running render, or null.
HWND RenderProgressDlg_GetWindow();
// The remaining time of a render, in the units of elapsed: from the overall fraction done, with the estimate
// from the first 4 percent held until more is known.
int64_t RenderProgress_Remaining(int64_t elapsed, int64_t elapsedAtLastPercent, double fraction);
