// The envelope record, its two point buffers, sets, and the late free while audio runs.
#include "audio/envelope.h"
#include "audio/envelope_edit.h"
#include "audio/envelope_hooks.h"
#include "audio/transport.h"

#include "envelope_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace envelope_model_test {

using envelopetest::Pt;

uint32_t g_dirty = 0;
void RaiseDirty(uint32_t bits) {
    g_dirty |= bits;
}

class EnvelopeModel : public ::testing::Test {
protected:
    void SetUp() override {
        EnvelopeHooks hooks{};
        hooks.raiseProjectDirty = RaiseDirty;
        HvEnvelope_SetHooks(&hooks);
        g_dirty = 0;
        HvEnvelopeSet_Init(&set_, &ownerKind_);
    }
    void TearDown() override {
        HvEnvelopeSet_RemoveAll(&set_);
        HvEnvelope_SetHooks(nullptr);
        HvTransport_SetStatus(0);
        HvEnvelope_FlushDeferred();
        HvEnvelope_SetRenderPassCounter(nullptr);
    }
    int32_t ownerKind_ = 32;
    tHVENVELOPESET set_{};
};

TEST_F(EnvelopeModel, NewEnvelopeHoldsOneDefaultPoint) {
    tHVENVELOPE* e = nullptr;
    ASSERT_EQ(HvEnvelope_Create(&e, 0, 1, 1, HVENV_MUTE, 0, nullptr), S_OK);
    EXPECT_EQ(e->kind, HVENVELOPE_KIND);
    ASSERT_EQ(HvEnvelope_PointCount(e), 1);
    EXPECT_EQ(HvEnvelope_Points(e)[0].time, 0);
    EXPECT_EQ(HvEnvelope_Points(e)[0].value, 1.0f);
    EXPECT_EQ(HvEnvelope_Points(e)[0].curve, kHvCurveHold) << "mute resets to hold";
    EXPECT_EQ(e->paramDataType, 3);
    EXPECT_EQ(e->curveCaps, 1);
    EXPECT_EQ(e->plugInIndex, -1);
    EXPECT_EQ(e->working, e->read);
    EXPECT_TRUE(HvEnvelope_IsDiscrete(e));
    HvEnvelope_FreeNow(e);
}

TEST_F(EnvelopeModel, GrowthMovesEditsToTheSpareBufferAndPublishes) {
    std::vector<tHVENVELOPE_PT> points;
    for (int i = 0; i < 1500; ++i) points.push_back(Pt(i * 10, 0.5f));
    tHVENVELOPE* e = nullptr;
    ASSERT_EQ(HvEnvelope_Create(&e, 0, 2, 1, 0, 1500, points.data()), S_OK);
    EXPECT_GE(e->buffers[0]->nCapacity, 1500);
    EXPECT_EQ(e->capacity[0], 1024u) << "recorded capacity starts at one step";
    tHVLIST* before = e->read;
    ASSERT_EQ(HvEnvelopeSet_InsertPoint(nullptr, e, 15, 0.25f, 0), 2);
    EXPECT_EQ(e->workingIndex, 1);
    EXPECT_EQ(e->capacity[1], 2048u);
    EXPECT_EQ(e->read, e->buffers[1]) << "published";
    EXPECT_NE(e->read, before);
    EXPECT_EQ(HvEnvelope_PointCount(e), 1501);
    // The next insertion fits: it lands in the published buffer in place.
    ASSERT_EQ(HvEnvelopeSet_InsertPoint(nullptr, e, 25, 0.25f, 0), 4);
    EXPECT_EQ(e->workingIndex, 1);
    HvEnvelope_FreeNow(e);
}

TEST_F(EnvelopeModel, BatchesPublishOnlyAtTheirEnd) {
    tHVENVELOPE* e = nullptr;
    ASSERT_EQ(HvEnvelope_Create(&e, 0, 2, 1, 0, 0, nullptr), S_OK);
    HvEnvelope_BeginBatch(e);
    HvEnvelope_BeginBatch(e);
    for (int i = 1; i <= 3000; ++i) ASSERT_EQ(HvEnvelopeSet_InsertPoint(nullptr, e, i, 0.5f, 0), i);
    EXPECT_NE(e->read, e->working) << "the grown buffer is not published inside the batch";
    EXPECT_EQ(e->read->nItems, 1023) << "edits that fitted went into the published buffer";
    EXPECT_GE(int(e->capacity[e->workingIndex]), 3001);
    HvEnvelope_EndBatch(e);
    EXPECT_NE(e->read, e->working);
    HvEnvelope_EndBatch(e);
    EXPECT_EQ(e->read, e->working);
    EXPECT_EQ(e->read->nItems, 3001);
    HvEnvelope_FreeNow(e);
}

TEST_F(EnvelopeModel, SortSeparatesEqualNeighboursFirst) {
    const tHVENVELOPE_PT p[4] = {Pt(10, 1), Pt(10, 2), Pt(10, 3), Pt(4, 4)};
    tHVENVELOPE* e = nullptr;
    ASSERT_EQ(HvEnvelope_Create(&e, 0, 5, 1, 0, 4, p), S_OK);
    HvEnvelope_SortPoints(e);
    const int64_t times[4] = {4, 10, 11, 12};
    const float values[4] = {4, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(HvEnvelope_Points(e)[i].time, times[i]);
        EXPECT_EQ(HvEnvelope_Points(e)[i].value, values[i]);
    }
    HvEnvelope_FreeNow(e);
}

TEST_F(EnvelopeModel, SetsKeepOneEnvelopeOfAType) {
    ASSERT_EQ(HvEnvelopeSet_AddNew(&set_, 0, HVENVSET_TRACK_LENGTH, 0, 2, 1, HVENV_VOLUME, 0, nullptr), S_OK);
    EXPECT_EQ(set_.changeCount, 1);
    EXPECT_EQ(set_.selectedEnvelope, 0);
    EXPECT_EQ(HvEnvelopeSet_AddNew(&set_, 7, 99, 0, 2, 1, HVENV_VOLUME, 0, nullptr), 1);
    EXPECT_EQ(set_.changeCount, 1) << "not bumped";
    EXPECT_EQ(set_.ownerStart, 7) << "origin and length still replaced";
    EXPECT_EQ(set_.ownerLength, 99);
    EXPECT_EQ(HvEnvelopeSet_GetCount(&set_), 1);
    EXPECT_EQ(g_dirty, 0u);
    ASSERT_EQ(HvEnvelopeSet_AddNew(&set_, 0, HVENVSET_TRACK_LENGTH, -1, 1, 0, HVENV_PAN, 0, nullptr), S_OK);
    EXPECT_EQ(g_dirty, HVPRJ_DIRTY_PANLAYOUT);
    EXPECT_EQ(set_.selectedEnvelope, 1);
    EXPECT_EQ(HvEnvelopeSet_FindByType(&set_, HVENV_PAN)->set, &set_);
}

TEST_F(EnvelopeModel, RemovingRaisesTheBitsOfItsFamily) {
    HvEnvelopeSet_AddNew(&set_, 0, HVENVSET_TRACK_LENGTH, 0, 2, 1, HVENV_VOLUME, 0, nullptr);
    HvEnvelopeSet_AddNew(&set_, 0, HVENVSET_TRACK_LENGTH, -1, 1, 0, HVENV_PAN, 0, nullptr);
    g_dirty = 0;
    EXPECT_EQ(HvEnvelopeSet_RemoveByType(&set_, nullptr, HVENV_VOLUME), 1);
    EXPECT_EQ(g_dirty, HVPRJ_DIRTY_ENVELOPES);
    g_dirty = 0;
    EXPECT_EQ(HvEnvelopeSet_RemoveByType(&set_, nullptr, HVENV_PAN), 1);
    EXPECT_EQ(g_dirty, HVPRJ_DIRTY_ENVELOPES | HVPRJ_DIRTY_PANLAYOUT);
    g_dirty = 0;
    EXPECT_EQ(HvEnvelopeSet_RemoveByType(&set_, nullptr, HVENV_PAN), 0);
    EXPECT_EQ(g_dirty, 0u);
    EXPECT_EQ(HvEnvelopeSet_RemoveByType(nullptr, nullptr, HVENV_PAN), 0);
}

TEST_F(EnvelopeModel, ChangeCounterNeverWrapsToZeroOrNegative) {
    set_.changeCount = 2147483647;
    HvEnvelopeSet_BumpChangeCount(&set_);
    EXPECT_EQ(set_.changeCount, 1);
    set_.changeCount = -5;
    HvEnvelopeSet_BumpChangeCount(&set_);
    EXPECT_EQ(set_.changeCount, 1);
}

// While the transport plays, a removed envelope stays allocated until a removal more than eight render passes
// later, or until the engine flushes on stop.
TEST_F(EnvelopeModel, RemovedEnvelopesOutliveEightRenderPasses) {
    volatile uint32_t passes = 100;
    HvEnvelope_SetRenderPassCounter(&passes);
    HvTransport_SetStatus(HVTRANSPORT_S_PLAYING);
    for (int type : {3, 4, 5}) HvEnvelopeSet_AddNew(&set_, 0, HVENVSET_TRACK_LENGTH, 0, 2, 1, type, 0, nullptr);
    tHVENVELOPE* first = HvEnvelopeSet_FindByType(&set_, 3);
    HvEnvelopeSet_RemoveByType(&set_, nullptr, 3);
    EXPECT_EQ(first->kind, HVENVELOPE_KIND) << "still allocated";
    EXPECT_EQ(first->set, nullptr);
    passes = 108;
    tHVENVELOPE* second = HvEnvelopeSet_FindByType(&set_, 4);
    HvEnvelopeSet_RemoveByType(&set_, nullptr, 4);
    EXPECT_EQ(first->kind, HVENVELOPE_KIND) << "eight passes are not enough";
    passes = 109;
    HvEnvelopeSet_RemoveByType(&set_, nullptr, 5); // frees the first one (nine passes later)
    EXPECT_EQ(second->kind, HVENVELOPE_KIND);
    HvEnvelope_FlushDeferred();
}

TEST_F(EnvelopeModel, HiddenTypesAndPointMarks) {
    HvEnvelopeSet_AddNew(&set_, 0, HVENVSET_TRACK_LENGTH, 0, 2, 1, HVENV_VOLUME, 0, nullptr);
    EXPECT_EQ(HvEnvelopeSet_ShowType(&set_, HVENV_VOLUME, false), 1);
    set_.hotEnvelope = 0;
    EXPECT_EQ(HvEnvelopeSet_GetHotEnvelope(&set_), nullptr);
    EXPECT_EQ(HvEnvelopeSet_ShowType(&set_, HVENV_PAN, false), 0);
    ASSERT_EQ(HvEnvelopeSet_AllocPointMarks(&set_, -1), S_OK);
    tHVENVELOPE* e = HvEnvelopeSet_FindByType(&set_, HVENV_VOLUME);
    ASSERT_NE(e->pointMarks, nullptr);
    e->pointMarks[0] = 1;
    EXPECT_EQ(HvEnvelope_GetPointMark(e, 0), 1);
    EXPECT_EQ(HvEnvelope_IsPointSelected(0, e, &set_), 1) << "marks decide selection";
    HvEnvelopeSet_FreePointMarks(&set_, HVENV_VOLUME);
    EXPECT_EQ(e->pointMarks, nullptr);
}

} // namespace envelope_model_test
