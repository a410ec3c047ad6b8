#include "project/persist/marker.h"
#include "project/persist/mixer_records.h"
#include "project/persist/project_file.h"
#include "project/persist/stream_text.h"
#include "project/persist/project_file_ids.h"

#include "test_support.h"

#include "hvcore/hvriff.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "windows/mediabin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using namespace ptest;
using namespace projectfile;

const GUID kUnknownChunk = {0x0BADF00D, 0x1111, 0x2222, {1, 1, 2, 2, 3, 3, 4, 4}};
const GUID kUnknownList = {0x000DDBA1, 0x3333, 0x4444, {5, 5, 6, 6, 7, 7, 8, 8}};
const wchar_t kPath[] = L"C:\\Music\\song.crp";

struct Outcome {
    HRESULT read;
    std::wstring path;
};

// Reads bytes as a project file, and runs every other reader of the container over them too.
// One project reused by every read of a test: creating a project costs more than reading a small file.
FakeProject* g_project = nullptr;
FakeProject* g_other = nullptr;

Outcome ReadDamaged(const Bytes& bytes) {
    ScratchFile file(L"damaged.crp");
    file.Store(bytes);
    IHvFileStream* stream = new IHvFileStream(file.handle());
    Outcome out;
    FakeProject& project = *g_project;
    project.SetPath(L"");
    FakeTask task;
    int dropped = 0;
    DWORD formatWord = 0;
    out.read = ProjectFile_Read(file.handle(), stream, project.handle(), 0, task.handle(), kPath, &dropped,
                                &formatWord, FALSE);
    MediaPool pool{};
    MediaPool_InitForProject(&pool, nullptr);
    ProjectFile_ReadMediaOnly(file.handle(), kPath, stream, &pool, 0, task.handle());
    MediaPool_Destroy(&pool);
    ProjectFile_ReadMediaBinsOnly(file.handle(), kPath, stream, g_other->handle(), 0, nullptr);
    ProjectFile_IsCurrentFormat(file.handle());
    stream->Release();
    out.path = project.Path();
    return out;
}

Bytes GoodFile(size_t* lastListStart) {
    std::vector<Bytes> chunks = {HeaderChunk(kPath), List(kCameraList, {Chunk(kUnknownChunk, Bytes(8, 1))}),
                                 Chunk(kUnknownChunk, Bytes(13, 2)),
                                 List(kMediaList, {Chunk(kUnknownChunk, Bytes(3, 3))}),
                                 List(kUnknownList, {Chunk(kUnknownChunk, Bytes(20, 4))})};
    Bytes file = File(kFileIdKind1, chunks);
    *lastListStart = file.size() - chunks.back().size();
    return file;
}

class DamagedFiles : public testing::Test {
protected:
    DamagedFiles() {
        g_project = &project;
        g_other = &other;
    }
    ~DamagedFiles() override { g_project = g_other = nullptr; }
    FakeHooks hooks;
    FakeProject project;
    FakeProject other;
};

TEST_F(DamagedFiles, FixturesGiveTheirExpectedResults) {
    std::ifstream list(PERSIST_FIXTURE_DIR "/expected.txt");
    ASSERT_TRUE(list) << PERSIST_FIXTURE_DIR;
    int replayed = 0;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name;
        unsigned long expected = 0;
        words >> name >> std::hex >> expected;
        std::wstring path =
            std::wstring(L"" PERSIST_FIXTURE_DIR L"/") + std::wstring(name.begin(), name.end());
        HANDLE probe =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(probe, INVALID_HANDLE_VALUE) << name;
        CloseHandle(probe);
        Outcome out = ReadDamaged(ReadWholeFile(path));
        EXPECT_EQ(static_cast<unsigned long>(out.read), expected) << name;
        if (SUCCEEDED(out.read)) {
            EXPECT_EQ(out.path, kPath) << name;
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

TEST_F(DamagedFiles, EveryCutBeforeTheLastListFails) {
    size_t last;
    Bytes good = GoodFile(&last);
    ASSERT_EQ(ReadDamaged(good).read, S_OK);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Bytes damaged(good.begin(), good.begin() + cut);
        HRESULT hr = ReadDamaged(damaged).read;
        // Past the last list's header and type its members are only skipped, so what remains reads.
        if (cut < last + 40)
            EXPECT_TRUE(FAILED(hr)) << "cut at " << cut;
        else
            EXPECT_EQ(hr, S_OK) << "cut at " << cut;
    }
}

TEST_F(DamagedFiles, HostileSizesInEveryChunkHeader) {
    size_t last;
    Bytes good = GoodFile(&last);
    // Offsets of every chunk and list header of the top level, found by walking the hand-built file.
    std::vector<size_t> headers;
    for (size_t at = 40; at + 24 <= good.size();) {
        headers.push_back(at);
        at += (Get64(good, at + 16) + 7) & ~uint64_t{7};
    }
    ASSERT_EQ(headers.size(), 5u);
    const uint64_t sizes[] = {0,    1, 23, 24, 39, 40, 41, 1u << 20, 1ull << 40, 1ull << 62, (1ull << 62) + 1,
                              ~0ull};
    for (size_t at : headers) {
        for (uint64_t size : sizes) {
            Bytes damaged = good;
            Set64(damaged, at + 16, size);
            HRESULT hr = ReadDamaged(damaged).read;
            if (size < 24 || size > (1ull << 62)) {
                EXPECT_EQ(hr, HV_E_MALFORMED) << at << " size " << size;
            }
        }
    }
    for (uint64_t size : sizes) {
        Bytes damaged = good;
        Set64(damaged, 16, size);
        ReadDamaged(damaged);
    }
}

TEST_F(DamagedFiles, RandomCorruptionNeverCrashesOrHangs) {
    size_t last;
    Bytes good = GoodFile(&last);
    std::mt19937 random(20240601);
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        Bytes damaged = good;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % damaged.size();
            switch (random() % 3) {
                case 0:
                    damaged[at] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    if (at + 8 <= damaged.size()) Set64(damaged, at, (uint64_t{random()} << 32) | random());
                    break;
                default:
                    damaged.resize(at);
                    break;
            }
            if (damaged.empty()) break;
        }
        if (FAILED(ReadDamaged(damaged).read)) ++failed;
    }
    EXPECT_GT(failed, 0);
}

// A project with records in every list this program writes: media, markers of each kind, a summary, the mixer
// with pending node records, media bins and folder settings.
Bytes RichProjectFile() {
    FakeProject project;
    HVPROJECT* p = project.handle();
    project.SetPath(kPath);
    tHVLIST* lists[] = {p->markerList, p->commandMarkerList, p->keyframeMarkerList, p->cdMarkerList};
    for (int i = 0; i < 12; ++i) {
        _hvmarker* m = Marker_New(133333 * i, i % 2 ? 266667 : 0, i % 2, i + 1, L"marker");
        if (i % 3 == 0) Marker_SetData(m, L"CMD:param");
        if (i % 4 == 3) Marker_SetCdInfo(m, i % 8 == 3, L"USABC1234567");
        HvList_InsertList(lists[i % 4], -1, &m, 1);
    }
    HvSummary_SetItem(&p->summary, HVSUMMARY_ID('I', 'N', 'A', 'M'), L"Rich");
    HVMEDIABIN* bin = nullptr;
    MediaBin_CreateChild(p, &bin, p->rootMediaBin, L"Clips", 0);
    MediaBin_AddMediaId(bin, 4);
    MediaBin_AddMediaId(p->rootMediaBin, 5);
    lstrcpyW(p->folders.paths[0], L"D:\\Media");
    // Media records, offline as their files are nowhere: a source, a subclip of it and a second file.
    for (const wchar_t* path :
         {L"C:\\Media\\take1.wav", L"META:\\SubClip\\{C:\\Media\\take1.wav} (1)[0][100][0]",
          L"D:\\Clips\\b.avi"}) {
        HVMEDIA* media = HVMEDIA::Create(path);
        HVMEDIA::SetComment(media, L"note");
        HVMEDIA::SetTapeName(media, L"Reel 7");
        MediaPool_InsertMedia(&p->mediaPool, media);
        HVMEDIA::Release(media);
    }
    // Two node records waiting for a mixer.
    IStream* pending = MixerStream_Create();
    int32_t two = 2;
    IStream_WriteExact(pending, &two, 4);
    for (int kind : {HVNODE_MASTER, HVNODE_BUS}) {
        HVMIXERNODESTATE* s = MixerNodeState_Alloc();
        s->kind = kind;
        lstrcpyW(s->name, L"node");
        MixerNodeState_Write(s, pending, 0, 0);
        MixerNodeState_Free(s);
    }
    p->audio.pendingNodes = pending;
    ScratchFile file(L"rich.crp");
    IHvFileStream* stream = new IHvFileStream(file.handle());
    FakeTask task;
    ProjectFile_Write(file.handle(), stream, p, 0, task.handle());
    stream->Release();
    return file.Contents();
}

TEST_F(DamagedFiles, RandomCorruptionOfARichProjectNeverCrashesOrHangs) {
    Bytes good = RichProjectFile();
    ASSERT_EQ(ReadDamaged(good).read, S_OK);
    EXPECT_EQ(MediaPool_GetNodeCount(&g_project->handle()->mediaPool), 3);
    std::mt19937 random(424242);
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = good;
        int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            size_t at = 40 + random() % (damaged.size() - 40);
            if (random() % 2) {
                damaged[at] = static_cast<uint8_t>(random());
            } else if (at + 4 <= damaged.size()) {
                uint32_t v = random() % 2 ? 0xFFFFFFF0u : static_cast<uint32_t>(random());
                std::memcpy(damaged.data() + at, &v, 4);
            }
        }
        ReadDamaged(damaged);
    }
    for (size_t cut = 40; cut < good.size(); cut += 7) ReadDamaged(Bytes(good.begin(), good.begin() + cut));
}

} // namespace
