// The CD information of an entry of the CD track list: whether it is an index marker inside a track, or a
// track with its ISRC. Kept in a 32-byte zero-filled moveable global block owned by the marker entry.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

#define HVCDMARKER_F_INDEX 0x1 // an index marker inside a track (no ISRC)
#define HVCDMARKER_ISRC_LENGTH 12

struct HVCDMARKERINFO {
    int32_t flags;
    wchar_t isrc[14]; // at most 12 characters, unit 12 always NUL
};
static_assert(sizeof(HVCDMARKERINFO) == 32);

// A zero-filled block, locked; null when memory is short. CdMarkerInfo_Free unlocks and frees it.
HVCDMARKERINFO* CdMarkerInfo_Alloc();
void CdMarkerInfo_Free(HVCDMARKERINFO* info);

// The 16 stored bytes: int32 flags, then the ISRC in the ANSI code page, NUL-terminated when shorter than
// 12 bytes and zero-padded.
HRESULT CdMarkerInfo_Persist(const HVCDMARKERINFO* info, IStream* stream);
// Reads the 16 bytes into info: the flags and the ISRC (at most 12 bytes up to the first NUL). HV_E_READ for
// a short read.
HRESULT CdMarkerInfo_Create(HVCDMARKERINFO* info, IStream* stream);
