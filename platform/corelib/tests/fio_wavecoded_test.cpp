// Coded wave files (A-law, µ-law, IMA ADPCM) and Wave64 files made by the host's ffmpeg, read back and compared
// with ffmpeg's own decode; and hand-made damage to them.
#include "fio_ffmpeg.h"
#include "fio_fixtures.h"

#include <gtest/gtest.h>

namespace fio_wavecoded_test {

using namespace fiotest;

struct Made {
    const char* name;
    const wchar_t* file;
    const char* encode; // ffmpeg output options
    const wchar_t* format;
    const wchar_t* streamFormat;
    int channels;
    int64_t frames; // 0: as many as ffmpeg decodes
};

class FfmpegWaves : public testing::TestWithParam<Made> {};

TEST_P(FfmpegWaves, ReadAsFfmpegDecodesThem) {
    const Made& c = GetParam();
    TempDir dir;
    const std::wstring path = dir.Path(c.file), ref = dir.Path(L"ref.s16");
    ASSERT_TRUE(Ffmpeg(std::string("-f lavfi -i sine=frequency=330:sample_rate=22050:duration=1.3 -ac ") +
                       std::to_string(c.channels) + " " + c.encode + " " + Q(path)));
    ASSERT_TRUE(Ffmpeg("-i " + Q(path) + " -f s16le -c:a pcm_s16le " + Q(ref)));
    // ffmpeg writes a Wave64 data chunk's size with its padding; of coded samples the fact chunk tells the
    // 28665 of the 1.3 s at 22050 Hz, which ffmpeg's own decode passes by. IMA ADPCM fills its last block.
    std::vector<uint8_t> want = ReadWhole(ref);
    const int64_t frames = c.frames ? c.frames : int64_t(want.size()) / (2 * c.channels);
    ASSERT_GE(want.size(), size_t(frames) * 2 * c.channels);
    want.resize(size_t(frames) * 2 * c.channels);
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(path, file.out()), S_OK);
    wchar_t text[64];
    ASSERT_EQ(file->GetFormatName(text, 64), S_OK);
    EXPECT_STREQ(text, c.format);
    ASSERT_EQ(file->GetStreamText(text, 64, 0, HVSTREAMTEXT_FORMATNAME), S_OK);
    EXPECT_STREQ(text, c.streamFormat);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    _HVFILESTREAMFORMATINFOv2 f{};
    f.cbSize = sizeof f;
    ASSERT_EQ(audio->GetFormat(&f), S_OK);
    EXPECT_EQ(f.wfx.nSamplesPerSec, 22050);
    ASSERT_EQ(f.wfx.nChannels, c.channels);
    ASSERT_EQ(f.wfx.eSampleType, HVSAMPLE_INT16);
    EXPECT_EQ(f.llLength, frames);
    EXPECT_EQ(ReadAllSamples(audio.get(), 1000), want);
}

INSTANTIATE_TEST_SUITE_P(
    Ffmpeg, FfmpegWaves,
    testing::Values(Made{"alaw", L"a.wav", "-c:a pcm_alaw", L"Wave", L"A-law", 1, 0},
                    Made{"mulaw_stereo", L"u.wav", "-c:a pcm_mulaw", L"Wave", L"\u00b5-law", 2, 0},
                    Made{"ima", L"i.wav", "-c:a adpcm_ima_wav", L"Wave", L"IMA ADPCM", 1, 0},
                    Made{"ima_stereo", L"is.wav", "-c:a adpcm_ima_wav", L"Wave", L"IMA ADPCM", 2, 0},
                    Made{"wave64", L"w.w64", "-c:a pcm_s16le -f w64", L"Wave64", L"Wave64", 2, 0},
                    Made{"wave64_alaw", L"wa.w64", "-c:a pcm_alaw -f w64", L"Wave64", L"A-law", 1, 28665}),
    [](const testing::TestParamInfo<Made>& i) { return std::string(i.param.name); });

// An IMA ADPCM wave by hand: mono, 256-byte blocks of 505 frames.
std::vector<uint8_t> ImaWave(uint16_t samplesPerBlock, size_t dataBytes, int64_t fact) {
    Bytes fmt;
    fmt.raw(WaveFormat(0x11, 1, 8000, 4, 256)).u16(2).u16(samplesPerBlock);
    fmt.put32(8, 4055);
    std::vector<uint8_t> data(dataBytes);
    for (size_t i = 0; i < dataBytes; ++i) data[i] = uint8_t(i * 37 + 11);
    for (size_t block = 0; block * 256 < dataBytes; ++block) data[block * 256 + 2] = 20; // a valid step index
    Bytes riff;
    riff.id("WAVE").raw(Chunk("fmt ", fmt.b)).raw(Chunk("data", data));
    if (fact >= 0) riff.raw(Chunk("fact", Bytes().u32(uint32_t(fact)).b));
    return Chunk("RIFF", riff.b);
}

TEST(CodedWaves, BlockCountsFactChunksAndDamage) {
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        HRESULT open;
        int64_t frames;
    } cases[] = {
        {"two whole blocks", ImaWave(505, 512, -1), S_OK, 1010},
        {"a last block cut after 12 bytes: its header sample and 16 frames", ImaWave(505, 268, -1), S_OK, 505 + 17},
        {"a last block of its header alone", ImaWave(505, 260, -1), S_OK, 506},
        {"a last block shorter than its header", ImaWave(505, 259, -1), S_OK, 505},
        {"the fact chunk ends the samples early", ImaWave(505, 512, 700), S_OK, 700},
        {"a fact chunk beyond the data is not believed", ImaWave(505, 512, 5000), S_OK, 1010},
        {"frames per block that the blocks cannot hold", ImaWave(506, 512, -1), HV_E_MALFORMED, 0},
        {"frames per block below what they hold", ImaWave(504, 512, -1), HV_E_MALFORMED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Com<IHvReadFile> file;
        ASSERT_EQ(OpenWith(dir.Write(L"ima.wav", c.bytes), file.out()), c.open);
        if (FAILED(c.open)) continue;
        Com<IHvReadAudioStream> audio;
        ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
        int64_t length = 0;
        ASSERT_EQ(audio->GetLength(&length), S_OK);
        EXPECT_EQ(length, c.frames);
        EXPECT_EQ(ReadAllSamples(audio.get(), 333).size(), size_t(c.frames) * 2) << "every frame decodes";
    }
    // A block whose step index lies beyond the table is damage: the read fails, nothing is made up.
    std::vector<uint8_t> bad = ImaWave(505, 512, -1);
    const size_t data = std::search(bad.begin(), bad.end(), "data", "data" + 4) - bad.begin() + 8;
    bad[data + 256 + 2] = 89;
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(dir.Write(L"bad.wav", bad), file.out()), S_OK);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    std::vector<int16_t> out(100);
    _hvmemorytoken t;
    HvMemoryToken_InitPlain(&t, out.data(), 200);
    unsigned got = 0;
    EXPECT_EQ(audio->ReadSamples(600, &t, 100, &got), HV_E_MALFORMED);
    EXPECT_EQ(audio->ReadSamples(0, &t, 100, &got), S_OK) << "the first block is sound";
}

// A Wave64 file by hand: GUID chunk identities, 64-bit sizes that count the header, 8-byte padding.
std::vector<uint8_t> Wave64(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data, int64_t riffSize = -1) {
    const uint8_t riffTail[12] = {0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    const uint8_t waveTail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    auto chunk = [&](const char* id, const std::vector<uint8_t>& body) {
        Bytes c;
        c.id(id).raw(waveTail, 12).u64(24 + body.size()).raw(body);
        while (c.size() % 8) c.u8(0);
        return c.b;
    };
    Bytes file;
    file.id("riff").raw(riffTail, 12).u64(0).id("wave").raw(waveTail, 12);
    file.raw(chunk("fmt ", fmt)).raw(chunk("data", data));
    const uint64_t size = riffSize >= 0 ? uint64_t(riffSize) : file.size();
    for (int i = 0; i < 8; ++i) file.b[16 + i] = uint8_t(size >> (8 * i));
    return file.b;
}

TEST(Wave64Files, HandMadeFilesAndTheirDamage) {
    TempDir dir;
    const std::vector<uint8_t> tone = Tone(301, 2, 2, false);
    const std::vector<uint8_t> fmt = WaveFormat(1, 2, 48000, 16);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        HRESULT open;
        int64_t frames;
    } cases[] = {
        {"whole", Wave64(fmt, tone), S_OK, 301},
        {"a riff size beyond the file", Wave64(fmt, tone, 1 << 30), S_OK, 301},
        {"the last chunk's padding missing", [&] {
             auto b = Wave64(fmt, tone);
             b.resize(b.size() - 4);
             return b;
         }(), S_OK, 301},
        {"the data cut short", [&] {
             auto b = Wave64(fmt, tone);
             b.resize(b.size() - 404); // the padding and 100 frames
             return b;
         }(), S_OK, 201},
        {"no format chunk", Wave64({}, tone), HV_E_MALFORMED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Com<IHvReadFile> file;
        ASSERT_EQ(OpenWith(dir.Write(L"hand.w64", c.bytes), file.out()), c.open);
        if (FAILED(c.open)) continue;
        Com<IHvReadAudioStream> audio;
        ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
        const std::vector<uint8_t> got = ReadAllSamples(audio.get(), 77);
        ASSERT_EQ(got.size(), size_t(c.frames) * 4);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), tone.begin()));
    }
}

} // namespace fio_wavecoded_test
