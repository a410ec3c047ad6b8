// The older form in which a track's audio FX were stored before the track kept an FX graph: one record per
// plug-in after the track's audio part.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

struct HVTRACK;

// One plug-in of the older form, as read.
struct HVTRACKPLUGINRECORD {
    uint32_t flags; // bit 1: bypassed
    GUID classId;
    wchar_t name[260];
    int32_t word;           // kept as read
    const uint8_t* data;    // the filter's own saved state, inside the read record
    uint32_t dataSize;
};

// Bit 1 of a record's flags: the plug-in does not process.
#define HVTRACKPLUGIN_F_BYPASSED 0x2u

// Longest record the reader takes; a longer length word marks a damaged stream.
#define HVTRACKPLUGIN_MAX_RECORD (16u << 20)

// Reads one record: an int32 the reader does not use and the int32 byte length n, then n bytes in one of two
// versions (a non-zero first word: a 260-character name; a zero first word: a counted name). The record's
// bytes are kept in *buffer (HvMem; the caller frees it) and record->data points into them. HV_E_READ for a
// short or inconsistent record.
HRESULT Track_ReadPlugInRecord(HVTRACK* track, IStream* stream, uint32_t flags, HVTRACKPLUGINRECORD* record,
                               uint8_t** buffer);
// Appends a read plug-in to the track's chain. Without an audio plug-in host in this build no plug-in can be
// made: the plug-in is named in the error details (the project still opens) and 1 is returned.
HRESULT Track_AppendLoadedPlugIn(HVTRACK* track, const HVTRACKPLUGINRECORD* record);
// The record-services entry: one record read and appended; a plug-in that cannot be made is no failure.
HRESULT Track_ReadAndAppendPlugIn(IStream* stream, uint32_t deep, HVTRACK* track);
