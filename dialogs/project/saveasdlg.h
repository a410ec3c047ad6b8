// The project's Save As dialog: the system's save-file dialog with the project file type, starting in the
// folder of the current path (or the last save folder, or the projects folder).
#pragma once
#include <windows.h>

struct HVPROJECT;

// The dialog's answer when the chosen path leaves no room for the backup extension of a save.
#define HV_E_SAVEPATHTOOLONG ((HRESULT)0x8004E00DL)

// path: in the current path or empty, out the chosen path (pathSize characters). kind: in the filter to
// preselect (0-based), out the chosen kind (0 the project file). 0 chosen, 0x8004E00C cancelled,
// 0x8004E00D path too long.
HRESULT SaveAsDlg_Run(HWND owner, wchar_t* path, int pathSize, int* kind);
// The Save As dialog for a project: its own path, or the untitled name in the projects folder.
HRESULT ProjectSaveAsDlg_Show(HWND owner, HVPROJECT* project, wchar_t* path, int pathSize, int* kind);
// The folder of the last file chosen in a save dialog (empty until one was).
const wchar_t* SaveDlg_GetLastFolder();
void SaveDlg_RememberFolder(const wchar_t* path, int fileOffset);
