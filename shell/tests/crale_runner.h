// Runs the real crale.exe beside the tests: where the program lies and its process log.
#pragma once
#include <windows.h>

#include <string>

namespace cralerun {

std::wstring Beside(const wchar_t* name);
std::string ReadProcessLog();
void DeleteProcessLog();

} // namespace cralerun
