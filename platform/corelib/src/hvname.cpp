#include "hvcore/hvname.h"

#include <cwctype>

namespace {
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == 0x3000 || c == 0xA0 || c < 0x20;
}
} // namespace

wchar_t* HvPrepareName(const wchar_t* text, wchar_t* buffer, int limit) {
    if (!buffer || limit <= 0) return nullptr;
    buffer[0] = 0;
    if (!text) return nullptr;
    while (*text && IsBlank(*text)) ++text;
    int n = 0;
    for (; *text && n < limit - 1; ++text) buffer[n++] = *text < 0x20 ? L' ' : *text;
    // A cut must not leave half of a surrogate pair behind.
    if (n > 0 && buffer[n - 1] >= 0xD800 && buffer[n - 1] <= 0xDBFF) --n;
    while (n > 0 && IsBlank(buffer[n - 1])) --n;
    buffer[n] = 0;
    return n ? buffer : nullptr;
}
