#include "audio/automation.h"
#include "control/controlsurface.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvname.h"
#include "media/mpool/metadata.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/recordservices.h"
#include "project/segments.h"
#include "project/trackkeyframehost.h"
#include "project/tracklist.h"
#include "project/trackstream_hooks.h"
#include "shell/services/bgservice.h"
#include "timeline/trackview.h"

#include <cwchar>

namespace {

volatile LONG g_nextTrackId = 1;

bool IdInUse(HVPROJECT* project, int32_t id) {
    for (int i = 0; i < Project_GetTrackCount(project); ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        if (track && track->id == id) return true;
    }
    return false;
}

int32_t DrawTrackId(HVPROJECT* project) {
    for (;;) {
        int32_t id = InterlockedIncrement(&g_nextTrackId) - 1;
        if (id != 0 && !IdInUse(project, id)) return id;
    }
}

wchar_t* CopyText(const wchar_t* text) {
    if (!text) return nullptr;
    size_t n = wcslen(text);
    auto* copy = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
    if (copy) wmemcpy(copy, text, n + 1);
    return copy;
}

// Releases what a half-built or freed track owns besides its events.
void ReleaseParts(HVTRACK* track) {
    if (track->events) {
        HvList_Destroy(track->events);
        HvMem_Free(track->events);
        track->events = nullptr;
    }
    if (track->segments) {
        HvList_Destroy(track->segments);
        HvMem_Free(track->segments);
        track->segments = nullptr;
    }
    HvEnvelopeSet_RemoveAll(&track->envelopes);
    TrackKeyframeHost::Destroy(track->keyframeHost);
    track->keyframeHost = nullptr;
    CTrackAutomationInterface::Destroy(track->automation);
    track->automation = nullptr;
    Metadata_Destroy(track->metadata);
    track->metadata = nullptr;
    HvMem_Free(track->name);
    HvMem_Free(track->description);
    track->name = track->description = nullptr;
}

HRESULT Build(HVTRACK** out, HVPROJECT* project, int mediaType, tHVLIST* list) {
    auto* track = static_cast<HVTRACK*>(HvMem_AllocZ(sizeof(HVTRACK)));
    if (!track) return E_OUTOFMEMORY;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    track->tag = HVTRACK_KIND;
    HvEnvelopeSet_Init(&track->envelopes, track);
    track->project = project;
    track->mediaType = mediaType;
    track->height = mediaType == 3 ? prefs->defaultVideoTrackHeight : prefs->defaultAudioTrackHeight;
    track->changeCount = 1;
    track->rowRecord = &track->row;
    track->colorIndex = (list ? list->nItems : 0) % 255;
    track->flags = HVTRACK_F_NEEDSUPDATE;

    HRESULT hr = S_OK;
    track->automation = CTrackAutomationInterface::Create(track);
    if (!track->automation) hr = E_OUTOFMEMORY;
    else track->automation->SetEnvelopeSet(&track->envelopes);
    if (SUCCEEDED(hr)) {
        if (mediaType == 2 || mediaType == 3) {
            bool audio = mediaType == 2;
            if (audio ? prefs->aShowAutomationCtrls : prefs->vShowAutomationCtrls)
                track->flags |= HVTRACK_F_SHOWAUTOMATION;
            track->automation->SetWriteMode(audio ? prefs->aAutomationWriting : prefs->vAutomationWriting);
            track->automation->SetAdjustment(audio ? prefs->aAutomationAdjustment
                                                   : prefs->vAutomationAdjustment);
            track->automation->SetAutomationMode(audio ? prefs->aAutomationState : prefs->vAutomationState);
        }
        track->automation->SetKind(mediaType);
        track->metadata = Metadata_Create();
        if (!track->metadata) hr = E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) {
        track->events = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        hr = track->events ? HvList_CreateExZ(track->events, 8, 8, 64, 0x40000000, nullptr, 0, nullptr)
                           : E_OUTOFMEMORY;
        if (FAILED(hr)) {
            HvMem_Free(track->events);
            track->events = nullptr;
        }
    }
    if (SUCCEEDED(hr)) {
        track->id = DrawTrackId(project);
        if (mediaType == 2) {
            track->keyframeHost = TrackKeyframeHost::Create(track);
            if (!track->keyframeHost) hr = E_OUTOFMEMORY;
            // A new audio track is not rendered until it has been announced.
            InterlockedIncrement(&track->streamSuspendCount);
        }
    }
    if (FAILED(hr)) {
        ReleaseParts(track);
        HvMem_Free(track);
        return hr;
    }
    *out = track;
    return S_OK;
}

} // namespace

void Track_SetNextIdForTesting(int32_t next) {
    InterlockedExchange(&g_nextTrackId, next);
}

HRESULT Project_SetTrackName(HVPROJECT*, HVTRACK* track, const wchar_t* name) {
    if (!track) return E_INVALIDARG;
    wchar_t buffer[129];
    const wchar_t* clean = HvPrepareName(name, buffer, 129);
    wchar_t* copy = nullptr;
    if (clean && !(copy = CopyText(clean))) return E_OUTOFMEMORY;
    HvMem_Free(track->name);
    track->name = copy;
    Project_SetDirty(track->project, HVDIRTY_TRACKHEADERS);
    return S_OK;
}

HRESULT Project_SetTrackDescription(HVPROJECT*, HVTRACK* track, const wchar_t* description) {
    if (!track) return E_INVALIDARG;
    wchar_t* copy = nullptr;
    if (description && *description && !(copy = CopyText(description))) return E_OUTOFMEMORY;
    HvMem_Free(track->description);
    track->description = copy;
    Project_SetDirty(track->project, HVDIRTY_TRACKHEADERS);
    return S_OK;
}

HRESULT Track_Create(HVTRACK** outTrack, HVPROJECT* project, int mediaType, tHVLIST* list, int index,
                     const wchar_t* name, const wchar_t* description, int inheritGroup) {
    if (!outTrack) return E_POINTER;
    ProjectLockHold hold(project, 1);
    *outTrack = nullptr;
    HVTRACK* track = nullptr;
    HRESULT hr = Build(&track, project, mediaType, list);
    if (FAILED(hr)) return hr;

    CHvTrackView* view = TrackView_GetMain();
    int headIndex = -1, lastIndex = -1;
    wchar_t* headDescription = nullptr;
    if (list) {
        if (index >= 0 && index < list->nItems && inheritGroup) {
            HVTRACK* at = reinterpret_cast<HVTRACK**>(list->pItems)[index];
            if (TrackGroup_IsGrouped(view, at, index)) {
                HVTRACK* head = TrackGroup_FindHead(view, at, index);
                headIndex = head->index;
                if (head->description && *head->description) {
                    headDescription = head->description;
                    head->description = nullptr;
                }
                HVTRACK* last = TrackGroup_FindLast(view, at, index);
                lastIndex = last ? last->index : -1;
            }
        }
        hr = HvList_InsertList(list, index, &track, 1);
        if (FAILED(hr)) {
            if (headDescription) Project_GetTrack(project, headIndex)->description = headDescription;
            ReleaseParts(track);
            HvMem_Free(track);
            return hr;
        }
    }
    Project_SetTrackName(project, track, name);
    Project_SetTrackDescription(project, track, description);
    Project_RenumberTracks(project);
    if (headIndex >= 0) {
        // The group grows by the new track; whichever track now stands at the head's place leads it and
        // carries the group's description.
        TrackGroup_Create(project, view, headIndex, lastIndex >= 0 ? lastIndex + 1 : headIndex + 1, -1);
        if (headDescription) {
            if (HVTRACK* head = Project_GetTrack(project, headIndex)) {
                HvMem_Free(head->description);
                head->description = headDescription;
            } else {
                HvMem_Free(headDescription);
            }
        }
    }
    Project_SetDirty(project, HVDIRTY_TRACKORDER | HVDIRTY_MUTESOLO | HVDIRTY_TRACKCONTENT);
    track->flags |= HVTRACK_F_NEEDSUPDATE;
    *outTrack = track;
    return S_OK;
}

HRESULT Track_CreateInProject(HVTRACK** outTrack, HVPROJECT* project, int mediaType, int index,
                              const wchar_t* name, const wchar_t* description, int inheritGroup) {
    return Track_Create(outTrack, project, mediaType, project->trackList, index, name, description,
                        inheritGroup);
}

HRESULT Track_InitAudioRuntime(HVTRACK* track) {
    if (!track) return E_INVALIDARG;
    if (track->engineReady) return S_OK;
    track->engineEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!track->engineEvent) return HV_E_THREADCREATE;
    InitializeCriticalSection(&track->engineLock);
    HRESULT hr = HvList_CreateExZ(&track->engineList, 8, 4, 4, 0x40000000, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        DeleteCriticalSection(&track->engineLock);
        CloseHandle(track->engineEvent);
        track->engineEvent = nullptr;
        return hr;
    }
    track->engineReady = 1;
    // The engine's stream record, when an engine runs; without one the track renders nothing.
    hr = Track_CreateStream(track);
    return FAILED(hr) ? hr : S_OK;
}

namespace {

void InitAudioPart(HVTRACK* track, const tHVAPPPREFS* prefs) {
    HVTRACKTYPEPART& part = track->typePart;
    part.kindTag = 33;
    part.recordInput = -1;
    part.recordInputKind = 8;
    part.recordChannel = prefs->defaultRecordChannel;
    part.outputMode = 2;
    for (int i = 0; i < 3; ++i) part.panBlock[1 + i] = prefs->defaultPanBlock[i];
    for (HVTRACKSEND& send : part.busSends) send.level = 1.0f;
    for (HVTRACKSEND& send : part.effectSends) send.level = 1.0f;
    track->graphDefaults[0] = prefs->defaultGraphWord;
    if (CTrackAutomationInterface* automation = track->automation) {
        automation->SetParamValue(1, 0, 0, prefs->defaultTrackVolume);
        automation->SetParamValue(3, 0, 0, prefs->defaultTrackPan);
        automation->SetParamValue(5, 0, 0, prefs->defaultTrackPan2);
        for (int i = 0; i < 32; ++i) automation->SetParamValue(10, i, 0, prefs->defaultSendLevel);
        for (int i = 0; i < 26; ++i) automation->SetParamValue(14, i, 0, prefs->defaultSendLevel);
    }
}

void InitVideoPart(HVTRACK* track, const tHVAPPPREFS* prefs) {
    HVTRACKTYPEPART& part = track->typePart;
    part.kindTag = 34;
    part.compositor.mode = 4;
    part.compositor.value = 1.0f;
    part.parentCompositor.mode = prefs->defaultCompositingMode;
    part.parentCompositor.value = 1.0f;
    if (part.parentCompositor.mode == -1 &&
        FAILED(CLSIDFromString(const_cast<wchar_t*>(prefs->defaultCompositorClass),
                               &part.parentCompositor.classId)))
        part.parentCompositor.classId = GUID{};
}

} // namespace

HRESULT Track_InitTypePart(HVTRACK* track) {
    if (!track) return E_INVALIDARG;
    HVTRACKTYPEPART& part = track->typePart;
    part = HVTRACKTYPEPART{};
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    switch (track->mediaType) {
        case 2: {
            InitAudioPart(track, prefs);
            HRESULT hr = Track_InitAudioRuntime(track);
            if (FAILED(hr)) return hr;
            break;
        }
        case 3:
            InitVideoPart(track, prefs);
            break;
        case 4:
            track->midiTag = 35;
            break;
        default:
            part.kindTag = 36;
            break;
    }
    if (track->segments) {
        HvList_Destroy(track->segments);
        HvMem_Free(track->segments);
        track->segments = nullptr;
    }
    return S_OK;
}

HRESULT Project_CreateTrack(HVTRACK** outTrack, HVPROJECT* project, int mediaType, tHVLIST* list, int index,
                            const wchar_t* name, const wchar_t* description, int inheritGroup) {
    HVTRACK* track = nullptr;
    HRESULT hr = Track_Create(&track, project, mediaType, list, index, name, description, inheritGroup);
    if (SUCCEEDED(hr)) hr = Track_InitTypePart(track);
    if (outTrack) *outTrack = track;
    if (FAILED(hr)) return hr;
    uint32_t code = mediaType == 2 ? 1 : mediaType == 3 ? 64 : mediaType == 4 ? 8 : 0;
    ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_TRACKADDED, code, track, nullptr);
    if (mediaType == 2) InterlockedDecrement(&track->streamSuspendCount);
    return hr;
}

HRESULT Project_InsertTrack(HVTRACK** outTrack, HVPROJECT* project, int mediaType, int index,
                            const wchar_t* name, int inheritGroup) {
    return Project_CreateTrack(outTrack, project, mediaType, project->trackList, index, name, nullptr,
                               inheritGroup);
}

void Track_MarkForUpdate(HVTRACK* track) {
    if (!track) return;
    track->flags |= HVTRACK_F_NEEDSUPDATE;
    Project_SetDirty(track->project, HVDIRTY_TRACKCONTENT);
}

int Track_SetStateFlags(HVTRACK* track, uint32_t value, uint32_t mask) {
    if (!track) return 1;
    uint32_t next = (track->flags & ~mask) | (value & mask);
    // A group solo overrides the group's mute: both lit at once would leave the group silent and soloed.
    if (value & mask & HVTRACK_F_GROUPSOLO) next &= ~HVTRACK_F_GROUPMUTE;
    if (next == track->flags) return 1;
    ProjectLockHold hold(track->project, 1);
    uint32_t changed = next ^ track->flags;
    track->flags = next;
    if (changed & (HVTRACK_F_MUTE | HVTRACK_F_SOLO | HVTRACK_F_GROUPMUTE | HVTRACK_F_GROUPSOLO))
        Project_SetDirty(track->project, HVDIRTY_MUTESOLO);
    Project_SetDirty(track->project, HVDIRTY_TRACKHEADERS);
    return 0;
}

int Track_DeleteAllEvents(HVPROJECT* project, HVTRACK* track) {
    if (!track) return 0;
    bool topLevel = project && project->nestingDepth == 0;
    if (topLevel) HvBgService_Pause();
    {
        ProjectLockHold hold(project, 1);
        for (int i = Track_GetEventCount(track) - 1; i >= 0; --i) {
            HVEVENT* event = Track_GetEvent(track, i);
            Event_ReleaseContents(project, track, event);
            HvList_DeleteList(track->events, i, 1, 0);
            HvMem_Free(event);
            track->flags |= HVTRACK_F_NEEDSUPDATE;
            Project_SetDirty(project, HVDIRTY_TRACKCONTENT | HVDIRTY_EVENTLIST);
        }
        if (project && track->project == project && track->events) Track_UpdateSegments(track, 0, 0);
    }
    if (topLevel) HvBgService_Resume();
    return 0;
}

int Track_Free(HVPROJECT* project, HVTRACK* track) {
    if (!track) return 0;
    if (track->flags & HVTRACK_F_ARMED) {
        {
            ProjectLockHold hold(project, 0);
            Track_SetRecordArm(project, track, 0);
        }
        Track_RefreshRecordInputs(project, TrackView_GetMain());
    }
    ProjectLockHold hold(project, 1);
    for (PFNTRACKROWFREE callback : track->row.onFree)
        if (callback) callback(&track->row, track);
    if (track->events) Track_DeleteAllEvents(project, track);
    for (HvTrackOwnedObject*& owned : track->ownedObjects) {
        delete owned;
        owned = nullptr;
    }
    if (track->engineReader) track->engineReader->Release();
    track->engineReader = nullptr;
    Track_DestroyStream(track);
    if (track->mediaType == 2) {
        // The graph's last reference goes with the track; its owner clears its plug-ins.
        RecordGraph_Replace(&track->trackGraph, nullptr);
        if (track->engineReady) {
            HvList_SetThreadOwner(&track->engineList, GetCurrentThreadId());
            HvList_Destroy(&track->engineList);
            CloseHandle(track->engineEvent);
            DeleteCriticalSection(&track->engineLock);
            track->engineReady = 0;
        }
    }
    if (track->mediaType == 3) {
        // The chains and the motion data of older files go back to the owners that made them.
        for (void*& chain : track->videoFx) RecordObjects_ReleaseChain(&chain);
        RecordObjects_ReleaseMotion(&track->typePart.motionData);
    }
    ReleaseParts(track);
    HvMem_Free(track);
    return 0;
}
