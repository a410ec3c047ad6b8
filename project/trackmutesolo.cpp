#include "project/trackmutesolo.h"

#include "audio/automation.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/track.h"
#include "project/tracklist.h"

namespace trackmutesolo {

// The stored mute value (the one the project file keeps and the mixer reads).
constexpr int kParamMute = 19;

void SetMuted(HVTRACK* track, bool on) {
    Track_SetStateFlags(track, on ? HVTRACK_F_MUTE : 0, HVTRACK_F_MUTE);
    if (track->automation) track->automation->SetParamValue(kParamMute, 0, 0, on ? 1.0f : 0.0f);
}

} // namespace trackmutesolo

// The stored value is what the project file and the undo history keep; the mark follows it.
bool Track_IsMuted(const HVTRACK* track) {
    if (!track) return false;
    if (track->automation) return track->automation->GetParamValue(trackmutesolo::kParamMute, 0) != 0.0f;
    return (track->flags & HVTRACK_F_MUTE) != 0;
}

void Project_UpdateSoloSilence(HVPROJECT* project) {
    if (!project) return;
    // A track soloed through its group is heard like a soloed track; a group mute silences its members.
    constexpr uint32_t kSoloed = HVTRACK_F_SOLO | HVTRACK_F_GROUPSOLO;
    const int n = Project_GetTrackCount(project);
    bool anySolo = false;
    for (int i = 0; i < n; ++i) {
        HVTRACK* t = Project_GetTrack(project, i);
        if (t && t->mediaType == 2 && (t->flags & kSoloed)) anySolo = true;
    }
    for (int i = 0; i < n; ++i) {
        HVTRACK* t = Project_GetTrack(project, i);
        if (!t || t->mediaType != 2) continue;
        const bool silent = (t->flags & HVTRACK_F_GROUPMUTE) || (anySolo && !(t->flags & kSoloed));
        if (silent)
            InterlockedOr(reinterpret_cast<volatile LONG*>(&t->flags), static_cast<LONG>(HVTRACK_F_SILENT));
        else
            InterlockedAnd(reinterpret_cast<volatile LONG*>(&t->flags), ~static_cast<LONG>(HVTRACK_F_SILENT));
    }
}

HRESULT Project_ToggleTrackMute(HVPROJECT* project, HVTRACK* track, int exclusive) {
    if (!project || !track) return E_INVALIDARG;
    const bool on = exclusive ? true : !Track_IsMuted(track);
    if (exclusive) {
        const int n = Project_GetTrackCount(project);
        for (int i = 0; i < n; ++i) {
            HVTRACK* t = Project_GetTrack(project, i);
            if (t && t != track && t->mediaType == track->mediaType && Track_IsMuted(t)) trackmutesolo::SetMuted(t, false);
        }
    }
    trackmutesolo::SetMuted(track, on);
    Project_SetDirty(project, HVDIRTY_MUTESOLO);
    return S_OK;
}

HRESULT Project_ToggleTrackSolo(HVPROJECT* project, HVTRACK* track, int exclusive) {
    if (!project || !track) return E_INVALIDARG;
    const bool on = exclusive ? true : !(track->flags & HVTRACK_F_SOLO);
    if (exclusive) {
        const int n = Project_GetTrackCount(project);
        for (int i = 0; i < n; ++i) {
            HVTRACK* t = Project_GetTrack(project, i);
            if (t && t != track && t->mediaType == track->mediaType) Track_SetStateFlags(t, 0, HVTRACK_F_SOLO);
        }
    }
    Track_SetStateFlags(track, on ? HVTRACK_F_SOLO : 0, HVTRACK_F_SOLO);
    Project_UpdateSoloSilence(project);
    Project_SetDirty(project, HVDIRTY_MUTESOLO);
    return S_OK;
}

HRESULT Project_SetTrackPhaseInvert(HVPROJECT* project, HVTRACK* track, int invert) {
    if (!project || !track) return E_INVALIDARG;
    if (track->mediaType != 2) return E_INVALIDARG;
    ProjectLockHold hold(project, 1);
    if (invert)
        track->optionWord |= 1u;
    else
        track->optionWord &= ~1u;
    Project_SetDirty(project, HVDIRTY_AUDIO | HVDIRTY_TRACKHEADERS);
    return S_OK;
}
