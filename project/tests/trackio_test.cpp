#include "fixture.h"
#include "record_bytes.h"

#include "audio/automation.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvresult.h"
#include "media/mpool/metadata.h"
#include "project/envelopeio.h"
#include "project/objectio.h"
#include "project/recordservices.h"
#include "project/trackio.h"

using namespace modeltest;
using namespace recordtest;

namespace {

const GUID kMetaItem = {0x5E5E5E5E, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const GUID kCompositor = {0xC0C0C0C0, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// A stand-in for the core library's effect graphs: its saved form is {int32 plug-in count}.
class FakeGraph : public IUnknown {
public:
    explicit FakeGraph(int plugIns) : plugIns_(plugIns) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    int plugIns_;
    ULONG refs_ = 1;
};

int g_trackPlugInsRead = 0;

HVRECORDSERVICES GraphServices() {
    HVRECORDSERVICES s{};
    s.graphPlugInCount = [](IUnknown* g) { return static_cast<FakeGraph*>(g)->plugIns_; };
    s.graphSave = [](IUnknown* g, IStream* stream) {
        return Stream_WriteInt32(stream, static_cast<FakeGraph*>(g)->plugIns_);
    };
    s.graphCreate = [](IUnknown** g, IStream* stream) {
        int32_t n = 0;
        HRESULT hr = Stream_ReadInt32(stream, &n);
        if (SUCCEEDED(hr)) *g = new FakeGraph(n);
        return hr;
    };
    s.readTrackPlugIn = [](IStream* stream, uint32_t, HVTRACK*) {
        int32_t id = 0;
        ++g_trackPlugInsRead;
        return Stream_ReadInt32(stream, &id);
    };
    s.hasCompositor = [](const GUID* id) { return IsEqualGUID(*id, kCompositor) ? 1 : 0; };
    return s;
}

class TrackRecords : public ProjectTest {
protected:
    void TearDown() override {
        Project_SetRecordServices(nullptr);
        ProjectTest::TearDown();
    }

    Bytes Header(const HVTRACKHEADERRECORD& h, const std::wstring& name = L"",
                 const std::wstring& desc = L"") {
        ByteBuilder b;
        b.Raw(&h, h.size);
        if (h.nameBytes) b.Text(name);
        if (h.size > 52 && h.descriptionBytes) b.Text(desc);
        return b.bytes;
    }

    HVTRACKHEADERRECORD BasicHeader(int32_t size, int mediaType = 2) {
        HVTRACKHEADERRECORD h{};
        h.size = size;
        h.flags = 0x20 | 0x200 | 0x4 | 0x1;
        h.height = 90;
        h.mediaType = mediaType;
        h.colorIndex = 7;
        h.id = 4321;
        h.changeCount = 0;
        h.automationMode = 0;
        h.writeMode = 1;
        h.adjustment = 1;
        return h;
    }
};

TEST_F(TrackRecords, HeaderFieldByField) {
    HVTRACK* track = AddTrack(2, -1, L"Drums");
    Project_SetTrackDescription(project, track, L"kit");
    track->flags |= HVTRACK_F_ARMED | HVTRACK_F_SOLO;
    track->height = 77;
    track->colorIndex = 9;
    track->changeCount = 5;
    track->automation->SetAutomationMode(2);
    track->automation->SetWriteMode(1);
    track->automation->SetAdjustment(1);
    Metadata_SetItem(track->metadata, kMetaItem, 2, "hi");
    MemStream s;
    ASSERT_EQ(Track_WriteHeader(track, s, HVTRACK_PLACE_APPEND, 0), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 56u + 12 + 8 + 30);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 56);
    EXPECT_EQ(ReadAt<uint32_t>(b, 4) & HVTRACK_F_ARMED, 0u) << "armed is never stored";
    EXPECT_NE(ReadAt<uint32_t>(b, 4) & HVTRACK_F_SOLO, 0u);
    EXPECT_EQ(ReadAt<int32_t>(b, 8), 77);
    EXPECT_EQ(ReadAt<int32_t>(b, 12), 2);
    EXPECT_EQ(ReadAt<int32_t>(b, 16), 12);
    EXPECT_EQ(ReadAt<int32_t>(b, 20), 9);
    EXPECT_EQ(ReadAt<int32_t>(b, 24), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 28), track->id);
    EXPECT_EQ(ReadAt<int32_t>(b, 32), 5);
    EXPECT_EQ(ReadAt<int32_t>(b, 36), 2);
    EXPECT_EQ(ReadAt<int32_t>(b, 40), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 44), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 48), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 52), 8);
    EXPECT_EQ(TextAt(b, 56, 12), L"Drums");
    EXPECT_EQ(TextAt(b, 68, 8), L"kit");
    EXPECT_EQ(ReadAt<int32_t>(b, 76), 28) << "the metadata item comes last";
}

TEST_F(TrackRecords, ShallowRoundTripCreatesATrack) {
    HVTRACK* track = AddTrack(3, -1, L"Titles");
    Project_SetTrackDescription(project, track, L"lower thirds");
    track->flags |= HVTRACK_F_ARMED | 0x200 | HVTRACK_F_MUTE;
    track->height = 55;
    track->changeCount = 12;
    track->automation->SetWriteMode(1);
    MemStream s;
    ASSERT_EQ(Track_WriteHeader(track, s, HVTRACK_PLACE_AT_INDEX, 0), S_OK);
    s.Rewind();
    HVTRACK* copy = nullptr;
    ASSERT_EQ(Track_ReadHeader(s, 0, project, &copy, 0, 0), S_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Project_GetTrack(project, 0), copy) << "placement 0 inserts at the index";
    EXPECT_EQ(copy->mediaType, 3);
    EXPECT_STREQ(copy->name, L"Titles");
    EXPECT_STREQ(copy->description, L"lower thirds");
    EXPECT_EQ(copy->height, 55);
    EXPECT_EQ(copy->id, track->id);
    EXPECT_EQ(copy->changeCount, 12);
    EXPECT_EQ(copy->automation->GetWriteMode(), 1);
    EXPECT_TRUE(copy->flags & HVTRACK_F_MUTE);
    EXPECT_TRUE(copy->flags & HVTRACK_F_NEEDSUPDATE);
    EXPECT_FALSE(copy->flags & (HVTRACK_F_ARMED | 0x200u));
    EXPECT_EQ(copy->typePart.kindTag, 34);
}

TEST_F(TrackRecords, PlacementOneAppendsAndOtherPlacementsAreRefused) {
    AddTrack(2);
    AddTrack(2);
    HVTRACKHEADERRECORD h = BasicHeader(56);
    h.placement = 1;
    MemStream s(Header(h));
    HVTRACK* read = nullptr;
    ASSERT_EQ(Track_ReadHeader(s, 0, project, &read, 0, 0), S_OK);
    EXPECT_EQ(Project_GetTrack(project, 2), read);

    h.placement = 2;
    MemStream bad(Header(h));
    EXPECT_EQ(Track_ReadHeader(bad, 0, project, &read, 0, 0), E_UNEXPECTED);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Project_GetTrackCount(project), 3);
}

TEST_F(TrackRecords, EveryOlderHeaderSize) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    for (int32_t size : {28, 32, 36, 40, 48, 52, 56}) {
        HVTRACKHEADERRECORD h = BasicHeader(size);
        h.nameBytes = 8;
        h.descriptionBytes = 6;
        h.metadataCount = 0;
        MemStream s(ByteBuilder().Append(Header(h, L"old", L"dd")).I32(0x1EE7).bytes);
        HVTRACK* t = nullptr;
        ASSERT_EQ(Track_ReadHeader(s, 0, project, &t, -1, 0), S_OK) << size;
        EXPECT_STREQ(t->name, L"old") << size;
        EXPECT_EQ(t->colorIndex, 7) << size;
        EXPECT_EQ(t->height, 90) << size;
        if (size > 52)
            EXPECT_STREQ(t->description, L"dd");
        else
            EXPECT_EQ(t->description, nullptr) << size;
        if (size == 28) {
            EXPECT_NE(t->id, 4321) << "the oldest form keeps the factory's id";
        } else {
            EXPECT_EQ(t->id, 4321) << size;
            EXPECT_EQ(t->changeCount, 1) << "a stored 0 reads as 1";
        }
        int expectMode = size > 36 && size != 28 ? 0 : prefs->aAutomationState;
        int expectWrite = size > 40 ? 1 : prefs->aAutomationWriting;
        int expectAdjust = size > 44 ? 1 : prefs->aAutomationAdjustment;
        EXPECT_EQ(t->automation->GetAutomationMode(), expectMode) << size;
        EXPECT_EQ(t->automation->GetWriteMode(), expectWrite) << size;
        EXPECT_EQ(t->automation->GetAdjustment(), expectAdjust) << size;
        int32_t next = 0;
        ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK) << size;
        EXPECT_EQ(next, 0x1EE7) << size;
    }
}

TEST_F(TrackRecords, UnknownHeaderSizeIsRefusedWithoutConsuming) {
    HVTRACKHEADERRECORD h = BasicHeader(44);
    MemStream s(Header(h));
    EXPECT_EQ(Track_ReadHeader(s, 0, project, nullptr, 0, 0), HV_E_RECORDSIZE);
    EXPECT_EQ(s.Position(), 0u);
    EXPECT_EQ(Project_GetTrackCount(project), 0);
}

TEST_F(TrackRecords, AStoredArmedFlagNeverArms) {
    HVTRACKHEADERRECORD h = BasicHeader(56);
    h.flags |= HVTRACK_F_ARMED | HVTRACK_F_DELETED;
    MemStream s(Header(h));
    HVTRACK* t = nullptr;
    ASSERT_EQ(Track_ReadHeader(s, 0, project, &t, 0, 0), S_OK);
    EXPECT_FALSE(t->flags & (HVTRACK_F_ARMED | HVTRACK_F_DELETED));
}

TEST_F(TrackRecords, UpdateModeChangesTheTrackAtTheIndex) {
    HVTRACK* track = AddTrack(2, -1, L"before");
    Project_SetTrackDescription(project, track, L"old text");
    track->flags |= HVTRACK_F_MUTE;
    HVTRACKHEADERRECORD h = BasicHeader(56);
    h.flags = 0x40000000u | 0x40u | HVTRACK_F_SOLO;
    h.nameBytes = 10;
    MemStream s(Header(h, L"next"));
    HVTRACK* out = nullptr;
    ASSERT_EQ(Track_ReadHeader(s, 0, project, &out, 0, 1), S_OK);
    EXPECT_EQ(out, track);
    EXPECT_EQ(Project_GetTrackCount(project), 1);
    EXPECT_STREQ(track->name, L"next");
    EXPECT_EQ(track->description, nullptr);
    EXPECT_TRUE(track->flags & 0x40000000u);
    EXPECT_TRUE(track->flags & 0x40u);
    EXPECT_TRUE(track->flags & HVTRACK_F_MUTE) << "only the group and state bits are taken";
    EXPECT_FALSE(track->flags & HVTRACK_F_SOLO);
    EXPECT_EQ(track->id, 4321);
    EXPECT_EQ(track->colorIndex, 7);

    MemStream none(Header(h, L"next"));
    EXPECT_EQ(Track_ReadHeader(none, 0, project, &out, 5, 1), E_POINTER);
}

TEST_F(TrackRecords, DispatchCreatesOrUpdatesByParentKind) {
    HVTRACK* track = AddTrack(2, -1, L"one");
    MemStream s;
    int32_t bytes = 0;
    ASSERT_EQ(Project_WriteObject(track, HVOBJ_TRACK, nullptr, s, 0, &bytes), S_OK);
    EXPECT_EQ(bytes, 56 + 8);
    int32_t create = 0, update = HVOBJ_TRACK;
    s.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_TRACK, project, &create, 1, s, 0, &bytes), S_OK);
    EXPECT_EQ(Project_GetTrackCount(project), 2);
    s.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_TRACK, project, &update, 1, s, 0, &bytes), S_OK);
    EXPECT_EQ(Project_GetTrackCount(project), 2);
    s.Rewind();
    EXPECT_EQ(Project_ReadObject(HVOBJ_TRACK, project, nullptr, 1, s, 0, &bytes), E_INVALIDARG);

    EXPECT_EQ(Project_WriteObject(&track->typePart, HVOBJ_TRACKAUDIO, nullptr, s, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(Project_WriteObject(&track->typePart, HVOBJ_TRACKVIDEO, nullptr, s, 0, &bytes), E_INVALIDARG);
    HVEVENT* event = AddEvent(track, 0, kSecond);
    EXPECT_EQ(Project_ReadObject(HVOBJ_TRACKAUDIO, project, event, 0, s, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(HVOBJ_TRACKVIDEO, project, event, 0, s, 0, &bytes), E_INVALIDARG);
}

// ---- Audio part
// --------------------------------------------------------------------------------------------

TEST_F(TrackRecords, AudioPartFieldByFieldAndBack) {
    HVTRACK* track = AddTrack(2);
    HVTRACKTYPEPART& part = track->typePart;
    part.recordInput = 3;
    part.outputBus = 2;
    part.recordInputKind = 5;
    part.recordChannel = 6;
    part.outputMode = 3;
    for (int i = 0; i < 5; ++i) part.panBlock[i] = 0x100 + i;
    for (int i = 0; i < 256; ++i) part.settingsA[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 208; ++i) part.settingsB[i] = static_cast<uint8_t>(255 - i);
    track->graphDefaults[0] = 11;
    track->graphDefaults[1] = 22;
    track->optionWord = 0x2 | 0x8;
    CTrackAutomationInterface* a = track->automation;
    a->SetParamValue(1, 0, 0, 0.5f);
    a->SetParamValue(3, 0, 0, -0.25f);
    a->SetParamValue(5, 0, 0, 0.75f);
    a->SetParamValue(7, 0, 0, 0.1f);
    a->SetParamValue(9, 0, 0, 0.2f);
    a->SetParamValue(10, 31, 0, 0.3f);
    a->SetParamValue(14, 25, 0, 0.4f);
    a->SetParamValue(19, 0, 0, 1.0f);
    MemStream s;
    ASSERT_EQ(Track_WriteAudioPart(&part, s, 0, track), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 784u);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 784);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, 8), 2);
    EXPECT_EQ(ReadAt<uint32_t>(b, 12), 0x100u);
    EXPECT_EQ(ReadAt<uint32_t>(b, 28), 0x104u);
    EXPECT_EQ(b[32 + 200], 200);
    EXPECT_EQ(b[288 + 7], 248);
    EXPECT_EQ(ReadAt<int32_t>(b, 500), 6);
    EXPECT_EQ(ReadAt<int32_t>(b, 504), 22);
    EXPECT_EQ(ReadAt<uint32_t>(b, 508), 0xAu);
    EXPECT_EQ(ReadAt<int32_t>(b, 512), 11);
    EXPECT_EQ(ReadAt<float>(b, 516), 0.5f);
    EXPECT_EQ(ReadAt<float>(b, 520), -0.25f);
    EXPECT_EQ(ReadAt<float>(b, 524), 0.75f);
    EXPECT_EQ(ReadAt<float>(b, 528 + 31 * 4), 0.3f);
    EXPECT_EQ(ReadAt<float>(b, 656 + 25 * 4), 0.4f);
    EXPECT_EQ(ReadAt<float>(b, 760), 0.1f);
    EXPECT_EQ(ReadAt<float>(b, 764), 0.2f);
    EXPECT_EQ(ReadAt<int32_t>(b, 768), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 772), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 776), 5);
    EXPECT_EQ(ReadAt<int32_t>(b, 780), 3);

    HVTRACK* other = AddTrack(2);
    s.Rewind();
    ASSERT_EQ(Track_ReadAudioPart(s, 0, &other->typePart, other), S_OK);
    EXPECT_EQ(other->typePart.recordInput, 3);
    EXPECT_EQ(other->typePart.outputBus, 2);
    EXPECT_EQ(other->typePart.recordInputKind, 5);
    EXPECT_EQ(other->typePart.recordChannel, 6);
    EXPECT_EQ(other->typePart.outputMode, 2) << "the part's own word is kept; the stored one is not read";
    EXPECT_EQ(other->typePart.panBlock[3], 0x103u);
    EXPECT_EQ(std::memcmp(other->typePart.settingsA, part.settingsA, 256), 0);
    EXPECT_EQ(std::memcmp(other->typePart.settingsB, part.settingsB, 208), 0);
    EXPECT_EQ(other->graphDefaults[0], 11);
    EXPECT_EQ(other->graphDefaults[1], 22);
    EXPECT_EQ(other->optionWord, 0xAu);
    EXPECT_EQ(other->automation->GetParamValue(1, 0), 0.5f);
    EXPECT_EQ(other->automation->GetParamValue(10, 31), 0.3f);
    EXPECT_EQ(other->automation->GetParamValue(14, 25), 0.4f);
    EXPECT_EQ(other->automation->GetParamValue(19, 0), 1.0f);
}

TEST_F(TrackRecords, AudioPartNormalisesOptionsInputKindAndOutputMode) {
    struct Case {
        uint32_t options;
        uint32_t expected;
    } cases[] = {{0x2, 0x6}, {0x1C, 0x0}, {0x2 | 0x10, 0x12}, {0x1, 0x1}};
    for (const Case& c : cases) {
        ByteBuilder b;
        b.I32(784).PadTo(784).At<uint32_t>(508, c.options).At<int32_t>(776, 0);
        HVTRACK* t = AddTrack(2);
        t->typePart.outputMode = 7;
        MemStream s(b.bytes);
        ASSERT_EQ(Track_ReadAudioPart(s, 0, &t->typePart, t), S_OK);
        EXPECT_EQ(t->optionWord, c.expected) << c.options;
        EXPECT_EQ(t->typePart.recordInputKind, 8);
        EXPECT_EQ(t->typePart.outputMode, 2) << "master output and a nonzero word give 2";
    }
}

TEST_F(TrackRecords, OlderAudioPartsKeepTheirDefaultsAndReadEffectsTheOldWay) {
    HVRECORDSERVICES services = GraphServices();
    Project_SetRecordServices(&services);
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    for (int32_t size : {500, 504, 508, 512, 516, 760, 768, 772, 776, 784}) {
        ByteBuilder b;
        b.I32(size).I32(1).I32(0).PadTo(static_cast<size_t>(size));
        for (int i = 0; i < 5; ++i) b.At<uint32_t>(12 + 4 * i, 0xAA00 + i);
        if (size > 516) b.At<float>(516, 0.25f);
        if (size < 776) {
            b.I32(2).I32(100).I32(200); // two plug-in records of the older form
        } else {
            b.At<int32_t>(772, 3);
            b.I32(3); // the graph
        }
        b.I32(0x7A11);
        HVTRACK* t = AddTrack(2);
        g_trackPlugInsRead = 0;
        MemStream s(b.bytes);
        ASSERT_EQ(Track_ReadAudioPart(s, 1, &t->typePart, t), S_OK) << size;
        if (size <= 512) {
            EXPECT_EQ(t->typePart.panBlock[2], prefs->defaultPanBlock[1]) << size;
            EXPECT_EQ(t->typePart.panBlock[3], prefs->defaultPanBlock[2]) << size;
        } else {
            EXPECT_EQ(t->typePart.panBlock[2], 0xAA02u) << size;
        }
        EXPECT_EQ(t->typePart.panBlock[1], 0xAA01u) << size;
        EXPECT_EQ(t->automation->GetParamValue(1, 0), size > 516 ? 0.25f : prefs->defaultTrackVolume) << size;
        EXPECT_EQ(t->automation->GetParamValue(7, 0), size > 760 ? 0.0f : 1.0f) << "stored, else unity";
        if (size < 776) {
            EXPECT_EQ(g_trackPlugInsRead, 2) << size;
            EXPECT_EQ(t->trackGraph, nullptr) << size;
        } else {
            EXPECT_EQ(g_trackPlugInsRead, 0) << size;
            ASSERT_NE(t->trackGraph, nullptr) << size;
            EXPECT_EQ(static_cast<FakeGraph*>(t->trackGraph)->plugIns_, 3) << size;
        }
        int32_t next = 0;
        ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK) << size;
        EXPECT_EQ(next, 0x7A11) << size;
        if (t->trackGraph) static_cast<IUnknown*>(t->trackGraph)->Release();
        t->trackGraph = nullptr;
    }
}

TEST_F(TrackRecords, AGraphIsReadOnlyWhenItsCountIsAboveZero) {
    HVRECORDSERVICES services = GraphServices();
    Project_SetRecordServices(&services);
    HVTRACK* track = AddTrack(2);
    auto* graph = new FakeGraph(2);
    track->trackGraph = graph;
    MemStream s;
    ASSERT_EQ(Track_WriteAudioPart(&track->typePart, s, 1, track), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 788u);
    EXPECT_EQ(ReadAt<int32_t>(b, 772), 2);
    graph->plugIns_ = 0;
    MemStream empty;
    ASSERT_EQ(Track_WriteAudioPart(&track->typePart, empty, 1, track), S_OK);
    EXPECT_EQ(empty.All().size(), 784u);
    empty.Rewind();
    ASSERT_EQ(Track_ReadAudioPart(empty, 1, &track->typePart, track), S_OK);
    EXPECT_EQ(track->trackGraph, nullptr) << "the stored chain, empty, replaces the track's";
}

TEST_F(TrackRecords, DamagedAudioParts) {
    HVTRACK* t = AddTrack(2);
    MemStream odd(ByteBuilder().I32(600).PadTo(600).bytes);
    EXPECT_EQ(Track_ReadAudioPart(odd, 0, &t->typePart, t), HV_E_RECORDSIZE);
    EXPECT_EQ(odd.Position(), 0u);
    MemStream cut(ByteBuilder().I32(784).PadTo(300).bytes);
    EXPECT_EQ(Track_ReadAudioPart(cut, 0, &t->typePart, t), HV_E_READ);
    // Older effects without anyone to read them cannot be read past.
    MemStream older(ByteBuilder().I32(512).PadTo(512).I32(1).I32(5).bytes);
    EXPECT_EQ(Track_ReadAudioPart(older, 1, &t->typePart, t), E_NOTIMPL);
}

// ---- Video part
// --------------------------------------------------------------------------------------------

TEST_F(TrackRecords, VideoPartFieldByFieldAndBack) {
    HVTRACK* track = AddTrack(3);
    HVTRACKTYPEPART& part = track->typePart;
    part.videoWordA = 1;
    part.videoWordB = 2;
    part.videoWordC = 3;
    part.videoOptions = 0x41;
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 4; ++c) part.fadeColors[k][c] = 0.1f * (k + 1) + 0.01f * c;
    part.secondCompositingWord = 9;
    part.compositor = HVTRACKCOMPOSITOR{1000, 0.5f, kCompositor};
    part.parentCompositor = HVTRACKCOMPOSITOR{12, 0.25f, kMetaItem};
    track->compositeLevel = 2;
    track->automation->SetParamValue(21, 0, 0, 0.8f);
    track->automation->SetParamValue(23, 0, 0, -0.5f);
    MemStream s;
    ASSERT_EQ(TrackVideo_Write(&part, s, 0, track), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 180u);
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 180);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 8), 2);
    EXPECT_EQ(ReadAt<uint32_t>(b, 12), 0x41u);
    EXPECT_EQ(ReadAt<float>(b, 16), 0.1f);
    EXPECT_EQ(ReadAt<float>(b, 48 + 4), part.fadeColors[1][1]);
    EXPECT_EQ(ReadAt<float>(b, 64 + 12), part.fadeColors[2][3]);
    EXPECT_EQ(ReadAt<int32_t>(b, 96), 9);
    EXPECT_EQ(ReadAt<int32_t>(b, 100), 1000);
    EXPECT_EQ(ReadAt<float>(b, 104), 0.5f);
    EXPECT_TRUE(IsEqualGUID(ReadAt<GUID>(b, 108), kCompositor));
    EXPECT_EQ(ReadAt<int32_t>(b, 124), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 128), 12);
    EXPECT_EQ(ReadAt<float>(b, 132), 0.25f);
    EXPECT_TRUE(IsEqualGUID(ReadAt<GUID>(b, 136), kMetaItem));
    EXPECT_EQ(ReadAt<int32_t>(b, 156), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, 160), 0);
    EXPECT_EQ(ReadAt<float>(b, 164), 0.8f);
    EXPECT_EQ(ReadAt<float>(b, 168), -0.5f);
    EXPECT_EQ(ReadAt<int32_t>(b, 172), 2);
    EXPECT_EQ(ReadAt<int32_t>(b, 176), 0);

    HVTRACK* other = AddTrack(3);
    s.Rewind();
    ASSERT_EQ(TrackVideo_Read(s, 0, &other->typePart, other), S_OK);
    EXPECT_EQ(other->typePart.videoWordC, 3);
    EXPECT_EQ(other->typePart.videoOptions, 0x41u);
    EXPECT_EQ(other->typePart.fadeColors[2][3], part.fadeColors[2][3]);
    EXPECT_EQ(other->typePart.compositor.mode, 1000);
    EXPECT_TRUE(IsEqualGUID(other->typePart.parentCompositor.classId, kMetaItem));
    EXPECT_EQ(other->compositeLevel, 2);
    EXPECT_EQ(other->automation->GetParamValue(21, 0), 0.8f);
    EXPECT_EQ(other->automation->GetParamValue(23, 0), -0.5f);
}

TEST_F(TrackRecords, EveryOlderVideoPart) {
    HVRECORDSERVICES services = GraphServices();
    Project_SetRecordServices(&services);
    struct Case {
        int32_t size;
        int32_t storedMode;
        int expectMode;
        float expectValue;
        int32_t expectSecondWord;
        int expectLevel;
    } cases[] = {
        {100, 7, 4, 1.0f, 0, 1},    {104, 7, 7, 1.0f, 0, 1},      {108, 13, 12, 0.5f, 0, 1},
        {112, 7, 7, 0.5f, 0x99, 1}, {128, -1, -1, 0.5f, 0x99, 1}, {140, 13, 12, 0.5f, 0x99, 1},
        {148, 7, 7, 0.5f, 0x99, 1}, {172, 13, 12, 0.5f, 0x99, 1}, {176, 7, 7, 0.5f, 0x99, 5},
    };
    for (const Case& c : cases) {
        ByteBuilder b;
        b.I32(c.size).I32(1).I32(2).U32(0x20).PadTo(static_cast<size_t>(c.size));
        if (c.size <= 128) {
            b.At<int32_t>(96, 3);
            if (c.size > 100) b.At<int32_t>(100, c.storedMode);
            if (c.size >= 108) b.At<float>(104, 0.5f);
            if (c.size >= 112) b.At<int32_t>(108, 0x99);
            if (c.size >= 128) b.At<GUID>(112, kCompositor);
        } else if (c.size <= 148) {
            b.At<int32_t>(96, 3).At<int32_t>(100, c.storedMode).At<float>(104, 0.5f).At<int32_t>(108, 0x99);
            if (c.size == 148) b.At<float>(144, 0.75f);
        } else {
            b.At<int32_t>(96, 0x99).At<int32_t>(100, c.storedMode).At<float>(104, 0.5f).At<int32_t>(156, 3);
            if (c.size > 172) b.At<int32_t>(172, 5);
        }
        b.I32(0xC0DE);
        HVTRACK* t = AddTrack(3);
        MemStream s(b.bytes);
        ASSERT_EQ(TrackVideo_Read(s, 0, &t->typePart, t), S_OK) << c.size;
        EXPECT_EQ(t->typePart.kindTag, 34);
        EXPECT_EQ(t->typePart.videoWordC, 3) << c.size;
        EXPECT_EQ(t->typePart.compositor.mode, c.expectMode) << c.size;
        EXPECT_EQ(t->typePart.compositor.value, c.expectValue) << c.size;
        EXPECT_EQ(t->typePart.secondCompositingWord, c.expectSecondWord) << c.size;
        EXPECT_EQ(t->compositeLevel, c.expectLevel) << c.size;
        if (c.size <= 148)
            EXPECT_EQ(t->typePart.parentCompositor.mode, g_AppPrefs.defaultCompositingMode);
        if (c.size == 148) EXPECT_EQ(t->automation->GetParamValue(23, 0), 0.75f);
        if (c.size == 140) EXPECT_EQ(t->automation->GetParamValue(21, 0), 1.0f) << "default level";
        int32_t next = 0;
        ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK) << c.size;
        EXPECT_EQ(next, static_cast<int32_t>(0xC0DE)) << c.size;
    }
}

TEST_F(TrackRecords, AnUnknownPlugInCompositorFallsBackToTheStandardMode) {
    ByteBuilder b;
    b.I32(128).PadTo(128).At<int32_t>(100, -1).At<GUID>(112, kMetaItem);
    HVTRACK* t = AddTrack(3);
    MemStream s(b.bytes);
    ASSERT_EQ(TrackVideo_Read(s, 0, &t->typePart, t), S_OK);
    EXPECT_EQ(t->typePart.compositor.mode, 4);
    EXPECT_TRUE(IsEqualGUID(t->typePart.compositor.classId, GUID{}));
}

TEST_F(TrackRecords, VideoPartSizesNotListedAreAShortRead) {
    HVTRACK* t = AddTrack(3);
    for (int32_t size : {0, 96, 116, 132, 144}) {
        MemStream s(ByteBuilder().I32(size).PadTo(200).bytes);
        EXPECT_EQ(TrackVideo_Read(s, 0, &t->typePart, t), HV_E_READ) << size;
    }
    // A newer part is read as far as this layout goes.
    MemStream newer(ByteBuilder().I32(200).PadTo(200).At<int32_t>(156, 8).I32(0x5EED).bytes);
    ASSERT_EQ(TrackVideo_Read(newer, 0, &t->typePart, t), S_OK);
    EXPECT_EQ(t->typePart.videoWordC, 8);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(newer, &next), S_OK);
    EXPECT_EQ(next, 0x5EED);
}

// ---- Deep tracks
// -------------------------------------------------------------------------------------------

TEST_F(TrackRecords, ADeepHeaderCarriesEnvelopesAndTheTypePart) {
    HVTRACK* track = AddTrack(2, -1, L"Lead");
    tHVENVELOPE_PT p{};
    p.value = 0.5f;
    p.curve = kHvCurveLinear;
    ASSERT_EQ(HvEnvelopeSet_AddNew(&track->envelopes, 0, 0x2000000000000000LL, 0, 2, 1, 0, 1, &p), S_OK);
    track->typePart.outputBus = 4;
    track->automation->SetParamValue(1, 0, 0, 0.6f);
    Metadata_SetItem(track->metadata, kMetaItem, 3, "abc");
    MemStream s;
    ASSERT_EQ(Project_WriteObject(track, HVOBJ_TRACK, nullptr, s, 1, nullptr), S_OK);
    s.Rewind();
    int32_t create = 0, bytes = 0;
    ASSERT_EQ(Project_ReadObject(HVOBJ_TRACK, project, &create, 5, s, 1, &bytes), S_OK);
    EXPECT_EQ(bytes, static_cast<int32_t>(s.All().size()));
    HVTRACK* copy = Project_GetTrack(project, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, L"Lead");
    EXPECT_EQ(HvEnvelopeSet_GetCount(&copy->envelopes), 1);
    EXPECT_EQ(copy->envelopes.owner, copy);
    EXPECT_EQ(copy->typePart.outputBus, 4);
    EXPECT_EQ(copy->automation->GetParamValue(1, 0), 0.6f);
    EXPECT_EQ(Metadata_GetCount(copy->metadata), 1);
}

} // namespace
