// Files written by other programs (Broadcast WAV, RF64, REAPER cue and region files, Audacity, coded WAV, a
// camcorder's DV), read in place from the shared samples folder. The expected values are the files' own:
// format, length and the bytes of the first and last sample frames, and for coded files the host's ffmpeg
// decode of the same file.
#include "fio_ffmpeg.h"
#include "fio_fixtures.h"

#include <gtest/gtest.h>

namespace fio_samples_test {

using namespace fiotest;

const wchar_t kSamples[] = L"Z:\\work\\shared\\samples\\media\\";

std::wstring Sample(const wchar_t* name) {
    return std::wstring(kSamples) + name;
}

// The first sample of a kind by its extension ("*.dv"); empty when there is none.
std::wstring FirstSampleOfKind(const wchar_t* pattern) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Sample(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    FindClose(search);
    return Sample(found.cFileName);
}

constexpr uint32_t FourCCOf(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

bool HaveSamples() {
    return GetFileAttributesW(kSamples) != INVALID_FILE_ATTRIBUTES;
}

std::vector<uint8_t> FromHex(const char* hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// Reads count frames at a position into bytes.
std::vector<uint8_t> ReadFrames(IHvReadAudioStream* audio, int64_t position, unsigned count, int align) {
    std::vector<uint8_t> bytes(size_t(count) * align);
    _hvmemorytoken t;
    HvMemoryToken_InitPlain(&t, bytes.data(), int32_t(bytes.size()));
    unsigned got = 0;
    EXPECT_EQ(audio->ReadSamples(position, &t, count, &got), S_OK) << position;
    bytes.resize(size_t(got) * align);
    return bytes;
}

struct PcmCase {
    const wchar_t* file;
    const wchar_t* format;
    int rate, channels, sampleType, align;
    int64_t frames;
    const char* first; // the first sample frames, whole
    const char* last;  // the last sample frame
};

class StoredSamples : public testing::TestWithParam<PcmCase> {};

TEST_P(StoredSamples, OpenWithTheirFormatLengthAndSamples) {
    if (!HaveSamples()) GTEST_SKIP() << "no shared samples";
    const PcmCase& c = GetParam();
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(Sample(c.file), file.out()), S_OK);
    wchar_t name[64];
    ASSERT_EQ(file->GetFormatName(name, 64), S_OK);
    EXPECT_STREQ(name, c.format);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    _HVFILESTREAMFORMATINFOv2 f{};
    f.cbSize = sizeof f;
    ASSERT_EQ(audio->GetFormat(&f), S_OK);
    EXPECT_EQ(f.wfx.nSamplesPerSec, c.rate);
    EXPECT_EQ(f.wfx.nChannels, c.channels);
    EXPECT_EQ(f.wfx.eSampleType, c.sampleType);
    ASSERT_EQ(f.wfx.nBlockAlign, c.align);
    EXPECT_EQ(f.llLength, c.frames);
    const std::vector<uint8_t> first = FromHex(c.first);
    EXPECT_EQ(ReadFrames(audio.get(), 0, unsigned(first.size()) / c.align, c.align), first);
    EXPECT_EQ(ReadFrames(audio.get(), c.frames - 1, 1, c.align), FromHex(c.last));
    // Past the end nothing is read, and nothing invented.
    std::vector<uint8_t> more(64);
    _hvmemorytoken t;
    HvMemoryToken_InitPlain(&t, more.data(), 64);
    unsigned got = 7;
    EXPECT_EQ(audio->ReadSamples(c.frames, &t, 4, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, StoredSamples,
    testing::Values(
        PcmCase{L"16-bit-8kHz-noBext-mono.wav", L"Wave", 8000, 1, HVSAMPLE_INT16, 2, 48000, "1c009fffb1006601", "0b00"},
        PcmCase{L"16bit-8khz-bext-mono.wav", L"Broadcast Wave", 8000, 1, HVSAMPLE_INT16, 2, 117715,
                "2800cbff69000201", "0000"},
        PcmCase{L"24bit-16kHz-bext-mono.wav", L"Broadcast Wave", 16000, 1, HVSAMPLE_INT24, 3, 219429, "a7f9ff45e2ff",
                "a4abfd"},
        PcmCase{L"8bit-16kHz-bext-mono.wav", L"Broadcast Wave", 16000, 1, HVSAMPLE_UINT8, 1, 219429,
                "8080808080818182", "7e"},
        PcmCase{L"32bit-48kHz-noBext-mono.wav", L"Wave", 48000, 1, HVSAMPLE_INT32, 4, 48000, "3b5fea53758580c7",
                "fa0b3ef5"},
        PcmCase{L"32bitIEEE-16kHz-bext-mono.wav", L"Broadcast Wave", 16000, 1, HVSAMPLE_FLOAT32, 4, 27429,
                "811f4bb961d46dba", "ba28ad37"},
        PcmCase{L"64bit-48kHz-noBext-mono-overflow.wav", L"Wave", 48000, 1, HVSAMPLE_FLOAT64, 8, 61714,
                "0000003002e037bf", "000000a0d24759bf"},
        PcmCase{L"32IEEE-meta.wav", L"Wave", 44100, 1, HVSAMPLE_FLOAT32, 4, 88200, "b02b903a7dca313d", "00000000"},
        PcmCase{L"RF64-16bit-8kHz-stereo-reaper.wav", L"Wave RF64", 8000, 2, HVSAMPLE_INT16, 4, 77499,
                "0000000000000000", "00000000"},
        PcmCase{L"RF64-64-bit-8kHz--mono-bext.wav", L"Wave RF64", 8000, 1, HVSAMPLE_FLOAT64, 8, 48000,
                "0000000000004c3f", "000000000000363f"},
        PcmCase{L"Audacity-16bit.wav", L"Wave", 8000, 2, HVSAMPLE_INT16, 4, 31493, "000001000000feff", "feff0100"},
        PcmCase{L"6-channel-16-bit-48kHz-mono-fromScratch.wav", L"Wave", 48000, 6, HVSAMPLE_INT16, 12, 9000,
                "000000000000000000000000", "000000000000000000000000"},
        PcmCase{L"test-cue-reaper.wav", L"Wave", 8000, 1, HVSAMPLE_INT16, 2, 16000, "0000000000000000", "0000"}),
    [](const testing::TestParamInfo<PcmCase>& i) {
        std::string n;
        for (const wchar_t* p = i.param.file; *p && *p != L'.'; ++p) n += isalnum(*p) ? char(*p) : '_';
        return n;
    });

// Markers of a file: position, region length (0 for a marker) and name.
struct Mark {
    int64_t position, length;
    std::wstring name;
};

std::vector<Mark> Markers(const std::wstring& path) {
    std::vector<Mark> out;
    Com<IHvReadFile> file;
    if (OpenWith(path, file.out()) != S_OK) return out;
    Com<IHvReadMeta> meta;
    if (FAILED(file->GetMeta(meta.out()))) return out;
    Com<IStream> stream;
    if (FAILED(meta->GetMarkerStream(stream.out())) || !stream.get()) return out;
    int32_t head[3] = {};
    ULONG got = 0;
    stream->Read(head, 12, &got);
    for (int i = 0; i < head[2]; ++i) {
        HVMARKERSTREAMENTRY e{};
        stream->Read(&e, sizeof e, &got);
        std::wstring name(size_t(e.cbName) / 2, L'\0');
        stream->Read(name.data(), ULONG(e.cbName), &got);
        while (!name.empty() && name.back() == 0) name.pop_back();
        out.push_back(Mark{e.llPosition, e.fRegion ? e.llLength : 0, name});
    }
    return out;
}

TEST(SampleMarkers, CuePointsAndAReaperRegionMadeOfACueAndASamplerLoop) {
    if (!HaveSamples()) GTEST_SKIP() << "no shared samples";
    // One cue at 1.0 s, labelled.
    std::vector<Mark> cue = Markers(Sample(L"test-cue-reaper.wav"));
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_EQ(cue[0].position, 10000000);
    EXPECT_EQ(cue[0].length, 0);
    EXPECT_EQ(cue[0].name, L"test cue reaper");
    // A UTF-8 label at 0.5 s.
    std::vector<Mark> utf8 = Markers(Sample(L"16bit-8kHz-1c-reaper-utf8cue.wav"));
    ASSERT_EQ(utf8.size(), 1u);
    EXPECT_EQ(utf8[0].position, 5000000);
    EXPECT_EQ(utf8[0].name, L"\u03A9");
    // The cue point at sample 8000 carries a sampler loop to sample 12000: a region, the loop's last sample
    // included, without a name.
    std::vector<Mark> region = Markers(Sample(L"16bit-8kHz-1c-reaper-region.wav"));
    ASSERT_EQ(region.size(), 1u);
    EXPECT_EQ(region[0].position, 10000000);
    EXPECT_EQ(region[0].length, 5001250) << "4001 samples at 8000 Hz";
    EXPECT_EQ(region[0].name, L"");
}

TEST(SampleSummaries, BroadcastDescriptionsAndAudacityTags) {
    if (!HaveSamples()) GTEST_SKIP() << "no shared samples";
    auto summary = [](const wchar_t* file, const char (&key)[5]) {
        Com<IHvReadFile> f;
        std::wstring text;
        if (OpenWith(Sample(file), f.out()) != S_OK) return std::wstring(L"<not opened>");
        Com<IHvReadMeta> meta;
        if (FAILED(f->GetMeta(meta.out()))) return text;
        wchar_t buffer[260] = {};
        if (meta->GetSummaryText(int(FourCCOf(key)), buffer, 260) == S_OK) text = buffer;
        return text;
    };
    EXPECT_EQ(summary(L"Audacity-16bit.wav", "INAM"), L"test tags");
    EXPECT_EQ(summary(L"Audacity-16bit.wav", "IART"), L"WaveFile");
    EXPECT_EQ(summary(L"24bit-16kHz-bext-mono.wav", "TCOD"), L"0") << "time reference 0";
    EXPECT_EQ(summary(L"16-bit-8kHz-noBext-mono.wav", "TCOD"), L"") << "no description, no time code";
}

struct CodedCase {
    const wchar_t* file;
    const wchar_t* streamFormat;
    int64_t frames;
};

class CodedSamples : public testing::TestWithParam<CodedCase> {};

TEST_P(CodedSamples, DecodeAsFfmpegDecodesThem) {
    if (!HaveSamples()) GTEST_SKIP() << "no shared samples";
    const CodedCase& c = GetParam();
    TempDir dir;
    const std::wstring ref = dir.Path(L"ref.s16");
    ASSERT_TRUE(Ffmpeg("-i " + Q(Sample(c.file)) + " -f s16le -c:a pcm_s16le " + Q(ref)));
    const std::vector<uint8_t> want = ReadWhole(ref);
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(Sample(c.file), file.out()), S_OK);
    wchar_t text[64];
    ASSERT_EQ(file->GetStreamText(text, 64, 0, HVSTREAMTEXT_FORMATNAME), S_OK);
    EXPECT_STREQ(text, c.streamFormat);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    _HVFILESTREAMFORMATINFOv2 f{};
    f.cbSize = sizeof f;
    ASSERT_EQ(audio->GetFormat(&f), S_OK);
    EXPECT_EQ(f.wfx.eSampleType, HVSAMPLE_INT16) << "delivered as 16-bit PCM";
    EXPECT_EQ(f.wfx.nSamplesPerSec, 8000);
    EXPECT_EQ(f.llLength, c.frames);
    EXPECT_EQ(int64_t(want.size()) / 2, c.frames);
    EXPECT_EQ(ReadAllSamples(audio.get(), 777), want) << "bit for bit, read in steps that cross blocks";
    // A read that jumps into the middle of a block.
    std::vector<uint8_t> part = ReadFrames(audio.get(), 1234, 300, 2);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), want.begin() + 2468));
}

INSTANTIATE_TEST_SUITE_P(Samples, CodedSamples,
                         testing::Values(CodedCase{L"8bit-alaw-8kHz-noBext-mono-encoded.wav", L"A-law", 48000},
                                         CodedCase{L"8bit-mulaw-8kHz-noBext-mono-encoded.wav", L"\u00b5-law", 48000},
                                         // The fact chunk claims 53499 frames; the 105 blocks hold 53025.
                                         CodedCase{L"4bit-imaadpcm-8kHz-noBext-mono.wav", L"IMA ADPCM", 53025}),
                         [](const testing::TestParamInfo<CodedCase>& i) {
                             return std::string(i.param.file[5] == 'a' ? "alaw" : i.param.file[5] == 'm' ? "mulaw" : "ima");
                         });

TEST(SampleRefusals, ABigEndianWaveAndNtscDvFailCleanly) {
    if (!HaveSamples()) GTEST_SKIP() << "no shared samples";
    Com<IHvReadFile> file;
    EXPECT_TRUE(FAILED(OpenWith(Sample(L"RIFX-16bit-mono.wav"), file.out())));
    EXPECT_EQ(file.get(), nullptr);
    // NTSC DV (4:1:1 chroma) is not decoded by the platform here; PAL DV is (see the compressed media tests).
    Com<IHvReadFile> dv;
    // The shared samples hold one DV file, recorded in NTSC.
    const std::wstring ntscDv = FirstSampleOfKind(L"*.dv");
    ASSERT_FALSE(ntscDv.empty());
    HRESULT hr = OpenWith(ntscDv, dv.out());
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
}

} // namespace fio_samples_test
