// The frame render driver's own choices seen from its callers: frame times, rotation of the output, the
// pass-through format nested projects read, and the entries the video preview pulls frames through.
#include "render_fixture.h"

#include "dialogs/prefs/prefs.h"
#include "audio/automation.h"
#include "cratest/ffmpeg.h"
#include "hvcore/hvfiorec.h"
#include "project/track.h"
#include "rizu/hvexceptionreport.h"
#include "video2/render/videoplugin.h"
#include "video2/render/slicebuild/previewsource.h"
#include "video2/render/imagepool/imagebuffer.h"

#include <cstring>
#include <utility>
#include <vector>

namespace rendertest {
namespace driver_test {

TEST(FrameTime, FramesStartAtTheirNanotime) {
    struct Case {
        int64_t frame;
        double rate;
        int64_t time;
    };
    const Case cases[] = {
        {30, 29.97, 10010010},          // floor(30e7 / 29.97 + 0.00001)
        {0, 25.0, 0},
        {25, 25.0, 10000000},
        {1, 30000.0 / 1001.0, 333666},  // 333,666.666... floored
        {-1, 25.0, -400000},            // before the start stays negative through the 51-bit sign extension
    };
    for (const Case& c : cases) EXPECT_EQ(HvRender_FrameTime(c.frame, c.rate), c.time) << c.frame << " @ " << c.rate;
}

// The bypass selection's second source and the preferences it is read from, restored after each case.
class PreviewBypass : public testing::Test {
protected:
    void SetUp() override { saved_ = g_AppPrefs; }
    void TearDown() override { g_AppPrefs = saved_; }
    static void Set(int enabled, float width, float height, int source) {
        tHVAPPPREFS* p = &g_AppPrefs;
        p->enableVideoBypassSelection = enabled;
        p->videoBypassSelectionWidth = width;
        p->videoBypassSelectionHeight = height;
        p->auxilaryVideoSource = source;
    }

private:
    tHVAPPPREFS saved_{};
};

TEST_F(PreviewBypass, TheSecondSourceNeedsTheBypassOnAndASelectionOfBothSides) {
    struct Case {
        int enabled;
        float width, height;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 0.5f, 1.0f, -1}, {1, 0.0f, 1.0f, -1}, {1, 0.5f, 0.0f, -1}, {1, 0.5f, 1.0f, 2}, {1, 1.0f, 0.25f, 2},
    };
    for (const Case& c : cases) {
        Set(c.enabled, c.width, c.height, 2);
        EXPECT_EQ(HvPreviewSource_SecondSource(), c.expected)
            << "bypass " << c.enabled << ", selection " << c.width << " x " << c.height;
    }
}

class Driver : public RenderTest {
protected:
    HvRenderOutput Output() const { return {project, Project_GetVideoFormatIndex(project, 0)}; }
    void SetRotation(int rotation, double pixelAspect) {
        HVFRAMEINFO info{};
        info.size = 64;
        info.field1 = -1;
        info.frameRate = kFps;
        info.pixelAspect = pixelAspect;
        const SIZE size{kWidth, kHeight};
        const int progressive = 0;
        Project_SetVideoFormat(project, Project_GetVideoFormatIndex(project, 0), 28, &info, &size, &rotation,
                               &progressive, nullptr, kFps, nullptr, nullptr);
    }
};

TEST_F(Driver, ARotatedOutputRendersUprightOrTurnedWhenAsked) {
    HVMEDIA* avi = OpenMedia(TestMedia().avi);
    ASSERT_NE(avi, nullptr);
    AddEvent(AddVideoTrack(), avi, 0, 4 * 10000000LL);
    Update();
    SetRotation(1, 2.0);
    const HvRenderOutput output = Output();
    struct Case {
        int32_t rotate;
        int width, height;
        double aspect;
    };
    // A 90-degree output composites upright with the format's pixel aspect (the preview turns it by itself);
    // turned on the way out it stands on its side with the inverted aspect.
    for (const Case& c : {Case{0, kWidth, kHeight, 2.0}, Case{1, kHeight, kWidth, 0.5}}) {
        CImageBuffer* buffer = nullptr;
        double aspect = 0;
        ASSERT_EQ(HvRender_RenderFrame(3, &output, nullptr, nullptr, nullptr, nullptr, &aspect, &buffer, nullptr,
                                       nullptr, 0, nullptr, 1, 0, -1, nullptr, 0, c.rotate, 0, 0, 0, nullptr),
                  S_OK);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetWidth(), c.width) << "rotate " << c.rotate;
        EXPECT_EQ(buffer->GetHeight(), c.height) << "rotate " << c.rotate;
        EXPECT_DOUBLE_EQ(aspect, c.aspect) << "rotate " << c.rotate;
        HvVideo_ReleaseFrameBuffer(buffer);
    }
}

TEST_F(Driver, OneFullFrameSourcePassesThroughWithItsOwnFormat) {
    HVMEDIA* pattern = OpenMedia(TestMedia().avi);
    HVMEDIA* bars = OpenMedia(TestMedia().avi2);
    ASSERT_TRUE(pattern && bars);
    HVGETFRAMEARGS query{};
    HVGETFRAMEINFO info{};
    EXPECT_EQ(HvRender_GetPassThroughFormat(project, 0, &query, &info), E_FAIL) << "no video track";
    HVTRACK* top = AddVideoTrack();
    AddEvent(top, pattern, 0, 4 * 10000000LL);
    Update();
    ASSERT_EQ(HvRender_GetPassThroughFormat(project, 17, &query, &info), S_OK);
    EXPECT_EQ(info.llFrame, 17) << "the output frame index, not the source's position";
    EXPECT_EQ(info.bih.biWidth, kWidth);
    EXPECT_EQ(std::abs(info.bih.biHeight), kHeight);

    // A track added later lies below, hidden by the opaque frame: still one source.
    AddEvent(AddVideoTrack(), bars, 0, 4 * 10000000LL);
    Update();
    info = HVGETFRAMEINFO{};
    EXPECT_EQ(HvRender_GetPassThroughFormat(project, 17, &query, &info), S_OK) << "the covered layer is pruned";
    // Seen through a half-transparent top layer, the frame must be composited.
    top->automation->SetParamValue(21, 0, 0, 0.5f);
    Update();
    EXPECT_EQ(HvRender_GetPassThroughFormat(project, 17, &query, &info), E_FAIL);
    EXPECT_EQ(HvRender_GetPassThroughFormat(project, 17, nullptr, &info), E_POINTER);
}

TEST_F(Driver, ThePreviewGetsTheDriversFrameAndSetsItsWord) {
    HVMEDIA* avi = OpenMedia(TestMedia().avi);
    ASSERT_NE(avi, nullptr);
    AddEvent(AddVideoTrack(), avi, 0, 4 * 10000000LL);
    Update();
    Picture direct;
    ASSERT_TRUE(Render(9, &direct));

    const tHVAPPPREFS saved = g_AppPrefs;
    // The bypass on with an empty selection must not plan a second source.
    g_AppPrefs.enableVideoBypassSelection = 1;
    g_AppPrefs.videoBypassSelectionWidth = 0.0f;
    HvPreviewSourceCallbacks preview{};
    HvPreviewSource_FillCallbacks(&preview);
    const HvRenderOutput output = Output();
    CImageBuffer* buffer = nullptr;
    BITMAPINFOHEADER* header = nullptr;
    void* bits = nullptr;
    LONG stride = 0;
    int32_t attributes[2] = {7, 7};
    int32_t word = 0;
    float failure[4] = {1, 1, 1, 1};
    const HRESULT hr = preview.render(9, &output, &header, &bits, nullptr, &stride, attributes, nullptr, &buffer,
                                      failure, 0, nullptr, 0, &word);
    g_AppPrefs = saved;
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(buffer && header && bits);
    EXPECT_EQ(word, -1);
    EXPECT_EQ(failure[3], 0.0f);
    EXPECT_EQ(header->biWidth, kWidth);
    Picture previewed;
    previewed.width = kWidth;
    previewed.height = kHeight;
    previewed.px.resize(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(previewed.at(0, y), static_cast<const uint8_t*>(bits) + ptrdiff_t(stride) * y, kWidth * 4);
    EXPECT_EQ(MaxDifference(previewed, direct), 0);
    preview.releaseFrame(buffer);
}

TEST_F(Driver, APrefetchedFrameIsNotQueuedAgain) {
    HVMEDIA* avi = OpenMedia(TestMedia().avi);
    ASSERT_NE(avi, nullptr);
    AddEvent(AddVideoTrack(), avi, 0, 4 * 10000000LL);
    Update();
    HvPreviewSourceCallbacks preview{};
    HvPreviewSource_FillCallbacks(&preview);
    const HvRenderOutput output = Output();
    void* busy = &busy;
    EXPECT_EQ(preview.wouldQueue(&output, 60, 0, 0, &busy), 1) << "a slot that holds something";
    void* slot = nullptr;
    const int64_t frame = 61;
    ASSERT_EQ(preview.wouldQueue(&output, frame, 0, 0, &slot), 1) << "nothing queued or cached yet";
    preview.prefetch(&output, frame, 0, 0, &slot);
    // Pending at once, then cached: either way not queued a second time.
    EXPECT_EQ(preview.wouldQueue(&output, frame, 0, 0, &slot), 0);
}

// A copy of a file cut short, as a copy interrupted by a full disk leaves it.
std::wstring TruncatedCopy(const std::wstring& from, const wchar_t* name, double keep) {
    const std::wstring to = cratest::TempFolder(L"render_damaged") + name;
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return std::wstring();
    std::vector<char> bytes(GetFileSize(in, nullptr));
    DWORD got = 0;
    ReadFile(in, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(in);
    HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return std::wstring();
    DWORD put = 0;
    WriteFile(out, bytes.data(), DWORD(got * keep), &put, nullptr);
    CloseHandle(out);
    return to;
}

TEST_F(Driver, ASourceCutShortRendersEveryFrameWithoutCrashing) {
    HVMEDIA* intact = OpenMedia(TestMedia().avi);
    ASSERT_NE(intact, nullptr);
    const Picture first = ReadSource(intact, 0);
    for (const auto& [file, name] : {std::pair{TestMedia().avi, L"cut.avi"}, std::pair{TestMedia().mp4, L"cut.mp4"}}) {
        SCOPED_TRACE(testing::Message() << name);
        const std::wstring cut = TruncatedCopy(file, name, 0.5);
        ASSERT_FALSE(cut.empty());
        // A file the readers refuse whole (an MP4 without its index) says so and renders nothing.
        HVMEDIA* media = nullptr;
        const HRESULT opened = HVMEDIA::Create(cut.c_str(), nullptr, &media, nullptr, 0);
        if (opened == HV_E_MEDIA_OPEN) {
            if (media) HVMEDIA::Release(media);
            continue;
        }
        ASSERT_EQ(opened, S_OK);
        ASSERT_NE(media, nullptr);
        MediaPool_InsertMedia(&project->mediaPool, media);
        HVTRACK* track = AddVideoTrack();
        AddEvent(track, media, 0, 4 * 10000000LL);
        Update();
        const HvRenderOutput output = Output();
        // Frames past the surviving data lose their source, never the render.
        for (int64_t frame : {60, 99}) {
            CImageBuffer* buffer = nullptr;
            float failure[4] = {};
            const HRESULT hr =
                HvRender_RenderFrame(frame, &output, nullptr, nullptr, nullptr, nullptr, nullptr, &buffer, failure,
                                     nullptr, 0, nullptr, 1, 0, -1, nullptr, 0, 1, 0, 0, 0, nullptr);
            if (FAILED(hr)) {
                EXPECT_EQ(failure[3], 1.0f) << "a failed frame comes with the failure colour";
            } else {
                EXPECT_NE(buffer, nullptr) << "frame " << frame;
            }
            HvVideo_ReleaseFrameBuffer(buffer);
        }
        if (file == TestMedia().avi) {
            Picture rendered;
            ASSERT_TRUE(Render(0, &rendered));
            EXPECT_EQ(MaxDifference(rendered, first), 0) << "the surviving frames render as before";
        }
        Project_DeleteTrack(project, track, 0);
        HVMEDIA::Release(media);
    }
}

// An event effect of the test's own that raises a structured exception while it renders, as a faulty
// plug-in would.
class FaultingRender final : public CVideoPluginCookedInfo {
public:
    int RendersView(int, int) override { return 1; }
    HRESULT RenderTransitionCPU(const HvPluginFrame&, const HvPluginFrame&, const HvPluginFrame&,
                                const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderTransitionOpenCL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginFrame&,
                                   const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderTransitionOpenGL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginFrame&,
                                   const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderEffectCPU(const HvPluginFrame&, const HvPluginFrame&, const HvPluginRenderArgs&) override {
        RaiseException(0xE0C0FFEE, 0, 0, nullptr);
        return S_OK;
    }
    HRESULT RenderEffectOpenCL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderEffectOpenGL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    void FeedKey(IHash*) override {}
};

class FaultingEffect final : public CVideoPluginInstance {
public:
    bool IsBypassed() override { return false; }
    bool IsPlacementFirst() override { return true; }
    bool IsPlacementSecond() override { return false; }
    uint32_t GetCapabilities() override { return HVFX_CAP_THREADSAFE; }
    int GetChainKind() override { return 0; }
    bool HasPendingChanges() override { return false; }
    CVideoPluginCookedInfo* Cook(int64_t, int64_t, int64_t, int64_t) override { return new FaultingRender; }
};

FaultingEffect g_faultingEffect;
int g_faultingChain; // the chain the event carries: its address is all the ops look at

const HvVideoFxChainOps kFaultingChainOps = {
    [](void* chain) { return chain == &g_faultingChain ? 1 : 0; },
    [](void* chain, int) -> CVideoPluginInstance* { return chain == &g_faultingChain ? &g_faultingEffect : nullptr; },
    [](const void*) -> CVideoPluginInstance* { return nullptr; },
};

const char* g_reportedRegion = nullptr;
DWORD g_reportedCode = 0;

LONG ResumingReporter(EXCEPTION_POINTERS* exception, const char* region) {
    g_reportedRegion = region;
    g_reportedCode = exception->ExceptionRecord->ExceptionCode;
    return EXCEPTION_CONTINUE_EXECUTION; // a raised exception may resume, so the test goes on
}

TEST_F(Driver, AFaultInAnEffectIsReportedUnderTheRenderRegion) {
    HVMEDIA* avi = OpenMedia(TestMedia().avi);
    ASSERT_NE(avi, nullptr);
    HVEVENT* event = AddEvent(AddVideoTrack(), avi, 0, 4 * 10000000LL);
    ASSERT_NE(event, nullptr);
    event->video.fxChains[0] = &g_faultingChain;
    Update();
    HvVideoFxChain_SetOps(&kFaultingChainOps);
    const PFNHVREPORTEXCEPTION previous = HvFramework_SetExceptionReporter(ResumingReporter);
    g_reportedRegion = nullptr;
    const HvRenderOutput output = Output();
    CImageBuffer* buffer = nullptr;
    const HRESULT hr = HvRender_RenderFrame(2, &output, nullptr, nullptr, nullptr, nullptr, nullptr, &buffer,
                                            nullptr, nullptr, 0, nullptr, 1, 0, -1, nullptr, 0, 1, 0, 0, 0, nullptr);
    HvFramework_SetExceptionReporter(previous);
    HvVideo_ReleaseFrameBuffer(buffer);
    event->video.fxChains[0] = nullptr;
    HvVideoFxChain_SetOps(nullptr);
    EXPECT_EQ(hr, S_OK) << "resumed past the fault, the frame completes";
    ASSERT_NE(g_reportedRegion, nullptr) << "the fault reached the reporter";
    EXPECT_STREQ(g_reportedRegion, "Engine_RenderFromCookedSlices");
    EXPECT_EQ(g_reportedCode, 0xE0C0FFEEu);
}

} // namespace driver_test
} // namespace rendertest
