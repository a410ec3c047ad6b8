// Level meters of the track list: the periodic update of every visible output meter from the engine's track
// levels, the input meters of armed tracks, spreading a meter's range and options to its kind, the wheel's
// range steps, and clearing.
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/trackheader.h"

#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>
#include <iterator>

namespace tlmeters {

// The wheel steps a meter's range through these (120 dB down to 12 dB).
const int kRangeSteps[] = {1048576, 32768, 8192, 1024, 128, 16, 4};

TrackListLevelSource g_source = {};

bool Shown(const RECT& r) {
    return r.right > r.left && r.bottom > r.top;
}

void* MeterOf(HVTRACK* track, int output) {
    HvTrackLeftHeader* h = TrackHeader_FromTrack(track);
    if (!h || track->mediaType != 2) return nullptr;
    return output ? h->outputMeter : h->inputMeter;
}

} // namespace tlmeters

void TrackList_SetLevelSource(const TrackListLevelSource* source) {
    tlmeters::g_source = source ? *source : TrackListLevelSource{};
}

const TrackListLevelSource& TrackList_LevelSource() {
    return tlmeters::g_source;
}

void TrackList_UpdateMeters(CHvTrackView* view, int64_t time, int timeBase) {
    if (!view || !TrackList_Settings()->showTrackOutputMeters || !view->project || !view->window) return;
    HDC dc = GetDC(view->window);
    if (!dc) return;
    const RECT& area = TrackView_AreaRect(view);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left - view->paneRecords[TVPANE_TRACKLIST].width, area.top, area.left, area.bottom);
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* track = Project_GetTrack(view->project, i);
        if (!track || track->mediaType != 2) continue;
        HvTrackLeftHeader* h = TrackHeader_FromTrack(track);
        if (!h || !h->outputMeter || !tlmeters::Shown(h->outputMeterRect)) continue;
        if (h->outputMeterRect.top >= area.bottom) break;
        h->UpdateMeters(view, dc, track, time, timeBase, 0);
    }
    RestoreDC(dc, saved);
    ReleaseDC(view->window, dc);
    TrackList_UpdateInputMeters(view, time);
}

void TrackList_UpdateInputMeters(CHvTrackView* view, int64_t time) {
    if (!view || !view->project || !view->window || !tlmeters::g_source.inputLevels) return;
    HDC dc = GetDC(view->window);
    if (!dc) return;
    const RECT& area = TrackView_AreaRect(view);
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* track = Project_GetTrack(view->project, i);
        if (!track || track->mediaType != 2 || !(track->flags & HVTRACK_F_ARMED)) continue;
        HvTrackLeftHeader* h = TrackHeader_FromTrack(track);
        if (!h || !h->inputMeter || !tlmeters::Shown(h->inputMeterRect)) continue;
        if (h->inputMeterRect.top >= area.bottom) break;
        float levels[2] = {-1.0f, -1.0f};
        int32_t clips[2] = {0, 0};
        if (tlmeters::g_source.inputLevels(track, time, levels, clips) != S_OK) break;
        for (int c = 0; c < 2; ++c)
            if (clips[c]) levels[c] = std::max(levels[c], 1.00001f);
        if (track->typePart.recordChannel == 1) levels[1] = levels[0];
        else if (track->typePart.recordChannel == 2) levels[0] = levels[1];
        MeterInst_Message(h->inputMeter, HVMTM_SETLEVELS, 2 << 16, reinterpret_cast<LPARAM>(levels));
        if (track->flags & TLTRACK_SELECTED) h->state |= TLHS_SELECTEDSKIN;
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, area.left - view->paneRecords[TVPANE_TRACKLIST].width, area.top, area.left, area.bottom);
        MeterInst_Draw(h->inputMeter, dc, TrackHeader_MeterBackgroundPainter(), h);
        RestoreDC(dc, saved);
        h->state &= ~TLHS_SELECTEDSKIN;
        if (h->inputMeterRect.bottom > area.bottom) break;
    }
    ReleaseDC(view->window, dc);
}

void TrackList_SpreadMeterSettings(CHvTrackView* view, HWND window, void* meter, int oldRange, uint32_t oldOptions,
                                   int output) {
    if (!meter || !view || !view->project) return;
    const int range = static_cast<int>(MeterInst_Message(meter, HVMTM_GETRANGE, 0, 0));
    uint32_t options = static_cast<uint32_t>(MeterInst_Message(meter, HVMTM_GETOPTIONS, 0, 0));
    const uint32_t changed = (oldOptions ^ options) & 0x700;
    const uint32_t on = options & changed, off = changed & ~options;
    options &= ~HVMETER_VERTICAL;
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* track = Project_GetTrack(view->project, i);
        void* m = track ? tlmeters::MeterOf(track, output) : nullptr;
        if (!m) continue;
        if (on) MeterInst_Message(m, HVMTM_SETOPTIONS, on, 1);
        if (off) MeterInst_Message(m, HVMTM_SETOPTIONS, off, 0);
        if (range != oldRange) MeterInst_Message(m, HVMTM_SETRANGE, 0, range);
        HvTrackLeftHeader* h = TrackHeader_FromTrack(track);
        const RECT& r = output ? h->outputMeterRect : h->inputMeterRect;
        if (window && tlmeters::Shown(r)) InvalidateRect(window, &r, FALSE);
    }
    TrackListSettings* s = TrackList_Settings();
    if (output) {
        s->outputMeterFloor = range;
        s->outputMeterStyle = options & 0x700;
    } else {
        s->inputMeterFloor = range;
        s->inputMeterStyle = options & 0x700;
    }
}

void TrackList_StepMeterRange(CHvTrackView* view, int smaller, void* meter, int output) {
    if (!meter) return;
    const int r0 = static_cast<int>(MeterInst_Message(meter, HVMTM_GETRANGE, 0, 0));
    const uint32_t o0 = static_cast<uint32_t>(MeterInst_Message(meter, HVMTM_GETOPTIONS, 0, 0));
    const int count = static_cast<int>(std::size(tlmeters::kRangeSteps));
    int next = r0;
    for (int i = 0; i < count; ++i) {
        if (tlmeters::kRangeSteps[i] != r0) continue;
        next = tlmeters::kRangeSteps[std::clamp(i + (smaller ? 1 : -1), 0, count - 1)];
        break;
    }
    MeterInst_Message(meter, HVMTM_SETRANGE, 1, next);
    TrackList_SpreadMeterSettings(view, view ? view->window : nullptr, meter, r0, o0, output);
}

void TrackHeader_ClearInputMeter(HVTRACK* track) {
    if (!track || !(track->flags & HVTRACK_F_ARMED)) return;
    HvTrackLeftHeader* h = TrackHeader_FromTrack(track);
    if (!h || !h->inputMeter || !tlmeters::Shown(h->inputMeterRect)) return;
    const float silent[2] = {-1.0f, -1.0f};
    MeterInst_Message(h->inputMeter, HVMTM_SETLEVELS, 2 << 16, reinterpret_cast<LPARAM>(silent));
}

void TrackHeader_ClearOutputMeter(HVTRACK* track) {
    if (!track || !TrackList_Settings()->showTrackOutputMeters) return;
    HvTrackLeftHeader* h = track->mediaType == 2 ? TrackHeader_FromTrack(track) : nullptr;
    if (!h || !h->outputMeter || !tlmeters::Shown(h->outputMeterRect)) return;
    const float silent[2] = {-1.0f, -1.0f};
    MeterInst_Message(h->outputMeter, HVMTM_SETLEVELS, 2 << 16, reinterpret_cast<LPARAM>(silent));
}

void TrackList_ResetMeters(CHvTrackView* view) {
    if (!view || !view->project) return;
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* t = Project_GetTrack(view->project, i);
        TrackHeader_ClearInputMeter(t);
        TrackHeader_ClearOutputMeter(t);
    }
}
