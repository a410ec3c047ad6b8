#include "project/persist/undostate.h"

#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/videoformat.h"

#include <cstring>

namespace {

struct MuteSoloEntry {
    int32_t trackId;
    uint32_t bits;
};

constexpr uint32_t kMuteSoloBits = HVTRACK_F_MUTE | HVTRACK_F_SOLO;

} // namespace

CHvUndoMuteSoloState::CHvUndoMuteSoloState() = default;

CHvUndoMuteSoloState::~CHvUndoMuteSoloState() {
    HvList_Destroy(&entries_);
}

void CHvUndoMuteSoloState::Clear() {
    if (entries_.cbItem) HvList_DeleteList(&entries_, 0, -1, 0);
    videoBusState_ = 0;
}

HRESULT CHvUndoMuteSoloState::Capture(HVPROJECT* project) {
    if (!entries_.cbItem) {
        HRESULT hr =
            HvList_CreateExZ(&entries_, sizeof(MuteSoloEntry), 16, 16, 0x40000000, nullptr, 0, nullptr);
        if (FAILED(hr)) return hr;
    }
    Clear();
    if (!project || !project->trackList) return S_OK;
    for (int i = 0; i < Project_GetTrackCount(project); ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        // Only muted or soloed tracks are kept: a track without either matches its absence.
        if (!track || !(track->flags & kMuteSoloBits)) continue;
        MuteSoloEntry entry{track->id, track->flags & kMuteSoloBits};
        HRESULT hr = HvList_InsertList(&entries_, -1, &entry, 1);
        if (FAILED(hr)) return hr;
    }
    videoBusState_ =
        (Project_IsVideoBusMuted(project, 0) ? 1u : 0u) | (Project_IsVideoBusSoloed(project, 0) ? 2u : 0u);
    return S_OK;
}

bool CHvUndoMuteSoloState::Equals(const CHvUndoMuteSoloState& other) const {
    if (videoBusState_ != other.videoBusState_ || entries_.nItems != other.entries_.nItems) return false;
    return entries_.nItems == 0 || std::memcmp(entries_.pItems, other.entries_.pItems,
                                               size_t(entries_.nItems) * sizeof(MuteSoloEntry)) == 0;
}
