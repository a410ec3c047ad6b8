#include "qvfxengine/qvfxfilename.h"

#include <cwchar>

void Qvfx_MakeFileNameValid(wchar_t* name) {
    if (!name) return;
    for (wchar_t* c = name; *c; ++c)
        if (*c < 32 || std::wcschr(L"\\/:*?\"<>|", *c)) *c = L'_';
}
