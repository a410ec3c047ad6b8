// Texts of the shell from the language module of the application (the program's own string table before the
// application object exists).
#pragma once
#include "hvcore/hvlang.h"

HHVLANG Shell_GetLanguage();
// Copies string id into buffer; its length, 0 when absent.
int Shell_LoadString(unsigned id, wchar_t* buffer, int room);
// Formats string id (the core library's formatter) with the arguments; its length.
int Shell_FormatString(wchar_t* buffer, int room, unsigned id, ...);
