#include "timeline/edit/jogshuttle.h"

#include "timeline/edit/edgeedit.h"
#include "timeline/trackview.h"
#include "timeline/view/tvview.h"

#include "dialogs/prefs/prefs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kShuttleSpeeds[] = {1.0, 1.5, 2.0, 4.0, 10.0, 20.0};
constexpr double kRateLimits[] = {2.0, 4.0, 20.0};
constexpr double kPresetRates[3][7] = {{0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0},
                                       {0.25, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0},
                                       {0.5, 1.0, 1.5, 2.0, 4.0, 10.0, 20.0}};
constexpr uint32_t kRunning = 0x1 | 0x4 | 0x10; // playback, a preview, the preview in timeline mode
constexpr uint32_t kRateLocked = 0x1000;
constexpr uint32_t kViewFlagJogTrims = 0x10; // jog trims and nudges even while the transport runs

TrackViewRateOps g_rateOps = {};
struct ShuttleState {
    bool fine = false;
    UINT fineKey = 0;
} g_shuttle;

int RangeIndex(int index) {
    return std::clamp(index, 0, 2);
}

bool Running() {
    return g_rateOps.status && (g_rateOps.status() & kRunning);
}

bool RateLocked() {
    return g_rateOps.status && (g_rateOps.status() & kRateLocked);
}

double CurrentRate() {
    return Running() && g_rateOps.rate ? g_rateOps.rate() : 0.0;
}

// The view's rate slot holds the shuttle rate from here on; a stopped transport starts, the rate's sign giving
// the direction.
void ApplyRate(CHvTrackView* view, double rate) {
    view->flagsA |= TVF_RATESLOT;
    if (!Running() && view->transport && view->transport->play) view->transport->play(view, 0);
    if (g_rateOps.setRate) g_rateOps.setRate(rate);
    TrackView_Invalidate(view, 0x400); // the transport bar shows the rate
}

} // namespace

void TrackView_SetRateOps(const TrackViewRateOps* ops) {
    g_rateOps = ops ? *ops : TrackViewRateOps{};
}

double Shuttle_RateLimit(int rangeIndex) {
    return kRateLimits[RangeIndex(rangeIndex)];
}

double Shuttle_PresetRate(int rangeIndex, int preset) {
    return kPresetRates[RangeIndex(rangeIndex)][std::clamp(preset, 0, 6)];
}

double Shuttle_NextRate(double rate, int direction, bool fine, int rangeIndex, double maxScrubSpeed) {
    const double sign = direction < 0 ? -1.0 : 1.0;
    double next;
    if (fine) {
        next = rate + sign * 0.25;
        while (next == 0) next += sign * 0.25;
    } else if (rate != 0 && (rate < 0) == (sign < 0)) {
        // The next speed above |rate|: the largest of the first five at or below it, then the one after.
        int at = 0;
        for (int i = 0; i < 5; ++i)
            if (kShuttleSpeeds[i] <= std::fabs(rate)) at = i;
        next = sign * kShuttleSpeeds[at + 1];
    } else {
        next = sign;
    }
    const double limit = Shuttle_RateLimit(rangeIndex);
    next = std::clamp(next, -limit, limit);
    if (maxScrubSpeed > 0) next = std::clamp(next, -maxScrubSpeed, maxScrubSpeed);
    return next;
}

double Jog_NextRate(double rate, bool reverse, int rangeIndex) {
    const double next = std::round((rate + (reverse ? -0.25 : 0.25)) * 4) / 4;
    const double limit = Shuttle_RateLimit(rangeIndex);
    return std::clamp(next, -limit, limit);
}

void TrackView_JogStep(CHvTrackView* view, int amount, int reverse, int ctrl, int alt, int extend, int inFrames) {
    if (!view) return;
    if (!Running() || (view->flagsA & kViewFlagJogTrims)) {
        const int signedAmount = reverse ? -amount : amount;
        if (HVEVENT* event = view->edgeEditState ? TrackView_GetEdgeEditedEvent(view) : nullptr)
            TrackView_TrimEdgeBy(view, event, view->edgeEditState, signedAmount, ctrl, alt, 0, inFrames);
        else
            TrackView_NudgeCursor(view, signedAmount, extend, inFrames);
        return;
    }
    if (RateLocked()) return;
    const double rate = Jog_NextRate(CurrentRate(), reverse != 0, g_AppPrefs.jklShuttleSpeed);
    view->flagsA |= TVF_RATESLOT;
    if (g_rateOps.setRate) g_rateOps.setRate(rate);
    TrackView_Invalidate(view, 0x400);
}

void TrackView_ShuttleStep(CHvTrackView* view, int direction) {
    if (!view) return;
    if (direction == 0) {
        g_shuttle.fine = false;
        return;
    }
    if (RateLocked()) return;
    const double rate = CurrentRate();
    if (rate == 0) g_shuttle.fine = false;
    if (g_shuttle.fineKey && GetKeyState(static_cast<int>(g_shuttle.fineKey)) < 0) g_shuttle.fine = true;
    const double next =
        Shuttle_NextRate(rate, direction, g_shuttle.fine, g_AppPrefs.jklShuttleSpeed, g_AppPrefs.maximumScrubSpeed);
    ApplyRate(view, next);
}

void TrackView_SetShuttleRate(CHvTrackView* view, int preset, int reverse) {
    if (!view || preset < 0 || preset > 6 || RateLocked()) return;
    const double rate = Shuttle_PresetRate(g_AppPrefs.jklShuttleSpeed, preset);
    ApplyRate(view, reverse ? -rate : rate);
}

void TrackView_SetShuttleFineKey(CHvTrackView*, UINT virtualKey) {
    g_shuttle.fineKey = virtualKey;
}

void TrackView_ResetShuttleFine() {
    g_shuttle.fine = false;
}
