#include "hvcore/hvnumtext.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

bool ParseNumber(const wchar_t* text, double* out) {
    if (!text) return false;
    wchar_t buffer[128];
    int n = 0;
    while (*text && std::iswspace(*text)) ++text;
    for (; *text && n < 127; ++text) buffer[n++] = *text == L',' ? L'.' : *text;
    if (*text) return false; // longer than any number
    while (n > 0 && std::iswspace(buffer[n - 1])) --n;
    buffer[n] = 0;
    if (!n) return false;
    wchar_t* end = nullptr;
    const double value = std::wcstod(buffer, &end);
    if (end != buffer + n || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

} // namespace

double HvTextToDoubleTokenEx(const wchar_t* text, double fallback, double minimum, double maximum) {
    double value = fallback;
    if (!ParseNumber(text, &value)) value = fallback;
    if (minimum <= maximum) {
        if (value < minimum) value = minimum;
        if (value > maximum) value = maximum;
    }
    return value;
}
