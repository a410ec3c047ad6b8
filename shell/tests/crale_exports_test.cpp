// Plug-ins reach the program's exported functions by name: the memory-token hand-over and the scope functions
// (their behaviour is tested where they are built, in the framework's tests).
#include "crale_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace crale_exports_test {

const char* const kExports[] = {
    "_ZN24COutOfProcessMemoryTokenC1ERK14_hvmemorytokenmi",
    "_ZN24COutOfProcessMemoryTokenD1Ev",
    "_ZNK24COutOfProcessMemoryToken14GetMemoryTokenER14_hvmemorytoken",
    "HvScope_SetPos", "HvScope_SetRange", "HvScope_SetColors", "HvScope_SetTicks", "HvScope_GetStyle",
    "HvScope_SetStyle", "HvScope_GetCount", "HvScope_SetCount", "HvScope_SetFade", "HvScope_SetEnabled",
    "HvScope_Reset", "ScopeInst_SetPos", "ScopeInst_SetRange", "ScopeInst_SetColors", "ScopeInst_SetTicks",
    "ScopeInst_GetStyle", "ScopeInst_SetStyle", "ScopeInst_GetCount", "ScopeInst_SetCount", "ScopeInst_SetFade",
    "ScopeInst_SetEnabled", "ScopeInst_Reset",
};

// The program's image as a plug-in's loader sees it: mapped, with nothing of it run.
TEST(CraleExports, TheProgramExportsTheTokenAndScopeFunctionsByName) {
    HMODULE program = LoadLibraryExW(cralerun::Beside(L"crale.exe").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_TRUE(program) << GetLastError();
    for (const char* name : kExports) EXPECT_TRUE(GetProcAddress(program, name)) << name;
    EXPECT_FALSE(GetProcAddress(program, "ScopeInst_Message")) << "the instance's own message entry is the core's";
    FreeLibrary(program);
}

} // namespace crale_exports_test
