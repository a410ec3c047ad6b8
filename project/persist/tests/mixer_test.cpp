#include "project/persist/memory_stream.h"
#include "project/persist/mixer_list.h"
#include "project/persist/mixer_records.h"
#include "project/persist/mixer_snapshot.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/stream_text.h"

#include "mixer_fakes.h"
#include "test_support.h"

#include "audio/audiodevice.h"
#include "hvcore/hverror.h"
#include "hvcore/hvriff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace ptest;
using namespace projectfile;

Bytes BytesOf(IStream* stream) {
    uint64_t size = MixerStream_Size(stream);
    Bytes b(static_cast<size_t>(size));
    IStream_SeekTo(stream, 0);
    if (size) IStream_ReadExact(stream, b.data(), static_cast<ULONG>(size));
    return b;
}

IStream* StreamOf(const Bytes& b) {
    IStream* s = MixerStream_Create();
    if (!b.empty()) IStream_WriteExact(s, b.data(), static_cast<ULONG>(b.size()));
    IStream_SeekTo(s, 0);
    return s;
}

IStream* SendStream(std::vector<HVSENDENTRY> entries, int32_t prefix = 32) {
    IStream* s = MixerStream_Create();
    for (HVSENDENTRY& e : entries) {
        IStream_WriteExact(s, &prefix, 4);
        IStream_WriteExact(s, &e, sizeof e);
    }
    IStream_SeekTo(s, 0);
    return s;
}

// A bus state with every part filled.
HVMIXERNODESTATE* FullBus() {
    HVMIXERNODESTATE* s = MixerNodeState_Alloc();
    s->kind = HVNODE_BUS;
    s->number = 1;
    s->ports[0] = 5;
    s->secondPort = 2;
    s->portMode = 1;
    lstrcpyW(s->name, L"Bus B");
    lstrcpyW(s->secondName, L"Reverb");
    lstrcpyW(s->defaultName, L"Plate");
    lstrcpyW(s->userName, L"My reverb");
    s->orderValue = 7;
    s->levels[0] = 0.5;
    s->levels[1] = 0.25;
    for (int i = 0; i < 6; ++i) s->gains[i] = 0.1 * (i + 1);
    s->switches[0] = 1;
    s->switches[2] = 1;
    for (int i = 0; i < 5; ++i) s->pannerFloats[i] = 0.5f + i;
    s->pannerInts[0] = 3;
    s->pannerInts[1] = -4;
    s->chainPostVolume = 1;
    s->outSendCount = 1;
    s->outSends = SendStream({{32, HVNODE_BUS, 1, 0.75f, 2, 0.5f, {1, 2}}});
    IStream* context = StreamOf({1, 2, 3, 4, 5});
    HvList_CreatePtrList(&s->viewContexts, 4, 4);
    HvList_InsertList(&s->viewContexts, -1, &context, 1);
    s->graphMarker[0] = 1;
    s->graph[0] = StreamOf({9, 9, 9});
    s->trackParts = StreamOf({4, 0, 0, 0});
    return s;
}

Bytes Record(HVMIXERNODESTATE* s, int trackParts = 1, int partial = 0) {
    IStream* stream = MixerStream_Create();
    EXPECT_EQ(MixerNodeState_Write(s, stream, trackParts, partial), S_OK);
    Bytes b = BytesOf(stream);
    stream->Release();
    return b;
}

struct Read {
    HRESULT hr;
    HVMIXERNODESTATE* state;
};
Read ReadRecord(const Bytes& b, int trackParts = 1) {
    IStream* stream = StreamOf(b);
    HVMIXERNODESTATE* s = MixerNodeState_Alloc();
    HRESULT hr = MixerNodeState_Read(stream, trackParts, s);
    stream->Release();
    return {hr, s};
}

uint32_t U32(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(MixerRecords, NodeRecordLayoutAndRoundTrip) {
    HVMIXERNODESTATE* s = FullBus();
    Bytes b = Record(s);
    EXPECT_EQ(U32(b, 0), 200u);
    EXPECT_EQ(U32(b, 4), 0x78000005u);
    EXPECT_EQ(U32(b, 8), 200u);
    EXPECT_EQ(U32(b, 12), 3u) << "kind";
    EXPECT_EQ(U32(b, 16), 5u) << "output port";
    EXPECT_EQ(U32(b, 20), 2u) << "a bus is numbered from 1 in the record";
    EXPECT_EQ(U32(b, 4 + 124), 12u) << "name byte count: (5 + 1) * 2";
    EXPECT_EQ(U32(b, 4 + 128), 12u) << "default name byte count";
    EXPECT_EQ(U32(b, 4 + 136), 1u) << "one view context";
    EXPECT_EQ(U32(b, 4 + 160), 5u) << "ports begin with the output port";
    EXPECT_EQ(U32(b, 204), b.size() - 208) << "the body size counts what follows it";

    Read r = ReadRecord(b);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.state->number, 1);
    EXPECT_STREQ(r.state->secondName, L"Reverb");
    EXPECT_EQ(r.state->pannerInts[1], -4);
    EXPECT_EQ(r.state->pannerFloats[4], 4.5f) << "all seven panner values come back";
    EXPECT_EQ(r.state->viewContexts.nItems, 1);
    EXPECT_EQ(Record(r.state), b) << "written again, the record is the same";
    EXPECT_EQ(r.state->clearGraph[0], 0);
    EXPECT_EQ(r.state->clearGraph[1], 1) << "no graph 2 was stored";
    MixerNodeState_Free(r.state);
    MixerNodeState_Free(s);
}

TEST(MixerRecords, PartialRecordsCarryNoGraphsOrTrackParts) {
    HVMIXERNODESTATE* s = FullBus();
    Bytes partial = Record(s, 1, 1);
    Bytes full = Record(s, 1, 0);
    EXPECT_LT(partial.size(), full.size());
    EXPECT_EQ(U32(partial, 4), 0xF8000005u);
    Read r = ReadRecord(partial);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.state->partial, 1);
    EXPECT_EQ(r.state->graph[0], nullptr);
    EXPECT_EQ(r.state->trackParts, nullptr);
    EXPECT_EQ(r.state->clearGraph[0], 0);
    EXPECT_EQ(r.state->clearGraph[1], 0);
    MixerNodeState_Free(r.state);
    MixerNodeState_Free(s);
}

TEST(MixerRecords, BodyEndingAfterTheTextsLeavesDefaults) {
    HVMIXERNODESTATE* s = FullBus();
    Bytes b = Record(s);
    size_t texts = U32(b, 4 + 124) + U32(b, 4 + 128) + U32(b, 4 + 132) + U32(b, 4 + 156);
    Bytes cut(b.begin(), b.begin() + 208 + texts);
    uint32_t size = static_cast<uint32_t>(texts);
    std::memcpy(cut.data() + 204, &size, 4);
    Read r = ReadRecord(cut);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_STREQ(r.state->name, L"Bus B");
    EXPECT_EQ(r.state->outSends, nullptr);
    EXPECT_EQ(r.state->viewContexts.nItems, 0);
    EXPECT_EQ(r.state->graph[0], nullptr);
    MixerNodeState_Free(r.state);
    MixerNodeState_Free(s);
}

TEST(MixerRecords, FxChainWithNegativePortReadsZero) {
    HVMIXERNODESTATE* s = MixerNodeState_Alloc();
    s->kind = HVNODE_FX;
    s->ports[0] = -5;
    Read r = ReadRecord(Record(s));
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.state->ports[0], 0);
    MixerNodeState_Free(r.state);
    MixerNodeState_Free(s);
}

TEST(MixerRecords, OlderHeaderFormAndNameRules) {
    Bytes b;
    uint8_t header[140] = {};
    uint32_t words[] = {2, 140, HVNODE_BUS, 4, 3};
    std::memcpy(header, words, sizeof words);
    int32_t counts[] = {8, 8, 0};
    std::memcpy(header + 124, counts, sizeof counts);
    Put(b, header, 140);
    Bytes body;
    Put(body, L"Bus", 8);
    Put(body, L"Old", 8);
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    Read r = ReadRecord(b);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.state->kind, HVNODE_BUS);
    EXPECT_EQ(r.state->number, 2) << "bus 3 in the record";
    EXPECT_EQ(r.state->orderValue, -1) << "fields past the older header keep their defaults";
    EXPECT_EQ(r.state->secondPort, -2);
    EXPECT_STREQ(r.state->secondName, L"Old") << "without a second name it takes the default name";
    EXPECT_STREQ(r.state->defaultName, L"");
    MixerNodeState_Free(r.state);
}

TEST(MixerRecords, DamagedNodeRecordsNeverCrash) {
    HVMIXERNODESTATE* s = FullBus();
    s->kind = HVNODE_SYNTH;
    s->synthInfo.textFlags = 2;
    s->synthInfo.texts[0] = static_cast<wchar_t*>(CoTaskMemAlloc(16));
    lstrcpyW(s->synthInfo.texts[0], L"Synth");
    s->synthState = StreamOf({7, 7});
    Bytes good = Record(s);
    Read back = ReadRecord(good);
    ASSERT_EQ(back.hr, S_OK);
    EXPECT_STREQ(back.state->synthInfo.texts[0], L"Synth");
    EXPECT_EQ(Record(back.state), good);
    MixerNodeState_Free(back.state);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Read r = ReadRecord(Bytes(good.begin(), good.begin() + cut));
        EXPECT_TRUE(FAILED(r.hr)) << cut;
        MixerNodeState_Free(r.state);
    }
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        Bytes b = good;
        size_t at = random() % (b.size() - 4);
        uint32_t v = round % 2 ? 0xFFFFFFF0u - (random() % 64) : random();
        std::memcpy(b.data() + at, &v, 4);
        Read r = ReadRecord(b);
        MixerNodeState_Free(r.state);
    }
    MixerNodeState_Free(s);
}

struct AudioFixture : testing::Test {
    AudioFixture() { HvAudioDevice_Reset(); }
    ~AudioFixture() override { HvAudioDevice_Reset(); }
    FakeHooks hooks;
};

using AudioProperties = AudioFixture;

TEST_F(AudioProperties, BlockLayoutAndRoundTrip) {
    FakeProject project;
    HVPROJECTAUDIO& a = project.handle()->audio;
    a.masterMode = 2;
    a.channelCount = 6;
    lstrcpyW(a.deviceName, L"Card");
    a.busCount = 2;
    a.auxCount = 1;
    a.sampleRate = 96000;
    a.routing[HVROUTE_BUS] = 4;
    a.routing[HVROUTE_AUX2] = 9;
    a.routing[HVROUTE_FURTHER] = 11;
    IStream* stream = MixerStream_Create();
    ASSERT_EQ(ProjectAudio_Write(&a, stream, 0, 0), S_OK);
    Bytes b = BytesOf(stream);
    ASSERT_EQ(b.size(), 8u + 2028);
    EXPECT_EQ(U32(b, 0), 4u);
    EXPECT_EQ(U32(b, 4), 2028u);
    EXPECT_EQ(U32(b, 8), 2028u);
    EXPECT_EQ(U32(b, 8 + 4), 2u);
    EXPECT_EQ(U32(b, 8 + 544), 2u) << "bus count";
    EXPECT_EQ(U32(b, 8 + 596), 4u) << "bus 1's port";
    EXPECT_EQ(U32(b, 8 + 1756), 96000u);
    EXPECT_EQ(U32(b, 8 + 1764), 11u);
    EXPECT_EQ(U32(b, 8 + 1768), 1u) << "aux input count";
    EXPECT_EQ(U32(b, 8 + 1900), 9u);

    HVPROJECTAUDIO back{};
    IStream_SeekTo(stream, 0);
    ASSERT_EQ(ProjectAudio_Read(stream, 0, &back), S_OK);
    EXPECT_EQ(back.channelCount, 6);
    EXPECT_STREQ(back.deviceName, L"Card");
    EXPECT_EQ(back.routing[HVROUTE_AUX2], 9);
    EXPECT_EQ(back.deviceOption, 1);
    stream->Release();
    ProjectAudio_ReleasePending(&back);
}

TEST_F(AudioProperties, ShortBlockAndWrongTag) {
    Bytes b;
    Put32(b, 4);
    Put32(b, 600);
    Put32(b, 600);
    b.resize(8 + 600, 0);
    IStream* stream = StreamOf(b);
    HVPROJECTAUDIO a{};
    ASSERT_EQ(ProjectAudio_Read(stream, 1, &a), S_OK);
    EXPECT_EQ(a.auxCount, 0);
    EXPECT_EQ(a.routing[HVROUTE_AUX], -2);
    EXPECT_EQ(a.routing[HVROUTE_AUX2 + 31], -2);
    stream->Release();
    b[0] = 5;
    stream = StreamOf(b);
    EXPECT_EQ(ProjectAudio_Read(stream, 1, &a), PERSIST_E_TAG);
    uint64_t at;
    IStream_Tell(stream, &at);
    EXPECT_EQ(at, 0u) << "back at the record's start";
    stream->Release();
    ProjectAudio_ReleasePending(&a);
}

TEST_F(AudioProperties, NodeRecordsBecomePendingAndAreWrittenAgain) {
    FakeMixer mixer;
    FakeNode* master = mixer.Add(HVNODE_MASTER, 0);
    master->name = L"Master";
    FakeNode* bus = mixer.Add(HVNODE_BUS, 1);
    bus->name = L"Bus A";
    bus->order = 3;
    FakeProject project;
    HVPROJECTAUDIO& a = project.handle()->audio;
    a.busCount = 1;
    IStream* stream = MixerStream_Create();
    ASSERT_EQ(ProjectAudio_Write(&a, stream, 1, 0), S_OK);
    Bytes written = BytesOf(stream);
    EXPECT_EQ(U32(written, 8 + 2028), 2u) << "two node records";

    HVPROJECTAUDIO back{};
    IStream_SeekTo(stream, 0);
    ASSERT_EQ(ProjectAudio_Read(stream, 1, &back), S_OK);
    ASSERT_NE(back.pendingNodes, nullptr);
    ASSERT_NE(back.nodeOrder, nullptr);
    Bytes order = BytesOf(back.nodeOrder);
    EXPECT_EQ(order, (Bytes{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}));
    stream->Release();

    // Without a mixer, the pending records are written again and counted.
    HvHostMixer_SetNodeList(nullptr);
    IStream* again = MixerStream_Create();
    ASSERT_EQ(ProjectAudio_Write(&back, again, 1, 0), S_OK);
    EXPECT_EQ(back.pendingNodes, nullptr) << "the write used them up";
    Bytes second = BytesOf(again);
    EXPECT_EQ(U32(second, 8 + 2028), 2u);
    HVPROJECTAUDIO third{};
    IStream_SeekTo(again, 0);
    ASSERT_EQ(ProjectAudio_Read(again, 1, &third), S_OK);
    ASSERT_NE(third.pendingNodes, nullptr);
    EXPECT_EQ(U32(BytesOf(third.pendingNodes), 0), 2u) << "read again, both records are there";
    again->Release();
    HvHostMixer_SetNodeList(&mixer.list);
    ProjectAudio_ReleasePending(&back);
    ProjectAudio_ReleasePending(&third);
}

using Snapshots = AudioFixture;

TEST_F(Snapshots, CaptureAndRestoreABus) {
    FakeGraphClass graphs;
    FakeProject project;
    HVPROJECTAUDIO& a = project.handle()->audio;
    FakeMixer mixer;
    FakeNode* master = mixer.Add(HVNODE_MASTER, 0);
    FakeNode* bus = mixer.Add(HVNODE_BUS, 2);
    FakeNode* other = mixer.Add(HVNODE_BUS, 1);
    bus->name = L"Bus B";
    bus->secondName = L"Delay";
    bus->gains[1] = 0.5;
    bus->gains[2] = 0.25;
    bus->gains[16] = 0.125;
    bus->levels[1] = 0.7;
    bus->switches[1] = FALSE;
    bus->panner[2] = 0.3f;
    bus->pannerInts[1] = 5;
    bus->order = 4;
    bus->secondPort = 1;
    bus->portMode = 2;
    bus->chainPost = 1;
    bus->contexts = {"ctx"};
    bus->graphs[0] = new FakePersist("graph");
    bus->sends[other] = {0.8f, 1, 0.4f, 7, 8};
    master->sends[bus] = {0.6f, 2, 0.1f, 0, 0};
    a.routing[HVROUTE_BUS + 1] = 3;

    HVMIXERNODESTATE* s = MixerNodeState_Alloc();
    ASSERT_EQ(MixerNodeState_Capture(s, &a, HVNODE_BUS, 2, a.routing[HVROUTE_BUS + 1], -2, 0, nullptr), S_OK);
    EXPECT_EQ(s->number, 1);
    EXPECT_EQ(s->ports[0], 3);
    EXPECT_STREQ(s->name, L"Bus B");
    EXPECT_EQ(s->gains[0], 0.5);
    EXPECT_EQ(s->gains[1], 0.25);
    EXPECT_EQ(s->gains[2], 1.0) << "a bus keeps only its first two gains";
    EXPECT_EQ(s->switches[1], 0);
    EXPECT_EQ(s->secondPort, 1);
    EXPECT_EQ(s->outSendCount, 1);
    EXPECT_EQ(s->inSendCount, 1);
    EXPECT_NE(s->graph[0], nullptr);

    // Through a record, into a mixer where the bus does not exist yet.
    Read r = ReadRecord(Record(s));
    ASSERT_EQ(r.hr, S_OK);
    bus->kind = 0; // the bus is gone from this mixer
    ASSERT_EQ(MixerNodeState_Restore(r.state, project.handle(), 0), S_OK);
    FakeNode* made = mixer.Find(HVNODE_BUS, 2);
    ASSERT_NE(made, nullptr) << "the mixer created the bus";
    EXPECT_EQ(made->port, 3);
    EXPECT_EQ(made->secondName, L"Delay");
    EXPECT_EQ(made->gains[2], 0.25);
    EXPECT_EQ(made->gains[16], 1.0);
    EXPECT_EQ(made->levels[1], 0.7);
    EXPECT_EQ(made->switches[1], FALSE);
    EXPECT_EQ(made->panner[2], 0.3f);
    EXPECT_EQ(made->pannerMode, 5);
    EXPECT_EQ(made->order, 4);
    EXPECT_EQ(made->portMode, 2);
    EXPECT_EQ(made->chainPost, 1);
    ASSERT_EQ(made->contexts.size(), 1u);
    EXPECT_EQ(made->contexts[0], "ctx");
    ASSERT_NE(made->graphs[0], nullptr);
    EXPECT_EQ(made->graphs[0]->data, "graph");

    ASSERT_EQ(MixerNodeState_ApplyParts(r.state, project.handle(), HVNODEPART_OUTSENDS | HVNODEPART_INSENDS),
              S_OK);
    EXPECT_EQ(made->sends[other].level, 0.8f);
    EXPECT_EQ(made->sends[other].b, 8);
    EXPECT_EQ(master->sends[made].level, 0.6f);
    MixerNodeState_Free(r.state);
    MixerNodeState_Free(s);
}

TEST_F(Snapshots, RestoreRules) {
    FakeProject project;
    FakeMixer mixer;
    mixer.ports = 4;
    FakeNode* bus = mixer.Add(HVNODE_BUS, 1);
    bus->graphs[0] = new FakePersist("old");
    HVMIXERNODESTATE* s = MixerNodeState_Alloc();
    s->kind = HVNODE_BUS;
    s->number = 0;
    s->ports[0] = 9;
    s->clearGraph[0] = 1;
    ASSERT_EQ(MixerNodeState_Restore(s, project.handle(), 0), S_OK);
    EXPECT_EQ(bus->port, HVAUDIO_PORT_UNASSIGNED) << "a port beyond the mixer's ports is not assigned";
    EXPECT_EQ(bus->graphs[0], nullptr) << "no stored graph 1 and the clear flag: the graph is cleared";

    size_t before = mixer.nodes.size();
    s->kind = HVNODE_SYNTH;
    ASSERT_EQ(MixerNodeState_Restore(s, project.handle(), 0), S_OK);
    EXPECT_EQ(mixer.nodes.size(), before) << "a soft synth snapshot creates nothing";

    struct AuxCase {
        int32_t port, expected;
    } cases[] = {{2, 2},
                 {6, HVAUDIO_PORT_UNASSIGNED},
                 {-2, -2},
                 {static_cast<int32_t>(0x80000003), static_cast<int32_t>(0x80000003)},
                 {static_cast<int32_t>(0x80000009), HVAUDIO_PORT_UNASSIGNED}};
    for (const AuxCase& c : cases) {
        s->kind = HVNODE_AUX;
        s->number = 0;
        s->ports[0] = c.port;
        ASSERT_EQ(MixerNodeState_Restore(s, project.handle(), 0), S_OK);
        EXPECT_EQ(mixer.Find(HVNODE_AUX, 0)->port, c.expected) << c.port;
    }
    MixerNodeState_Free(s);
}

TEST_F(Snapshots, SendEntryWithAWrongPrefixStopsTheLoop) {
    FakeProject project;
    FakeMixer mixer;
    FakeNode* a = mixer.Add(HVNODE_BUS, 1);
    FakeNode* b = mixer.Add(HVNODE_BUS, 2);
    IStream* sends =
        SendStream({{32, HVNODE_BUS, 2, 0.5f, 0, 0, {}}, {32, HVNODE_BUS, 2, 0.9f, 0, 0, {}}}, 31);
    EXPECT_EQ(MixerNode_ApplyOutgoingSends(project.handle(), a, 2, sends), S_OK);
    EXPECT_EQ(a->sends.count(b), 0u);
    EXPECT_EQ(MixerNode_ApplyOutgoingSends(project.handle(), a, 0, sends), E_UNEXPECTED);
    EXPECT_EQ(MixerNode_ApplyOutgoingSends(project.handle(), nullptr, 1, sends), E_UNEXPECTED);
    sends->Release();
}

TEST_F(Snapshots, ResetDeviceFollowsTheApplication) {
    HVAUDIODEVICEINFO device{};
    device.type = 3;
    lstrcpyW(device.name, L"Interface");
    device.ports[0] = 10;
    device.ports[1] = 11;
    device.ports[2] = 12;
    HvAudioDevice_SetCurrent(&device);
    HVPROJECTAUDIO a{};
    a.busCount = 2;
    a.routing[HVROUTE_BUS] = 1;
    a.routing[HVROUTE_BUS + 2] = 1;
    EXPECT_EQ(ProjectAudio_ResetDevice(&a), S_OK);
    EXPECT_EQ(a.deviceType, 3);
    EXPECT_STREQ(a.deviceName, L"Interface");
    EXPECT_EQ(a.routing[HVROUTE_MASTER + 2], 12);
    EXPECT_EQ(a.routing[HVROUTE_DEFAULT], 10);
    EXPECT_EQ(a.routing[HVROUTE_BUS], HVAUDIO_PORT_UNASSIGNED);
    EXPECT_EQ(a.routing[HVROUTE_BUS + 2], 1) << "only the project's busses";
    device.usePreviewDevice = device.previewDeviceShown = 1;
    HvAudioDevice_SetCurrent(&device);
    ProjectAudio_ResetDevice(&a);
    EXPECT_EQ(a.deviceType, HVAUDIODEVICE_PREVIEW);
    EXPECT_STREQ(a.deviceName, L"Preview Device");
}

using MixerList = AudioFixture;

TEST_F(MixerList, MasterTwoBussesAndAnAuxInputRoundTrip) {
    FakeProject saved;
    FakeMixer mixer;
    mixer.Add(HVNODE_MASTER, 0)->name = L"Master";
    mixer.Add(HVNODE_BUS, 1)->name = L"A";
    mixer.Add(HVNODE_BUS, 2)->name = L"B";
    mixer.Add(HVNODE_AUX, 0)->name = L"In";
    HVPROJECTAUDIO& a = saved.handle()->audio;
    a.busCount = 2;
    a.auxCount = 1;
    a.routing[HVROUTE_AUX] = 1;
    a.routing[HVROUTE_BUS] = a.routing[HVROUTE_BUS + 1] = 0;
    ScratchFile file(L"mixer.crp");
    IHvFileStream* stream = new IHvFileStream(file.handle());
    ASSERT_EQ(ProjectFile_WriteMixerList(file.handle(), stream, saved.handle()), S_OK);
    Bytes b = file.Contents();
    // The list: its type, the properties chunk, four node chunks in mixer order.
    std::vector<GUID> ids;
    for (size_t at = 40; at + 24 <= b.size();) {
        GUID id;
        std::memcpy(&id, b.data() + at, 16);
        ids.push_back(id);
        at += (Get64(b, at + 16) + 7) & ~uint64_t{7};
    }
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_TRUE(IsEqualGUID(ids[0], kAudioPropertiesChunk));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(IsEqualGUID(ids[i], kMixerNodeChunk));

    FakeProject opened;
    file.Seek(0);
    GUID type;
    uint64_t size;
    ASSERT_EQ(riff64_ReadListHeader(file.handle(), &type, &size), S_OK);
    FakeTask task;
    ASSERT_EQ(ProjectFile_ReadMixerList(file.handle(), task.handle(), stream, opened.handle(), size), S_OK);
    HVPROJECTAUDIO& back = opened.handle()->audio;
    EXPECT_EQ(back.busCount, 2);
    EXPECT_EQ(back.routing[HVROUTE_AUX], 1);
    ASSERT_NE(back.pendingNodes, nullptr);
    IStream_SeekTo(back.pendingNodes, 0);
    int32_t count = 0;
    IStream_ReadExact(back.pendingNodes, &count, 4);
    EXPECT_EQ(count, 4);
    HVMIXERNODESTATE* s = MixerNodeState_Alloc();
    for (const wchar_t* name : {L"Master", L"A", L"B", L"In"}) {
        ASSERT_EQ(MixerNodeState_Read(back.pendingNodes, 0, s), S_OK);
        EXPECT_STREQ(s->name, name);
        MixerNodeState_Clear(s);
    }
    MixerNodeState_Free(s);

    // Saved again without a mixer, the pending records keep the busses.
    HvHostMixer_SetNodeList(nullptr);
    ScratchFile again(L"mixer2.crp");
    IHvFileStream* stream2 = new IHvFileStream(again.handle());
    ASSERT_EQ(ProjectFile_WriteMixerList(again.handle(), stream2, opened.handle()), S_OK);
    EXPECT_EQ(again.Contents().size(), b.size());
    stream2->Release();
    stream->Release();
}

TEST_F(MixerList, OlderFormTakesTheCurrentDevice) {
    HVAUDIODEVICEINFO device{};
    device.type = 5;
    lstrcpyW(device.name, L"New card");
    device.ports[0] = 20;
    device.ports[1] = 21;
    device.ports[2] = 22;
    device.pannerFloats[0] = 0.25f;
    HvAudioDevice_SetCurrent(&device);
    // Older properties: device type 1, bus count field 3 (two busses), bus ports 4 and -1.
    Bytes block(556, 0);
    int32_t fields[] = {1, 1};
    std::memcpy(block.data(), fields, 8);
    int32_t counts[] = {3, 0, 0, 44100, 16};
    std::memcpy(block.data() + 536, counts, sizeof counts);
    Bytes props;
    Put32(props, 4);
    Put32(props, static_cast<uint32_t>(block.size() + 16));
    props.insert(props.end(), block.begin(), block.end());
    for (int32_t port : {2, 4, -1, 6}) Put32(props, static_cast<uint32_t>(port));
    // An older bus record whose body ends after the texts.
    Bytes node;
    Put32(node, 1);
    Bytes body;
    for (int32_t v : {3, 1, 4}) Put32(body, static_cast<uint32_t>(v));
    for (const wchar_t* t : {L"Bus", L"", L""}) {
        uint32_t n = static_cast<uint32_t>(wcslen(t));
        Put32(body, n);
        Put(body, t, n * 2);
    }
    Put32(node, static_cast<uint32_t>(body.size()));
    node.insert(node.end(), body.begin(), body.end());
    Bytes list =
        List(kMixerList, {Chunk(kOlderAudioPropertiesChunk, props), Chunk(kOlderMixerNodeChunk, node)});

    ScratchFile file(L"older.crp");
    file.Store(list);
    GUID type;
    uint64_t size;
    ASSERT_EQ(riff64_ReadListHeader(file.handle(), &type, &size), S_OK);
    IHvFileStream* stream = new IHvFileStream(file.handle());
    FakeProject project;
    FakeTask task;
    ASSERT_EQ(ProjectFile_ReadMixerList(file.handle(), task.handle(), stream, project.handle(), size), S_OK);
    HVPROJECTAUDIO& a = project.handle()->audio;
    EXPECT_EQ(a.busCount, 2);
    EXPECT_EQ(a.deviceType, 5);
    EXPECT_STREQ(a.deviceName, L"New card");
    EXPECT_EQ(a.routing[HVROUTE_MASTER], 20);
    EXPECT_EQ(a.routing[HVROUTE_BUS], 20) << "a bus that had a port takes the device's first port";
    EXPECT_EQ(a.routing[HVROUTE_BUS + 1], -1);
    EXPECT_EQ(a.routing[HVROUTE_DEFAULT], 20);
    ASSERT_NE(a.pendingNodes, nullptr);
    IStream_SeekTo(a.pendingNodes, 4);
    HVMIXERNODESTATE* s = MixerNodeState_Alloc();
    ASSERT_EQ(MixerNodeState_Read(a.pendingNodes, 0, s), S_OK);
    EXPECT_EQ(s->kind, HVNODE_BUS);
    EXPECT_EQ(s->ports[0], 20);
    EXPECT_EQ(s->gains[0], 1.0) << "the body ended before the gains";
    EXPECT_EQ(s->pannerFloats[0], 0.25f);
    EXPECT_EQ(s->graph[0], nullptr);
    MixerNodeState_Free(s);
    stream->Release();
}

TEST_F(MixerList, OldestFormWarnsOnlyForTopLevelOpens) {
    Bytes list = List(kMixerList, {Chunk(kLegacyMixerPropsChunk, Bytes(32, 0))});
    ScratchFile file(L"oldest.crp");
    IHvFileStream* stream = new IHvFileStream(file.handle());
    for (bool withTask : {true, false}) {
        HvErrorHandler_DetailsInit();
        file.Store(list);
        GUID type;
        uint64_t size;
        ASSERT_EQ(riff64_ReadListHeader(file.handle(), &type, &size), S_OK);
        FakeProject project;
        FakeTask task;
        EXPECT_EQ(ProjectFile_ReadMixerList(file.handle(), withTask ? task.handle() : nullptr, stream,
                                            project.handle(), size),
                  S_FALSE);
        EXPECT_EQ(HvErrorHandler_DetailsGetCount(), withTask ? 1 : 0);
        if (withTask) {
            HRESULT code = 0;
            HvErrorHandler_DetailsGetString(0, &code, nullptr, 0);
            EXPECT_EQ(code, PERSIST_S_OLDMIXER);
        }
    }
    HvErrorHandler_DetailsInit();
    stream->Release();
}

} // namespace
