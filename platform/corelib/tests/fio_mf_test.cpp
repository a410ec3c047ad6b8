// Compressed media made at test time by the host's ffmpeg (run from inside Wine as a Unix program), read back
// through the manager and compared with ffmpeg's own decode of the same file.
#include "fio_ffmpeg.h"
#include "fio_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace fiotest;

namespace {

inline int Clamp(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// ffmpeg's decoded picture as bottom-up BGRA, from its yuv420p output (studio range BT.601).
std::vector<uint8_t> RefToBgra(const uint8_t* yuv, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * h * 4);
    const uint8_t* u = yuv + w * h;
    const uint8_t* v = u + (w / 2) * (h / 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double Y = 1.164 * (yuv[y * w + x] - 16), U = u[(y / 2) * (w / 2) + x / 2] - 128.0,
                         V = v[(y / 2) * (w / 2) + x / 2] - 128.0;
            uint8_t* d = &out[(size_t(h - 1 - y) * w + x) * 4];
            d[0] = uint8_t(Clamp(int(std::lround(Y + 2.018 * U))));
            d[1] = uint8_t(Clamp(int(std::lround(Y - 0.391 * U - 0.813 * V))));
            d[2] = uint8_t(Clamp(int(std::lround(Y + 1.596 * V))));
            d[3] = 255;
        }
    return out;
}

double MeanDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// Largest difference of a read from the same samples read in one pass from the start.
double MaxDiff(const std::vector<float>& part, const std::vector<float>& all, int64_t pos) {
    double worst = 0;
    for (size_t i = 0; i < part.size(); ++i)
        worst = std::max(worst, double(std::fabs(part[i] - all[size_t(pos) + i])));
    return worst;
}

struct MfCase {
    const char* name;
    const wchar_t* file;
    const wchar_t* formatName;
    const char* encode; // ffmpeg output options
    int width, height, frames;
    bool audio;
    bool losslessAudio; // FLAC or PCM: bit-exact against ffmpeg's decode
    double maxDiff;     // mean difference a frame may have from ffmpeg's decode of it
};

const char* kVideoSource = "-f lavfi -i testsrc=size=%dx%d:rate=25:duration=2 ";
const char* kAudioSource = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 ";

class CompressedMedia : public testing::TestWithParam<MfCase> {};

TEST_P(CompressedMedia, FramesAndSamplesMatchTheReferenceDecode) {
    const MfCase& c = GetParam();
    TempDir dir;
    const std::wstring media = dir.Path(c.file), ref = dir.Path(L"ref.yuv"), pcm = dir.Path(L"ref.f32");
    char source[256];
    snprintf(source, sizeof(source), kVideoSource, c.width, c.height);
    std::string sources = std::string(source) + (c.audio ? kAudioSource : "");
    ASSERT_TRUE(Ffmpeg(sources + c.encode + " " + Q(media))) << c.name;
    ASSERT_TRUE(
        Ffmpeg("-i " + Q(media) + " -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt yuv420p " + Q(ref)));
    const auto yuv = ReadWhole(ref);
    const size_t frameBytes = size_t(c.width) * c.height * 3 / 2;
    ASSERT_EQ(yuv.size(), frameBytes * size_t(c.frames));

    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(media, file.out()), S_OK);
    Com<IHvReadFileClass> cls;
    ASSERT_EQ(file->GetFileClass(cls.out()), S_OK);
    wchar_t name[64];
    cls->GetName(name, 64);
    EXPECT_STREQ(name, L"Compressed Media");
    EXPECT_EQ(file->GetFormatName(name, 64), S_OK);
    EXPECT_STREQ(name, c.formatName);
    int count = 0;
    ASSERT_EQ(file->GetStreamCount(&count), S_OK);
    EXPECT_EQ(count, c.audio ? 2 : 1);

    Com<IHvReadVideoStream> video;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_VIDEO, 0, video.out(), IID_IHvReadVideoStream), S_OK);
    _HVFILESTREAMFORMATINFOv2 f{};
    ASSERT_EQ(video->GetFormat(&f), S_OK);
    EXPECT_EQ(f.bih.biWidth, c.width);
    EXPECT_EQ(f.bih.biHeight, c.height);
    EXPECT_EQ(f.vex.dFPS, 25.0);
    EXPECT_EQ(f.llLength, c.frames);

    // Frames in playing order, then jumping about: each must be closest to its own reference frame.
    std::vector<int64_t> order;
    for (int i = 0; i < c.frames; ++i) order.push_back(i);
    for (int64_t i : {c.frames - 1, 3, 4, 40, 17, 0, 26, 25})
        order.push_back(std::min<int64_t>(i, c.frames - 1));
    for (int64_t n : order) {
        int bytes = 0;
        ASSERT_EQ(video->GetFrameBufferSize(n, nullptr, &bytes), S_OK);
        std::vector<uint8_t> got((size_t)bytes);
        _hvmemorytoken t;
        HvMemoryToken_InitPlain(&t, got.data(), bytes);
        ASSERT_EQ(video->ReadFrame(n, nullptr, &t, nullptr, nullptr), S_OK) << n;
        const double here = MeanDiff(got, RefToBgra(&yuv[frameBytes * size_t(n)], c.width, c.height));
        EXPECT_LE(here, c.maxDiff) << "frame " << n;
        for (int64_t other : {n - 1, n + 1})
            if (other >= 0 && other < c.frames)
                EXPECT_LE(here, MeanDiff(got, RefToBgra(&yuv[frameBytes * size_t(other)], c.width, c.height)))
                    << "frame " << n << " looks like " << other;
    }

    if (!c.audio) return;
    ASSERT_TRUE(Ffmpeg("-i " + Q(media) + " -map 0:a -f f32le -ac 1 " + Q(pcm)));
    const auto raw = ReadWhole(pcm);
    std::vector<float> want(raw.size() / 4);
    memcpy(want.data(), raw.data(), want.size() * 4);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    _HVFILESTREAMFORMATINFOv2 af{};
    ASSERT_EQ(audio->GetFormat(&af), S_OK);
    EXPECT_EQ(af.wfx.nSamplesPerSec, 48000);
    EXPECT_EQ(af.wfx.eSampleType, HVSAMPLE_FLOAT32);
    ASSERT_EQ(af.wfx.nChannels, 1);
    const auto bytes = ReadAllSamples(audio.get(), 1000);
    std::vector<float> got(bytes.size() / 4);
    memcpy(got.data(), bytes.data(), got.size() * 4);
    if (c.losslessAudio) {
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    } else {
        EXPECT_NEAR(double(got.size()), double(want.size()), 2048.0);
    }
    // A read that jumps lands on the same samples as reading from the start.
    for (int64_t pos : {int64_t(got.size()) - 700, int64_t(30000), int64_t(1), int64_t(48000)}) {
        std::vector<float> part(500);
        _hvmemorytoken t;
        HvMemoryToken_InitPlain(&t, part.data(), 2000);
        unsigned n = 0;
        ASSERT_EQ(audio->ReadSamples(pos, &t, 500, &n), S_OK) << pos;
        ASSERT_EQ(n, 500u);
        EXPECT_LE(MaxDiff(part, got, pos), c.losslessAudio ? 0.0 : 1e-3) << "position " << pos;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, CompressedMedia,
    testing::Values(
        MfCase{"mp4_h264_aac", L"clip.mp4", L"MPEG-4",
               "-c:v libx264 -pix_fmt yuv420p -g 12 -c:a aac -shortest", 64, 48, 50, true, false, 2.0},
        MfCase{"mov_h264", L"clip.mov", L"QuickTime", "-c:v libx264 -pix_fmt yuv420p -g 12", 64, 48, 50,
               false, false, 2.0},
        MfCase{"mkv_h264_flac", L"clip.mkv", L"Matroska",
               "-c:v libx264 -pix_fmt yuv420p -g 12 -c:a flac -shortest", 64, 48, 50, true, true, 2.0},
        MfCase{"mpeg2_ps", L"clip.mpg", L"MPEG-2 Program Stream",
               "-c:v mpeg2video -g 12 -b:v 2M -c:a mp2 -f vob -shortest", 64, 48, 50, true, false, 3.0},
        MfCase{"dv_avi", L"clip.avi", L"DV", "-c:v dvvideo -pix_fmt yuv420p -f avi", 720, 576, 50, false,
               false, 4.0},
        MfCase{"mjpeg_avi", L"clip.avi", L"Video for Windows", "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p -f avi",
               64, 48, 50, false, false, 6.0}),
    [](const testing::TestParamInfo<MfCase>& i) { return std::string(i.param.name); });

TEST(CompressedAudio, FlacAndMp3) {
    TempDir dir;
    const std::wstring flac = dir.Path(L"tone.flac"), mp3 = dir.Path(L"tone.mp3"), ref = dir.Path(L"ref.f32");
    ASSERT_TRUE(Ffmpeg(std::string(kAudioSource) + "-ac 2 -c:a flac -sample_fmt s16 " + Q(flac)));
    ASSERT_TRUE(Ffmpeg("-i " + Q(flac) + " -f f32le " + Q(ref)));
    const auto raw = ReadWhole(ref);
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(flac, file.out()), S_OK);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    int64_t len = 0;
    EXPECT_EQ(audio->GetLength(&len), S_OK);
    EXPECT_EQ(len, 96000);
    EXPECT_EQ(ReadAllSamples(audio.get(), 4096), raw); // lossless: bit for bit

    ASSERT_TRUE(Ffmpeg(std::string(kAudioSource) + "-c:a libmp3lame -b:a 128k " + Q(mp3)));
    Com<IHvReadFile> m;
    ASSERT_EQ(OpenWith(mp3, m.out()), S_OK);
    Com<IHvReadAudioStream> a;
    ASSERT_EQ(OpenStreamAs(m.get(), HVSTREAM_AUDIO, 0, a.out(), IID_IHvReadAudioStream), S_OK);
    EXPECT_EQ(a->GetLength(&len), S_OK);
    EXPECT_NEAR(double(len), 96000.0, 2400.0);
    const auto all = ReadAllSamples(a.get(), 3000);
    std::vector<float> got(all.size() / 4);
    memcpy(got.data(), all.data(), got.size() * 4);
    float peak = 0;
    for (float s : got) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 1.01f);
    for (int64_t pos : {int64_t(50000), int64_t(2000), int64_t(77777)}) {
        std::vector<float> part(300);
        _hvmemorytoken t;
        HvMemoryToken_InitPlain(&t, part.data(), 1200);
        unsigned n = 0;
        ASSERT_EQ(a->ReadSamples(pos, &t, 300, &n), S_OK);
        EXPECT_LE(MaxDiff(part, got, pos), 1e-3) << "position " << pos; // lossy: a seek restarts the decoder
    }
}

TEST(CompressedMedia, DamagedFilesFailCleanly) {
    TempDir dir;
    const std::wstring good = dir.Path(L"good.mp4");
    ASSERT_TRUE(Ffmpeg(
        std::string("-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p ") +
        Q(good)));
    const auto mp4 = ReadWhole(good);
    const std::wstring fast = dir.Path(L"fast.mp4");
    ASSERT_TRUE(Ffmpeg(std::string("-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -c:v libx264 ") +
                       "-pix_fmt yuv420p -movflags +faststart " + Q(fast)));
    const auto fastMp4 = ReadWhole(fast);
    auto cut = [](const std::vector<uint8_t>& b, size_t n) {
        return std::vector<uint8_t>(b.begin(), b.begin() + long(n));
    };
    auto lyingBox = [](std::vector<uint8_t> b) {
        b[0] = 0x7F; // the first box claims almost 2 GB
        return b;
    };
    struct Case {
        const char* name;
        const wchar_t* file;
        std::vector<uint8_t> bytes;
        bool refused; // the file's boxes show the damage before any decoding
    } cases[] = {
        {"empty mp4", L"e.mp4", {}, true},
        {"ftyp only", L"f.mp4", cut(mp4, 32), true},
        {"cut in half", L"h.mp4", cut(mp4, mp4.size() / 2), true},
        {"movie first, cut in the data", L"g.mp4", cut(fastMp4, fastMp4.size() - 100), true},
        {"box size lies", L"l.mp4", lyingBox(mp4), true},
        {"noise named mkv", L"n.mkv", std::vector<uint8_t>(4000, 0x5A), false},
        {"flac header only", L"x.flac", {'f', 'L', 'a', 'C', 0, 0, 0, 34}, false},
    };
    Com<IHvReadFile> whole;
    EXPECT_EQ(OpenWith(fast, whole.out()), S_OK) << "the movie box first is as good as last";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Com<IHvReadFile> file;
        HRESULT hr = OpenWith(dir.Write(c.file, c.bytes), file.out());
        if (c.refused) {
            EXPECT_TRUE(FAILED(hr));
            EXPECT_EQ(file.get(), nullptr);
        }
        if (FAILED(hr)) continue;
        int count = 0;
        file->GetStreamCount(&count);
        for (int i = 0; i < count; ++i) {
            Com<IHvReadStream> s;
            if (FAILED(file->OpenStream(s.out(), -1, i, 0, nullptr))) continue;
            Com<IHvReadVideoStream> v;
            if (SUCCEEDED(s->QueryInterface(IID_IHvReadVideoStream, reinterpret_cast<void**>(v.out())))) {
                int bytes = 0;
                ASSERT_EQ(v->GetFrameBufferSize(0, nullptr, &bytes), S_OK);
                std::vector<uint8_t> buf((size_t)bytes);
                _hvmemorytoken t;
                HvMemoryToken_InitPlain(&t, buf.data(), bytes);
                int64_t len = 0;
                v->GetLength(&len);
                v->ReadFrame(0, nullptr, &t, nullptr, nullptr);
                v->ReadFrame(len - 1, nullptr, &t, nullptr, nullptr);
            }
        }
    }
}

} // namespace
