// Frames of a project rendered through the frame render driver, compared with frames composed by hand from the
// same media files read through their readers: tracks composited with their modes and opacities, events with
// their fades and crossfades, at the project's size and pixel format.
#include "render_fixture.h"

#include "audio/automation.h"
#include "project/track.h"
#include "video2/render/slicebuild/renderdriver.h"


namespace rendertest {
namespace render_project_test {

void ExpectClose(const Picture& rendered, const Picture& expected, int tolerance, const char* what) {
    int x = 0, y = 0;
    const int worst = MaxDifference(rendered, expected, &x, &y);
    EXPECT_LE(worst, tolerance) << what << ": pixel (" << x << ", " << y << ") differs by " << worst;
}

class RenderProject : public RenderTest {};

TEST_F(RenderProject, OneEventFillsTheFrameWithItsSourceFrame) {
    const MediaFiles& files = TestMedia();
    HVMEDIA* avi = OpenMedia(files.avi);
    ASSERT_NE(avi, nullptr);
    AddEvent(AddVideoTrack(), avi, 0, 4 * 10000000LL);
    Update();
    for (int64_t frame : {0, 7, 42}) {
        Picture rendered;
        ASSERT_TRUE(Render(frame, &rendered));
        ASSERT_EQ(rendered.width, kWidth);
        ASSERT_EQ(rendered.height, kHeight);
        ExpectClose(rendered, ReadSource(avi, frame), 0, "one event");
    }
}

TEST_F(RenderProject, FourTracksCompositeWithTheirModesAndOpacities) {
    const MediaFiles& files = TestMedia();
    HVMEDIA* png = OpenMedia(files.png);
    HVMEDIA* mp4 = OpenMedia(files.mp4);
    HVMEDIA* bars = OpenMedia(files.avi2);
    HVMEDIA* pattern = OpenMedia(files.avi);
    ASSERT_TRUE(png && mp4 && bars && pattern);
    const int64_t length = 4 * 10000000LL;
    HVTRACK* top = AddVideoTrack();
    HVTRACK* second = AddVideoTrack();
    HVTRACK* third = AddVideoTrack();
    HVTRACK* bottom = AddVideoTrack();
    AddEvent(top, png, 0, length);
    AddEvent(second, mp4, 0, length);
    AddEvent(third, bars, 0, length);
    AddEvent(bottom, pattern, 0, length);
    top->automation->SetParamValue(21, 0, 0, 0.75f);
    second->typePart.compositor.mode = 3; // multiply
    third->typePart.compositor.mode = 1;  // add
    third->automation->SetParamValue(21, 0, 0, 0.5f);
    Update();
    const int64_t frame = 12;
    Picture rendered;
    ASSERT_TRUE(Render(frame, &rendered));

    Picture expected = ReadSource(pattern, frame);
    Picture layer = ReadSource(bars, frame);
    RefScale(&layer, 0.5);
    RefAdd(&expected, layer);
    RefMultiply(&expected, ReadSource(mp4, frame));
    layer = ReadSource(png, 0);
    RefScale(&layer, 0.75);
    RefOver(&expected, layer);
    ExpectClose(rendered, expected, 1, "four layers");
}

TEST_F(RenderProject, AnEventFadesInOverTheTrackBelow) {
    const MediaFiles& files = TestMedia();
    HVMEDIA* bars = OpenMedia(files.avi2);
    HVMEDIA* pattern = OpenMedia(files.avi);
    ASSERT_TRUE(bars && pattern);
    HVTRACK* top = AddVideoTrack();
    HVTRACK* bottom = AddVideoTrack();
    HVEVENT* fading = AddEvent(top, bars, 0, 4 * 10000000LL);
    AddEvent(bottom, pattern, 0, 4 * 10000000LL);
    fading->fades.fadeInLength = 20 * kFrame;
    fading->fades.fadeInCurve = 1;
    Update();
    for (int64_t frame : {5, 10, 15}) {
        Picture rendered;
        ASSERT_TRUE(Render(frame, &rendered));
        Picture expected = ReadSource(pattern, frame);
        Picture layer = ReadSource(bars, frame);
        RefFade(&layer, double(frame) / 20.0);
        RefOver(&expected, layer);
        ExpectClose(rendered, expected, 1, "fade in");
    }
}

TEST_F(RenderProject, OverlappingEventsCrossfade) {
    const MediaFiles& files = TestMedia();
    HVMEDIA* bars = OpenMedia(files.avi2);
    HVMEDIA* pattern = OpenMedia(files.avi);
    ASSERT_TRUE(bars && pattern);
    HVTRACK* track = AddVideoTrack();
    AddEvent(track, pattern, 0, 60 * kFrame);
    HVEVENT* incoming = AddEvent(track, bars, 40 * kFrame, 60 * kFrame);
    incoming->fades.fadeInCurve = 1;
    incoming->fades.crossInCurve = 1;
    Update();
    ASSERT_EQ(incoming->fades.fadeInLength, 20 * kFrame) << "the overlap became a crossfade";
    const int64_t frame = 45;
    Picture rendered;
    ASSERT_TRUE(Render(frame, &rendered));
    const double in = 5.0 / 20.0;
    Picture expected = ReadSource(bars, frame - 40);
    RefCrossFade(&expected, in, ReadSource(pattern, frame), 1.0 - in);
    ExpectClose(rendered, expected, 1, "crossfade");
}

TEST_F(RenderProject, AMutedTrackAndAProjectWithoutVideoRenderNothing) {
    const MediaFiles& files = TestMedia();
    HVMEDIA* pattern = OpenMedia(files.avi);
    ASSERT_NE(pattern, nullptr);
    const HvRenderOutput output{project, Project_GetVideoFormatIndex(project, 0)};
    float failure[4] = {1, 1, 1, 1};
    EXPECT_EQ(HvRender_RenderFrame(0, &output, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, failure, nullptr,
                                   0, nullptr, 1, 0, -1, nullptr, 0, 1, 0, 0, 0, nullptr),
              1)
        << "no video track: nothing to render";
    EXPECT_EQ(failure[3], 0.0f) << "nothing to render is no failure";
    HVTRACK* track = AddVideoTrack();
    AddEvent(track, pattern, 0, 4 * 10000000LL);
    track->flags |= HVTRACK_F_MUTE;
    Update();
    Picture rendered;
    ASSERT_TRUE(Render(3, &rendered));
    Picture clear = rendered;
    std::fill(clear.px.begin(), clear.px.end(), 0);
    ExpectClose(rendered, clear, 0, "muted track: transparent black");
}

} // namespace render_project_test
} // namespace rendertest
