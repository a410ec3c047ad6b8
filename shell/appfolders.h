// The program's per-user folders.
#pragma once
#include <windows.h>

// 1 when a temporary file (prefix "MOO") can be created in the folder and deleted again, else 0 (also for an
// empty path).
int HvApp_IsFolderWritable(const wchar_t* folder);
// Keeps a path that names a writable folder; else fills the product's versioned folder under the special
// folder (5 documents, 28 local application data; created when missing), else the local application-data
// folder, else the temporary folder. The path ends with a backslash.
void HvApp_GetWritableSpecialFolder(wchar_t* path, int capacity, int specialFolder);
// The default project root folder under the user's documents ("<documents>\<product> Projects"), created
// when create is set; nonzero when the buffer holds it (capacity characters, with a trailing backslash).
int HvApp_GetProjectRootFolderPath(HWND owner, wchar_t* buffer, int capacity, int create);
