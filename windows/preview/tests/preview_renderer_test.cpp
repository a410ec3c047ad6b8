// The preview renderer over a frame source of the test's own: what its thread asks the source for, in which
// order, and how commands coalesce, hold and resume, and how playback follows the clock.
#include "windows/preview/previewrenderer.h"
#include "windows/preview/previewsource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace preview_renderer_test {

// A frame source that records the frame indexes asked for; it can be made to wait inside a request.
struct Source {
    std::mutex lock;
    std::vector<int64_t> frames;
    HANDLE entered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE proceed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ~Source() {
        CloseHandle(entered);
        CloseHandle(proceed);
    }
    std::vector<int64_t> Frames() {
        std::lock_guard<std::mutex> g(lock);
        return frames;
    }
};

HRESULT SourceRender(void* data, int64_t frame, int32_t, CImageBuffer** out, int32_t* load) {
    auto* source = static_cast<Source*>(data);
    *out = nullptr;
    if (load) *load = 0;
    SetEvent(source->entered);
    WaitForSingleObject(source->proceed, 10000);
    std::lock_guard<std::mutex> g(source->lock);
    source->frames.push_back(frame);
    return S_FALSE; // nothing renders: the renderer shows black
}

// The playback clock: real time from a start the test sets, at the test's own speed.
std::atomic<int64_t> g_clockStart{0};
int64_t ClockNow() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const int64_t start = g_clockStart.load();
    return static_cast<int64_t>(static_cast<double>(now.QuadPart - start) * 10000000.0 / frequency.QuadPart);
}

class PreviewRenderer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(HvAXFunc_GetVideoPreviewClass2(&renderer), S_OK);
        format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        format.bmiHeader.biWidth = 16;
        format.bmiHeader.biHeight = 9;
        format.bmiHeader.biBitCount = 32;
        context = HvPreviewContext{&source, 0};
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        g_clockStart = now.QuadPart;
    }
    void TearDown() override {
        if (renderer) renderer->Release();
    }
    HRESULT Start() {
        IHvPreviewClock* clock = PreviewClock_Create(ClockNow);
        tHVPREVIEWINIT init{};
        init.format = &format;
        init.frameRate = 25.0;
        init.render = SourceRender;
        init.context = &context;
        init.projectClock = clock;
        const HRESULT hr = renderer->Start(nullptr, &init, nullptr);
        clock->Release();
        return hr;
    }

    IHvAXVideoPreview* renderer = nullptr;
    BITMAPINFO format{};
    Source source;
    HvPreviewContext context{};
};

TEST(PreviewTiming, FrameIndexesTimesAndDurations) {
    struct Case {
        double rate;
        int64_t time, index, frameTime, duration;
    };
    // Time of frame 1 at the rate, and the frame a time falls in (a hair before a boundary still counts as it).
    const Case cases[] = {
        {25.0, 400000, 1, 400000, 400001},
        {25.0, 399000, 0, 400000, 400001},
        {25.0, 399999, 1, 400000, 400001},
        {29.97, 333667, 1, 333667, 333668},
        {30.0, 333300, 0, 333333, 333334},
        {30.0, 333333, 1, 333333, 333334},
        {60.0, 0, 0, 166666, 166667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.time);
        EXPECT_EQ(HvPreview_FrameIndex(c.time, c.rate), c.index);
        EXPECT_EQ(HvPreview_FrameTime(1, c.rate), c.frameTime);
        EXPECT_EQ(HvPreview_FrameDuration(c.rate), c.duration);
    }
}

TEST_F(PreviewRenderer, AnswersOnlyItsOwnInterfaceAndNeedsStartForThreadWork) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(renderer->QueryInterface(IID_IUnknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(renderer->QueryInterface(IID_IHvAXVideoPreview, &out), S_OK);
    EXPECT_EQ(out, renderer);
    renderer->Release();
    EXPECT_EQ(renderer->ShowFrameAt(0), E_FAIL);
    EXPECT_EQ(renderer->Halt(), E_FAIL);
    EXPECT_EQ(renderer->Hold(), E_FAIL);
    EXPECT_EQ(renderer->Resume(), E_FAIL);
    EXPECT_EQ(renderer->SetPosition(0), E_FAIL);
    double rates[2];
    EXPECT_EQ(renderer->GetFrameRates(nullptr), E_POINTER);
    ASSERT_EQ(Start(), S_OK);
    EXPECT_EQ(Start(), E_INVALIDARG) << "started twice";
    ASSERT_EQ(renderer->GetFrameRates(rates), S_OK);
    EXPECT_EQ(rates[0], 25.0);
    EXPECT_EQ(rates[1], 25.0);
    EXPECT_EQ(renderer->SetOverlay(8, 1, nullptr, 0), E_NOTIMPL);
}

TEST_F(PreviewRenderer, QueuedShowFrameRequestsCoalesceToTheNewest) {
    ASSERT_EQ(Start(), S_OK);
    const LONG before = PreviewFramesPending;
    ResetEvent(source.proceed);
    ASSERT_EQ(renderer->ShowFrameAt(0), S_OK);
    ASSERT_EQ(WaitForSingleObject(source.entered, 10000), WAIT_OBJECT_0);
    // While frame 0 is fetched, three more requests come: only the last stays queued, counted once.
    renderer->ShowFrameAt(2 * 400000);
    renderer->ShowFrameAt(5 * 400000);
    renderer->ShowFrameAt(7 * 400000);
    EXPECT_EQ(PreviewFramesPending - before, 2);
    SetEvent(source.proceed);
    EXPECT_EQ(renderer->Halt(), S_OK); // returns once everything queued before it is done
    EXPECT_EQ(source.Frames(), (std::vector<int64_t>{0, 7}));
    EXPECT_EQ(PreviewFramesPending, before);
    int64_t position = 0;
    renderer->GetPosition(&position);
    EXPECT_EQ(position, 7 * 400000);
    HvPreviewStats stats{};
    ASSERT_EQ(HvPreview_GetStats(renderer, &stats), S_OK);
    EXPECT_EQ(stats.presented, 2);
    EXPECT_EQ(stats.lastTime, 7 * 400000);
}

TEST_F(PreviewRenderer, HeldRendererKeepsOnlyTheLastRequestForResume) {
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(renderer->Hold(), S_OK);
    EXPECT_EQ(renderer->Halt(), S_FALSE) << "a halt while held returns at once";
    renderer->Play();
    renderer->ShowFrameAt(3 * 400000);
    EXPECT_TRUE(source.Frames().empty()) << "nothing is shown while held";
    ASSERT_EQ(renderer->Resume(), S_OK);
    EXPECT_EQ(renderer->Halt(), S_OK);
    EXPECT_EQ(source.Frames(), (std::vector<int64_t>{3})) << "the show request survives, the play does not";
}

TEST_F(PreviewRenderer, HoldDuringPlaybackResumesPlayback) {
    ASSERT_EQ(Start(), S_OK);
    renderer->Play();
    for (int i = 0; i < 400 && source.Frames().size() < 2; ++i) Sleep(10);
    ASSERT_GE(source.Frames().size(), 2u) << "playback presents frames";
    ASSERT_EQ(renderer->Hold(), S_OK);
    const size_t held = source.Frames().size();
    ASSERT_EQ(renderer->Resume(), S_OK);
    for (int i = 0; i < 400 && source.Frames().size() < held + 2; ++i) Sleep(10);
    EXPECT_GE(source.Frames().size(), held + 2) << "playback went on after the resume";
    EXPECT_EQ(renderer->Stop(), S_OK);
}

TEST_F(PreviewRenderer, PlaybackFollowsTheClockInOrderAndCountsDroppedFrames) {
    ASSERT_EQ(Start(), S_OK);
    renderer->Play();
    for (int i = 0; i < 600 && source.Frames().size() < 6; ++i) Sleep(10);
    ASSERT_EQ(renderer->Stop(), S_OK);
    const std::vector<int64_t> frames = source.Frames();
    ASSERT_GE(frames.size(), 6u);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i], frames[i - 1]) << "frames go forward";
    HvPreviewStats stats{};
    HvPreview_GetStats(renderer, &stats);
    EXPECT_EQ(stats.presented, static_cast<int64_t>(frames.size()));
    // Every frame between the first and the last was either drawn or counted as dropped.
    EXPECT_EQ(stats.presented + stats.dropped, frames.back() - frames.front() + 1);
    // The clock says where playback is: the last frame is the clock's frame at the time it was drawn.
    EXPECT_LE(HvPreview_FrameTime(frames.back(), 25.0), ClockNow());
    // After Stop nothing more is fetched.
    const size_t stopped = frames.size();
    EXPECT_EQ(renderer->Halt(), S_OK);
    EXPECT_EQ(source.Frames().size(), stopped);
}

TEST_F(PreviewRenderer, ReleaseOfAHeldRendererEndsItsThread) {
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(renderer->Hold(), S_OK);
    renderer->Release();
    renderer = nullptr; // the destructor waited for the thread: reaching here is the check
    SUCCEED();
}

} // namespace preview_renderer_test
