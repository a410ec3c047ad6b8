// Text reports of structured exceptions for crash boxes and logs.
#pragma once
#include "hvcore.h"

// Writes a readable description of an exception (code and its name, address and module, access details,
// registers, thread) headed by the region name into an ANSI buffer of size bytes, always terminated.
// Returns the characters written.
HVCORE_FN(int)
HvErrorHandler_DumpExceptionRecord(const EXCEPTION_POINTERS* exception, const char* regionName, char* buffer,
                                   int size);
