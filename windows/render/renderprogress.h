// The render progress dialog (template 166): the file being rendered, elapsed and remaining time, the
// progress of the file and of the whole render, and Cancel, which stops the render and removes its partial
// file.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <string>

struct HvTask;
struct HvTaskQueue;

enum : int {
    IDD_RENDER_PROGRESS = 166,
    IDC_RENDER_STATUS = 1562,
    IDC_RENDER_FILEBAR = 1559,
    IDC_RENDER_TOTALBAR = 1558,
    IDC_RENDER_ELAPSED = 1563,
    IDC_RENDER_REMAINING = 1556,
    IDC_RENDER_OPENFOLDER = 1722,
    IDC_RENDER_OPEN = 1723,
    IDC_RENDER_CLOSEONCOMPLETE = 1724,
    WM_RENDER_COMPLETE = 1874,
};

// What the render task tells its dialog: whether the dialog stays after the render in a completion state, and
// how many files the render makes. False for a task that is not a render.
struct RenderDialogInfo {
    bool keepsDialog;
    int fileCount;
    const wchar_t* path; // the last file rendered
};
bool RenderTask_GetDialogInfo(HvTask* task, RenderDialogInfo* info);

// The render task's modal callback: begin shows the dialog over the main window, end destroys it. Nothing is
// shown without a main window.
void RenderProgressDlg_Callback(HvTaskQueue* queue, HvTask* task, int code);
// The render's last UI step: unless the dialog's "close when complete" box is checked, the dialog shows the
// completion state (Close, Open, Open Folder) and this waits in a modal loop until the user closes it.
void RenderProgressDlg_Complete();
// The dialog of the running render, or null.
HWND RenderProgressDlg_GetWindow();
// The arguments explorer.exe gets for Open Folder under the "Open Folder After Render Options" bits: "/n"
// (8), "/e" (4), "/select" (2, only for a file that exists), then the quoted file, or folder, joined by commas.
std::wstring RenderProgress_ExplorerArguments(uint32_t options, const wchar_t* path, const wchar_t* folder,
                                             bool fileExists);
// The remaining time of a render, in the units of elapsed: from the overall fraction done, with the estimate
// from the first 4 percent held until more is known.
int64_t RenderProgress_Remaining(int64_t elapsed, int64_t elapsedAtLastPercent, double fraction);
