#include "hvcore/hvmem.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "shell/services/appflags.h"

namespace {

using EventGroupItem = HVEVENTGROUP;
static_assert(sizeof(EventGroupItem) == 16, "event group items are 16 bytes");

// Numbers of groups, program-wide; touched only under some project's exclusive lock.
int32_t g_groupNumber = 0;

void RemoveId(tHVLIST* list, int64_t id) {
    if (!list) return;
    for (int at; (at = HvList_FindItemRange(list, &id, 0, -1)) >= 0;) HvList_DeleteList(list, at, 1, 0);
}

bool TearingDown() {
    return (HvApp_GetFlags() & (HVAPPF_UNDORUN | HVAPPF_UNDOROLLBACK)) != 0;
}

} // namespace

HVEVENT* Project_FindEventById(HVPROJECT* project, int64_t id) {
    if (!project || id == 0) return nullptr;
    int type = static_cast<int>((static_cast<uint64_t>(id) >> 60) & 0xF);
    for (int t = 0; t < Project_GetTrackCount(project); ++t) {
        HVTRACK* track = Project_GetTrack(project, t);
        if (!track || track->mediaType != type) continue;
        for (int i = 0; i < Track_GetEventCount(track); ++i)
            if (Track_GetEvent(track, i)->id == id) return Track_GetEvent(track, i);
    }
    return nullptr;
}

void Project_RemoveEventFromGroups(HVPROJECT* project, HVEVENT* event, int deleteEmptied) {
    if (!project || !event) return;
    if (project->eventGroups) {
        for (int g = project->eventGroups->nItems - 1; g >= 0; --g) {
            auto* group = reinterpret_cast<EventGroupItem*>(project->eventGroups->pItems) + g;
            if (!group->members || HvList_FindItemRange(group->members, &event->id, 0, -1) < 0) continue;
            RemoveId(group->members, event->id);
            if (deleteEmptied && group->members->nItems == 0) {
                HvList_Destroy(group->members);
                HvMem_Free(group->members);
                HvList_DeleteList(project->eventGroups, g, 1, 0);
            }
        }
    }
    event->groupCount = 0;
    Project_SetDirty(project, HVDIRTY_TRACKCONTENT);
}

void Event_UnlinkSync(HVPROJECT* project, HVEVENT* event, int tearDown) {
    if (!event) return;
    if (tearDown || TearingDown()) {
        if (event->syncLinks) {
            HvList_Destroy(event->syncLinks);
            HvMem_Free(event->syncLinks);
            event->syncLinks = nullptr;
        }
        event->syncLinkMaster = 0;
        return;
    }
    if (event->syncLinkMaster) {
        if (HVEVENT* master = Project_FindEventById(project, event->syncLinkMaster))
            RemoveId(master->syncLinks, event->id);
        event->syncLinkMaster = 0;
    }
    if (event->syncLinks) {
        for (int i = 0; i < event->syncLinks->nItems; ++i) {
            int64_t id = reinterpret_cast<int64_t*>(event->syncLinks->pItems)[i];
            if (HVEVENT* linked = Project_FindEventById(project, id))
                if (linked->syncLinkMaster == event->id) linked->syncLinkMaster = 0;
        }
        HvList_Destroy(event->syncLinks);
        HvMem_Free(event->syncLinks);
        event->syncLinks = nullptr;
    }
}

HRESULT Project_AppendEventGroup(HVPROJECT* project, tHVLIST* members, uint32_t groupFlags) {
    if (!project || !project->eventGroups) return E_POINTER;
    ProjectLockHold hold(project, 1);
    auto* group = static_cast<HVEVENTGROUP*>(HvList_AllocItem(project->eventGroups));
    if (!group) return E_OUTOFMEMORY;
    group->members = members;
    group->groupFlags = groupFlags;
    group->number = ++g_groupNumber;
    return S_OK;
}
