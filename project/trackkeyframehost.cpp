#include "project/trackkeyframehost.h"

#include "hvcore/hvmem.h"
#include "project/project.h"
#include "project/track.h"

#include <new>

void TrackKeyframeHost::MakeCurrent() {
    // The timeline view makes the track current when it edits envelopes; it reads the host's track.
}

bool TrackKeyframeHost::AreLanesShown() {
    return (track_->flags & HVTRACK_F_LANESHOWN) && !(track_->flags & HVTRACK_F_LANESHOWN_A);
}

void TrackKeyframeHost::SetLanesShown(bool shown) {
    if (shown)
        track_->flags |= HVTRACK_F_LANESHOWN;
    else
        track_->flags &= ~HVTRACK_F_LANESHOWN;
    Project_SetDirty(track_->project, HVDIRTY_ROWLAYOUT);
}

void TrackKeyframeHost::OpenPanner(const void*) {}

tHVENVELOPESET* TrackKeyframeHost::GetEnvelopes() {
    return &track_->envelopes;
}

HVPROJECT* TrackKeyframeHost::GetProject() {
    return track_->project;
}

bool TrackKeyframeHost::IsSurroundPanned() {
    return track_->mediaType == 2 && track_->typePart.outputBus == 0;
}

TrackKeyframeHost* TrackKeyframeHost::Create(HVTRACK* track) {
    void* block = HvMem_AllocZ(sizeof(TrackKeyframeHost));
    return block ? new (block) TrackKeyframeHost(track) : nullptr;
}

void TrackKeyframeHost::Destroy(TrackKeyframeHost* host) {
    if (!host) return;
    host->~TrackKeyframeHost();
    HvMem_Free(host);
}
