#include "fixture.h"

#include "dialogs/prefs/prefs.h"
#include "project/videoformat.h"
#include "video2/render/imagepool/reservation.h"

#include <atomic>
#include <cstring>
#include <thread>

using namespace modeltest;

namespace {

class VideoFormats : public ProjectTest {
protected:
    HVVIDEOFORMATDESC& Desc(int index = 0) { return Project_LockVideoFormat(project, index, 2)->desc; }
    void Done(int index = 0) { Project_UnlockVideoFormatAt(project, index, 2, 0); }
    void SetGeometry(int width, int height, int rotation) {
        SIZE size{width, height};
        Project_SetVideoFormat(project, 0, 0, nullptr, &size, &rotation, nullptr, nullptr, 0, nullptr,
                               nullptr);
    }
};

TEST_F(VideoFormats, ABadIndexFindsNoRecordAndChangesNothing) {
    EXPECT_EQ(Project_LockVideoFormat(project, 5, 1), nullptr);
    EXPECT_EQ(Project_LockVideoFormat(project, -1, 0), nullptr);
    Project_UnlockVideoFormatAt(project, 5, 1, 1);
    Project_UnlockVideoFormat(project, nullptr, 1, 1);
    EXPECT_EQ(Project_IsVideoBusMuted(project, 3), 0);
    EXPECT_EQ(Project_SetVideoBusMuted(project, 3, 1), 0);
    EXPECT_EQ(Project_GetFrameRate(project, 3), 0);
    float color[4] = {1, 2, 3, 4};
    Project_SetVideoFormatColor(project, 3, 5, color);
    EXPECT_EQ(Project_GetVideoFormatValue(project, 9, 1), 0);
}

TEST_F(VideoFormats, NewRecordsCarryThePreferenceDefaults) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    HVVIDEOFORMATDESC& d = Desc();
    EXPECT_EQ(d.width, prefs->defVidRenderWidth);
    EXPECT_EQ(d.height, prefs->defVidRenderHeight);
    EXPECT_EQ(d.frameInfo.size, 64);
    EXPECT_EQ(d.frameInfo.field1, -1);
    EXPECT_EQ(d.reduceX, 1);
    EXPECT_EQ(d.frameRateDivisor, 1);
    EXPECT_EQ(d.activeQuality, d.qualityA);
    EXPECT_EQ(d.ocioDisplay, -1);
    Done();
    float error[4];
    Project_GetVideoFormatColor(project, 0, 5, error);
    const float red[4] = {prefs->defVidErrBlue, prefs->defVidErrGreen, prefs->defVidErrRed, prefs->defVidErrAlpha};
    EXPECT_EQ(std::memcmp(error, red, sizeof(error)), 0);
    EXPECT_EQ(red[2], 1.0f) << "the error colour of new formats is opaque red";
    EXPECT_EQ(Project_GetVideoFormatIndex(project, 0), 0);
    HVPROJECTVIDEOFORMAT* f = Project_LockVideoFormat(project, 0, 0);
    EXPECT_EQ(f->reservationActive, 1);
    EXPECT_EQ(f->reservedWidth, prefs->defVidRenderWidth);
    Project_UnlockVideoFormat(project, f, 0, 0);
}

struct DeriveCase {
    int width, height;
    int reduced, qualityB, reduceX, reduceY;
    int derivedWidth, derivedHeight;
};

TEST_F(VideoFormats, DerivedSizeFollowsReducedSizeMode) {
    const DeriveCase cases[] = {
        {1920, 1080, 0, 1, 2, 2, 1920, 1080}, // reduced size off: full size whatever the rest says
        {1920, 1080, 1, 1, 2, 2, 480, 270},   // quality 1 doubles the divisor
        {1920, 1080, 1, 2, 2, 1, 960, 1080},
        {1, 1, 1, 1, 4, 4, 1, 1}, // never below one pixel
    };
    for (const DeriveCase& c : cases) {
        SetGeometry(c.width, c.height, 0);
        POINT pair{c.reduceX, c.reduceY};
        Project_SetVideoFormatMisc(project, 0, &pair, c.qualityB, c.reduced);
        SIZE derived;
        int quality;
        Project_GetVideoFormatInfo(project, 0, &derived, nullptr, nullptr, nullptr, &quality);
        EXPECT_EQ(derived.cx, c.derivedWidth) << c.width << " reduced " << c.reduced;
        EXPECT_EQ(derived.cy, c.derivedHeight);
        EXPECT_EQ(quality, c.reduced ? c.qualityB : Desc().qualityA);
        Done();
    }
}

TEST_F(VideoFormats, NestedWriteHoldsRecomputeOnceAtTheOutermostRelease) {
    project->ownDirtyWord = 0;
    HVPROJECTVIDEOFORMAT* outer = Project_LockVideoFormat(project, 0, 1);
    int changes = outer->changeCount;
    HVPROJECTVIDEOFORMAT* inner = Project_LockVideoFormat(project, 0, 1);
    inner->desc.qualityB = 1;
    inner->desc.reducedSize = 1;
    inner->desc.reduceX = 2;
    Project_UnlockVideoFormat(project, inner, 1, 1);
    EXPECT_NE(outer->desc.activeQuality, 1) << "not yet recomputed";
    ClearWords();
    Project_UnlockVideoFormat(project, outer, 1, 1);
    HVPROJECTVIDEOFORMAT* f = Project_LockVideoFormat(project, 0, 0);
    EXPECT_EQ(f->desc.activeQuality, 1);
    EXPECT_EQ(f->desc.derivedWidth, 1920 / 4);
    EXPECT_GE(f->changeCount, changes + 1);
    Project_UnlockVideoFormat(project, f, 0, 0);
    EXPECT_TRUE(ProjectWord() & HVDIRTY_VIDEOQUALITY) << "the quality in force changed";
}

TEST_F(VideoFormats, RotationSwapsTheReservationAndTheDisplayAspect) {
    SetGeometry(1920, 1080, 1);
    EXPECT_EQ(ImageBufferPool_GetReservationCount(1080, 1920, Desc().pixelFormat), 1);
    Done();
    EXPECT_NEAR(Project_GetDisplayAspectRatio(project, 0), 0.5625, 1e-12);
    SIZE size;
    int rotation = -1;
    Project_GetVideoFormat(project, 0, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(size.cx, 1080) << "without the rotation asked for, the displayed geometry";
    Project_GetVideoFormat(project, 0, nullptr, nullptr, &size, &rotation, nullptr, nullptr, nullptr,
                           nullptr);
    EXPECT_EQ(size.cx, 1920);
    EXPECT_EQ(rotation, 1);
    SetGeometry(1920, 1080, 0);
    EXPECT_EQ(ImageBufferPool_GetReservationCount(1080, 1920, Desc().pixelFormat), 0) << "released on change";
    Done();
}

TEST_F(VideoFormats, ActiveIndexIsClampedAndTheSecondKindHasNoRecords) {
    EXPECT_EQ(Project_SetActiveVideoFormat(project, -5, 0), -1);
    EXPECT_EQ(project->activeFormatIndex, -1);
    EXPECT_EQ(Project_SetActiveVideoFormat(project, 3, 1), -1);
    EXPECT_EQ(project->secondFormatIndex, -1);
    EXPECT_EQ(Project_SetActiveVideoFormat(project, 7, 0), 0) << "clamped to the last record";
    EXPECT_EQ(Project_GetVideoFormatCount(project, 1), 0);
}

TEST_F(VideoFormats, FrameRateFallsBackToTheDefaultAndIsStored) {
    Desc().derivedFrameRate = 0;
    Done();
    EXPECT_EQ(Project_GetFrameRate(project, 0), g_AppPrefs.defaultFrameRate);
    EXPECT_EQ(Desc().derivedFrameRate, g_AppPrefs.defaultFrameRate);
    Done();
    Project_SetVideoFormat(project, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, 50.0, nullptr,
                           nullptr);
    EXPECT_EQ(Project_GetFrameRate(project, 0), 50.0);
}

TEST_F(VideoFormats, SettersRaiseTheirBits) {
    project->ownDirtyWord = 0;
    ClearWords();
    Project_SetVideoFormatTriple(project, 0, 3, 2.5, 4);
    EXPECT_TRUE(ProjectWord() & HVDIRTY_VIDEOFORMAT);
    int a, c;
    double b;
    Project_GetVideoFormatTriple(project, 0, &a, &b, &c);
    EXPECT_EQ(a + c, 7);
    EXPECT_EQ(b, 2.5);
    ClearWords();
    Project_SetVideoBusMuted(project, 0, 1);
    EXPECT_EQ(Project_IsVideoBusMuted(project, 0), 1);
    EXPECT_TRUE(ProjectWord() & HVDIRTY_MUTESOLO);
    Project_SetVideoBusSoloed(project, 0, 1);
    EXPECT_EQ(Project_IsVideoBusSoloed(project, 0), 1);
    EXPECT_TRUE(*HvApp_GetUpdateWord(HVUPDATE_FIRST) & 0x10000u);
    float color[4] = {0.1f, 0.2f, 0.3f, 1.0f}, back[4];
    Project_SetVideoFormatColor(project, 0, 3, color);
    Project_GetVideoFormatColor(project, 0, 3, back);
    EXPECT_EQ(std::memcmp(color, back, sizeof(color)), 0);
    Project_SetVideoFormatOption1(project, 0, 11);
    EXPECT_EQ(Project_GetVideoFormatOption1(project, 0), 11);
    EXPECT_EQ(Project_SetVideoFormatValue(project, 0, 3, 1), 1);
    EXPECT_EQ(Project_GetVideoFormatValue(project, 0, 1), 3);
}

// Render threads read the record under its guard while the UI thread changes it under write holds.
TEST_F(VideoFormats, WorkerReadsSeeWholeGeometries) {
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    // Every geometry the reader can see is 2:1 from here on, the project's default one included.
    SetGeometry(200, 100, 0);
    std::thread reader([&] {
        while (!stop) {
            SIZE size;
            Project_GetVideoFormat(project, 0, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
            if (size.cx != 2 * size.cy) ++torn;
        }
    });
    for (int i = 1; i <= 300; ++i) SetGeometry(200 * i, 100 * i, 0);
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
