// The project properties sheet that this thread shows, for tests that drive it from a timer of that thread.
#pragma once
#include <windows.h>

#include <cwchar>

namespace projprops_tests {

inline HWND ThreadSheet() {
    HWND sheet = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            wchar_t caption[64] = {};
            GetWindowTextW(window, caption, 64);
            if (std::wcscmp(caption, L"Project Properties") == 0) *reinterpret_cast<HWND*>(found) = window;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&sheet));
    return sheet;
}

} // namespace projprops_tests
