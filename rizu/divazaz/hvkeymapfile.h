// What the last key-map loads found wrong with their files: a file too damaged to read at all (its bindings
// are left out, so the contexts keep their defaults), and values whose key strokes did not read.
#pragma once

#include <windows.h>

#include <cstdint>

struct tHVKEYMAPLOADREPORT {
    int32_t fileDamaged;     // a file was binary or far too large to be a key map
    wchar_t damagedFile[260];
    int32_t unreadValues;    // values holding text that is not a key stroke
    wchar_t firstUnread[260]; // "[section] value name" of the first
};

void KeyMap_ResetLoadReport();
const tHVKEYMAPLOADREPORT* KeyMap_GetLoadReport();
// false (and noted in the report) when the file exists but cannot be a key map.
bool KeyMap_CheckFile(const wchar_t* path);
