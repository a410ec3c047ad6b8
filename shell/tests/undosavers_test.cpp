#include "undo_fixture.h"

#include "project/persist/marker.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "timeline/trackview.h"

#include <functional>

namespace undotest {
namespace {

class UndoSavers : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        a = AddTrack(2);
        b = AddTrack(3);
        e0 = AddEvent(b, 0, 1000);
        e1 = AddEvent(b, 2000, 1000);
        ASSERT_EQ(UndoBegin(project, 1, nullptr), S_OK);
    }
    void TearDown() override {
        UndoMarkModified(project);
        UndoEnd(project, 0);
        UndoTest::TearDown();
    }
    int PartsInRecord() const { return log()->undo.current.partCount; }

    HVTRACK* a = nullptr;
    HVTRACK* b = nullptr;
    HVEVENT* e0 = nullptr;
    HVEVENT* e1 = nullptr;
};

// Which part descriptor each request writes.
TEST_F(UndoSavers, EachRequestWritesItsTagAndDescriptor) {
    struct Case {
        const char* what;
        std::function<int()> save;
        std::vector<PartCall> parts;
    };
    HVTRACK* bus = Project_GetVideoBus(project);
    ASSERT_NE(bus, nullptr);
    int dummy = 0;
    const uint64_t pointer = reinterpret_cast<uintptr_t>(&dummy);
    const int32_t low = static_cast<int32_t>(pointer), high = static_cast<int32_t>(pointer >> 32);
    std::vector<Case> cases = {
        {"track events", [&] { return UndoSaveTrack(project, b, 1, 0); }, {{"tkls", 0, 1, 0, 0, 0}}},
        {"track added", [&] { return UndoSaveTrack(project, b, 11, 0); }, {{"trak", 2, 1, 0, 0, 0}}},
        {"track removed", [&] { return UndoSaveTrack(project, a, 12, 0); }, {{"trak", 1, 0, 0, 0, 0}}},
        {"track header", [&] { return UndoSaveTrack(project, a, 13, 0); }, {{"tkhd", 0, 0, 0, 0, 0}}},
        {"audio part", [&] { return UndoSaveTrack(project, a, 14, 0); }, {{"tkau", 0, 0, 0, 0, 0}}},
        {"envelopes", [&] { return UndoSaveTrack(project, a, 15, 0); }, {{"tkes", 0, 0, 0, 0, 0}}},
        {"audio and envelopes",
         [&] { return UndoSaveTrack(project, a, 16, 0); },
         {{"tkau", 0, 0, 0, 0, 0}, {"tkes", 0, 0, 0, 0, 0}}},
        {"effect list", [&] { return UndoSaveTrack(project, a, 20, 0); }, {{"tkfl", 0, 0, 0, 0, 0}}},
        {"video header", [&] { return UndoSaveTrack(project, b, 21, 0); }, {{"tkvh", 0, 1, 0, 0, 0}}},
        {"video bus header",
         [&] { return UndoSaveTrack(project, bus, 21, 0); },
         {{"tkvh", 0, INT32_MIN, 0, 0, 0}}},
        {"track order", [&] { return UndoSaveTrackOrder(project, 22); }, {{"tklo", 0, 0, 0, 0, 0}}},
        {"bus order", [&] { return UndoSaveTrackOrder(project, 45); }, {{"bklo", 0, 0, 0, 0, 0}}},
        {"track list", [&] { return UndoSaveTrackOrder(project, 63); }, {{"tkli", 0, 0, 0, 0, 0}}},
        {"event", [&] { return UndoSaveEvent(project, e1, 2, 0); }, {{"tkev", 0, 1, 1, 0, 0}}},
        {"event video fx", [&] { return UndoSaveEvent(project, e0, 57, 0); }, {{"evfx", 0, 1, 0, 0, 0}}},
        {"event motion", [&] { return UndoSaveEvent(project, e1, 58, 0); }, {{"evvm", 0, 1, 1, 0, 0}}},
        {"pan/crop", [&] { return UndoSaveEventPanCrop(project, e1, 59, 3, 0); }, {{"evpc", 0, 1, 1, 3, 0}}},
        {"event audio fx", [&] { return UndoSaveEventFx(project, e1, 4, 60); }, {{"eafx", 0, 1, 1, 4, 0}}},
        {"bus", [&] { return UndoSaveBus(project, 3, 2, 33); }, {{"mxb ", 0, 2, 3, 0, 0}}},
        {"bus input routing", [&] { return UndoSaveBus(project, 3, 2, 36); }, {{"mxbl", 0, 2, 3, 0, 0}}},
        {"bus state 34", [&] { return UndoSaveBus(project, 3, 2, 34); }, {{"mxbl", 0, 2, 3, 0, 0}}},
        {"bus added", [&] { return UndoSaveBus(project, 4, 1, 37); }, {{"mxb ", 2, 1, 4, 0, 0}}},
        {"node added 46", [&] { return UndoSaveBus(project, 11, 0, 46); }, {{"mxb ", 2, 0, 11, 0, 0}}},
        {"node added 48", [&] { return UndoSaveBus(project, 11, 0, 48); }, {{"mxb ", 2, 0, 11, 0, 0}}},
        {"bus removed", [&] { return UndoSaveBus(project, 3, 2, 38); }, {{"mxb ", 1, 2, 3, 0, 0}}},
        {"node removed 47", [&] { return UndoSaveBus(project, 4, 3, 47); }, {{"mxb ", 1, 3, 4, 0, 0}}},
        {"node removed 49", [&] { return UndoSaveBus(project, 4, 3, 49); }, {{"mxb ", 1, 3, 4, 0, 0}}},
        {"routing", [&] { return UndoSaveBus(project, 2, 0, 41); }, {{"mxrg", 0, 0, 2, 0, 0}}},
        {"bus envelopes", [&] { return UndoSaveBus(project, 3, 1, 42); }, {{"mxbe", 0, 1, 3, 0, 0}}},
        {"bus gain", [&] { return UndoSaveBus(project, 3, 1, 43); }, {{"mxbg", 0, 1, 3, 0, 0}}},
        {"bus sends", [&] { return UndoSaveBus(project, 3, 1, 44); }, {{"mxbs", 0, 1, 3, 0, 0}}},
        {"bus effect", [&] { return UndoSaveBusFx(project, 3, 1, 5, 39); }, {{"mxf ", 0, 1, 3, 5, 0}}},
        {"bus chain", [&] { return UndoSaveBusFx(project, 4, 2, 0, 40); }, {{"mxfl", 0, 2, 4, 0, 0}}},
        {"track effect", [&] { return UndoSaveTrackFx(project, a, 6, 50); }, {{"tkfx", 0, 0, 6, 0, 0}}},
        {"chain context added",
         [&] { return UndoSaveChainPart(project, nullptr, 7, 46); },
         {{"mxfc", 2, 7, 0, 0, 0}}},
        {"chain context removed",
         [&] { return UndoSaveChainPart(project, nullptr, 8, 47); },
         {{"mxfc", 1, 8, 0, 0, 0}}},
        {"chain track part",
         [&] { return UndoSaveChainPart(project, a, 0, 16); },
         {{"tkau", 0, 0, 0, 0, 0}, {"tkes", 0, 0, 0, 0, 0}}},
        {"project track part",
         [&] { return UndoSaveProjectPart(project, b, 21, 0); },
         {{"tkvh", 0, 1, 0, 0, 0}}},
        {"settings", [&] { return UndoSaveProjectPart(project, nullptr, 23, 1); }, {{"prja", 0, 0, 0, 0, 0}}},
        {"summary", [&] { return UndoSaveProjectPart(project, nullptr, 24, 1); }, {{"prjs", 0, 0, 0, 0, 0}}},
        {"audio props",
         [&] { return UndoSaveProjectPart(project, nullptr, 25, 1); },
         {{"prm ", 0, 0, 0, 0, 0}}},
        {"audio props full",
         [&] { return UndoSaveProjectPart(project, nullptr, 26, 1); },
         {{"prml", 0, 0, 0, 0, 0}}},
        {"video settings",
         [&] { return UndoSaveProjectPart(project, nullptr, 27, 1); },
         {{"prjv", 0, 0, 0, 0, 0}}},
        {"output fx",
         [&] { return UndoSaveProjectPart(project, nullptr, 28, 1); },
         {{"pvfx", 0, 0, 0, 0, 0}}},
        {"output envelopes",
         [&] { return UndoSaveProjectPart(project, nullptr, 30, 1); },
         {{"pves", 0, 0, 0, 0, 0}}},
        {"second summary",
         [&] { return UndoSaveProjectPart(project, nullptr, 31, 1); },
         {{"prjf", 0, 0, 0, 0, 0}}},
        {"questions",
         [&] { return UndoSaveProjectPart(project, nullptr, 32, 1); },
         {{"prju", 0, 0, 0, 0, 0}}},
        {"params", [&] { return UndoSaveParams(project); }, {{"prm ", 0, 0, 0, 0, 0}}},
        {"ripple", [&] { return UndoSavePendingRipple(project, 29); }, {{"prpl", 0, 0, 0, 0, 0}}},
        {"marker list", [&] { return UndoSaveMarker(project, nullptr, 3); }, {{"mkls", 0, 0, 0, 0, 0}}},
        {"command list", [&] { return UndoSaveMarker(project, nullptr, 5); }, {{"cmls", 0, 0, 0, 0, 0}}},
        {"keyframe list", [&] { return UndoSaveMarker(project, nullptr, 7); }, {{"kmls", 0, 0, 0, 0, 0}}},
        {"cd list", [&] { return UndoSaveMarker(project, nullptr, 9); }, {{"dmls", 0, 0, 0, 0, 0}}},
        {"media pool", [&] { return UndoSaveMedia(project, 52, nullptr); }, {{"medp", 0, 0, 0, 0, 0}}},
        {"media bins", [&] { return UndoSaveMedia(project, 55, nullptr); }, {{"medb", 0, 0, 0, 0, 0}}},
        {"media bins view", [&] { return UndoSaveMedia(project, 56, nullptr); }, {{"medc", 0, 0, 0, 0, 0}}},
        {"groups", [&] { return UndoSaveEventGroups(project); }, {{"egls", 0, 0, 0, 0, 0}}},
        {"time selection", [&] { return UndoSaveTimeSelection(project); }, {{"tsel", 0, 0, 0, 0, 0}}},
        {"focus", [&] { return UndoSaveTimelineFocus(project); }, {{"ased", 0, 0, 0, 0, 0}}},
        {"edit context",
         [&] { return UndoSaveEditContext(project, &dummy, 5, -6); },
         {{"edtc", 0, low, high, 5, -6}}},
        {"prerender list",
         [&] { return UndoSavePrerenderedRanges(project, nullptr, 61); },
         {{"vpls", 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each request in a fresh step, so that no key of an earlier case is in the way.
        UndoEnd(project, 0);
        ASSERT_EQ(UndoBegin(project, 1, nullptr), S_OK);
        Written().clear();
        EXPECT_EQ(c.save(), S_OK);
        EXPECT_EQ(Written(), c.parts);
        EXPECT_EQ(PartsInRecord(), static_cast<int>(c.parts.size()));
    }
}

TEST_F(UndoSavers, TrackPartsAreSavedOncePerStepUnlessForced) {
    EXPECT_EQ(UndoSaveTrack(project, a, 13, 0), S_OK);
    EXPECT_EQ(UndoSaveTrack(project, a, 13, 0), 0);
    EXPECT_EQ(UndoSaveTrack(project, a, 13, 2), 0) << "only force 1 skips the test";
    EXPECT_EQ(PartsInRecord(), 1);
    EXPECT_EQ(UndoSaveTrack(project, a, 13, 1), S_OK);
    EXPECT_EQ(PartsInRecord(), 2);
    EXPECT_EQ(UndoSaveTrack(project, b, 13, 0), S_OK);
    EXPECT_EQ(PartsInRecord(), 3);
}

// Before a track is inserted at an index, the header of the group head there is saved: the new track may
// join its group. Other tracks save nothing.
TEST_F(UndoSavers, TheTrackNameIsSavedBeforeAnInsertAtAGroupHead) {
    HVTRACK* c = AddTrack(2);
    CHvTrackView* view = TrackView_Create(project);
    ASSERT_NE(view, nullptr);
    TrackView_SetMain(view);
    ASSERT_EQ(TrackGroup_Create(project, view, 1, 2, -1), S_OK); // b heads b and c
    Written().clear();
    EXPECT_EQ(Project_UndoSaveTrackName(project, 0), 0) << "a is in no group";
    EXPECT_EQ(Project_UndoSaveTrackName(project, 2), 0) << "c is a member, not the head";
    EXPECT_EQ(Project_UndoSaveTrackName(project, 7), 0) << "no track there";
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(Project_UndoSaveTrackName(project, 1), S_OK);
    EXPECT_EQ(Written(), (std::vector<PartCall>{{"tkhd", 0, 1, 0, 0, 0}}));
    EXPECT_EQ(Project_UndoSaveTrackName(project, 1), 0) << "once per step";
    TrackView_SetMain(nullptr);
    TrackView_Destroy(view);
    (void)c;
}

TEST_F(UndoSavers, BothPartsUnderOneKeyDoNotCoverTheSinglePart) {
    EXPECT_EQ(UndoSaveTrack(project, a, 16, 0), S_OK);
    EXPECT_EQ(UndoSaveTrack(project, a, 16, 0), 0);
    EXPECT_EQ(UndoSaveTrack(project, a, 14, 0), S_OK);
    EXPECT_EQ(WrittenTags(), (std::vector<std::string>{"tkau", "tkes", "tkau"}));
}

TEST_F(UndoSavers, EventPartsAreKeyedByTrackPartAndEvent) {
    EXPECT_EQ(UndoSaveEvent(project, e0, 2, 0), S_OK);
    EXPECT_EQ(UndoSaveEvent(project, e0, 2, 0), 0);
    EXPECT_EQ(UndoSaveEvent(project, e0, 2, 5), S_OK) << "any non-zero force saves again";
    EXPECT_EQ(UndoSaveEvent(project, e1, 2, 0), S_OK);
    EXPECT_EQ(UndoSaveEvent(project, e1, 57, 0), S_OK);
    EXPECT_EQ(UndoSaveEventPanCrop(project, e1, 59, 1, 0), S_OK);
    EXPECT_EQ(UndoSaveEventPanCrop(project, e1, 59, 2, 0), 0) << "the value is not part of the key";
    EXPECT_EQ(PartsInRecord(), 5);
    // An event effect is keyed by track and effect, not by event.
    EXPECT_EQ(UndoSaveEventFx(project, e0, 1, 60), S_OK);
    EXPECT_EQ(UndoSaveEventFx(project, e1, 1, 60), 0);
    EXPECT_EQ(UndoSaveEventFx(project, e1, 2, 60), S_OK);
}

TEST_F(UndoSavers, BusAndEffectKeys) {
    EXPECT_EQ(UndoSaveBus(project, 3, 1, 43), S_OK);
    EXPECT_EQ(UndoSaveBus(project, 3, 1, 43), 0);
    EXPECT_EQ(UndoSaveBus(project, 11, 1, 43), S_OK) << "another kind is another node";
    EXPECT_EQ(UndoSaveBusFx(project, 3, 1, 0, 39), S_OK);
    EXPECT_EQ(UndoSaveBusFx(project, 3, 1, 0, 39), 0);
    EXPECT_EQ(UndoSaveBusFx(project, 4, 1, 0, 39), 0) << "the bus effect key holds no kind";
    EXPECT_EQ(UndoSaveTrackFx(project, a, 0, 50), S_OK);
    EXPECT_EQ(UndoSaveTrackFx(project, a, 0, 50), 0);
    EXPECT_EQ(UndoSaveChainPart(project, a, 0, 14), S_OK);
    EXPECT_EQ(UndoSaveChainPart(project, a, 0, 15), 0) << "one context save per track and step";
    EXPECT_EQ(UndoSaveChainPart(project, nullptr, 2, 46), S_OK);
    EXPECT_EQ(UndoSaveChainPart(project, nullptr, 2, 47), 0);
}

TEST_F(UndoSavers, ProjectPartsTestTheirKeyOnlyWhenAsked) {
    EXPECT_EQ(UndoSaveProjectPart(project, nullptr, 23, 0), S_OK);
    EXPECT_EQ(UndoSaveProjectPart(project, nullptr, 23, 0), S_OK) << "force 0: no key test";
    EXPECT_EQ(UndoSaveProjectPart(project, nullptr, 23, 1), 0) << "but the key was added";
    EXPECT_EQ(UndoSaveProjectPart(project, a, 14, 0), S_OK);
    EXPECT_EQ(UndoSaveProjectPart(project, a, 14, 1), 0) << "force is not used with a track";
    EXPECT_EQ(UndoSaveTrack(project, a, 14, 0), 0) << "the same key as the track saver";
    EXPECT_EQ(UndoSaveParams(project), S_OK);
    EXPECT_EQ(UndoSaveParams(project), 0);
    EXPECT_EQ(UndoSavePendingRipple(project, 29), S_OK);
    EXPECT_EQ(UndoSavePendingRipple(project, 29), S_OK) << "the ripple state has no key";
    EXPECT_EQ(WrittenTags(), (std::vector<std::string>{"prja", "prja", "tkau", "prm ", "prpl", "prpl"}));
}

TEST_F(UndoSavers, MarkerPartsAreSavedOnceWhicheverMarkerIsPassed) {
    tHVLIST* markers = Project_GetMarkerList(project);
    _hvmarker* m[3];
    for (int i = 0; i < 3; ++i) {
        m[i] = Marker_New(1000 * i, 0, 0, 0, nullptr);
        ASSERT_EQ(HvList_InsertList(markers, -1, &m[i], 1), S_OK);
    }
    EXPECT_EQ(UndoSaveMarker(project, m[2], 4), S_OK);
    EXPECT_EQ(UndoSaveMarker(project, m[1], 4), 0);
    EXPECT_EQ(UndoSaveMarker(project, nullptr, 3), S_OK);
    EXPECT_EQ(UndoSaveMarker(project, nullptr, 3), 0);
    ASSERT_EQ(Written().size(), 2u);
    EXPECT_EQ(Written()[0], (PartCall{"mark", 0, 2, 0, 0, 0}));
    EXPECT_EQ(Written()[1], (PartCall{"mkls", 0, 0, 0, 0, 0}));

    tHVLIST* commands = Project_GetCommandMarkerList(project);
    _hvmarker* c = Marker_New(0, 0, 0, 0, nullptr);
    ASSERT_EQ(HvList_InsertList(commands, -1, &c, 1), S_OK);
    EXPECT_EQ(UndoSaveMarker(project, c, 6), S_OK);
    EXPECT_EQ(Written().back(), (PartCall{"cmrk", 0, 0, 0, 0, 0}));
    EXPECT_EQ(UndoSaveMarker(project, m[0], 8), E_INVALIDARG) << "not a keyframe marker";
}

TEST_F(UndoSavers, MediaRecordsAtEveryCallThePoolOnce) {
    HVMEDIA* media = HVMEDIA::Create(L"C:\\media\\clip.wav");
    ASSERT_NE(media, nullptr);
    const int32_t id = media->mediaId;
    EXPECT_EQ(UndoSaveMedia(project, 51, media), S_OK);
    EXPECT_EQ(UndoSaveMedia(project, 51, media), S_OK);
    EXPECT_EQ(UndoSaveMedia(project, 52, nullptr), S_OK);
    EXPECT_EQ(UndoSaveMedia(project, 52, nullptr), 0);
    EXPECT_EQ(UndoSaveMedia(project, 53, media), S_OK);
    EXPECT_EQ(UndoSaveMedia(project, 54, media), S_OK);
    EXPECT_EQ(UndoLog_GetListsSaved(log()), 1);
    std::vector<PartCall> expected = {{"med ", 0, id, 0, 0, 0},
                                      {"med ", 0, id, 0, 0, 0},
                                      {"medp", 0, 0, 0, 0, 0},
                                      {"med ", 2, id, 0, 0, 0},
                                      {"med ", 1, id, 0, 0, 0}};
    EXPECT_EQ(Written(), expected);
    HVMEDIA::Release(media);
}

TEST_F(UndoSavers, ListSaversSetTheListsFlag) {
    EXPECT_EQ(UndoLog_GetListsSaved(log()), 0);
    EXPECT_EQ(UndoSaveTrackOrder(project, 22), S_OK);
    EXPECT_EQ(UndoLog_GetListsSaved(log()), 1);
    EXPECT_EQ(UndoSaveTrackOrder(project, 22), S_OK) << "the order is saved at every call";
    EXPECT_EQ(UndoSaveEventGroups(project), S_OK);
    EXPECT_EQ(UndoSaveEventGroups(project), 0);
    EXPECT_EQ(UndoLog_GetGroupsSaved(log()), 1);
    // The prerendered ranges go once per step through the same flag.
    EXPECT_EQ(UndoSavePrerenderedRanges(project, nullptr, 61), 0);
    EXPECT_EQ(WrittenTags(), (std::vector<std::string>{"tklo", "tklo", "egls"}));
}

TEST_F(UndoSavers, PartsTheSaverDoesNotListFail) {
    struct Case {
        const char* what;
        std::function<int()> save;
        HRESULT expected;
    } cases[] = {
        {"bus track part 18", [&] { return UndoSaveTrack(project, a, 18, 0); }, E_FAIL},
        {"track part 2", [&] { return UndoSaveTrack(project, a, 2, 0); }, E_FAIL},
        {"order 23", [&] { return UndoSaveTrackOrder(project, 23); }, E_FAIL},
        {"event part 1", [&] { return UndoSaveEvent(project, e0, 1, 0); }, E_FAIL},
        {"pan/crop 58", [&] { return UndoSaveEventPanCrop(project, e0, 58, 0, 0); }, E_FAIL},
        {"event fx 50", [&] { return UndoSaveEventFx(project, e0, 0, 50); }, E_FAIL},
        {"bus 39", [&] { return UndoSaveBus(project, 3, 1, 39); }, E_FAIL},
        {"bus fx 41", [&] { return UndoSaveBusFx(project, 3, 1, 0, 41); }, E_FAIL},
        {"track fx 60", [&] { return UndoSaveTrackFx(project, a, 0, 60); }, E_FAIL},
        {"project 29", [&] { return UndoSaveProjectPart(project, nullptr, 29, 0); }, E_FAIL},
        {"project track 13", [&] { return UndoSaveProjectPart(project, a, 13, 0); }, E_FAIL},
        {"chain 45", [&] { return UndoSaveChainPart(project, nullptr, 0, 45); }, E_FAIL},
        {"ripple 28", [&] { return UndoSavePendingRipple(project, 28); }, E_FAIL},
        {"marker 11", [&] { return UndoSaveMarker(project, nullptr, 11); }, E_FAIL},
        {"media 57", [&] { return UndoSaveMedia(project, 57, nullptr); }, E_FAIL},
        {"range 63", [&] { return UndoSavePrerenderedRanges(project, nullptr, 63); }, E_FAIL},
        {"event as track", [&] { return UndoSaveTrack(project, reinterpret_cast<HVTRACK*>(e0), 13, 0); },
         E_INVALIDARG},
        {"event as project track",
         [&] { return UndoSaveProjectPart(project, reinterpret_cast<HVTRACK*>(e0), 14, 0); }, E_INVALIDARG},
        {"media record without media", [&] { return UndoSaveMedia(project, 51, nullptr); }, E_INVALIDARG},
        {"marker not in its list", [&] { return UndoSaveMarker(project, nullptr, 4); }, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoEnd(project, 0);
        ASSERT_EQ(UndoBegin(project, 1, nullptr), S_OK);
        UndoSaveTrack(project, b, 13, 0);
        UndoMarkModified(project);
        UndoEnd(project, 0);
        ASSERT_EQ(UndoRecords(), 1);
        ASSERT_EQ(UndoBegin(project, 1, nullptr), S_OK);
        const int boxes = ErrorBoxes(c.expected);
        EXPECT_EQ(c.save(), c.expected);
        EXPECT_EQ(UndoRecords(), 0) << "the failure clears the history";
        EXPECT_EQ(ErrorBoxes(c.expected), boxes + 1);
        // The paired close then has no record and fails too.
        EXPECT_EQ(UndoEnd(project, 0), E_FAIL);
        ASSERT_EQ(UndoBegin(project, 1, nullptr), S_OK);
    }
}

TEST_F(UndoSavers, OutsideABracketSaversFail) {
    UndoEnd(project, 0);
    EXPECT_EQ(UndoSaveTrack(project, a, 13, 0), E_FAIL);
    EXPECT_EQ(UndoSaveParams(project), E_FAIL);
    EXPECT_EQ(ErrorBoxes(E_FAIL), 2);
    EXPECT_TRUE(Written().empty());
    HvApp_SetFlags(HVAPPF_UNDOOFF, HVAPPF_UNDOOFF);
    EXPECT_EQ(UndoSaveTrack(project, a, 13, 0), 1);
    EXPECT_EQ(Project_UndoSaveAll(project), 1);
    EXPECT_EQ(UndoSaveEventsOfTracks(project, nullptr), 1);
    HvApp_SetFlags(HVAPPF_UNDOOFF, 0);
    ASSERT_EQ(UndoBegin(project, 1, nullptr), S_OK);
}

TEST_F(UndoSavers, SaveAllWritesEveryProjectPartInOrder) {
    EXPECT_EQ(UndoSaveMarker(project, nullptr, 3), S_OK);
    Written().clear();
    EXPECT_EQ(Project_UndoSaveAll(project), 0);
    EXPECT_EQ(WrittenTags(),
              (std::vector<std::string>{"cmls", "kmls", "dmls", "pves", "pvfx", "prm ", "egls", "tkli",
                                        "medb", "medp", "prjs", "prja", "prjv", "prjf"}));
    // Later requests for the same parts in this step are skipped.
    Written().clear();
    EXPECT_EQ(UndoSaveProjectPart(project, nullptr, 23, 1), 0);
    EXPECT_EQ(UndoSaveMedia(project, 52, nullptr), 0);
    EXPECT_EQ(UndoSaveEventGroups(project), 0);
    EXPECT_EQ(UndoSaveMarker(project, nullptr, 9), 0);
    EXPECT_TRUE(Written().empty());
}

TEST_F(UndoSavers, EventsOfTracksSaveEachTrackOnceAndTheGroups) {
    HVEVENT* e2 = AddEvent(a, 0, 500);
    tHVLIST list{};
    ASSERT_EQ(HvList_CreatePtrList(&list, 4, 4), S_OK);
    EXPECT_EQ(UndoSaveEventsOfTracks(project, &list), 0) << "an empty list";
    for (HVEVENT* e : {e0, e1, e2}) HvList_InsertList(&list, -1, &e, 1);
    EXPECT_EQ(UndoSaveEventsOfTracks(project, &list), S_OK);
    EXPECT_EQ(Written(), (std::vector<PartCall>{{"tkls", 0, 1, 0, 0, 0}, {"tkls", 0, 0, 0, 0, 0}}));
    EXPECT_EQ(UndoLog_GetListsSaved(log()), 1);

    UndoMarkModified(project);
    UndoEnd(project, 0);
    ASSERT_EQ(UndoBegin(project, 1, nullptr), S_OK);
    Written().clear();
    e1->groupCount = 1;
    EXPECT_EQ(UndoSaveEventsOfTracks(project, &list), S_OK);
    EXPECT_EQ(WrittenTags(), (std::vector<std::string>{"tkls", "tkls", "egls"}));
    e1->groupCount = 0;
    HvList_Destroy(&list);
}

} // namespace
} // namespace undotest
