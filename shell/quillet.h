// The crash reporter's text log: the newest lines a crash report carries along (edit milestones and the
// like).
#pragma once
#include <windows.h>

// Appends one line (at most 511 characters are kept); the oldest lines go once 256 are held. Any thread.
void Quillet_AddText(const wchar_t* text);
// Copies the log, oldest line first, each line ended by "\r\n"; returns the characters copied (the copy is
// cut to fit room - 1 and always terminated). A null buffer returns the length the whole log needs.
int Quillet_GetText(wchar_t* buffer, int room);
