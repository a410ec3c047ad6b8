#include "fio_fixtures.h"

#include <thread>

using namespace fiotest;

namespace {

std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data,
                              const std::vector<std::vector<uint8_t>>& extra = {}) {
    Bytes body;
    body.id("WAVE").raw(Chunk("fmt ", fmt)).raw(Chunk("data", data));
    for (const auto& c : extra) body.raw(c);
    return Chunk("RIFF", body.b);
}

struct WaveCase {
    const char* name;
    std::vector<uint8_t> fmt;
    int channels, rate, bytesPerSample;
    bool isFloat;
    int sampleType, validBits;
};

class WaveFormats : public testing::TestWithParam<WaveCase> {};

TEST_P(WaveFormats, SamplesReadBackBitForBit) {
    const WaveCase& c = GetParam();
    const int frames = 1001;
    TempDir dir;
    const auto data = Tone(frames, c.channels, c.bytesPerSample, c.isFloat);
    auto path = dir.Write(L"tone.wav", WaveFile(c.fmt, data));

    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(path, file.out()), S_OK) << c.name;
    int count = 0, mask = 0;
    ASSERT_EQ(file->GetStreamCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(file->GetStreamTypeMask(&mask), S_OK);
    EXPECT_EQ(mask, HVSTREAM_AUDIO);

    _HVFILESTREAMFORMATINFOv2 rec{};
    rec.cbSize = sizeof(rec);
    ASSERT_EQ(file->GetStreamFormatInfo(&rec, 0, 1), S_OK);
    ASSERT_EQ(HvFio_ConvertToV2ifV1(file.get(), 0, &rec, sizeof(rec)), S_OK);
    EXPECT_EQ(rec.eStreamType, HVSTREAM_AUDIO);
    EXPECT_EQ(rec.llLength, frames);
    EXPECT_EQ(rec.aex.cbSize, 0);
    EXPECT_EQ(rec.wfx.nSamplesPerSec, c.rate);
    EXPECT_EQ(rec.wfx.nChannels, c.channels);
    EXPECT_EQ(rec.wfx.nBlockAlign, c.channels * c.bytesPerSample);
    EXPECT_EQ(rec.wfx.eSampleType, c.sampleType);
    EXPECT_EQ(rec.wfx.BitsPerSample(), c.validBits);

    int64_t duration = 0;
    ASSERT_EQ(file->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, int64_t(frames * 1e7 / c.rate + 0.5));

    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    int align = 0;
    EXPECT_EQ(audio->GetBlockAlign(&align), S_OK);
    EXPECT_EQ(align, c.channels * c.bytesPerSample);
    for (unsigned step : {1u, 97u, 4096u})
        EXPECT_EQ(ReadAllSamples(audio.get(), step), data) << c.name << " " << step;
}

INSTANTIATE_TEST_SUITE_P(
    Pcm, WaveFormats,
    testing::Values(WaveCase{"pcm8", WaveFormat(1, 1, 22050, 8), 1, 22050, 1, false, HVSAMPLE_UINT8, 8},
                    WaveCase{"pcm16", WaveFormat(1, 2, 44100, 16), 2, 44100, 2, false, HVSAMPLE_INT16, 16},
                    WaveCase{"pcm24", WaveFormat(1, 2, 48000, 24), 2, 48000, 3, false, HVSAMPLE_INT24, 24},
                    WaveCase{"pcm32", WaveFormat(1, 1, 96000, 32), 1, 96000, 4, false, HVSAMPLE_INT32, 32},
                    WaveCase{"float32", WaveFormat(3, 2, 48000, 32), 2, 48000, 4, true, HVSAMPLE_FLOAT32, 32},
                    WaveCase{"float64", WaveFormat(3, 1, 44100, 64), 1, 44100, 8, true, HVSAMPLE_FLOAT64, 64},
                    WaveCase{"ext24in32", ExtensibleFormat(false, 6, 48000, 32, 24, 0x3F), 6, 48000, 4, false,
                             HVSAMPLE_INT32, 24},
                    WaveCase{"ext16", ExtensibleFormat(false, 4, 32000, 16, 16, 0x33), 4, 32000, 2, false,
                             HVSAMPLE_INT16, 16},
                    WaveCase{"extfloat", ExtensibleFormat(true, 2, 192000, 32, 32, 3), 2, 192000, 4, true,
                             HVSAMPLE_FLOAT32, 32}),
    [](const testing::TestParamInfo<WaveCase>& i) { return std::string(i.param.name); });

TEST(WaveReader, ReadSamplesAtTheEndAndBadPositions) {
    TempDir dir;
    const auto data = Tone(10, 2, 2, false);
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(dir.Write(L"a.wav", WaveFile(WaveFormat(1, 2, 8000, 16), data)), file.out()), S_OK);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), -1, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    uint8_t buf[64];
    _hvmemorytoken t;
    HvMemoryToken_InitPlain(&t, buf, sizeof(buf));
    unsigned got = 99;
    EXPECT_EQ(audio->ReadSamples(10, &t, 4, &got), S_FALSE);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(audio->ReadSamples(1000, &t, 4, &got), S_FALSE);
    EXPECT_EQ(audio->ReadSamples(-1, &t, 4, &got), E_INVALIDARG);
    // The last sample frame itself is still there.
    EXPECT_EQ(audio->ReadSamples(9, &t, 4, &got), S_OK);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(0, memcmp(buf, data.data() + 36, 4));
    // The token bounds the read.
    HvMemoryToken_InitPlain(&t, buf, 9);
    EXPECT_EQ(audio->ReadSamples(0, &t, 8, &got), S_OK);
    EXPECT_EQ(got, 2u);

    int64_t len = 0, dur = 0, start = 7;
    EXPECT_EQ(audio->GetLength(&len), S_OK);
    EXPECT_EQ(len, 10);
    EXPECT_EQ(audio->GetDuration(&dur), S_OK);
    EXPECT_EQ(dur, 12500);
    EXPECT_EQ(audio->GetStart(&start), S_OK);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(audio->GetStart(nullptr), E_INVALIDARG);
    int type = 0, nth = 5, index = 5;
    EXPECT_EQ(audio->GetStreamPosition(&type, &nth, &index), S_OK);
    EXPECT_EQ(type, HVSTREAM_AUDIO);
    EXPECT_EQ(nth, 0);
    EXPECT_EQ(index, 0);
}

TEST(WaveReader, FormatRecordEdges) {
    TempDir dir;
    Com<IHvReadFile> file;
    ASSERT_EQ(
        OpenWith(dir.Write(L"a.wav", WaveFile(WaveFormat(1, 1, 8000, 16), Tone(5, 1, 2, false))), file.out()),
        S_OK);
    _HVFILESTREAMFORMATINFOv2 recs[2]{};
    EXPECT_EQ(file->GetStreamFormatInfo(recs, 0, 2), E_INVALIDARG);
    int type = 0, nth = 0, stream = 0;
    EXPECT_EQ(file->GetStreamType(1, &type, &nth), E_INVALIDARG);
    EXPECT_EQ(file->FindNthStreamOfType(0, HVSTREAM_VIDEO, &stream), E_INVALIDARG);
    EXPECT_EQ(file->FindNthStreamOfType(0, HVSTREAM_AUDIO, &stream), S_OK);
    EXPECT_EQ(stream, 0);

    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), -1, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    _HVFILESTREAMFORMATINFOv2 req{};
    req.cbSize = sizeof(req);
    EXPECT_EQ(audio->SetFormat(&req), S_OK); // an empty request takes the delivered format
    EXPECT_EQ(req.wfx.nSamplesPerSec, 8000);
    req.wfx.nSamplesPerSec = 44100;
    EXPECT_EQ(audio->SetFormat(&req), S_FALSE);
    EXPECT_EQ(req.wfx.nSamplesPerSec, 8000);
    req.wfx.nSamplesPerSec = 22050;
    EXPECT_EQ(file->NegotiateStreamFormat(0, 0, &req), S_FALSE);
    EXPECT_EQ(req.wfx.nSamplesPerSec, 8000);
    EXPECT_EQ(file->NegotiateStreamFormat(0, 0, &req), S_OK);

    // Both the stream interface and its base answer with one object; unknown interfaces are refused.
    Com<IHvReadStream> base;
    Com<IUnknown> unk;
    Com<IHvReadVideoStream> video;
    EXPECT_EQ(audio->QueryInterface(IID_IHvReadStream, reinterpret_cast<void**>(base.out())), S_OK);
    EXPECT_EQ(static_cast<void*>(base.get()), static_cast<void*>(audio.get()));
    EXPECT_EQ(audio->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unk.out())), S_OK);
    EXPECT_EQ(audio->QueryInterface(IID_IHvReadVideoStream, reinterpret_cast<void**>(video.out())),
              E_NOINTERFACE);
    EXPECT_EQ(video.get(), nullptr);

    wchar_t text[128];
    EXPECT_EQ(file->GetStreamText(text, 128, 0, HVSTREAMTEXT_ATTRIBUTES), S_OK);
    EXPECT_STREQ(text, L"8000 Hz, 16 Bit, Mono, PCM");
    EXPECT_EQ(file->GetStreamText(text, 128, 0, 7), S_FALSE);
    EXPECT_STREQ(text, L"");
    EXPECT_EQ(file->GetFormatName(text, 128), S_OK);
    EXPECT_STREQ(text, L"Wave");
    int64_t rate = 0;
    EXPECT_EQ(file->GetFileInfo(&rate, 8, HVFILEINFO_DATARATE), S_OK);
    EXPECT_EQ(rate, 16000);
}

// RF64 and BW64 keep their real sizes in ds64; the 32-bit fields say 0xFFFFFFFF.
std::vector<uint8_t> Rf64File(const char* magic, const std::vector<uint8_t>& fmt,
                              const std::vector<uint8_t>& data, bool withDs64 = true,
                              uint64_t dataSize64 = 0) {
    Bytes ds;
    ds.u64(0).u64(dataSize64 ? dataSize64 : data.size()).u64(0).u32(1).id("junk").u64(0);
    Bytes body;
    body.id("WAVE");
    if (withDs64) body.raw(Chunk("ds64", ds.b));
    body.raw(Chunk("fmt ", fmt)).raw(Chunk("data", data, 0xFFFFFFFF));
    Bytes file;
    file.id(magic).u32(0xFFFFFFFF).raw(body.b);
    uint64_t riff = file.size() - 8;
    if (withDs64)
        for (int i = 0; i < 8; ++i) file.b[20 + i] = uint8_t(riff >> (8 * i));
    return file.b;
}

TEST(WaveReader, Rf64AndBw64UseTheDs64Sizes) {
    TempDir dir;
    const auto data = Tone(333, 2, 3, false);
    for (const char* magic : {"RF64", "BW64"}) {
        Com<IHvReadFile> file;
        ASSERT_EQ(
            OpenWith(dir.Write(L"big.wav", Rf64File(magic, WaveFormat(1, 2, 48000, 24), data)), file.out()),
            S_OK)
            << magic;
        Com<IHvReadAudioStream> audio;
        ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
        int64_t len = 0;
        EXPECT_EQ(audio->GetLength(&len), S_OK);
        EXPECT_EQ(len, 333);
        EXPECT_EQ(ReadAllSamples(audio.get(), 100), data);
        wchar_t name[64];
        file->GetFormatName(name, 64);
        EXPECT_EQ(std::wstring(name), std::wstring(L"Wave ") + (magic[0] == 'R' ? L"RF64" : L"BW64"));
    }
}

std::vector<uint8_t> Cue(const std::vector<std::pair<uint32_t, uint32_t>>& points) {
    Bytes c;
    c.u32(uint32_t(points.size()));
    for (auto [id, sample] : points) c.u32(id).u32(sample).id("data").u32(0).u32(0).u32(sample);
    return Chunk("cue ", c.b);
}
std::vector<uint8_t> Labl(uint32_t id, const char* text) {
    Bytes l;
    l.u32(id).raw(text, strlen(text) + 1);
    return Chunk("labl", l.b);
}
std::vector<uint8_t> Ltxt(uint32_t id, uint32_t length) {
    Bytes l;
    l.u32(id).u32(length).id("rgn ").u16(0).u16(0).u16(0).u16(0);
    return Chunk("ltxt", l.b);
}
std::vector<uint8_t> Bext(const char* description, const char* originator, uint64_t timeReference,
                          const char* history) {
    Bytes b;
    b.text(description, 256)
        .text(originator, 32)
        .text("REF-1", 32)
        .text("2024-05-06", 10)
        .text("10:11:12", 8);
    b.u64(timeReference).u16(1);
    for (int i = 0; i < 64; ++i) b.u8(uint8_t(i));
    b.u16(0xFF10).u16(0x0102).u16(0).u16(0).u16(0);
    for (int i = 0; i < 180; ++i) b.u8(0);
    b.raw(history, strlen(history));
    return Chunk("bext", b.b);
}

std::vector<uint8_t> StreamBytes(IStream* s) {
    std::vector<uint8_t> out;
    uint8_t buf[256];
    ULONG got = 0;
    while (SUCCEEDED(s->Read(buf, sizeof(buf), &got)) && got) out.insert(out.end(), buf, buf + got);
    return out;
}

TEST(WaveReader, MarkersRegionsAndSummary) {
    TempDir dir;
    auto wav =
        WaveFile(WaveFormat(1, 1, 48000, 16), Tone(96000, 1, 2, false),
                 {Cue({{2, 48000}, {1, 24000}, {3, 72000}}),
                  List("adtl", {Labl(1, "Verse"), Labl(2, "Chorus"), Ltxt(2, 12000), Labl(3, "\xC3\x84nd")}),
                  List("INFO", {Chunk("INAM", {'T', 'i', 't', 'l', 'e', 0}),
                                Chunk("ICMT", {'N', 'o', 't', 'e', 0})})});
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(dir.Write(L"m.wav", wav), file.out()), S_OK);
    Com<IHvReadMeta> meta;
    ASSERT_EQ(file->GetMeta(meta.out()), S_OK);

    Com<IStream> markers;
    ASSERT_EQ(meta->GetMarkerStream(markers.out()), S_OK);
    Bytes want;
    want.u32(12).u32(100).u32(3);
    auto entry = [&](int64_t pos, int64_t len, int region, const wchar_t* name) {
        uint32_t bytes = uint32_t((wcslen(name) + 1) * 2);
        want.u32(28).u64(uint64_t(pos)).u64(uint64_t(len)).u32(uint32_t(region)).u32(bytes).raw(name, bytes);
    };
    entry(5000000, 0, 0, L"Verse");
    entry(10000000, 2500000, 1, L"Chorus");
    entry(15000000, 0, 0, L"\u00C4nd");
    EXPECT_EQ(StreamBytes(markers.get()), want.b);

    wchar_t text[64];
    EXPECT_EQ(meta->GetSummaryText(int(0x4D414E49) /* INAM */, text, 64), S_OK);
    EXPECT_STREQ(text, L"Title");
    EXPECT_EQ(meta->GetSummaryText(int(0x544E4D43) /* CMNT */, text, 64), S_OK);
    EXPECT_STREQ(text, L"Note");
    EXPECT_EQ(meta->GetSummaryText(int(0x45504154) /* TAPE */, text, 64), HV_E_NOTFOUND);
    EXPECT_STREQ(text, L"");
    Com<IStream> summary;
    ASSERT_EQ(meta->GetSummaryStream(summary.out()), S_OK);
    auto s = StreamBytes(summary.get());
    ASSERT_GE(s.size(), 12u);
    EXPECT_EQ(s[0], 12);
    EXPECT_EQ(s[4], 100);
    EXPECT_EQ(s[8], 3); // INAM, CMNT and ICMT
    Com<IStream> none;
    EXPECT_EQ(meta->GetCommandStream(none.out()), HV_E_NOTFOUND);
    _tagHVBWF_Chunk bwf;
    EXPECT_EQ(bwfmeta_LoadInfo(meta.get(), &bwf), HV_E_NOTFOUND);
}

TEST(WaveReader, BroadcastWaveDescription) {
    TempDir dir;
    auto wav =
        WaveFile(WaveFormat(1, 2, 48000, 24), Tone(480, 2, 3, false),
                 {Bext("Take 4 of scene 12", "Crale Recorder", 48000ull * 3600 * 10, "A=PCM,F=48000\r\n")});
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(dir.Write(L"b.wav", wav), file.out()), S_OK);
    wchar_t name[64];
    file->GetFormatName(name, 64);
    EXPECT_STREQ(name, L"Broadcast Wave");
    Com<IHvReadMeta> meta;
    ASSERT_EQ(file->GetMeta(meta.out()), S_OK);
    _tagHVBWF_Chunk bwf;
    ASSERT_EQ(bwfmeta_LoadInfo(meta.get(), &bwf), S_OK);
    EXPECT_EQ(bwf.dwFlags, HVBWF_F_TEXT | HVBWF_F_TIME | HVBWF_F_HISTORY);
    EXPECT_STREQ(bwf.szDescription, L"Take 4 of scene 12");
    EXPECT_STREQ(bwf.szOriginator, L"Crale Recorder");
    EXPECT_STREQ(bwf.szOriginatorReference, L"REF-1");
    EXPECT_STREQ(bwf.szOriginationDate, L"2024-05-06");
    EXPECT_STREQ(bwf.szOriginationTime, L"10:11:12");
    EXPECT_EQ(bwf.llTimeReference, 48000ll * 3600 * 10);
    EXPECT_EQ(bwf.nVersion, 1);
    EXPECT_EQ(bwf.abUMID[63], 63);
    EXPECT_EQ(bwf.aLoudness[0], int16_t(0xFF10));
    ASSERT_NE(bwf.hCodingHistory, nullptr);
    EXPECT_STREQ(static_cast<const wchar_t*>(bwf.hCodingHistory), L"A=PCM,F=48000\r\n");
    bwfmeta_FreeInfo(&bwf);
    EXPECT_EQ(bwf.hCodingHistory, nullptr);
    EXPECT_EQ(bwf.dwFlags, HVBWF_F_TEXT | HVBWF_F_TIME);
    wchar_t tc[32];
    EXPECT_EQ(meta->GetSummaryText(int(0x444F4354) /* TCOD */, tc, 32), S_OK);
    EXPECT_STREQ(tc, L"360000000000");
}

TEST(WaveReader, ConcurrentReadersSeeTheSameSamples) {
    TempDir dir;
    const auto data = Tone(20000, 2, 2, false);
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(dir.Write(L"t.wav", WaveFile(WaveFormat(1, 2, 44100, 16), data)), file.out()), S_OK);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            uint8_t buf[4 * 333];
            for (int round = 0; round < 200; ++round) {
                int64_t pos = (round * 97 + t * 1013) % 19000;
                _hvmemorytoken tok;
                HvMemoryToken_InitPlain(&tok, buf, sizeof(buf));
                unsigned got = 0;
                if (audio->ReadSamples(pos, &tok, 333, &got) != S_OK || got != 333 ||
                    memcmp(buf, data.data() + pos * 4, sizeof(buf)) != 0)
                    ++mismatches[size_t(t)];
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// Damaged files open with a failure or with what they really hold, never a crash or a huge allocation.
struct DamagedWave {
    const char* name;
    std::vector<uint8_t> bytes;
    HRESULT open;        // expected result of opening
    int64_t length = -1; // expected stream length when it opens
};

std::vector<DamagedWave> DamagedWaves() {
    const auto fmt = WaveFormat(1, 2, 48000, 16);
    const auto data = Tone(100, 2, 2, false);
    auto good = WaveFile(fmt, data);
    std::vector<DamagedWave> v;
    v.push_back({"empty", {}, HV_E_MALFORMED});
    v.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10), HV_E_MALFORMED});
    v.push_back(
        {"riff without chunks", std::vector<uint8_t>(good.begin(), good.begin() + 12), HV_E_MALFORMED});
    {
        auto b = good;
        b.resize(good.size() - 200); // recording cut short: keeps the 50 whole sample frames that arrived
        v.push_back({"truncated data", b, S_OK, 50});
    }
    {
        Bytes body;
        body.id("WAVE").raw(Chunk("fmt ", fmt)).raw(Chunk("data", data, 0x7FFFFFF0));
        v.push_back({"data size lies", Chunk("RIFF", body.b), S_OK, 100});
    }
    {
        Bytes body;
        body.id("WAVE").raw(Chunk("data", data));
        v.push_back({"no fmt", Chunk("RIFF", body.b), HV_E_MALFORMED});
    }
    {
        Bytes body;
        body.id("WAVE").raw(Chunk("fmt ", fmt));
        v.push_back({"no data", Chunk("RIFF", body.b), HV_E_MALFORMED});
    }
    {
        Bytes body;
        body.id("WAVE").raw(Chunk("fmt ", fmt, 0x10000000)).raw(Chunk("data", data));
        v.push_back({"fmt size lies", Chunk("RIFF", body.b), HV_E_MALFORMED});
    }
    v.push_back({"fmt too short", WaveFile(std::vector<uint8_t>(fmt.begin(), fmt.begin() + 12), data),
                 HV_E_MALFORMED});
    v.push_back({"zero channels", WaveFile(WaveFormat(1, 0, 48000, 16, 4), data), HV_E_MALFORMED});
    v.push_back({"absurd channels", WaveFile(WaveFormat(1, 60000, 48000, 16, 4), data), HV_E_MALFORMED});
    v.push_back({"zero rate", WaveFile(WaveFormat(1, 2, 0, 16), data), HV_E_MALFORMED});
    v.push_back({"block align lies", WaveFile(WaveFormat(1, 2, 48000, 16, 6), data), HV_E_MALFORMED});
    v.push_back({"odd bits", WaveFile(WaveFormat(1, 2, 48000, 12, 4), data), S_OK, 100});
    v.push_back({"compressed", WaveFile(WaveFormat(0x55, 2, 48000, 0, 1), data), HV_E_NOCODEC});
    v.push_back({"float of 16 bits", WaveFile(WaveFormat(3, 2, 48000, 16), data), HV_E_NOCODEC});
    v.push_back({"extensible too short", WaveFile(WaveFormat(0xFFFE, 2, 48000, 16), data), HV_E_MALFORMED});
    v.push_back({"empty data", WaveFile(fmt, {}), S_OK, 0});
    {
        Bytes cue;
        cue.u32(0xFFFFFFFF).u32(1).u32(0);
        v.push_back({"absurd cue count", WaveFile(fmt, data, {Chunk("cue ", cue.b)}), S_OK, 100});
    }
    v.push_back({"list size lies", WaveFile(fmt, data, {Chunk("LIST", {'a', 'd', 't', 'l'}, 0x7FFFFFFF)}),
                 S_OK, 100});
    {
        Bytes adtl;
        adtl.id("adtl").id("labl").u32(0x7FFFFFF0).u32(1);
        v.push_back(
            {"label size lies", WaveFile(fmt, data, {Cue({{1, 5}}), Chunk("LIST", adtl.b)}), S_OK, 100});
    }
    v.push_back(
        {"short bext", WaveFile(fmt, data, {Chunk("bext", std::vector<uint8_t>(100, 'x'))}), S_OK, 100});
    v.push_back({"rf64 without ds64", Rf64File("RF64", fmt, data, false), HV_E_MALFORMED});
    v.push_back({"rf64 ds64 data size lies", Rf64File("RF64", fmt, data, true, 1ull << 60), S_OK, 100});
    {
        auto b = good;
        b.insert(b.end(), {'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
        v.push_back({"trailing chunk cut", b, S_OK, 100});
    }
    return v;
}

TEST(WaveReader, DamagedFilesFailCleanly) {
    TempDir dir;
    int n = 0;
    for (const DamagedWave& d : DamagedWaves()) {
        SCOPED_TRACE(d.name);
        auto path = dir.Write(L"d" + std::to_wstring(n++) + L".wav", d.bytes);
        Com<IHvReadFile> file;
        HRESULT hr = OpenWith(path, file.out());
        EXPECT_EQ(hr, d.open);
        if (FAILED(hr)) {
            EXPECT_EQ(file.get(), nullptr);
            continue;
        }
        Com<IHvReadAudioStream> audio;
        ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
        int64_t len = -1;
        audio->GetLength(&len);
        EXPECT_EQ(len, d.length);
        ReadAllSamples(audio.get(), 64);
        Com<IHvReadMeta> meta;
        if (SUCCEEDED(file->GetMeta(meta.out()))) {
            Com<IStream> markers;
            meta->GetMarkerStream(markers.out());
        }
    }
}

} // namespace
