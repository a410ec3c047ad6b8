// Path comparison without locale rules: paths are keys of maps that are searched for every take of a project,
// and file systems themselves compare names by upper-casing each character.
#include "hvcore/hvpath.h"

#include <winternl.h>

namespace {

using PFNUPCASE = WCHAR(NTAPI*)(WCHAR);

WCHAR UpcaseFallback(WCHAR c) {
    return c >= L'a' && c <= L'z' ? static_cast<WCHAR>(c - 32) : c;
}

PFNUPCASE LoadUpcase() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto fn = ntdll ? reinterpret_cast<PFNUPCASE>(
                          reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlUpcaseUnicodeChar")))
                    : nullptr;
    return fn ? fn : UpcaseFallback;
}

inline WCHAR PathUpper(WCHAR c) {
    if (c < 0x80) return c >= L'a' && c <= L'z' ? static_cast<WCHAR>(c - 32) : c;
    static const PFNUPCASE upcase = LoadUpcase();
    return upcase(c);
}

} // namespace

HVCORE_FN(int) HvPath_CompareN(const wchar_t* a, const wchar_t* b, size_t count) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    for (size_t i = 0; i < count; ++i) {
        WCHAR x = a[i], y = b[i];
        if (x != y) {
            x = PathUpper(x);
            y = PathUpper(y);
            if (x != y) return x < y ? -1 : 1;
        }
        if (!x) return 0;
    }
    return 0;
}

HVCORE_FN(int) HvPath_Compare(const wchar_t* a, const wchar_t* b) {
    return HvPath_CompareN(a, b, static_cast<size_t>(-1));
}
