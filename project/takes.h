// Takes: the media an event can play, the active take, take lists and media ranges.
#pragma once
#include "project/event.h"

#include <windows.h>

struct HVPROJECT;
struct HVMEDIASTREAM;
struct HVFRAMEINFO;

HRESULT Take_Create(HVEVENT* event, HVMEDIA* media, const HVTAKE* templ, HVTAKE** outTake);
HRESULT Take_SetName(HVTAKE* take, const wchar_t* text);
int Event_GetTakeCount(const HVEVENT* event);
HVTAKE* Event_GetTake(const HVEVENT* event, int n);
int Event_GetActiveTakeIndex(const HVEVENT* event);
HRESULT Project_SetActiveTake(HVPROJECT* project, HVEVENT* event, int n);
HRESULT Project_DeleteTake(HVPROJECT* project, HVEVENT* event, HVTAKE* take);
int Event_TrimTakeList(HVPROJECT* project, HVEVENT* event);
HRESULT Project_GetTakeRange(HVPROJECT* project, HVEVENT* event, HVTAKE* take, int64_t* outOffset,
                             int64_t* outLength, int mediaExtent);
int Event_SetTakeRange(HVEVENT* event, HVTAKE* take, int64_t* inoutOffset, int64_t* inoutLength);
int Take_ShiftRange(HVPROJECT* project, HVEVENT* event, HVTAKE* take, int64_t startDelta, int64_t lengthDelta,
                    uint32_t flags);
HRESULT Take_ReplaceMedia(HVTAKE* take, HVMEDIA* newMedia);
// The caller's stream table slot of the event's media (an audio format when sampleRate > 0).
struct HVSTREAMSLOT {
    int32_t sampleRate;
    int32_t channels;
};
int64_t Event_GetSourceStart(const HVSTREAMSLOT* slot, int slots, const HVEVENT* event);
double Event_GetVideoSourceFormat(HVPROJECT* project, HVEVENT* event, int takeIndex, int* outPixelType,
                                  HVFRAMEINFO* outDescription, SIZE* outSize);
int Event_HasMediaMarkers(const HVEVENT* event);
// The take's media length in timeline units: truncate(stream length / effective rate + 0.5); -1 without a
// stream.
int64_t Take_GetMediaLength(const HVTAKE* take);
// The rate that scales media positions: 1.0 for audio events with time-stretch method 3, else the
// playback rate.
double Event_GetEffectiveRate(const HVEVENT* event);
// Adds a take of a media (offset, length, stream and name from the template) to an event, appended or at 0,
// made active or not; the take holds a reference in the project's pool (the program-wide pool for the
// Trimmer's private tracks).
HRESULT Project_AddTake(HVPROJECT* project, HVEVENT* event, HVMEDIA* media, const HVTAKE* templ, int append,
                        int makeActive);
HRESULT Event_AttachTake(HVPROJECT* project, HVEVENT* event, HVTAKE* take, int append, int makeActive);
// The source frame of the take's stream (the active take for takeIndex -1) that plays at a timeline time: the
// time moved 30 units later, measured from the event's start, the take offset and the playback rate applied,
// wrapped for looped events. speed receives the rate at which source frames pass per timeline frame (the
// event's rate), phase the fraction of the frame passed (0 on frame boundaries). -1 when the event has no
// length, 0 when the take or its stream is missing.
int64_t Event_TimeToSourceFrame(HVPROJECT* project, const HVEVENT* event, int takeIndex, int64_t time,
                                double* speed, double* phase);
