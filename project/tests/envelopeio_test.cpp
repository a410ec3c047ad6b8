#include "fixture.h"
#include "record_bytes.h"

#include "audio/envelope_fx.h"
#include "hvcore/hvresult.h"
#include "project/envelopeio.h"
#include "project/objectio.h"

using namespace modeltest;
using namespace recordtest;

namespace {

const GUID kPlugIn = {0xA1B2C3D4, 0x1111, 0x2222, {9, 8, 7, 6, 5, 4, 3, 2}};
const GUID kOtherPlugIn = {0x0F0F0F0F, 0x1111, 0x2222, {9, 8, 7, 6, 5, 4, 3, 2}};

tHVENVELOPE_PT Point(int64_t time, float value, int curve, uint32_t flags = 0) {
    tHVENVELOPE_PT p{};
    p.time = time;
    p.value = value;
    p.curve = curve;
    p.flags = flags;
    return p;
}

std::vector<tHVENVELOPE_PT> PointsOf(const tHVENVELOPE* e) {
    const tHVENVELOPE_PT* p = HvEnvelope_Points(e);
    return std::vector<tHVENVELOPE_PT>(p, p + HvEnvelope_PointCount(e));
}

tHVENVELOPE* EnvelopeAt(const tHVENVELOPESET& set, int i) {
    return reinterpret_cast<tHVENVELOPE**>(set.envelopes->pItems)[i];
}

// The bytes of an envelope record of the current form.
Bytes EnvelopeBytes(int type, const std::vector<tHVENVELOPE_PT>& points, uint32_t paramIndex = 0,
                    int32_t plugInIndex = -1, const GUID& plugIn = GUID{}) {
    ByteBuilder b;
    b.I32(56).U32(0x40).I32(type).F32(0).F32(2).F32(1).I32(static_cast<int32_t>(points.size()));
    b.U32(paramIndex).I32(plugInIndex).Guid(plugIn).I32(24);
    for (const tHVENVELOPE_PT& p : points) b.I64(p.time).F32(p.value).I32(p.curve).U32(p.flags).I32(0);
    return b.bytes;
}

class EnvelopeRecords : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        HvEnvelopeSet_Init(&set_, &ownerKind_);
        HvEnvelopeSet_Init(&back_, nullptr);
    }
    void TearDown() override {
        HvEnvelopeSet_RemoveAll(&set_);
        HvEnvelopeSet_RemoveAll(&back_);
        ProjectTest::TearDown();
    }

    // A set with a volume envelope of three points and a bound effect-parameter envelope.
    void FillSet() {
        set_.ownerStart = 5000;
        set_.ownerLength = 90000;
        set_.viewRect[0] = 1;
        set_.viewRect[1] = 2;
        set_.viewRect[2] = 300;
        set_.viewRect[3] = 40;
        set_.viewStart = 123456789;
        set_.viewSpan = 987654321;
        set_.selectedEnvelope = 1;
        set_.hotEnvelope = -1;
        set_.fxFilter = -2;
        tHVENVELOPE_PT volume[3] = {Point(0, 1.0f, kHvCurveLinear), Point(100, 0.5f, kHvCurveSmooth, 0x7),
                                    Point(200, 1.5f, kHvCurveSharp)};
        ASSERT_EQ(HvEnvelopeSet_AddNew(&set_, 5000, 90000, 0, 2, 1, 0, 3, volume), S_OK);
        tHVENVELOPE_PT fx = Point(50, 0.25f, kHvCurveHold);
        ASSERT_EQ(HvEnvelopeSet_AddNew(&set_, 5000, 90000, -1, 1, 0, 305, 1, &fx), S_OK);
        tHVENVELOPE* bound = HvEnvelopeSet_FindByType(&set_, 305);
        bound->flags = HVENVELOPE_F_PANLIKE;
        HvEnvelope_BindToPlugIn(bound, 7, 2, kPlugIn);
        set_.changeCount = 4242;
    }

    int32_t ownerKind_ = 32;
    tHVENVELOPESET set_{};
    tHVENVELOPESET back_{};
};

TEST_F(EnvelopeRecords, SetHeaderEnvelopesAndPointsFieldByField) {
    FillSet();
    MemStream s;
    ASSERT_EQ(HvEnvelopeSet_Write(&set_, s, 1), S_OK);
    Bytes b = s.All();
    ASSERT_EQ(b.size(), 72u + 4 + (56 + 3 * 24) + (56 + 24));
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 72);
    EXPECT_EQ(ReadAt<int32_t>(b, 4), 0);
    EXPECT_EQ(ReadAt<int64_t>(b, 8), 5000);
    EXPECT_EQ(ReadAt<int64_t>(b, 16), 90000);
    EXPECT_EQ(ReadAt<int32_t>(b, 24), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 36), 40);
    EXPECT_EQ(ReadAt<int64_t>(b, 40), 123456789);
    EXPECT_EQ(ReadAt<int64_t>(b, 48), 987654321);
    EXPECT_EQ(ReadAt<int32_t>(b, 56), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, 60), -1);
    EXPECT_EQ(ReadAt<int32_t>(b, 64), 4242);
    EXPECT_EQ(ReadAt<int32_t>(b, 68), -2);
    EXPECT_EQ(ReadAt<int32_t>(b, 72), 2) << "envelope count";

    const size_t e = 76;
    EXPECT_EQ(ReadAt<int32_t>(b, e + 0), 56);
    EXPECT_EQ(ReadAt<uint32_t>(b, e + 4), 0u);
    EXPECT_EQ(ReadAt<int32_t>(b, e + 8), 0);
    EXPECT_EQ(ReadAt<float>(b, e + 12), 0.0f);
    EXPECT_EQ(ReadAt<float>(b, e + 16), 2.0f);
    EXPECT_EQ(ReadAt<float>(b, e + 20), 1.0f);
    EXPECT_EQ(ReadAt<int32_t>(b, e + 24), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, e + 28), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, e + 32), -1);
    EXPECT_EQ(ReadAt<int32_t>(b, e + 52), 24);
    const size_t p = e + 56;
    EXPECT_EQ(ReadAt<int64_t>(b, p + 24), 100);
    EXPECT_EQ(ReadAt<float>(b, p + 24 + 8), 0.5f);
    EXPECT_EQ(ReadAt<int32_t>(b, p + 24 + 12), kHvCurveSmooth);
    EXPECT_EQ(ReadAt<uint32_t>(b, p + 24 + 16), 0x4u) << "flags 0x7 keep only the pin bit";
    EXPECT_EQ(ReadAt<int32_t>(b, p + 24 + 20), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, p + 48 + 12), kHvCurveSharp);

    const size_t f = p + 3 * 24;
    EXPECT_EQ(ReadAt<uint32_t>(b, f + 4), HVENVELOPE_F_PANLIKE);
    EXPECT_EQ(ReadAt<int32_t>(b, f + 8), 305);
    EXPECT_EQ(ReadAt<float>(b, f + 12), -1.0f);
    EXPECT_EQ(ReadAt<uint32_t>(b, f + 28), 7u);
    EXPECT_EQ(ReadAt<int32_t>(b, f + 32), 2);
    EXPECT_TRUE(IsEqualGUID(ReadAt<GUID>(b, f + 36), kPlugIn));
}

TEST_F(EnvelopeRecords, RoundTripKeepsEverythingTheRecordCarries) {
    FillSet();
    MemStream s;
    ASSERT_EQ(HvEnvelopeSet_Write(&set_, s, 1), S_OK);
    s.Rewind();
    int32_t owner = 37;
    ASSERT_EQ(HvEnvelopeSet_Read(s, 1, project, &back_, &owner), S_OK);
    EXPECT_EQ(s.Position(), s.All().size());
    EXPECT_EQ(back_.kind, HVENVELOPESET_KIND);
    EXPECT_EQ(back_.owner, &owner);
    EXPECT_EQ(back_.ownerStart, 5000);
    EXPECT_EQ(back_.ownerLength, 90000);
    EXPECT_EQ(back_.viewRect[2], 300);
    EXPECT_EQ(back_.viewStart, 123456789);
    EXPECT_EQ(back_.viewSpan, 987654321);
    EXPECT_EQ(back_.selectedEnvelope, 1);
    EXPECT_EQ(back_.hotEnvelope, -1);
    EXPECT_EQ(back_.fxFilter, -2);
    EXPECT_EQ(back_.changeCount, 4242) << "the stored count, not what the additions made of it";
    ASSERT_EQ(HvEnvelopeSet_GetCount(&back_), 2);

    tHVENVELOPE* volume = EnvelopeAt(back_, 0);
    EXPECT_EQ(volume->kind, HVENVELOPE_KIND);
    EXPECT_EQ(volume->set, &back_);
    EXPECT_EQ(volume->type, 0);
    EXPECT_EQ(volume->maximum, 2.0f);
    auto points = PointsOf(volume);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].time, 100);
    EXPECT_EQ(points[1].value, 0.5f);
    EXPECT_EQ(points[1].curve, kHvCurveSmooth);
    EXPECT_EQ(points[1].flags, 0x4u);
    EXPECT_EQ(points[2].curve, kHvCurveSharp);

    tHVENVELOPE* fx = EnvelopeAt(back_, 1);
    EXPECT_EQ(fx->type, 305);
    EXPECT_EQ(fx->flags, HVENVELOPE_F_PANLIKE);
    EXPECT_EQ(fx->paramIndex, 7u);
    EXPECT_EQ(fx->plugInIndex, 2);
    EXPECT_TRUE(IsEqualGUID(fx->plugInClass, kPlugIn));
    EXPECT_EQ(fx->minimum, -1.0f);
}

TEST_F(EnvelopeRecords, ShallowSetsCarryNoEnvelopesAndEmptyDeepSetsACountOfZero) {
    FillSet();
    MemStream shallow;
    ASSERT_EQ(HvEnvelopeSet_Write(&set_, shallow, 0), S_OK);
    EXPECT_EQ(shallow.All().size(), 72u);
    HvEnvelopeSet_RemoveAll(&set_);
    MemStream deep;
    ASSERT_EQ(HvEnvelopeSet_Write(&set_, deep, 1), S_OK);
    Bytes b = deep.All();
    ASSERT_EQ(b.size(), 76u);
    EXPECT_EQ(ReadAt<int32_t>(b, 72), 0);
    deep.Rewind();
    ASSERT_EQ(HvEnvelopeSet_Read(deep, 1, project, &back_, nullptr), S_OK);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&back_), 0);
}

TEST_F(EnvelopeRecords, ReadingResetsASetThatHeldEnvelopes) {
    FillSet();
    MemStream s(ByteBuilder().I32(72).PadTo(72).I32(0).bytes);
    ASSERT_EQ(HvEnvelopeSet_Read(s, 1, project, &set_, &ownerKind_), S_OK);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&set_), 0);
    EXPECT_EQ(set_.ownerStart, 0);
}

TEST_F(EnvelopeRecords, The64ByteSetReadsWithChangeCountZero) {
    ByteBuilder b;
    b.I32(64).I32(0).I64(10).I64(20).PadTo(64);
    b.I32(1).Append(EnvelopeBytes(0, {Point(0, 1, 1)}));
    MemStream s(b.bytes);
    ASSERT_EQ(HvEnvelopeSet_Read(s, 1, project, &back_, nullptr), S_OK);
    EXPECT_EQ(back_.changeCount, 0);
    EXPECT_EQ(back_.ownerLength, 20);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&back_), 1);
}

TEST_F(EnvelopeRecords, AnUnknownSetSizeIsSkippedWithoutConsumingAnything) {
    MemStream s(ByteBuilder().I32(80).PadTo(80).bytes);
    FillSet();
    ASSERT_EQ(HvEnvelopeSet_Read(s, 1, project, &set_, &ownerKind_), S_OK);
    EXPECT_EQ(s.Position(), 0u);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&set_), 0);
    EXPECT_EQ(set_.kind, HVENVELOPESET_KIND);
    EXPECT_EQ(set_.owner, &ownerKind_);
}

TEST_F(EnvelopeRecords, TheOldFormTakesItsFirstPointFromTheHeader) {
    ByteBuilder b;
    b.I32(48).U32(0).I32(1).F32(-1).F32(1).F32(0).I32(3).I32(0);
    b.I64(0).F32(0.5f).I32(kHvCurveFast);
    b.I64(400).F32(-0.5f).I32(kHvCurveSlow);
    b.I64(200).F32(0.0f).I32(kHvCurveLinear);
    b.I32(0x5151);
    MemStream s(b.bytes);
    ASSERT_EQ(HvEnvelope_Read(s, 1, project, &back_), S_OK);
    ASSERT_EQ(HvEnvelopeSet_GetCount(&back_), 1);
    tHVENVELOPE* pan = EnvelopeAt(back_, 0);
    EXPECT_EQ(pan->type, 1);
    EXPECT_EQ(pan->minimum, -1.0f);
    EXPECT_EQ(pan->plugInIndex, -1) << "the old form carries no effect identity";
    auto points = PointsOf(pan);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].value, 0.5f);
    EXPECT_EQ(points[0].curve, kHvCurveFast);
    EXPECT_EQ(points[1].time, 200) << "inserted at its place";
    EXPECT_EQ(points[2].time, 400);
    int32_t next = 0;
    ASSERT_EQ(Stream_ReadInt32(s, &next), S_OK);
    EXPECT_EQ(next, 0x5151);
}

TEST_F(EnvelopeRecords, ASecondEnvelopeOfATypeGivesItsIdentityToTheFirst) {
    ByteBuilder b;
    b.I32(72).PadTo(72).At<int32_t>(64, 9).I32(2);
    b.Append(EnvelopeBytes(310, {Point(0, 0.1f, 1), Point(10, 0.2f, 1)}, 1, 0, kPlugIn));
    b.Append(EnvelopeBytes(310, {Point(0, 0.9f, 1)}, 4, 3, kOtherPlugIn));
    MemStream s(b.bytes);
    ASSERT_EQ(HvEnvelopeSet_Read(s, 1, project, &back_, nullptr), S_OK);
    ASSERT_EQ(HvEnvelopeSet_GetCount(&back_), 1);
    tHVENVELOPE* kept = EnvelopeAt(back_, 0);
    EXPECT_EQ(PointsOf(kept).size(), 2u) << "the first one stays";
    EXPECT_EQ(kept->paramIndex, 4u);
    EXPECT_EQ(kept->plugInIndex, 3);
    EXPECT_TRUE(IsEqualGUID(kept->plugInClass, kOtherPlugIn));
    EXPECT_EQ(back_.changeCount, 9);
}

TEST_F(EnvelopeRecords, EnvelopesWithoutPointsAreNotWritten) {
    tHVENVELOPE* empty = nullptr;
    ASSERT_EQ(HvEnvelope_Create(&empty, 0, 2, 1, 0, 0, nullptr), S_OK);
    HvList_DeleteList(empty->working, 0, -1, 0);
    MemStream s;
    EXPECT_EQ(HvEnvelope_Write(empty, s, 1), E_UNEXPECTED);
    EXPECT_TRUE(s.All().empty());
    HvEnvelope_FreeNow(empty);
}

TEST_F(EnvelopeRecords, DamagedEnvelopesLeaveTheOnesAlreadyRead) {
    struct Case {
        const char* what;
        Bytes envelope;
    } cases[] = {
        {"points cut short",
         [] {
             Bytes b = EnvelopeBytes(1, {Point(0, 0, 1), Point(5, 0, 1)});
             b.resize(b.size() - 10);
             return b;
         }()},
        {"an absurd point count",
         [] {
             Bytes b = EnvelopeBytes(1, {Point(0, 0, 1)});
             std::memcpy(b.data() + 24, "\xff\xff\xff\x7f", 4);
             return b;
         }()},
        {"no points", ByteBuilder().I32(56).PadTo(56).bytes},
        {"a cut header", ByteBuilder().I32(56).Zeros(10).bytes},
    };
    for (const Case& c : cases) {
        ByteBuilder b;
        b.I32(72).PadTo(72).I32(2).Append(EnvelopeBytes(0, {Point(0, 1, 1)})).Append(c.envelope);
        MemStream s(b.bytes);
        EXPECT_EQ(HvEnvelopeSet_Read(s, 1, project, &back_, nullptr), HV_E_READ) << c.what;
        EXPECT_EQ(HvEnvelopeSet_GetCount(&back_), 1) << c.what;
    }
}

TEST_F(EnvelopeRecords, DispatchByParentKind) {
    HVTRACK* track = AddTrack(2);
    HVEVENT* event = AddEvent(track, 0, kSecond);
    FillSet();
    MemStream s;
    int32_t bytes = 0;
    ASSERT_EQ(Project_WriteObject(&set_, HVOBJ_ENVELOPESET, nullptr, s, 1, &bytes), S_OK);
    EXPECT_EQ(bytes, static_cast<int32_t>(s.All().size()));

    s.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_ENVELOPESET, project, track, 0, s, 1, &bytes), S_OK);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&track->envelopes), 2);
    EXPECT_EQ(track->envelopes.owner, track);
    s.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_ENVELOPESET, project, event, 0, s, 1, &bytes), S_OK);
    EXPECT_EQ(event->envelopes.owner, event);
    s.Rewind();
    ASSERT_EQ(Project_ReadObject(HVOBJ_ENVELOPESET, project, &project->videoBusEnvelopes, 0, s, 1, &bytes),
              S_OK);
    EXPECT_EQ(project->videoBusEnvelopes.owner, &project->videoBusOwner);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&project->videoBusEnvelopes), 2);
    HvEnvelopeSet_RemoveAll(&project->videoBusEnvelopes);

    s.Rewind();
    EXPECT_EQ(Project_ReadObject(HVOBJ_ENVELOPESET, project, nullptr, 0, s, 1, &bytes), E_INVALIDARG);
    EXPECT_EQ(Project_ReadObject(HVOBJ_ENVELOPE, project, track, 0, s, 1, &bytes), E_INVALIDARG);
    EXPECT_EQ(s.Position(), 0u);

    // One envelope into a set given as the parent.
    MemStream one(EnvelopeBytes(0, {Point(0, 1, 1)}));
    ASSERT_EQ(Project_ReadObject(HVOBJ_ENVELOPE, project, &back_, 0, one, 1, &bytes), S_OK);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&back_), 1);
}

} // namespace
