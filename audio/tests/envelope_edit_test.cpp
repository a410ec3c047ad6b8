// Point edits: insertion, deletion, moves, paste and thinning.
#include "audio/envelope_edit.h"
#include "audio/envelope_eval.h"

#include "envelope_points.h"

#include <gtest/gtest.h>

#include <vector>

namespace envelope_edit_test {

using envelopetest::Pt;

class EnvelopeEdit : public ::testing::Test {
protected:
    void SetUp() override { HvEnvelopeSet_Init(&set_, &ownerKind_); }
    void TearDown() override { HvEnvelopeSet_RemoveAll(&set_); }

    tHVENVELOPE* Make(int type, float lo, float hi, float neutral, std::vector<tHVENVELOPE_PT> points) {
        EXPECT_EQ(HvEnvelopeSet_AddNew(&set_, 0, 100000, lo, hi, neutral, type, int(points.size()),
                                       points.data()),
                  S_OK);
        return HvEnvelopeSet_FindByType(&set_, type);
    }
    std::vector<int64_t> Times(tHVENVELOPE* e) {
        std::vector<int64_t> t;
        for (int i = 0; i < HvEnvelope_PointCount(e); ++i) t.push_back(HvEnvelope_Points(e)[i].time);
        return t;
    }
    std::vector<float> Values(tHVENVELOPE* e) {
        std::vector<float> v;
        for (int i = 0; i < HvEnvelope_PointCount(e); ++i) v.push_back(HvEnvelope_Points(e)[i].value);
        return v;
    }
    void Select(int start, int count) {
        set_.selectedEnvelope = 0;
        set_.selectionStart = start;
        set_.selectionCount = count;
    }

    int32_t ownerKind_ = 32;
    tHVENVELOPESET set_{};
};

TEST_F(EnvelopeEdit, InsertionKeepsTheShapeAndNeverGoesBeforeTheFirstPoint) {
    tHVENVELOPE* e = Make(HVENV_VOLUME, 0, 2, 1, {Pt(100, 0.0f, kHvCurveSmooth), Pt(1100, 1.0f)});
    const float before = HvEnvelope_GetValueAt(e, 350, -1);
    EXPECT_EQ(HvEnvelopeSet_InsertPointAt(&set_, e, 350, 0), 1);
    EXPECT_EQ(HvEnvelope_Points(e)[1].curve, kHvCurveSmooth) << "copies the preceding curve";
    EXPECT_FLOAT_EQ(HvEnvelope_Points(e)[1].value, before);
    EXPECT_EQ(HvEnvelopeSet_InsertPoint(&set_, e, 350, 0.9f, 0), -1) << "a point has that time";
    EXPECT_FLOAT_EQ(HvEnvelope_Points(e)[1].value, before);
    EXPECT_EQ(HvEnvelopeSet_InsertPoint(&set_, e, 350, 0.9f, 1), -1);
    EXPECT_FLOAT_EQ(HvEnvelope_Points(e)[1].value, 0.9f) << "replace sets its value";
    EXPECT_EQ(HvEnvelopeSet_InsertPoint(&set_, e, 50, 0.4f, 1), -1);
    EXPECT_EQ(HvEnvelope_PointCount(e), 3);
    EXPECT_FLOAT_EQ(HvEnvelope_Points(e)[0].value, 0.4f) << "before the first point: replaces its value";
}

TEST_F(EnvelopeEdit, InsertionMovesOrGrowsTheSelectedRun) {
    tHVENVELOPE* e = Make(HVENV_VOLUME, 0, 2, 1, {Pt(0, 1), Pt(100, 1), Pt(200, 1), Pt(300, 1)});
    Select(2, 2);
    HvEnvelopeSet_InsertPoint(&set_, e, 50, 1, 0);
    EXPECT_EQ(set_.selectionStart, 3);
    EXPECT_EQ(set_.selectionCount, 2);
    HvEnvelopeSet_InsertPoint(&set_, e, 250, 1, 0); // inside the run: index 4
    EXPECT_EQ(set_.selectionStart, 3);
    EXPECT_EQ(set_.selectionCount, 3);
}

TEST_F(EnvelopeEdit, DeletionNeverRemovesTheFirstPoint) {
    tHVENVELOPE* e = Make(HVENV_VOLUME, 0, 2, 1, {Pt(0, 0.2f), Pt(100, 1), Pt(200, 1)});
    EXPECT_EQ(HvEnvelopeSet_DeletePoint(&set_, e, 0), 0);
    Select(0, 3);
    HvEnvelopeSet_DeleteSelectedPoints(&set_, e);
    ASSERT_EQ(HvEnvelope_PointCount(e), 1) << "a run over every point resets the envelope";
    EXPECT_EQ(HvEnvelope_Points(e)[0].time, 0);
    EXPECT_EQ(HvEnvelope_Points(e)[0].value, 1.0f);
    tHVENVELOPE* f = Make(HVENV_PAN, -1, 1, 0, {Pt(0, 0), Pt(100, 1), Pt(200, 1), Pt(300, 1)});
    set_.selectedEnvelope = 1;
    set_.selectionStart = 1;
    set_.selectionCount = 2;
    HvEnvelopeSet_DeleteSelectedPoints(&set_, f);
    EXPECT_EQ(Times(f), (std::vector<int64_t>{0, 300}));
    EXPECT_EQ(set_.selectionCount, 0);
}

TEST_F(EnvelopeEdit, GainLikeMovesAreProportionalUpToTheLimit) {
    tHVENVELOPE* e = Make(HVENV_VOLUME, 0, 2, 1, {Pt(0, 1), Pt(100, 0.5f), Pt(200, 1.0f), Pt(300, 1)});
    Select(1, 2);
    EXPECT_EQ(HvEnvelopeSet_MoveSelectedPoints(&set_, e, 0, 1.5f, 1.0f, 0), 1);
    EXPECT_EQ(Values(e), (std::vector<float>{1, 1.0f, 2.0f, 1})) << "factor 2.5 limited to 2";
    EXPECT_EQ(HvEnvelopeSet_MoveSelectedPoints(&set_, e, 0, 1.0f, 0.0f, 0), 0) << "reference 0";
    EXPECT_EQ(HvEnvelopeSet_MoveSelectedPoints(&set_, e, 0, -2.0f, 1.0f, 0), 0) << "factor not above 0";
}

TEST_F(EnvelopeEdit, MovesKeepTimesInsideTheSetAndDeleteOverrunPoints) {
    tHVENVELOPE* e = Make(HVENV_PAN, -1, 1, 0, {Pt(0, 0), Pt(100, 0), Pt(200, 0.5f), Pt(300, 0), Pt(400, 0)});
    Select(2, 1);
    EXPECT_EQ(HvEnvelopeSet_MoveSelectedPoints(&set_, e, 100, 0.25f, 0, 0), 1);
    EXPECT_EQ(Times(e), (std::vector<int64_t>{0, 100, 300, 400})) << "equal time counts as overrun";
    EXPECT_FLOAT_EQ(HvEnvelope_Points(e)[2].value, 0.75f);
    EXPECT_EQ(HvEnvelopeSet_MoveSelectedPoints(&set_, e, -250, 0, 0, 0), 1);
    EXPECT_EQ(Times(e), (std::vector<int64_t>{0, 50, 400}));
    EXPECT_EQ(set_.selectionStart, 1);
    EXPECT_EQ(HvEnvelopeSet_MoveSelectedPoints(&set_, e, -1000, 0, 0, 0), 1);
    EXPECT_EQ(HvEnvelope_Points(e)[1].time, 1) << "not before time 1";
    Select(0, 2);
    EXPECT_EQ(HvEnvelopeSet_MoveSelectedPoints(&set_, e, 500, 0, 0, 0), 0) << "the first point never moves";
    EXPECT_EQ(HvEnvelopeSet_MoveSelectedPoints(&set_, e, 500, 0.1f, 0, 0), 1);
    EXPECT_EQ(HvEnvelope_Points(e)[0].time, 0);
}

TEST_F(EnvelopeEdit, PasteReplacesTheCoveredRangeAndRoundsIntegers) {
    tHVENVELOPE* e = Make(HVENV_VOLUME, 0, 5, 1, {Pt(0, 1), Pt(100, 1), Pt(150, 1), Pt(400, 1)});
    e->paramDataType = 0;
    const tHVENVELOPE_PT block[2] = {Pt(0, 2.5f), Pt(100, 3.2f)};
    ASSERT_EQ(HvEnvelope_PastePoints(e, 100, block, 2, 1), S_OK);
    EXPECT_EQ(Times(e), (std::vector<int64_t>{0, 100, 200, 400}));
    EXPECT_EQ(Values(e), (std::vector<float>{1, 3, 3, 1}));
    EXPECT_TRUE(HvEnvelope_Points(e)[1].flags & HVENVPT_F_PINNED);
    EXPECT_EQ(HvEnvelope_PastePoints(e, 0, block, 0, 0), 1);
}

TEST_F(EnvelopeEdit, ThinningADiscreteEnvelopeKeepsTheChanges) {
    tHVENVELOPE* e = Make(HVENV_MUTE, 0, 1, 1,
                          {Pt(0, 0, 0), Pt(10, 0, 0), Pt(20, 1, 0), Pt(30, 1, 0), Pt(40, 1, 0), Pt(50, 0, 0)});
    EXPECT_EQ(HvEnvelopeSet_ThinPoints(&set_, e, 0, 6, 1000000), 1);
    EXPECT_EQ(Times(e), (std::vector<int64_t>{0, 20, 50}));
    for (int i = 0; i < HvEnvelope_PointCount(e); ++i) EXPECT_EQ(HvEnvelope_Points(e)[i].flags, 0u);
}

TEST_F(EnvelopeEdit, ThinningKeepsTurnsAndEnds) {
    tHVENVELOPE* e = Make(HVENV_PAN, -1, 1, 0,
                          {Pt(0, 0), Pt(10, 0.1f), Pt(20, 0.2f), Pt(30, 0.3f), Pt(40, 0.2f), Pt(50, 0.1f)});
    EXPECT_EQ(HvEnvelopeSet_ThinPoints(&set_, e, 0, 6, 1000000), 1);
    EXPECT_EQ(Times(e), (std::vector<int64_t>{0, 30, 50}));
    EXPECT_EQ(HvEnvelope_Points(e)[0].curve, kHvCurveSmooth);
}

TEST_F(EnvelopeEdit, PointCommandsChangeOnlyWhatDiffers) {
    tHVENVELOPE* e = Make(HVENV_VELOCITY, -1, 3, 1, {Pt(0, 1), Pt(100, 1)});
    const POINT at{0, 0};
    EXPECT_EQ(HvEnvelopeSet_DoPointCommand(&set_, HVENVCMD_SHARP, e, 1, at, 0), 1);
    EXPECT_EQ(HvEnvelopeSet_DoPointCommand(&set_, HVENVCMD_SHARP, e, 1, at, 0), 0);
    EXPECT_EQ(HvEnvelopeSet_DoPointCommand(&set_, HVENVCMD_HIGH1, e, 1, at, 0), 1);
    EXPECT_EQ(HvEnvelope_Points(e)[1].value, 2.0f);
    EXPECT_EQ(HvEnvelopeSet_DoPointCommand(&set_, HVENVCMD_HIGH2, e, 1, at, 0), 0);
    EXPECT_EQ(HvEnvelopeSet_DoPointCommand(&set_, HVENVCMD_MINIMUM, e, 1, at, 0), 1);
    EXPECT_EQ(HvEnvelope_Points(e)[1].value, -1.0f);
    EXPECT_EQ(HvEnvelopeSet_DoPointCommand(&set_, HVENVCMD_FLIP, e, 1, at, 0), 1);
    EXPECT_EQ(HvEnvelope_Points(e)[1].value, 3.0f);
    float v = 0;
    EXPECT_EQ(HvEnvelope_GetVelocityPreset(e, -1, &v, nullptr, 0), 1);
    EXPECT_EQ(v, 0.5f);
    EXPECT_EQ(HvEnvelope_GetVelocityPreset(e, 2, &v, nullptr, 0), 0);
}

TEST_F(EnvelopeEdit, ValuesAsTextAndBack) {
    tHVENVELOPE* vol = Make(HVENV_VOLUME, 0, 2, 1, {Pt(0, 1)});
    wchar_t text[64];
    HvEnvelope_FormatValue(vol, 2.0, text, 64);
    EXPECT_STREQ(text, L"6.0 dB");
    HvEnvelope_FormatValue(vol, 0.0, text, 64);
    EXPECT_STREQ(text, L"-Inf dB");
    float v = 0;
    ASSERT_TRUE(HvEnvelope_ParseValue(vol, L"-6.0", &v));
    EXPECT_NEAR(v, 0.501187, 1e-5);
    ASSERT_TRUE(HvEnvelope_ParseValue(vol, L"0.04", &v));
    EXPECT_EQ(v, 1.0f) << "rounds to 0 tenths";
    ASSERT_TRUE(HvEnvelope_ParseValue(vol, L"-60", &v));
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(HvEnvelope_ParseValue(vol, L"loud", &v));
    tHVENVELOPE* pan = Make(HVENV_PAN, -1, 1, 0, {Pt(0, 0)});
    HvEnvelope_FormatValue(pan, -0.5, text, 64);
    EXPECT_STREQ(text, L"-50.0 %");
    ASSERT_TRUE(HvEnvelope_ParseValue(pan, L"250", &v));
    EXPECT_EQ(v, 1.0f) << "clamped";
}

} // namespace envelope_edit_test
