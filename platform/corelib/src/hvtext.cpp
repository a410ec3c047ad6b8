#include "hvcore/hvtext.h"

#include <cwchar>
#include <cwctype>

int HvStringReplaceChars(wchar_t* text, wchar_t oldChar, wchar_t newChar) {
    if (!text || oldChar == 0) return 0;
    int n = 0;
    for (; *text; ++text)
        if (*text == oldChar) *text = newChar, ++n;
    return n;
}

BOOL HvGetTextExtent(HDC dc, const wchar_t* text, int count, SIZE* size) {
    if (!size) return FALSE;
    size->cx = size->cy = 0;
    if (!text) return TRUE;
    if (count < 0) count = static_cast<int>(std::wcslen(text));
    if (count == 0) {
        TEXTMETRICW tm;
        if (dc && GetTextMetricsW(dc, &tm)) size->cy = tm.tmHeight;
        return TRUE;
    }
    return GetTextExtentPoint32W(dc, text, count, size);
}

int HvStripWhiteSpace(wchar_t* text) {
    if (!text) return 0;
    size_t start = 0;
    while (text[start] && iswspace(text[start])) ++start;
    size_t length = std::wcslen(text + start);
    while (length > 0 && iswspace(text[start + length - 1])) --length;
    if (start) std::wmemmove(text, text + start, length);
    text[length] = 0;
    return static_cast<int>(length);
}
