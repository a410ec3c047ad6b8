// The track list's row record of a track (or of the video bus): the row geometry and two callbacks that run
// when the track is freed.
#pragma once
#include <stdint.h>

struct HVTRACK;
struct HVTRACKROW;

typedef void (*PFNTRACKROWFREE)(HVTRACKROW* row, HVTRACK* track);

struct HVTRACKROW {
    int32_t top;
    int32_t height;
    int32_t flags;
    int32_t reserved;
    PFNTRACKROWFREE onFree[2];
    void* context;
};
