#include "timeline/edit/ripple.h"

#include "dialogs/appprefs.h"
#include "project/event.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/track.h"

#include <algorithm>

namespace {

bool ListHasId(const tHVLIST* list, int64_t id) {
    if (!list) return false;
    for (int i = 0; i < list->nItems; ++i)
        if (*static_cast<const int64_t*>(HvList_GetItem(list, i)) == id) return true;
    return false;
}

bool ListHasTrack(const tHVLIST* list, int32_t id) {
    if (!list) return false;
    for (int i = 0; i < list->nItems; ++i)
        if (*static_cast<const int32_t*>(HvList_GetItem(list, i)) == id) return true;
    return false;
}

void Empty(tHVLIST* list) {
    if (list && list->nItems) HvList_DeleteList(list, 0, list->nItems, 0);
}

} // namespace

void Project_SetPendingRipple(HVPROJECT* project, HVTRACK* track, int64_t point, int64_t end, int64_t delta, int type,
                              int flags, int pending, int64_t cursor) {
    if (!project) return;
    HVPENDINGRIPPLE& r = project->pendingRipple;
    if (!r.rippleTracks) PendingRipple_Init(&r);
    Empty(r.rippleTracks);
    Empty(r.movedEvents);
    Empty(r.extraEvents);
    r.point = point;
    r.end = end;
    r.delta = delta;
    r.cursorTime = cursor;
    r.rippleType = type;
    r.rippleFlags = static_cast<uint32_t>(flags) | (pending ? 0x80000000u : 0);
    if (track && r.rippleTracks) HvList_InsertList(r.rippleTracks, -1, &track->id, 1);
}

void Project_SetPendingRippleDelta(HVPROJECT* project, int64_t point, int64_t delta) {
    if (!project) return;
    HVPENDINGRIPPLE& r = project->pendingRipple;
    if (point != -1) r.point = point;
    r.delta = delta;
}

void Project_AddRippleEvent(HVPROJECT* project, HVEVENT* event) {
    if (project && event && project->pendingRipple.movedEvents)
        HvList_InsertList(project->pendingRipple.movedEvents, -1, &event->id, 1);
}

void Project_AddRippleTrack(HVPROJECT* project, HVTRACK* track) {
    if (project && track && project->pendingRipple.rippleTracks)
        HvList_InsertList(project->pendingRipple.rippleTracks, -1, &track->id, 1);
}

void Project_PostEditRippleIfPending(HVPROJECT* project) {
    if (!project) return;
    HVPENDINGRIPPLE& r = project->pendingRipple;
    const bool pending = r.rippleFlags & 0x80000000u;
    r.rippleFlags &= ~0x80000000u;
    if (!pending || !AppPrefs_Get()->autoRipple || r.delta == 0) return;
    Project_Lock(project, 1);
    const int tracks = Project_GetTrackCount(project);
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = Project_GetTrack(project, t);
        if (r.rippleType == 1 && !ListHasTrack(r.rippleTracks, track->id)) continue;
        for (int i = Track_GetEventCount(track) - 1; i >= 0; --i) {
            HVEVENT* e = Track_GetEvent(track, i);
            if (e->start < r.end || ListHasId(r.movedEvents, e->id) || (e->flags & HVEVENT_F_LOCK)) continue;
            Event_SetStart(project, e, std::max<int64_t>(0, e->start + r.delta), nullptr, 0);
        }
    }
    Project_Unlock(project, 1);
}
