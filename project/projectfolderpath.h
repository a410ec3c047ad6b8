// Folder paths and names of a project through its folder service (the application's when it has none).
#pragma once
#include <windows.h>

struct HVPROJECT;

// The application's default folder of a kind, from the same service.
HRESULT Project_GetDefaultFolderPath(wchar_t* buffer, int length, HVPROJECT* project, int create, int kind);
// Tells the folder service the folder last chosen for a kind; the project keeps it.
void Project_RememberFolderPath(const wchar_t* path, HVPROJECT* project, int flag, int kind);
// The default name of managed sub-folder index (0-7), and setting the project's own name for it.
int Project_GetDefaultFolderName(wchar_t* buffer, int length, HVPROJECT* project, int index);
void Project_SetFolderName(HVPROJECT* project, int index, const wchar_t* name);
