#pragma once
#include <windows.h>

// The core library's own module, for its resources.
HINSTANCE CoreLib_Module();

// Frees what the error boxes keep for a thread that ends.
void HvError_ThreadDetach();
