// What the project model asks of the audio engine about the render stream of an audio track. The engine lives
// above the model, so it fills this table when it starts (Track_SetStreamHooks); until then a track has no
// stream record and a suspension only counts.
#pragma once
#include <windows.h>

struct HVTRACK;

struct HvTrackStreamHooks {
    // Creates the track's stream record when it becomes an audio track (engine operation 3).
    HRESULT (*createStream)(HVTRACK* track);
    // Frees it when the track is destroyed (engine operation 4).
    void (*destroyStream)(HVTRACK* track);
    // Brackets an edit that changes what the track renders: 1 before, 0 after; calls nest. After the call
    // with 1 returns, no renderer is inside the track until the matching 0.
    void (*suspendStream)(HVTRACK* track, int suspend);
    // After a volume, pan or mute change (engine operation 10).
    void (*noteMixChange)(HVTRACK* track);
};

// Copies the table; null entries keep their defaults. A null table restores every default.
void Track_SetStreamHooks(const HvTrackStreamHooks* hooks);

HRESULT Track_CreateStream(HVTRACK* track);
void Track_DestroyStream(HVTRACK* track);
void Track_SuspendStream(HVTRACK* track, int suspend);
void Track_NoteMixChange(HVTRACK* track);

// Holds a track's stream suspended for a scope (nothing for a null or non-audio track).
class TrackStreamSuspension {
public:
    explicit TrackStreamSuspension(HVTRACK* track);
    ~TrackStreamSuspension();
    TrackStreamSuspension(const TrackStreamSuspension&) = delete;
    TrackStreamSuspension& operator=(const TrackStreamSuspension&) = delete;

private:
    HVTRACK* track_;
};
