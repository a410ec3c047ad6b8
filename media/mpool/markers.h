// Media markers and regions as the media's reader delivers them, and the sorted snap list built from them.
#pragma once
#include "media/mpool/media.h"

#define SNAP_MARKER 1
#define SNAP_REGION_START 2
#define SNAP_REGION_END 3

struct SnapEntry {
    int64_t position; // 100-ns units
    int32_t kind;     // SNAP_*
    wchar_t name[260];
    int32_t index; // number of the item in the marker list it came from
};
static_assert(sizeof(SnapEntry) == 536);

// One marker or region read from a marker stream.
struct MediaMarker {
    int64_t position;
    int64_t length;
    int32_t number; // 1-based; 0 beyond the hundredth
    uint32_t flags; // bit 0: region
    wchar_t name[260];
};

// Reads the marker stream of a reader's metadata into list (MediaMarker items, appended): regions always,
// markers with includeMarkers; with a frame rate and tolerance positions snap to nearby frames. With a range
// only items inside it are kept; reverse negates positions (a region's by its end), offset is added after.
// With an output stream the kept entries are written to it as a marker stream, left at its start.
HRESULT MarkerStream_Filter(IHvReadMeta* meta, tHVLIST* list, IStream* output, int includeMarkers,
                            double frameRate, int64_t tolerance, const int64_t* rangeStart,
                            const int64_t* rangeLength, const int64_t* offset, int reverse);
// Reads the marker stream of a reader's metadata into list (MediaMarker items, appended). Regions are always
// taken, markers with includeMarkers; with a frame rate and tolerance, positions snap to nearby frames.
HRESULT MarkerStream_Read(IHvReadMeta* meta, tHVLIST* list, int includeMarkers, double frameRate,
                          int64_t tolerance);
// The length of 5 samples of the first audio stream (1134 without audio).
int64_t Media_GetRegionTolerance(const HVMEDIA* media);
