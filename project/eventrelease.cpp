#include "hvcore/hvmem.h"
#include "media/mpool/metadata.h"
#include "project/eventio.h"
#include "project/eventprops.h"
#include "project/events.h"
#include "project/objectio.h"
#include "project/persist/memory_stream.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/recordservices.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/trackstream_hooks.h"
#include "shell/services/appflags.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

int64_t EndOf(const HVEVENT* e) {
    return e->start + e->length;
}

// Parses "$track$event" (both 1-based): false when the text is not of that form.
bool ParsePositions(const wchar_t* text, long* track, long* event) {
    if (text[0] != L'$') return false;
    wchar_t part[40];
    wcsncpy(part, text + 1, 39);
    part[39] = 0;
    wchar_t* second = wcschr(part, L'$');
    if (!second) return false;
    *second++ = 0;
    wchar_t* end = nullptr;
    *track = wcstol(part, &end, 10);
    if (end == part) return false;
    *event = wcstol(second, &end, 10);
    return end != second;
}

} // namespace

int Event_ReleaseContents(HVPROJECT* project, HVTRACK* track, HVEVENT* event) {
    if (!event) return 0;
    ProjectLockHold hold(project, 1);
    bool tearDown = (HvApp_GetFlags() & (HVAPPF_UNDORUN | HVAPPF_UNDOROLLBACK)) != 0;
    if (event->groupCount > 0) {
        if (tearDown)
            event->groupCount = 0;
        else
            Project_RemoveEventFromGroups(project, event, 1);
    }
    Event_UnlinkSync(project, event, tearDown ? 1 : 0);
    if (event->extent && event->extent->callback) event->extent->callback(event);
    if (event->mediaType == 3) event->video.keptReader = nullptr;

    HvEnvelopeSet_RemoveAll(&event->envelopes);
    // Every take goes, last first: those of the list, then an active take kept outside it.
    while (event->takes && event->takes->nItems > 0) {
        int before = event->takes->nItems;
        Project_DeleteTake(project, event, reinterpret_cast<HVTAKE**>(event->takes->pItems)[before - 1]);
        if (event->takes && event->takes->nItems == before) break;
    }
    if (event->activeTake) Project_DeleteTake(project, event, event->activeTake);
    if (event->takes) {
        HvList_Destroy(event->takes);
        HvMem_Free(event->takes);
        event->takes = nullptr;
    }
    Metadata_Destroy(event->metadata);
    event->metadata = nullptr;
    if (event->mediaType == 2) {
        TrackStreamSuspension hold(track && track->engineReady ? track : nullptr);
        RecordGraph_Replace(&event->audio.fxGraph, nullptr);
    } else if (event->mediaType == 3) {
        // The chains, motion and pan/crop data go back to the owners that made them.
        for (void*& chain : event->video.fxChains) RecordObjects_ReleaseChain(&chain);
        RecordObjects_ReleaseMotion(&event->video.motion);
        RecordObjects_ReleasePanCrop(&event->video.panCrop);
        HvEnvelopeSet_RemoveAll(&event->video.transitionIn);
        HvEnvelopeSet_RemoveAll(&event->video.transitionOut);
    }
    if (event->tag == HVEVENT_KIND) Event_SetName(project, track, event, nullptr);
    return 0;
}

HRESULT Event_Duplicate(HVEVENT* source, HVEVENT** outEvent, HVTRACK* targetTrack, int64_t start) {
    if (outEvent) *outEvent = nullptr;
    if (!source || !targetTrack) return E_POINTER;
    if (source->mediaType != targetTrack->mediaType) return E_FAIL;
    HVPROJECT* project = Event_GetProject(source);
    if (!project) project = targetTrack->project;
    ProjectLockHold hold(project, 1);
    // The whole event goes through its deep record, so the copy carries everything the record keeps.
    auto* stream = new IHvMemoryBufferStream();
    if (!stream) return E_OUTOFMEMORY;
    HRESULT hr = Event_Write(source, stream, 1);
    HVEVENT* copy = nullptr;
    if (SUCCEEDED(hr)) {
        LARGE_INTEGER zero{};
        hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    if (SUCCEEDED(hr)) hr = Event_Read(stream, 1, project, targetTrack, -1, &copy, nullptr);
    stream->Release();
    if (!copy) return FAILED(hr) ? hr : E_FAIL;
    copy->id = Project_NewEventId(project, copy->mediaType);
    copy->groupCount = 0;
    copy->changeCount = 1;
    // The links name the source's partners, which do not know the copy.
    IdList_Free(&copy->syncLinks);
    copy->syncLinkMaster = 0;
    Event_SetStart(project, copy, start, nullptr, 0);
    if (outEvent) *outEvent = copy;
    return hr;
}

HVEVENT* Project_FindEventByName(HVPROJECT* project, const wchar_t* text) {
    if (!project || !text) return nullptr;
    long trackPos = 0, eventPos = 0;
    if (text[0] == L'$') {
        if (!ParsePositions(text, &trackPos, &eventPos)) return nullptr;
        HVTRACK* track = Project_GetTrack(project, static_cast<int>(trackPos) - 1);
        return track ? Track_GetEvent(track, static_cast<int>(eventPos) - 1) : nullptr;
    }
    for (int t = 0; t < Project_GetTrackCount(project); ++t) {
        HVTRACK* track = Project_GetTrack(project, t);
        for (int i = 0; i < Track_GetEventCount(track); ++i) {
            HVEVENT* event = Track_GetEvent(track, i);
            if (event->name && lstrcmpiW(event->name, text) == 0) return event;
        }
    }
    return nullptr;
}

HVEVENT* Event_FindPrevious(HVEVENT* event) {
    if (!event || !event->track) return nullptr;
    HVTRACK* track = event->track;
    HVEVENT* best = nullptr;
    int64_t ownEnd = EndOf(event);
    for (int i = 0; i < track->events->nItems; ++i) {
        HVEVENT* other = Track_EventArray(track)[i];
        if (other == event) break;
        int64_t end = EndOf(other);
        if (end > 0 && end < ownEnd && (!best || end > EndOf(best))) best = other;
    }
    return best;
}

HVEVENT* Event_FindNext(HVEVENT* event) {
    if (!event || !event->track) return nullptr;
    HVTRACK* track = event->track;
    bool after = false;
    for (int i = 0; i < track->events->nItems; ++i) {
        HVEVENT* other = Track_EventArray(track)[i];
        if (other == event) {
            after = true;
            continue;
        }
        if (after && Event_FindPrevious(other) == event) return other;
    }
    return nullptr;
}

void EventList_SortByTrack(tHVLIST* list, int ascending) {
    if (!list) return;
    auto compare = [](void* context, const void* a, const void* b) -> int {
        const HVEVENT* x = *static_cast<HVEVENT* const*>(a);
        const HVEVENT* y = *static_cast<HVEVENT* const*>(b);
        int tx = x->track ? x->track->index : -1, ty = y->track ? y->track->index : -1;
        int r = tx != ty ? (tx < ty ? -1 : 1) : (x->start < y->start ? -1 : x->start > y->start ? 1 : 0);
        return *static_cast<int*>(context) ? r : -r;
    };
    HvList_Sort(list, compare, &ascending);
}

HVEVENT* Track_GetEventAtTime(HVTRACK* track, int64_t time) {
    if (!track || !track->segments || track->segments->nItems == 0) return nullptr;
    int at =
        HvList_FindSortedInsertIndexRange(track->segments, &time, 0, -1, Project_CompareTimeToItem, nullptr);
    int index = at > 0 ? at - 1 : 0;
    auto* segment = static_cast<const HVTRACKSEGMENT*>(HvList_GetItem(track->segments, index));
    return segment ? segment->event : nullptr;
}
