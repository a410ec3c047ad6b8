// Transport operations: the global functions through which the program drives timeline playback (start,
// relocate, stop with or without moving the cursor, position, rate, refresh after edits, suspend and resume)
// and the state tests that many call sites use.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
struct CHvTrackView;

// The last play request (written by Play and Relocate).
struct HVPLAYREQUEST {
    HVPROJECT* project;
    int64_t start;
    int64_t end;
    int64_t regionStart;
    int64_t regionLength;
    int32_t loop;
    double rate;
};
const HVPLAYREQUEST* HvTransport_GetLastPlayRequest();

HRESULT HvTransport_PlayEx(HVPROJECT* project, int64_t start, int64_t end, int64_t regionStart, int64_t regionLength,
                           int unit, int loop, double rate, int loopFunctions);
HRESULT HvTransport_Relocate(HVPROJECT* project, int64_t start, int64_t end, int64_t regionStart,
                             int64_t regionLength, int unit, int loop, int loopFunctions);
HRESULT HvTransport_StopAt(HVPROJECT* project, int64_t position, int unit);
HRESULT HvTransport_StopAtOrPreview(HVPROJECT* project, int64_t position);
HRESULT HvTransport_SetPosition(int64_t position);
int64_t HvTransport_GetPosition(int ignored);
int64_t HvTransport_GetPositionEx(int ignored, int32_t* unit);
int64_t HvTransport_GetPositionRaw(int32_t* unit);
double HvTransport_GetRate();
HRESULT HvTransport_SetRate(double rate);
HRESULT HvTransport_Refresh(int stopAll, int resetMixer, int rearm);
HRESULT HvTransport_Shutdown();
HRESULT HvTransport_Suspend();
HRESULT HvTransport_Resume(int flag);
HRESULT HvTransport_ResumeRaw(int flag);
HRESULT HvTransport_SetUnboundedLength();
HRESULT HvTransport_MarkChanged();
HRESULT HvTransport_SyncTempo(HVPROJECT* project);
HRESULT HvTransport_SyncOffset(HVPROJECT* project);
HRESULT HvTransport_StopPreview(int flag);

// State tests (-1 for true where the name says so, else 1 or 0).
int HvTransport_IsStopped();
int HvTransport_IsPreviewPlaying();
int HvTransport_IsTimelinePreview();
int HvTransport_IsPreviewIdle();
int HvTransport_IsBusy();
int HvTransport_IsShuttleForward();
int HvTransport_IsShuttleReverse();
int HvTransport_IsScrubbing();
int HvTransport_IsJogging();
