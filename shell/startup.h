// The program's run: start-up in its fixed order, the message loop, and shut-down in the reverse order.
#pragma once
#include <windows.h>

#define HVAPP_STARTUP_MUTEX L"Crale.Mutex"

// The whole run of crale.exe; the process exit code (0 success, 1 cancelled, 2 failed background work; 1
// when start-up failed).
int Crale_Run(HINSTANCE instance, int show);

// Hands persistence the shell's task cancellation and progress value.
void Shell_InstallPersistHooks();
