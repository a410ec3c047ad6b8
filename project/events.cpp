#include "project/events.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvname.h"
#include "media/mpool/metadata.h"
#include "project/eventprops.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/track.h"

#include <algorithm>
#include <cwchar>

namespace {

int Clamp1(int64_t d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// The event's position in its track's list: a binary search over the sorted list, then the items that
// compare equal; a list left unsorted by a caller that re-sorts later falls back to a scan.
int FindIndex(const HVTRACK* track, const HVEVENT* event) {
    if (!track || !track->events) return -1;
    int at = HvList_FindSortedItemRange(track->events, &event, 0, -1, Event_Compare, nullptr);
    if (at >= 0)
        for (int i = at; i < track->events->nItems && Event_Compare(nullptr, &event, &Track_EventArray(track)[i]) == 0;
             ++i)
            if (Track_EventArray(track)[i] == event) return i;
    for (int i = 0; i < track->events->nItems; ++i)
        if (Track_EventArray(track)[i] == event) return i;
    return -1;
}

int InsertIndexFor(const HVTRACK* track, int64_t start, int64_t length) {
    HVEVENT key{};
    key.start = start;
    key.length = length;
    const HVEVENT* keyPtr = &key;
    int at = HvList_FindSortedInsertIndexRange(track->events, &keyPtr, 0, -1, Event_Compare, nullptr);
    return at < 0 ? track->events->nItems : at;
}

} // namespace

int Track_GetEventCount(const HVTRACK* track) {
    return track && track->events ? track->events->nItems : 0;
}

HVEVENT* Track_GetEvent(const HVTRACK* track, int index) {
    if (index < 0 || index >= Track_GetEventCount(track)) return nullptr;
    return Track_EventArray(track)[index];
}

HVPROJECT* Event_GetProject(const HVEVENT* event) {
    return event && event->track ? event->track->project : nullptr;
}

void Event_BumpChangeCount(HVEVENT* event) {
    int32_t n = event->changeCount;
    event->changeCount = n < INT32_MAX && n + 1 > 1 ? n + 1 : 1;
}

void Event_SetDirty(HVEVENT* event, uint32_t bits) {
    if (!Event_IsDetached(event)) Project_SetDirty(Event_GetProject(event), bits);
}

void Event_ApplyVideoRule(HVEVENT* event) {
    if (Event_IsDetached(event)) return;
    if ((event->flags & HVEVENT_F_COMPOSITED) || (event->track && (event->track->flags & 0x200)))
        Project_SetDirty(Event_GetProject(event), HVDIRTY_VIDEOCONTENT);
}

void Event_MarkTrack(HVEVENT* event) {
    if (Event_IsDetached(event) || !event->track) return;
    event->track->flags |= HVTRACK_F_NEEDSUPDATE;
    Project_SetDirty(event->track->project, HVDIRTY_TRACKCONTENT);
}

int64_t Project_NewEventId(HVPROJECT* project, int mediaType) {
    ProjectLockHold hold(project, 1);
    return ++project->nextEventId | (int64_t(mediaType) << 60);
}

int Event_Compare(void*, const void* a, const void* b) {
    const HVEVENT* x = *static_cast<HVEVENT* const*>(a);
    const HVEVENT* y = *static_cast<HVEVENT* const*>(b);
    if (x->start != y->start) return x->start < y->start ? -1 : 1;
    return Clamp1(y->length - x->length);
}

int EventTime_Compare(void*, const void* time, const void* event) {
    int64_t t = *static_cast<const int64_t*>(time);
    int64_t s = (*static_cast<HVEVENT* const*>(event))->start;
    return t < s ? -1 : t > s ? 1 : 0;
}

int Track_FindTimeInsertIndex(HVTRACK* track, int64_t time) {
    if (!track || !track->events) return -1;
    return HvList_FindSortedInsertIndexRange(track->events, &time, 0, -1, EventTime_Compare, nullptr);
}

uint32_t Event_GetDefaultFlags(int mediaType) {
    uint32_t flags = 0x30000000u;
    if (mediaType >= 2 && mediaType <= 4) flags |= HVEVENT_F_QUICKFADES;
    if (AppPrefs_Get()->defaultLoop) flags |= HVEVENT_F_LOOP;
    return flags;
}

HRESULT Event_Init(HVEVENT* event, HVPROJECT* project, HVTRACK* track, int mediaType, int64_t start,
                   const wchar_t* name) {
    if (!event || !track) return E_POINTER;
    ProjectLockHold hold(project, 1);
    if (mediaType != track->mediaType) return E_FAIL;
    event->tag = HVEVENT_KIND;
    event->mediaType = mediaType;
    event->start = start;
    event->track = track;
    event->playbackRate = 1.0;
    event->persistedWord = -1;
    event->flags = Event_GetDefaultFlags(mediaType);
    event->flags2 = 0;
    event->id = Project_NewEventId(project, mediaType);
    event->changeCount = 1;
    FadeRecord_InitDefaults(&event->fades, mediaType);
    HvEnvelopeSet_Init(&event->envelopes, event);
    event->envelopes.ownerStart = start;
    event->metadata = Metadata_Create();
    if (!event->metadata) return E_OUTOFMEMORY;
    switch (mediaType) {
        case 2:
            event->partTag = 38;
            EventAudioPart_InitDefaults(&event->audio);
            break;
        case 3:
            event->partTag = 39;
            EventVideoPart_InitDefaults(&event->video, event);
            event->flags &= ~HVEVENT_F_COMPOSITED;
            break;
        default:
            event->partTag = mediaType == 4 ? 40 : 41;
            break;
    }
    event->extent = &event->ownExtent;
    HRESULT hr = Event_SetName(project, track, event, name);
    track->flags |= HVTRACK_F_NEEDSUPDATE;
    Project_SetDirty(project, HVDIRTY_TRACKCONTENT);
    return hr;
}

HRESULT Project_InsertNewEvent(HVEVENT** outEvent, HVPROJECT* project, HVTRACK* track, int mediaType,
                               int64_t start, const wchar_t* name, int64_t length) {
    if (!track || !track->events) return E_POINTER;
    ProjectLockHold hold(project, 1);
    if (mediaType != track->mediaType) return E_FAIL;
    int at = InsertIndexFor(track, start, length);
    auto* event = static_cast<HVEVENT*>(HvMem_AllocZ(sizeof(HVEVENT)));
    if (!event) return E_OUTOFMEMORY;
    HRESULT hr = HvList_InsertList(track->events, at, &event, 1);
    if (FAILED(hr)) {
        HvMem_Free(event);
        return hr;
    }
    hr = Event_Init(event, project, track, mediaType, start, name);
    if (FAILED(hr)) {
        // A half-made event is not left in the list.
        Event_ReleaseContents(project, track, event);
        HvList_DeleteList(track->events, at, 1, 0);
        HvMem_Free(event);
        return hr;
    }
    if (outEvent) *outEvent = event;
    Project_SetDirty(project, HVDIRTY_EVENTLIST);
    Event_ApplyVideoRule(event);
    return hr;
}

HRESULT Project_AddEventToTrack(HVEVENT** outEvent, HVPROJECT* project, HVTRACK* track, int64_t start,
                                int64_t length) {
    if (!track) return E_POINTER;
    ProjectLockHold hold(project, 1);
    if (length <= 0) length = Project_GetDefaultLengthFrames(project);
    // The event is placed by the length it will have, so that equal starts stay longer-first.
    HVEVENT* event = nullptr;
    HRESULT hr = Project_InsertNewEvent(&event, project, track, track->mediaType, start, nullptr, length);
    if (FAILED(hr)) return hr;
    event->length = length;
    event->envelopes.ownerLength = length;
    track->flags |= HVTRACK_F_NEEDSUPDATE;
    Project_SetDirty(project, HVDIRTY_TRACKCONTENT | HVDIRTY_EVENTCONTENT);
    if (outEvent) *outEvent = event;
    return hr;
}

int Event_SetStart(HVPROJECT* project, HVEVENT* event, int64_t newStart, int* outIndex, int keepPosition) {
    ProjectLockHold hold(project, 1);
    if (newStart == event->start) {
        if (outIndex) *outIndex = -1;
        return 1;
    }
    HVTRACK* track = event->track;
    if (!keepPosition && track && track->events) {
        int cur = FindIndex(track, event);
        int dst = InsertIndexFor(track, newStart, event->length);
        if (cur >= 0) {
            if (dst > cur) --dst;
            if (dst != cur) {
                HvList_MoveRange(track->events, cur, 1, dst);
                Event_SetDirty(event, HVDIRTY_EVENTORDER);
            }
        }
        if (outIndex) *outIndex = dst;
    }
    event->start = newStart;
    event->envelopes.ownerStart = newStart;
    Event_BumpChangeCount(event);
    if (!Event_IsDetached(event)) {
        Event_MarkTrack(event);
        Project_SetDirty(project, HVDIRTY_EVENTPOSITION);
        Event_ApplyVideoRule(event);
    }
    return 0;
}

int Event_SetStartAndLength(HVEVENT* event, int64_t* inoutStart, int64_t* inoutLength, uint32_t takeFlags,
                            int* outIndex, int keepPosition, int snapshot) {
    if (!event) return 0;
    HVPROJECT* project = Event_GetProject(event);
    if (project) Project_Lock(project, 1);
    if (snapshot && event->extent) {
        event->extent->previousStart = event->start;
        event->extent->previousLength = event->length;
    }
    int result = 0;
    int64_t delta = 0, lengthDelta = 0;
    if (inoutStart) {
        int64_t oldStart = event->start;
        if (project) {
            result = Event_SetStart(project, event, *inoutStart, outIndex, keepPosition);
        } else {
            result = *inoutStart == oldStart ? 1 : 0;
            event->start = *inoutStart;
            event->envelopes.ownerStart = *inoutStart;
        }
        if (result == 0) {
            *inoutStart = event->start;
            delta = event->start - oldStart;
            if (event->anchorOffset > 0) event->anchorOffset -= delta;
        }
    } else if (outIndex) {
        *outIndex = -1;
    }
    if (inoutLength) {
        int64_t newLength = std::max<int64_t>(*inoutLength, 1);
        if (newLength != event->length) {
            lengthDelta = newLength - event->length;
            event->length = newLength;
            event->envelopes.ownerLength = newLength;
            *inoutLength = newLength;
        }
    }
    // The start was placed by the old length; a new length can break the longer-first order of equal starts.
    if (lengthDelta != 0 && !keepPosition && project) {
        int at = Track_ResortEvent(event);
        if (at >= 0 && outIndex) *outIndex = at;
    }
    event->anchorOffset = std::clamp<int64_t>(event->anchorOffset, 0, event->length);
    event->fades.fadeInLength = std::clamp<int64_t>(event->fades.fadeInLength, 0, event->length);
    event->fades.fadeOutLength =
        std::clamp<int64_t>(event->fades.fadeOutLength, 0, event->length - event->fades.fadeInLength);
    if (takeFlags) {
        if (snapshot && event->takes) {
            for (int i = 0; i < event->takes->nItems; ++i)
                Take_ShiftRange(project, event, reinterpret_cast<HVTAKE**>(event->takes->pItems)[i], delta,
                                lengthDelta, takeFlags);
        } else if (event->activeTake) {
            Take_ShiftRange(project, event, event->activeTake, delta, lengthDelta, takeFlags);
        }
    }
    if (delta != 0 || lengthDelta != 0) {
        event->fades.fadeFlags = (event->fades.fadeFlags & ~(HVFADE_F_STARTMOVED | HVFADE_F_ENDMOVED)) |
                                 (delta != 0 ? HVFADE_F_STARTMOVED : 0) |
                                 (delta + lengthDelta != 0 ? HVFADE_F_ENDMOVED : 0);
        if (project) {
            Event_BumpChangeCount(event);
            if (!Event_IsDetached(event)) {
                Project_SetDirty(project, HVDIRTY_EVENTPOSITION);
                Event_MarkTrack(event);
                Event_ApplyVideoRule(event);
            }
        }
    }
    if (project) Project_Unlock(project, 1);
    return result;
}

HRESULT Event_MoveToTrack(HVPROJECT* project, HVTRACK* newTrack, HVEVENT* event, int64_t start,
                          int listFlag) {
    if (!event || !newTrack || !newTrack->events) return E_POINTER;
    if (event->track == newTrack) return 1;
    if (event->mediaType != newTrack->mediaType) return E_FAIL;
    ProjectLockHold hold(project, 1);
    HRESULT hr = S_OK;
    if (event->track) {
        event->track->flags |= HVTRACK_F_NEEDSUPDATE;
        Project_SetDirty(project, HVDIRTY_TRACKCONTENT);
        hr = Track_RemoveEvent(project, event, listFlag);
        if (FAILED(hr)) return hr;
    }
    event->start = std::max<int64_t>(start, 0);
    event->envelopes.ownerStart = event->start;
    const HVEVENT* key = event;
    int at = HvList_FindSortedInsertIndexRange(newTrack->events, &key, 0, -1, Event_Compare, nullptr);
    if (at < 0) {
        hr = E_FAIL;
    } else {
        hr = HvList_InsertList(newTrack->events, at, &event, 1);
        if (SUCCEEDED(hr)) {
            event->track = newTrack;
            newTrack->flags |= HVTRACK_F_NEEDSUPDATE;
            Project_SetDirty(project, HVDIRTY_TRACKCONTENT);
        }
    }
    Project_SetDirty(project, HVDIRTY_EVENTORDER | HVDIRTY_EVENTPOSITION);
    if (event->flags & HVEVENT_F_COMPOSITED) Project_SetDirty(project, HVDIRTY_VIDEOCONTENT);
    return hr;
}

HRESULT Track_RemoveEvent(HVPROJECT* project, HVEVENT* event, int listFlag) {
    if (!event) return E_POINTER;
    if (!event->track) return 1;
    ProjectLockHold hold(project, 1);
    HVTRACK* track = event->track;
    HRESULT hr = E_FAIL;
    int at = FindIndex(track, event);
    if (at >= 0) {
        track->flags |= HVTRACK_F_NEEDSUPDATE;
        Project_SetDirty(project, HVDIRTY_TRACKCONTENT);
        hr = HvList_DeleteList(track->events, at, 1, listFlag);
        if (SUCCEEDED(hr)) event->track = nullptr;
    }
    Project_SetDirty(project, HVDIRTY_EVENTLIST);
    return hr;
}

int Event_GetIndexInTrack(HVPROJECT* project, HVEVENT* event) {
    ProjectLockHold hold(project, 0);
    return event ? FindIndex(event->track, event) : -1;
}

int Track_ResortEvent(HVEVENT* event) {
    HVTRACK* track = event ? event->track : nullptr;
    if (!track || !track->events) return -1;
    int cur = FindIndex(track, event);
    if (cur < 0) return -1;
    // Every other event is in order, so the event only walks past its out-of-order neighbours: after a length
    // change these are the few events that start with it.
    HVEVENT** items = Track_EventArray(track);
    int n = track->events->nItems;
    int dst = cur;
    while (dst > 0 && Event_Compare(nullptr, &items[dst - 1], &event) > 0) --dst;
    if (dst == cur)
        while (dst + 1 < n && Event_Compare(nullptr, &event, &items[dst + 1]) > 0) ++dst;
    if (dst == cur) return -1;
    HvList_MoveRange(track->events, cur, 1, dst);
    Event_SetDirty(event, HVDIRTY_EVENTORDER);
    return dst;
}

void Track_SortEvents(HVTRACK* track) {
    if (!track || !track->events) return;
    HvList_HeapSort(track->events, Event_Compare, nullptr);
    Project_SetDirty(track->project, HVDIRTY_EVENTORDER);
}

int Track_ShiftEventTail(HVPROJECT* project, HVTRACK* track, int fromIndex, int64_t delta) {
    if (!track || !track->events) return 1;
    ProjectLockHold hold(project, 1);
    bool skipped = false, moved = false;
    for (int i = std::max(fromIndex, 0); i < track->events->nItems; ++i) {
        HVEVENT* event = Track_EventArray(track)[i];
        if (event->flags & HVEVENT_F_LOCK) {
            skipped = true;
            continue;
        }
        event->start = std::max<int64_t>(event->start + delta, 0);
        Event_BumpChangeCount(event);
        track->flags |= HVTRACK_F_NEEDSUPDATE;
        Project_SetDirty(project, HVDIRTY_TRACKCONTENT | HVDIRTY_EVENTPOSITION);
        Event_ApplyVideoRule(event);
        moved = true;
    }
    if (skipped || (moved && delta < 0)) {
        HvList_HeapSort(track->events, Event_Compare, nullptr);
        Project_SetDirty(project, HVDIRTY_EVENTORDER);
    }
    return moved ? 0 : 1;
}

int Track_FindEventInRange(HVTRACK* track, int fromIndex, int64_t position, int64_t length,
                           HVTIMERANGE* outRange) {
    if (!track || !track->events) return -1;
    if (length < 0) length = track->end - position;
    if (length <= 0 || fromIndex < 0 || fromIndex >= track->events->nItems) return -1;
    int64_t rangeEnd = position + length;
    for (int i = fromIndex; i < track->events->nItems; ++i) {
        const HVEVENT* e = Track_EventArray(track)[i];
        if (e->start >= rangeEnd) return -1;
        HVTIMERANGE overlap{};
        bool hit;
        if (e->length > 0) {
            if (e->start > position)
                overlap = {e->start, std::min(rangeEnd - e->start, e->length)};
            else
                overlap = {position, std::min(e->start + e->length - position, length)};
            hit = overlap.length > 0;
        } else {
            overlap = {e->start, 0};
            hit = e->start >= position && e->start <= rangeEnd - 1;
        }
        if (hit) {
            if (outRange) *outRange = overlap;
            return i;
        }
    }
    return -1;
}

int64_t Track_GetEndTime(HVPROJECT* project, HVTRACK* track) {
    ProjectLockHold hold(project, 0);
    int64_t end = 0;
    for (int i = 0; i < Track_GetEventCount(track); ++i) {
        const HVEVENT* e = Track_EventArray(track)[i];
        if (e->length != HVEVENT_UNBOUNDED_LENGTH) end = std::max(end, e->start + e->length);
    }
    return end;
}

HRESULT Event_SetName(HVPROJECT* project, HVTRACK*, HVEVENT* event, const wchar_t* text) {
    if (!event) return E_POINTER;
    ProjectLockHold hold(project, 1);
    HvMem_Free(event->name);
    event->name = nullptr;
    wchar_t buffer[HVEVENT_NAME_ROOM];
    if (const wchar_t* clean = HvPrepareName(text, buffer, HVEVENT_NAME_ROOM)) {
        size_t n = wcslen(clean);
        event->name = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
        if (!event->name) return E_OUTOFMEMORY;
        wmemcpy(event->name, clean, n + 1);
    }
    if (!Event_IsDetached(event)) {
        Project_SetDirty(project, HVDIRTY_EVENTCONTENT);
        Event_ApplyVideoRule(event);
    }
    return S_OK;
}

int Event_SetFlags(HVEVENT* event, uint32_t mask, int on) {
    int result = Event_ApplyFlags(event, on ? mask : 0, mask);
    if (!(mask & (HVEVENT_F_LOCK | HVEVENT_F_POSITIONLOCK))) Event_BumpChangeCount(event);
    return result;
}

int Event_ApplyFlags(HVEVENT* event, uint32_t value, uint32_t mask) {
    if (!event || ((event->flags ^ value) & mask) == 0) return 1;
    HVPROJECT* project = Event_GetProject(event);
    ProjectLockHold hold(project, 1);
    uint32_t old = event->flags;
    event->flags = (event->flags & ~mask) | (value & mask);
    Event_SetDirty(event, HVDIRTY_EVENTPROPS);
    if (!(old & HVEVENT_F_LOOP) && (event->flags & HVEVENT_F_LOOP)) {
        for (int i = Event_GetTakeCount(event) - 1; i >= 0; --i) {
            HVTAKE* take = Event_GetTake(event, i);
            if (!take) continue;
            int64_t mediaLength = std::max<int64_t>(1, Take_GetMediaLength(take));
            int64_t offset = take->offset % mediaLength;
            if (offset < 0) offset += mediaLength;
            take->offset = offset;
            take->length = mediaLength - offset;
        }
    }
    if ((old ^ event->flags) & (HVEVENT_F_STATE | HVEVENT_F_MUTE | HVEVENT_F_LOOP)) Event_MarkTrack(event);
    Event_ApplyVideoRule(event);
    return 0;
}

HRESULT Project_DeleteEventAt(HVPROJECT* project, HVTRACK* track, int index, int listFlag, int runPass) {
    HVEVENT* event = Track_GetEvent(track, index);
    if (!event) return E_FAIL;
    ProjectLockHold hold(project, 1);
    HRESULT hr = Event_ReleaseContents(project, track, event);
    HvList_DeleteList(track->events, index, 1, listFlag);
    HvMem_Free(event);
    track->flags |= HVTRACK_F_NEEDSUPDATE;
    Project_SetDirty(project, HVDIRTY_TRACKCONTENT);
    if (runPass) Track_UpdateSegments(track, 0, 0);
    Project_SetDirty(project, HVDIRTY_EVENTLIST);
    return hr;
}

HRESULT Project_DeleteEvent(HVPROJECT* project, HVEVENT* event, int listFlag) {
    if (!event || !event->track) return E_FAIL;
    ProjectLockHold hold(project, 1);
    int at = FindIndex(event->track, event);
    if (at < 0) return E_FAIL;
    return Project_DeleteEventAt(project, event->track, at, listFlag, 1);
}
