#include "timeline/edit/mapper.h"

#include "timeline/trackview.h"

#include "project/projectaccess.h"
#include "project/track.h"

namespace {

bool Blocked(CHvTrackView* view, HVTRACK* track) {
    return view && TrackGroup_IsGrouped(view, track, track->index) && (track->flags & 0x40000000u);
}

bool Takes(HVTRACK* track, int type) {
    return track && (track->mediaType == type || track->mediaType == 0);
}

} // namespace

int HVPasteEventMapper::Init(HVPROJECT* project, int lowestSource) {
    project_ = project;
    lowest_ = lowestSource;
    done_ = 0;
    return 0;
}

int HVPasteEventMapper::Begin(int trackCount, int target) {
    trackCount_ = trackCount;
    target_ = target;
    lastSource_ = -1;
    lastIndex_ = -1;
    shift_ = 0;
    lastType_ = 0;
    needsNew_ = 0;
    return 0;
}

int HVPasteEventMapper::MapTrack(int s, int t, int n, int64_t, int, TrackMapping* out) {
    if (s == lastSource_) {
        *out = {1, lastIndex_};
        return 0;
    }
    const bool first = lastSource_ == -1;
    const int d = s - lastSource_;
    lastSource_ = s;
    const bool typeChanged = t != lastType_;
    lastType_ = t;
    int f = target_ + shift_ + s - lowest_;
    if (f >= n || f < 0) {
        *out = {0, n};
        needsNew_ = 1;
    } else {
        HVTRACK* T = Project_GetTrack(project_, f);
        if (T && Takes(T, t) && !Blocked(view_, T)) {
            *out = {1, f};
            needsNew_ = 0;
        } else if (!first && d <= 1 && (!typeChanged || t != 3)) {
            int at = f;
            if (T && view_ && TrackGroup_IsGrouped(view_, T, f))
                if (HVTRACK* head = TrackGroup_FindHead(view_, T, f)) at = head->index;
            *out = {0, at};
            needsNew_ = 1;
        } else if (t == 2) {
            int h = f;
            if (T && view_ && TrackGroup_IsGrouped(view_, T, f))
                if (HVTRACK* last = TrackGroup_FindLast(view_, T, f)) h = last->index;
            h += 1;
            shift_ += h - f;
            HVTRACK* H = h < n ? Project_GetTrack(project_, h) : nullptr;
            if (H && Takes(H, 2) && !Blocked(view_, H)) {
                *out = {1, h};
            } else {
                *out = {0, h};
                needsNew_ = 1;
            }
        } else {
            if (T && view_ && TrackGroup_IsGrouped(view_, T, f))
                if (HVTRACK* head = TrackGroup_FindHead(view_, T, f)) f = head->index;
            HVTRACK* above = f - 1 >= 0 ? Project_GetTrack(project_, f - 1) : nullptr;
            if (f - 1 < 0) {
                *out = {0, 0};
                needsNew_ = 1;
            } else if (above && Takes(above, 3) && !Blocked(view_, above)) {
                *out = {1, f - 1};
                shift_ -= 1;
            } else {
                *out = {0, f};
                needsNew_ = 1;
            }
        }
    }
    lastIndex_ = out->index;
    return 0;
}

int HVDragEventMapper::Init(HVPROJECT* project, int lowestSource) {
    project_ = project;
    lowest_ = lowestSource;
    return 0;
}

int HVDragEventMapper::Begin(int trackCount, int dropTrack, int anchorType, int, int anchorSource) {
    trackCount_ = trackCount;
    dropTrack_ = dropTrack;
    lastSource_ = -1;
    newTracks_ = 0;
    offset_ = dropTrack - anchorSource;
    direction_ = offset_ > 0 ? 1 : offset_ < 0 ? -1 : 0;
    stopTrack_ = -1;
    if (dropTrack < 0 && dropTrack != -2) return 1;
    HVTRACK* drop = dropTrack >= 0 ? Project_GetTrack(project_, dropTrack) : nullptr;
    return drop && drop->mediaType != anchorType ? 1 : 0;
}

int HVDragEventMapper::MapTrack(int s, int t, int c, int64_t, int, TrackMapping* out) {
    const bool isNew = s != lastSource_;
    lastSource_ = s;
    const int e = s + offset_;
    int f = e < 0 ? 0 : e;
    if (stopTrack_ >= 0 && f * direction_ > stopTrack_ * direction_ && s * direction_ <= stopTrack_ * direction_)
        f = stopTrack_;
    if (f >= trackCount_) f = e;
    if (f >= c || f < 0) {
        if (isNew) {
            ++newTracks_;
            *out = {0, trackCount_ + newTracks_ - 1};
        } else {
            *out = {1, trackCount_ + newTracks_ - 1};
        }
        return 0;
    }
    HVTRACK* track = Project_GetTrack(project_, f);
    while (track && track->mediaType != t && f != s) {
        f -= direction_ ? direction_ : 1;
        track = Project_GetTrack(project_, f);
    }
    *out = {1, f};
    return 0;
}
