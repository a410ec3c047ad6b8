#include "fixture.h"

#include "dialogs/prefs/prefs.h"
#include "project/persist/marker.h"
#include "project/persist/undo_log.h"

#include <cstring>

using namespace modeltest;

namespace {

class Accessors : public ProjectTest {};

TEST_F(Accessors, OptionBitsHaveGettersAndSettersThatAcceptNull) {
    EXPECT_EQ(Project_GetModifiedFlag(nullptr), 0);
    Project_SetModifiedFlag(nullptr, 1);
    Project_SetModifiedFlag(project, 3);
    EXPECT_EQ(project->optionFlags, HVPROJOPT_MODIFIED) << "the setter keeps only value & 1";
    Project_SetSurroundAsked(project, 1);
    Project_SetVideoMatchAsked(project, 1);
    EXPECT_EQ(project->optionFlags, 0xDu);
    ClearWords();
    Project_SetPrerenderModified(nullptr, 1);
    EXPECT_EQ(*HvApp_GetUpdateWord(HVUPDATE_FIRST), 0x208u) << "also for a null project";
    Project_SetPrerenderModified(project, 1);
    EXPECT_EQ(Project_GetPrerenderModified(project), 1);
    Project_SetModifiedFlag(project, 0);
    Project_SetSurroundAsked(project, 0);
    EXPECT_EQ(Project_GetVideoMatchAsked(project), 1);
    EXPECT_EQ(Project_GetPreviewState(nullptr), nullptr);
    int state;
    EXPECT_EQ(Project_SetPreviewState(project, &state), nullptr);
    EXPECT_EQ(Project_SetPreviewState(project, nullptr), &state);
    EXPECT_EQ(Project_GetCDMarkerList(nullptr), nullptr);
}

TEST_F(Accessors, ModifiedFollowsFlagsUndoLogAndMuteSolo) {
    EXPECT_EQ(Project_IsModified(project), 0);
    project->undoLog->unsavedChanges = 1;
    EXPECT_EQ(Project_IsModified(project), 1);
    project->undoLog->unsavedChanges = 0;
    Project_SetPrerenderModified(project, 1);
    EXPECT_EQ(Project_IsModified(project), 1);
    Project_SetPrerenderModified(project, 0);
    HVTRACK* track = AddTrack(2);
    Project_StoreSaveInfo(project, 0, 0, L"C:\\saved.crp");
    EXPECT_EQ(Project_IsModified(project), 0);
    track->flags |= HVTRACK_F_MUTE;
    EXPECT_EQ(Project_IsModified(project), 1) << "mute changed since the save";
    Project_StoreSaveInfo(project, 0, 0, nullptr);
    EXPECT_EQ(Project_IsModified(project), 0);
    EXPECT_STREQ(project->lastSaveInfoPath, L"");
}

TEST_F(Accessors, FilePathUniqueIdAndCounters) {
    EXPECT_EQ(Project_GetFilePath(project), nullptr);
    Project_SetUntitled(project, 0);
    EXPECT_EQ(Project_GetFilePath(project), project->title);
    const wchar_t* id = Project_GetUniqueId(project);
    EXPECT_EQ(wcslen(id), 38u);
    EXPECT_EQ(id[0], L'{');
    EXPECT_EQ(id[37], L'}');
    wchar_t first[64];
    wcscpy(first, id);
    EXPECT_STREQ(Project_GetUniqueId(project), first) << "made once, then stable";
    EXPECT_EQ(Project_NextScriptObjectNumber(project), 1);
    EXPECT_EQ(Project_NextScriptObjectNumber(project), 2);
    EXPECT_EQ(Project_BumpRenderGeneration(project, 0), 1) << "a counter of 0 bumped by 0 stores 1";
    EXPECT_EQ(Project_BumpRenderGeneration(project, 5), 6);
    EXPECT_EQ(Project_BumpRenderGeneration(project, -10), 1);
}

TEST_F(Accessors, VideoTracksOnTopRaisesItsBitOnlyWhenItChanges) {
    project->ownDirtyWord = 0;
    ClearWords();
    EXPECT_EQ(Project_SetVideoTracksOnTop(project, project->videoTracksOnTop), project->videoTracksOnTop);
    EXPECT_EQ(ProjectWord(), 0u);
    EXPECT_EQ(Project_SetVideoTracksOnTop(project, 1), 1);
    EXPECT_EQ(ProjectWord(), HVDIRTY_VIDEOFORMAT);
}

struct RulerCase {
    int format;
    double fps;
    int expected;
};

TEST_F(Accessors, RulerFrameRatePicksTheFittingSmpteFormat) {
    const RulerCase cases[] = {
        {6, 30000.0 / 1001.0, 6}, // drop frame stays drop frame
        {7, 30000.0 / 1001.0, 8},
        {7, 48.0, 10},
        {9, 100.0, 9},
        {8, 24000.0 / 1001.0, 18},
        {10, 25.0, 9},
        {7, 30.0, 7},
        {0, 25.0, 0}, // not an SMPTE format
        {18, 60.0, 7},
    };
    for (const RulerCase& c : cases) {
        project->timeFormat = c.format;
        EXPECT_EQ(Project_SetRulerFrameRate(project, c.fps), 0);
        EXPECT_EQ(project->timeFormat, c.expected) << c.format << " at " << c.fps;
        EXPECT_EQ(project->rulerFrameRate, c.fps);
    }
}

TEST_F(Accessors, RulerFrameRateUpdatesTheShownSettingsOfTheSameRate) {
    project->timeFormat = 7;
    HVTIMEDISPLAYSETTINGS* shown = HvApp_GetTimeDisplaySettings();
    shown->frameRate = 29.971;
    shown->format = 7;
    Project_SetRulerFrameRate(project, 30000.0 / 1001.0);
    EXPECT_EQ(shown->format, 8);
    EXPECT_EQ(shown->frameRate, 30000.0 / 1001.0);
    shown->frameRate = 25.0;
    Project_SetRulerFrameRate(project, 24.0);
    EXPECT_EQ(shown->frameRate, 25.0) << "another rate is left alone";
}

TEST_F(Accessors, DefaultStillLengthSnapsToWholeFrames) {
    tHVAPPPREFS* prefs = &g_AppPrefs;
    int64_t saved = prefs->ntDefVideoStillLength;
    prefs->ntDefVideoStillLength = 5 * kSecond;
    project->rulerFrameRate = 30000.0 / 1001.0;
    EXPECT_EQ(Project_GetDefaultLengthFrames(project), 50050000) << "frame 150 at 29.97 fps";
    project->rulerFrameRate = 25.0;
    EXPECT_EQ(Project_GetDefaultLengthFrames(project), 5 * kSecond);
    EXPECT_EQ(Project_GetDefaultLengthFrames(nullptr), 5 * kSecond);
    prefs->ntDefVideoStillLength = saved;
}

TEST_F(Accessors, TrimPreviewCameraAndRecordFolder) {
    int64_t a, b;
    int edgeA;
    EXPECT_EQ(Project_GetTrimPreview(project, &a, &edgeA, nullptr, nullptr), 0);
    EXPECT_EQ(a, -1);
    Project_SetTrimPreview(project, 7, 1, 9, 2);
    int edgeB;
    EXPECT_EQ(Project_GetTrimPreview(project, &a, &edgeA, &b, &edgeB), 1);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(edgeA, 1);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(edgeB, 2);
    tCAMERASETTINGS camera;
    Project_GetCameraSettings(project, &camera);
    camera.fieldOfView = 60;
    Project_SetCameraSettings(project, &camera);
    EXPECT_EQ(project->camera.fieldOfView, 60);
    EXPECT_EQ(Project_HasRecordFolder(project), 0);
    EXPECT_EQ(Project_IsRecordFolderWritable(project), 0);
    Project_SetRecordFolderChosen(project);
    EXPECT_EQ(Project_HasRecordFolder(project), 1);
    GetTempPathW(HVPROJECT_TEXT, project->recordFolder);
    EXPECT_EQ(Project_IsRecordFolderWritable(project), 1);
    wcscpy(project->recordFolder, L"C:\\no\\such\\folder");
    EXPECT_EQ(Project_IsRecordFolderWritable(project), 0);
}

TEST_F(Accessors, TracksByIndexAndType) {
    AddTrack(2);
    AddTrack(3);
    AddTrack(2);
    EXPECT_EQ(Project_GetTrackCount(project), 3);
    EXPECT_EQ(Project_CountTracksOfType(project, 2), 2);
    EXPECT_EQ(Project_GetTrack(project, 3), nullptr);
    EXPECT_EQ(Project_GetTrack(project, -1), nullptr);
    EXPECT_EQ(Project_CheckTracks(project), S_OK);
    HVTRACK* null = nullptr;
    HvList_InsertList(project->trackList, -1, &null, 1);
    EXPECT_EQ(Project_CheckTracks(project), static_cast<HRESULT>(0x8004E025L));
    HvList_DeleteList(project->trackList, 3, 1, 0);
}

TEST_F(Accessors, MarkerListEndCoversRegions) {
    tHVLIST* list = Project_GetMarkerList(project);
    EXPECT_EQ(MarkerList_GetEnd(list), 0);
    EXPECT_EQ(MarkerList_GetEnd(nullptr), 0);
    _hvmarker* markers[] = {Marker_New(5 * kSecond, 0, 0, 0, L"a"),
                            Marker_New(2 * kSecond, 10 * kSecond, HVMARKER_FLAG_REGION, 0, nullptr),
                            Marker_New(9 * kSecond, 50 * kSecond, 0, 0, nullptr)};
    HvList_InsertList(list, -1, markers, 3);
    EXPECT_EQ(MarkerList_GetEnd(list), 12 * kSecond) << "a marker's length counts only for regions";
    EXPECT_EQ(MarkerList_DeleteAll(list), S_OK);
    EXPECT_EQ(list->nItems, 0);
}

TEST_F(Accessors, SummaryItemsAreCopiedInOrder) {
    EXPECT_EQ(Project_CopySummaryItems(project), nullptr);
    HvSummary_SetItem(&project->summary, HVSUMMARY_ID('I', 'N', 'A', 'M'), L"Title");
    HvSummary_SetItem(&project->summary, HVSUMMARY_ID('I', 'C', 'M', 'T'), L"Comment");
    tHVLIST* copy = Project_CopySummaryItems(project);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->nItems, 2);
    auto* second = reinterpret_cast<HVSUMMARYCOPY**>(copy->pItems)[1];
    EXPECT_EQ(second->id, static_cast<int32_t>(HVSUMMARY_ID('I', 'C', 'M', 'T')));
    EXPECT_STREQ(second->text, L"Comment");
    SummaryItemList_Free(copy);
}

TEST_F(Accessors, ForEachEventStopsAtTheFirstNonZeroAnswer) {
    HVTRACK* a = AddTrack(2);
    HVTRACK* b = AddTrack(3);
    AddEvent(a, 0, kSecond);
    AddEvent(a, kSecond, kSecond);
    HVEVENT* target = AddEvent(b, 0, kSecond);
    static HVEVENT* wanted;
    static int visits;
    wanted = target;
    visits = 0;
    auto find = [](HVPROJECT*, HVEVENT* e) -> int {
        ++visits;
        return e == wanted ? 42 : 0;
    };
    EXPECT_EQ(Project_ForEachEvent(project, find, 0), 42);
    EXPECT_EQ(visits, 3);
    wanted = nullptr;
    EXPECT_EQ(Project_ForEachEvent(project, find, 2), 0);
}

TEST_F(Accessors, ComparatorsFindTheLastItemAtOrBeforeAKey) {
    int64_t key = 5;
    HVTRACKSEGMENT segment{};
    segment.start = 5;
    EXPECT_EQ(Project_CompareTimeToItem(nullptr, &key, &segment), 1) << "equal times sort after the item";
    segment.start = 6;
    EXPECT_EQ(Project_CompareTimeToItem(nullptr, &key, &segment), -1);
    HVEVENT event{};
    event.start = 5;
    HVEVENT* item = &event;
    EXPECT_EQ(Project_CompareTimeToEventStart(nullptr, &key, &item), 1);
}

TEST(ValueQuad, WritesSizeThenFourValuesAndReadsOlderAndNewerSizes) {
    IStream* stream = nullptr;
    ASSERT_EQ(Stream_CreateOnHGlobal(nullptr, TRUE, &stream), S_OK);
    HVVALUEQUAD quad{{1, -2, 3, 0x1122334455667788LL}};
    ASSERT_EQ(ValueQuad_Write(&quad, stream), S_OK);
    uint32_t position = 0;
    EXPECT_EQ(Stream_GetPosition32(stream, &position), S_OK);
    EXPECT_EQ(position, 36u);
    HGLOBAL memory;
    GetHGlobalFromStream(stream, &memory);
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    const uint8_t expected[] = {36, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(expected)), 0);
    EXPECT_EQ(bytes[28], 0x88);
    GlobalUnlock(memory);

    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    HVVALUEQUAD read{};
    ASSERT_EQ(ValueQuad_Read(stream, &read), S_OK);
    EXPECT_EQ(std::memcmp(&read, &quad, sizeof(quad)), 0);
    SafeReleaseStream(stream);

    // Hand-built: a size of 4 carries nothing; a size of 44 carries 8 bytes beyond the values.
    struct Case {
        std::vector<uint8_t> bytes;
        HRESULT result;
        int64_t first;
        uint32_t end;
    };
    std::vector<uint8_t> larger(44, 0);
    larger[0] = 44;
    larger[4] = 9;
    const Case cases[] = {
        {{4, 0, 0, 0}, S_OK, 77, 4},
        {larger, S_OK, 9, 44},
        {{36, 0, 0, 0, 1, 2}, HV_E_READ, 77, 6},
        {{1, 0}, HV_E_READ, 77, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Stream_CreateOnHGlobal(nullptr, TRUE, &stream), S_OK);
        stream->Write(c.bytes.data(), static_cast<ULONG>(c.bytes.size()), nullptr);
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        HVVALUEQUAD value{{77, 0, 0, 0}};
        EXPECT_EQ(ValueQuad_Read(stream, &value), c.result);
        EXPECT_EQ(value.values[0], c.first);
        Stream_GetPosition32(stream, &position);
        EXPECT_EQ(position, c.end);
        SafeReleaseStream(stream);
    }
    SafeReleaseStream(nullptr);
}

} // namespace
