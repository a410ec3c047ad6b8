// What the track list's meters and arming rules read from the audio engine and the transport, installed at
// start-up with the timeline's other services.
#pragma once

void Shell_InstallTrackListServices();
