// The built-in file writers over streams of the test's own: WAV and Wave64 bytes against files built by hand,
// AVI and image sequences read back by ffprobe and ffmpeg, cancellation and failures that leave no file.
#include "fio_ffmpeg.h"
#include "hvcore/hvrender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fio_render_test {

using fiotest::Bytes;

// The reference count and the members of a read stream that the writers never call.
template <typename Interface, const IID& kIid> class FakeStream : public Interface {
public:
    virtual ~FakeStream() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kIid)) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG n = --refs_;
        if (!n) delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFile(IHvReadFile**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamFlags(int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamPosition(int*, int*, int*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDuration(int64_t*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStart(int64_t*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Control(unsigned) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flush() override { return E_NOTIMPL; }

private:
    ULONG refs_ = 1;
};

// Audio whose interleaved 16-bit or float samples the test gives; it takes only its own format.
class FakeAudio final : public FakeStream<IHvReadAudioStream, IID_IHvReadAudioStream> {
public:
    FakeAudio(const WAVEFORMATEX& format, std::vector<uint8_t> data) : format_(format), data_(std::move(data)) {}
    HRESULT STDMETHODCALLTYPE GetLength(int64_t* length) override {
        *length = int64_t(data_.size() / format_.nBlockAlign);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBlockAlign(int* bytes) override {
        *bytes = format_.nBlockAlign;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* info) override {
        WAVEFORMATEXTENSIBLE w{};
        info->wfx.ToWaveFormatEx(&w);
        return w.Format.nChannels == format_.nChannels && w.Format.nSamplesPerSec == format_.nSamplesPerSec &&
                       w.Format.wBitsPerSample == format_.wBitsPerSample
                   ? S_OK
                   : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE ReadSamples(int64_t position, _hvmemorytoken* token, unsigned count,
                                          unsigned* read) override {
        const int64_t frames = int64_t(data_.size() / format_.nBlockAlign);
        *read = 0;
        if (position >= frames) return S_FALSE;
        const unsigned n = unsigned(std::min<int64_t>(count, frames - position));
        std::memcpy(reinterpret_cast<uint8_t*>(token->pBase) + token->cbOffset,
                    data_.data() + position * format_.nBlockAlign, size_t(n) * format_.nBlockAlign);
        *read = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReadSamplesEx(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetReadPosition(int64_t) override { return E_NOTIMPL; }

private:
    WAVEFORMATEX format_;
    std::vector<uint8_t> data_;
};

// The BGRA value of pixel (x, y) of frame n (y counted from the top).
uint8_t Channel(int c, int x, int y, int64_t n) {
    return uint8_t(c == 0 ? x * 4 + n : c == 1 ? y * 5 : c == 2 ? (x + y) * 3 + n * 7 : 255);
}

// Frames of a pattern; a frame number at or beyond failAt fails.
class FakeVideo final : public FakeStream<IHvReadVideoRenderStream, IID_IHvReadVideoRenderStream> {
public:
    FakeVideo(int width, int height, double fps, int64_t frames, int64_t failAt = -1)
        : w_(width), h_(height), fps_(fps), frames_(frames), failAt_(failAt), px_(size_t(width) * height * 4) {}
    HRESULT STDMETHODCALLTYPE GetLength(int64_t* length) override {
        *length = frames_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* f) override {
        BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w_, h_, 1, 32, BI_RGB, DWORD(w_ * h_ * 4), 0, 0, 0, 0};
        tHVVIDEOEXTENSION vex{};
        HvFio_InitVideoExtension(&vex, fps_, 0, 1.0);
        return HvFio_SetStreamFormatInfo(f, &bih, &vex, 0);
    }
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* f) override { return GetFormat(f); }
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetFrameBufferSize(int64_t, const HVGETFRAMEARGS*, int*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE RenderFrame(int64_t n, _hvmemorytoken* token, void** pixels, HVGETFRAMEINFO* info,
                                          int* bytes) override {
        if (n >= frames_) return S_FALSE;
        if (failAt_ >= 0 && n >= failAt_) return E_FAIL;
        EXPECT_FALSE(out_) << "a frame was asked for before the last one was given back";
        out_ = true;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                for (int c = 0; c < 4; ++c) px_[(size_t(h_ - 1 - y) * w_ + x) * 4 + c] = Channel(c, x, y, n);
        HvMemoryToken_InitPlain(token, px_.data(), int32_t(px_.size()));
        *pixels = px_.data();
        std::memset(info, 0, sizeof(*info));
        info->bih = {sizeof(BITMAPINFOHEADER), w_, h_, 1, 32, BI_RGB, DWORD(px_.size()), 0, 0, 0, 0};
        info->pitch.lPitch = w_ * 4;
        *bytes = int(px_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseFrame(void* release) override {
        if (release) out_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RenderFrameInto(int64_t, _HVFILESTREAMFORMATINFOv2*, _hvmemorytoken*, HVGETFRAMEINFO*,
                                              int*) override {
        return E_NOTIMPL;
    }

private:
    int w_, h_;
    double fps_;
    int64_t frames_, failAt_;
    std::vector<uint8_t> px_;
    bool out_ = false;
};

// Progress that asks to stop at a position (never when -1) and records the last one.
class StopAt final : public IHvProgress {
public:
    explicit StopAt(int64_t at) : at_(at) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Begin(LPCWSTR, int64_t) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetText(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetRange(int64_t total) override {
        total_ = total;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPosition(int64_t position) override {
        last = position;
        return at_ >= 0 && position >= at_ ? HV_E_RENDERCANCELLED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE TestCancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Finish() override { return S_OK; }
    int64_t last = -1;
    int64_t total_ = 0;

private:
    int64_t at_;
};

WAVEFORMATEX Format(int tag, int channels, int rate, int bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WORD(tag);
    f.nChannels = WORD(channels);
    f.nSamplesPerSec = DWORD(rate);
    f.wBitsPerSample = WORD(bits);
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    return f;
}

std::vector<uint8_t> Ramp(size_t bytes) {
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i) v[i] = uint8_t(i * 7 + 3);
    return v;
}

struct Render {
    HRESULT hr = E_FAIL;
    std::wstring name;
};

// Renders the streams through the class's template of that name (the project-default one when empty), fitted
// to a project of the audio format and a 64 x 48 picture at fps.
Render RenderWith(const GUID& clsid, const wchar_t* templateName, const std::wstring& path,
                  std::vector<IUnknown*> streams, const WAVEFORMATEX& audio, double fps, IHvProgress* progress) {
    Render r;
    IHvRenderFileClass* cls = nullptr;
    EXPECT_EQ(HvFio_GetRenderFileClassById(clsid, &cls), S_OK);
    if (!cls) return r;
    tagHVTEMPLATExV2 basic;
    BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), 64, 48, 1, 32, BI_RGB, 64 * 48 * 4, 0, 0, 0, 0};
    EXPECT_EQ(HvFio_InitBasicTemplate(&basic, 1, &audio, 1, &bih, fps, 0, 1.0, 0), S_OK);
    tagHVTEMPLATExV2* chosen = templateName && *templateName ? HvFio_GetTemplateByName(cls, templateName) : nullptr;
    tagHVTEMPLATExV2* templ = nullptr;
    EXPECT_EQ(cls->AdaptTemplate(&basic, chosen, &templ), S_OK);
    IHvRenderFile* writer = nullptr;
    if (templ) EXPECT_EQ(cls->CreateRenderFile(templ, &writer), S_OK);
    if (writer) {
        for (size_t i = 0; i < streams.size(); ++i) EXPECT_EQ(writer->AddStream(streams[i], int(i)), S_OK);
        EXPECT_EQ(writer->SetMeta(nullptr), S_OK);
        EXPECT_EQ(writer->SetFileName(path.c_str()), S_OK);
        r.hr = writer->Render(progress);
        wchar_t name[MAX_PATH] = {};
        writer->GetFileName(name, MAX_PATH);
        r.name = name;
        writer->Close();
        writer->Release();
    }
    for (IUnknown* s : streams) s->Release();
    std::free(templ);
    std::free(chosen);
    cls->Release();
    return r;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::map<std::string, std::string> Probe(const std::wstring& path, const char* stream, const char* entries) {
    return cratest::ProbeStream(path, stream, entries);
}

std::vector<uint8_t> Decode(const std::wstring& input, int64_t n, const std::wstring& folder) {
    return cratest::DecodeFrameBgr(input, n, folder);
}

void ExpectPattern(const std::vector<uint8_t>& bgr, int64_t n) {
    ASSERT_EQ(bgr.size(), size_t(64 * 48 * 3));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(bgr[(size_t(y) * 64 + x) * 3 + c], Channel(c, x, y, n)) << x << "," << y << " c" << c;
}

TEST(FioRender, WaveFilesMatchFilesBuiltByHand) {
    const std::wstring folder = cratest::TempFolder(L"fio_render_wave");
    const WAVEFORMATEX pcm = Format(WAVE_FORMAT_PCM, 2, 48000, 16);
    const std::vector<uint8_t> data = Ramp(1001 * 4);
    StopAt progress(-1);
    const Render r = RenderWith(CLSID_HvWaveRenderer, L"16 Bit PCM", folder + L"a.wav",
                                {new FakeAudio(pcm, data)}, pcm, 25, &progress);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.name, folder + L"a.wav");
    EXPECT_EQ(progress.last, 1001);
    Bytes want;
    want.id("RIFF").u32(4 + 8 + 16 + 8 + uint32_t(data.size())).id("WAVE").id("fmt ").u32(16);
    want.u16(1).u16(2).u32(48000).u32(192000).u16(4).u16(16);
    want.id("data").u32(uint32_t(data.size())).raw(data);
    EXPECT_EQ(fiotest::ReadWhole(folder + L"a.wav"), want.b);

    // Float mono in Wave64: 16-byte chunk ids, sizes that count their 24-byte headers, 8-byte alignment.
    const WAVEFORMATEX flt = Format(WAVE_FORMAT_IEEE_FLOAT, 1, 44100, 32);
    const std::vector<uint8_t> fdata = Ramp(333 * 4);
    const Render r64 = RenderWith(CLSID_HvWave64Renderer, L"32 Bit Float", folder + L"b.w64",
                                  {new FakeAudio(flt, fdata)}, flt, 25, nullptr);
    ASSERT_EQ(r64.hr, S_OK);
    const GUID riff = {0x66666972, 0x912E, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
    const GUID wave = {0x65766177, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
    const GUID fmt = {0x20746D66, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
    const GUID dat = {0x61746164, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
    Bytes w64;
    const uint64_t dataChunk = 24 + fdata.size();
    w64.raw(&riff, 16).u64(16 + 8 + 16 + 24 + 18 + 6 + dataChunk).raw(&wave, 16);
    w64.raw(&fmt, 16).u64(24 + 18).u16(3).u16(1).u32(44100).u32(176400).u16(4).u16(32).u16(0);
    w64.u16(0).u32(0); // to the 8-byte boundary
    w64.raw(&dat, 16).u64(dataChunk).raw(fdata);
    EXPECT_EQ(fiotest::ReadWhole(folder + L"b.w64"), w64.b);
    const auto probe = Probe(folder + L"b.w64", "a:0", "sample_rate,channels,duration_ts");
    EXPECT_EQ(probe.at("sample_rate"), "44100");
    EXPECT_EQ(probe.at("channels"), "1");
    EXPECT_EQ(probe.at("duration_ts"), "333");
}

TEST(FioRender, AviCarriesEveryFrameAndSampleInterleaved) {
    const std::wstring folder = cratest::TempFolder(L"fio_render_avi");
    const WAVEFORMATEX pcm = Format(WAVE_FORMAT_PCM, 2, 48000, 16);
    struct Case {
        double fps;
        const char* rate;
        int64_t frames;
    } cases[] = {{25.0, "25/1", 12}, {30000.0 / 1001.0, "30000/1001", 7}};
    for (const Case& c : cases) {
        const int64_t samples = int64_t(std::llround(c.frames / c.fps * 48000)) + 10; // audio outlasts the video
        const std::wstring path = folder + L"movie.avi";
        const Render r = RenderWith(CLSID_HvAviRenderer, L"", path,
                                    {new FakeVideo(64, 48, c.fps, c.frames), new FakeAudio(pcm, Ramp(size_t(samples) * 4))},
                                    pcm, c.fps, nullptr);
        ASSERT_EQ(r.hr, S_OK) << c.rate;
        const auto video = Probe(path, "v:0", "codec_name,width,height,r_frame_rate,nb_read_frames");
        EXPECT_EQ(video.at("width"), "64");
        EXPECT_EQ(video.at("height"), "48");
        EXPECT_EQ(video.at("r_frame_rate"), c.rate);
        EXPECT_EQ(video.at("nb_read_frames"), std::to_string(c.frames));
        const auto audio = Probe(path, "a:0", "sample_rate,channels");
        EXPECT_EQ(audio.at("sample_rate"), "48000");
        EXPECT_EQ(audio.at("channels"), "2");
        const std::wstring pcm16 = folder + L"audio.raw";
        fiotest::Ffmpeg("-i " + fiotest::Q(path) + " -map 0:a -f s16le " + fiotest::Q(pcm16));
        EXPECT_TRUE(fiotest::ReadWhole(pcm16) == Ramp(size_t(samples) * 4)) << c.rate;
        ExpectPattern(Decode(path, 3, folder), 3);
    }
}

TEST(FioRender, ImageSequencesNumberTheirFiles) {
    const std::wstring folder = cratest::TempFolder(L"fio_render_images");
    const WAVEFORMATEX pcm = Format(WAVE_FORMAT_PCM, 2, 48000, 16);
    const Render r = RenderWith(CLSID_HvPngSequenceRenderer, L"", folder + L"shot.png",
                                {new FakeVideo(64, 48, 25, 3)}, pcm, 25, nullptr);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.name, folder + L"shot000000.png");
    EXPECT_TRUE(Exists(folder + L"shot000002.png"));
    EXPECT_FALSE(Exists(folder + L"shot000003.png"));
    ExpectPattern(Decode(folder + L"shot000002.png", 0, folder), 2);

    wchar_t name[MAX_PATH];
    EXPECT_EQ(HvFio_ImageSequenceFileName(L"C:\\a.b\\clip", 12, name, MAX_PATH), S_OK);
    EXPECT_STREQ(name, L"C:\\a.b\\clip000012");
    EXPECT_EQ(HvFio_ImageSequenceFileName(L"C:\\x.tif", 1234567, name, MAX_PATH), S_OK);
    EXPECT_STREQ(name, L"C:\\x1234567.tif");
    EXPECT_EQ(HvFio_ImageSequenceFileName(L"C:\\x.tif", 1, name, 8), E_NOT_SUFFICIENT_BUFFER);
}

TEST(FioRender, CancelledAndFailedRendersLeaveNoFile) {
    const std::wstring folder = cratest::TempFolder(L"fio_render_fail");
    const WAVEFORMATEX pcm = Format(WAVE_FORMAT_PCM, 2, 48000, 16);
    StopAt stop(5);
    Render r = RenderWith(CLSID_HvAviRenderer, L"", folder + L"cut.avi", {new FakeVideo(64, 48, 25, 20)}, pcm, 25, &stop);
    EXPECT_EQ(r.hr, HV_E_RENDERCANCELLED);
    EXPECT_FALSE(Exists(folder + L"cut.avi"));

    r = RenderWith(CLSID_HvAviRenderer, L"", folder + L"broken.avi", {new FakeVideo(64, 48, 25, 20, 4)}, pcm, 25,
                   nullptr);
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_FALSE(Exists(folder + L"broken.avi"));

    StopAt stopImages(2);
    r = RenderWith(CLSID_HvJpegSequenceRenderer, L"", folder + L"seq.jpg", {new FakeVideo(64, 48, 25, 9)}, pcm, 25,
                   &stopImages);
    EXPECT_EQ(r.hr, HV_E_RENDERCANCELLED);
    EXPECT_FALSE(Exists(folder + L"seq000000.jpg"));
    EXPECT_FALSE(Exists(folder + L"seq000001.jpg"));

    // A folder that does not exist: the system's error, nothing written.
    r = RenderWith(CLSID_HvWaveRenderer, L"", folder + L"missing\\a.wav", {new FakeAudio(pcm, Ramp(400))}, pcm, 25,
                   nullptr);
    EXPECT_EQ(r.hr, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    // A writer without the stream it writes.
    r = RenderWith(CLSID_HvWaveRenderer, L"", folder + L"none.wav", {}, pcm, 25, nullptr);
    EXPECT_EQ(r.hr, HV_E_NODATA);
    EXPECT_FALSE(Exists(folder + L"none.wav"));
}

TEST(FioRender, ClassesAreFoundByNameOrExtension) {
    struct Case {
        const wchar_t* name;
        const wchar_t* path;
        const GUID* clsid; // null: none
    } cases[] = {
        {L"", L"C:\\out\\a.wav", &CLSID_HvWaveRenderer},
        {nullptr, L"C:\\out\\a.W64", &CLSID_HvWave64Renderer},
        {L"", L"C:\\out.d\\movie.AVI", &CLSID_HvAviRenderer},
        {L"", L"C:\\f.jpeg", &CLSID_HvJpegSequenceRenderer},
        {L"", L"C:\\f.tif", &CLSID_HvTiffSequenceRenderer},
        {L"", L"C:\\f.bmp", &CLSID_HvBmpSequenceRenderer},
        {L"Wave64", L"C:\\f.wav", &CLSID_HvWave64Renderer},
        {L".png", L"C:\\f.wav", &CLSID_HvPngSequenceRenderer},
        {L"", L"C:\\f.mp4", nullptr},
        {L"", L"C:\\dotted.dir\\noext", nullptr},
        {L"Nothing", L"C:\\f.wav", nullptr},
    };
    for (const Case& c : cases) {
        IHvRenderFileClass* cls = nullptr;
        const HRESULT hr = HvFio_FindRenderFileClass(c.name, c.path, &cls);
        if (!c.clsid) {
            EXPECT_EQ(hr, HV_E_NORENDERER) << c.path;
            EXPECT_EQ(cls, nullptr);
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.path;
        GUID id{};
        cls->GetClassId(&id);
        EXPECT_TRUE(IsEqualGUID(id, *c.clsid)) << c.path;
        cls->Release();
    }
    IHvRenderFileClass* avi = nullptr;
    ASSERT_EQ(HvFio_GetRenderFileClassById(CLSID_HvAviRenderer, &avi), S_OK);
    wchar_t ext[8];
    EXPECT_EQ(HvFio_GetDefaultRendererExtension(avi, ext, 8), S_OK);
    EXPECT_STREQ(ext, L".avi");
    EXPECT_EQ(HvFio_GetTemplateByName(avi, L"no such template"), nullptr);
    avi->Release();
}

TEST(FioRender, ProjectDefaultTemplateTakesTheProjectFormats) {
    const WAVEFORMATEX pcm24 = Format(WAVE_FORMAT_PCM, 2, 96000, 24);
    BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), 1280, 720, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    tagHVTEMPLATExV2 basic;
    ASSERT_EQ(HvFio_InitBasicTemplate(&basic, 1, &pcm24, 1, &bih, 50.0, 1, 1.0, 0), S_OK);
    const auto* raw = reinterpret_cast<const uint8_t*>(&basic);
    int32_t rate = 0, channels = 0, width = 0, field = 0;
    double fps = 0;
    std::memcpy(&rate, raw + 80, 4);
    std::memcpy(&channels, raw + 84, 4);
    std::memcpy(&width, raw + 268, 4);
    std::memcpy(&field, raw + 316, 4);
    std::memcpy(&fps, raw + 320, 8);
    EXPECT_EQ(rate, 96000);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(fps, 50.0);

    IHvRenderFileClass* wave = nullptr;
    ASSERT_EQ(HvFio_GetRenderFileClassById(CLSID_HvWaveRenderer, &wave), S_OK);
    tagHVTEMPLATExV2* t = nullptr;
    ASSERT_EQ(HvFio_MakeProjectDefaultTemplate(wave, &basic, &t), S_OK);
    EXPECT_STREQ(t->szName, L"Project Settings");
    EXPECT_EQ(t->audio.nSamplesPerSec, 96000);
    EXPECT_EQ(t->audio.wBitsPerSample, 24);
    EXPECT_EQ(t->cVideoStreams, 0);
    std::free(t);
    wave->Release();
}

} // namespace fio_render_test
