// Content probes of the open pipeline: an executable image, a zip archive, plain text. The file position is
// at the start before and after each probe.
#pragma once
#include <windows.h>

bool HvFile_IsExecutableImage(HANDLE file);
bool HvFile_IsZipArchive(HANDLE file);
bool HvFile_IsPlainText(HANDLE file, const wchar_t* path);
