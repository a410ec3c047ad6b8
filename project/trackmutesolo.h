// Mute, solo and phase of tracks: the switches the track headers and menus flip, and the silence the audio
// engine derives from them.
#pragma once
#include <windows.h>

struct HVPROJECT;
struct HVTRACK;

bool Track_IsMuted(const HVTRACK* track);
// Flips the track's mute (its stored mute value and its mute mark together); with exclusive set the other
// tracks of the same kind are unmuted and the track is muted. S_OK, or E_INVALIDARG without a track.
HRESULT Project_ToggleTrackMute(HVPROJECT* project, HVTRACK* track, int exclusive);
// Flips the track's solo; with exclusive the other tracks of the same kind lose theirs and the track is soloed.
HRESULT Project_ToggleTrackSolo(HVPROJECT* project, HVTRACK* track, int exclusive);
HRESULT Project_SetTrackPhaseInvert(HVPROJECT* project, HVTRACK* track, int invert);
// Recomputes the silent mark of every audio track: a solo anywhere silences the tracks without one.
void Project_UpdateSoloSilence(HVPROJECT* project);
