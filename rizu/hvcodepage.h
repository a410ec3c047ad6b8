// Conversion of a wide text into a code page (UTF-8 among them) into a caller's byte buffer.
#pragma once

#include <windows.h>

// Converts the whole text with the code page into dest (bytes long); the buffer's last byte always receives
// a zero. Returns the bytes written without the terminator: 0 for an empty text or a failed conversion
// (a buffer too small for the whole text fails, and dest then holds an empty text).
int HvCodePage_WideToMultiByte(char* dest, const wchar_t* text, int bytes, UINT codePage);
