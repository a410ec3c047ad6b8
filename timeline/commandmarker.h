// The data text of a command marker: the command, a colon, then the parameter. A TAB in the command escapes
// the TAB or colon after it, so a command may hold colons.
#pragma once
#include <windows.h>

#define COMMANDMARKER_COMMAND_ROOM 1000
#define COMMANDMARKER_PARAMETER_ROOM 4000

// Joins command and parameter into out (room characters with the terminator). E_INVALIDARG when it does not
// fit or an argument is null.
HRESULT CommandMarker_JoinText(wchar_t* out, int room, const wchar_t* command, const wchar_t* parameter);
// Splits a data text at its first unescaped colon: the command without its escapes and the parameter. A text
// without such a colon is all command. Parts longer than their rooms are cut.
HRESULT CommandMarker_SplitText(wchar_t* command, wchar_t* parameter, const wchar_t* text);
