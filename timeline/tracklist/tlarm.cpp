// Record arming of tracks and their record inputs, as far as the track list decides them: whether arming may
// change now, the toggle over the selected tracks as one undo step, and the record input setter.
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/trackheader.h"

#include "timeline/tlservices.h"
#include "timeline/trackview.h"
#include "timeline/view/tvview.h"

#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"

namespace tlarm {

constexpr uint32_t kOpRecordInput = 100;
constexpr int kPartAudio = 14;

uint32_t Transport() {
    const TrackListLevelSource& s = TrackList_LevelSource();
    return s.transportState ? s.transportState() : 0;
}

void AfterChange(CHvTrackView* view) {
    if (!view) return;
    Timeline_Services().raiseUpdate(2, 0x200);
    TrackList_MarkRelayout(view);
    if (view->project) {
        const int n = Project_GetTrackCount(view->project);
        for (int i = 0; i < n; ++i) TrackView_EnsureInputMeter(view, Project_GetTrack(view->project, i));
    }
    TrackView_Invalidate(view, 0x1000);
    TrackView_InvalidateHitTest(view);
}

} // namespace tlarm

int TrackList_CanToggleRecordArm(HVPROJECT* project, HVTRACK* track) {
    if (!project || !track) return 0;
    const TrackListLevelSource& s = TrackList_LevelSource();
    if (!s.inputPortCount || s.inputPortCount(project) <= 0) return 0;
    const uint32_t transport = tlarm::Transport();
    if (transport & 2) {
        // While recording a track may be armed only when none is.
        const int n = Project_GetTrackCount(project);
        for (int i = 0; i < n; ++i) {
            HVTRACK* t = Project_GetTrack(project, i);
            if (t && t->mediaType == 2 && (t->flags & HVTRACK_F_ARMED)) return 0;
        }
        return 1;
    }
    return (transport & 1) ? 0 : 1;
}

int TrackList_ToggleRecordArm(HVPROJECT* project, CHvTrackView* view, HVTRACK* track, int single) {
    if (!TrackList_CanToggleRecordArm(project, track)) return 1;
    if (!TrackList_Settings()->allowRecordPunchIn && (tlarm::Transport() & 3)) return 1;
    // Arming is a state of the session, not an edit: the project file and the undo history do not keep it.
    const int arm = (track->flags & HVTRACK_F_ARMED) ? 0 : 1;
    int result = 0;
    bool changed = false;
    auto apply = [&](HVTRACK* t) {
        const HRESULT hr = Track_SetRecordArm(project, t, arm);
        if (FAILED(hr)) return hr;
        changed = true;
        return S_OK;
    };
    if ((track->flags & TLTRACK_SELECTED) && !single) {
        const int n = Project_GetTrackCount(project);
        for (int i = 0; i < n && result >= 0; ++i) {
            HVTRACK* t = Project_GetTrack(project, i);
            if (!t || !(t->flags & TLTRACK_SELECTED) || t->mediaType == 3) continue;
            if (((t->flags & HVTRACK_F_ARMED) != 0) == (arm != 0)) continue;
            if (!TrackList_CanToggleRecordArm(project, t)) continue;
            result = apply(t);
        }
    } else {
        result = apply(track);
    }
    if (changed) Project_SetDirty(project, HVDIRTY_AUDIORECORD | HVDIRTY_TRACKHEADERS);
    if (result < 0) TrackList_DisarmAllTracks(view);
    tlarm::AfterChange(view);
    return result;
}

int TrackList_ToggleRecordArmAndRedraw(HVPROJECT* project, CHvTrackView* view, HVTRACK* track) {
    const int r = TrackList_ToggleRecordArm(project, view, track, 0);
    TrackView_Invalidate(view, 1024);
    TrackList_InvalidatePane(view);
    return r;
}

int TrackList_SetRecordArmState(HVPROJECT* project, CHvTrackView* view, HVTRACK* track, int arm) {
    if (!track || ((track->flags & HVTRACK_F_ARMED) != 0) == (arm != 0)) return 1;
    return TrackList_ToggleRecordArmAndRedraw(project, view, track);
}

void TrackList_DisarmAllTracks(CHvTrackView* view) {
    if (!view || !view->project) return;
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* t = Project_GetTrack(view->project, i);
        if (t && t->mediaType == 2 && (t->flags & HVTRACK_F_ARMED)) {
            TrackHeader_ClearInputMeter(t);
            Track_SetRecordArm(view->project, t, 0);
        }
    }
    tlarm::AfterChange(view);
}

int TrackHeader_DecodeInputCommand(int code) {
    if (code >= 4600 && code <= 4623) return code - 4599;
    if (code >= 4624 && code <= 4671) return (code - 4624) / 2 + 1;
    if (code >= 4672 && code <= 4703) return code - 4672;
    if (code >= 4704 && code <= 4767) return (code - 4704) / 2;
    if (code >= 4768 && code <= 4799) return code - 4768;
    if (code >= 4800 && code <= 4863) return (code - 4800) / 2;
    if ((code >= 40768 && code <= 41019) || code == 41021) return code - 40768;
    if (code == 41020 || code == 43856 || code == 43857) return -1;
    if (code >= 43600 && code <= 43855) return (code - 43600) / 2;
    return 0;
}

HRESULT TrackList_SetRecordInput(HVPROJECT* project, CHvTrackView* view, HVTRACK* track, int index, int kind,
                                 int channel) {
    if (!project || !track) return E_INVALIDARG;
    if (!TrackList_Settings()->allowRecordPunchIn && (tlarm::Transport() & 3)) return S_FALSE;
    const bool armed = track->flags & HVTRACK_F_ARMED;
    if (armed) {
        HRESULT hr = Track_SetRecordArm(project, track, 0);
        if (FAILED(hr)) return hr;
    }
    HVTRACKTYPEPART& part = track->typePart;
    if (part.recordInput != index || part.recordInputKind != kind || part.recordChannel != channel) {
        Tl_UndoBegin(project, tlarm::kOpRecordInput, nullptr);
        Tl_UndoSaveTrack(project, track, tlarm::kPartAudio);
        part.recordInput = index;
        part.recordInputKind = kind;
        part.recordChannel = channel;
        Tl_UndoMarkModified(project);
        Tl_UndoEnd(project, 0);
        Project_SetDirty(project, HVDIRTY_AUDIORECORD);
    }
    if (armed) Track_SetRecordArm(project, track, 1);
    if (view) TrackList_InvalidatePane(view);
    return S_OK;
}
