// The crash reporter's file list: files that a crash report carries along (the open projects and the like).
#pragma once
#include <windows.h>

// Adds a path once (compared without regard to case). Any thread.
void Quillet_AddFile(const wchar_t* path);
// Drops a path from the list; nothing happens when it is not there. Any thread.
void Quillet_RemoveFile(const wchar_t* path);
// True while the path is in the list.
bool Quillet_HasFile(const wchar_t* path);
