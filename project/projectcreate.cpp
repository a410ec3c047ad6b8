#include "audio/automation.h"
#include "audio/transport.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvlang.h"
#include "project/projectaccess.h"
#include "hvcore/hvmem.h"
#include "project/persist/media_bins.h"
#include "project/persist/undo_log.h"
#include "project/project.h"
#include "project/projectparts.h"
#include "project/tracklist.h"
#include "project/videoformat.h"
#include "shell/services/appupdate.h"
#include "shell/services/dockkinds.h"
#include "windows/mediabin.h"

#include <cwchar>
#include <initializer_list>
#include <new>

namespace {

tHVLIST* NewList(int cbItem, int capacity, int growth, uint32_t flags) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (list && FAILED(HvList_CreateExZ(list, cbItem, capacity, growth, flags, nullptr, 0, nullptr))) {
        HvMem_Free(list);
        return nullptr;
    }
    return list;
}

void ConstructMembers(HVPROJECT* p) {
    new (&p->undoStamp) CHvUndoLogicalTimeStamp(-1);
    new (&p->muteSoloState) CHvUndoMuteSoloState();
}

// Tears a partly built record down: each member is released only when it was made.
void TearDown(HVPROJECT* p) {
    Project_FreeContents(p);
    if (p->videoBusAutomation) CVideoBusAutomationInterface::Destroy(p->videoBusAutomation);
    if (p->rootMediaBin) MediaBin_Delete(p, p->rootMediaBin);
    HvSummary_Free(&p->summary);
    Project_DestroyVideoFormats(p);
    if (p->undoLog) UndoLog_Destroy(p);
    p->undoLog = nullptr;
    if (p->videoServicesInfo) {
        HvList_Destroy(&p->videoServicesInfo[0]);
        HvList_Destroy(&p->videoServicesInfo[1]);
        HvMem_Free(p->videoServicesInfo);
    }
    HvList_Destroy(&p->smartFolders.list);
    ProjectLock_Delete(&p->editLock);
    Metadata_Release(&p->metadata);
    MediaPool_Destroy(&p->mediaPool);
    p->muteSoloState.~CHvUndoMuteSoloState();
    p->undoStamp.~CHvUndoLogicalTimeStamp();
    HvMem_Free(p);
}

HRESULT CreateLists(HVPROJECT* p) {
    p->trackList = NewList(8, 16, 16, 0x40000000);
    p->deletedTracks = NewList(8, 4, 16, 0x40000000);
    p->markerList = NewList(8, 16, 16, 0x40000002);
    p->commandMarkerList = NewList(8, 4, 16, 0x40000002);
    p->keyframeMarkerList = NewList(8, 4, 16, 0x40000002);
    p->cdMarkerList = NewList(8, 4, 16, 0x40000002);
    // Each event group is a 16-byte item: its member-id list, a kind word and its number.
    p->eventGroups = NewList(16, 4, 16, 0x40000000);
    if (!p->trackList || !p->deletedTracks || !p->markerList || !p->commandMarkerList ||
        !p->keyframeMarkerList || !p->cdMarkerList || !p->eventGroups)
        return E_OUTOFMEMORY;
    wchar_t name[128];
    Project_LoadString(IDS_VIDEOBUS_NAME, name, 128);
    HRESULT hr = Project_CreateTrack(&p->videoBus, p, 3, nullptr, -1, name, nullptr, 0);
    if (FAILED(hr)) return hr;
    p->videoBus->displayNumber = HVTRACK_NO_NUMBER;
    p->videoBus->index = HVTRACK_NO_NUMBER;
    p->prerenderedRanges = NewList(8, 4, 16, 0x40000000);
    p->prerenderedFiles = NewList(8, 4, 16, 0x40000000);
    if (!p->prerenderedRanges || !p->prerenderedFiles) return E_OUTOFMEMORY;
    return PendingRipple_Init(&p->pendingRipple);
}

} // namespace

int Project_LoadString(unsigned id, wchar_t* buffer, int room) {
    return HvLoadString(HvLang_GetCurrent(), id, buffer, room);
}

HVPROJECT* Project_Create(int applyUserDefaults, int nestingDepth) {
    Project_InstallPersistHooks();
    if (nestingDepth == 0) {
        // These windows show plug-in chains of the old project.
        for (int kind : {25, 26, 27})
            if (HWND window = HvFrame_GetDockWindowOfKind(kind)) SendMessageW(window, WM_CLOSE, 0, 0);
    }
    auto* p = static_cast<HVPROJECT*>(HvMem_AllocZ(sizeof(HVPROJECT)));
    if (!p) return nullptr;
    ConstructMembers(p);
    if (FAILED(Metadata_Init(&p->metadata))) {
        TearDown(p);
        return nullptr;
    }
    ProjectLock_Init(&p->editLock);
    p->nestingDepth = nestingDepth;
    p->dirtyWordPtr = &p->ownDirtyWord;
    p->interchangeCount = 0;
    p->interchangeBlock = nullptr;

    HRESULT hr = HvList_CreateExZ(&p->smartFolders.list, 8, 10, 10, 0x4000000C, nullptr, 0, nullptr);
    if (SUCCEEDED(hr)) {
        p->videoServicesInfo = static_cast<tHVLIST*>(HvMem_AllocZ(2 * sizeof(tHVLIST)));
        hr = p->videoServicesInfo
                 ? Transport_QueryVideoOutputs(&p->videoServicesInfo[0], &p->videoServicesInfo[1])
                 : E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) hr = MediaPool_InitForProject(&p->mediaPool, p);
    if (SUCCEEDED(hr)) {
        // The undo store keeps its temporary files in the program's temporary folder.
        wchar_t folder[MAX_PATH];
        hr = GetTempPathW(MAX_PATH, folder) ? UndoLog_Create(p, folder)
                                            : HV_HRESULT_FROM_WIN32(GetLastError());
    }
    if (SUCCEEDED(hr)) hr = Project_CreateVideoFormats(p);
    if (SUCCEEDED(hr)) {
        p->videoBusOwner = 73;
        p->videoBusOwnerProject = p;
        p->videoBusEnvelopes = tHVENVELOPESET{};
        HvEnvelopeSet_Init(&p->videoBusEnvelopes, &p->videoBusOwner);
        p->videoBusAutomation = CVideoBusAutomationInterface::Create(p);
        if (!p->videoBusAutomation) hr = E_OUTOFMEMORY;
        else p->videoBusAutomation->SetEnvelopeSet(&p->videoBusEnvelopes);
    }
    if (SUCCEEDED(hr)) hr = Project_InitSettings(p, applyUserDefaults);
    if (SUCCEEDED(hr)) {
        wchar_t name[128];
        Project_LoadString(IDS_MEDIABINS_ROOT, name, 128);
        hr = MediaBin_CreateChild(p, &p->rootMediaBin, nullptr, name, 0);
    }
    if (SUCCEEDED(hr)) hr = CreateLists(p);
    if (FAILED(hr)) {
        TearDown(p);
        return nullptr;
    }

    p->untitled = 1;
    Project_LoadString(IDS_UNTITLED_PROJECT, p->title, HVPROJECT_TEXT);
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    p->videoBusShowAutomation = prefs->vShowAutomationCtrls;
    p->videoBusAutomation->SetWriteMode(prefs->vAutomationWriting);
    p->videoBusAutomation->SetAdjustment(prefs->vAutomationAdjustment);
    p->videoBusAutomation->SetAutomationMode(prefs->vAutomationState);
    p->videoBusAutomation->SetKind(3);

    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_PROJECTCREATED);
    return p;
}

HVPROJECT* Project_CreateBinHolder(const wchar_t* title) {
    auto* p = static_cast<HVPROJECT*>(HvMem_AllocZ(sizeof(HVPROJECT)));
    if (!p) return nullptr;
    ConstructMembers(p);
    if (title) wcsncpy(p->title, title, HVPROJECT_TEXT - 1);
    ProjectLock_Init(&p->editLock);
    p->dirtyWordPtr = &p->ownDirtyWord;
    wchar_t name[128];
    Project_LoadString(IDS_MEDIABINS_ROOT, name, 128);
    if (FAILED(Metadata_Init(&p->metadata)) || FAILED(MediaPool_InitForProject(&p->mediaPool, p)) ||
        FAILED(MediaBin_CreateChild(p, &p->rootMediaBin, nullptr, name, 0))) {
        TearDown(p);
        return nullptr;
    }
    return p;
}

void Project_DestroyBinHolder(HVPROJECT* p) {
    if (p) TearDown(p);
}

void Project_RenumberTracks(HVPROJECT* p) {
    if (!p || !p->trackList) return;
    int number = 0;
    auto** tracks = reinterpret_cast<HVTRACK**>(p->trackList->pItems);
    for (int i = 0; i < p->trackList->nItems; ++i) {
        HVTRACK* track = tracks[i];
        if (!track) continue;
        track->index = i;
        track->displayNumber = (track->flags & HVTRACK_F_UNNUMBERED) ? -2 : ++number;
    }
}

void Project_FreeContents(HVPROJECT* p) {
    if (!p) return;
    if (p->videoBus) {
        Track_Free(p, p->videoBus);
        p->videoBus = nullptr;
    }
    if (p->eventGroups) {
        // Each group item begins with its member-id list.
        for (int i = 0; i < p->eventGroups->nItems; ++i) {
            auto* members = *reinterpret_cast<tHVLIST**>(p->eventGroups->pItems + 16 * i);
            Project_FreeOwnedList(members);
        }
        Project_FreeOwnedList(p->eventGroups);
    }
    for (tHVLIST** list : {&p->deletedTracks, &p->trackList}) {
        if (!*list) continue;
        for (int i = (*list)->nItems - 1; i >= 0; --i) {
            HVTRACK* track = reinterpret_cast<HVTRACK**>((*list)->pItems)[i];
            HvList_DeleteList(*list, i, 1, 0);
            if (track) Track_Free(p, track);
        }
        Project_FreeOwnedList(*list);
    }
    for (tHVLIST** list : {&p->markerList, &p->commandMarkerList, &p->keyframeMarkerList, &p->cdMarkerList}) {
        if (*list) MarkerList_DeleteAll(*list);
        Project_FreeOwnedList(*list);
    }
    TempoMap_Free(&p->tempoMap);
    Project_FreeOwnedList(p->prerenderedRanges);
    Project_FreeOwnedList(p->prerenderedFiles);
    PendingRipple_Free(&p->pendingRipple);
    ProjectAudio_ReleasePending(&p->audio);
    Project_FreeRecapture(p);
}
