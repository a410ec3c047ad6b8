// META pseudo paths: the parsed form of a path that names generated media, an image sequence or a subclip
// instead of a file. Syntax: "META:\" kind-name "\" name " (" id ")" parameters.
#pragma once
#include <windows.h>

#include <stdint.h>

#define METAPATH_GENERATED 1
#define METAPATH_IMAGESEQUENCE 2
#define METAPATH_SUBCLIP 3

struct MetaPathInfo {
    int32_t kind;           // METAPATH_*; 0 when the kind name is unknown
    wchar_t name[260];      // kind 1 with its braces; kinds 2 and 3 without the outer braces
    int64_t id;             // unique id
    int32_t preset;         // kind 1: preset index, -1 when absent
    int32_t frameCount;     // kind 2
    int32_t digitCount;     // kind 2
    int32_t sourceCount;    // kind 3: number of start values read (1 or 2)
    int64_t sourceStart[2]; // kind 3: start in each source
    int64_t length;         // kind 3
    int32_t reversed;       // kind 3
};

// Parses a META path into a zeroed info. E_INVALIDARG when the prefix (case-sensitive), the backslash after
// the kind name or a known kind is missing.
HRESULT MetaPath_Parse(const wchar_t* path, MetaPathInfo* info);
