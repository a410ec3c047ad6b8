#include "fixture.h"
#include "record_bytes.h"

#include "hvcore/hverror.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/metadata.h"
#include "project/mediaio.h"

using namespace modeltest;
using namespace recordtest;

namespace {

const GUID kMediaItem = {0x12121212, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class MediaRecords : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        HvErrorHandler_DetailsInit();
    }
    void TearDown() override {
        HvErrorHandler_DetailsInit();
        ProjectTest::TearDown();
    }

    // A media on a missing file with a video and an audio stream and every stored property set.
    HVMEDIA* RichMedia(const wchar_t* path) {
        HVMEDIA* m = MakeMedia(path, 3, 10 * kSecond);
        HVMEDIASTREAM* v = HVMEDIA::FindStreamOfType(m, 3);
        v->flags |= STREAMF_NEW | STREAMF_PROXY_CANCELLED;
        v->videoWordA = 11;
        v->videoWordB = 12;
        v->videoValueC = 13;
        v->videoValueD = 14;
        v->pixelAspect = 1.5;
        v->orientation = 3;
        v->videoValueF = 0x1122334455667788ULL;
        strcpy(v->colorSpace, "Rec.709");
        HVMEDIASTREAM* a = HVMEDIA::AddStream(m, 2);
        a->channels = 2;
        a->videoWordA = 99; // not a video stream: not stored
        m->flags |= MEDIAF_TC_OVERRIDE;
        m->valueA = 0xAAAA;
        m->valueB = 0xBBBB;
        m->wordC = 3;
        m->wordD = 4;
        m->wordE = 5;
        m->wordF = 6;
        HVMEDIA::SetComment(m, L"note");
        HVMEDIA::SetTapeName(m, L"tape 1");
        uint8_t region[16] = {1, 2, 3, 4};
        HvList_InsertList(&m->redEyeRegions, -1, region, 1);
        Metadata_SetItem(m->metadata, kMediaItem, 2, "md");
        m->umid.size = 32;
        for (int i = 0; i < 32; ++i) m->umid.data[i] = static_cast<uint8_t>(i + 1);
        return m;
    }

    HRESULT Read(const Bytes& bytes, HVMEDIA** media, MediaPool* pool, uint32_t takeAll = 0) {
        MemStream s(bytes);
        return HVMEDIA::ReadProjectRecord(s, pool, media, takeAll, 1, 0);
    }
};

TEST_F(MediaRecords, RecordStreamsRegionsAndItemsFieldByField) {
    HVMEDIA* m = RichMedia(L"C:\\missing\\rich.mov");
    MemStream s;
    ASSERT_EQ(HVMEDIA::WriteProjectRecord(m, s, nullptr, 0), S_OK);
    Bytes b = s.All();
    uint32_t pathBytes = Text_ByteSize(m->path);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 96);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 1);
    EXPECT_EQ(ReadAt<uint64_t>(b, 8), 0xAAAAu);
    EXPECT_EQ(ReadAt<uint64_t>(b, 16), 0xBBBBu);
    EXPECT_EQ(ReadAt<int32_t>(b, 24), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, 28), 4);
    EXPECT_EQ(ReadAt<int32_t>(b, 32), 5);
    EXPECT_EQ(ReadAt<uint32_t>(b, 36), pathBytes);
    EXPECT_EQ(ReadAt<int32_t>(b, 40), 10);
    EXPECT_EQ(ReadAt<int32_t>(b, 44), 14);
    EXPECT_EQ(ReadAt<int32_t>(b, 48), 6);
    EXPECT_EQ(ReadAt<int32_t>(b, 52), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 56), 2);
    EXPECT_EQ(ReadAt<int32_t>(b, 60), m->mediaId);
    EXPECT_EQ(ReadAt<int32_t>(b, 64), 2) << "no display name: an empty text";
    EXPECT_EQ(ReadAt<int32_t>(b, 68), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 72), 2) << "the metadata item and the UMID";
    for (size_t i = 76; i < 96; ++i) EXPECT_EQ(b[i], 0);
    size_t at = 96;
    EXPECT_EQ(TextAt(b, at, pathBytes), m->path);
    at += pathBytes;
    EXPECT_EQ(TextAt(b, at, 10), L"note");
    at += 10;
    EXPECT_EQ(TextAt(b, at, 14), L"tape 1");
    at += 14 + 2;
    const size_t v = at;
    EXPECT_EQ(ReadAt<int32_t>(b, v), 144);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 4), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 8), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 12), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 16), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 24), 11);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 28), 12);
    EXPECT_EQ(ReadAt<int64_t>(b, v + 32), 13);
    EXPECT_EQ(ReadAt<int64_t>(b, v + 40), 14);
    EXPECT_EQ(ReadAt<double>(b, v + 48), 0.0);
    EXPECT_EQ(ReadAt<double>(b, v + 56), 1.5);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 64), 3);
    EXPECT_EQ(ReadAt<uint64_t>(b, v + 68), 0x1122334455667788ULL);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + v + 76), "Rec.709");
    const size_t a = v + 144;
    EXPECT_EQ(ReadAt<int32_t>(b, a + 4), 2);
    EXPECT_EQ(ReadAt<int32_t>(b, a + 24), 0) << "video fields of an audio stream stay 0";
    const size_t r = a + 144;
    EXPECT_EQ(b[r], 1);
    EXPECT_EQ(b[r + 3], 4);
    const size_t u = r + 16;
    EXPECT_EQ(ReadAt<int32_t>(b, u), 28);
    EXPECT_TRUE(IsEqualGUID(ReadAt<GUID>(b, u + 8), kUmidItem)) << "the UMID item comes first";
    EXPECT_EQ(ReadAt<int32_t>(b, u + 24), 72);
    EXPECT_EQ(ReadAt<int32_t>(b, u + 28), 72);
    EXPECT_EQ(ReadAt<int32_t>(b, u + 32), 1) << "a basic UMID";
    EXPECT_EQ(b[u + 36], 1);
    EXPECT_EQ(b[u + 36 + 31], 32);
    EXPECT_EQ(b[u + 36 + 32], 0) << "zero-filled to 72 bytes";
    EXPECT_TRUE(IsEqualGUID(ReadAt<GUID>(b, u + 28 + 72 + 8), kMediaItem));
    EXPECT_EQ(b.size(), u + 28 + 72 + 28 + 2);
}

TEST_F(MediaRecords, AnOfflineMediaGetsItsStoredStreams) {
    HVMEDIA* m = RichMedia(L"C:\\missing\\offline.mov");
    MemStream s;
    ASSERT_EQ(HVMEDIA::WriteProjectRecord(m, s, nullptr, 0), S_OK);
    MediaPool pool{};
    ASSERT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
    HVMEDIA* back = nullptr;
    int32_t id = m->mediaId;
    EXPECT_EQ(Read(s.All(), &back, &pool), HV_S_OFFLINE);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, m);
    EXPECT_TRUE(back->flags & MEDIAF_OFFLINE);
    EXPECT_TRUE(back->flags & MEDIAF_CHANGED);
    EXPECT_TRUE(back->flags & MEDIAF_STREAMS_CHANGED);
    EXPECT_TRUE(back->flags & MEDIAF_TC_OVERRIDE);
    EXPECT_EQ(back->mediaId, id);
    EXPECT_EQ(back->valueA, 0xAAAAu);
    EXPECT_EQ(back->wordE, 5);
    EXPECT_EQ(back->wordF, 6);
    EXPECT_STREQ(back->comment, L"note");
    EXPECT_STREQ(back->tapeName, L"tape 1");
    ASSERT_EQ(back->streams.nItems, 2);
    HVMEDIASTREAM* v = HVMEDIA::FindStreamOfType(back, 3);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->flags & STREAMF_NEW);
    EXPECT_EQ(v->videoValueD, 14);
    EXPECT_EQ(v->pixelAspect, 1.5);
    EXPECT_EQ(v->orientation, 3);
    EXPECT_STREQ(v->colorSpace, "Rec.709");
    EXPECT_EQ(back->redEyeRegions.nItems, 1);
    EXPECT_EQ(Metadata_GetCount(back->metadata), 1) << "the UMID goes back to the media";
    EXPECT_EQ(back->umid.size, 32);
    EXPECT_EQ(back->umid.data[31], 32);
    HVMEDIA* pooled = nullptr;
    EXPECT_EQ(MediaPool_FindByPath(&pool, m->path, &pooled), S_OK);
    EXPECT_EQ(pooled, back);
    MediaPool_Destroy(&pool);
}

TEST_F(MediaRecords, StoredPropertiesOfAnOnlineMediaFollowTheTakeFlags) {
    HVMEDIA* m = RichMedia(L"C:\\missing\\online.mov");
    MemStream s;
    ASSERT_EQ(HVMEDIA::WriteProjectRecord(m, s, nullptr, 0), S_OK);
    Bytes stored = s.All();
    // The pooled media stands for the opened file: its streams come from its reader.
    HVMEDIASTREAM* v = HVMEDIA::FindStreamOfType(m, 3);
    MediaStream_Init(v);
    v->type = 3;
    v->media = m;
    v->flags = 0;
    v->height = 1080;
    v->pixelAspect = 1.0;
    EXPECT_EQ(Read(stored, &m, &project->mediaPool, 0), S_OK);
    EXPECT_EQ(v->orientation, 3) << "rotation, value F and colour space are always taken";
    EXPECT_STREQ(v->colorSpace, "Rec.709");
    EXPECT_TRUE(v->flags & STREAMF_PROXY_CANCELLED);
    EXPECT_EQ(v->pixelAspect, 1.0) << "stored by hand (bit 7), not taken without the take-all flag";
    EXPECT_FALSE(v->flags & STREAMF_NEW);
    HVMEDIA* again = nullptr;
    EXPECT_EQ(Read(stored, &again, &project->mediaPool, 1), S_OK);
    EXPECT_EQ(again, m);
    EXPECT_EQ(v->pixelAspect, 1.5);
    EXPECT_TRUE(v->flags & STREAMF_NEW);
}

TEST_F(MediaRecords, EveryOlderRecordForm) {
    std::wstring path = L"C:\\missing\\old.avi";
    auto text = [](const std::wstring& t) { return static_cast<int32_t>((t.size() + 1) * 2); };
    struct Case {
        int32_t size;
        Bytes header;
        bool takesId;
        int32_t wordE; // -1: the media keeps its own
        bool regions;
        bool metadata;
    } cases[] = {
        {24, ByteBuilder().I32(24).I32(1).I64(0x77).I32(text(path)).I32(0).bytes, false, -1, false, false},
        {40,
         ByteBuilder().I32(40).I32(1).I64(0x77).I32(text(path)).I32(2).I32(8).I32(0).I32(0).I32(4001).bytes,
         true, -1, false, false},
        {48,
         ByteBuilder()
             .I32(48)
             .I32(1)
             .I64(0x77)
             .I32(9)
             .I32(text(path))
             .I32(2)
             .I32(8)
             .I32(0)
             .I32(0)
             .I32(4002)
             .I32(0)
             .bytes,
         true, 9, false, false},
        {56,
         ByteBuilder()
             .I32(56)
             .I32(1)
             .I64(0x77)
             .I32(9)
             .I32(text(path))
             .I32(2)
             .I32(2)
             .I32(8)
             .I32(0)
             .I32(0)
             .I32(4003)
             .I32(1)
             .I32(0)
             .bytes,
         true, 9, true, false},
    };
    for (Case& c : cases) {
        ByteBuilder b;
        b.Append(c.header).Text(path);
        if (c.size >= 40) b.Text(L"");
        if (c.size >= 56) b.Text(L"");
        if (c.regions) b.Zeros(16);
        b.I32(0x0FF);
        MediaPool pool{};
        ASSERT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
        HVMEDIA* pre = HVMEDIA::Create(path.c_str());
        pre->flags &= ~MEDIAF_OFFLINE;
        pre->wordE = -1;
        int32_t ownId = pre->mediaId;
        MediaPool_InsertMedia(&pool, pre);
        HVMEDIA::Release(pre);
        MemStream s(b.bytes);
        HVMEDIA* m = nullptr;
        ASSERT_EQ(HVMEDIA::ReadProjectRecord(s, &pool, &m, 0, 0, 0), S_OK) << c.size;
        EXPECT_EQ(m, pre) << c.size;
        // The oldest form restores the path only.
        EXPECT_EQ(m->wordC, c.size == 24 ? 0 : 1) << c.size;
        EXPECT_EQ(m->valueA, c.size == 24 ? 0u : 0x77u) << c.size;
        EXPECT_EQ(m->wordE, c.wordE) << c.size;
        EXPECT_EQ(m->mediaId, c.takesId ? 4000 + (c.size == 40 ? 1 : c.size == 48 ? 2 : 3) : ownId) << c.size;
        if (c.size >= 40) EXPECT_EQ(m->wordF, 8) << c.size;
        EXPECT_EQ(m->redEyeRegions.nItems, c.regions ? 1 : 0) << c.size;
        int32_t next = 0;
        ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK) << c.size;
        EXPECT_EQ(next, 0x0FF) << c.size;
        MediaPool_Destroy(&pool);
    }
    // The 96-byte layout cut at 64, 72 and 80: regions from 72 on, metadata at 80.
    for (int32_t size : {64, 72, 80}) {
        ByteBuilder b;
        b.I32(size).PadTo(static_cast<size_t>(size)).At<int32_t>(36, text(path)).At<int32_t>(60, 4100 + size);
        b.At<int32_t>(44, 0);
        if (size > 68) b.At<int32_t>(68, 1);
        if (size > 72) b.At<int32_t>(72, 1);
        b.Text(path);
        if (size > 64) b.Zeros(16);
        if (size > 72) b.I32(28).I32(100).Guid(kMediaItem).I32(0);
        b.I32(0x0FF);
        HVMEDIA* m = nullptr;
        MemStream s(b.bytes);
        MediaPool pool{};
        ASSERT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
        ASSERT_EQ(HVMEDIA::ReadProjectRecord(s, &pool, &m, 0, 0, 0), HV_S_OFFLINE) << size;
        EXPECT_EQ(m->mediaId, 4100 + size);
        EXPECT_EQ(m->redEyeRegions.nItems, size > 64 ? 1 : 0) << size;
        int32_t next = 0;
        ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK) << size;
        EXPECT_EQ(next, 0x0FF) << size;
        MediaPool_Destroy(&pool);
    }
}

TEST_F(MediaRecords, ALongStoredPathIsCutAndFullyConsumed) {
    std::wstring path = L"C:\\" + std::wstring(597, L'p');
    ByteBuilder b;
    b.I32(96).PadTo(96).At<int32_t>(36, static_cast<int32_t>((path.size() + 1) * 2)).Text(path).I32(0x0FF);
    MemStream s(b.bytes);
    HVMEDIA* m = nullptr;
    MediaPool pool{};
    ASSERT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
    ASSERT_EQ(HVMEDIA::ReadProjectRecord(s, &pool, &m, 0, 0, 0), HV_S_OFFLINE);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK);
    EXPECT_EQ(next, 0x0FF);
    size_t room = sizeof m->path / sizeof m->path[0];
    EXPECT_EQ(wcslen(m->path), std::min<size_t>(519, room - 1))
        << "cut to 519, or what the media's path holds";
    MediaPool_Destroy(&pool);
}

TEST_F(MediaRecords, TwoRecordsOfOnePathMakeOneMediaWithTheSecondId) {
    HVMEDIA* m = RichMedia(L"C:\\missing\\twice.mov");
    HVMEDIA* other = RichMedia(L"C:\\missing\\other.mov");
    MemStream s;
    ASSERT_EQ(HVMEDIA::WriteProjectRecord(m, s, nullptr, 0), S_OK);
    Bytes first = s.All();
    Bytes second = first;
    std::memcpy(second.data() + 60, &other->mediaId, 4); // an id another media of the pool has
    Bytes third = first;
    int32_t freeId = 777777;
    std::memcpy(third.data() + 60, &freeId, 4);
    MediaPool pool{};
    ASSERT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
    MediaPool_InsertMedia(&pool, other);
    HVMEDIA *a = nullptr, *b = nullptr, *c = nullptr;
    Read(first, &a, &pool);
    Read(second, &b, &pool);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->mediaId, m->mediaId) << "the id is another media's";
    Read(third, &c, &pool);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->mediaId, freeId);
    EXPECT_GT(Media_GetIdCounter(), freeId) << "a stored id raises the counter past it";
    MediaPool_Destroy(&pool);
}

TEST_F(MediaRecords, AStreamTheFileNoLongerHasIsReportedAndTheMediaStays) {
    HVMEDIA* m = MakeMedia(L"C:\\missing\\lost.wav", 2, kSecond);
    HVMEDIA::AddStream(m, 2)->channels = 2;
    MemStream s;
    ASSERT_EQ(HVMEDIA::WriteProjectRecord(m, s, nullptr, 0), S_OK);
    HVMEDIA* read = nullptr;
    // The file now has one stream less.
    HvMem_Free(reinterpret_cast<void**>(m->streams.pItems)[1]);
    HvList_DeleteList(&m->streams, 1, 1, 0);
    EXPECT_EQ(Read(s.All(), &read, &project->mediaPool), HV_S_UNMATCHED);
    EXPECT_EQ(read, m);
    ASSERT_EQ(HvErrorHandler_DetailsGetCount(), 1);
    wchar_t text[512];
    HvErrorHandler_DetailsGetString(0, nullptr, text, 512);
    EXPECT_NE(wcsstr(text, L"lost.wav"), nullptr);

    // A two-stream camera file whose layout changed is accepted silently.
    HvErrorHandler_DetailsInit();
    HVMEDIA* cam = MakeMedia(L"C:\\missing\\cam.mts", 3, kSecond);
    HVMEDIA::AddStream(cam, 2)->channels = 2;
    MemStream c;
    HVMEDIA::AddStream(cam, 2);
    ASSERT_EQ(HVMEDIA::WriteProjectRecord(cam, c, nullptr, 0), S_OK);
    HvMem_Free(reinterpret_cast<void**>(cam->streams.pItems)[2]);
    HvList_DeleteList(&cam->streams, 2, 1, 0);
    EXPECT_EQ(Read(c.All(), &read, &project->mediaPool), S_OK);
    EXPECT_EQ(HvErrorHandler_DetailsGetCount(), 0);
}

TEST_F(MediaRecords, OlderStreamRecordSizes) {
    std::wstring path = L"C:\\missing\\streams.mov";
    ByteBuilder b;
    b.I32(96).PadTo(96).At<int32_t>(36, static_cast<int32_t>((path.size() + 1) * 2)).At<int32_t>(56, 3);
    b.Text(path);
    b.I32(56).I32(3).I32(0).I32(1).I32(21).I32(22).I64(23).I64(24).F64(0).F64(2.0);
    b.I32(64).I32(3).I32(1).I32(0).I32(0).I32(0).I32(31).PadTo(b.Size() + 64 - 28);
    b.I32(80).I32(2).I32(0).PadTo(b.Size() + 80 - 12);
    b.I32(0x0FF);
    MemStream s(b.bytes);
    HVMEDIA* m = nullptr;
    MediaPool pool{};
    ASSERT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
    ASSERT_EQ(HVMEDIA::ReadProjectRecord(s, &pool, &m, 0, 0, 0), HV_S_OFFLINE);
    ASSERT_EQ(m->streams.nItems, 3);
    HVMEDIASTREAM* first = HVMEDIA::FindNthStreamOfType(m, 3, 0);
    EXPECT_TRUE(first->flags & STREAMF_NEW);
    EXPECT_EQ(first->videoWordA, 21);
    EXPECT_EQ(first->videoValueD, 24);
    EXPECT_EQ(first->pixelAspect, 2.0);
    EXPECT_EQ(HVMEDIA::FindNthStreamOfType(m, 3, 1)->videoWordA, 31);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK);
    EXPECT_EQ(next, 0x0FF);
    MediaPool_Destroy(&pool);
}

TEST_F(MediaRecords, DamagedRecordsLeaveNoMediaBehind) {
    std::wstring path = L"C:\\missing\\damaged.mov";
    int32_t pathBytes = static_cast<int32_t>((path.size() + 1) * 2);
    MediaPool pool{};
    ASSERT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
    HVMEDIA* m = nullptr;
    MemStream odd(ByteBuilder().I32(60).PadTo(60).bytes);
    EXPECT_EQ(HVMEDIA::ReadProjectRecord(odd, &pool, &m, 0, 0, 0), HV_E_RECORDSIZE);
    EXPECT_EQ(odd.Position(), 0u);
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT expected;
    } cases[] = {
        {"a stream of an unknown size",
         ByteBuilder()
             .I32(96)
             .PadTo(96)
             .At<int32_t>(36, pathBytes)
             .At<int32_t>(56, 1)
             .Text(path)
             .I32(100)
             .PadTo(96 + pathBytes + 100)
             .bytes,
         HV_E_RECORDSIZE},
        {"more streams than stored",
         ByteBuilder()
             .I32(96)
             .PadTo(96)
             .At<int32_t>(36, pathBytes)
             .At<int32_t>(56, 0x7FFFFFFF)
             .Text(path)
             .bytes,
         E_FAIL},
        {"an absurd stream index",
         ByteBuilder()
             .I32(96)
             .PadTo(96)
             .At<int32_t>(36, pathBytes)
             .At<int32_t>(56, 1)
             .Text(path)
             .I32(144)
             .I32(3)
             .I32(0x7FFFFFFF)
             .PadTo(96 + pathBytes + 144)
             .bytes,
         HV_E_READ},
        {"a cut metadata item",
         ByteBuilder()
             .I32(96)
             .PadTo(96)
             .At<int32_t>(36, pathBytes)
             .At<int32_t>(72, 1)
             .Text(path)
             .I32(28)
             .bytes,
         HV_E_METAITEMSHORT},
    };
    for (const Case& c : cases) {
        MemStream s(c.bytes);
        HRESULT hr = HVMEDIA::ReadProjectRecord(s, &pool, &m, 0, 0, 0);
        if (c.expected == E_FAIL)
            EXPECT_TRUE(FAILED(hr)) << c.what;
        else
            EXPECT_EQ(hr, c.expected) << c.what;
        EXPECT_EQ(m, nullptr) << c.what;
        HVMEDIA* pooled = nullptr;
        EXPECT_EQ(MediaPool_FindByPath(&pool, path.c_str(), &pooled), HV_E_NOTFOUND)
            << c.what << ": taken out of the pool again";
    }
    MediaPool_Destroy(&pool);
}

TEST_F(MediaRecords, AReplacementPathWithANewId) {
    HVMEDIA* m = MakeMedia(L"C:\\missing\\source.wav", 2, kSecond);
    MemStream s;
    ASSERT_EQ(HVMEDIA::WriteProjectRecord(m, s, L"D:\\copy.wav", 1), S_OK);
    Bytes b = s.All();
    EXPECT_EQ(TextAt(b, 96, ReadAt<uint32_t>(b, 36)), L"D:\\copy.wav");
    EXPECT_NE(ReadAt<int32_t>(b, 60), m->mediaId);
    MemStream same;
    ASSERT_EQ(HVMEDIA::WriteProjectRecord(m, same, L"D:\\copy.wav", 0), S_OK);
    EXPECT_EQ(ReadAt<int32_t>(same.All(), 60), m->mediaId);
}

TEST_F(MediaRecords, TheSequenceBitAloneMarksTheRateAsSet) {
    struct Case {
        uint32_t flags;
        bool rateSet;
    } cases[] = {{0x800, true}, {0x4800, true}, {0x4000, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::wstring path = L"C:\\missing\\frames" + std::to_wstring(c.flags) + L".png";
        HVMEDIA* m = MakeMedia(path.c_str(), 3, 10 * kSecond);
        MemStream s;
        ASSERT_EQ(HVMEDIA::WriteProjectRecord(m, s, nullptr, 0), S_OK);
        m->flags = (m->flags & ~(MEDIAF_IMAGESEQ | MEDIAF_RATE_SET)) | c.flags;
        HVMEDIA* back = nullptr;
        EXPECT_EQ(Read(s.All(), &back, &project->mediaPool), S_OK);
        ASSERT_EQ(back, m);
        EXPECT_EQ((back->flags & MEDIAF_RATE_SET) != 0, c.rateSet);
    }
}

} // namespace
