// What an envelope type means: its limits, the media type of its owners and the curve of a reset point.
#pragma once
#include <stdint.h>

// The limits a track or bus envelope of a type is created with.
struct HvEnvelopeTypeLimits {
    float minimum, maximum, neutral;
    int32_t mediaType; // the owner's media type it needs: 2 audio, 3 video, 0 any
};

// Limits of track and bus types (0-33, 64-101); false for a type no track or bus takes.
bool Envelope_GetTrackTypeLimits(int type, HvEnvelopeTypeLimits* limits);
// Curve code of the point of a reset envelope: the audio default for volume and the pan family, the video
// default for compositing types, the effect-parameter fade type for 301-400, hold for mute, else linear.
int Envelope_DefaultCurveForType(int type);
