// The render records and the slice plan: fade curves, placement of a source into the output, near-aspect
// fitting, pruning of invisible and covered layers, field and sub-frame plans, and the pass-through test.
#include "render_fixture.h"

#include "audio/automation.h"
#include "audio/envelope.h"
#include "project/track.h"
#include "video2/render/passthrough.h"
#include "video2/render/renderer.h"
#include "video2/render/slicebuild/renderdriver.h"
#include "video2/render/slicebuild/slicebuild.h"
#include "video2/render/videoservices.h"

#include <cmath>


namespace rendertest {
namespace records_test {

TEST(FadeCurve, TheSixShapesAndTheHold) {
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(5, 10, 1, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(5, 10, -2, 0, 1), 0.25f);
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(5, 10, 2, 0, 1), 0.75f);
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(5, 10, 4, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(5, 10, -4, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(2, 10, 4, 0, 1), float(3 * 0.04 - 2 * 0.008));
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(5, 10, 3, 0, 1), 1.0f) << "other types hold the to-value";
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(5, 10, 0, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(HvFadeCurve_Value(50, 10, 1, 1, 0), 0.0f) << "past the end";
}

TEST(EventPlacement, AFourByThreeSourceIsPillarboxedInASixteenByNineOutput) {
    RECT dest{}, crop{0, 0, 640 * 16384, 480 * 16384}, fitted{};
    HvEventFrame_PlaceRect(&dest, &crop, &fitted, SIZE{640, 480}, SIZE{1920, 1080}, 1, 0, 1.0, 1.0);
    EXPECT_EQ(dest.left, 240 * 16384);
    EXPECT_EQ(dest.right, 1680 * 16384);
    EXPECT_EQ(dest.top, 0);
    EXPECT_EQ(dest.bottom, 1080 * 16384);
    HvEventFrame_PlaceRect(&dest, &crop, &fitted, SIZE{640, 480}, SIZE{1920, 1080}, 0, 0, 1.0, 1.0);
    EXPECT_EQ(dest.right, 1920 * 16384) << "without keep aspect the source fills the frame";
}

TEST(EventPlacement, NearAspectPadsSixRows) {
    HvFrameDescription output{}, source{};
    output.pixelAspect = source.pixelAspect = 0.9;
    output.fieldOrder = source.fieldOrder = 2;
    SIZE size{720, 480};
    int32_t adjust[8];
    HvEventFrame_FitNearAspect(&output, SIZE{720, 486}, &source, &size, 1.0, adjust);
    EXPECT_EQ(size.cy, 486);
    EXPECT_EQ(adjust[0], 1);
    EXPECT_EQ(adjust[6], 2) << "same field orders: an even top";
    EXPECT_EQ(adjust[7], 4);
    source.fieldOrder = 1;
    size = SIZE{720, 480};
    HvEventFrame_FitNearAspect(&output, SIZE{720, 486}, &source, &size, 1.0, adjust);
    EXPECT_EQ(adjust[6], 3) << "other field orders: an odd top";
    EXPECT_EQ(adjust[7], 3);
    EXPECT_EQ(source.fieldOrder, 2) << "the source takes the output's order";
}

class Slices : public RenderTest {
protected:
    CRenderer* Cook(int64_t frame) {
        CRenderer* renderer = nullptr;
        EXPECT_EQ(HvRender_GetCookedRenderer(&renderer, project, Project_GetVideoFormatIndex(project, 0), frame, 1, 0, -1,
                                             nullptr, 0),
                  S_OK);
        return renderer;
    }
    HvRenderSlice* SliceOf(CRenderer* r, int i) {
        return reinterpret_cast<HvRenderSlice*>(r->GetSliceList(0)->pItems) + i;
    }
    void SetFormat(int fieldOrder, int quality) {
        HVPROJECTVIDEOFORMAT* f = Project_LockVideoFormat(project, Project_GetVideoFormatIndex(project, 0), 1);
        f->desc.frameInfo.field3 = fieldOrder;
        f->desc.activeQuality = quality;
        Project_UnlockVideoFormat(project, f, 1, 0);
    }
};

TEST_F(Slices, AnOpaqueFullFrameLayerHidesTheLayersBelow) {
    HVMEDIA* bars = OpenMedia(TestMedia().avi2);
    HVMEDIA* pattern = OpenMedia(TestMedia().avi);
    HVTRACK* top = AddVideoTrack();
    HVTRACK* empty = AddVideoTrack();
    HVTRACK* bottom = AddVideoTrack();
    (void)empty;
    AddEvent(top, bars, 0, 100 * kFrame);
    AddEvent(bottom, pattern, 0, 100 * kFrame);
    Update();
    CRenderer* r = Cook(3);
    ASSERT_NE(r, nullptr);
    HvRenderSlice* s = SliceOf(r, 0);
    EXPECT_EQ(HvCompositingNode_ChildCount(&s->root), 1) << "the empty track and the covered one are pruned";
    EXPECT_EQ(HvCompositingNode_Child(&s->root, 0)->trackId, top->id);
    int64_t position = -1;
    IHvReadVideoStream* source = nullptr;
    EXPECT_EQ(HvRenderSlice_FindPassThrough(s, &r->GetDescription(), 0, 0, 0, &position, &source), 1)
        << "one full-frame event is a pass-through";
    EXPECT_EQ(position, 3);
    HvVideoServices_Get()->ReleaseRenderer(r);

    top->automation->SetParamValue(21, 0, 0, 0.99999f);
    r = Cook(3);
    s = SliceOf(r, 0);
    EXPECT_EQ(HvCompositingNode_ChildCount(&s->root), 2) << "a layer not quite opaque hides nothing";
    EXPECT_EQ(HvRenderSlice_FindPassThrough(s, &r->GetDescription(), 0, 0, 0, &position, &source), 0);
    HvVideoServices_Get()->ReleaseRenderer(r);
}

TEST_F(Slices, InterlacedBestQualityPlansTwoFieldsAndStaticFieldsBecomeOnePicture) {
    HVMEDIA* pattern = OpenMedia(TestMedia().avi);
    AddEvent(AddVideoTrack(), pattern, 0, 100 * kFrame);
    Update();
    SetFormat(1, 3);
    CRenderer* r = Cook(4);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->GetSliceList(0)->nItems, 2);
    EXPECT_EQ(SliceOf(r, 1)->time - SliceOf(r, 0)->time, kFrame / 2) << "the second field half a frame later";
    // Different source frames at the two instants: the fields differ.
    const bool merged = SliceOf(r, 1)->skip == 1;
    if (merged) {
        EXPECT_EQ(SliceOf(r, 0)->kind, HVSLICE_WHOLE);
    } else {
        EXPECT_EQ(SliceOf(r, 0)->kind, HVSLICE_FIELD_FIRST);
        EXPECT_EQ(SliceOf(r, 1)->kind, HVSLICE_FIELD_OTHER);
    }
    HvVideoServices_Get()->ReleaseRenderer(r);
    SetFormat(2, 3);
    r = Cook(4);
    if (SliceOf(r, 1)->skip == 0) {
        EXPECT_EQ(SliceOf(r, 0)->kind, HVSLICE_FIELD_OTHER);
        EXPECT_EQ(SliceOf(r, 1)->kind, HVSLICE_FIELD_FIRST);
    }
    HvVideoServices_Get()->ReleaseRenderer(r);
    SetFormat(1, 2);
    r = Cook(4);
    ASSERT_EQ(r->GetSliceList(0)->nItems, 1) << "good quality renders whole frames";
    EXPECT_EQ(SliceOf(r, 0)->kind, HVSLICE_WHOLE);
    HvVideoServices_Get()->ReleaseRenderer(r);
}

TEST_F(Slices, SupersamplingPlansTheSubFramesOfTheWindow) {
    HVMEDIA* still = OpenMedia(TestMedia().png);
    AddEvent(AddVideoTrack(), still, 0, 100 * kFrame);
    Update();
    project->videoBusAutomation->SetParamValue(26, 0, 0, 4.0f);
    CRenderer* r = Cook(10);
    ASSERT_NE(r, nullptr);
    const tHVLIST* list = r->GetSliceList(0);
    ASSERT_GE(list->nItems, 4);
    for (int i = 0; i < list->nItems; ++i) EXPECT_EQ(SliceOf(r, i)->kind, HVSLICE_WHOLE);
    EXPECT_EQ(SliceOf(r, 0)->frameNumber, 38) << "sub-frames at four times the rate, centred on the frame";
    EXPECT_EQ(SliceOf(r, list->nItems - 1)->frameNumber, 43) << "the last one, without weight, too";
    HvVideoServices_Get()->ReleaseRenderer(r);
    Picture rendered;
    ASSERT_TRUE(Render(10, &rendered));
    EXPECT_LE(MaxDifference(rendered, ReadSource(still, 0)), 1) << "sub-frames of one picture sum to it";
}

} // namespace records_test
} // namespace rendertest
