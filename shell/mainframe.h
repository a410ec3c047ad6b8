// The main frame window "Crale.Class.Frame" and the program's message loop.
#pragma once

#include <windows.h>

namespace shell {

inline constexpr wchar_t kFrameClassName[] = L"Crale.Class.Frame";

// Registers the frame class; S_OK when registered now or before.
HRESULT MainFrame_RegisterClass(HINSTANCE instance);
// Creates the frame titled with the application name; null on failure.
HWND MainFrame_Create(HINSTANCE instance);
// Runs the message loop until WM_QUIT and returns its exit code.
int MainFrame_RunMessageLoop();

} // namespace shell
