#include "shell/tracklistlevels.h"

#include "audio/engine/engine.h"
#include "audio/transport.h"
#include "project/projectmix.h"
#include "project/track.h"
#include "timeline/tracklist/tracklist.h"

#include <mmsystem.h>

#include <algorithm>

namespace tracklistlevels {

// The engine keeps a track's levels by timeline sample frame; the view asks by time.
HRESULT TrackLevels(HVTRACK* track, int64_t time, float* levels, int count) {
    CHVAudio5Engine* engine = HvAudioEngine_Get();
    if (!engine || !track || !track->engineStream || count < 2) return S_FALSE;
    WAVEFORMATEX mix = {};
    Project_GetMixFormats(track->project, &mix, nullptr);
    if (!mix.nSamplesPerSec) return S_FALSE;
    const int64_t frame = time / 10000 * mix.nSamplesPerSec / 1000;
    float l[2] = {-1.0f, -1.0f};
    int32_t clips[2] = {0, 0};
    if (engine->GetTrackPeakLevels(track->engineStream, 0x3, frame, l, clips) != S_OK) return S_FALSE;
    for (int c = 0; c < 2; ++c) levels[c] = clips[c] ? std::max(l[c], 1.00001f) : l[c];
    return S_OK;
}

uint32_t TransportState() {
    const uint32_t status = HvTransport_GetStatus();
    return ((status & HVTRANSPORT_S_PLAYING) ? 1u : 0u) | ((status & HVTRANSPORT_S_RECORDING) ? 2u : 0u);
}

// Each wave input device is a record input port.
int InputPortCount(HVPROJECT*) {
    return static_cast<int>(waveInGetNumDevs());
}

} // namespace tracklistlevels

void Shell_InstallTrackListServices() {
    TrackListLevelSource source = {};
    source.trackLevels = tracklistlevels::TrackLevels;
    source.transportState = tracklistlevels::TransportState;
    source.inputPortCount = tracklistlevels::InputPortCount;
    TrackList_SetLevelSource(&source);
}
