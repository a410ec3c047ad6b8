// Event audio and video properties: rate, pitch, stretch, fades, normalize, quick fades, video switches and
// colours, envelopes.
#pragma once
#include "project/event.h"

#include <windows.h>

struct HVPROJECT;

// Defaults of a new event's fade record and parts.
void FadeRecord_InitDefaults(HVFADERECORD* fades, int mediaType);
void EventAudioPart_InitDefaults(HVEVENTAUDIOPART* part);
void EventVideoPart_InitDefaults(HVEVENTVIDEOPART* part, HVEVENT* owner);
// The time-stretch method (0..3) of an audio event, 0 for other events.
int Event_GetStretchMethod(const HVEVENT* event);

int Event_SetPlaybackRate(HVEVENT* event, double rate, int rescaleOffset);
void Event_GetPitchShiftRange(const HVEVENT* event, double* outLow, double* outHigh);
HRESULT Event_SetPitchShift(HVEVENT* event, double semitones);
HRESULT Event_SetSecondShift(HVEVENT* event, double semitones);
HRESULT Event_SetPreserveFormants(HVEVENT* event, int on);
int Event_SetStretchMethod(HVEVENT* event, int method, int lockToStretch);
int Event_SetStretchModes(HVEVENT* event, int which, int value);
int Event_SetNormalize(HVEVENT* event, int on, double gain);
double Event_ComputeNormalizeGain(HVEVENT* event);
int Event_SetFades(HVEVENT* event, HVFADERECORD* fadeRecord);
int Event_SetFadeCurves(HVEVENT* event, HVFADERECORD* fadeRecord);
void FadeRecord_FitToLength(HVFADERECORD* fadeRecord, int64_t length);
void FadeRecord_Split(HVFADERECORD* left, HVFADERECORD* right, int64_t length, int64_t splitPoint);
// Edges: 1 the start edge, 2 the end edge.
void Event_ApplyQuickFades(HVEVENT* event, int edges);
HRESULT Event_SetVideoSwitch(void* context, HVEVENT* event, int kind, int on);
HRESULT Event_SetVideoColor(HVPROJECT* project, HVEVENT* event, int kind, const float* rgba);
HRESULT Event_AddEnvelope(HVPROJECT* project, HVEVENT* event, int type);
int Event_RemoveEnvelopeType(HVPROJECT* project, HVEVENT* event, int type);
int64_t Event_IntegrateVelocity(HVEVENT* event, int64_t position, double* outVelocity, int* outPointIndex);
double Semitones_ToRatio(double semitones);
