// The frame's parts that only the shell's own files call.
#pragma once
#include "shell/frame.h"

struct HVPROJECT;

// The current project's file path ("" for an untitled project); false without one.
bool HvFrame_GetProjectPath(HVPROJECT* project, wchar_t* path, int room);
// The frame's update method is installed as the update flush's hook while the frame exists.
void HvFrame_InstallUpdateMethod();
void HvFrame_RemoveUpdateMethod();
// The cover window follows the cover count (UI thread).
void HvFrame_SyncCover();
void HvFrame_DestroyCover();
void HvFrame_GetCoverRect(RECT* rect);
// Nonzero when a close query keeps the frame open.
int HvFrame_AskCloseQueries();
void HvFrame_RunStartupCompleteHandlers();
