// The user's side of the current project's edit history: the Undo, Redo, Undo All and Clear Edit History
// commands, the texts and states of their menu items and toolbar buttons, and the background task that
// applies the steps while the program stays responsive.
#pragma once
#include "shell/services/task.h"

#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
struct UndoLog;

enum : UINT {
    HVUNDO_CMD_UNDO = 32159,
    HVUNDO_CMD_REDO = 32160,
    HVUNDO_CMD_UNDOALL = 32193,
    HVUNDO_CMD_CLEAR = 32194,
};

// Texts of the edit history.
enum : UINT {
    IDS_UNDO_CANNOT = 16075,
    IDS_REDO_CANNOT = 16076,
    IDS_UNDO_STEP = 16077, // with the step's name
    IDS_REDO_STEP = 16078,
    IDS_UNDO_CLEAR_ASK = 16227,
    IDS_UNDO_CLEAR_EMPTY = 16228,
    IDS_UNDO_RUNNING = 16229, // step name, step number, step count
    IDS_REDO_RUNNING = 16230,
    IDS_UNDO_LIST_ONE = 16231,
    IDS_UNDO_LIST_SEVERAL = 16232,
    IDS_REDO_LIST_ONE = 16233,
    IDS_REDO_LIST_SEVERAL = 16234,
    IDS_UNDO_BUFFER_FILE = 16235,
    IDS_REDO_BUFFER_FILE = 16236,
};

// The task record of an undo or redo run.
struct HvUndoTask {
    HvTask base;
    HVPROJECT* project;
    uint32_t changeBits;
    uint32_t command;
    int32_t stepNumber;
    int32_t stepCount;
    wchar_t stepName[128];
    int32_t resumeIndex;
    int32_t trackCountBefore;
    int32_t currentTrackBefore;
    int32_t reenableCount; // engine mixer processing switched off on behalf of the run
    int32_t interruptions; // of the step at resumeIndex
};

// Runs command 32159, 32160, 32193 or 32194 on the current project; count is the number of steps for undo
// and redo (0 means 1). The steps run as a background task; without the task thread they run at once.
// S_OK when a run was queued or done, S_FALSE when there was nothing to do, or the failure.
HRESULT HvUndo_OnCommand(UINT command, int count);
// Queues a run of count steps of the project's history (E_OUTOFMEMORY when no task can be made).
HRESULT HvUndo_QueueSteps(HVPROJECT* project, UINT command, int count);
// The task's callbacks: phase 0 applies the steps on the task thread, phase 1 completes on the UI thread.
HRESULT HvUndo_RunSteps(HvTask* task, int phase);
int HvUndo_DescribeTask(HvTask* task, wchar_t* buffer, int size);
// The number of undo or redo runs queued and not yet completed.
int HvUndo_GetRunningCount();

// The texts and states of the four menu items (before the Edit menu opens).
void HvUndo_UpdateMenu(HMENU menu);
// Enables the toolbar's Undo and Redo buttons by whether each half of the history has steps.
void HvUndo_UpdateToolbar(HWND toolbar, HVPROJECT* project);

// Drops the edit history of the Undo (32159) or Redo (32160) half down below a toolbar button (screen
// coordinates), or closes it when it is shown; the chosen steps run as one command. S_OK when steps were
// chosen, S_FALSE when nothing was, E_INVALIDARG for another command.
HRESULT HvUndo_ShowHistoryList(UINT command, const RECT* buttonRect);

// Names the two temporary history files in the error details of a failure that cleared the history.
void HvUndo_AddBufferPathDetails(UndoLog* log);

// The frame's handler of the four commands (registered with the timeline's commands).
int HvUndo_OnFrameCommand(void* context, UINT id, UINT code, HWND control);
