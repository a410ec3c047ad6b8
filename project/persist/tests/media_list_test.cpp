#include "project/events.h"
#include "project/persist/marker.h"
#include "project/persist/media_list.h"
#include "project/persist/memory_stream.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_file_save.h"
#include "project/persist/typed_chunk.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/tracklist.h"

#include "test_support.h"

#include "hvcore/hvresult.h"
#include "hvcore/hvsummary.h"
#include "hvcore/hvriff.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/tests/wav_writer.h"
#include "windows/mediabin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace ptest;
using namespace projectfile;

constexpr int64_t kMediaListSecond = 10000000;
const wchar_t kProjectPath[] = L"C:\\Projects\\media.crp";
const GUID kForeignChunk = {0x0BADF00D, 0x5555, 0x6666, {7, 7, 8, 8, 9, 9, 1, 1}};

std::wstring WavFile(const std::wstring& name, int rate, int channels, int64_t frames) {
    std::wstring path = ScratchPath(name);
    WriteBytes(path, MakeToneWav(rate, channels, frames));
    return path;
}

// The bytes of one media record as the model writes it.
Bytes RecordOf(HVMEDIA* media) {
    IHvMemoryBufferStream* stream = new IHvMemoryBufferStream();
    EXPECT_EQ(HVMEDIA::WriteProjectRecord(media, stream, nullptr, 1), S_OK);
    void* data = nullptr;
    ULONG size = 0;
    stream->GetBuffer(&data, &size);
    Bytes b(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    stream->Release();
    return b;
}

// An offline media of a path that need not exist, held by the pool.
HVMEDIA* PoolOffline(HVPROJECT* project, const wchar_t* path) {
    HVMEDIA* media = HVMEDIA::Create(path);
    EXPECT_EQ(MediaPool_InsertMedia(&project->mediaPool, media), S_OK);
    HVMEDIA::Release(media);
    return media;
}

HVMEDIA* Pooled(HVPROJECT* project, const std::wstring& path) {
    HVMEDIA* media = nullptr;
    MediaPool_FindByPath(&project->mediaPool, path.c_str(), &media);
    return media;
}

// Where two files first differ, for failure messages.
size_t FirstDifference(const Bytes& a, const Bytes& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

std::vector<int32_t> FileIndexes(const HVMEDIA* media) {
    const auto* items = reinterpret_cast<const int32_t*>(media->fileIndexes.pItems);
    return std::vector<int32_t>(items, items + media->fileIndexes.nItems);
}

class MediaLists : public testing::Test {
protected:
    Bytes Save(FakeProject& project) {
        ScratchFile file(L"media.crp");
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        EXPECT_EQ(ProjectFile_Write(file.handle(), stream, project.handle(), 0, task.handle()), S_OK);
        stream->Release();
        return file.Contents();
    }
    HRESULT Open(const Bytes& bytes, FakeProject& project, FakeTask* task = nullptr, BOOL skipMedia = FALSE) {
        ScratchFile file(L"open.crp");
        file.Store(bytes);
        IHvFileStream* stream = new IHvFileStream(file.handle());
        HRESULT hr =
            ProjectFile_Read(file.handle(), stream, project.handle(), 0, task ? task->handle() : nullptr,
                             kProjectPath, nullptr, nullptr, skipMedia);
        stream->Release();
        return hr;
    }
    FakeHooks hooks;
};

// Four sound files on eight tracks of events with one to three takes each, markers and the media's own texts.
struct RichProject {
    FakeProject project;
    std::vector<std::wstring> paths;
    explicit RichProject(const std::wstring& prefix) {
        HVPROJECT* p = project.handle();
        project.SetPath(kProjectPath);
        const int rates[] = {44100, 48000, 32000, 22050};
        for (int m = 0; m < 4; ++m) {
            paths.push_back(
                WavFile(prefix + std::to_wstring(m) + L".wav", rates[m], 1 + m % 2, rates[m] / 2));
            HVMEDIA* media = nullptr;
            EXPECT_EQ(MediaPool_AddMedia(&p->mediaPool, paths.back().c_str(), nullptr, &media, 0, nullptr, 0),
                      S_OK);
            HVMEDIA::SetComment(media, (L"comment " + std::to_wstring(m)).c_str());
            HVMEDIA::SetTapeName(media, (L"tape " + std::to_wstring(m)).c_str());
            media->wordC = 100 + m;
        }
        for (int t = 0; t < 8; ++t) {
            HVTRACK* track = nullptr;
            EXPECT_EQ(Project_InsertTrack(&track, p, 2, -1, (L"Track " + std::to_wstring(t)).c_str(), 0),
                      S_OK);
            for (int e = 0; e < 25; ++e) {
                HVEVENT* event = nullptr;
                EXPECT_EQ(Project_AddEventToTrack(&event, p, track, int64_t(e) * kMediaListSecond, kMediaListSecond / 3), S_OK);
                int takes = 1 + (t + e) % 3;
                for (int k = 0; k < takes; ++k)
                    EXPECT_EQ(
                        Project_AddTake(p, event, Pooled(p, paths[(t + e + k) % 4]), nullptr, 1, k == 1),
                        S_OK);
            }
        }
        for (int i = 0; i < 5; ++i) {
            _hvmarker* m = Marker_New(i * kMediaListSecond, i % 2 ? kMediaListSecond : 0, i % 2, i + 1, L"mark");
            HvList_InsertList(p->markerList, -1, &m, 1);
        }
    }
};

void ExpectSameTimeline(HVPROJECT* a, HVPROJECT* b) {
    ASSERT_EQ(Project_GetTrackCount(b), Project_GetTrackCount(a));
    for (int t = 0; t < Project_GetTrackCount(a); ++t) {
        HVTRACK* ta = Project_GetTrack(a, t);
        HVTRACK* tb = Project_GetTrack(b, t);
        ASSERT_EQ(Track_GetEventCount(tb), Track_GetEventCount(ta)) << t;
        for (int e = 0; e < Track_GetEventCount(ta); ++e) {
            HVEVENT* ea = Track_GetEvent(ta, e);
            HVEVENT* eb = Track_GetEvent(tb, e);
            EXPECT_EQ(eb->start, ea->start);
            ASSERT_EQ(Event_GetTakeCount(eb), Event_GetTakeCount(ea)) << t << "/" << e;
            EXPECT_EQ(Event_GetActiveTakeIndex(eb), Event_GetActiveTakeIndex(ea));
            for (int k = 0; k < Event_GetTakeCount(ea); ++k) {
                HVTAKE* ka = Event_GetTake(ea, k);
                HVTAKE* kb = Event_GetTake(eb, k);
                ASSERT_TRUE(ka->media && kb->media);
                EXPECT_EQ(std::wstring(kb->media->path), ka->media->path);
                EXPECT_EQ(kb->media->mediaId, ka->media->mediaId);
            }
        }
    }
}

TEST_F(MediaLists, ProjectWithMediaTracksTakesAndMarkersRoundTrips) {
    RichProject saved(L"round");
    HVPROJECT* p = saved.project.handle();
    Bytes first = Save(saved.project);

    FakeProject opened;
    FakeTask task;
    ASSERT_EQ(Open(first, opened, &task), S_OK);
    EXPECT_EQ(task.offline, 0);
    HVPROJECT* q = opened.handle();
    ASSERT_EQ(MediaPool_GetNodeCount(&q->mediaPool), 4);
    for (const std::wstring& path : saved.paths) {
        HVMEDIA* a = Pooled(p, path);
        HVMEDIA* b = Pooled(q, path);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->flags & MEDIAF_OFFLINE, 0u);
        EXPECT_EQ(b->mediaId, a->mediaId);
        EXPECT_EQ(std::wstring(b->comment), a->comment);
        EXPECT_EQ(std::wstring(b->tapeName), a->tapeName);
        EXPECT_EQ(b->wordC, a->wordC);
        ASSERT_EQ(b->streams.nItems, 1);
        EXPECT_EQ(HVMEDIA::GetStream(b, 0)->sampleRate, HVMEDIA::GetStream(a, 0)->sampleRate);
        EXPECT_EQ(HVMEDIA::GetStream(b, 0)->channels, HVMEDIA::GetStream(a, 0)->channels);
        EXPECT_EQ(b->fileIndexes.nItems, 1) << "each record is told its place in the list";
    }
    ExpectSameTimeline(p, q);
    EXPECT_EQ(q->markerList->nItems, 5);

    opened.SetPath(kProjectPath);
    Bytes second = Save(opened);
    EXPECT_TRUE(second == first) << "saved again, the file is the same; first difference at "
                                 << FirstDifference(first, second) << " of " << first.size();
}

// What a saved project's media were, kept after the project is closed.
struct SavedMedia {
    std::wstring path;
    int32_t id;
    int streams;
};

// Saves a rich project and closes it, so that no pool of the program holds its media open any more.
Bytes SaveAndClose(const std::wstring& prefix, std::vector<SavedMedia>* media, int* takes) {
    Bytes bytes;
    {
        RichProject saved(prefix);
        HVPROJECT* p = saved.project.handle();
        ScratchFile file(L"closed.crp");
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        EXPECT_EQ(ProjectFile_Write(file.handle(), stream, p, 0, task.handle()), S_OK);
        stream->Release();
        bytes = file.Contents();
        for (const std::wstring& path : saved.paths) {
            HVMEDIA* m = Pooled(p, path);
            media->push_back({path, m->mediaId, m->streams.nItems});
        }
        *takes = 0;
        for (int t = 0; t < Project_GetTrackCount(p); ++t)
            for (int e = 0; e < Track_GetEventCount(Project_GetTrack(p, t)); ++e)
                *takes += Event_GetTakeCount(Track_GetEvent(Project_GetTrack(p, t), e));
    }
    MediaPool_RemoveUnused(MediaPool_GetGlobal());
    return bytes;
}

TEST_F(MediaLists, MissingFilesLoadOfflineWithTheirStoredProperties) {
    std::vector<SavedMedia> media;
    int takes = 0;
    Bytes bytes = SaveAndClose(L"gone", &media, &takes);
    ASSERT_EQ(media.size(), 4u);
    ASSERT_TRUE(DeleteFileW(media[1].path.c_str()));
    ASSERT_TRUE(DeleteFileW(media[3].path.c_str()));

    FakeProject opened;
    FakeTask task;
    ASSERT_EQ(Open(bytes, opened, &task), S_OK) << "offline media never stop an open";
    EXPECT_EQ(task.offline, 1);
    HVPROJECT* q = opened.handle();
    ASSERT_EQ(MediaPool_GetNodeCount(&q->mediaPool), 4);
    for (int m = 0; m < 4; ++m) {
        HVMEDIA* b = Pooled(q, media[m].path);
        ASSERT_NE(b, nullptr) << m;
        EXPECT_EQ((b->flags & MEDIAF_OFFLINE) != 0, m == 1 || m == 3) << m;
        EXPECT_EQ(b->mediaId, media[m].id);
        EXPECT_EQ(std::wstring(b->comment), L"comment " + std::to_wstring(m));
        EXPECT_EQ(std::wstring(b->tapeName), L"tape " + std::to_wstring(m));
        EXPECT_EQ(b->wordC, 100 + m);
        EXPECT_EQ(b->streams.nItems, media[m].streams) << "the stored streams stay described";
    }
    int read = 0;
    for (int t = 0; t < Project_GetTrackCount(q); ++t)
        for (int e = 0; e < Track_GetEventCount(Project_GetTrack(q, t)); ++e) {
            HVEVENT* event = Track_GetEvent(Project_GetTrack(q, t), e);
            for (int k = 0; k < Event_GetTakeCount(event); ++k, ++read)
                EXPECT_TRUE(Event_GetTake(event, k)->media) << "every take keeps its media, online or not";
        }
    EXPECT_EQ(read, takes);

    // Without a task (a nested project) the open succeeds the same way.
    FakeProject nested;
    EXPECT_EQ(Open(bytes, nested), S_OK);
    EXPECT_EQ(MediaPool_GetNodeCount(&nested.handle()->mediaPool), 4);
}

TEST_F(MediaLists, ListSitsAfterTheEnvelopesAndHoldsSourcesBeforeSubclipsInKeyOrder) {
    FakeProject project;
    project.SetPath(kProjectPath);
    HVPROJECT* p = project.handle();
    // Inserted out of order; key order compares paths without regard to case.
    HVMEDIA* z = PoolOffline(p, L"Z:\\Sources\\zeta.wav");
    HVMEDIA* sub = PoolOffline(p, L"META:\\SubClip\\{Z:\\Sources\\zeta.wav} (1)[0][10000000][0]");
    HVMEDIA* b = PoolOffline(p, L"c:\\Media\\beta.wav");
    HVMEDIA* a = PoolOffline(p, L"C:\\Media\\Alpha.wav");

    ScratchFile file(L"order.crp");
    IHvFileStream* stream = new IHvFileStream(file.handle());
    FakeTask task;
    ASSERT_EQ(ProjectFile_Write(file.handle(), stream, p, 0, task.handle()), S_OK);
    stream->Release();

    Bytes list = List(kMediaList, {Chunk(kMediaChunk, RecordOf(a)), Chunk(kMediaChunk, RecordOf(b)),
                                   Chunk(kMediaChunk, RecordOf(z)), Chunk(kMediaChunk, RecordOf(sub))});
    EXPECT_EQ(file.Contents(), ProjectFileOf(kProjectPath, p, {list}));

    // The records alone, by group.
    struct Case {
        BOOL nonSubclips, subclips;
        std::vector<HVMEDIA*> expected;
    };
    for (const Case& c : {Case{TRUE, TRUE, {a, b, sub, z}}, Case{TRUE, FALSE, {a, b, z}},
                          Case{FALSE, TRUE, {sub}}, Case{FALSE, FALSE, {}}}) {
        ScratchFile records(L"records.crp");
        IHvFileStream* s = new IHvFileStream(records.handle());
        ASSERT_EQ(
            ProjectFile_WriteMediaRecords(records.handle(), s, &p->mediaPool, c.nonSubclips, c.subclips),
            S_OK);
        s->Release();
        Bytes expected;
        for (HVMEDIA* m : c.expected) {
            Bytes chunk = Chunk(kMediaChunk, RecordOf(m));
            expected.insert(expected.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(records.Contents(), expected) << c.nonSubclips << c.subclips;
    }
}

// The top level of a whole project: the header, then the lists in the writer's fixed order.
TEST_F(MediaLists, TopLevelListsComeInTheWritersOrder) {
    RichProject saved(L"order");
    HVPROJECT* p = saved.project.handle();
    HvSummary_SetItem(&p->summary, HVSUMMARY_ID('I', 'N', 'A', 'M'), L"Order");
    for (tHVLIST* list : {p->commandMarkerList, p->keyframeMarkerList, p->cdMarkerList}) {
        _hvmarker* m = Marker_New(kMediaListSecond, 0, 0, 1, L"m");
        HvList_InsertList(list, -1, &m, 1);
    }
    HVMEDIABIN* bin = nullptr;
    ASSERT_EQ(MediaBin_CreateChild(p, &bin, p->rootMediaBin, L"Sounds", 0), S_OK);
    MediaBin_AddMediaId(bin, Pooled(p, saved.paths[0])->mediaId);
    p->camera.fieldOfView = 47.5;
    p->camera.reserved[1] = -7;
    Bytes b = Save(saved.project);

    std::vector<GUID> top;
    for (size_t at = 40; at + 24 <= b.size();) {
        GUID id;
        std::memcpy(&id, b.data() + at, 16);
        if (IsEqualGUID(id, HVRIFF64_ID_LIST)) std::memcpy(&id, b.data() + at + 24, 16);
        top.push_back(id);
        at += (Get64(b, at + 16) + 7) & ~uint64_t{7};
    }
    const GUID expected[] = {kHeaderChunk,       kCameraList, kMediaList,         kTrackList,
                             kSummaryList,       kMarkerList, kCommandMarkerList, kKeyframeMarkerList,
                             kCDMarkerList,      kMixerList,  kMediaBinList,      kSmartFolderList,
                             kFolderSettingsList};
    ASSERT_EQ(top.size(), std::size(expected));
    for (size_t i = 0; i < top.size(); ++i) EXPECT_TRUE(IsEqualGUID(top[i], expected[i])) << i;

    FakeProject opened;
    ASSERT_EQ(Open(b, opened), S_OK);
    EXPECT_EQ(opened.handle()->camera.fieldOfView, 47.5);
    EXPECT_EQ(opened.handle()->camera.reserved[1], -7);
    HVMEDIABIN* root = opened.handle()->rootMediaBin;
    ASSERT_EQ(root->children.nItems, 1);
    const HVMEDIABIN* read = reinterpret_cast<HVMEDIABIN* const*>(root->children.pItems)[0];
    ASSERT_EQ(read->mediaIds.nItems, 1);
    HVMEDIA* media = nullptr;
    ASSERT_EQ(MediaPool_FindMediaById(&opened.handle()->mediaPool,
                                      reinterpret_cast<const int32_t*>(read->mediaIds.pItems)[0], &media),
              S_OK)
        << "the bin's reference finds the media read back";
    EXPECT_EQ(std::wstring(media->path), saved.paths[0]);
}

TEST_F(MediaLists, AnEmptyPoolWritesNoList) {
    FakeProject project;
    project.SetPath(kProjectPath);
    EXPECT_EQ(Save(project), ProjectFileOf(kProjectPath, project.handle()));
}

TEST_F(MediaLists, ForeignChunksAreSkippedButCountInTheFileIndexes) {
    FakeProject source;
    HVMEDIA* one = PoolOffline(source.handle(), L"C:\\Nowhere\\one.wav");
    HVMEDIA* two = PoolOffline(source.handle(), L"C:\\Nowhere\\two.wav");
    HVMEDIA::SetComment(two, L"second");
    Bytes file = ProjectFileOf(
        kProjectPath, source.handle(),
        {List(kMediaList, {Chunk(kMediaChunk, RecordOf(one)), Chunk(kForeignChunk, Bytes(13, 1)),
                           Chunk(kMediaChunk, RecordOf(two))})});
    FakeProject opened;
    FakeTask task;
    ASSERT_EQ(Open(file, opened, &task), S_OK);
    EXPECT_EQ(task.offline, 1);
    HVMEDIA* a = Pooled(opened.handle(), L"C:\\Nowhere\\one.wav");
    HVMEDIA* b = Pooled(opened.handle(), L"C:\\Nowhere\\two.wav");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(FileIndexes(a), std::vector<int32_t>{0});
    EXPECT_EQ(FileIndexes(b), std::vector<int32_t>{2});
    EXPECT_EQ(std::wstring(b->comment), L"second");
}

TEST_F(MediaLists, SkipMediaLeavesThePoolAloneAndStillReadsTracks) {
    RichProject saved(L"skip");
    // Without takes, so that nothing else brings media into the pool.
    HVTRACK* track = nullptr;
    FakeProject plain;
    plain.SetPath(kProjectPath);
    ASSERT_EQ(Project_InsertTrack(&track, plain.handle(), 2, -1, L"T", 0), S_OK);
    for (const std::wstring& path : saved.paths) PoolOffline(plain.handle(), path.c_str());
    Bytes bytes = Save(plain);
    FakeProject opened;
    FakeTask task;
    ASSERT_EQ(Open(bytes, opened, &task, TRUE), S_OK);
    EXPECT_EQ(MediaPool_GetNodeCount(&opened.handle()->mediaPool), 0);
    EXPECT_EQ(Project_GetTrackCount(opened.handle()), 1);
}

TEST_F(MediaLists, MediaOnlyReaderFillsAPoolAndReportsOfflineMedia) {
    std::vector<SavedMedia> media;
    int takes = 0;
    Bytes bytes = SaveAndClose(L"only", &media, &takes);
    ASSERT_TRUE(DeleteFileW(media[2].path.c_str()));
    ScratchFile file(L"only.crp");
    file.Store(bytes);
    for (int half : {0, 1}) {
        MediaPool pool{};
        ASSERT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        task.halfProgress = half;
        Shell().progress.clear();
        EXPECT_EQ(ProjectFile_ReadMediaOnly(file.handle(), kProjectPath, stream, &pool, 0, task.handle()),
                  S_OK);
        stream->Release();
        EXPECT_EQ(task.offline, 1);
        EXPECT_EQ(MediaPool_GetNodeCount(&pool), 4);
        EXPECT_EQ(Shell().progress.back(), half ? 50 : 100);
        MediaPool_Destroy(&pool);
    }
}

// A hand-built media list of offline media read directly: progress runs over the given range and a cancel
// stops the list at the next record.
TEST_F(MediaLists, ListReaderReportsItsRangeAndStopsWhenCancelled) {
    FakeProject source;
    std::vector<Bytes> records;
    for (int i = 0; i < 4; ++i)
        records.push_back(
            Chunk(kMediaChunk,
                  RecordOf(PoolOffline(source.handle(), (L"C:\\No\\m" + std::to_wstring(i)).c_str()))));
    Bytes members;
    for (const Bytes& r : records) members.insert(members.end(), r.begin(), r.end());

    struct Case {
        int cancelAt;
        HRESULT result;
        std::vector<int> progress;
        int pooled;
    };
    for (const Case& c :
         {Case{-1, PERSIST_S_MEDIAOFFLINE, {20, 30, 40, 50}, 4}, Case{40, HV_E_CANCELLED, {20, 30, 40}, 2}}) {
        ScratchFile file(L"list.bin");
        file.Store(members);
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeProject target;
        FakeTask task;
        task.cancelAtProgress = c.cancelAt;
        Shell().progress.clear();
        EXPECT_EQ(ProjectFile_ReadMediaList(file.handle(), &target.handle()->mediaPool, stream,
                                            members.size(), task.handle(), 20, 60, kProjectPath, L"", L"", 0),
                  c.result);
        stream->Release();
        EXPECT_EQ(Shell().progress, c.progress);
        EXPECT_EQ(MediaPool_GetNodeCount(&target.handle()->mediaPool), c.pooled);
    }
}

TEST_F(MediaLists, DamagedRecordsEndTheOpenWithTheirError) {
    FakeProject source;
    Bytes good = RecordOf(PoolOffline(source.handle(), L"C:\\No\\damaged.wav"));
    auto with32 = [&](size_t at, uint32_t value) {
        Bytes b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    struct Case {
        const char* name;
        Bytes record;
        bool fails;
    };
    const Case cases[] = {
        {"intact", good, false},
        {"unknown size", with32(0, 44), true},
        {"cut in the header", Bytes(good.begin(), good.begin() + 50), true},
        {"cut at the end", Bytes(good.begin(), good.end() - 4), true},
        {"hostile path count", with32(36, 0x7FFFFFF0), true},
        {"hostile stream count", with32(56, 0x7FFFFFF0), true},
        {"empty", Bytes(), true},
    };
    for (const Case& c : cases) {
        Bytes file =
            ProjectFileOf(kProjectPath, source.handle(), {List(kMediaList, {Chunk(kMediaChunk, c.record)})});
        FakeProject opened;
        HRESULT hr = Open(file, opened);
        EXPECT_EQ(FAILED(hr), c.fails) << c.name << " " << std::hex << hr;
    }
}

// The save path writes into a temporary file: a save that stops after the media and tracks were written
// (here the user cancels at the mixer list) leaves the previous file as it was and no temporary file behind.
TEST_F(MediaLists, ASaveThatFailsMidwayKeepsThePreviousFile) {
    RichProject project(L"fail");
    std::wstring target = ScratchPath(L"kept.crp");
    FakeTask first;
    ASSERT_EQ(ProjectFile_SaveToTempAndMove(target.c_str(), project.project.handle(), 0, first.handle()),
              S_OK);
    const Bytes previous = ReadWholeFile(target);

    HVTRACK* track = nullptr;
    Project_InsertTrack(&track, project.project.handle(), 2, -1, L"changed", 0);
    FakeTask task;
    task.cancelAtProgress = 80;
    EXPECT_EQ(ProjectFile_SaveToTempAndMove(target.c_str(), project.project.handle(), 0, task.handle()),
              HV_E_CANCELLED);
    EXPECT_EQ(ReadWholeFile(target), previous);

    FakeProject reopened;
    EXPECT_EQ(Open(previous, reopened), S_OK);
    EXPECT_EQ(Project_GetTrackCount(reopened.handle()), 8);
    EXPECT_EQ(MediaPool_GetNodeCount(&reopened.handle()->mediaPool), 4);
    DeleteFileW(target.c_str());
}

} // namespace
