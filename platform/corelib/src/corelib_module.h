#pragma once
#include <windows.h>

// The core library's own module, for its resources.
HINSTANCE CoreLib_Module();
