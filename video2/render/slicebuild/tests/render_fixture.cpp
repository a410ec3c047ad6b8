#include "render_fixture.h"

#include "cratest/ffmpeg.h"
#include "hvcore/hvreadif.h"
#include "video2/render/slicebuild/renderdriver.h"
#include "video2/render/videoservices.h"
#include "video2/render/imagepool/imagebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rendertest {

namespace {

MediaFiles MakeMedia() {
    MediaFiles m;
    const std::wstring folder = cratest::TempFolder(L"render_media");
    m.avi = folder + L"pattern.avi";
    m.avi2 = folder + L"bars.avi";
    m.mp4 = folder + L"motion.mp4";
    m.png = folder + L"alpha.png";
    const std::string size = "size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    cratest::RunFfmpeg("-f lavfi -i testsrc=" + size + ":rate=25:duration=4 -c:v rawvideo -pix_fmt bgr24 " +
                       cratest::QuotedUnixPath(m.avi));
    cratest::RunFfmpeg("-f lavfi -i smptebars=" + size + ":rate=25:duration=4 -c:v rawvideo -pix_fmt bgr24 " +
                       cratest::QuotedUnixPath(m.avi2));
    cratest::RunFfmpeg("-f lavfi -i testsrc2=" + size + ":rate=25:duration=4 -c:v libx264 -pix_fmt yuv420p " +
                       cratest::QuotedUnixPath(m.mp4));
    // A still whose alpha runs from transparent on the left to opaque on the right.
    cratest::RunFfmpeg("-f lavfi -i rgbtestsrc=" + size +
                       ":rate=1:duration=1 -vf \\\"format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='255*X/W'\\\" "
                       "-frames:v 1 " +
                       cratest::QuotedUnixPath(m.png));
    return m;
}

} // namespace

const MediaFiles& TestMedia() {
    static const MediaFiles files = MakeMedia();
    return files;
}

void RenderTest::SetUp() {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    if (!HvVideoServices_Get()) {
        ASSERT_EQ(VideoServices_Startup(), S_OK);
    }
    project = Project_Create(1, 0);
    ASSERT_NE(project, nullptr);
    App_SetCurrentProject(project);
    HVFRAMEINFO info{};
    info.size = 64;
    info.field1 = -1;
    info.frameRate = kFps;
    info.pixelAspect = 1.0;
    const SIZE size{kWidth, kHeight};
    const int progressive = 0;
    Project_SetVideoFormat(project, Project_GetVideoFormatIndex(project, 0), 28, &info, &size, nullptr,
                           &progressive, nullptr, kFps, nullptr, nullptr);
}

void RenderTest::TearDown() {
    App_SetCurrentProject(nullptr);
    // Frames rendered ahead and source reads still queued must not outlive the project and its media.
    VideoServices_Quiesce();
    if (project) Project_Close(project, 0, 1);
    for (HVMEDIA* media : media_) HVMEDIA::Release(media);
}

HVMEDIA* RenderTest::OpenMedia(const std::wstring& path) {
    HVMEDIA* media = nullptr;
    EXPECT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0), S_OK);
    if (!media) return nullptr;
    MediaPool_InsertMedia(MediaPool_GetGlobal(), media);
    MediaPool_InsertMedia(&project->mediaPool, media);
    media_.push_back(media);
    return media;
}

HVTRACK* RenderTest::AddVideoTrack() {
    HVTRACK* track = nullptr;
    EXPECT_EQ(Project_InsertTrack(&track, project, 3, -1, nullptr, 0), S_OK);
    return track;
}

HVEVENT* RenderTest::AddEvent(HVTRACK* track, HVMEDIA* media, int64_t start, int64_t length, int64_t offset) {
    HVEVENT* event = nullptr;
    EXPECT_EQ(Project_AddEventToTrack(&event, project, track, start, length), S_OK);
    if (!event) return nullptr;
    HVTAKE templ{};
    templ.offset = offset;
    templ.length = length;
    EXPECT_EQ(Project_AddTake(project, event, media, &templ, 1, 1), S_OK);
    return event;
}

void RenderTest::Update() {
    Project_UpdateLength(project, 1, 0);
}

bool RenderTest::Render(int64_t frame, Picture* out) {
    const HvRenderOutput output{project, Project_GetVideoFormatIndex(project, 0)};
    CImageBuffer* buffer = nullptr;
    const HRESULT hr = HvRender_RenderFrame(frame, &output, nullptr, nullptr, nullptr, nullptr, nullptr, &buffer,
                                            nullptr, nullptr, 0, nullptr, 1, 0, -1, nullptr, 0, 1, 0, 0, 0, nullptr);
    if (hr != S_OK || !buffer) {
        ADD_FAILURE() << "frame " << frame << " did not render: 0x" << std::hex << unsigned(hr);
        HvVideo_ReleaseFrameBuffer(buffer);
        return false;
    }
    out->width = buffer->GetWidth();
    out->height = buffer->GetHeight();
    out->px.assign(size_t(out->width) * out->height * 4, 0);
    const auto* bits = static_cast<const uint8_t*>(buffer->LockBits(false));
    const LONG stride = buffer->GetStride(false);
    for (int y = 0; y < out->height; ++y)
        std::memcpy(out->at(0, y), bits + ptrdiff_t(stride) * y, size_t(out->width) * 4);
    EXPECT_EQ(buffer->GetPixelType(), 28);
    HvVideo_ReleaseFrameBuffer(buffer);
    return true;
}

Picture ReadSource(HVMEDIA* media, int64_t frame) {
    Picture p;
    HVMEDIASTREAM* stream = HVMEDIA::FindStreamOfType(media, MEDIASTREAM_VIDEO);
    IHvReadVideoStream* reader = nullptr;
    if (!stream || FAILED(MediaStream_GetVideoReader(stream, &reader))) {
        ADD_FAILURE() << "no video reader";
        return p;
    }
    HVGETFRAMEARGS args{};
    args.cBitsPerPixel = 32;
    args.dScale = 1.0;
    HVGETFRAMEINFO info{};
    int bytes = 0;
    reader->GetFrameInfo(frame, &args, &info);
    reader->GetFrameBufferSize(frame, &args, &bytes);
    std::vector<uint8_t> data(size_t(std::max(bytes, 0)));
    _hvmemorytoken token{};
    HvMemoryToken_InitPlain(&token, data.data(), int32_t(data.size()));
    EXPECT_EQ(reader->ReadFrame(frame, &args, &token, &info, nullptr), S_OK);
    reader->Release();
    p.width = info.bih.biWidth;
    p.height = std::abs(info.bih.biHeight);
    p.px.assign(size_t(p.width) * p.height * 4, 0);
    for (int y = 0; y < p.height; ++y) {
        const int from = info.bih.biHeight < 0 ? p.height - 1 - y : y;
        std::memcpy(p.at(0, y), data.data() + size_t(from) * p.width * 4, size_t(p.width) * 4);
    }
    if (info.vex.Alpha.eType != 0 && info.vex.Alpha.eType != -1)
        for (size_t i = 0; i < p.px.size(); i += 4)
            for (int c = 0; c < 3; ++c) p.px[i + c] = uint8_t(std::lround(p.px[i + c] * p.px[i + 3] / 255.0));
    return p;
}

int MaxDifference(const Picture& a, const Picture& b, int* worstX, int* worstY) {
    if (a.width != b.width || a.height != b.height) return 1000;
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int d = std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
                if (d > worst) {
                    worst = d;
                    if (worstX) *worstX = x;
                    if (worstY) *worstY = y;
                }
            }
    return worst;
}

uint8_t RefDiv255(uint32_t x) {
    return uint8_t(std::min<uint32_t>(255, uint32_t(std::lround(x / 255.0))));
}

void RefScale(Picture* p, double level) {
    const int w = int(std::lround(level * 256));
    if (w == 256) return;
    for (uint8_t& v : p->px) v = uint8_t((v * w + 128) >> 8);
}

void RefOver(Picture* dst, const Picture& src) {
    for (size_t i = 0; i < dst->px.size(); i += 4) {
        const uint32_t ia = 255 - src.px[i + 3];
        for (int c = 0; c < 4; ++c) dst->px[i + c] = uint8_t(std::min<uint32_t>(255, src.px[i + c] + RefDiv255(dst->px[i + c] * ia)));
    }
}

void RefAdd(Picture* dst, const Picture& src) {
    for (size_t i = 0; i < dst->px.size(); i += 4) {
        const uint32_t ia = 255 - src.px[i + 3];
        for (int c = 0; c < 3; ++c) dst->px[i + c] = uint8_t(std::min(255, dst->px[i + c] + src.px[i + c]));
        dst->px[i + 3] = uint8_t(std::min<uint32_t>(255, src.px[i + 3] + RefDiv255(dst->px[i + 3] * ia)));
    }
}

void RefMultiply(Picture* dst, const Picture& src) {
    for (size_t i = 0; i < dst->px.size(); i += 4) {
        const uint32_t ia = 255 - src.px[i + 3];
        for (int c = 0; c < 3; ++c) dst->px[i + c] = RefDiv255(dst->px[i + c] * std::min<uint32_t>(255, src.px[i + c] + ia));
    }
}

void RefFade(Picture* p, double opacity) {
    // The fade kernel moves each channel toward 0 by the amount (1 - opacity) in 1/255 steps.
    const int a8 = int(float(1.0 - opacity) * 255);
    for (uint8_t& v : p->px) {
        const int d = (0 - v) * a8 + 128;
        v = uint8_t(std::clamp(v + (((d >> 8) + d) >> 8), 0, 255));
    }
}

void RefCrossFade(Picture* dst, double dstWeight, const Picture& src, double srcWeight) {
    const int w1 = int(dstWeight * 16384), w2 = int(srcWeight * 16384);
    for (size_t i = 0; i < dst->px.size(); ++i)
        dst->px[i] = uint8_t(std::min(255, (w2 * src.px[i] + w1 * dst->px[i] + 8192) >> 14));
}

} // namespace rendertest
