// Path functions on standard wide strings. Both "\" and "/" separate; results are new strings, and failures
// give empty strings or false.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

std::wstring HvPath_Combine(const std::wstring& folder, const std::wstring& name);
std::wstring HvPath_GetFolder(const std::wstring& path);
std::wstring HvPath_GetFileName(const std::wstring& path);
std::wstring HvPath_GetBaseName(const std::wstring& path);
std::wstring HvPath_GetExtension(const std::wstring& path);
std::wstring HvPath_ReplaceExtension(const std::wstring& path, const std::wstring& ext);
std::wstring HvPath_GetModuleFileName(HMODULE module);
std::wstring HvPath_GetModuleFolder(HMODULE module);
std::wstring HvPath_GetShortPath(const std::wstring& path);
// The system creates the file.
std::wstring HvPath_GetTempFileName(const std::wstring& folder, const std::wstring& prefix);
// base\prefix + 8 hex digits of the tick count, created.
std::wstring HvPath_CreateUniqueTempFolder(const std::wstring& base, const std::wstring& prefix);
bool HvPath_Exists(const std::wstring& path);
bool HvPath_IsDirectory(const std::wstring& path);
uint64_t HvPath_GetSize(const std::wstring& path);
bool HvPath_Delete(const std::wstring& path);
HANDLE HvPath_Create(const std::wstring& path, DWORD access, DWORD share);
HANDLE HvPath_OpenRead(const std::wstring& path);
bool HvPath_CreateFolder(const std::wstring& path);
bool HvPath_DeleteTree(const std::wstring& path);
bool HvPath_DeleteTreeContents(const std::wstring& path);
// Replacing an existing target goes through a complete copy beside it.
bool HvPath_CopyTo(const std::wstring& from, const std::wstring& to, bool overwrite);
bool HvPath_CopyIntoFolder(const std::wstring& from, const std::wstring& folder, bool overwrite);
