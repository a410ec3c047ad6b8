#include "project/persist/media_bins.h"
#include "project/persist/memory_stream.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/stream_text.h"

#include "test_support.h"

#include "hvcore/hverror.h"
#include "hvcore/hvriff.h"
#include "windows/mediabinrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace ptest;
using namespace projectfile;

HVMEDIABIN* Child(const HVMEDIABIN* bin, int i) {
    return reinterpret_cast<HVMEDIABIN* const*>(bin->children.pItems)[i];
}

int32_t Id(const HVMEDIABIN* bin, int i) {
    return reinterpret_cast<const int32_t*>(bin->mediaIds.pItems)[i];
}

HVMEDIABIN* AddBin(HVPROJECT* p, HVMEDIABIN* parent, const wchar_t* name) {
    HVMEDIABIN* bin = nullptr;
    EXPECT_EQ(MediaBin_CreateChild(p, &bin, parent, name, 0), S_OK);
    return bin;
}

// A printout of a bin tree, for comparing trees.
std::wstring Describe(const HVMEDIABIN* bin) {
    std::wstring s = L"[" + std::wstring(bin->name);
    for (int i = 0; i < bin->children.nItems; ++i) s += L" " + Describe(Child(bin, i));
    for (int i = 0; i < bin->mediaIds.nItems; ++i) s += L" #" + std::to_wstring(Id(bin, i));
    return s + L"]";
}

class MediaBins : public testing::Test {
protected:
    MediaBins() { HvErrorHandler_DetailsInit(); }
    ~MediaBins() override { HvErrorHandler_DetailsInit(); }
    HRESULT SaveAndOpen(FakeProject& saved, FakeProject& opened, ScratchFile& file) {
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        HRESULT hr = ProjectFile_Write(file.handle(), stream, saved.handle(), 0, task.handle());
        file.Seek(0);
        if (SUCCEEDED(hr))
            hr = ProjectFile_Read(file.handle(), stream, opened.handle(), 0, task.handle(), L"C:\\p.crp",
                                  nullptr, nullptr, FALSE);
        stream->Release();
        return hr;
    }
    FakeHooks hooks;
};

Bytes Record(int32_t size, int32_t kind, const wchar_t* name, int64_t key, int32_t children) {
    Bytes b;
    uint32_t nameBytes = name ? static_cast<uint32_t>((wcslen(name) + 1) * 2) : 0;
    Put32(b, size);
    Put32(b, nameBytes);
    Put32(b, 77);
    Put64(b, static_cast<uint64_t>(key));
    Put32(b, kind);
    Put32(b, children);
    b.resize(size, 0xEE);
    if (name) Put(b, name, nameBytes);
    return b;
}

TEST_F(MediaBins, EntryRecordsAreWrittenAsTheyAreLaidOut) {
    FakeProject project;
    HVMEDIABIN* bin = AddBin(project.handle(), project.handle()->rootMediaBin, L"Clips");
    MediaBin_AddMediaId(bin, 12);
    IHvMemoryBufferStream* stream = new IHvMemoryBufferStream();
    ASSERT_EQ(MediaBin_WriteFolder(bin, stream), S_OK);
    ASSERT_EQ(MediaBin_WriteItem(12, stream), S_OK);
    void* data;
    ULONG size;
    stream->GetBuffer(&data, &size);
    Bytes b(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    Bytes expected = Record(28, 1, L"Clips", 0, 1);
    std::memset(expected.data() + 8, 0, 4); // the writer's id of a bin
    Bytes item = Record(28, 2, nullptr, 12, 0);
    std::memcpy(item.data() + 8, "\x0C\0\0\0", 4);
    expected.insert(expected.end(), item.begin(), item.end());
    EXPECT_EQ(b, expected);
    stream->Release();
}

TEST_F(MediaBins, DuplicateFolderNamesGetANumber) {
    FakeProject project;
    HVPROJECT* p = project.handle();
    AddBin(p, p->rootMediaBin, L"clips");
    IHvMemoryBufferStream* stream = new IHvMemoryBufferStream();
    Bytes r = Record(28, 1, L"Clips", 0, 4);
    stream->Write(r.data(), static_cast<ULONG>(r.size()), nullptr);
    IStream_SeekTo(stream, 0);
    HVMEDIABIN* made = nullptr;
    int32_t children = -1;
    ASSERT_EQ(MediaBin_ReadEntry(stream, p, p->rootMediaBin, &made, &children), S_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name, L"Clips (2)");
    EXPECT_EQ(children, 4);
    ASSERT_EQ(HvErrorHandler_DetailsGetCount(), 1);
    HRESULT code;
    wchar_t text[512];
    HvErrorHandler_DetailsGetString(0, &code, text, 512);
    EXPECT_EQ(code, PERSIST_S_BINRENAMED);
    EXPECT_NE(wcsstr(text, L"Clips (2)"), nullptr);
    stream->Release();
}

TEST_F(MediaBins, LongerRecordsAndBadRecords) {
    FakeProject project;
    HVPROJECT* p = project.handle();
    IHvMemoryBufferStream* stream = new IHvMemoryBufferStream();
    Bytes r = Record(36, 2, nullptr, 44, 0);
    r.push_back(0x55);
    stream->Write(r.data(), static_cast<ULONG>(r.size()), nullptr);
    IStream_SeekTo(stream, 0);
    ASSERT_EQ(MediaBin_ReadEntry(stream, p, p->rootMediaBin, nullptr, nullptr), S_OK);
    uint64_t at;
    IStream_Tell(stream, &at);
    EXPECT_EQ(at, 36u) << "the stream ends after all 36 bytes";
    ASSERT_EQ(p->rootMediaBin->mediaIds.nItems, 1);
    EXPECT_EQ(Id(p->rootMediaBin, 0), 44) << "the media key, not the stored id";
    stream->Release();

    const Bytes named = Record(28, 1, L"x", 0, 0);
    struct Case {
        Bytes record;
        HRESULT expected;
    } cases[] = {{Record(28, 1, nullptr, 0, 0), PERSIST_E_NONAME},
                 {Bytes{28, 0, 0}, HV_E_READ},
                 {Bytes(named.begin(), named.begin() + 20), HV_E_READ},
                 {Record(2, 1, nullptr, 0, 0), HV_E_READ},
                 {Record(28, 9, nullptr, 0, 0), S_OK}};
    for (const Case& c : cases) {
        IHvMemoryBufferStream* s = new IHvMemoryBufferStream();
        s->Write(c.record.data(), static_cast<ULONG>(c.record.size()), nullptr);
        IStream_SeekTo(s, 0);
        EXPECT_EQ(MediaBin_ReadEntry(s, p, p->rootMediaBin, nullptr, nullptr), c.expected);
        s->Release();
    }
}

TEST_F(MediaBins, DeepTreesRoundTripThroughTheProjectFile) {
    FakeProject saved;
    HVPROJECT* p = saved.handle();
    HVMEDIABIN* a = AddBin(p, p->rootMediaBin, L"A");
    HVMEDIABIN* b = AddBin(p, a, L"B");
    HVMEDIABIN* c = AddBin(p, b, L"C");
    AddBin(p, p->rootMediaBin, L"Empty");
    for (int id : {1, 2}) MediaBin_AddMediaId(c, id);
    MediaBin_AddMediaId(a, 3);
    MediaBin_AddMediaId(p->rootMediaBin, 4);
    ScratchFile file(L"bins.crp");
    FakeProject opened;
    ASSERT_EQ(SaveAndOpen(saved, opened, file), S_OK);
    EXPECT_EQ(Describe(opened.handle()->rootMediaBin), Describe(p->rootMediaBin));
    EXPECT_EQ(Describe(p->rootMediaBin),
              L"[" + std::wstring(p->rootMediaBin->name) + L" [A [B [C #1 #2]] #3] [Empty] #4]");

    // Only the bins: into another project's root bin.
    FakeProject other;
    IHvFileStream* stream = new IHvFileStream(file.handle());
    ASSERT_EQ(ProjectFile_ReadMediaBinsOnly(file.handle(), L"C:\\p.crp", stream, other.handle(), 0, nullptr),
              S_OK);
    EXPECT_EQ(Describe(other.handle()->rootMediaBin), Describe(p->rootMediaBin));
    stream->Release();
}

TEST_F(MediaBins, RecaptureInformationIsKeptForTopLevelProjectsOnly) {
    Bytes members = Chunk(kRecaptureChunk, Bytes(37, 0x5A));
    FakeProject project;
    project.SetPath(L"C:\\p.crp");
    ScratchFile file(L"recapture.crp");
    file.Store(ProjectFileOf(L"C:\\p.crp", project.handle(), {List(kRecaptureList, {members})}));
    Bytes original = file.Contents();
    IHvFileStream* stream = new IHvFileStream(file.handle());
    FakeTask task;
    FakeProject opened;
    ASSERT_EQ(ProjectFile_Read(file.handle(), stream, opened.handle(), 0, task.handle(), L"C:\\p.crp",
                               nullptr, nullptr, FALSE),
              S_OK);
    EXPECT_EQ(opened.handle()->recaptureSize, members.size());
    ScratchFile again(L"recapture2.crp");
    IHvFileStream* out = new IHvFileStream(again.handle());
    ASSERT_EQ(ProjectFile_Write(again.handle(), out, opened.handle(), 0, task.handle()), S_OK);
    EXPECT_EQ(again.Contents(), original) << "saved back unchanged";
    out->Release();

    FakeProject nested;
    nested.handle()->nestingDepth = 1;
    file.Seek(0);
    ASSERT_EQ(ProjectFile_Read(file.handle(), stream, nested.handle(), 0, nullptr, L"C:\\p.crp", nullptr,
                               nullptr, FALSE),
              S_OK);
    EXPECT_EQ(nested.handle()->recaptureData, nullptr);
    stream->Release();
}


// The bytes of a bin list holding one chain of `depth` nested bins "1", "2", ..., built in one pass: each
// level is the entry list, its record chunk and, but for the last, the bin list of its one child.
Bytes NestedBinList(int depth) {
    std::vector<Bytes> records;
    for (int i = 1; i <= depth; ++i)
        records.push_back(Chunk(kMediaBinEntryChunk, Record(28, 1, std::to_wstring(i).c_str(), 0, i < depth)));
    constexpr uint64_t kListHeader = 24 + 16;
    std::vector<uint64_t> entry(depth + 2, 0);
    for (int i = depth; i >= 1; --i)
        entry[i] = kListHeader + records[i - 1].size() + (i < depth ? kListHeader + entry[i + 1] : 0);
    Bytes b;
    b.reserve(static_cast<size_t>(entry[1]));
    for (int i = 1; i <= depth; ++i) {
        PutGuid(b, HVRIFF64_ID_LIST);
        Put64(b, entry[i]);
        PutGuid(b, kMediaBinEntryList);
        b.insert(b.end(), records[i - 1].begin(), records[i - 1].end());
        if (i < depth) {
            PutGuid(b, HVRIFF64_ID_LIST);
            Put64(b, kListHeader + entry[i + 1]);
            PutGuid(b, kMediaBinList);
        }
    }
    return b;
}

int Depth(const HVMEDIABIN* bin) {
    int depth = 0;
    while (bin->children.nItems > 0) {
        bin = Child(bin, 0);
        ++depth;
    }
    return depth;
}

// One limit for both readers: bins may lie MEDIABIN_MAX_DEPTH levels below the root; a deeper file is refused
// whole, also one that would exhaust the reader's stack, and in bounded time.
TEST_F(MediaBins, TheProjectFileReaderTakesBinsUpToTheDepthLimitAndRefusesDeeperOnes) {
    struct Case {
        int depth;
        HRESULT expected;
    } cases[] = {{MEDIABIN_MAX_DEPTH, S_OK}, {MEDIABIN_MAX_DEPTH + 1, PERSIST_E_TOODEEP}, {5000, PERSIST_E_TOODEEP}};
    for (const Case& c : cases) {
        FakeProject project;
        HVPROJECT* p = project.handle();
        ScratchFile file(L"deepbins.bin");
        const Bytes bytes = NestedBinList(c.depth);
        file.Store(bytes);
        IHvFileStream* stream = new IHvFileStream(file.handle());
        EXPECT_EQ(ProjectFile_ReadMediaBins(file.handle(), stream, p, p->rootMediaBin, bytes.size()), c.expected)
            << c.depth;
        stream->Release();
        if (c.expected == S_OK) EXPECT_EQ(Depth(p->rootMediaBin), c.depth);
    }
}

} // namespace
