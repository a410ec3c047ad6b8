// The display name of an undo step.
#pragma once
#include <windows.h>

#include <stdint.h>

// Builds the name of a step into name (128 characters with the terminator; at most 127 are kept). Until the
// table of operation names is part of the program, a step is named by the caller's text alone.
void UndoName_Build(int32_t operationId, const wchar_t* text, BOOL compact, wchar_t name[128]);
