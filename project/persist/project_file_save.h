// Saving a project over its file: the new file is written completely in a temporary file and only then put
// in the target's place, so that a failed or cancelled save leaves the previous file as it was.
#pragma once
#include "project/persist/persist_hooks.h"

// Before saving over an existing file of an older format (ProjectFile_IsCurrentFormat answers 1) asks the
// user to confirm (string 16061); anything but Yes gives HV_E_CANCELLED. Without an interactive user the
// answer is No. S_OK when the target is missing or current.
HRESULT ProjectFile_PrepareSave(HWND owner, const wchar_t* target);

// Writes the project into a new temporary file ("saveprj..." in the temporary folder) with ProjectFile_Write
// and moves it over target. HV_E_CREATEFILE when a file cannot be created or moved; the write's failure
// otherwise. The temporary file never outlives the call.
HRESULT ProjectFile_SaveToTempAndMove(const wchar_t* target, HVPROJECT* project, int mode, HvTask* task);

// Removes the temporary files of saves that never finished (a save killed before its move) from a folder:
// "saveprj" and eight hexadecimal digits. A file still open for writing by a running save cannot be removed
// and stays. S_OK, or the first failure to list the folder.
HRESULT ProjectFile_DeleteStaleTempFiles(const wchar_t* folder);
