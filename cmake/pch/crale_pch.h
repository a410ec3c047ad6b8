// The headers that most of the program's translation units include, compiled once per build: the Windows
// and COM headers and the standard library. A source file still includes what it uses; this only makes
// those includes cheap.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <commctrl.h>

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>
