// Path characters as the library's file functions read them: both slashes separate the parts of a path.
#pragma once

inline bool HvIsPathSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}
