// The render job in the test process: files rendered from projects of the test's own hold the frames that the
// frame render driver renders and the samples that the engine mixes for the same project.
#include "render_run.h"

#include "audio/engine/tests/engine_rig.h"
#include "cratest/ffmpeg.h"
#include "hvcore/hvrender.h"
#include "video2/render/slicebuild/tests/render_fixture.h"
#include "windows/render/renderjob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace render_job_test {

std::vector<uint8_t> ReadAll(const std::wstring& path) {
    std::vector<uint8_t> out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    out.resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!out.empty()) ReadFile(h, out.data(), DWORD(out.size()), &got, nullptr);
    CloseHandle(h);
    return out;
}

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
        const std::wstring raw = folder + L"frame.raw";
        cratest::RunFfmpeg("-i " + cratest::QuotedUnixPath(path) + " -vf \\\"select=eq(n\\\\," + std::to_string(n) +
                           ")\\\" -frames:v 1 -f rawvideo -pix_fmt bgr24 " + cratest::QuotedUnixPath(raw));
        const std::vector<uint8_t> got = ReadAll(raw);
        ASSERT_EQ(got.size(), size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(got[(size_t(y) * kWidth + x) * 3 + c], want.at(x, kHeight - 1 - y)[c])
                        << "frame " << n << " at " << x << "," << y;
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
    const std::vector<uint8_t> file = ReadAll(path);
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
