// Compressed audio through the platform, on files made by the host's ffmpeg: lengths come from the streams and
// are never padded with made-up silence, MP3 encoder delay and padding are trimmed, and a file cut short ends
// its reads in bounded time.
#include "fio_ffmpeg.h"
#include "fio_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace fio_mfaudio_test {

using namespace fiotest;

const char* kTone2s = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 ";
// A rising tone: unlike a steady one, it matches itself at one offset only.
const char* kChirp2s = "-f lavfi -i 'aevalsrc=0.5*sin(2*PI*(200*t+300*t*t)):s=48000:d=2' ";

std::vector<float> Floats(const std::vector<uint8_t>& bytes) {
    std::vector<float> out(bytes.size() / 4);
    memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// ffmpeg's decode of a file as mono 32-bit float.
std::vector<float> Reference(const std::wstring& media, const TempDir& dir) {
    const std::wstring pcm = dir.Path(L"ref.f32");
    if (!Ffmpeg("-i " + Q(media) + " -map 0:a -f f32le -ac 1 " + Q(pcm))) return {};
    return Floats(ReadWhole(pcm));
}

struct Opened {
    Com<IHvReadFile> file;
    Com<IHvReadAudioStream> audio;
    int64_t length = -1;
};

void Open(const std::wstring& path, Opened* o) {
    ASSERT_EQ(OpenWith(path, o->file.out()), S_OK);
    ASSERT_EQ(OpenStreamAs(o->file.get(), HVSTREAM_AUDIO, 0, o->audio.out(), IID_IHvReadAudioStream), S_OK);
    ASSERT_EQ(o->audio->GetLength(&o->length), S_OK);
}

// The offset of b within a that matches best, searched within +-range samples.
int BestOffset(const std::vector<float>& a, const std::vector<float>& b, int range) {
    int best = 0;
    double bestError = 1e300;
    for (int off = -range; off <= range; ++off) {
        double e = 0;
        int n = 0;
        for (size_t i = 4000; i < 40000 && i + range < a.size() && i + range < b.size(); i += 3) {
            const double d = a[i] - b[size_t(int(i) + off)];
            e += d * d;
            ++n;
        }
        if (n && e / n < bestError) {
            bestError = e / n;
            best = off;
        }
    }
    return best;
}

TEST(CompressedAudioLength, MatroskaOpusHasTheLengthOfItsStream) {
    TempDir dir;
    const std::wstring mkv = dir.Path(L"clip.mkv");
    ASSERT_TRUE(Ffmpeg(std::string("-f lavfi -i testsrc=size=64x48:rate=25:duration=2 ") + kTone2s +
                       "-c:v libx264 -pix_fmt yuv420p -c:a libopus -b:a 96k -shortest " + Q(mkv)));
    const std::vector<float> want = Reference(mkv, dir);
    ASSERT_EQ(want.size(), 96000u);
    Opened o;
    ASSERT_NO_FATAL_FAILURE(Open(mkv, &o));
    const std::vector<float> got = Floats(ReadAllSamples(o.audio.get(), 4096));
    EXPECT_EQ(o.length, int64_t(got.size())) << "the stream delivers every sample it reports";
    EXPECT_EQ(o.length, 96000) << "the audio's own length, not the file's";
    // The last samples are the tone's, not silence added to reach a length.
    float tail = 0;
    for (size_t i = got.size() > 480 ? got.size() - 480 : 0; i < got.size(); ++i) tail = std::max(tail, std::fabs(got[i]));
    EXPECT_GT(tail, 0.05f);
}

TEST(CompressedAudioLength, AacInMp4ReportsWhatThePlatformDelivers) {
    TempDir dir;
    const std::wstring mp4 = dir.Path(L"clip.m4a");
    ASSERT_TRUE(Ffmpeg(std::string(kTone2s) + "-c:a aac -b:a 128k " + Q(mp4)));
    Opened o;
    ASSERT_NO_FATAL_FAILURE(Open(mp4, &o));
    const std::vector<float> got = Floats(ReadAllSamples(o.audio.get(), 4096));
    EXPECT_EQ(o.length, int64_t(got.size()));
    float tail = 0;
    for (size_t i = got.size() > 256 ? got.size() - 256 : 0; i < got.size(); ++i) tail = std::max(tail, std::fabs(got[i]));
    EXPECT_GT(tail, 0.05f) << "no silence filled in at the end";
    // Reading at the end gives nothing more.
    std::vector<float> more(16);
    _hvmemorytoken t;
    HvMemoryToken_InitPlain(&t, more.data(), 64);
    unsigned n = 5;
    EXPECT_EQ(o.audio->ReadSamples(o.length, &t, 16, &n), S_FALSE);
    EXPECT_EQ(n, 0u);
}

TEST(CompressedAudioLength, Mp3EncoderDelayAndPaddingAreTrimmed) {
    TempDir dir;
    const std::wstring mp3 = dir.Path(L"tone.mp3"), src = dir.Path(L"src.f32");
    ASSERT_TRUE(Ffmpeg(std::string(kChirp2s) + "-c:a libmp3lame -b:a 128k " + Q(mp3)));
    ASSERT_TRUE(Ffmpeg(std::string(kChirp2s) + "-f f32le " + Q(src)));
    const std::vector<float> source = Floats(ReadWhole(src));
    ASSERT_EQ(source.size(), 96000u);
    Opened o;
    ASSERT_NO_FATAL_FAILURE(Open(mp3, &o));
    const std::vector<float> got = Floats(ReadAllSamples(o.audio.get(), 4096));
    EXPECT_EQ(o.length, 96000) << "the LAME header's delay and padding come off";
    EXPECT_EQ(int64_t(got.size()), o.length);
    EXPECT_EQ(BestOffset(source, got, 1200), 0) << "the audio lines up with the source";
    // A read that jumps lands on the same samples.
    std::vector<float> part(300);
    _hvmemorytoken t;
    HvMemoryToken_InitPlain(&t, part.data(), 1200);
    unsigned n = 0;
    ASSERT_EQ(o.audio->ReadSamples(50000, &t, 300, &n), S_OK);
    double worst = 0;
    for (unsigned i = 0; i < n; ++i) worst = std::max(worst, double(std::fabs(part[i] - got[50000 + i])));
    EXPECT_LE(worst, 1e-3);
}

TEST(CompressedAudioLength, AFlacFileCutInHalfEndsItsReadsInBoundedTime) {
    TempDir dir;
    const std::wstring whole = dir.Path(L"whole.flac");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=5 -c:a flac " + Q(whole)));
    std::vector<uint8_t> bytes = ReadWhole(whole);
    bytes.resize(bytes.size() / 2);
    const std::wstring cut = dir.Write(L"cut.flac", bytes);
    Com<IHvReadFile> file;
    HRESULT hr = OpenWith(cut, file.out());
    if (FAILED(hr)) return; // refused at once: bounded too
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    int64_t length = 0;
    ASSERT_EQ(audio->GetLength(&length), S_OK);
    const auto start = std::chrono::steady_clock::now();
    // The tail first (where the reader used to seek for ever), then everything from the start.
    std::vector<float> buf(4096);
    for (int64_t at : {length - 4096, length * 3 / 4, int64_t(48000 * 4)}) {
        if (at < 0) continue;
        _hvmemorytoken t;
        HvMemoryToken_InitPlain(&t, buf.data(), int32_t(buf.size() * 4));
        unsigned got = 0;
        hr = audio->ReadSamples(at, &t, 4096, &got);
        EXPECT_TRUE(FAILED(hr) || got <= 4096) << std::hex << hr;
        if (SUCCEEDED(hr) && got > 0) {
            float peak = 0;
            for (unsigned i = 0; i < got; ++i) peak = std::max(peak, std::fabs(buf[i]));
            EXPECT_GT(peak, 0.05f) << "what is delivered is decoded, never made-up silence";
        }
    }
    // From the start the reads go on until the decodable part ends: with a short read or an error.
    int64_t read = 0;
    for (;;) {
        _hvmemorytoken t;
        HvMemoryToken_InitPlain(&t, buf.data(), int32_t(buf.size() * 4));
        unsigned got = 0;
        hr = audio->ReadSamples(read, &t, 4096, &got);
        if (hr != S_OK || got == 0) break;
        read += got;
        if (got < 4096) break;
    }
    EXPECT_LE(read, length);
    EXPECT_GT(read, 48000) << "what can be decoded is read";
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60.0);
}

// MPEG-1 Layer III frames at 128 kbit/s and 48 kHz: 384 bytes each, all-zero side information and data
// decoding as silence. The first carries an Info tag with the frame count and, when asked, the LAME
// extension's delay and padding.
std::vector<uint8_t> HandMadeMp3(bool mono, bool id3, int frames, int delay, int padding, bool lame) {
    std::vector<uint8_t> out;
    if (id3) { // an ID3v2.3 tag of 100 bytes after its header, size sync-safe
        const uint8_t h[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 100};
        out.insert(out.end(), h, h + 10);
        out.resize(out.size() + 100, 0);
    }
    for (int i = 0; i <= frames; ++i) {
        const size_t at = out.size();
        out.resize(at + 384, 0);
        uint8_t* f = out.data() + at;
        f[0] = 0xFF;
        f[1] = 0xFB; // MPEG-1, Layer III, no CRC
        f[2] = 0x94; // 128 kbit/s, 48 kHz
        f[3] = mono ? 0xC0 : 0x00;
        if (i) continue;
        uint8_t* tag = f + 4 + (mono ? 17 : 32);
        memcpy(tag, "Info", 4);
        tag[7] = 1; // flags: frame count only
        tag[8] = uint8_t(frames >> 24);
        tag[9] = uint8_t(frames >> 16);
        tag[10] = uint8_t(frames >> 8);
        tag[11] = uint8_t(frames);
        if (!lame) continue;
        uint8_t* ext = tag + 12;
        memcpy(ext, "LAME3.100", 9);
        ext[21] = uint8_t(delay >> 4);
        ext[22] = uint8_t((delay & 0x0F) << 4 | padding >> 8);
        ext[23] = uint8_t(padding);
    }
    return out;
}

TEST(CompressedAudioLength, Mp3InfoTagsBuiltByHandGiveTheLength) {
    struct Case {
        const wchar_t* name;
        bool mono, id3, lame;
        int delay, padding;
        int64_t length;
    } cases[] = {
        {L"mono.mp3", true, false, true, 576, 1000, 40 * 1152 - 1576},
        {L"stereo_id3.mp3", false, true, true, 576, 1344, 40 * 1152 - 1920},
        {L"no_lame.mp3", false, false, false, 0, 0, 40 * 1152},
        {L"largest.mp3", true, false, true, 4095, 4095, 40 * 1152 - 8190},
        {L"least.mp3", false, false, true, 1, 529, 40 * 1152 - 530},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        const std::wstring path = dir.Write(c.name, HandMadeMp3(c.mono, c.id3, 40, c.delay, c.padding, c.lame));
        Opened o;
        ASSERT_NO_FATAL_FAILURE(Open(path, &o));
        const size_t frameBytes = c.mono ? 4 : 8;
        const int64_t read = int64_t(ReadAllSamples(o.audio.get(), 4096).size() / frameBytes);
        EXPECT_EQ(read, o.length) << "every sample reported is delivered";
        // Whether the platform trims these itself or the reader does, the length is the tag's.
        EXPECT_EQ(o.length, c.length);
    }
}

} // namespace fio_mfaudio_test
