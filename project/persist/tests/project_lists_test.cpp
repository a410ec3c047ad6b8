#include "project/persist/marker.h"
#include "project/persist/memory_stream.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_lists.h"
#include "project/persist/stream_text.h"
#include "project/persist/typed_chunk.h"
#include "project/projectaccess.h"

#include "test_support.h"

#include "audio/envelope.h"
#include "disc/cdsectors.h"
#include "hvcore/hverror.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvriff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ptest;
using namespace projectfile;

const GUID kListsUnknownChunk = {0x0BADF00D, 0x1111, 0x2222, {1, 1, 2, 2, 3, 3, 4, 4}};
const GUID kTestList = {0x7E57A11, 0x5555, 0x6666, {9, 9, 9, 9, 9, 9, 9, 9}};
const GUID kTestRecord = {0x7E57A12, 0x5555, 0x6666, {9, 9, 9, 9, 9, 9, 9, 9}};
const wchar_t kListsPath[] = L"C:\\Projects\\lists.crp";

// A stand-in video plug-in: an instance is an int32 id; the id 0 stands for a plug-in that is not installed.
struct Plugin {
    int32_t id;
    void* owner;
    int bindKind;
    int64_t placement;
};
std::vector<Plugin*> g_plugins;

HRESULT WritePlugin(IStream* stream, va_list* args) {
    auto* plugin = va_arg(*args, Plugin*);
    return IStream_WriteExact(stream, &plugin->id, 4);
}
HRESULT ReadPlugin(IStream* stream, va_list* args) {
    auto** chain = va_arg(*args, tHVLIST**);
    void* owner = va_arg(*args, void*);
    int bindKind = va_arg(*args, int);
    int64_t placement = va_arg(*args, int64_t);
    wchar_t* name = va_arg(*args, wchar_t*);
    int room = va_arg(*args, int);
    int32_t id = 0;
    HRESULT hr = IStream_ReadExact(stream, &id, 4);
    if (FAILED(hr)) return hr;
    if (id == 0) {
        lstrcpynW(name, L"Missing Glow", room);
        return PERSIST_E_NOPLUGIN;
    }
    if (!*chain) {
        *chain = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        HvList_CreatePtrList(*chain, 4, 4);
    }
    auto* plugin = new Plugin{id, owner, bindKind, placement};
    g_plugins.push_back(plugin);
    return HvList_InsertList(*chain, -1, &plugin, 1);
}

// A record that reads how many of its bytes it is told by its first byte.
HRESULT ReadPartly(IStream* stream, va_list* args) {
    auto* seen = va_arg(*args, std::vector<uint8_t>*);
    uint8_t first = 0;
    HRESULT hr = IStream_ReadExact(stream, &first, 1);
    if (FAILED(hr)) return hr;
    seen->push_back(first);
    std::vector<uint8_t> rest(first);
    return IStream_ReadExact(stream, rest.data(), first);
}

class ProjectLists : public testing::Test {
protected:
    ProjectLists() : file(L"lists.crp") {
        stream = new IHvFileStream(file.handle());
        const TypedChunkHandler handlers[] = {{kVideoPluginChunk, WritePlugin, ReadPlugin},
                                              {kTestRecord, nullptr, ReadPartly}};
        for (const TypedChunkHandler& h : handlers) EXPECT_EQ(ProjectFile_RegisterTypedChunk(&h), S_OK);
        HvErrorHandler_DetailsInit();
    }
    ~ProjectLists() override {
        for (GUID id : {kVideoPluginChunk, kTestRecord}) ProjectFile_UnregisterTypedChunk(id);
        for (Plugin* p : g_plugins) delete p;
        g_plugins.clear();
        stream->Release();
        HvErrorHandler_DetailsInit();
    }
    // Stores a list's bytes and leaves the file after its type; returns the members' size.
    uint64_t Enter(const Bytes& list) {
        file.Store(list);
        GUID type;
        uint64_t size = 0;
        EXPECT_EQ(riff64_ReadListHeader(file.handle(), &type, &size), S_OK);
        return size;
    }
    Bytes Written() { return file.Contents(); }

    FakeHooks hooks;
    ScratchFile file;
    IHvFileStream* stream;
};

Bytes MarkerBytes(_hvmarker* m) {
    IHvMemoryBufferStream* s = new IHvMemoryBufferStream();
    m->Persist(s, 0);
    void* data;
    ULONG size;
    s->GetBuffer(&data, &size);
    Bytes b(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    s->Release();
    return b;
}

TEST_F(ProjectLists, IdsWithoutAWriterOrReaderAreRefused) {
    int media = 0;
    EXPECT_EQ(ProjectFile_WriteTypedChunk(file.handle(), stream, kMediaChunk, &media), E_UNEXPECTED);
    EXPECT_EQ(ProjectFile_WriteTypedChunk(file.handle(), stream, kTrackLegacyAudioFxChunk, &media),
              E_UNEXPECTED);
    file.Store(Chunk(kMediaChunk, Bytes(12, 7)));
    GUID id;
    uint64_t size;
    ASSERT_EQ(riff64_ReadChunkHeader(file.handle(), &id, &size), S_OK);
    EXPECT_EQ(ProjectFile_ReadTypedChunk(file.handle(), stream, &size, id, &media), E_UNEXPECTED);
    EXPECT_EQ(size, 16u) << "the chunk is skipped all the same";
    EXPECT_EQ(file.Position(), 24u + 16);
    TypedChunkHandler builtIn{kMarkerChunk, WritePlugin, ReadPlugin};
    EXPECT_EQ(ProjectFile_RegisterTypedChunk(&builtIn), E_ACCESSDENIED);
}

TEST_F(ProjectLists, FencedReadersMayReadLessButNotMore) {
    // Three records: one that reads 2 of its 9 bytes, one that asks for more than it holds, one whole.
    Bytes a{2, 1, 1, 9, 9, 9, 9, 9, 9};
    Bytes b{30, 1, 1};
    Bytes c{1, 5};
    std::vector<uint8_t> seen;
    for (bool withTooLong : {false, true}) {
        std::vector<Bytes> members = {Chunk(kTestRecord, a)};
        if (withTooLong) members.push_back(Chunk(kTestRecord, b));
        members.push_back(Chunk(kTestRecord, c));
        uint64_t size = Enter(List(kTestList, members));
        seen.clear();
        uint64_t remaining = size;
        HRESULT last = S_OK;
        while (remaining) {
            GUID id;
            uint64_t dataSize;
            ASSERT_EQ(riff64_ReadChunkHeader(file.handle(), &id, &dataSize), S_OK);
            last = ProjectFile_ReadTypedChunk(file.handle(), stream, &dataSize, id, &seen);
            remaining -= 24 + dataSize;
            if (FAILED(last)) break;
        }
        if (withTooLong) {
            EXPECT_EQ(last, HV_E_READ) << "a reader that wants more than its chunk gets a short read";
        } else {
            EXPECT_EQ(last, S_OK);
            EXPECT_EQ(seen, (std::vector<uint8_t>{2, 1})) << "the second record is read from its own start";
        }
    }
}

TEST_F(ProjectLists, MarkerListSkipsForeignChunks) {
    _hvmarker* m1 = Marker_New(10, 0, 0, 1, L"one");
    _hvmarker* m2 = Marker_New(20, 5, HVMARKER_FLAG_REGION, 2, L"two");
    uint64_t size =
        Enter(List(kMarkerList, {Chunk(kMarkerChunk, MarkerBytes(m1)), Chunk(kListsUnknownChunk, Bytes(7, 1)),
                                 Chunk(kMarkerChunk, MarkerBytes(m2))}));
    FakeProject project;
    tHVLIST* list = Project_GetMarkerList(project.handle());
    ASSERT_EQ(ProjectFile_ReadMarkerList(file.handle(), stream, list, size), S_OK);
    ASSERT_EQ(list->nItems, 2);
    EXPECT_STREQ(MarkerList_Get(list, 0)->name, L"one");
    EXPECT_STREQ(MarkerList_Get(list, 1)->name, L"two");
    EXPECT_EQ(MarkerList_Get(list, 1)->length, 5);
    Marker_Free(m1);
    Marker_Free(m2);
}

TEST_F(ProjectLists, MemberLongerThanItsListIsRefused) {
    _hvmarker* m = Marker_New(10, 0, 0, 1, L"one");
    Bytes list = List(kMarkerList, {Chunk(kMarkerChunk, MarkerBytes(m))});
    Set64(list, 24 + 16 + 16, 1 << 20);
    uint64_t size = Enter(list);
    FakeProject project;
    EXPECT_EQ(
        ProjectFile_ReadMarkerList(file.handle(), stream, Project_GetMarkerList(project.handle()), size),
        HV_E_MALFORMED);
    Marker_Free(m);
}

TEST_F(ProjectLists, ChainWithAMissingPluginKeepsWhatCameBefore) {
    Plugin first{11}, missing{0}, third{33};
    Plugin* items[] = {&first, &missing, &third};
    tHVLIST chain{};
    HvList_CreatePtrList(&chain, 4, 4);
    HvList_InsertList(&chain, -1, items, 3);
    ASSERT_EQ(ProjectFile_WriteFxList(file.handle(), stream, &chain, kVideoFxList), S_OK);
    HvList_Destroy(&chain);

    uint64_t size = Enter(Written());
    tHVLIST* read = nullptr;
    int owner = 0;
    ASSERT_EQ(ProjectFile_ReadFxList(file.handle(), stream, &read, &owner, FXBIND_PROJECT,
                                     FXBIND_PLACEMENT_WHOLE, size),
              S_OK);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->nItems, 1) << "the instances after the missing one are not read";
    Plugin* bound = reinterpret_cast<Plugin**>(read->pItems)[0];
    EXPECT_EQ(bound->id, 11);
    EXPECT_EQ(bound->owner, &owner);
    EXPECT_EQ(bound->bindKind, FXBIND_PROJECT);
    EXPECT_EQ(bound->placement, FXBIND_PLACEMENT_WHOLE);
    ASSERT_EQ(HvErrorHandler_DetailsGetCount(), 1);
    HRESULT code;
    wchar_t text[64];
    HvErrorHandler_DetailsGetString(0, &code, text, 64);
    EXPECT_EQ(code, PERSIST_E_NOPLUGIN);
    EXPECT_STREQ(text, L"Missing Glow");
    HvList_Destroy(read);
    HvMem_Free(read);
}

TEST_F(ProjectLists, EmptyChainWritesItsListButReadsNoChain) {
    tHVLIST chain{};
    HvList_CreatePtrList(&chain, 4, 4);
    ASSERT_EQ(ProjectFile_WriteFxList(file.handle(), stream, &chain, kVideoFxList), S_OK);
    EXPECT_EQ(Written(), List(kVideoFxList, {}));
    uint64_t size = Enter(Written());
    tHVLIST* read = nullptr;
    EXPECT_EQ(ProjectFile_ReadFxList(file.handle(), stream, &read, nullptr, FXBIND_PROJECT, 0, size), S_OK);
    EXPECT_EQ(read, nullptr);
    HvList_Destroy(&chain);
    file.Store({});
    EXPECT_EQ(ProjectFile_WriteFxList(file.handle(), stream, nullptr, kVideoFxList), S_OK);
    EXPECT_TRUE(Written().empty()) << "no chain, no list";
}

TEST_F(ProjectLists, EnvelopesAreCountedAndComeBackInOrder) {
    FakeProject project;
    tHVENVELOPESET set{};
    HvEnvelopeSet_Init(&set, nullptr);
    tHVENVELOPE_PT point{};
    point.value = 0.25f;
    point.curve = kHvCurveLinear;
    for (int type : {7, 3, 12}) {
        tHVENVELOPE* e = nullptr;
        ASSERT_EQ(HvEnvelope_Create(&e, 0, 1, 0.5, type, 1, &point), S_OK);
        HvEnvelopeSet_Insert(&set, e, -1);
    }
    ASSERT_EQ(ProjectFile_WriteEnvelopes(file.handle(), stream, &set, kEnvelopeList), S_OK);
    Bytes written = Written();
    // The list: its type, the set header chunk, one chunk per envelope.
    std::vector<GUID> ids;
    for (size_t at = 40; at + 24 <= written.size();) {
        GUID id;
        std::memcpy(&id, written.data() + at, 16);
        ids.push_back(id);
        at += (Get64(written, at + 16) + 7) & ~uint64_t{7};
    }
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_TRUE(IsEqualGUID(ids[0], kEnvelopeSetChunk));
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(IsEqualGUID(ids[i], kEnvelopeChunk));

    uint64_t size = Enter(written);
    tHVENVELOPESET back{};
    HvEnvelopeSet_Init(&back, nullptr);
    ASSERT_EQ(ProjectFile_ReadEnvelopes(file.handle(), stream, &back, nullptr, project.handle(), size), S_OK);
    ASSERT_EQ(HvEnvelopeSet_GetCount(&back), 3);
    EXPECT_EQ(reinterpret_cast<tHVENVELOPE**>(back.envelopes->pItems)[1]->type, 3);
    file.Store({});
    ASSERT_EQ(ProjectFile_WriteEnvelopes(file.handle(), stream, &back, kEnvelopeList), S_OK);
    EXPECT_EQ(Written().size(), written.size()) << "written again, the list has the same records";
    HvEnvelopeSet_RemoveAll(&set);
    HvEnvelopeSet_RemoveAll(&back);

    tHVENVELOPESET none{};
    HvEnvelopeSet_Init(&none, nullptr);
    file.Store({});
    EXPECT_EQ(ProjectFile_WriteEnvelopes(file.handle(), stream, &none, kEnvelopeList), S_OK);
    EXPECT_TRUE(Written().empty()) << "an owner without an envelope list writes nothing";
}

TEST_F(ProjectLists, SummaryIsWrittenOnlyWithItems) {
    HvSummary summary{};
    ASSERT_EQ(ProjectFile_WriteSummary(file.handle(), stream, &summary), S_OK);
    EXPECT_TRUE(Written().empty());
    HvSummary_SetItem(&summary, HVSUMMARY_ID('I', 'N', 'A', 'M'), L"Title");
    HvSummary_SetItem(&summary, HVSUMMARY_ID('I', 'C', 'M', 'T'), L"Comment");
    ASSERT_EQ(ProjectFile_WriteSummary(file.handle(), stream, &summary), S_OK);
    Bytes record;
    for (uint32_t v : {16u, 1u, 2u, 0u}) Put32(record, v);
    Put32(record, HVSUMMARY_ID('I', 'N', 'A', 'M'));
    Put32(record, 12);
    Put(record, L"Title", 12);
    Put32(record, HVSUMMARY_ID('I', 'C', 'M', 'T'));
    Put32(record, 16);
    Put(record, L"Comment", 16);
    EXPECT_EQ(Written(), List(kSummaryList, {Chunk(kSummaryChunk, record)}));

    uint64_t size = Enter(Written());
    HvSummary back{};
    ASSERT_EQ(ProjectFile_ReadSummary(file.handle(), stream, &back, size), S_OK);
    EXPECT_STREQ(HvSummary_GetItemText(&back, HVSUMMARY_ID('I', 'C', 'M', 'T')), L"Comment");
    HvSummary_Free(&summary);
    HvSummary_Free(&back);
}

TEST_F(ProjectLists, DamagedSummaryRecordsFail) {
    HvSummary summary{};
    HvSummary_SetItem(&summary, 1, L"text");
    ASSERT_EQ(ProjectFile_WriteSummary(file.handle(), stream, &summary), S_OK);
    Bytes good = Written();
    HvSummary_Free(&summary);
    struct Case {
        size_t at;
        uint32_t value;
        HRESULT expected;
    } cases[] = {{64 + 8, 0x7FFFFFFF, HV_E_MALFORMED},
                 {64, 20, HV_E_MALFORMED},
                 {64 + 20, 0xFFFFFFF0, HV_E_MALFORMED},
                 {64 + 20, 3, HV_E_MALFORMED},
                 {64 + 20, 400, HV_E_READ}};
    for (const Case& c : cases) {
        Bytes b = good;
        std::memcpy(b.data() + c.at, &c.value, 4);
        uint64_t size = Enter(b);
        HvSummary back{};
        EXPECT_EQ(ProjectFile_ReadSummary(file.handle(), stream, &back, size), c.expected) << c.at;
        HvSummary_Free(&back);
    }
}

TEST_F(ProjectLists, CdMarkersSnapToSectors) {
    EXPECT_EQ(CD_SnapToSector(0), 0);
    EXPECT_EQ(CD_SnapToSector(10000000), 10000000);
    EXPECT_EQ(CD_SnapToSector(133333), 133333);
    EXPECT_EQ(CD_SnapToSector(200000), 266667) << "1.5 sectors round up";
    EXPECT_EQ(CD_SnapToSector(60000), 0);
    tHVLIST list{};
    HvList_CreatePtrList(&list, 4, 4);
    _hvmarker* on = Marker_New(266667, 0, 0, 1, nullptr);
    HvList_InsertList(&list, -1, &on, 1);
    EXPECT_EQ(CD_AlignTrackMarkersToSectors(&list, 1, 0), 1);
    _hvmarker* off = Marker_New(10000001, 0, 0, 2, nullptr);
    HvList_InsertList(&list, -1, &off, 1);
    EXPECT_EQ(CD_AlignTrackMarkersToSectors(&list, 1, 0), 0);
    EXPECT_EQ(off->position, 10000000);
    _hvmarker::MarkerListDeleteAll(&list);
    HvList_Destroy(&list);
}

// A project with markers in all four lists and a summary is saved, opened and saved again: both files are the
// same byte for byte, and the markers are the ones put in.
TEST_F(ProjectLists, ProjectRoundTripKeepsMarkersAndSummary) {
    FakeProject saved;
    saved.SetPath(kListsPath);
    HVPROJECT* p = saved.handle();
    tHVLIST* lists[] = {p->markerList, p->commandMarkerList, p->keyframeMarkerList, p->cdMarkerList};
    for (int l = 0; l < 4; ++l) {
        for (int i = 0; i < 50; ++i) {
            // The last CD markers lie off their sectors and are snapped by the save.
            int64_t position =
                l == 3 ? CD_SnapToSector(133333 * (i + 1)) + (i >= 40 ? 1 : 0) : 1000 * (i + 1);
            _hvmarker* m = Marker_New(position, i % 3 ? 0 : 5000, i % 3 ? 0 : HVMARKER_FLAG_REGION, i + 1,
                                      (L"marker " + std::to_wstring(l) + L"." + std::to_wstring(i)).c_str());
            if (l == 1) Marker_SetData(m, (L"CMD\t:" + std::to_wstring(i) + L":param").c_str());
            if (l == 3 && i % 2) Marker_SetCdInfo(m, i % 4 == 1, L"USABC1234567");
            HvList_InsertList(lists[l], -1, &m, 1);
        }
    }
    HvSummary_SetItem(&p->summary, HVSUMMARY_ID('I', 'A', 'R', 'T'), L"Artist");
    ScratchFile first(L"first.crp");
    IHvFileStream* s1 = new IHvFileStream(first.handle());
    FakeTask task;
    ASSERT_EQ(ProjectFile_Write(first.handle(), s1, p, 0, task.handle()), S_OK);
    s1->Release();
    for (int i = 0; i < 50; ++i) {
        int64_t position = MarkerList_Get(p->cdMarkerList, i)->position;
        EXPECT_EQ(position, CD_SnapToSector(position)) << "CD markers were snapped on saving";
    }

    FakeProject opened;
    first.Seek(0);
    IHvFileStream* s2 = new IHvFileStream(first.handle());
    ASSERT_EQ(ProjectFile_Read(first.handle(), s2, opened.handle(), 0, task.handle(), kListsPath, nullptr, nullptr,
                               FALSE),
              S_OK);
    s2->Release();
    HVPROJECT* q = opened.handle();
    tHVLIST* back[] = {q->markerList, q->commandMarkerList, q->keyframeMarkerList, q->cdMarkerList};
    for (int l = 0; l < 4; ++l) {
        ASSERT_EQ(back[l]->nItems, 50) << l;
        for (int i = 0; i < 50; ++i) {
            _hvmarker* a = MarkerList_Get(lists[l], i);
            _hvmarker* b = MarkerList_Get(back[l], i);
            EXPECT_EQ(MarkerBytes(a), MarkerBytes(b)) << l << "." << i;
        }
    }
    EXPECT_STREQ(HvSummary_GetItemText(&q->summary, HVSUMMARY_ID('I', 'A', 'R', 'T')), L"Artist");

    ScratchFile second(L"second.crp");
    IHvFileStream* s3 = new IHvFileStream(second.handle());
    ASSERT_EQ(ProjectFile_Write(second.handle(), s3, q, 0, task.handle()), S_OK);
    s3->Release();
    EXPECT_EQ(first.Contents(), second.Contents());
}

TEST_F(ProjectLists, ProjectFileLayoutOfMarkersByteForByte) {
    FakeProject project;
    project.SetPath(kListsPath);
    _hvmarker* m = Marker_New(5, 0, 0, 1, L"m");
    HvList_InsertList(project.handle()->keyframeMarkerList, -1, &m, 1);
    _hvmarker* c = Marker_New(7, 0, 0, 0, L"c");
    Marker_SetData(c, L"x:y");
    HvList_InsertList(project.handle()->commandMarkerList, -1, &c, 1);
    FakeTask task;
    ASSERT_EQ(ProjectFile_Write(file.handle(), stream, project.handle(), 0, task.handle()), S_OK);
    Bytes expected = ProjectFileOf(kListsPath, project.handle(),
                                   {List(kCommandMarkerList, {Chunk(kMarkerChunk, MarkerBytes(c))}),
                                    List(kKeyframeMarkerList, {Chunk(kMarkerChunk, MarkerBytes(m))})});
    EXPECT_EQ(Written(), expected);
}

} // namespace
