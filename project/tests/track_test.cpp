#include "fixture.h"

#include "audio/transport.h"
#include "control/controlsurface.h"
#include "project/compositing.h"
#include "project/recordservices.h"
#include "project/trackkeyframehost.h"
#include "timeline/trackview.h"

#include <vector>

using namespace modeltest;

namespace {

class Tracks : public ProjectTest {};

struct Notice {
    uint32_t what, code;
    void* object;
};

void Record(int type, uint32_t what, uint32_t code, void* object, void*, void* context) {
    if (type == HVCS_TYPE_TRACK) static_cast<std::vector<Notice>*>(context)->push_back({what, code, object});
}

TEST_F(Tracks, NewTracksGetKindDefaultsAndAreAnnounced) {
    std::vector<Notice> notices;
    ControlSurface_AddReceiver(Record, &notices);
    project->ownDirtyWord = 0;
    ClearWords();
    HVTRACK* audio = AddTrack(2, -1, L"  Voice  ");
    HVTRACK* video = AddTrack(3, 0);
    ControlSurface_RemoveReceiver(Record, &notices);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].what, HVCS_WHAT_TRACKADDED);
    EXPECT_EQ(notices[0].code, 1u);
    EXPECT_EQ(notices[1].code, 64u);
    EXPECT_EQ(audio->tag, HVTRACK_KIND);
    EXPECT_STREQ(audio->name, L"Voice");
    EXPECT_EQ(audio->height, 68);
    EXPECT_EQ(video->height, 64);
    EXPECT_EQ(audio->typePart.kindTag, 33);
    EXPECT_EQ(video->typePart.kindTag, 34);
    EXPECT_EQ(audio->streamSuspendCount, 0) << "resumed once announced";
    EXPECT_NE(audio->keyframeHost, nullptr);
    EXPECT_EQ(video->keyframeHost, nullptr);
    EXPECT_EQ(audio->automation->GetAutomationMode(), 2);
    EXPECT_EQ(audio->envelopes.kind, 65);
    EXPECT_EQ(audio->envelopes.owner, audio);
    EXPECT_EQ(audio->rowRecord, &audio->row);
    EXPECT_TRUE(audio->flags & HVTRACK_F_NEEDSUPDATE);
    EXPECT_EQ(Project_GetTrack(project, 0), video);
    EXPECT_EQ(video->index, 0);
    EXPECT_EQ(audio->index, 1);
    EXPECT_EQ(audio->displayNumber, 2);
    EXPECT_EQ(ProjectWord() & 0x414000u, 0x414000u);
    EXPECT_EQ(audio->keyframeHost->GetEnvelopes(), &audio->envelopes);
    EXPECT_EQ(audio->keyframeHost->GetProject(), project);
    EXPECT_TRUE(audio->keyframeHost->IsSurroundPanned());
    audio->keyframeHost->SetLanesShown(true);
    EXPECT_TRUE(audio->keyframeHost->AreLanesShown());
}

TEST_F(Tracks, ColourIndexesCycleThroughTwoHundredFiftyFive) {
    std::vector<HVTRACK*> tracks;
    for (int i = 0; i < 256; ++i) tracks.push_back(AddTrack(2));
    EXPECT_EQ(tracks[0]->colorIndex, 0);
    EXPECT_EQ(tracks[254]->colorIndex, 254);
    EXPECT_EQ(tracks[255]->colorIndex, 0);
}

TEST_F(Tracks, IdsStayUniqueWhenTheCounterMeetsAnExistingId) {
    HVTRACK* a = AddTrack(2);
    Track_SetNextIdForTesting(a->id);
    HVTRACK* b = AddTrack(2);
    EXPECT_NE(b->id, a->id);
    EXPECT_EQ(b->id, a->id + 1);
    Track_SetNextIdForTesting(0);
    HVTRACK* c = AddTrack(2);
    EXPECT_NE(c->id, 0) << "0 is never an id";
}

TEST_F(Tracks, InsertingInsideAGroupJoinsItAndKeepsTheHeadsDescription) {
    CHvTrackView* view = TrackView_Create(project);
    TrackView_SetMain(view);
    for (int i = 0; i < 4; ++i) AddTrack(2);
    HVTRACK* head = Project_GetTrack(project, 1);
    Project_SetTrackDescription(project, head, L"Drums");
    ASSERT_EQ(TrackGroup_Create(project, view, 1, 2, -1), S_OK);
    HVTRACK* added = nullptr;
    ASSERT_EQ(Project_InsertTrack(&added, project, 2, 2, nullptr, 1), S_OK);
    EXPECT_TRUE(TrackGroup_IsGrouped(view, added, 2));
    EXPECT_EQ(TrackGroup_FindHead(view, added, 2), head);
    EXPECT_EQ(TrackGroup_FindLast(view, added, 2), Project_GetTrack(project, 3));
    EXPECT_STREQ(head->description, L"Drums");
    EXPECT_FALSE(TrackGroup_IsGrouped(view, Project_GetTrack(project, 4), 4));
    TrackView_Destroy(view);
}

TEST_F(Tracks, DeletingACompositingParentLiftsItsChildren) {
    HVTRACK* parent = AddTrack(3);
    HVTRACK* child = AddTrack(3);
    HVTRACK* grandchild = AddTrack(3);
    HVTRACK* sibling = AddTrack(3);
    child->compositeLevel = 1;
    grandchild->compositeLevel = 2;
    EXPECT_EQ(Project_DeleteTrack(project, parent, 0), S_OK);
    EXPECT_EQ(child->compositeLevel, 0);
    EXPECT_EQ(grandchild->compositeLevel, 1);
    EXPECT_EQ(sibling->compositeLevel, 0);
}

// Deleting a video track recomputes the compositing hierarchy of the tracks that stay: levels, the child
// flag 0x20 and the parent flag 0x40, and the control surfaces hear of a track that stopped being a parent.
TEST_F(Tracks, DeletingAVideoTrackRecomputesTheCompositingFlags) {
    HVTRACK* top = AddTrack(3);
    HVTRACK* parent = AddTrack(3);
    AddTrack(2); // an audio track between them takes no part
    HVTRACK* child = AddTrack(3);
    HVTRACK* last = AddTrack(3);
    parent->compositeLevel = 1;
    child->compositeLevel = 2;
    Project_UpdateCompositingFlags(project);
    const uint32_t kBoth = HVVIDEOOPT_COMPOSITECHILD | HVVIDEOOPT_COMPOSITEPARENT;
    EXPECT_EQ(top->typePart.videoOptions & kBoth, uint32_t{HVVIDEOOPT_COMPOSITEPARENT});
    EXPECT_EQ(parent->typePart.videoOptions & kBoth, kBoth);
    EXPECT_EQ(child->typePart.videoOptions & kBoth, uint32_t{HVVIDEOOPT_COMPOSITECHILD});
    EXPECT_EQ(last->typePart.videoOptions & kBoth, 0u);

    std::vector<Notice> notices;
    ControlSurface_AddReceiver(Record, &notices);
    const int generation = project->compositeState.generation;
    ASSERT_EQ(Project_DeleteTrack(project, child, 0), S_OK);
    ControlSurface_RemoveReceiver(Record, &notices);
    EXPECT_EQ(parent->typePart.videoOptions & kBoth, uint32_t{HVVIDEOOPT_COMPOSITECHILD}) << "no child left";
    EXPECT_EQ(top->typePart.videoOptions & kBoth, uint32_t{HVVIDEOOPT_COMPOSITEPARENT});
    EXPECT_GT(project->compositeState.generation, generation) << "the compositing state is rebuilt";
    bool told = false;
    for (const Notice& n : notices) told |= n.object == parent && n.what == HVCS_WHAT_TRACKCHANGE && n.code == 256;
    EXPECT_TRUE(told) << "the parent that lost its child is reported";
}

TEST(CompositeLevels, NormalizeMakesDirectChildrenOneLevelDeeper) {
    struct Case {
        std::vector<int32_t> levels, expected;
    } cases[] = {
        {{0, 1, 3}, {0, 1, 2}},
        {{2, 2}, {0, 0}},
        {{2, 2, 1}, {0, 0, 1}},
        {{0, 3, 3, 5, 1}, {0, 1, 1, 2, 1}},
        {{-1, 0}, {0, 0}},
        {{0, 2, 4, 2}, {0, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<HVTRACK> tracks(c.levels.size());
        std::vector<HVTRACK*> pointers;
        for (size_t i = 0; i < tracks.size(); ++i) {
            tracks[i].mediaType = 3;
            tracks[i].compositeLevel = c.levels[i];
            pointers.push_back(&tracks[i]);
        }
        tHVLIST list{};
        ASSERT_EQ(HvList_CreatePtrList(&list, 8, 8), S_OK);
        ASSERT_EQ(HvList_InsertList(&list, -1, pointers.data(), static_cast<int>(pointers.size())), S_OK);
        TrackList_NormalizeCompositeLevels(&list);
        std::vector<int32_t> got;
        for (const HVTRACK& t : tracks) got.push_back(t.compositeLevel);
        EXPECT_EQ(got, c.expected) << ::testing::PrintToString(c.levels);
        HvList_Destroy(&list);
    }
}

// What a track owns goes back through its owners when it is freed: its audio graph's reference, the objects
// kept with it, and the effect chains of a video track through the plug-in host that made them.
struct CountedGraph : IUnknown {
    LONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};
struct OwnedProbe : HvTrackOwnedObject {
    explicit OwnedProbe(int* deleted) : deleted_(deleted) {}
    ~OwnedProbe() override { ++*deleted_; }
    int* deleted_;
};
int g_chainsDestroyed = 0, g_chainsEmptied = 0, g_motionFreed = 0, g_panCropFreed = 0;

TEST_F(Tracks, FreeingATrackReleasesWhatItOwnsThroughItsOwners) {
    HVRECORDSERVICES services{};
    services.chainRemoveAll = [](void*) { ++g_chainsEmptied; };
    services.chainDestroy = [](void* chain) {
        ++g_chainsDestroyed;
        delete static_cast<int*>(chain);
    };
    services.motionFree = [](void** motion) {
        ++g_motionFreed;
        delete static_cast<int*>(*motion);
        *motion = nullptr;
    };
    services.panCropFree = [](void** panCrop) {
        ++g_panCropFreed;
        delete static_cast<int*>(*panCrop);
        *panCrop = nullptr;
    };
    Project_SetRecordServices(&services);
    g_chainsDestroyed = g_chainsEmptied = g_motionFreed = g_panCropFreed = 0;

    CountedGraph trackGraph, eventGraph;
    int ownedDeleted = 0;
    HVTRACK* audio = AddTrack(2);
    audio->trackGraph = &trackGraph;
    audio->ownedObjects[1] = new OwnedProbe(&ownedDeleted);
    HVEVENT* audioEvent = AddEventWithMedia(audio, 0, kSecond, MakeMedia(L"C:\\owners.wav", 2, 10 * kSecond));
    audioEvent->audio.fxGraph = &eventGraph;
    HVTRACK* video = AddTrack(3);
    video->videoFx[HVTRACKFX_VIDEO] = new int(1);
    video->videoFx[HVTRACKFX_PARENTCOMPOSITOR] = new int(2);
    video->typePart.motionData = new int(3);
    HVEVENT* videoEvent = AddEventWithMedia(video, 0, kSecond, MakeMedia(L"C:\\owners.avi", 3, 10 * kSecond));
    videoEvent->video.fxChains[0] = new int(4);
    videoEvent->video.motion = new int(5);
    videoEvent->video.panCrop = new int(6);

    ASSERT_EQ(Project_DeleteTrack(project, audio, 0), S_OK);
    ASSERT_EQ(Project_DeleteTrack(project, video, 0), S_OK);
    ASSERT_EQ(Project_FreeDeletedTracks(project), S_OK);
    Project_SetRecordServices(nullptr);
    EXPECT_EQ(trackGraph.refs, 0) << "the track's graph reference is released";
    EXPECT_EQ(eventGraph.refs, 0) << "the event's graph reference is released";
    EXPECT_EQ(ownedDeleted, 1) << "an owned object is deleted, not freed as a block";
    EXPECT_EQ(g_chainsEmptied, 3);
    EXPECT_EQ(g_chainsDestroyed, 3) << "two chains of the track, one of its event";
    EXPECT_EQ(g_motionFreed, 2) << "the track's older motion data and the event's motion";
    EXPECT_EQ(g_panCropFreed, 1);
}

TEST_F(Tracks, ClosingAProjectReleasesItsVideoOutputChainThroughItsOwner) {
    HVRECORDSERVICES services{};
    services.chainRemoveAll = [](void*) { ++g_chainsEmptied; };
    services.chainDestroy = [](void* chain) {
        ++g_chainsDestroyed;
        delete static_cast<int*>(chain);
    };
    Project_SetRecordServices(&services);
    g_chainsDestroyed = g_chainsEmptied = 0;
    HVPROJECT* other = Project_Create(0, 1);
    ASSERT_NE(other, nullptr);
    other->videoOutputFx = new int(7);
    Project_Close(other, 0, 0);
    Project_SetRecordServices(nullptr);
    EXPECT_EQ(g_chainsEmptied, 1);
    EXPECT_EQ(g_chainsDestroyed, 1);
}

TEST_F(Tracks, DeletedTracksWaitWithTheirMediaInTheGlobalPool) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\deleted.wav", 2, 10 * kSecond);
    HVTRACK* track = AddTrack(2);
    HVTRACK* other = AddTrack(4);
    AddEventWithMedia(track, 0, kSecond, media);
    std::vector<Notice> notices;
    ControlSurface_AddReceiver(Record, &notices);
    int globalBefore = MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), media);
    project->ownDirtyWord = 0;
    ClearWords();
    EXPECT_EQ(Project_DeleteTrack(project, track, 0), S_OK);
    EXPECT_EQ(Project_DeleteTrack(project, track, 0), E_UNEXPECTED) << "not in the list any more";
    // ...and the failed second delete must not move the media references a second time.
    EXPECT_EQ(Project_DeleteTrack(project, other, 0), S_OK);
    ControlSurface_RemoveReceiver(Record, &notices);
    EXPECT_TRUE(track->flags & HVTRACK_F_DELETED);
    EXPECT_EQ(project->deletedTracks->nItems, 2);
    EXPECT_EQ(Track_GetEventCount(track), 1) << "its events stay readable";
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, media), -1) << "released by the project";
    EXPECT_EQ(MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), media), globalBefore + 1);
    EXPECT_EQ(other->index, 0) << "renumbered after the first deletion";
    EXPECT_TRUE(ProjectWord() & (HVDIRTY_TRACKLIST | HVDIRTY_TRACKORDER));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].what, HVCS_WHAT_TRACKREMOVED);
    EXPECT_EQ(notices[0].code, 1u);
    EXPECT_EQ(notices[1].code, 8u) << "a MIDI track";

    // The flush of the track-list change frees them once playback has stopped.
    HvTransport_SetStatus(HVTRANSPORT_S_PLAYING);
    Project_SetDirty(project, HVDIRTY_TRACKLIST);
    HvApp_FlushFrameUpdates();
    EXPECT_EQ(project->deletedTracks->nItems, 2) << "the engine may still read them";
    HvTransport_SetStatus(0);
    Project_SetDirty(project, HVDIRTY_TRACKLIST);
    HvApp_FlushFrameUpdates();
    EXPECT_EQ(project->deletedTracks->nItems, 0);
    EXPECT_EQ(MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), media), globalBefore) << "the take let go";
}

TEST_F(Tracks, DeleteObjectsSkipsProtectedTracksAndLockedEvents) {
    HVTRACK* keep = AddTrack(2);
    HVTRACK* drop = AddTrack(2);
    keep->flags |= HVTRACK_F_NODELETE;
    HVEVENT* locked = AddEvent(keep, 0, kSecond);
    HVEVENT* free = AddEvent(keep, kSecond, kSecond);
    locked->flags |= HVEVENT_F_LOCK;
    tHVLIST list;
    HvList_CreatePtrList(&list, 4, 4);
    void* objects[] = {keep, drop, locked, free};
    HvList_InsertList(&list, -1, objects, 4);
    EXPECT_EQ(Project_DeleteObjects(project, &list), 0);
    HvList_Destroy(&list);
    EXPECT_EQ(Project_GetTrackCount(project), 1);
    EXPECT_EQ(Project_GetTrack(project, 0), keep);
    ASSERT_EQ(Track_GetEventCount(keep), 1);
    EXPECT_EQ(Track_GetEvent(keep, 0), locked);
}

TEST_F(Tracks, ApplyFlagsToMixedListsReachesTracksAndEvents) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* event = AddEvent(track, 0, kSecond);
    void* objects[] = {track, event};
    tHVLIST list;
    HvList_CreatePtrList(&list, 2, 2);
    HvList_InsertList(&list, -1, objects, 2);
    Project_ApplyFlagsToObjects(project, &list, HVTRACK_F_MUTE | HVEVENT_F_MUTE,
                                HVTRACK_F_MUTE | HVEVENT_F_MUTE);
    HvList_Destroy(&list);
    EXPECT_TRUE(track->flags & HVTRACK_F_MUTE);
    EXPECT_TRUE(event->flags & HVEVENT_F_MUTE);
}

TEST_F(Tracks, DeletingAllEventsEmptiesTheTrackAndItsSegments) {
    HVTRACK* track = AddTrack(2);
    for (int i = 0; i < 5; ++i) AddEvent(track, i * kSecond, kSecond);
    Project_UpdateLength(project, 0, 0);
    EXPECT_GT(track->segments->nItems, 0);
    EXPECT_EQ(Track_DeleteAllEvents(project, track), 0);
    EXPECT_EQ(Track_GetEventCount(track), 0);
    EXPECT_EQ(track->segments->nItems, 0);
    EXPECT_EQ(track->end, 0);
}

} // namespace
