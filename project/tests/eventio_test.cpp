#include "fixture.h"
#include "record_bytes.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hverror.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/metadata.h"
#include "project/envelopeio.h"
#include "project/eventio.h"
#include "project/eventprops.h"
#include "project/objectio.h"
#include "project/recordservices.h"
#include "project/trackio.h"

using namespace modeltest;
using namespace recordtest;

namespace {

const GUID kItem = {0x77777777, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

tHVLIST* IdsOf(std::initializer_list<int64_t> ids) {
    tHVLIST* list = nullptr;
    ByteBuilder b;
    b.I32(16).I32(0).I32(static_cast<int32_t>(ids.size())).I32(0);
    for (int64_t id : ids) b.I64(id);
    MemStream s(b.bytes);
    IdList_Read(s, &list, nullptr, 1);
    return list;
}

std::vector<int64_t> Ids(const tHVLIST* list) {
    if (!list) return {};
    auto* p = reinterpret_cast<const int64_t*>(list->pItems);
    return std::vector<int64_t>(p, p + list->nItems);
}

// Event header bytes of a given size with the fields a test needs.
ByteBuilder EventHeader(int32_t size, int mediaType, int64_t start, int64_t length, int32_t nameBytes = 0) {
    ByteBuilder b;
    b.I32(size).U32(0x100).I32(mediaType).I32(0).I64(start).I64(length).I32(-1).I32(nameBytes);
    b.F64(1.0).I64(0).I32(0).I32(-1);
    b.PadTo(static_cast<size_t>(size));
    if (size >= 72) b.At<int64_t>(64, (int64_t(mediaType) << 60) | 99);
    return b;
}

Bytes FadeBytes() {
    return ByteBuilder().I32(72).U32(0x5).U32(0).F32(1.0f).F32(1.0f).PadTo(72).bytes;
}

class EventRecords : public ProjectTest {
protected:
    void TearDown() override {
        Project_SetRecordServices(nullptr);
        HvErrorHandler_DetailsInit();
        ProjectTest::TearDown();
    }

    // An audio event with two takes (the second active), fades, a sync link, an envelope and metadata.
    HVEVENT* RichAudioEvent(HVTRACK* track) {
        HVMEDIA* a = MakeMedia(L"C:\\media\\a.wav", 2, 60 * kSecond);
        HVMEDIA* b = MakeMedia(L"C:\\media\\b.wav", 2, 60 * kSecond);
        HVEVENT* e = AddEventWithMedia(track, 2 * kSecond, 5 * kSecond, a, kSecond);
        HVTAKE templ{};
        templ.offset = 3 * kSecond;
        templ.length = 5 * kSecond;
        templ.name = const_cast<wchar_t*>(L"Alt");
        templ.channelFirst = 1;
        templ.channelCount = 1;
        EXPECT_EQ(Project_AddTake(project, e, b, &templ, 1, 1), S_OK);
        Event_SetName(project, track, e, L"Hit");
        e->fades.fadeFlags = 0xFF;
        e->fades.gain = 0.5f;
        e->fades.fadeInCurve = 4;
        e->fades.fadeInLength = 1234;
        e->fades.savedFadeOut = 99;
        e->playbackRate = 2.0;
        e->anchorOffset = 777;
        e->persistedWord = 42;
        e->groupCount = 3;
        e->changeCount = 17;
        e->syncLinks = IdsOf({0x2000000000000111LL});
        e->syncLinkMaster = 0x2000000000000222LL;
        e->audio.channelMode = 1003;
        e->audio.pitchShift = -3.5;
        e->audio.secondShift = 0.25;
        e->audio.stretchMode2 = 6;
        Event_AddEnvelope(project, e, HVENV_EVENT_VOLUME);
        Metadata_SetItem(e->metadata, kItem, 4, "meta");
        return e;
    }
};

TEST_F(EventRecords, HeaderFadesAndLinksFieldByField) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = RichAudioEvent(track);
    e->flags = 0xFFFFFFFFu;
    MemStream s;
    ASSERT_EQ(Event_Write(e, s, 0), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 96u + 8 + 72 + 16 + 8 + 32);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 96);
    EXPECT_EQ(ReadAt<uint32_t>(b, 4), 0x3E0BFFFFu);
    EXPECT_EQ(ReadAt<int32_t>(b, 8), 2);
    EXPECT_EQ(ReadAt<int32_t>(b, 12), 0);
    EXPECT_EQ(ReadAt<int64_t>(b, 16), 2 * kSecond);
    EXPECT_EQ(ReadAt<int64_t>(b, 24), 5 * kSecond);
    EXPECT_EQ(ReadAt<int32_t>(b, 32), 1) << "the second take is active";
    EXPECT_EQ(ReadAt<int32_t>(b, 36), 8);
    EXPECT_EQ(ReadAt<double>(b, 40), 2.0);
    EXPECT_EQ(ReadAt<int64_t>(b, 48), 777);
    EXPECT_EQ(ReadAt<int32_t>(b, 56), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 60), 42);
    EXPECT_EQ(ReadAt<int64_t>(b, 64), e->id);
    EXPECT_EQ(ReadAt<int32_t>(b, 72), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, 76), 17);
    EXPECT_EQ(ReadAt<int32_t>(b, 80), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 84), 0);
    EXPECT_EQ(ReadAt<int64_t>(b, 88), 0x2000000000000222LL);
    EXPECT_EQ(TextAt(b, 96, 8), L"Hit");
    const size_t f = 104;
    EXPECT_EQ(ReadAt<int32_t>(b, f), 72);
    EXPECT_EQ(ReadAt<uint32_t>(b, f + 4), 0x7u) << "the writer keeps fade flag bits 0 to 2";
    EXPECT_EQ(ReadAt<float>(b, f + 12), 0.5f);
    EXPECT_EQ(ReadAt<int32_t>(b, f + 20), 4);
    EXPECT_EQ(ReadAt<int32_t>(b, f + 36), 0);
    EXPECT_EQ(ReadAt<int64_t>(b, f + 40), 1234);
    EXPECT_EQ(ReadAt<int64_t>(b, f + 64), 99);
    const size_t l = f + 72;
    EXPECT_EQ(ReadAt<int32_t>(b, l), 16);
    EXPECT_EQ(ReadAt<int32_t>(b, l + 8), 1);
    EXPECT_EQ(ReadAt<int64_t>(b, l + 16), 0x2000000000000111LL);
    EXPECT_EQ(ReadAt<int32_t>(b, l + 24), 28) << "metadata last";
}

TEST_F(EventRecords, DeepRoundTripIntoAnotherTrack) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = RichAudioEvent(track);
    e->flags = 0xFFFFFFFFu;
    MemStream s;
    ASSERT_EQ(Project_WriteObject(e, HVOBJ_EVENT, nullptr, s, 1, nullptr), S_OK);
    HVTRACK* other = AddTrack(2);
    s.Rewind();
    HVEVENT* copy = nullptr;
    int32_t active = -2;
    ASSERT_EQ(Event_Read(s, 1, project, other, -1, &copy, &active), S_OK);
    EXPECT_EQ(s.Position(), s.All().size());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(copy->track, other);
    EXPECT_EQ(copy->flags, 0x3E0BFFFFu & ~0x400u);
    EXPECT_STREQ(copy->name, L"Hit");
    EXPECT_EQ(copy->start, 2 * kSecond);
    EXPECT_EQ(copy->length, 5 * kSecond);
    EXPECT_EQ(copy->playbackRate, 2.0);
    EXPECT_EQ(copy->anchorOffset, 777);
    EXPECT_EQ(copy->persistedWord, 42);
    EXPECT_EQ(copy->id, e->id);
    EXPECT_EQ(copy->groupCount, 3);
    EXPECT_EQ(copy->changeCount, 17);
    EXPECT_EQ(copy->syncLinkMaster, 0x2000000000000222LL);
    EXPECT_EQ(Ids(copy->syncLinks), std::vector<int64_t>{0x2000000000000111LL});
    EXPECT_EQ(copy->fades.fadeFlags, 0x7u);
    EXPECT_EQ(copy->fades.gain, 0.5f);
    EXPECT_EQ(copy->fades.fadeInLength, 1234);
    ASSERT_EQ(Event_GetTakeCount(copy), 2);
    EXPECT_EQ(Event_GetActiveTakeIndex(copy), 1);
    HVTAKE* alt = Event_GetTake(copy, 1);
    EXPECT_STREQ(alt->name, L"Alt");
    EXPECT_EQ(alt->offset, 3 * kSecond);
    EXPECT_EQ(alt->channelFirst, 1);
    EXPECT_EQ(alt->channelCount, 1);
    EXPECT_STREQ(alt->media->path, L"C:\\media\\b.wav");
    EXPECT_EQ(Event_GetTake(copy, 0)->name, nullptr);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&copy->envelopes), 1);
    EXPECT_EQ(copy->envelopes.owner, copy);
    EXPECT_EQ(copy->audio.channelMode, 1003);
    EXPECT_EQ(copy->audio.pitchShift, -3.5);
    EXPECT_EQ(copy->audio.secondShift, 0.25);
    EXPECT_EQ(copy->audio.stretchMode2, 6);
    EXPECT_EQ(Metadata_GetCount(copy->metadata), 1);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, alt->media), 2)
        << "each take holds a reference";
}

TEST_F(EventRecords, AnEmptySyncListCreatesNoList) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    MemStream s;
    ASSERT_EQ(Event_Write(e, s, 0), S_OK);
    s.Rewind();
    HVEVENT* copy = nullptr;
    ASSERT_EQ(Event_Read(s, 0, project, track, -1, &copy, nullptr), S_OK);
    EXPECT_EQ(copy->syncLinks, nullptr);
}

TEST_F(EventRecords, ASkipMarkerOfTwoOrBelowZeroLeavesTheTrackAsItWas) {
    HVTRACK* track = AddTrack(2);
    for (int32_t skip : {2, -1}) {
        ByteBuilder b = EventHeader(96, 2, 0, kSecond);
        b.At<int32_t>(56, skip);
        b.Append(FadeBytes()).I32(16).Zeros(12);
        MemStream s(b.bytes);
        HVEVENT* out = reinterpret_cast<HVEVENT*>(1);
        EXPECT_EQ(Event_Read(s, 0, project, track, -1, &out, nullptr), S_OK) << skip;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(Track_GetEventCount(track), 0) << skip;
    }
}

TEST_F(EventRecords, OlderSizesOfTheCurrentForm) {
    HVTRACK* track = AddTrack(3);
    for (int32_t size : {80, 88, 96}) {
        ByteBuilder b = EventHeader(size, 3, 10 * kSecond, 2 * kSecond, 6);
        b.At<int32_t>(76, 0); // change count 0
        if (size >= 88) b.At<int32_t>(80, 1);
        if (size >= 96) b.At<int64_t>(88, 0x3000000000000005LL);
        b.Text(L"ab").Append(FadeBytes());
        if (size >= 96) b.I32(16).I32(0).I32(1).I32(0).I64(0x3000000000000006LL);
        if (size >= 88) b.I32(28).I32(100).Guid(kItem).I32(1).U16(0x2A);
        MemStream s(b.bytes);
        HVEVENT* e = nullptr;
        ASSERT_EQ(Event_Read(s, 0, project, track, -1, &e, nullptr), S_OK) << size;
        EXPECT_STREQ(e->name, L"ab");
        EXPECT_EQ(e->changeCount, 1) << "0 reads as 1";
        EXPECT_EQ(e->id, (int64_t(3) << 60) | 99);
        EXPECT_EQ(Metadata_GetCount(e->metadata), size >= 88 ? 1 : 0) << size;
        EXPECT_EQ(e->syncLinkMaster, size >= 96 ? 0x3000000000000005LL : 0) << size;
        EXPECT_EQ(e->syncLinks != nullptr, size >= 96) << size;
        EXPECT_EQ(e->fades.fadeFlags, 0x5u);
        uint8_t rest = 0;
        ULONG n = 0;
        s.get()->Read(&rest, 1, &n);
        EXPECT_EQ(n, size >= 88 ? 1u : 0u) << "only the item's one payload byte is left in the 88-byte case";
    }
}

TEST_F(EventRecords, TheOldFormWithItsFadesInline) {
    HVTRACK* track = AddTrack(2);
    ByteBuilder b;
    b.I32(128).U16(0x0512).U16(0xFFFF).I32(2).I32(0).I64(kSecond).I64(3 * kSecond).I32(0).I32(4);
    b.U32(0x3).U32(9).F32(0.75f).F32(1.5f).I32(1).I32(2).I32(-2).I32(4);
    b.I64(100).I64(200).I64(300).F64(0.5).I64(55).I32(0).I32(7).I32(0).I32(0);
    b.Text(L"o");
    ASSERT_EQ(b.Size(), 128u + 4);
    b.I32(0x0DDBA11);
    MemStream s(b.bytes);
    HVEVENT* e = nullptr;
    ASSERT_EQ(Event_Read(s, 0, project, track, -1, &e, nullptr), S_OK);
    EXPECT_EQ(e->flags, 0x0112u) << "the 16-bit flags, 0x400 cleared";
    EXPECT_EQ(e->start, kSecond);
    EXPECT_EQ(e->length, 3 * kSecond);
    EXPECT_EQ(e->fades.fadeFlags, 0x3u);
    EXPECT_EQ(e->fades.reserved, 9u);
    EXPECT_EQ(e->fades.gain, 0.75f);
    EXPECT_EQ(e->fades.normalizeGain, 1.5f);
    EXPECT_EQ(e->fades.crossInCurve, -2);
    EXPECT_EQ(e->fades.fadeOutLength, 200);
    EXPECT_EQ(e->fades.savedFadeIn, 300);
    EXPECT_EQ(e->playbackRate, 0.5);
    EXPECT_EQ(e->anchorOffset, 55);
    EXPECT_EQ(e->persistedWord, 7);
    EXPECT_EQ(e->id, 0) << "no id stored";
    EXPECT_EQ(e->groupCount, 0);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK);
    EXPECT_EQ(next, 0x0DDBA11);
}

TEST_F(EventRecords, DamagedEventRecords) {
    HVTRACK* track = AddTrack(2);
    MemStream unknown(EventHeader(100, 2, 0, kSecond).bytes);
    EXPECT_EQ(Event_Read(unknown, 0, project, track, -1, nullptr, nullptr), HV_E_RECORDSIZE);
    EXPECT_EQ(unknown.Position(), 0u);
    EXPECT_EQ(Track_GetEventCount(track), 0);

    ByteBuilder badFade = EventHeader(96, 2, 0, kSecond);
    badFade.I32(64).PadTo(96 + 72);
    MemStream fade(badFade.bytes);
    EXPECT_EQ(Event_Read(fade, 0, project, track, -1, nullptr, nullptr), HV_E_READ);
    EXPECT_EQ(Track_GetEventCount(track), 1) << "what was read stays";

    ByteBuilder hugeName = EventHeader(96, 2, 0, kSecond, 0x7FFFFFF0);
    hugeName.Text(L"x");
    MemStream name(hugeName.bytes);
    EXPECT_EQ(Event_Read(name, 0, project, track, -1, nullptr, nullptr), HV_E_READ);

    ByteBuilder wrongType = EventHeader(96, 3, 0, kSecond);
    wrongType.Append(FadeBytes()).I32(16).Zeros(12);
    MemStream type(wrongType.bytes);
    EXPECT_EQ(Event_Read(type, 0, project, track, -1, nullptr, nullptr), E_FAIL);
}

TEST_F(EventRecords, AnEventAtAnExistingIndexIsReinitialisedInPlace) {
    HVTRACK* track = AddTrack(2);
    HVMEDIA* media = MakeMedia(L"C:\\media\\p.wav", 2, 60 * kSecond);
    HVEVENT* first = AddEventWithMedia(track, 0, kSecond, media);
    Event_SetName(project, track, first, L"old");
    ByteBuilder b = EventHeader(96, 2, 0, 4 * kSecond, 6);
    b.Text(L"nw").Append(FadeBytes()).I32(16).Zeros(12);
    MemStream s(b.bytes);
    HVEVENT* out = nullptr;
    ASSERT_EQ(Event_Read(s, 0, project, track, 0, &out, nullptr), S_OK);
    EXPECT_EQ(out, first);
    EXPECT_EQ(Track_GetEventCount(track), 1);
    EXPECT_STREQ(first->name, L"nw");
    EXPECT_EQ(first->length, 4 * kSecond);
    EXPECT_EQ(Event_GetTakeCount(first), 0) << "its contents were released";
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, media), -1);
}

TEST_F(EventRecords, ImpossibleLengthsAndRatesAreMadeUsable) {
    HVTRACK* track = AddTrack(2);
    ByteBuilder b = EventHeader(96, 2, 0, -5);
    b.At<double>(40, 0.0);
    b.Append(FadeBytes()).I32(16).Zeros(12);
    MemStream s(b.bytes);
    HVEVENT* e = nullptr;
    ASSERT_EQ(Event_Read(s, 0, project, track, -1, &e, nullptr), S_OK);
    EXPECT_EQ(e->length, 1);
    EXPECT_EQ(e->playbackRate, 1.0);
}

// ---- Takes
// -------------------------------------------------------------------------------------------------

TEST_F(EventRecords, TakeFormsFieldByField) {
    HVTRACK* track = AddTrack(2);
    HVMEDIA* media = MakeMedia(L"C:\\media\\t.wav", 2, 60 * kSecond);
    HVEVENT* e = AddEventWithMedia(track, 0, kSecond, media, 5);
    HVTAKE* take = e->activeTake;
    take->streamIndex = 1;
    take->channelFirst = 2;
    take->channelCount = 3;
    Take_SetName(take, L"T1");
    MemStream s;
    int32_t bytes = 0;
    ASSERT_EQ(Project_WriteObject(take, HVOBJ_TAKE, nullptr, s, 1, &bytes), S_OK);
    Bytes b = s.All();
    uint32_t pathBytes = Text_ByteSize(media->path);
    ASSERT_EQ(b.size(), 44u + 6 + pathBytes);
    EXPECT_EQ(bytes, static_cast<int32_t>(b.size()));
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 44);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 8), 1);
    EXPECT_EQ(ReadAt<uint16_t>(b, 12), 2);
    EXPECT_EQ(ReadAt<uint16_t>(b, 14), 3);
    EXPECT_EQ(ReadAt<int64_t>(b, 16), 5);
    EXPECT_EQ(ReadAt<int64_t>(b, 24), kSecond);
    EXPECT_EQ(ReadAt<int32_t>(b, 32), 6);
    EXPECT_EQ(ReadAt<uint32_t>(b, 36), pathBytes);
    EXPECT_EQ(ReadAt<int32_t>(b, 40), 0);
    EXPECT_EQ(TextAt(b, 44, 6), L"T1");
    EXPECT_EQ(TextAt(b, 50, pathBytes), media->path);

    MemStream f;
    ASSERT_EQ(Take_WriteFileRecord(take, f, 0), S_OK);
    Bytes fb = f.All();
    ASSERT_EQ(fb.size(), 42u + 6);
    EXPECT_EQ(ReadAt<int32_t>(fb, 0), 42);
    EXPECT_EQ(ReadAt<int32_t>(fb, 4), 7);
    EXPECT_EQ(ReadAt<uint16_t>(fb, 14), 3);
    EXPECT_EQ(ReadAt<int32_t>(fb, 36), media->mediaId);
    EXPECT_EQ(ReadAt<uint16_t>(fb, 40), 0);
    EXPECT_EQ(TextAt(fb, 42, 6), L"T1");

    Take_SetName(take, nullptr);
    MemStream unnamed;
    ASSERT_EQ(Take_Write(take, unnamed, 0), S_OK);
    EXPECT_EQ(ReadAt<int32_t>(unnamed.All(), 32), 0) << "no name, size 0";
}

TEST_F(EventRecords, TakesRoundTripInBothForms) {
    HVTRACK* track = AddTrack(2);
    HVMEDIA* media = MakeMedia(L"C:\\media\\roundtrip.wav", 2, 60 * kSecond);
    HVMEDIA::AddStream(media, 2)->length = 60 * kSecond;
    HVEVENT* source = AddEventWithMedia(track, 0, 4 * kSecond, media, 3 * kSecond);
    HVTAKE* take = source->activeTake;
    take->streamIndex = 1;
    take->channelFirst = 1;
    take->channelCount = 1;
    Take_SetName(take, L"second take");
    struct Form {
        const char* what;
        HRESULT (*write)(const HVTAKE*, IStream*, uint32_t);
    } forms[] = {{"undo and clipboard form", Take_Write}, {"project file form", Take_WriteFileRecord}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        MemStream s;
        ASSERT_EQ(form.write(take, s, 1), S_OK);
        s.Rewind();
        HVEVENT* target = AddEvent(track, 10 * kSecond, 4 * kSecond);
        int before = MediaPool_GetMediaRefCount(&project->mediaPool, media);
        int32_t bytes = 0;
        ASSERT_EQ(Project_ReadObject(HVOBJ_TAKE, project, target, 0, s, 1, &bytes), S_OK);
        EXPECT_EQ(bytes, static_cast<int32_t>(s.All().size())) << "the whole record and nothing more";
        ASSERT_EQ(Event_GetTakeCount(target), 1);
        HVTAKE* back = Event_GetTake(target, 0);
        EXPECT_EQ(back->tag, take->tag);
        EXPECT_EQ(back->event, target);
        EXPECT_EQ(back->media, media);
        EXPECT_EQ(back->streamIndex, 1);
        EXPECT_EQ(back->channelFirst, 1);
        EXPECT_EQ(back->channelCount, 1);
        EXPECT_EQ(back->offset, 3 * kSecond);
        EXPECT_EQ(back->length, 4 * kSecond);
        EXPECT_STREQ(back->name, L"second take");
        EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, media), before + 1)
            << "the take's reference";
    }
}

TEST_F(EventRecords, EveryTakeFormReadsItsMedia) {
    HVTRACK* track = AddTrack(2);
    HVMEDIA* media = MakeMedia(L"C:\\media\\forms.wav", 2, 60 * kSecond);
    HVMEDIA::AddOldId(media, 4711);
    auto common = [&](int32_t size, int32_t word4, int32_t word36, int32_t nameBytes, int32_t word40) {
        ByteBuilder b;
        b.I32(size).I32(word4).I32(0).U16(1).U16(2).I64(10).I64(20).I32(nameBytes).I32(word36);
        if (size >= 44)
            b.I32(word40);
        else if (size == 42)
            b.U16(0);
        b.PadTo(static_cast<size_t>(size));
        return b;
    };
    std::wstring path = media->path;
    int32_t pathBytes = static_cast<int32_t>((path.size() + 1) * 2);
    struct Case {
        const char* what;
        Bytes bytes;
        bool channels;
    } cases[] = {
        {"42 by id", common(42, 7, media->mediaId, 4, 0).Text(L"a").bytes, true},
        {"56 by id", common(56, 2, media->mediaId, 4, 0).Text(L"a").bytes, false},
        {"44 by path", common(44, 0, pathBytes, 4, 4).Text(L"a").Text(path).Text(L"z").bytes, true},
        {"48 by path", common(48, 0, pathBytes, 4, 0).Text(L"a").Text(path).bytes, false},
        {"40 by an older number", common(40, 4711, 0, 4, 0).Text(L"a").bytes, false},
    };
    for (const Case& c : cases) {
        HVEVENT* e = AddEvent(track, 0, kSecond);
        ByteBuilder all;
        all.Append(c.bytes).I32(0x600D);
        MemStream s(all.bytes);
        ASSERT_EQ(Take_Read(s, 0, project, e, 0, 1), S_OK) << c.what;
        ASSERT_EQ(Event_GetTakeCount(e), 1) << c.what;
        HVTAKE* t = Event_GetTake(e, 0);
        EXPECT_EQ(t->media, media) << c.what;
        EXPECT_STREQ(t->name, L"a") << c.what;
        EXPECT_EQ(t->offset, 10) << c.what;
        EXPECT_EQ(t->length, 20) << c.what;
        EXPECT_EQ(t->channelFirst, c.channels ? 1 : 0) << c.what;
        EXPECT_EQ(t->channelCount, c.channels ? 2 : 0) << c.what;
        int32_t next = 0;
        ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK) << c.what;
        EXPECT_EQ(next, 0x600D) << c.what;
    }
}

TEST_F(EventRecords, DamagedTakesEndTheReadAndMissingMediaSkipsTheTake) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    struct Case {
        const char* what;
        Bytes bytes;
    } bad[] = {
        {"size 46", ByteBuilder().I32(46).PadTo(46).bytes},
        {"42 without its 7", ByteBuilder().I32(42).I32(6).PadTo(42).bytes},
        {"56 without its 2", ByteBuilder().I32(56).I32(7).PadTo(56).bytes},
        {"cut", ByteBuilder().I32(44).PadTo(20).bytes},
    };
    for (const Case& c : bad) {
        MemStream s(c.bytes);
        EXPECT_EQ(Take_Read(s, 0, project, e, 0, 1), HV_E_READ) << c.what;
    }
    ByteBuilder missing;
    missing.I32(42).I32(7).PadTo(36).I32(0x0BAD).U16(0).I32(0x600D);
    MemStream s(missing.bytes);
    HvErrorHandler_DetailsInit();
    EXPECT_EQ(Take_Read(s, 0, project, e, 0, 1), S_OK);
    EXPECT_EQ(Event_GetTakeCount(e), 0);
    ASSERT_EQ(HvErrorHandler_DetailsGetCount(), 1);
    wchar_t text[256];
    HRESULT code = S_OK;
    HvErrorHandler_DetailsGetString(0, &code, text, 256);
    EXPECT_EQ(code, E_FAIL);
    EXPECT_NE(wcsstr(text, L"missing"), nullptr);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK);
    EXPECT_EQ(next, 0x600D) << "the skipped take was consumed";
}

TEST_F(EventRecords, ATakeOnAMissingFileKeepsItsMediaOffline) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    std::wstring path = L"C:\\nowhere\\gone.wav";
    ByteBuilder b;
    b.I32(44).I32(0).PadTo(32).I32(0).I32(static_cast<int32_t>((path.size() + 1) * 2)).I32(0).Text(path);
    MemStream s(b.bytes);
    ASSERT_EQ(Take_Read(s, 0, project, e, 0, 1), S_OK);
    ASSERT_EQ(Event_GetTakeCount(e), 1);
    HVMEDIA* media = e->activeTake->media;
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(media->flags & MEDIAF_OFFLINE);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, media), 1);
}

TEST_F(EventRecords, AudioTakesOfMultichannelMediaPlayAPair) {
    HVTRACK* track = AddTrack(2);
    HVMEDIA* media = MakeMedia(L"C:\\media\\six.wav", 2, 60 * kSecond);
    HVMEDIA::FindStreamOfType(media, 2)->channels = 6;
    HVEVENT* e = AddEventWithMedia(track, 0, kSecond, media);
    MemStream s;
    ASSERT_EQ(Take_Write(e->activeTake, s, 0), S_OK);
    s.Rewind();
    HVEVENT* other = AddEvent(track, 5 * kSecond, kSecond);
    ASSERT_EQ(Take_Read(s, 0, project, other, 0, 1), S_OK);
    EXPECT_EQ(other->activeTake->channelCount, 2);
}

TEST_F(EventRecords, TakeDispatchNeedsAnEvent) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    MemStream s(ByteBuilder().I32(44).PadTo(44).bytes);
    EXPECT_EQ(Project_ReadObject(HVOBJ_TAKE, project, track, 0, s, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(HVOBJ_EVENT, project, e, 0, s, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(HVOBJ_EVENTAUDIO, project, track, 0, s, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(HVOBJ_EVENTVIDEO, project, track, 0, s, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(s.Position(), 0u) << "nothing consumed";
}

// ---- Event parts
// -------------------------------------------------------------------------------------------

TEST_F(EventRecords, AudioPartFieldByField) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    e->audio.channelMode = 1002;
    e->audio.audioSwitches = 0x13;
    e->audio.stretchMode1 = 4;
    e->audio.stretchMode2 = 5;
    e->audio.pitchShift = 7.25;
    e->audio.secondShift = -1.5;
    MemStream s;
    ASSERT_EQ(Project_WriteObject(&e->audio, HVOBJ_EVENTAUDIO, nullptr, s, 0, nullptr), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 40);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 1002);
    EXPECT_EQ(ReadAt<uint32_t>(b, 8), 0x13u);
    EXPECT_EQ(ReadAt<int32_t>(b, 12), 4);
    EXPECT_EQ(ReadAt<int32_t>(b, 16), 5);
    EXPECT_EQ(ReadAt<double>(b, 20), 7.25);
    EXPECT_EQ(ReadAt<double>(b, 28), -1.5);
    EXPECT_EQ(ReadAt<uint32_t>(b, 36), 0u);
    HVEVENT* other = AddEvent(track, kSecond, kSecond);
    s.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_EVENTAUDIO, project, other, 0, s, 0, nullptr), S_OK);
    EXPECT_EQ(other->audio.pitchShift, 7.25);
    EXPECT_EQ(other->audio.stretchMode2, 5);
}

TEST_F(EventRecords, EveryOlderAudioPart) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t mode;
        uint32_t switches;
        int32_t stretch1, stretch2;
        double pitch;
    } cases[] = {
        {"oldest", ByteBuilder().I32(1004).bytes, 1004, 0xEE, 77, 78, 9.0},
        {"12", ByteBuilder().I32(12).I32(1001).U32(3).bytes, 1001, 3, prefs->defaultTimestretchMode1,
         prefs->defaultTimestretchMode2, 0.0},
        {"16", ByteBuilder().I32(16).I32(1001).U32(3).I32(2).bytes, 1001, 3, 2,
         prefs->defaultTimestretchMode2, 0.0},
        {"24", ByteBuilder().I32(24).I32(1001).U32(3).I32(2).F64(1.5).bytes, 1001, 3, 2,
         prefs->defaultTimestretchMode2, 1.5},
        {"36", ByteBuilder().I32(36).I32(1001).U32(3).I32(2).I32(8).F64(1.5).F64(0.5).bytes, 1001, 3, 2, 8,
         1.5},
    };
    for (const Case& c : cases) {
        e->audio.audioSwitches = 0xEE;
        e->audio.stretchMode1 = 77;
        e->audio.stretchMode2 = 78;
        e->audio.pitchShift = 9.0;
        ByteBuilder all;
        all.Append(c.bytes).I32(0x5EA);
        MemStream s(all.bytes);
        ASSERT_EQ(EventAudio_Read(s, 1, &e->audio, e), S_OK) << c.what;
        EXPECT_EQ(e->audio.channelMode, c.mode) << c.what;
        EXPECT_EQ(e->audio.audioSwitches, c.switches) << c.what;
        EXPECT_EQ(e->audio.stretchMode1, c.stretch1) << c.what;
        EXPECT_EQ(e->audio.stretchMode2, c.stretch2) << c.what;
        EXPECT_EQ(e->audio.pitchShift, c.pitch) << c.what;
        int32_t next = 0;
        ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK) << c.what;
        EXPECT_EQ(next, 0x5EA) << c.what;
    }
    for (int32_t size : {20, 44, 999}) {
        MemStream s(ByteBuilder().I32(size).PadTo(64).bytes);
        EXPECT_EQ(EventAudio_Read(s, 0, &e->audio, e), HV_E_READ) << size;
    }
    MemStream cut(ByteBuilder().I32(40).I32(1000).bytes);
    EXPECT_EQ(EventAudio_Read(cut, 0, &e->audio, e), HV_E_READ);
}

TEST_F(EventRecords, VideoPartFieldByFieldAndOlderSizes) {
    HVTRACK* track = AddTrack(3);
    HVEVENT* e = AddEvent(track, 0, kSecond);
    e->video.videoSwitches = 0x301;
    e->video.valueA = 0.5;
    e->video.valueB = 2.0;
    e->video.wordC = 7;
    e->video.wordD = 8;
    e->video.undersampleRate = 0.25;
    MemStream s;
    ASSERT_EQ(EventVideo_Write(&e->video, s, 0), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 128u);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 128);
    EXPECT_EQ(ReadAt<uint32_t>(b, 4), 0x301u);
    EXPECT_EQ(ReadAt<double>(b, 8), 0.5);
    EXPECT_EQ(ReadAt<double>(b, 16), 2.0);
    for (size_t i = 24; i < 104; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(ReadAt<int32_t>(b, 104), 7);
    EXPECT_EQ(ReadAt<int32_t>(b, 108), 8);
    EXPECT_EQ(ReadAt<int32_t>(b, 112), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 116), 0);
    EXPECT_EQ(ReadAt<double>(b, 120), 0.25);

    HVEVENT* other = AddEvent(track, kSecond, kSecond);
    MemStream s112(ByteBuilder().I32(112).U32(0x5).F64(3.0).PadTo(104).I32(9).I32(10).I32(0x600D).bytes);
    ASSERT_EQ(EventVideo_Read(s112, 0, &other->video, other), S_OK);
    EXPECT_EQ(other->video.videoSwitches, 0x5u);
    EXPECT_EQ(other->video.valueA, 3.0);
    EXPECT_EQ(other->video.wordD, 10);
    EXPECT_EQ(other->video.undersampleRate, 1.0);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(s112, &next), S_OK);
    EXPECT_EQ(next, 0x600D);
    MemStream s120(ByteBuilder().I32(120).PadTo(120).bytes);
    ASSERT_EQ(EventVideo_Read(s120, 0, &other->video, other), S_OK);
    for (int32_t size : {100, 124, 136}) {
        MemStream bad(ByteBuilder().I32(size).PadTo(160).bytes);
        EXPECT_EQ(EventVideo_Read(bad, 0, &other->video, other), HV_E_READ) << size;
    }
}

TEST_F(EventRecords, DeepVideoEventsCarryTheirTransitionEnvelopes) {
    HVTRACK* track = AddTrack(3);
    HVEVENT* e = AddEvent(track, 0, 4 * kSecond);
    ASSERT_EQ(Event_AddEnvelope(project, e, HVENV_TRANSITION), S_OK);
    ASSERT_EQ(Event_AddEnvelope(project, e, HVENV_VELOCITY), S_OK);
    MemStream s;
    ASSERT_EQ(Event_Write(e, s, 1), S_OK);
    s.Rewind();
    HVEVENT* copy = nullptr;
    ASSERT_EQ(Event_Read(s, 1, project, track, -1, &copy, nullptr), S_OK);
    EXPECT_EQ(s.Position(), s.All().size());
    EXPECT_EQ(HvEnvelopeSet_GetCount(&copy->video.transitionIn), 1);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&copy->video.transitionOut), 1);
    EXPECT_EQ(copy->video.transitionIn.owner, copy);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&copy->envelopes), 1);
}

// ---- Duplicates and whole tracks
// ---------------------------------------------------------------------------

TEST_F(EventRecords, DuplicatesGoThroughTheDeepRecord) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = RichAudioEvent(track);
    HVTRACK* other = AddTrack(2);
    HVEVENT* copy = nullptr;
    ASSERT_EQ(Event_Duplicate(e, &copy, other, 30 * kSecond), S_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->track, other);
    EXPECT_EQ(copy->start, 30 * kSecond);
    EXPECT_NE(copy->id, e->id);
    EXPECT_EQ(copy->id >> 60, 2);
    EXPECT_EQ(copy->groupCount, 0);
    EXPECT_EQ(copy->changeCount, 2) << "1, bumped by the move to its start";
    EXPECT_EQ(copy->syncLinks, nullptr);
    EXPECT_EQ(copy->syncLinkMaster, 0);
    EXPECT_EQ(Event_GetTakeCount(copy), 2);
    EXPECT_EQ(Event_GetActiveTakeIndex(copy), 1);
    EXPECT_EQ(copy->fades.gain, 0.5f);
    EXPECT_EQ(copy->audio.pitchShift, -3.5);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&copy->envelopes), 1);
    EXPECT_EQ(Metadata_GetCount(copy->metadata), 1);
    HVTRACK* video = AddTrack(3);
    EXPECT_EQ(Event_Duplicate(e, &copy, video, 0), E_FAIL);
}

TEST_F(EventRecords, ADeepTrackHeaderCarriesItsEvents) {
    HVTRACK* track = AddTrack(2, -1, L"Whole");
    RichAudioEvent(track);
    AddEvent(track, 20 * kSecond, kSecond);
    MemStream s;
    ASSERT_EQ(Track_WriteHeader(track, s, HVTRACK_PLACE_APPEND, 1), S_OK);
    s.Rewind();
    HVTRACK* copy = nullptr;
    ASSERT_EQ(Track_ReadHeader(s, 1, project, &copy, 0, 0), S_OK);
    EXPECT_EQ(s.Position(), s.All().size());
    ASSERT_EQ(Track_GetEventCount(copy), 2);
    EXPECT_STREQ(Track_GetEvent(copy, 0)->name, L"Hit");
    EXPECT_EQ(Event_GetTakeCount(Track_GetEvent(copy, 0)), 2);
    EXPECT_EQ(Track_GetEvent(copy, 1)->start, 20 * kSecond);
    EXPECT_TRUE(IsSorted(copy));

    // Reading it again over the same track re-initialises its events in place.
    s.Rewind();
    int32_t update = HVOBJ_TRACK;
    ASSERT_EQ(Project_ReadObject(HVOBJ_TRACK, project, &update, 1, s, 1, nullptr), S_OK);
    EXPECT_EQ(Track_GetEventCount(copy), 2);
    EXPECT_EQ(Project_GetTrackCount(project), 2);
}

} // namespace
