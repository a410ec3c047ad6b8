#include "project/persist/marker.h"
#include "project/persist/media_bins.h"
#include "project/persist/persist_results.h"
#include "project/persist/mixer_records.h"
#include "project/persist/project_file.h"
#include "project/persist/stream_text.h"
#include "project/persist/undo_log.h"
#include "project/persist/undo_tags.h"
#include "project/projectaccess.h"
#include "project/tracklist.h"

#include "mixer_fakes.h"
#include "test_support.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvriff.h"
#include "windows/mediabin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ptest;

// One undo step over a project: its parts are saved, the project is changed, and the parts are read back
// (last saved first, as an undo restores them); the project saved to a file before and after must match.
class UndoTags : public testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(HvLang_Open(GetModuleHandleW(nullptr), 0, &lang), S_OK);
        HvLang_SetCurrent(lang);
        HvPrintF_SetToken(L"AppName.ForPaths", L"Crale");
        folder = ScratchPath(L"undotags\\");
        CreateDirectoryW(folder.c_str(), nullptr);
        ASSERT_EQ(UndoLog_Create(project.handle(), folder.c_str()), S_OK);
        log = project.UndoLogOf();
        project.SetPath(L"C:\\undo.crp");
    }
    void TearDown() override {
        UndoLog_Destroy(project.handle());
        RemoveDirectoryW(folder.c_str());
        HvLang_SetCurrent(nullptr);
        HvLang_Close(lang);
    }
    Bytes Saved() {
        ScratchFile file(L"state.crp");
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        EXPECT_EQ(ProjectFile_Write(file.handle(), stream, project.handle(), 0, task.handle()), S_OK);
        stream->Release();
        return file.Contents();
    }
    HRESULT Save(uint32_t tag, int32_t index = 0, int32_t subIndex = 0, int32_t variant = 0) {
        UndoPartHeader part{};
        part.tag = tag;
        part.index = index;
        part.subIndex = subIndex;
        part.variant = variant;
        return UndoLog_AddPart(log, &part);
    }
    // Reads the parts of the open record, the last first.
    HRESULT Restore() {
        UndoLogFile* file = &log->undo;
        std::vector<uint32_t> starts;
        uint32_t at = file->lastRecordStart + UNDO_RECORD_HEADER_SIZE;
        for (int i = 0; i < file->current.partCount; ++i) {
            starts.push_back(at);
            riff_RestoreLocation(file->file, at);
            UndoPartHeader part;
            DWORD n = 0;
            ReadFile(file->file, &part, sizeof part, &n, nullptr);
            at += (part.chunkSize + 8 + 1) & ~1u;
        }
        for (auto s = starts.rbegin(); s != starts.rend(); ++s) {
            riff_RestoreLocation(file->file, *s);
            uint32_t bytes = 0;
            HRESULT hr = UndoLogFile_ReadPart(file, &bytes);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    HVPROJECT* p() { return project.handle(); }

    FakeHooks hooks;
    FakeProject project;
    HHVLANG lang = nullptr;
    std::wstring folder;
    UndoLog* log = nullptr;
};

void AddMarkers(tHVLIST* list, int count, const wchar_t* prefix) {
    for (int i = 0; i < count; ++i) {
        _hvmarker* m =
            Marker_New(1000 * i, i % 2 ? 500 : 0, i % 2, i + 1, (prefix + std::to_wstring(i)).c_str());
        if (i % 3 == 0) Marker_SetData(m, L"CMD:x");
        HvList_InsertList(list, -1, &m, 1);
    }
}

TEST_F(UndoTags, MarkerListsSummaryFoldersAndBinsComeBackByteForByte) {
    AddMarkers(p()->markerList, 5, L"m");
    AddMarkers(p()->commandMarkerList, 3, L"c");
    AddMarkers(p()->keyframeMarkerList, 2, L"k");
    AddMarkers(p()->cdMarkerList, 4, L"d");
    Marker_SetCdInfo(MarkerList_Get(p()->cdMarkerList, 1), 0, L"USXYZ0000001");
    HvSummary_SetItem(&p()->summary, HVSUMMARY_ID('I', 'N', 'A', 'M'), L"Before");
    lstrcpyW(p()->folders.paths[3], L"R:\\renders");
    HVMEDIABIN* bin = nullptr;
    MediaBin_CreateChild(p(), &bin, p()->rootMediaBin, L"Clips", 0);
    MediaBin_AddMediaId(bin, 7);
    Bytes before = Saved();

    ASSERT_EQ(UndoLog_BeginRecord(log, 1, 1, L"step", FALSE), S_OK);
    for (uint32_t tag : {UNDOTAG_MARKERS, UNDOTAG_COMMANDMARKERS, UNDOTAG_KEYFRAMEMARKERS, UNDOTAG_CDMARKERS,
                         UNDOTAG_SUMMARY, UNDOTAG_FOLDERS, UNDOTAG_BINS, UNDOTAG_EDITCONTEXT})
        ASSERT_EQ(Save(tag), S_OK) << std::hex << tag;

    // The edit: markers deleted and added, texts changed, a bin removed and another added.
    _hvmarker::MarkerListDeleteAll(p()->markerList);
    AddMarkers(p()->markerList, 9, L"new");
    _hvmarker::MarkerListDeleteAll(p()->cdMarkerList);
    AddMarkers(p()->commandMarkerList, 1, L"extra");
    HvSummary_SetItem(&p()->summary, HVSUMMARY_ID('I', 'N', 'A', 'M'), L"After");
    lstrcpyW(p()->folders.paths[3], L"");
    MediaBin_Delete(p(), bin);
    MediaBin_CreateChild(p(), &bin, p()->rootMediaBin, L"Other", 0);
    ASSERT_NE(Saved(), before);

    ASSERT_EQ(Restore(), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    EXPECT_EQ(Saved(), before);
}

TEST_F(UndoTags, SingleMarkersReplaceTheirSlot) {
    AddMarkers(p()->markerList, 3, L"m");
    Bytes before = Saved();
    ASSERT_EQ(UndoLog_BeginRecord(log, 2, 2, L"rename", FALSE), S_OK);
    ASSERT_EQ(Save(UNDOTAG_MARKER, 1), S_OK);
    ASSERT_EQ(Save(UNDOTAG_MARKER, 7), S_OK) << "an empty slot saves an empty part";
    _hvmarker* renamed = Marker_New(99, 0, 0, 42, L"a new and longer name");
    _hvmarker* old = MarkerList_Get(p()->markerList, 1);
    HvList_DeleteList(p()->markerList, 1, 1, 0);
    Marker_Free(old);
    HvList_InsertList(p()->markerList, 1, &renamed, 1);
    ASSERT_EQ(Restore(), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    EXPECT_EQ(p()->markerList->nItems, 3);
    EXPECT_EQ(Saved(), before);
}

TEST_F(UndoTags, QuestionFlagsAndTrackOrder) {
    Project_SetSurroundAsked(p(), 1);
    HVTRACK* tracks[3];
    for (int i = 0; i < 3; ++i) Project_InsertTrack(&tracks[i], p(), i == 1 ? 3 : 2, -1, nullptr, 0);
    Project_SetTrackDescription(p(), tracks[0], L"first");
    Track_SetStateFlags(tracks[2], 0x40, 0x40);
    ASSERT_EQ(UndoLog_BeginRecord(log, 3, 3, L"order", FALSE), S_OK);
    ASSERT_EQ(Save(UNDOTAG_ASKED), S_OK);
    ASSERT_EQ(Save(UNDOTAG_TRACKORDER), S_OK);

    Project_SetSurroundAsked(p(), 0);
    Project_SetVideoMatchAsked(p(), 1);
    tHVLIST* list = Project_GetTrackList(p());
    HvList_MoveRange(list, 0, 1, 2); // the first track goes last
    Project_SetTrackDescription(p(), tracks[0], L"changed");
    Track_SetStateFlags(tracks[2], 0, 0x40);

    ASSERT_EQ(Restore(), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    EXPECT_EQ(Project_GetSurroundAsked(p()), 1);
    EXPECT_EQ(Project_GetVideoMatchAsked(p()), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Project_GetTrack(p(), i), tracks[i]) << i;
    EXPECT_STREQ(tracks[0]->description, L"first");
    EXPECT_EQ(tracks[2]->flags & 0x40, 0x40u);
    EXPECT_EQ(tracks[0]->index, 0);
}

TEST_F(UndoTags, TrackOrderRestoresEveryBitOfItsMaskAndNoOther) {
    // The mask of track states that the order part carries: 0x20, 0x40, 0x20000000 and 0x40000000.
    const uint32_t carried[] = {0x20u, 0x40u, 0x20000000u, 0x40000000u};
    const uint32_t notCarried = 0x1u; // a state the part must leave as the edit left it
    HVTRACK* track = nullptr;
    Project_InsertTrack(&track, p(), 2, -1, nullptr, 0);
    for (uint32_t bit : carried) {
        for (bool savedSet : {true, false}) {
            // A fresh log per case: the restore below reads the parts of the log's one record.
            UndoLog_Destroy(project.handle());
            ASSERT_EQ(UndoLog_Create(project.handle(), folder.c_str()), S_OK);
            log = project.UndoLogOf();
            Track_SetStateFlags(track, savedSet ? bit : 0, bit | notCarried);
            ASSERT_EQ(UndoLog_BeginRecord(log, 3, 3, L"order", FALSE), S_OK);
            ASSERT_EQ(Save(UNDOTAG_TRACKORDER), S_OK);
            Track_SetStateFlags(track, (savedSet ? 0 : bit) | notCarried, bit | notCarried);
            ASSERT_EQ(Restore(), S_OK);
            ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
            EXPECT_EQ(track->flags & bit, savedSet ? bit : 0u) << std::hex << "bit 0x" << bit;
            EXPECT_EQ(track->flags & notCarried, notCarried) << std::hex << "bit 0x" << bit;
        }
    }
}

TEST_F(UndoTags, TrackOrderWithAMissingTrackFails) {
    HVTRACK* a = nullptr;
    HVTRACK* b = nullptr;
    Project_InsertTrack(&a, p(), 2, -1, nullptr, 0);
    Project_InsertTrack(&b, p(), 2, -1, nullptr, 0);
    ASSERT_EQ(UndoLog_BeginRecord(log, 3, 3, L"order", FALSE), S_OK);
    ASSERT_EQ(Save(UNDOTAG_TRACKORDER), S_OK);
    HvList_MoveRange(Project_GetTrackList(p()), 0, 1, 1);
    a->id = 987654; // no track carries the stored id any more
    EXPECT_EQ(Restore(), E_UNEXPECTED);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
}

TEST_F(UndoTags, AudioPropertiesAndBusParts) {
    FakeMixer mixer;
    mixer.Add(HVNODE_MASTER, 0)->name = L"Master";
    FakeNode* bus = mixer.Add(HVNODE_BUS, 1);
    bus->name = L"Bus A";
    bus->gains[1] = 0.5;
    p()->audio.busCount = 1;
    p()->audio.routing[HVROUTE_BUS] = 2;
    Bytes before = Saved();

    ASSERT_EQ(UndoLog_BeginRecord(log, 4, 4, L"mixer", FALSE), S_OK);
    ASSERT_EQ(Save(UNDOTAG_AUDIONONODES), S_OK);
    ASSERT_EQ(Save(UNDOTAG_BUSLEVELS, 1, HVNODE_BUS), S_OK);
    ASSERT_EQ(Save(UNDOTAG_BUS, 5, HVNODE_BUS), S_OK) << "a missing node saves an empty part";
    EXPECT_EQ(Save(UNDOTAG_BUSLEVELS, 1, HVNODE_BUS, UNDOVARIANT_DELETE), E_UNEXPECTED);
    p()->audio.busCount = 3;
    p()->audio.sampleRate = 22050;
    bus->gains[1] = 0.1;

    ASSERT_EQ(Restore(), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    EXPECT_EQ(bus->gains[1], 0.1) << "a bus part waits in the pending list";
    ASSERT_NE(p()->audio.pendingStates, nullptr);
    ASSERT_EQ(p()->audio.pendingStates->nItems, 1);
    HVMIXERNODESTATE* queued = reinterpret_cast<HVMIXERNODESTATE**>(p()->audio.pendingStates->pItems)[0];
    EXPECT_EQ(queued->stateFlags, 0x1);
    EXPECT_EQ(queued->gains[0], 0.5);
    EXPECT_EQ(queued->partial, 1);
    ASSERT_EQ(Project_ApplyPendingMixerState(p()), S_OK);
    EXPECT_EQ(bus->gains[1], 0.5);
    EXPECT_EQ(p()->audio.pendingStates, nullptr);
    EXPECT_EQ(Saved(), before) << "the properties and the bus are back";
}

TEST_F(UndoTags, MixerObjectKinds) {
    IStream* stream = MixerStream_Create();
    ULONG bytes = 0;
    EXPECT_EQ(UndoTags_WriteMixerObject(nullptr, 3, nullptr, stream, 0, &bytes), E_UNEXPECTED);
    EXPECT_EQ(UndoTags_ReadMixerObject(3, p(), nullptr, stream, 0, &bytes), E_NOTIMPL);
    EXPECT_EQ(UndoTags_WriteMixerObject(nullptr, 99, nullptr, stream, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(UndoTags_WriteMixerObject(nullptr, 71, nullptr, stream, 0, &bytes), S_OK);
    EXPECT_EQ(UndoTags_WriteMixerObject(nullptr, 7, nullptr, stream, 1, &bytes), E_INVALIDARG);
    EXPECT_EQ(UndoTags_WriteMixerObject(nullptr, 6, nullptr, stream, 0, &bytes), S_OK);
    EXPECT_EQ(bytes, 4u) << "no graph: int32 0 alone";
    IStream_SeekTo(stream, 0);
    IUnknown* graph = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(UndoTags_ReadMixerObject(6, p(), &graph, stream, 0, &bytes), S_OK);
    EXPECT_EQ(graph, nullptr);
    stream->Release();
}


// The undo store's bin reader shares the project file's depth limit, on both sides of it: a chain of bins of
// the depth given is saved as a bin part, removed, and restored; the result and the depth restored.
HRESULT RestoreBinChain(UndoTags& t, int depth, int* restored) {
    HVPROJECT* p = t.p();
    HVMEDIABIN* bin = p->rootMediaBin;
    for (int i = 0; i < depth; ++i) {
        HVMEDIABIN* child = nullptr;
        EXPECT_EQ(MediaBin_CreateChild(p, &child, bin, L"Deeper", 0), S_OK);
        bin = child;
    }
    EXPECT_EQ(UndoLog_BeginRecord(t.log, 3, 3, L"bins", FALSE), S_OK);
    EXPECT_EQ(t.Save(UNDOTAG_BINS), S_OK);
    MediaBin_Delete(p, reinterpret_cast<HVMEDIABIN**>(p->rootMediaBin->children.pItems)[0]);
    HRESULT hr = t.Restore();
    EXPECT_EQ(UndoLog_EndRecord(t.log), S_OK);
    *restored = 0;
    for (const HVMEDIABIN* at = p->rootMediaBin; at && at->children.nItems; ++*restored)
        at = reinterpret_cast<HVMEDIABIN* const*>(at->children.pItems)[0];
    return hr;
}

TEST_F(UndoTags, BinTreesComeBackUpToTheDepthLimit) {
    int restored = 0;
    EXPECT_EQ(RestoreBinChain(*this, MEDIABIN_MAX_DEPTH, &restored), S_OK);
    EXPECT_EQ(restored, MEDIABIN_MAX_DEPTH);
}

TEST_F(UndoTags, BinTreesDeeperThanTheLimitAreRefused) {
    int restored = 0;
    EXPECT_EQ(RestoreBinChain(*this, MEDIABIN_MAX_DEPTH + 1, &restored), PERSIST_E_TOODEEP);
}

// A root bin without a name (no language module named it) is saved and restored by the bin parts.
TEST_F(UndoTags, AnUnnamedRootBinDoesNotBreakUndo) {
    p()->rootMediaBin->name[0] = 0;
    HVMEDIABIN* bin = nullptr;
    ASSERT_EQ(MediaBin_CreateChild(p(), &bin, p()->rootMediaBin, L"Clips", 0), S_OK);
    MediaBin_AddMediaId(bin, 5);
    Bytes before = Saved();
    ASSERT_EQ(UndoLog_BeginRecord(log, 4, 4, L"bins", FALSE), S_OK);
    ASSERT_EQ(Save(UNDOTAG_BINS), S_OK);
    MediaBin_Delete(p(), bin);
    ASSERT_EQ(Restore(), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    EXPECT_EQ(p()->rootMediaBin->name[0], L'\0');
    ASSERT_EQ(p()->rootMediaBin->children.nItems, 1);
    bin = reinterpret_cast<HVMEDIABIN**>(p()->rootMediaBin->children.pItems)[0];
    EXPECT_STREQ(bin->name, L"Clips");
    EXPECT_EQ(Saved(), before);
}

} // namespace
