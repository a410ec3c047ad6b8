// The render job in the test process: files rendered from projects of the test's own hold the frames that the
// frame render driver renders and the samples that the engine mixes for the same project.
#include "render_run.h"

#include "audio/engine/tests/engine_rig.h"
#include "cratest/ffmpeg.h"
#include "hvcore/hvrender.h"
#include "video2/render/slicebuild/tests/render_fixture.h"
#include "windows/render/renderjob.h"
#include "windows/render/renderprogress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace render_job_test {

// Prepares, builds and renders a job on this thread, as the render task does file by file.
HRESULT RenderNow(HVPROJECT* project, const std::wstring& path, const wchar_t* templ, int64_t start = 0,
                  int64_t length = 0) {
    RenderJob job{};
    HRESULT hr = RenderJob_InitFromNames(&job, project, path.c_str(), L"", templ, start, length);
    if (hr == S_OK) {
        RenderJob_SetRange(project, &job);
        hr = RenderJob_BuildFiles(project, &job);
    }
    if (hr == S_OK) hr = job.files ? RenderJob_RenderFile(project, &job, job.files, nullptr) : E_UNEXPECTED;
    RenderJob_Release(&job);
    return hr;
}

class RenderJobVideo : public rendertest::RenderTest {};

TEST_F(RenderJobVideo, AviFramesAreTheFrameRenderersFrames) {
    using namespace rendertest;
    HVMEDIA* pattern = OpenMedia(TestMedia().avi);
    HVMEDIA* bars = OpenMedia(TestMedia().avi2);
    ASSERT_TRUE(pattern && bars);
    HVTRACK* top = AddVideoTrack();
    HVTRACK* bottom = AddVideoTrack();
    AddEvent(top, pattern, 0, 10 * kFrame);
    AddEvent(bottom, bars, 5 * kFrame, 15 * kFrame);
    Update();
    const std::wstring folder = cratest::TempFolder(L"render_job_video");
    const std::wstring path = folder + L"out.avi";
    ASSERT_EQ(RenderNow(project, path, L"Project Settings, Video Only"), S_OK);
    const auto probe = renderrun::Probe(path, "v:0", "width,height,r_frame_rate,nb_read_frames");
    EXPECT_EQ(probe.at("width"), std::to_string(kWidth));
    EXPECT_EQ(probe.at("height"), std::to_string(kHeight));
    EXPECT_EQ(probe.at("r_frame_rate"), "25/1");
    EXPECT_EQ(probe.at("nb_read_frames"), "20");
    for (int64_t n : {0, 7, 19}) {
        Picture want;
        ASSERT_TRUE(Render(n, &want));
        renderrun::ExpectSamePicture(renderrun::DecodeFrame(path, n, folder), want.px.data(), kWidth, kHeight, n);
    }

    // A range: frames 5 to 8 only, starting with project frame 5.
    const std::wstring part = folder + L"part.avi";
    ASSERT_EQ(RenderNow(project, part, L"Project Settings, Video Only", 5 * kFrame, 4 * kFrame), S_OK);
    EXPECT_EQ(renderrun::Probe(part, "v:0", "nb_read_frames").at("nb_read_frames"), "4");
}

TEST_F(RenderJobVideo, ATargetThatIsMediaOfTheProjectIsRefused) {
    HVMEDIA* pattern = OpenMedia(rendertest::TestMedia().avi);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(Render_CheckTarget(project, rendertest::TestMedia().avi.c_str()), RENDER_E_TARGETINPROJECT);
    EXPECT_EQ(Render_CheckTarget(project, (rendertest::TestMedia().avi + L".copy.avi").c_str()), S_OK);
}

class RenderJobAudio : public engine_rig::EngineTest {};

TEST_F(RenderJobAudio, WaveSamplesAreTheEnginesMix) {
    using namespace engine_rig;
    HVTRACK* track = AddAudioTrack();
    const int64_t frames = 12000;
    HVMEDIA* media = AddMedia(Stereo(frames, [](int64_t f) { return float(std::sin(f * 0.01)) * 0.5f; },
                                     [](int64_t f) { return float((f % 200) - 100) / 400.0f; }));
    ASSERT_NE(media, nullptr);
    AddEvent(track, media, 1000, frames);
    Update();
    const std::wstring path = folder + L"mix.wav";
    ASSERT_EQ(RenderNow(project, path, L"32 Bit Float"), S_OK);
    const std::vector<float> want = Render(0, 1000 + frames);
    const std::vector<uint8_t> file = cratest::ReadWholeFile(path);
    // An IEEE float file has the 18-byte format: its data chunk starts at byte 38.
    ASSERT_GT(file.size(), size_t(46));
    EXPECT_EQ(std::memcmp(file.data() + 38, "data", 4), 0);
    uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, file.data() + 42, 4);
    ASSERT_EQ(dataBytes, want.size() * sizeof(float));
    ASSERT_EQ(file.size(), 46 + size_t(dataBytes));
    EXPECT_EQ(std::memcmp(file.data() + 46, want.data(), dataBytes), 0);
    std::string info;
    EXPECT_TRUE(cratest::RunUnixTool("/usr/bin/soxi", "-s " + cratest::QuotedUnixPath(path), &info)) << info;
    EXPECT_EQ(std::stoll(info), 1000 + frames);
}

} // namespace render_job_test

namespace render_job_test {

TEST(RenderRange, AlignsToWholeFramesOrSamples) {
    struct Case {
        int videoStreams;
        double fps;
        int rate;
        int64_t start, length;
        int64_t wantStart, wantLength;
    } cases[] = {
        // 1 ns at 29.97 fps still covers one whole frame.
        {1, 30000.0 / 1001.0, 48000, 0, 1, 0, 333666},
        // A range inside frame 2 at 25 fps starts at the frame and ends at the next frame boundary.
        {1, 25.0, 48000, 900000, 300000, 800000, 400000},
        // Whole frames stay as they are.
        {1, 25.0, 48000, 400000, 1200000, 400000, 1200000},
        // Audio only: whole samples; a range shorter than a sample keeps one.
        {0, 0, 48000, 0, 100, 0, 208},
        {0, 0, 48000, 2708333, 2708334, 2708333, 2708333},
    };
    for (const Case& c : cases) {
        RenderJob job{};
        job.videoStreams = c.videoStreams;
        job.frameRate = c.fps;
        job.audioFormat.Format.nSamplesPerSec = DWORD(c.rate);
        job.start = c.start;
        job.length = c.length;
        RenderJob_AlignRange(&job);
        EXPECT_EQ(job.start, c.wantStart) << c.start << "+" << c.length;
        EXPECT_EQ(job.length, c.wantLength) << c.start << "+" << c.length;
        EXPECT_EQ(job.lengthSamples, std::llround(double(job.length) * c.rate / 1e7));
    }
}

TEST(RenderRange, CommandLineRangesParseOrAreRefused) {
    struct Case {
        const wchar_t* text;
        HRESULT hr;
        int64_t start, length;
    } cases[] = {
        {L"", S_OK, 0, -1},
        {L"400000;1200000", S_OK, 400000, 1200000},
        {L" 5 ; 7 ", S_OK, 5, 7},
        {L"5", S_OK, 5, -1},
        {L";7", S_OK, 0, 7},
        {L"10;abc", E_INVALIDARG, 0, 0},
        {L"10s;5", E_INVALIDARG, 0, 0},
        {L"-4;5", E_INVALIDARG, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t start = 0, length = 0;
        const HRESULT hr = Render_ParseRange(c.text, L"", nullptr, &start, &length);
        EXPECT_EQ(hr, c.hr) << c.text;
        if (hr == S_OK) {
            EXPECT_EQ(start, c.start) << c.text;
            EXPECT_EQ(length, c.length) << c.text;
        }
    }
    int64_t start = 0, length = 0;
    EXPECT_EQ(Render_ParseRange(std::wstring(80, L'1').c_str(), L"", nullptr, &start, &length), E_INVALIDARG);
}

// With TIMEFORMAT the range is counted in that format at the project's rates; without one a project is not
// needed and a format that names nothing refuses the range.
TEST_F(RenderJobVideo, CommandLineRangesInATimeFormatCountAtTheProjectsRates) {
    project->rulerFrameRate = 25.0;
    project->audio.sampleRate = 48000;
    struct Case {
        const wchar_t* format;
        const wchar_t* text;
        HRESULT hr;
        int64_t start, length;
    } cases[] = {
        {L"SECONDS", L"1.5;2", S_OK, 15000000, 20000000},
        {L"seconds", L"0.5", S_OK, 5000000, -1},
        {L"MILLISECONDS", L"250;500", S_OK, 2500000, 5000000},
        {L"SAMPLES", L"48000;24000", S_OK, 10000000, 5000000},
        {L"FRAMES", L"25;5", S_OK, 10000000, 2000000},
        {L"SMPTE", L"00:00:00:00", S_OK, 0, -1},
        {L"SMPTE", L"00:00:01:00", S_OK, 10000000, -1},
        {L"SMPTE", L"00:01:00:10;00:00:00:05", S_OK, 604000000, 2000000},
        {L"SMPTE", L"00:00:00:25", E_INVALIDARG, 0, 0},
        {L"SMPTE", L"00:00:61:00", E_INVALIDARG, 0, 0},
        {L"FRAMES", L";50", S_OK, 0, 20000000},
        {L"SECONDS", L"1;2x", E_INVALIDARG, 0, 0},
        {L"SECONDS", L"-1;2", E_INVALIDARG, 0, 0},
        {L"WEEKS", L"1;2", E_INVALIDARG, 0, 0},
        {L"WEEKS", L"", E_INVALIDARG, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t start = 0, length = 0;
        const HRESULT hr = Render_ParseRange(c.text, c.format, project, &start, &length);
        EXPECT_EQ(hr, c.hr) << c.format << " " << c.text;
        if (hr == S_OK) {
            EXPECT_EQ(start, c.start) << c.format << " " << c.text;
            EXPECT_EQ(length, c.length) << c.format << " " << c.text;
        }
    }
    int64_t start = 0, length = 0;
    EXPECT_EQ(Render_ParseRange(L"1;2", L"SECONDS", nullptr, &start, &length), E_INVALIDARG);
}

TEST_F(RenderJobVideo, AudioFormatsBeyondTheLimitsAreRefusedBeforeAnyFile) {
    struct Case {
        const wchar_t* templ;
        int rate;
        HRESULT hr;
    } cases[] = {
        {L"24 Bit PCM", 192000, S_OK},
        {L"24 Bit PCM", 384000, RENDER_E_AUDIOLIMITS},
        {L"32 Bit Float", 48000, S_OK},
    };
    for (const Case& c : cases) {
        RenderArgs args{};
        ASSERT_EQ(RenderArgs_Init(project, &args, 1), RENDER_S_NOTHING);
        args.audioStreams = 1;
        args.audioFormat.nSamplesPerSec = DWORD(c.rate);
        ASSERT_EQ(HvFio_GetRenderFileClassById(CLSID_HvWaveRenderer, &args.rendererClass), S_OK);
        args.templ = HvFio_GetTemplateByName(args.rendererClass, c.templ);
        ASSERT_NE(args.templ, nullptr);
        RenderJob job{};
        EXPECT_EQ(RenderJob_Prepare(project, &args, &job), c.hr) << c.rate;
        RenderJob_Release(&job);
        RenderArgs_Release(&args);
    }
    // A 32-bit PCM template of a class is refused the same way.
    RenderArgs args{};
    RenderArgs_Init(project, &args, 1);
    args.audioStreams = 1;
    ASSERT_EQ(HvFio_GetRenderFileClassById(CLSID_HvWaveRenderer, &args.rendererClass), S_OK);
    args.templ = HvFio_GetTemplateByName(args.rendererClass, L"16 Bit PCM");
    ASSERT_NE(args.templ, nullptr);
    args.templ->audio.eSampleType = HVSAMPLE_INT32;
    RenderJob job{};
    EXPECT_EQ(RenderJob_Prepare(project, &args, &job), RENDER_E_AUDIOLIMITS);
    RenderJob_Release(&job);
    RenderArgs_Release(&args);
}

} // namespace render_job_test

namespace render_job_test {

// Open Folder after a render: explorer's options in their order, the file selected only when it exists.
TEST(RenderProgress, OpenFolderGivesExplorerItsOptionsInOrder) {
    struct Case {
        uint32_t options;
        bool exists;
        const wchar_t* want;
    } cases[] = {
        {1 | 2 | 8, true, L"/n,/select,\"C:\\out\\a.avi\""},
        {1 | 2 | 4 | 8, true, L"/n,/e,/select,\"C:\\out\\a.avi\""},
        {1 | 2, false, L"\"C:\\out\""},
        {1 | 4, true, L"/e,\"C:\\out\""},
        {1, true, L"\"C:\\out\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderProgress_ExplorerArguments(c.options, L"C:\\out\\a.avi", L"C:\\out", c.exists), c.want)
            << c.options << " " << c.exists;
}

// At 2 % of the first of two equal steps after 10 s the estimate is the first 4 percent's: 240 s remain.
TEST(RenderProgress, RemainingTimeHoldsTheEarlyEstimate) {
    const int64_t second = 10000000;
    EXPECT_EQ(RenderProgress_Remaining(10 * second, 10 * second, 0.01), 240 * second);
    EXPECT_EQ(RenderProgress_Remaining(20 * second, 20 * second, 0.5), 20 * second);
    EXPECT_EQ(RenderProgress_Remaining(20 * second, 20 * second, 1.0), 0);
}

} // namespace render_job_test
