#include "audio/transport.h"
#include "control/controlsurface.h"
#include "hvcore/hvmem.h"
#include "media/mpool/media.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "project/compositing.h"
#include "shell/services/appflags.h"
#include "shell/services/bgservice.h"
#include "timeline/trackview.h"
#include "windows/trimmer.h"

#include <vector>

namespace {

// Keeps the media of a deleted track's takes cached in the program-wide pool while the track waits.
void MoveTakeReferencesToGlobalPool(HVPROJECT* project, HVEVENT* event) {
    for (int i = 0; i < Event_GetTakeCount(event); ++i) {
        HVTAKE* take = Event_GetTake(event, i);
        if (!take || !take->media) continue;
        MediaPool_AddRefMedia(MediaPool_GetGlobal(), take->media, 0);
        MediaPool_ReleaseMedia(&project->mediaPool, take->media, 0, nullptr, 1);
    }
}

void LiftCompositeChildren(HVPROJECT* project, HVTRACK* track) {
    int at = track->index;
    if (at < 0 || Project_GetTrack(project, at) != track) return;
    std::vector<HVTRACK*> children;
    for (int i = at + 1; i < Project_GetTrackCount(project); ++i) {
        HVTRACK* next = Project_GetTrack(project, i);
        if (!next || next->mediaType != 3) continue;
        if (next->compositeLevel <= track->compositeLevel) break;
        children.push_back(next);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) --(*it)->compositeLevel;
}

} // namespace

HRESULT Project_DeleteTrack(HVPROJECT* project, HVTRACK* track, int listFlag) {
    if (!project || !track) return E_INVALIDARG;
    HRESULT hr = S_OK;
    {
        ProjectLockHold hold(project, 1);
        if (track->mediaType == 3) LiftCompositeChildren(project, track);
        int at = HvList_FindItemRange(project->trackList, &track, 0, -1);
        // Only a track of the list lets go of its events' groups, links and media references: a second
        // delete of the same track would otherwise take every reference twice.
        bool undoRun = (HvApp_GetFlags() & HVAPPF_UNDORUN) != 0;
        for (int i = 0; at >= 0 && i < Track_GetEventCount(track); ++i) {
            HVEVENT* event = Track_GetEvent(track, i);
            if (event->groupCount > 0) {
                if (undoRun)
                    event->groupCount = 0;
                else
                    Project_RemoveEventFromGroups(project, event, 1);
            }
            Event_UnlinkSync(project, event, 0);
            MoveTakeReferencesToGlobalPool(project, event);
        }
        if (at < 0) {
            hr = E_UNEXPECTED;
        } else {
            hr = HvList_DeleteList(project->trackList, at, 1, listFlag);
            if (SUCCEEDED(hr)) hr = HvList_InsertList(project->deletedTracks, -1, &track, 1);
            if (SUCCEEDED(hr)) {
                track->flags |= HVTRACK_F_DELETED;
                Project_SetDirty(project, HVDIRTY_TRACKLIST);
                Project_RenumberTracks(project);
                Project_SetDirty(project, HVDIRTY_TRACKORDER);
                Project_UpdateCompositingFlags(project);
            }
        }
    }
    if (SUCCEEDED(hr)) {
        uint32_t code = track->mediaType == 2 ? 1 : track->mediaType == 3 ? 64 : 8;
        ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_TRACKREMOVED, code, track, nullptr);
    }
    return hr;
}

HRESULT Project_FreeDeletedTracks(HVPROJECT* project) {
    if (!project || !project->deletedTracks) return S_OK;
    HRESULT result = S_OK;
    if (HvHostMixer_IsActive()) {
        {
            ProjectLockHold hold(project, 0);
            for (int i = project->deletedTracks->nItems - 1; i >= 0; --i) {
                HVTRACK* track = reinterpret_cast<HVTRACK**>(project->deletedTracks->pItems)[i];
                if (!(track->flags & HVTRACK_F_ARMED)) continue;
                if (FAILED(Track_SetRecordArm(project, track, 0))) break;
            }
        }
        result = Track_RefreshRecordInputs(project, TrackView_GetMain());
    }
    ProjectLockHold hold(project, 1);
    for (int i = project->deletedTracks->nItems - 1; i >= 0; --i) {
        HVTRACK* track = reinterpret_cast<HVTRACK**>(project->deletedTracks->pItems)[i];
        Track_Free(project, track);
        HvList_DeleteList(project->deletedTracks, i, 1, 0);
    }
    return result;
}

int Project_DeleteObjects(HVPROJECT* project, tHVLIST* list) {
    if (!project || !list) return 0;
    bool topLevel = project->nestingDepth == 0;
    if (topLevel) HvBgService_Pause();
    {
        ProjectLockHold hold(project, 1);
        for (int i = 0; i < list->nItems; ++i) {
            void* object = reinterpret_cast<void**>(list->pItems)[i];
            if (!object) continue;
            int kind = *static_cast<int32_t*>(object);
            if (kind == HVTRACK_KIND) {
                auto* track = static_cast<HVTRACK*>(object);
                if (!(track->flags & HVTRACK_F_NODELETE)) Project_DeleteTrack(project, track, 0);
            } else if (kind == HVEVENT_KIND) {
                auto* event = static_cast<HVEVENT*>(object);
                if (!(event->flags & HVEVENT_F_LOCK) && !(event->flags2 & HVEVENT_F2_NORIPPLE))
                    Project_DeleteEvent(project, event, 0);
            }
        }
    }
    if (topLevel) HvBgService_Resume();
    return 0;
}

int Project_ApplyFlagsToObjects(HVPROJECT* project, tHVLIST* list, uint32_t value, uint32_t mask) {
    if (!project || !list) return 0;
    ProjectLockHold hold(project, 1);
    for (int i = 0; i < list->nItems; ++i) {
        void* object = reinterpret_cast<void**>(list->pItems)[i];
        if (!object) continue;
        int kind = *static_cast<int32_t*>(object);
        if (kind == HVTRACK_KIND)
            Track_SetStateFlags(static_cast<HVTRACK*>(object), value, mask);
        else if (kind == HVEVENT_KIND)
            Event_ApplyFlags(static_cast<HVEVENT*>(object), value, mask);
    }
    return 0;
}

void Track_CloseOfflineVideoReaders(HVTRACK* track) {
    if (!track) return;
    for (int i = 0; i < Track_GetEventCount(track); ++i) {
        HVEVENT* event = Track_GetEvent(track, i);
        HVTAKE* take = event->activeTake;
        if (event->mediaType == 3 && take && take->media && (take->media->flags & MEDIAF_STREAMS_CHANGED))
            event->video.keptReader = nullptr;
    }
    track->flags |= HVTRACK_F_NEEDSUPDATE;
    Project_SetDirty(track->project, HVDIRTY_TRACKCONTENT);
}
