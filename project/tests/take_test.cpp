#include "fixture.h"

#include "project/eventprops.h"
#include "project/videoformat.h"
#include "windows/trimmer.h"

using namespace modeltest;

namespace {

class Takes : public ProjectTest {
protected:
    HVTAKE Template(int64_t offset, int64_t length, const wchar_t* name = nullptr) {
        HVTAKE t{};
        t.offset = offset;
        t.length = length;
        t.name = const_cast<wchar_t*>(name);
        return t;
    }
};

TEST_F(Takes, OneTakeWithoutAList) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\one.wav", 2, 10 * kSecond);
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEventWithMedia(track, 0, 4 * kSecond, media);
    EXPECT_EQ(e->takes, nullptr);
    EXPECT_EQ(Event_GetTakeCount(e), 1);
    EXPECT_EQ(Event_GetTake(e, 0), e->activeTake);
    EXPECT_EQ(Event_GetTake(e, -1), e->activeTake);
    EXPECT_EQ(Event_GetTake(e, 1), nullptr);
    EXPECT_EQ(Event_GetActiveTakeIndex(e), 0);
    EXPECT_EQ(e->activeTake->tag, HVTAKE_KIND);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, media), 1);
}

TEST_F(Takes, ChoosingTakesCreatesTheListAndClearingKeepsTheOldTake) {
    HVMEDIA* first = MakeMedia(L"C:\\media\\first.wav", 2, 10 * kSecond);
    HVMEDIA* second = MakeMedia(L"C:\\media\\second.wav", 2, 10 * kSecond);
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEventWithMedia(track, 0, 4 * kSecond, first);
    HVTAKE* original = e->activeTake;
    HVTAKE t = Template(0, 4 * kSecond, L"Alt");
    ASSERT_EQ(Project_AddTake(project, e, second, &t, 1, 0), S_OK);
    ASSERT_NE(e->takes, nullptr);
    EXPECT_EQ(Event_GetTakeCount(e), 2);
    EXPECT_EQ(e->activeTake, original);
    int count = e->changeCount;
    EXPECT_EQ(Project_SetActiveTake(project, e, 1), S_OK);
    EXPECT_STREQ(e->activeTake->name, L"Alt");
    EXPECT_EQ(Event_GetActiveTakeIndex(e), 1);
    EXPECT_GT(e->changeCount, count);
    EXPECT_EQ(Project_SetActiveTake(project, e, 5), E_FAIL);
    EXPECT_EQ(Project_SetActiveTake(project, e, -1), S_OK);
    EXPECT_EQ(e->activeTake, nullptr);
    EXPECT_EQ(Event_GetActiveTakeIndex(e), -1);
    EXPECT_EQ(Event_GetTakeCount(e), 2) << "both takes stay in the list";
    EXPECT_EQ(Project_DeleteTake(project, e, Event_GetTake(e, 1)), S_OK);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, second), -1) << "the last reference went";
    EXPECT_EQ(Project_SetActiveTake(project, e, 0), S_OK);
    EXPECT_EQ(e->takes, nullptr) << "one active take needs no list";
}

TEST_F(Takes, ClearingTheOnlyTakeKeepsItInANewList) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\only.wav", 2, 10 * kSecond);
    HVEVENT* e = AddEventWithMedia(AddTrack(2), 0, 4 * kSecond, media);
    HVTAKE* take = e->activeTake;
    EXPECT_EQ(Project_SetActiveTake(project, e, -1), S_OK);
    ASSERT_NE(e->takes, nullptr);
    EXPECT_EQ(Event_GetTake(e, 0), take);
    HVTAKE* stranger = take + 1;
    EXPECT_EQ(Project_DeleteTake(project, e, stranger), E_FAIL);
}

TEST_F(Takes, DefaultNamesAreNotStored) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\named.wav", 2, 10 * kSecond);
    HVEVENT* e = AddEventWithMedia(AddTrack(2), 0, kSecond, media);
    EXPECT_EQ(Take_SetName(e->activeTake, L"<untitled take>"), S_OK);
    EXPECT_EQ(e->activeTake->name, nullptr);
    Take_SetName(e->activeTake, L"  Take 2 ");
    EXPECT_STREQ(e->activeTake->name, L"Take 2");
    Take_SetName(e->activeTake, nullptr);
    EXPECT_EQ(e->activeTake->name, nullptr);
}

struct TakeRangeCase {
    bool loop;
    int64_t offset, length;
    int64_t storedOffset, storedLength;
};

TEST_F(Takes, RangesWrapForLoopsAndClampOtherwise) {
    const int64_t m = 10 * kSecond;
    const TakeRangeCase cases[] = {
        {true, -1, 2 * kSecond, m - 1, 1},
        {false, -1, 2 * kSecond, 0, 2 * kSecond},
        {false, 15 * kSecond, 2 * kSecond, m - 1, 1},
        {true, 12 * kSecond, 1, 2 * kSecond, 8 * kSecond}, // a loop's length is the rest of the media
        {false, 3 * kSecond, 20 * kSecond, 3 * kSecond, 7 * kSecond},
    };
    HVMEDIA* media = MakeMedia(L"C:\\media\\range.wav", 2, m);
    HVTRACK* track = AddTrack(2);
    for (const TakeRangeCase& c : cases) {
        HVEVENT* e = AddEventWithMedia(track, 0, 4 * kSecond, media);
        if (c.loop) e->flags |= HVEVENT_F_LOOP;
        int64_t offset = c.offset, length = c.length;
        EXPECT_EQ(Event_SetTakeRange(e, nullptr, &offset, &length), 0);
        EXPECT_EQ(offset, c.storedOffset) << c.offset;
        EXPECT_EQ(length, c.storedLength);
        EXPECT_EQ(e->activeTake->offset, c.storedOffset);
        Project_DeleteEvent(project, e, 0);
    }
}

TEST_F(Takes, RateAndStretchMethodScaleTheMediaLength) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\rate.wav", 2, 10 * kSecond);
    HVEVENT* e = AddEventWithMedia(AddTrack(2), 0, kSecond, media);
    e->playbackRate = 2.0;
    int64_t offset, length;
    EXPECT_EQ(Project_GetTakeRange(project, e, nullptr, &offset, &length, 1), S_OK);
    EXPECT_EQ(length, 5 * kSecond);
    Event_SetStretchMethod(e, 3, 0);
    Project_GetTakeRange(project, e, nullptr, &offset, &length, 1);
    EXPECT_EQ(length, 10 * kSecond) << "method 3 does not scale media positions";
    Project_GetTakeRange(project, e, nullptr, &offset, &length, 0);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(length, kSecond);
}

TEST_F(Takes, StillImagesHaveNoRange) {
    HVMEDIA* still = MakeMedia(L"C:\\media\\still.png", 3, 10 * kSecond, 0.0);
    HVEVENT* e = AddEventWithMedia(AddTrack(3), 0, kSecond, still);
    int64_t offset = 5, length = 5;
    EXPECT_EQ(Project_GetTakeRange(project, e, nullptr, &offset, &length, 0), S_OK);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(Event_SetTakeRange(e, nullptr, &offset, nullptr), 1);
    HVEVENT* empty = AddEvent(e->track, 5 * kSecond, kSecond);
    EXPECT_EQ(Project_GetTakeRange(project, empty, nullptr, &offset, &length, 0), E_FAIL);
}

TEST_F(Takes, ResizingTheEventShiftsItsTakes) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\shift.wav", 2, 10 * kSecond);
    HVEVENT* e = AddEventWithMedia(AddTrack(2), 2 * kSecond, 4 * kSecond, media, kSecond);
    int64_t start = 3 * kSecond, length = 3 * kSecond;
    Event_SetStartAndLength(e, &start, &length, 3, nullptr, 0, 0);
    EXPECT_EQ(e->activeTake->offset, 2 * kSecond) << "the offset follows the start edge";
    EXPECT_EQ(e->activeTake->length, 3 * kSecond);
}

TEST_F(Takes, ReplacingMediaMovesTheReferenceAndFallsBackToTheFirstStream) {
    HVMEDIA* old = MakeMedia(L"C:\\media\\old.wav", 2, 10 * kSecond);
    HVMEDIA* fresh = MakeMedia(L"C:\\media\\new.wav", 2, 4 * kSecond);
    HVMEDIASTREAM* secondStream = HVMEDIA::AddStream(old, 2);
    secondStream->length = 10 * kSecond;
    HVEVENT* e = AddEventWithMedia(AddTrack(2), 0, 6 * kSecond, old);
    e->activeTake->streamIndex = 1;
    Take_SetName(e->activeTake, L"old.wav");
    ClearWords();
    EXPECT_EQ(Take_ReplaceMedia(e->activeTake, fresh), S_OK);
    EXPECT_EQ(e->activeTake->media, fresh);
    EXPECT_EQ(e->activeTake->streamIndex, 0);
    EXPECT_STREQ(e->activeTake->name, L"new.wav") << "a name equal to the old media's follows the new one";
    EXPECT_EQ(e->activeTake->length, 4 * kSecond) << "fitted to the new media";
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, old), -1);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, fresh), 1);
    EXPECT_TRUE(*HvApp_GetUpdateWord(HVUPDATE_FIRST) & HVUPD1_TAKEMEDIA);
    HVMEDIA* video = MakeMedia(L"C:\\media\\video.mp4", 3, 4 * kSecond);
    EXPECT_EQ(Take_ReplaceMedia(e->activeTake, video), S_OK) << "no audio stream: the take goes";
    EXPECT_EQ(e->activeTake, nullptr);
}

TEST_F(Takes, TrimmerTracksHoldTheirMediaInTheGlobalPool) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\trimmer.wav", 2, 10 * kSecond);
    HVTRACK* track = AddTrack(2);
    TrimmerWindow_AddPrivateTrack(track);
    int before = MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), media);
    HVEVENT* e = AddEventWithMedia(track, 0, kSecond, media);
    EXPECT_EQ(MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), media), before + 1);
    Project_DeleteTake(project, e, e->activeTake);
    EXPECT_EQ(MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), media), before);
    TrimmerWindow_RemovePrivateTrack(track);
}

TEST_F(Takes, SourceStartAndVideoSourceFormat) {
    HVMEDIA* audio = MakeMedia(L"C:\\media\\src.wav", 2, 10 * kSecond);
    HVEVENT* a = AddEventWithMedia(AddTrack(2), 0, kSecond, audio, 1000001);
    a->playbackRate = 2.0;
    HVSTREAMSLOT slot{48000, 2};
    int64_t source = Event_GetSourceStart(&slot, 1, a);
    EXPECT_EQ(source, 2000000) << "2000002 snapped to the 48 kHz sample grid";
    EXPECT_EQ(Event_GetSourceStart(nullptr, 0, a), 2000002);

    HVMEDIA* video = MakeMedia(L"C:\\media\\src.mp4", 3, 10 * kSecond, 25.0);
    HVMEDIASTREAM* stream = HVMEDIA::FindStreamOfType(video, 3);
    stream->orientation = 1;
    stream->stereoMode = 3;
    reinterpret_cast<HVFRAMEINFO*>(stream->frameDescription)->pixelAspect = 2.0;
    HVEVENT* v = AddEventWithMedia(AddTrack(3), 0, kSecond, video);
    SIZE size;
    HVFRAMEINFO info;
    EXPECT_EQ(Event_GetVideoSourceFormat(project, v, -1, nullptr, &info, &size), 25.0);
    EXPECT_EQ(size.cx, 1080);
    EXPECT_EQ(size.cy, 960) << "side by side halves the width, then the quarter turn swaps";
    EXPECT_EQ(info.pixelAspect, 0.5);
    HVEVENT* bare = AddEvent(v->track, 5 * kSecond, kSecond);
    EXPECT_EQ(Event_GetVideoSourceFormat(project, bare, 0, nullptr, nullptr, &size),
              Project_GetFrameRate(project, 0));
}

} // namespace
