// Jog and shuttle: fixed steps of the edit position, or while playing of the playback rate. Stopped, a jog
// trims the edge of a running edge edit or nudges the cursor; playing, it changes the rate by quarters. The
// shuttle climbs a table of speeds, or in fine mode moves by quarters without ever stopping on 0.
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;

// What jog and shuttle need of the transport; the shell installs the real one at start-up. Without it the
// transport reads as stopped and rates are not changed.
struct TrackViewRateOps {
    uint32_t (*status)(); // the transport's state word
    double (*rate)();
    HRESULT (*setRate)(double rate);
};
void TrackView_SetRateOps(const TrackViewRateOps* ops);

// The rate arithmetic, for a range index 0-2 (the preference "JKL / shuttle speed") and the preference
// "Maximum Scrub speed"; rate 0 means stopped.
double Shuttle_NextRate(double rate, int direction, bool fine, int rangeIndex, double maxScrubSpeed);
double Jog_NextRate(double rate, bool reverse, int rangeIndex);
double Shuttle_PresetRate(int rangeIndex, int preset);
double Shuttle_RateLimit(int rangeIndex);

void TrackView_JogStep(CHvTrackView* view, int amount, int reverse, int ctrl, int alt, int extend, int inFrames);
void TrackView_ShuttleStep(CHvTrackView* view, int direction);
void TrackView_SetShuttleRate(CHvTrackView* view, int preset, int reverse);
// The key that, held, makes shuttle steps fine (0 none); fine mode then stays latched until reset.
void TrackView_SetShuttleFineKey(CHvTrackView* view, UINT virtualKey);
void TrackView_ResetShuttleFine();
