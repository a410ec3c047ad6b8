// Filling the render records of a slice from the project: for one track at one time its visible events (one,
// or two in a crossfade) with their fade factors, its effect lists, fade-to-colour and compositing blocks; for
// one event its take, stream, source frame, read scale, cache key, placement and source requests. Called by
// the slice build under the project's shared lock.
#pragma once
#include "video2/render/renderrecords.h"

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;

// A source given to a slice instead of the tracks' own events (a media, one event, a clipboard frame).
struct HvSourceDescription {
    int32_t kind;    // 1 an event, 6 a media, 7 and 8 an event's transition sides
    int32_t subKind; // with kind 1: 1 a direct source, 2 full opacity
    HVEVENT* event;
    struct HVMEDIA* media;
};

// The crossfade section of a track at a time: up to two events with their fade pairs (weight, larger end).
struct HvTrackSection {
    HVEVENT* first;  // the event coming in (side A of the track's segment)
    HVEVENT* second; // the event going out (side B), or null
    float firstFade[2];
    float secondFade[2];
    int64_t start;
    int64_t end;
    int32_t direction;
    int32_t firstCurve;
};

float HvFadeCurve_Value(int64_t elapsed, int64_t length, int32_t curve, float from, float to);
bool HvTrackSection_FindAt(HVPROJECT* project, HVTRACK* track, int64_t time, HvTrackSection* section);

// Fills the effect entries of a chain's effects that pass the filter kind; returns the number of entries.
int32_t HvEffectEntries_Build(HvEffectEntry** entries, int32_t* needsUpdate, void* chain, int64_t time,
                              int64_t ownerStart, int64_t ownerLength, int64_t position, uint64_t callerValue,
                              int skip, int64_t timeOffset, int filterKind);

HRESULT HvTrackRenderRecord_Fill(HvTrackRenderRecord* record, HVPROJECT* project, HVTRACK* track,
                                 const HvRenderDescription* description, int64_t time, int64_t secondTime,
                                 int64_t rulerOffset, double rate, int32_t pass, const HvSourceDescription* source,
                                 int grid, int32_t* needsUpdate);
HRESULT HvTrackRenderRecord_FillForSource(HvTrackRenderRecord* record, HVPROJECT* project, HVEVENT* event,
                                          const HvRenderDescription* description, int64_t time, int64_t endTime,
                                          double rate, int32_t pass, int grid, const HvSourceDescription* source);
// Places a compositing block; 1 when the placement changed the frame (not an identity).
int HvCompositingBlock_Place(HVPROJECT* project, HvCompositingBlock* block, const void* motion, int32_t mode,
                             const HvRenderDescription* description, int index, int64_t time, int32_t effectCount);

void HvEventRenderRecord_Fill(HvEventRenderRecord* record, int32_t* needsUpdate,
                              const HvRenderDescription* description, HVPROJECT* project, HVEVENT* event,
                              int takeIndex, int gridCount, const float fade[2], int64_t time, int64_t secondTime,
                              double outputRate, int64_t extra, const HvSourceDescription* source, int32_t pass);
// Places the source rectangle into the output (1/16384 pixel); see the event record fill.
void HvEventFrame_PlaceRect(RECT* destination, RECT* crop, RECT* fitted, SIZE source, SIZE output, int keepAspect,
                            int cropInUse, double sourceAspect, double outputAspect);
void HvEventFrame_FitNearAspect(const HvFrameDescription* output, SIZE outputSize, HvFrameDescription* source,
                                SIZE* size, double decodeScale, int32_t adjust[8]);
