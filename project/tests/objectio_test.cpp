#include "fixture.h"
#include "record_bytes.h"

#include "hvcore/hverror.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvsummary.h"
#include "media/mpool/metadata.h"
#include "project/objectio.h"
#include "project/persist/marker.h"
#include "project/persist/stream_text.h"
#include "project/recordservices.h"

using namespace modeltest;
using namespace recordtest;

namespace {

std::vector<int64_t> ObjectIds(const tHVLIST* list) {
    std::vector<int64_t> out;
    if (!list) return out;
    auto* ids = reinterpret_cast<const int64_t*>(list->pItems);
    out.assign(ids, ids + list->nItems);
    return out;
}

tHVLIST* IdListOf(std::initializer_list<int64_t> ids, int itemSize = 8) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    HvList_CreateExZ(list, itemSize, 4, 4, 0x40000004, nullptr, 0, nullptr);
    for (int64_t id : ids) {
        int32_t small = static_cast<int32_t>(id);
        HvList_InsertList(list, -1, itemSize == 8 ? static_cast<const void*>(&id) : &small, 1);
    }
    return list;
}

// ---- Stream helpers
// ----------------------------------------------------------------------------------------

TEST(RecordStreams, PeekRestoresThePositionAndAnswersZeroAtTheEnd) {
    MemStream s(ByteBuilder().U32(0x11223344).U16(7).bytes);
    EXPECT_EQ(IStream_PeekUInt32(s), 0x11223344u);
    EXPECT_EQ(s.Position(), 0u);
    uint8_t skip[4];
    ULONG n = 0;
    s.get()->Read(skip, 4, &n);
    EXPECT_EQ(IStream_PeekUInt32(s), 0u) << "two bytes left";
    EXPECT_EQ(s.Position(), 4u);
}

TEST(RecordStreams, TextSizesCountTheTerminator) {
    EXPECT_EQ(Text_ByteSize(nullptr), 0u);
    EXPECT_EQ(Text_ByteSize(L""), 2u);
    EXPECT_EQ(Text_ByteSize(L"abc"), 8u);
    MemStream s;
    ASSERT_EQ(Stream_WriteText(s, L"abc", 8), S_OK);
    ASSERT_EQ(Stream_WriteText(s, L"", 2), S_OK);
    ASSERT_EQ(Stream_WriteText(s, nullptr, 0), S_OK);
    EXPECT_EQ(s.All(), ByteBuilder().Text(L"abc").Text(L"").bytes);
}

TEST(RecordStreams, TextsWithSizesZeroAndTwoReadAsNoneAndEmpty) {
    MemStream s(ByteBuilder().Text(L"").I32(5).bytes);
    wchar_t* none = reinterpret_cast<wchar_t*>(1);
    ASSERT_EQ(Stream_ReadTextCopy(s, 0, 260, &none), S_OK);
    EXPECT_EQ(none, nullptr);
    wchar_t* empty = nullptr;
    ASSERT_EQ(Stream_ReadTextCopy(s, 2, 260, &empty), S_OK);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, L"");
    HvMem_Free(empty);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK);
    EXPECT_EQ(next, 5);
}

TEST(RecordStreams, ALongTextIsCutTerminatedAndFullyConsumed) {
    std::wstring longText(300, L'x');
    MemStream s(ByteBuilder().Text(longText).I32(42).bytes);
    wchar_t small[10];
    ASSERT_EQ(Stream_ReadText(s, small, 10, Text_ByteSize(longText.c_str())), S_OK);
    EXPECT_STREQ(small, L"xxxxxxxxx");
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK);
    EXPECT_EQ(next, 42) << "the next field is read from the right place";

    s.Rewind();
    wchar_t bounded[10];
    ASSERT_EQ(Stream_ReadTextBounded(s, bounded, 10, Text_ByteSize(longText.c_str())), S_OK);
    EXPECT_STREQ(bounded, L"xxxxxxxxx");
    ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK);
    EXPECT_EQ(next, 42);
}

TEST(RecordStreams, ATextWithoutItsTerminatorIsTerminated) {
    MemStream s(ByteBuilder().Raw(L"abcd", 8).bytes);
    wchar_t text[8];
    std::fill(text, text + 8, L'#');
    ASSERT_EQ(Stream_ReadText(s, text, 8, 8), S_OK);
    EXPECT_STREQ(text, L"abcd");
}

TEST(RecordStreams, AHostileTextSizeIsAShortReadWithoutAHugeAllocation) {
    MemStream s(ByteBuilder().Text(L"short").bytes);
    wchar_t* text = nullptr;
    EXPECT_EQ(Stream_ReadTextCopy(s, 0x7FFFFFF0u, 260, &text), HV_E_READ);
    EXPECT_EQ(text, nullptr);
    s.Rewind();
    wchar_t fixed[16];
    EXPECT_EQ(Stream_ReadText(s, fixed, 16, 0xFFFFFFF0u), HV_E_READ);
}

TEST(RecordStreams, HeadersOfOlderAndNewerSizes) {
    struct Three {
        int32_t size, a, b;
    };
    // An older header leaves the preset defaults; a newer one is read as far as the layout goes.
    MemStream older(ByteBuilder().I32(8).I32(5).I32(99).bytes);
    Three t{0, 0, -7};
    ASSERT_EQ(Record_ReadHeader(older, &t, sizeof t, 8), S_OK);
    EXPECT_EQ(t.a, 5);
    EXPECT_EQ(t.b, -7);
    MemStream newer(ByteBuilder().I32(20).I32(1).I32(2).I32(3).I32(4).I32(77).bytes);
    ASSERT_EQ(Record_ReadHeader(newer, &t, sizeof t, 20), S_OK);
    EXPECT_EQ(t.b, 2);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(newer, &next), S_OK);
    EXPECT_EQ(next, 77);
}

// ---- Id lists
// ----------------------------------------------------------------------------------------------

TEST(IdListRecord, BytesFieldByField) {
    tHVLIST* list = IdListOf({0x2000000000000005LL, 0x3000000000000009LL});
    MemStream s;
    ASSERT_EQ(IdList_Write(s, list, 0x1234), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 32u);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 16);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 0x1234);
    EXPECT_EQ(ReadAt<int32_t>(b, 8), 2);
    EXPECT_EQ(ReadAt<int32_t>(b, 12), 0);
    EXPECT_EQ(ReadAt<int64_t>(b, 16), 0x2000000000000005LL);
    EXPECT_EQ(ReadAt<int64_t>(b, 24), 0x3000000000000009LL);

    s.Rewind();
    tHVLIST* back = nullptr;
    int32_t value = 0;
    ASSERT_EQ(IdList_Read(s, &back, &value, 0), S_OK);
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(ObjectIds(back), ObjectIds(list));
    IdList_Free(&back);
    IdList_Free(&list);
}

TEST(IdListRecord, AnEmptyListIsCreatedOnlyWhenAsked) {
    Bytes empty = ByteBuilder().I32(16).I32(0).I32(0).I32(0).bytes;
    MemStream s(empty);
    tHVLIST* list = nullptr;
    ASSERT_EQ(IdList_Read(s, &list, nullptr, 0), S_OK);
    EXPECT_EQ(list, nullptr);
    MemStream again(empty);
    ASSERT_EQ(IdList_Read(again, &list, nullptr, 1), S_OK);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->nItems, 0);
    IdList_Free(&list);
}

TEST(IdListRecord, DamagedRecordsAreRefused) {
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT expected;
        uint64_t position; // after the failed read
    } cases[] = {
        {"size 20", ByteBuilder().I32(20).I32(0).I32(0).I32(0).Zeros(4).bytes, HV_E_RECORDSIZE, 0},
        {"cut header", ByteBuilder().I32(16).I32(0).bytes, HV_E_READ, 8},
        {"count larger than the ids", ByteBuilder().I32(16).I32(0).I32(0x7FFFFFFF).I32(0).I64(1).bytes,
         HV_E_READ, 24},
        {"negative count", ByteBuilder().I32(16).I32(0).I32(-4).I32(0).bytes, HV_E_READ, 16},
    };
    for (const Case& c : cases) {
        MemStream s(c.bytes);
        tHVLIST* list = nullptr;
        EXPECT_EQ(IdList_Read(s, &list, nullptr, 0), c.expected) << c.what;
        EXPECT_EQ(s.Position(), c.position) << c.what;
        IdList_Free(&list);
    }
}

// ---- Pending ripple
// ----------------------------------------------------------------------------------------

class RippleRecord : public ProjectTest {};

TEST_F(RippleRecord, PackedBytesFieldByFieldAndBack) {
    HVPENDINGRIPPLE& r = project->pendingRipple;
    r.point = 100;
    r.end = 250;
    r.delta = -30;
    r.cursorTime = 77;
    r.rippleFlags = HVRIPPLE_F_PENDING | HVRIPPLE_F_METAATPOINT;
    r.lastStart = 11;
    r.lastEnd = 22;
    r.rippleType = 3;
    int32_t track = 9;
    HvList_InsertList(r.rippleTracks, -1, &track, 1);
    int64_t moved = 0x2000000000000001LL, extra[2] = {0x3000000000000002LL, 0x3000000000000003LL};
    HvList_InsertList(r.movedEvents, -1, &moved, 1);
    HvList_InsertList(r.extraEvents, -1, extra, 2);

    MemStream s;
    int32_t bytes = 0;
    ASSERT_EQ(Project_WriteObject(&r, HVOBJ_RIPPLE, nullptr, s, 1, &bytes), S_OK);
    Bytes b = s.All();
    EXPECT_EQ(bytes, 64 + 4 + 8 + 16);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 64);
    EXPECT_EQ(ReadAt<int64_t>(b, 4), 100);
    EXPECT_EQ(ReadAt<int64_t>(b, 12), 250);
    EXPECT_EQ(ReadAt<int64_t>(b, 20), -30);
    EXPECT_EQ(ReadAt<uint32_t>(b, 28), 0x5u);
    EXPECT_EQ(ReadAt<int32_t>(b, 32), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 36), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 40), 2);
    EXPECT_EQ(ReadAt<int64_t>(b, 44), 11);
    EXPECT_EQ(ReadAt<int64_t>(b, 52), 22);
    EXPECT_EQ(ReadAt<int32_t>(b, 60), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, 64), 9);
    EXPECT_EQ(ReadAt<int64_t>(b, 68), moved);
    EXPECT_EQ(ReadAt<int64_t>(b, 76), extra[0]);
    EXPECT_EQ(ReadAt<int64_t>(b, 84), extra[1]);

    PendingRipple_Init(&r);
    s.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_RIPPLE, project, nullptr, 0, s, 1, &bytes), S_OK);
    EXPECT_EQ(bytes, 92);
    EXPECT_EQ(r.point, 100);
    EXPECT_EQ(r.end, 250);
    EXPECT_EQ(r.delta, -30);
    EXPECT_EQ(r.cursorTime, 0) << "not stored";
    EXPECT_EQ(r.rippleFlags, 0x5u);
    EXPECT_EQ(r.lastStart, 11);
    EXPECT_EQ(r.lastEnd, 22);
    EXPECT_EQ(r.rippleType, 3);
    ASSERT_EQ(r.rippleTracks->nItems, 1);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(r.rippleTracks->pItems), 9);
    EXPECT_EQ(ObjectIds(r.movedEvents), std::vector<int64_t>{moved});
    EXPECT_EQ(ObjectIds(r.extraEvents), (std::vector<int64_t>{extra[0], extra[1]}));
}

TEST_F(RippleRecord, ASizeOfFourOrLessChangesNothing) {
    project->pendingRipple.point = 5;
    MemStream s(ByteBuilder().I32(4).I32(123).bytes);
    ASSERT_EQ(Project_ReadObject(HVOBJ_RIPPLE, project, nullptr, 0, s, 1, nullptr), S_OK);
    EXPECT_EQ(project->pendingRipple.point, 5);
    EXPECT_EQ(s.Position(), 4u);
}

TEST_F(RippleRecord, ANewerRecordIsReadAsFarAsKnownAndTheRestSkipped) {
    ByteBuilder b;
    b.I32(72).I64(7).PadTo(72).At<int32_t>(60, 2).At<int32_t>(32, 1);
    b.I32(44); // the one track id
    MemStream s(b.bytes);
    ASSERT_EQ(Project_ReadObject(HVOBJ_RIPPLE, project, nullptr, 0, s, 1, nullptr), S_OK);
    EXPECT_EQ(project->pendingRipple.point, 7);
    EXPECT_EQ(project->pendingRipple.rippleType, 2);
    ASSERT_EQ(project->pendingRipple.rippleTracks->nItems, 1);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(project->pendingRipple.rippleTracks->pItems), 44);
}

TEST_F(RippleRecord, CountsBeyondTheDataAreAShortRead) {
    ByteBuilder b;
    b.I32(64).PadTo(64).At<int32_t>(36, 0x10000000).I64(1).I32(2);
    MemStream s(b.bytes);
    int32_t bytes = -1;
    EXPECT_EQ(Project_ReadObject(HVOBJ_RIPPLE, project, nullptr, 0, s, 1, &bytes), HV_E_READ);
    EXPECT_EQ(bytes, 0);
}

// ---- Prerendered files
// -------------------------------------------------------------------------------------

TEST(PrerenderRecord, BytesFieldByFieldAndBack) {
    HVPRERENDERRECORD r{};
    r.id = 0x1122334455LL;
    r.start = 1000;
    r.length = 500;
    r.fileTime = 0x5A5A1234;
    r.rotation = 2;
    wcscpy(r.path, L"C:\\prerender\\clip.avi");
    MemStream s;
    int32_t bytes = 0;
    ASSERT_EQ(Project_WriteObject(&r, HVOBJ_PRERENDER, nullptr, s, 0, &bytes), S_OK);
    Bytes b = s.All();
    uint32_t pathBytes = Text_ByteSize(r.path);
    ASSERT_EQ(b.size(), 48 + pathBytes);
    EXPECT_EQ(bytes, static_cast<int32_t>(b.size()));
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 48);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 2);
    EXPECT_EQ(ReadAt<int64_t>(b, 8), r.id);
    EXPECT_EQ(ReadAt<uint32_t>(b, 16), pathBytes);
    EXPECT_EQ(ReadAt<int32_t>(b, 20), 0);
    EXPECT_EQ(ReadAt<int64_t>(b, 24), 1000);
    EXPECT_EQ(ReadAt<int64_t>(b, 32), 500);
    EXPECT_EQ(ReadAt<int32_t>(b, 40), 0x5A5A1234);
    EXPECT_EQ(ReadAt<int32_t>(b, 44), 2);
    EXPECT_EQ(TextAt(b, 48, pathBytes), r.path);

    s.Rewind();
    HVPRERENDERRECORD back{};
    ASSERT_EQ(PrerenderRecord_Read(s, &back), S_OK);
    EXPECT_EQ(back.id, r.id);
    EXPECT_EQ(back.end, 1500);
    EXPECT_EQ(back.rotation, 2);
    EXPECT_STREQ(back.path, r.path);
    EXPECT_STREQ(back.fileName, L"clip.avi");
}

TEST(PrerenderRecord, WithoutAFileTimeNothingIsWritten) {
    HVPRERENDERRECORD r{};
    wcscpy(r.path, L"C:\\x.avi");
    MemStream s;
    int32_t bytes = -1;
    EXPECT_EQ(PrerenderRecord_Write(&r, s), S_FALSE);
    EXPECT_EQ(Project_WriteObject(&r, HVOBJ_PRERENDER, nullptr, s, 0, &bytes), S_OK);
    EXPECT_EQ(bytes, 0);
    EXPECT_TRUE(s.All().empty());
}

TEST(PrerenderRecord, DamagedAndOverlongRecords) {
    ByteBuilder noPath;
    noPath.I32(48).I32(2).PadTo(48);
    MemStream a(noPath.bytes);
    HVPRERENDERRECORD r;
    EXPECT_EQ(PrerenderRecord_Read(a, &r), HV_E_READ);

    MemStream b(ByteBuilder().I32(52).Zeros(48).bytes);
    EXPECT_EQ(PrerenderRecord_Read(b, &r), HV_E_RECORDSIZE);
    EXPECT_EQ(b.Position(), 0u);

    std::wstring longPath = L"C:\\" + std::wstring(600, L'p');
    ByteBuilder overlong;
    overlong.I32(48).I32(2).I64(1).I32(static_cast<int32_t>((longPath.size() + 1) * 2)).PadTo(40);
    overlong.I32(1).I32(0).Text(longPath).I32(0x777);
    MemStream c(overlong.bytes);
    ASSERT_EQ(PrerenderRecord_Read(c, &r), S_OK);
    EXPECT_EQ(wcslen(r.path), HVPRERENDER_PATH_ROOM - 1u);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(c, &next), S_OK);
    EXPECT_EQ(next, 0x777);
}

// ---- Dispatch
// ----------------------------------------------------------------------------------------------

class ObjectDispatch : public ProjectTest {};

TEST_F(ObjectDispatch, ReservedPartsWriteNothing) {
    HVTRACK* track = AddTrack(2);
    MemStream s;
    for (uint32_t kind : {35u, 36u, 40u, 41u, 71u}) {
        int32_t bytes = -1;
        EXPECT_EQ(Project_WriteObject(track, kind, track, s, 1, &bytes), S_OK) << kind;
        EXPECT_EQ(bytes, 0) << kind;
    }
    EXPECT_TRUE(s.All().empty());
}

TEST_F(ObjectDispatch, RefusalsByKindAndParent) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* event = AddEvent(track, 0, kSecond);
    MemStream s(ByteBuilder().I32(16).Zeros(12).bytes);
    int32_t bytes = -1;
    EXPECT_EQ(Project_WriteObject(track, 3, nullptr, s, 0, &bytes), E_UNEXPECTED);
    EXPECT_EQ(Project_WriteObject(track, 43, nullptr, s, 0, &bytes), E_UNEXPECTED);
    EXPECT_EQ(Project_WriteObject(track, 9999, nullptr, s, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(Project_ReadObject(3, project, nullptr, 0, s, 0, &bytes), E_NOTIMPL);
    EXPECT_EQ(Project_ReadObject(9999, project, nullptr, 0, s, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(HVOBJ_RIPPLE, nullptr, nullptr, 0, s, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(35, project, event, 0, s, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(40, project, track, 0, s, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(43, project, event, 0, s, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(36, project, track, 0, s, 0, &bytes), S_OK);
    EXPECT_EQ(Project_ReadObject(41, project, event, 0, s, 0, &bytes), S_OK);
    EXPECT_EQ(s.Position(), 0u) << "nothing consumed";
}

TEST_F(ObjectDispatch, KindsOwnedElsewhereWaitForTheirServices) {
    MemStream s(ByteBuilder().I32(0).bytes);
    int dummy = 0;
    for (uint32_t kind : {76u, 78u, 80u}) {
        EXPECT_EQ(Project_WriteObject(&dummy, kind, nullptr, s, 0, nullptr), E_NOTIMPL) << kind;
        EXPECT_EQ(Project_ReadObject(kind, project, &dummy, 0, s, 0, nullptr), E_NOTIMPL) << kind;
    }
    // A bus's envelope set belongs to the bus context.
    struct {
        int32_t kind = 5;
    } bus;
    tHVENVELOPESET busSet{};
    HvEnvelopeSet_Init(&busSet, &bus);
    EXPECT_EQ(Project_WriteObject(&busSet, HVOBJ_ENVELOPESET, nullptr, s, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(Project_ReadObject(HVOBJ_ENVELOPESET, project, &bus, 0, s, 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(Project_ReadObject(HVOBJ_MARKER, project, nullptr, 0, s, 0, nullptr), E_INVALIDARG)
        << "a marker needs the list it goes into";
    // Once installed, the owner's writer and reader are called with what the dispatcher got.
    static uint32_t seenKind;
    static void* seenParent;
    HVRECORDSERVICES services{};
    services.writeOther = [](void*, uint32_t kind, void*, IStream* stream, uint32_t) {
        seenKind = kind;
        return Stream_WriteInt32(stream, 5);
    };
    services.readOther = [](uint32_t kind, HVPROJECT*, void* parent, uint32_t, IStream* stream, uint32_t) {
        seenKind = kind;
        seenParent = parent;
        int32_t v;
        return Stream_ReadInt32(stream, &v);
    };
    Project_SetRecordServices(&services);
    MemStream out;
    int32_t bytes = 0;
    EXPECT_EQ(Project_WriteObject(&dummy, 10, nullptr, out, 0, &bytes), S_OK);
    EXPECT_EQ(seenKind, 10u);
    EXPECT_EQ(bytes, 4);
    out.Rewind();
    EXPECT_EQ(Project_ReadObject(78, project, &dummy, 0, out, 0, &bytes), S_OK);
    EXPECT_EQ(seenKind, 78u);
    EXPECT_EQ(seenParent, &dummy);
    EXPECT_EQ(bytes, 4);
    Project_SetRecordServices(nullptr);
}

TEST_F(ObjectDispatch, MarkersGoIntoTheListTheParentDesignates) {
    _hvmarker* marker = Marker_New(5 * kSecond, kSecond, HVMARKER_FLAG_REGION, 3, L"Verse");
    MemStream s;
    int32_t bytes = 0;
    ASSERT_EQ(Project_WriteObject(marker, HVOBJ_MARKER, nullptr, s, 0, &bytes), S_OK);
    EXPECT_GT(bytes, 40);
    Marker_Free(marker);
    s.Rewind();
    int before = project->markerList->nItems;
    ASSERT_EQ(Project_ReadObject(HVOBJ_MARKER, project, project->markerList, 0xFFFFFFFFu, s, 0, &bytes),
              S_OK);
    ASSERT_EQ(project->markerList->nItems, before + 1);
    _hvmarker* read = MarkerList_Get(project->markerList, before);
    EXPECT_EQ(read->position, 5 * kSecond);
    EXPECT_EQ(read->length, kSecond);
    EXPECT_STREQ(read->name, L"Verse");
}

TEST_F(ObjectDispatch, SummariesInBothForms) {
    const uint32_t title = HVSUMMARY_ID('I', 'N', 'A', 'M'), artist = HVSUMMARY_ID('I', 'A', 'R', 'T');
    HvSummary_SetItem(&project->summary, title, L"Opening");
    MemStream s;
    ASSERT_EQ(Project_WriteObject(&project->summary, HVOBJ_SUMMARY, nullptr, s, 0, nullptr), S_OK);
    MemStream s2;
    HvSummary_SetItem(&project->summary, artist, L"Band");
    ASSERT_EQ(Project_WriteObject(project, HVOBJ_SUMMARY2, nullptr, s2, 0, nullptr), S_OK);
    HvSummary_Free(&project->summary);
    s.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_SUMMARY, project, nullptr, 0, s, 0, nullptr), S_OK);
    EXPECT_STREQ(HvSummary_GetItemText(&project->summary, title), L"Opening");
    EXPECT_EQ(HvSummary_GetItemText(&project->summary, artist), nullptr);
    s2.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_SUMMARY2, project, nullptr, 0, s2, 0, nullptr), S_OK);
    EXPECT_STREQ(HvSummary_GetItemText(&project->summary, artist), L"Band");
}

TEST_F(ObjectDispatch, EventGroupsRoundTripWithNewNumbers) {
    HVEVENTGROUP group{IdListOf({0x2000000000000001LL, 0x2000000000000002LL}), 0x21, 5};
    MemStream s;
    int32_t bytes = 0;
    ASSERT_EQ(Project_WriteObject(&group, HVOBJ_EVENTGROUP, nullptr, s, 0, &bytes), S_OK);
    EXPECT_EQ(bytes, 32);
    s.Rewind();
    int before = project->eventGroups->nItems;
    ASSERT_EQ(Project_ReadObject(HVOBJ_EVENTGROUP, project, nullptr, 0, s, 0, &bytes), S_OK);
    ASSERT_EQ(project->eventGroups->nItems, before + 1);
    auto* read = static_cast<HVEVENTGROUP*>(HvList_GetItem(project->eventGroups, before));
    EXPECT_EQ(read->groupFlags, 0x21u);
    EXPECT_EQ(ObjectIds(read->members), ObjectIds(group.members));
    EXPECT_NE(read->number, 0);
    IdList_Free(&group.members);
}

// ---- Metadata items
// ----------------------------------------------------------------------------------------

const GUID kItemA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kItemB = {0x99999999, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

TEST(MetadataItems, ItemHeadersFieldByFieldAndBack) {
    GenericMetadataContainer* c = Metadata_Create();
    Metadata_SetItem(c, kItemA, 3, "abc");
    Metadata_SetItem(c, kItemB, 1, "z");
    MemStream s;
    ASSERT_EQ(Metadata_WriteItems(c, s, 0), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 28u + 3 + 28 + 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 28);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 100);
    EXPECT_TRUE(IsEqualGUID(ReadAt<GUID>(b, 8), kItemA));
    EXPECT_EQ(ReadAt<int32_t>(b, 24), 3);
    EXPECT_EQ(b[28], 'a');
    EXPECT_TRUE(IsEqualGUID(ReadAt<GUID>(b, 39), kItemB));

    s.Rewind();
    GenericMetadataContainer* back = Metadata_Create();
    ASSERT_EQ(Metadata_ReadItems(back, s, 2), S_OK);
    EXPECT_EQ(Metadata_GetCount(back), 2);
    char data[4] = {};
    uint32_t size = 4, got = 0;
    ASSERT_EQ(Metadata_GetItem(back, kItemA, &size, data, &got), S_OK);
    EXPECT_EQ(got, 3u);
    EXPECT_STREQ(data, "abc");
    Metadata_Destroy(back);
    Metadata_Destroy(c);
}

TEST(MetadataItems, DamagedItemHeaders) {
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT expected;
    } cases[] = {
        {"cut header", ByteBuilder().I32(28).I32(100).Zeros(8).bytes, HV_E_METAITEMSHORT},
        {"wrong size word", ByteBuilder().I32(24).I32(100).Guid(kItemA).I32(0).bytes, HV_E_METAITEMBAD},
        {"wrong kind word", ByteBuilder().I32(28).I32(101).Guid(kItemA).I32(0).bytes, HV_E_METAITEMBAD},
        {"payload larger than the data",
         ByteBuilder().I32(28).I32(100).Guid(kItemA).U32(0xFFFFFFF0u).Zeros(9).bytes, HV_E_READ},
    };
    for (const Case& c : cases) {
        MemStream s(c.bytes);
        GenericMetadataContainer* m = Metadata_Create();
        EXPECT_EQ(Metadata_ReadItems(m, s, 1), c.expected) << c.what;
        EXPECT_EQ(Metadata_GetCount(m), 0) << c.what;
        Metadata_Destroy(m);
    }
}

// ---- Effect chain entries
// ----------------------------------------------------------------------------------

// A chain of the fake host: entries are {int32 id} in the stream; id 3 names a plug-in that is not installed.
struct FakeChain {
    std::vector<int32_t> ids;
    void* owner = nullptr;
    int ownerKind = 0;
};

HVRECORDSERVICES FakeChainServices() {
    HVRECORDSERVICES s{};
    s.chainCount = [](void* chain) { return static_cast<int>(static_cast<FakeChain*>(chain)->ids.size()); };
    s.chainWriteAll = [](void* chain, IStream* stream, uint32_t) {
        for (int32_t id : static_cast<FakeChain*>(chain)->ids) {
            HRESULT hr = Stream_WriteInt32(stream, id);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    };
    s.chainCreate = [](void** chain) {
        *chain = new FakeChain();
        return S_OK;
    };
    s.chainRemoveAll = [](void* chain) { static_cast<FakeChain*>(chain)->ids.clear(); };
    s.chainAddFromStream = [](void* chain, IStream* stream, uint32_t, void* owner, int ownerKind, int64_t,
                              wchar_t* name, int room) {
        int32_t id = 0;
        HRESULT hr = Stream_ReadInt32(stream, &id);
        if (FAILED(hr)) return hr;
        if (id == 3) {
            lstrcpynW(name, L"Missing Glow", room);
            return E_FAIL;
        }
        auto* c = static_cast<FakeChain*>(chain);
        c->ids.push_back(id);
        c->owner = owner;
        c->ownerKind = ownerKind;
        return S_OK;
    };
    return s;
}

class ChainEntries : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        HVRECORDSERVICES services = FakeChainServices();
        Project_SetRecordServices(&services);
        HvErrorHandler_DetailsInit();
    }
    void TearDown() override {
        Project_SetRecordServices(nullptr);
        HvErrorHandler_DetailsInit();
        ProjectTest::TearDown();
    }
};

TEST_F(ChainEntries, AMissingPlugInIsReportedAndSkipped) {
    MemStream s(ByteBuilder().I32(1).I32(2).I32(3).I32(4).bytes);
    void* holder = nullptr;
    int owner = 0;
    ASSERT_EQ(FxChain_ReadEntries(s, 4, 1, &holder, &owner, HVFXOWNER_TRACK, IDS_FXLABEL_TRACK), S_OK);
    auto* chain = static_cast<FakeChain*>(holder);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->ids, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(chain->owner, &owner);
    EXPECT_EQ(chain->ownerKind, HVFXOWNER_TRACK);
    ASSERT_EQ(HvErrorHandler_DetailsGetCount(), 1);
    HRESULT code = S_OK;
    wchar_t text[128];
    HvErrorHandler_DetailsGetString(0, &code, text, 128);
    EXPECT_EQ(code, HV_E_DETAIL);
    EXPECT_STREQ(text, L"Missing Glow - Track filter");

    // A count of 0 empties the chain that is there.
    ASSERT_EQ(FxChain_ReadEntries(s, 0, 1, &holder, &owner, HVFXOWNER_TRACK, 0), S_OK);
    EXPECT_TRUE(chain->ids.empty());
    delete chain;
}

TEST_F(ChainEntries, ChainsWriteTheirCountFirst) {
    FakeChain chain;
    chain.ids = {7, 8};
    MemStream s;
    ASSERT_EQ(FxChain_Write(&chain, s, 1), S_OK);
    EXPECT_EQ(s.All(), ByteBuilder().I32(2).I32(7).I32(8).bytes);
    MemStream none;
    ASSERT_EQ(FxChain_Write(nullptr, none, 1), S_OK);
    EXPECT_EQ(none.All(), ByteBuilder().I32(0).bytes);
}

TEST_F(ChainEntries, AnAbsurdCountEndsAtTheFirstEntryThatReadsNothing) {
    MemStream s(ByteBuilder().I32(1).bytes);
    void* holder = nullptr;
    EXPECT_TRUE(FAILED(FxChain_ReadEntries(s, 0x7FFFFFFF, 1, &holder, nullptr, HVFXOWNER_TRACK, 0)));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(static_cast<FakeChain*>(holder)->ids, std::vector<int32_t>{1});
    EXPECT_EQ(HvErrorHandler_DetailsGetCount(), 0);
    delete static_cast<FakeChain*>(holder);
}

TEST(ChainEntriesWithoutAHost, AStoredEntryCannotBeReadPast) {
    MemStream s(ByteBuilder().I32(1).bytes);
    void* holder = nullptr;
    EXPECT_EQ(FxChain_ReadEntries(s, 1, 1, &holder, nullptr, HVFXOWNER_TRACK, 0), E_NOTIMPL);
    EXPECT_EQ(FxChain_ReadEntries(s, 0, 1, &holder, nullptr, HVFXOWNER_TRACK, 0), S_OK);
}

} // namespace
