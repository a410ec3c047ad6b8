#include "fio_fixtures.h"

#include <algorithm>

using namespace fiotest;

namespace {

enum class AviIndex { Idx1, OpenDml, None };

struct AviSpec {
    const char* name;
    uint32_t fcc; // BI_RGB or a FourCC
    int bits;
    int height = 16; // negative: top-down RGB
    AviIndex index = AviIndex::Idx1;
    bool audio = true;
    int dropFrame = -1; // frame written as an empty chunk
};

constexpr int kWidth = 32, kFrames = 6, kRate = 25;

uint32_t Fcc(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

int FrameBytes(const AviSpec& s) {
    const int h = s.height < 0 ? -s.height : s.height;
    if (s.fcc != BI_RGB) return kWidth * 2 * h;
    return ((kWidth * s.bits + 31) / 32) * 4 * h;
}

struct AviContent {
    std::vector<uint8_t> file;
    std::vector<std::vector<uint8_t>> frames; // as each frame should read back
    std::vector<uint8_t> audio;
};

// Builds an AVI: video chunks '00db' and audio chunks '01wb' of varying sizes, indexed as asked. OpenDML
// files put the second half of the chunks into a RIFF AVIX part with their own standard indexes.
AviContent BuildAvi(const AviSpec& s) {
    AviContent out;
    const int fb = FrameBytes(s);
    const int streams = s.audio ? 2 : 1;
    Bytes f;
    auto beginList = [&](const char* id, const char* type) {
        f.id(id);
        size_t at = f.size();
        f.u32(0).id(type);
        return at;
    };
    auto endList = [&](size_t at) {
        f.put32(at, uint32_t(f.size() - at - 4));
        if (f.size() & 1) f.u8(0);
    };
    const size_t riff = beginList("RIFF", "AVI ");
    const size_t hdrl = beginList("LIST", "hdrl");
    Bytes avih;
    avih.u32(1000000 / kRate).u32(0).u32(0).u32(0x10).u32(kFrames).u32(0).u32(uint32_t(streams)).u32(0);
    avih.u32(kWidth).u32(uint32_t(s.height < 0 ? -s.height : s.height)).u32(0).u32(0).u32(0).u32(0);
    f.raw(Chunk("avih", avih.b));
    size_t indxEntries[2] = {0, 0};
    auto indx = [&](int stream, const char* ckid) {
        Bytes x;
        x.u16(4).u8(0).u8(0).u32(2).id(ckid).u32(0).u32(0).u32(0);
        for (int i = 0; i < 2; ++i) x.u64(0).u32(0).u32(0);
        indxEntries[stream] = f.size() + 8 + 24;
        f.raw(Chunk("indx", x.b));
    };
    {
        const size_t strl = beginList("LIST", "strl");
        Bytes strh;
        strh.id("vids").u32(s.fcc).u32(0).u16(0).u16(0).u32(0).u32(1).u32(kRate).u32(0).u32(kFrames).u32(0);
        strh.u32(0xFFFFFFFF).u32(0).u16(0).u16(0).u16(kWidth).u16(16);
        f.raw(Chunk("strh", strh.b));
        Bytes bih;
        bih.u32(40).u32(kWidth).u32(uint32_t(s.height)).u16(1).u16(uint16_t(s.bits)).u32(s.fcc).u32(0);
        bih.u32(0).u32(0).u32(0).u32(0);
        f.raw(Chunk("strf", bih.b));
        if (s.index == AviIndex::OpenDml) indx(0, "00db");
        endList(strl);
    }
    if (s.audio) {
        const size_t strl = beginList("LIST", "strl");
        Bytes strh;
        strh.id("auds").u32(0).u32(0).u16(0).u16(0).u32(0).u32(4).u32(48000 * 4).u32(0).u32(0).u32(0);
        strh.u32(0xFFFFFFFF).u32(4).u16(0).u16(0).u16(0).u16(0);
        f.raw(Chunk("strh", strh.b));
        Bytes wfx;
        wfx.raw(WaveFormat(1, 2, 48000, 16)).u16(0);
        f.raw(Chunk("strf", wfx.b));
        if (s.index == AviIndex::OpenDml) indx(1, "01wb");
        endList(strl);
    }
    if (s.index == AviIndex::OpenDml) {
        Bytes dmlh;
        dmlh.u32(kFrames);
        for (int i = 0; i < 244; ++i) dmlh.u8(0);
        const size_t odml = beginList("LIST", "odml");
        f.raw(Chunk("dmlh", dmlh.b));
        endList(odml);
    }
    endList(hdrl);

    struct Written {
        uint32_t ckid;
        uint64_t data;
        uint32_t size;
        int stream;
    };
    std::vector<Written> written;
    const auto tone = Tone(20000, 2, 2, false);
    size_t audioPos = 0;
    size_t movi = beginList("LIST", "movi");
    size_t moviType = movi + 4;
    size_t part = riff;
    int superUsed = 0;
    auto writeIndexes = [&](size_t base, size_t from) {
        for (int st = 0; st < streams; ++st) {
            Bytes ix;
            std::vector<Written> mine;
            for (size_t i = from; i < written.size(); ++i)
                if (written[i].stream == st) mine.push_back(written[i]);
            ix.u16(2).u8(0).u8(1).u32(uint32_t(mine.size())).id(st ? "01wb" : "00db").u64(base).u32(0);
            for (const Written& w : mine) ix.u32(uint32_t(w.data - base)).u32(w.size);
            const uint64_t at = f.size();
            f.raw(Chunk(st ? "ix01" : "ix00", ix.b));
            const size_t e = indxEntries[st] + 16 * size_t(superUsed);
            for (int i = 0; i < 8; ++i) f.b[e + size_t(i)] = uint8_t(at >> (8 * i));
            f.put32(e + 8, uint32_t(ix.size() + 8));
        }
        ++superUsed;
    };
    size_t partFirst = 0;
    for (int fr = 0; fr < kFrames; ++fr) {
        if (s.index == AviIndex::OpenDml && fr == kFrames / 2) {
            writeIndexes(part, partFirst);
            endList(movi);
            endList(part);
            part = beginList("RIFF", "AVIX");
            movi = beginList("LIST", "movi");
            partFirst = written.size();
        }
        std::vector<uint8_t> pic = fr == s.dropFrame ? std::vector<uint8_t>() : Pattern(size_t(fb), fr);
        out.frames.push_back(pic.empty() ? out.frames.back() : pic);
        written.push_back({Fcc("00db"), f.size() + 8, uint32_t(pic.size()), 0});
        f.raw(Chunk("00db", pic));
        if (s.audio) {
            const size_t bytes = size_t(1000 + 37 * (fr % 5) + fr) * 4;
            std::vector<uint8_t> a(tone.begin() + long(audioPos), tone.begin() + long(audioPos + bytes));
            audioPos += bytes;
            out.audio.insert(out.audio.end(), a.begin(), a.end());
            written.push_back({Fcc("01wb"), f.size() + 8, uint32_t(a.size()), 1});
            f.raw(Chunk("01wb", a));
        }
    }
    if (s.index == AviIndex::OpenDml) writeIndexes(part, partFirst);
    endList(movi);
    if (s.index == AviIndex::Idx1) {
        Bytes idx;
        for (const Written& w : written)
            idx.u32(w.ckid).u32(w.stream ? 0 : 0x10).u32(uint32_t(w.data - 8 - moviType)).u32(w.size);
        f.raw(Chunk("idx1", idx.b));
    }
    endList(part);
    out.file = f.b;
    return out;
}

std::vector<uint8_t> ReadFrameBytes(IHvReadVideoStream* v, int64_t frame, const HVGETFRAMEARGS* args,
                                    HVGETFRAMEINFO* info, HRESULT* hr) {
    int bytes = 0;
    EXPECT_EQ(v->GetFrameBufferSize(frame, args, &bytes), S_OK);
    std::vector<uint8_t> buf(size_t(bytes > 0 ? bytes : 1));
    _hvmemorytoken t;
    HvMemoryToken_InitPlain(&t, buf.data(), int32_t(buf.size()));
    int extra = -1;
    *hr = v->ReadFrame(frame, args, &t, info, &extra);
    return buf;
}

class AviFormats : public testing::TestWithParam<AviSpec> {};

TEST_P(AviFormats, FramesAndSamplesReadBackBitForBit) {
    const AviSpec& s = GetParam();
    TempDir dir;
    AviContent c = BuildAvi(s);
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(dir.Write(L"clip.avi", c.file), file.out()), S_OK);
    int count = 0;
    ASSERT_EQ(file->GetStreamCount(&count), S_OK);
    ASSERT_EQ(count, s.audio ? 2 : 1);
    _HVFILESTREAMFORMATINFOv2 rec{};
    rec.cbSize = sizeof(rec);
    ASSERT_EQ(file->GetStreamFormatInfo(&rec, 0, 1), S_OK);
    EXPECT_EQ(rec.eStreamType, HVSTREAM_VIDEO);
    EXPECT_EQ(rec.llLength, kFrames);
    EXPECT_EQ(rec.vex.cbSize, 64);
    EXPECT_EQ(rec.vex.dFPS, 25.0);
    EXPECT_EQ(rec.vex.dPixelAspect, 1.0);
    EXPECT_EQ(rec.vex.Alpha.eType, s.fcc == BI_RGB && s.bits == 32 ? 2 : 0);
    EXPECT_EQ(rec.bih.biWidth, kWidth);
    EXPECT_EQ(rec.bih.biCompression, s.fcc);
    EXPECT_EQ(int(rec.bih.biSizeImage), FrameBytes(s));
    int64_t duration = 0;
    EXPECT_EQ(file->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, 2400000);

    Com<IHvReadVideoStream> video;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_VIDEO, 0, video.out(), IID_IHvReadVideoStream), S_OK);
    double fps = 0;
    EXPECT_EQ(video->GetFrameRate(&fps), S_OK);
    EXPECT_EQ(fps, 25.0);
    for (int fr = 0; fr < kFrames; ++fr) {
        HVGETFRAMEINFO info{};
        HRESULT hr = E_FAIL;
        auto got = ReadFrameBytes(video.get(), fr, nullptr, &info, &hr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(got, c.frames[size_t(fr)]) << "frame " << fr;
        EXPECT_EQ(info.llFrame, fr);
        EXPECT_EQ(info.dVideoScale, 1.0);
        EXPECT_EQ(info.cbFrame, FrameBytes(s));
        EXPECT_EQ(info.bih.biCompression, s.fcc);
    }
    HVGETFRAMEINFO info{};
    EXPECT_EQ(video->GetFrameInfo(kFrames, nullptr, &info), S_FALSE);
    EXPECT_EQ(video->GetFrameInfo(0, nullptr, &info), S_OK);
    EXPECT_EQ(info.pitch.lPitch, s.fcc == BI_RGB ? ((kWidth * s.bits + 31) >> 3) & ~3 : kWidth * 2);

    if (s.audio) {
        Com<IHvReadAudioStream> audio;
        // Type -1 and index 1 is the audio stream of a file with video and audio.
        ASSERT_EQ(OpenStreamAs(file.get(), -1, 1, audio.out(), IID_IHvReadAudioStream), S_OK);
        int64_t len = 0;
        EXPECT_EQ(audio->GetLength(&len), S_OK);
        EXPECT_EQ(len, int64_t(c.audio.size() / 4));
        for (unsigned step : {1u, 333u, 5000u}) EXPECT_EQ(ReadAllSamples(audio.get(), step), c.audio) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Uncompressed, AviFormats,
    testing::Values(AviSpec{"rgb24_idx1", BI_RGB, 24}, AviSpec{"bgra32_idx1", BI_RGB, 32},
                    AviSpec{"yuy2_idx1", Fcc("YUY2"), 16}, AviSpec{"uyvy_idx1", Fcc("UYVY"), 16},
                    AviSpec{"rgb24_opendml", BI_RGB, 24, 16, AviIndex::OpenDml},
                    AviSpec{"yuy2_opendml", Fcc("YUY2"), 16, 16, AviIndex::OpenDml},
                    AviSpec{"bgra32_noindex", BI_RGB, 32, 16, AviIndex::None},
                    AviSpec{"uyvy_noindex_videoonly", Fcc("UYVY"), 16, 16, AviIndex::None, false},
                    AviSpec{"rgb24_topdown", BI_RGB, 24, -16},
                    AviSpec{"rgb24_dropped_frame", BI_RGB, 24, 16, AviIndex::Idx1, true, 2},
                    AviSpec{"yuy2_dropped_frame_opendml", Fcc("YUY2"), 16, 16, AviIndex::OpenDml, true, 4}),
    [](const testing::TestParamInfo<AviSpec>& i) { return std::string(i.param.name); });

TEST(AviReader, DeliversRgbOnRequest) {
    TempDir dir;
    AviContent c = BuildAvi({"yuy2", Fcc("YUY2"), 16, 16, AviIndex::Idx1, false});
    // Frame 0 becomes white, black and a mid grey in its first three pixel pairs.
    const uint8_t yuv[3][4] = {{235, 128, 235, 128}, {16, 128, 16, 128}, {126, 128, 126, 128}};
    // Patch the first frame of the file in place: locate it through the pattern.
    auto it = std::search(c.file.begin(), c.file.end(), c.frames[0].begin(), c.frames[0].end());
    ASSERT_NE(it, c.file.end());
    for (int k = 0; k < 3; ++k) std::copy(yuv[k], yuv[k] + 4, it + k * 4);
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(dir.Write(L"yuv.avi", c.file), file.out()), S_OK);
    Com<IHvReadVideoStream> video;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_VIDEO, 0, video.out(), IID_IHvReadVideoStream), S_OK);

    HVGETFRAMEARGS args{};
    args.dwFlags = HVGFA_FORMATONLY;
    args.cBitsPerPixel = 32;
    args.dScale = 1.0;
    HVGETFRAMEINFO info{};
    HRESULT hr = E_FAIL;
    auto rgb = ReadFrameBytes(video.get(), 0, &args, &info, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(info.bih.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(info.bih.biBitCount, 32);
    EXPECT_EQ(info.bih.biHeight, 16);
    EXPECT_EQ(info.cbFrame, kWidth * 4 * 16);
    // The top row of the picture is the last row of a bottom-up frame.
    const uint8_t* top = rgb.data() + size_t(15) * kWidth * 4;
    const uint8_t want[6] = {255, 255, 0, 0, 128, 128};
    for (int px = 0; px < 6; ++px) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(top[px * 4 + ch], want[px], 1) << px << "," << ch;
        EXPECT_EQ(top[px * 4 + 3], 255);
    }

    // SetFormat switches what the stream delivers; a request it cannot meet is answered with S_FALSE.
    _HVFILESTREAMFORMATINFOv2 req{};
    req.cbSize = sizeof(req);
    ASSERT_EQ(video->GetFormat(&req), S_OK);
    req.bih.biCompression = BI_RGB;
    req.bih.biBitCount = 24;
    req.bih.biSizeImage = kWidth * 3 * 16;
    EXPECT_EQ(video->SetFormat(&req), S_OK);
    EXPECT_EQ(req.bih.biBitCount, 24);
    int bytes = 0;
    EXPECT_EQ(video->GetFrameBufferSize(0, nullptr, &bytes), S_OK);
    EXPECT_EQ(bytes, kWidth * 3 * 16);
    req.bih.biCompression = Fcc("I420");
    EXPECT_EQ(video->SetFormat(&req), S_FALSE);
    EXPECT_EQ(req.bih.biBitCount, 24);
    _HVFILESTREAMFORMATINFOv2 empty{};
    empty.cbSize = sizeof(empty);
    empty.eStreamType = HVSTREAM_VIDEO;
    EXPECT_EQ(video->SetFormat(&empty), S_OK);
    EXPECT_EQ(empty.bih.biBitCount, 24);
    _HVFILESTREAMFORMATINFOv2 native{};
    EXPECT_EQ(video->GetNativeFormat(&native), S_OK);
    EXPECT_EQ(native.bih.biCompression, DWORD(Fcc("YUY2")));
}

TEST(AviReader, ReadsIntoASharedSection) {
    TempDir dir;
    AviContent c = BuildAvi({"rgb", BI_RGB, 24, 16, AviIndex::Idx1, false});
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(dir.Write(L"s.avi", c.file), file.out()), S_OK);
    Com<IHvReadVideoStream> video;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_VIDEO, 0, video.out(), IID_IHvReadVideoStream), S_OK);
    const int bytes = FrameBytes({"", BI_RGB, 24});
    HANDLE section =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(bytes + 64), nullptr);
    ASSERT_NE(section, nullptr);
    uint8_t* view = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
    _hvmemorytoken t{};
    t.hSection = uint64_t(uintptr_t(section));
    t.pBase = uint64_t(uintptr_t(view));
    t.cbSize = t.cbCapacity = bytes;
    t.cbOffset = 64;
    t.eKind = 1;
    t.dwOwnerPid = GetCurrentProcessId();
    EXPECT_EQ(video->ReadFrame(3, nullptr, &t, nullptr, nullptr), S_OK);
    EXPECT_EQ(0, memcmp(view + 64, c.frames[3].data(), size_t(bytes)));
    t.cbSize = t.cbCapacity = bytes - 1;
    EXPECT_EQ(video->ReadFrame(3, nullptr, &t, nullptr, nullptr), E_INVALIDARG);
    UnmapViewOfFile(view);
    CloseHandle(section);
}

struct DamagedAvi {
    const char* name;
    std::vector<uint8_t> bytes;
    HRESULT open;
    int frames = -1; // expected video length when it opens
    bool framesReadable = true;
};

void Patch(std::vector<uint8_t>& b, const char* find, size_t offset, uint32_t value) {
    auto it = std::search(b.begin(), b.end(), find, find + 4);
    ASSERT_NE(it, b.end()) << find;
    const size_t at = size_t(it - b.begin()) + offset;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
}

TEST(AviReader, DamagedFilesFailCleanly) {
    std::vector<DamagedAvi> cases;
    const AviSpec plain{"p", BI_RGB, 24};
    const AviSpec odml{"o", BI_RGB, 24, 16, AviIndex::OpenDml};
    auto good = BuildAvi(plain).file;
    cases.push_back(
        {"riff header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), HV_E_MALFORMED});
    {
        auto b = good;
        b.resize(b.size() / 2); // cut inside movi: idx1 is gone, the scan finds the whole chunks
        cases.push_back({"cut inside movi", b, S_OK, -3});
    }
    {
        auto b = good;
        Patch(b, "idx1", 8 + 8, 0x7FFFFFF0); // first entry points far outside: fall back to scanning
        cases.push_back({"idx1 offset outside", b, S_OK, kFrames});
    }
    {
        auto b = good;
        Patch(b, "idx1", 8 + 12, 0x7FFFFFF0); // first entry is huge
        cases.push_back({"idx1 size lies", b, S_OK, kFrames});
    }
    {
        auto b = good;
        Patch(b, "idx1", 4, 0x7FFFFFF0);
        cases.push_back({"idx1 chunk size lies", b, S_OK, kFrames});
    }
    {
        auto b = good;
        Patch(b, "avih", 8 + 16, 0xFFFFFFFF); // total frames: not trusted
        Patch(b, "strh", 8 + 32, 0xFFFFFFFF); // stream length: not trusted
        cases.push_back({"absurd frame counts", b, S_OK, kFrames});
    }
    {
        auto b = good;
        Patch(b, "strh", 8 + 20, 0); // scale 0
        cases.push_back({"zero scale", b, HV_E_MALFORMED});
    }
    {
        auto b = good;
        Patch(b, "strf", 8 + 4, 0x7FFFFFFF); // width
        cases.push_back({"absurd width", b, HV_E_MALFORMED});
    }
    {
        auto b = good;
        Patch(b, "strf", 4, 8); // a bitmap header of 8 bytes: the stream is not offered
        cases.push_back({"short strf", b, S_OK, -2});
    }
    {
        auto b = good;
        Patch(b, "vids", 0, Fcc("txts")); // no stream the reader offers
        Patch(b, "auds", 0, Fcc("mids"));
        cases.push_back({"zero streams", b, HV_E_MALFORMED});
    }
    {
        auto b = good;
        Patch(b, "movi", 0, Fcc("xxxx"));
        cases.push_back({"no movi", b, HV_E_MALFORMED});
    }
    {
        auto b = good;
        Patch(b, "hdrl", -8 + 4, 0x7FFFFFFF); // LIST hdrl size runs past the file
        cases.push_back({"hdrl size lies", b, HV_E_MALFORMED});
    }
    {
        auto b = good;
        Patch(b, "idx1", 8 + 12, 10); // the index gives the first frame 10 bytes: that frame cannot be read
        cases.push_back({"short frame", b, S_OK, kFrames, false});
    }
    auto goodOdml = BuildAvi(odml).file;
    {
        auto b = goodOdml;
        Patch(b, "indx", 8 + 4, 0xFFFFFFF0); // absurd super index entry count: falls back to scanning
        cases.push_back({"super index count lies", b, S_OK, kFrames});
    }
    {
        auto b = goodOdml;
        Patch(b, "ix00", 8 + 4, 0x0FFFFFFF); // absurd standard index entry count
        cases.push_back({"standard index count lies", b, S_OK, kFrames});
    }
    {
        auto b = goodOdml;
        Patch(b, "indx", 8 + 24, 0xFFFFFF00); // super index points outside the file
        cases.push_back({"super index offset outside", b, S_OK, kFrames});
    }
    {
        auto b = goodOdml;
        Patch(b, "AVIX", -8 + 4, 0x7FFFFFFF); // the second part claims to be huge
        cases.push_back({"avix size lies", b, S_OK, kFrames});
    }

    TempDir dir;
    int n = 0;
    for (const DamagedAvi& d : cases) {
        SCOPED_TRACE(d.name);
        Com<IHvReadFile> file;
        HRESULT hr = OpenWith(dir.Write(L"d" + std::to_wstring(n++) + L".avi", d.bytes), file.out());
        EXPECT_EQ(hr, d.open);
        if (FAILED(hr)) continue;
        Com<IHvReadVideoStream> video;
        HRESULT vs = OpenStreamAs(file.get(), HVSTREAM_VIDEO, 0, video.out(), IID_IHvReadVideoStream);
        if (d.frames == -2) {
            EXPECT_EQ(vs, E_INVALIDARG);
            continue;
        }
        ASSERT_EQ(vs, S_OK);
        int64_t len = -1;
        video->GetLength(&len);
        if (d.frames == -3) {
            EXPECT_GT(len, 0);
            EXPECT_LT(len, kFrames);
        } else {
            EXPECT_EQ(len, d.frames);
        }
        for (int64_t fr = 0; fr < len; ++fr) {
            HVGETFRAMEINFO info{};
            HRESULT rhr = E_FAIL;
            ReadFrameBytes(video.get(), fr, nullptr, &info, &rhr);
            if (d.framesReadable || fr > 0)
                EXPECT_EQ(rhr, S_OK) << fr;
            else
                EXPECT_EQ(rhr, HV_E_READ);
        }
        Com<IHvReadAudioStream> audio;
        if (SUCCEEDED(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream)))
            ReadAllSamples(audio.get(), 500);
    }
}

} // namespace
