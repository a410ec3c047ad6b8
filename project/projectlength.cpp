#include "audio/transport.h"
#include "dialogs/prefs/prefs.h"
#include "project/persist/marker.h"
#include "hvcore/hvtransport.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/track.h"
#include "timeline/trackview.h"

#include <algorithm>

namespace {

int64_t MarkerEnd(const tHVLIST* list) {
    return MarkerList_GetEnd(list);
}

} // namespace

HRESULT Project_UpdateLength(HVPROJECT* project, int all, int revalidatePrerenders) {
    if (!project) return E_POINTER;
    HRESULT result = 1;
    int64_t length = 0;
    {
        ProjectLockHold hold(project, 1);
        bool failed = false;
        for (int i = 0; i < Project_GetTrackCount(project); ++i) {
            HVTRACK* track = Project_GetTrack(project, i);
            if (!track) continue;
            if (!failed && (all || (track->flags & HVTRACK_F_NEEDSUPDATE))) {
                result = Track_UpdateSegments(track, 0, 0);
                if (FAILED(result)) failed = true;
                // Prerendered video of the track is revalidated by the prerender bookkeeping.
                (void)revalidatePrerenders;
            }
            length = std::max(length, track->end);
        }
        if (HVTRACK* bus = project->videoBus) {
            if (!failed && (all || (bus->flags & HVTRACK_F_NEEDSUPDATE))) {
                // The bus runs the last pass: its result is the one returned.
                result = Track_UpdateSegments(bus, 0, 0);
            }
            length = std::max(length, bus->end);
        }
        if (project->nestingDepth > 0) {
            length = std::max({length, MarkerEnd(project->markerList), MarkerEnd(project->cdMarkerList),
                               MarkerEnd(project->commandMarkerList)});
        } else if (CHvTrackView* view = TrackView_GetMain()) {
            length = std::max(length, TrackView_GetLastMarkerEdge(view));
        }
    }
    if (length != project->length) {
        if (!HvTransport_IsRecording()) {
            const tHVAPPPREFS* prefs = &g_AppPrefs;
            int64_t transport =
                std::max(prefs->minProjectDisplayLength, length + prefs->playPastEndOfProject);
            if (CHvTrackView* view = TrackView_GetMain()) transport = std::max(transport, view->timeExtent);
            Transport_SetLength(transport);
        }
        project->length = length;
        Project_SetDirty(project, HVDIRTY_LENGTH);
    }
    return result;
}
