#include "fio_fixtures.h"
#include "hvcore/hvrender.h"

using namespace fiotest;

namespace {

template <class T> T At(const void* rec, size_t offset) {
    T v;
    memcpy(&v, static_cast<const uint8_t*>(rec) + offset, sizeof(T));
    return v;
}

TEST(FioRecords, AudioRecordBytes) {
    WAVEFORMATEX wfx{WAVE_FORMAT_PCM, 2, 48000, 48000 * 6, 6, 24, 0};
    _HVFILESTREAMFORMATINFOv2 rec;
    memset(&rec, 0xCD, sizeof(rec));
    ASSERT_EQ(HvFio_SetStreamFormatInfo(&rec, &wfx, nullptr, 123456789012LL), S_OK);
    EXPECT_EQ(At<int32_t>(&rec, 0), 184);
    EXPECT_EQ(At<int32_t>(&rec, 4), 1);
    EXPECT_EQ(At<int64_t>(&rec, 8), 123456789012LL);
    EXPECT_EQ(At<int64_t>(&rec, 16), 0);
    EXPECT_EQ(At<int32_t>(&rec, 24), 0); // no audio extension
    EXPECT_EQ(At<int32_t>(&rec, 88 + 8), 48000);
    EXPECT_EQ(At<int32_t>(&rec, 88 + 12), 2);
    EXPECT_EQ(rec.wfx.BitsPerSample(), 24);
    EXPECT_EQ(rec.wfx.FormatTag(), WAVE_FORMAT_PCM);
    EXPECT_EQ(rec.wfx.eSampleType, HVSAMPLE_INT24);
    EXPECT_FALSE(rec.wfx.IsCompressed());
    WAVEFORMATEXTENSIBLE back;
    EXPECT_EQ(rec.wfx.ToWaveFormatEx(&back), int(sizeof(WAVEFORMATEX)));
    EXPECT_EQ(0, memcmp(&back.Format, &wfx, sizeof(WAVEFORMATEX)));

    _hvwaveformat w;
    ASSERT_EQ(w.InitAsWfx(WAVE_FORMAT_IEEE_FLOAT, 44100, 32, 6, 0x3F, 0), S_OK);
    EXPECT_EQ(w.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(w.FormatTag(), WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(w.eSampleType, HVSAMPLE_FLOAT32);
    EXPECT_EQ(w.nBlockAlign, 24);
    EXPECT_EQ(w.dwChannelMask, 0x3Fu);
}

TEST(FioRecords, VideoRecordAndFrameInfoBytes) {
    BITMAPINFOHEADER bih{sizeof(bih), 720, 480, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    tHVVIDEOEXTENSION vex;
    HvFio_InitVideoExtension(&vex, 30000.0 / 1001, 2, 0.9);
    vex.Alpha.eType = 2;
    _HVFILESTREAMFORMATINFOv2 rec;
    ASSERT_EQ(HvFio_SetStreamFormatInfo(&rec, &bih, &vex, 300), S_OK);
    EXPECT_EQ(At<int32_t>(&rec, 4), 2);
    EXPECT_EQ(At<int64_t>(&rec, 8), 300);
    EXPECT_EQ(At<int32_t>(&rec, 24), 64);
    EXPECT_EQ(At<int32_t>(&rec, 28), -1);
    EXPECT_EQ(At<int32_t>(&rec, 32), 0);
    EXPECT_EQ(At<int32_t>(&rec, 36), 2);
    EXPECT_EQ(At<double>(&rec, 40), 30000.0 / 1001);
    EXPECT_EQ(At<double>(&rec, 48), 0.9);
    EXPECT_EQ(At<double>(&rec, 56), 0.0);
    EXPECT_EQ(At<int32_t>(&rec, 64), 2);
    EXPECT_EQ(At<int32_t>(&rec, 88), 40);
    EXPECT_EQ(At<int32_t>(&rec, 92), 720);
    EXPECT_EQ(At<int32_t>(&rec, 96), 480);
    EXPECT_EQ(At<uint32_t>(&rec, 88 + 20), 720u * 480 * 4); // image size filled in

    HVGETFRAMEARGS args{};
    args.dwFlags = 2;
    args.fccPixelType = 0x32595559;
    args.cBitsPerPixel = 16;
    args.eQuality = 3;
    args.dScale = 0.5;
    EXPECT_EQ(At<uint32_t>(&args, 4), 0x32595559u);
    EXPECT_EQ(At<uint16_t>(&args, 8), 16);
    EXPECT_EQ(At<int32_t>(&args, 12), 3);
    EXPECT_EQ(At<double>(&args, 16), 0.5);
}

TEST(FioRecords, FrameSizesOfYuvAndRgb) {
    struct Case {
        uint32_t fcc;
        int w, h, bits;
        int bytes, pitch;
    } cases[] = {
        {0x32595559 /* YUY2 */, 720, 480, 16, 720 * 2 * 480, 1440},
        {0x59565955 /* UYVY */, 7, 2, 16, 8 * 2 * 2, 16},
        {0x30323449 /* I420 */, 4, 4, 12, 16 + 4 + 4, 4},
        {0x30313276 /* v210 */, 1920, 2, 20, (1920 + 47) / 48 * 128 * 2, (1920 + 47) / 48 * 128},
        {BI_RGB, 3, 2, 24, 12 * 2, 12},
        {BI_RGB, 5, -3, 32, 20 * 3, 20},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER b{sizeof(b), c.w, c.h, 1, WORD(c.bits), c.fcc, 0, 0, 0, 0, 0};
        tHVYUVPITCH p{};
        EXPECT_EQ(HvFio_FrameBytes(&b, &p), c.bytes) << c.fcc;
        EXPECT_EQ(p.lPitch, c.pitch) << c.fcc;
    }
    BITMAPINFOHEADER i420{sizeof(i420), 4, 4, 1, 12, 0x30323449, 0, 0, 0, 0, 0};
    tHVYUVPITCH p{};
    EXPECT_EQ(HvYUVImageBytesAndOffsets(&i420, &p), 24);
    EXPECT_EQ(p.lUOffset, 16);
    EXPECT_EQ(p.lUPitch, 2);
    EXPECT_EQ(p.lVOffset, 20);
    BITMAPINFOHEADER rgb{sizeof(rgb), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(HvYUVImageBytesAndOffsets(&rgb, nullptr), 0);
    BITMAPINFOHEADER huge{sizeof(huge), 0x7FFFFFFF, 0x7FFFFFFF, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(HvFio_FrameBytes(&huge, nullptr), 0);
}

TEST(FioTime, ConversionsRoundAsEveryReaderMust) {
    int64_t t = -1;
    EXPECT_EQ(HvFio_TimeFromSamples(48000, 48000, &t), S_OK);
    EXPECT_EQ(t, 10000000);
    EXPECT_EQ(HvFio_TimeFromSamples(1, 44100, &t), S_OK);
    EXPECT_EQ(t, 227);
    EXPECT_EQ(HvFio_TimeFromSamples(5, 0, &t), E_FAIL);
    EXPECT_EQ(HvFio_SamplesFromTime(10000000, 44100), 44100);
    EXPECT_EQ(HvFio_SamplesFromTime(227, 44100), 1);
    EXPECT_EQ(HvFio_SamplesFromTime(113, 44100), 0);

    EXPECT_EQ(HvFio_TimeFromFrames(3, 25, &t), S_OK);
    EXPECT_EQ(t, 1200000);
    EXPECT_EQ(HvFio_TimeFromFrames(1, 30000.0 / 1001, &t), S_OK);
    EXPECT_EQ(t, 333666);
    EXPECT_EQ(HvFio_TimeFromFrames(1, 0, &t), E_FAIL);
    EXPECT_EQ(HvFio_TimeFromFrames(1, -25, &t), E_FAIL);
    EXPECT_EQ(HvFio_FramesFromTime(1200000, 25), 3);
    EXPECT_EQ(HvFio_FramesFromTime(1199999, 25), 3); // within the 1e-5 frame tolerance
    EXPECT_EQ(HvFio_FramesFromTime(1199990, 25), 2);
    EXPECT_EQ(HvFio_FramesFromTime(333666, 30000.0 / 1001), 1);
    // Frame starts and frame counts agree for a whole hour of NTSC frames.
    for (int64_t n = 0; n < 108000; n += 7) {
        ASSERT_EQ(HvFio_TimeFromFrames(n, 30000.0 / 1001, &t), S_OK);
        ASSERT_EQ(HvFio_FramesFromTime(t, 30000.0 / 1001), n);
    }
}

std::vector<uint8_t> SmallWave() {
    Bytes body;
    body.id("WAVE").raw(Chunk("fmt ", WaveFormat(1, 1, 8000, 16))).raw(Chunk("data", Tone(80, 1, 2, false)));
    return Chunk("RIFF", body.b);
}

TEST(FioManager, OptionsFromTheCreationRecord) {
    HVFILEIOCREATEINFO info{};
    info.cbSize = sizeof(info);
    info.qwOptionMask = (1ull << 1) | (1ull << 2) | (1ull << 53);
    info.alOptions[1] = 1;
    info.alOptions[2] = 0;
    info.alOptions[53] = 77;
    Com<IHvFileIOMgrForApp> mgr;
    ASSERT_EQ(HVFileIO_CreateInstance(mgr.out(), 0, &info), S_OK);
    int v = -1;
    EXPECT_EQ(mgr->GetOption(1, &v), S_OK);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(mgr->GetOption(2, &v), S_OK);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(mgr->GetOption(53, &v), S_OK);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(mgr->GetOption(10, &v), S_OK); // not given: its default
    EXPECT_EQ(v, 1);
    EXPECT_EQ(mgr->GetOption(54, &v), E_INVALIDARG);
    EXPECT_EQ(mgr->SetOption(3, 1), S_OK);
    EXPECT_EQ(mgr->GetOption(3, &v), S_OK);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(mgr->SetOption(-1, 1), E_INVALIDARG);

    info.cbSize = 200;
    Com<IHvFileIOMgrForApp> bad;
    EXPECT_EQ(HVFileIO_CreateInstance(bad.out(), 0, &info), E_INVALIDARG);
    EXPECT_EQ(bad.get(), nullptr);
    EXPECT_EQ(HVFileIO_CreateInstance(nullptr, 0, nullptr), E_POINTER);
}

TEST(FioManager, OpensByContentThenExtension) {
    TempDir dir;
    Com<IHvFileIOMgrForApp> mgr;
    ASSERT_EQ(HVFileIO_CreateInstance(mgr.out(), 0, nullptr), S_OK);
    Com<IHvReadFile> file;
    EXPECT_EQ(mgr->OpenReadFile(dir.Path(L"missing.wav").c_str(), file.out(), 0), HV_E_NOTFOUND);
    EXPECT_EQ(file.get(), nullptr);
    GUID rec{};
    EXPECT_EQ(mgr->OpenReadFileEx(dir.Path(L"missing.wav").c_str(), file.out(), &rec, 0), HV_E_NOTFOUND);
    EXPECT_EQ(mgr->OpenReadFile(dir.Write(L"notes.txt", {'h', 'e', 'l', 'l', 'o'}).c_str(), file.out(), 0),
              HV_E_NOREADER);
    EXPECT_EQ(mgr->OpenReadFile(L"", file.out(), 0), E_INVALIDARG);

    // A WAV file named .avi still opens as WAV; the class comes back through slot 19's record.
    const std::wstring odd = dir.Write(L"sound.avi", SmallWave());
    ASSERT_EQ(mgr->OpenReadFileEx(odd.c_str(), file.out(), &rec, 0), S_OK);
    EXPECT_TRUE(IsEqualGUID(rec, CLSID_HvWaveReader));
    Com<IHvReadFileClass> cls;
    ASSERT_EQ(file->GetFileClass(cls.out()), S_OK);
    GUID classRecord{};
    EXPECT_EQ(cls->GetClassRecord(&classRecord), S_OK);
    EXPECT_TRUE(IsEqualGUID(classRecord, CLSID_HvWaveReader));
    Com<IUnknown> writer;
    EXPECT_EQ(cls->GetMetaWriterClass(writer.out()), E_NOTIMPL);

    // A preferred class that cannot read the file gives way to the one that can.
    rec = CLSID_HvImageReader;
    ASSERT_EQ(mgr->OpenReadFileEx(odd.c_str(), file.out(), &rec, 0), S_OK);
    EXPECT_TRUE(IsEqualGUID(rec, CLSID_HvWaveReader));

    // The manager's slots are called by number.
    using OpenFn = HRESULT(STDMETHODCALLTYPE*)(IHvFileIOMgrForApp*, LPCWSTR, IHvReadFile**, int);
    OpenFn slot18 = (*reinterpret_cast<OpenFn**>(mgr.get()))[18];
    ASSERT_EQ(slot18(mgr.get(), odd.c_str(), file.out(), 0), S_OK);
    using CountFn = HRESULT(STDMETHODCALLTYPE*)(IHvReadFile*, int*);
    CountFn slot15 = (*reinterpret_cast<CountFn**>(file.get()))[15];
    int count = 0;
    EXPECT_EQ(slot15(file.get(), &count), S_OK);
    EXPECT_EQ(count, 1);
}

TEST(FioManager, ReaderClassesByIdAndIndex) {
    Com<IHvFileIOMgrForApp> mgr;
    ASSERT_EQ(HVFileIO_CreateInstance(mgr.out(), 0, nullptr), S_OK);
    int n = 0;
    ASSERT_EQ(mgr->GetReadFileClassCount(&n), S_OK);
    EXPECT_EQ(n, 4);
    for (int i = 0; i < n; ++i) {
        Com<IHvReadFileClass> cls;
        ASSERT_EQ(mgr->GetReadFileClassByIndex(i, cls.out()), S_OK);
        wchar_t ext[128];
        EXPECT_EQ(cls->GetExtensions(ext, 128), S_OK);
        EXPECT_NE(ext[0], 0);
    }
    Com<IHvReadFileClass> cls;
    EXPECT_EQ(mgr->GetReadFileClassByIndex(n, cls.out()), E_INVALIDARG);
    ASSERT_EQ(mgr->FindReadFileClass(CLSID_HvAviReader, cls.out()), S_OK);
    wchar_t name[64];
    EXPECT_EQ(cls->GetName(name, 64), S_OK);
    EXPECT_STREQ(name, L"Video for Windows");
    const uint8_t riffAvi[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
    EXPECT_EQ(cls->Identify(riffAvi, 12, L"x.avi"), S_OK);
    EXPECT_EQ(cls->Identify(riffAvi, 8, L"x.avi"), S_FALSE);
    EXPECT_EQ(mgr->FindReadFileClass(IID_IHvReadFile, cls.out()), HV_E_NOTFOUND);
    EXPECT_EQ(cls.get(), nullptr);

    HVFIOCLASSINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_EQ(mgr->GetClassInfo(CLSID_HvWaveReader, &info), S_OK);
    EXPECT_EQ(At<int32_t>(&info, 0), 592);
    EXPECT_TRUE(IsEqualGUID(At<GUID>(&info, 8), CLSID_HvWaveReader));
    EXPECT_TRUE(IsEqualGUID(At<GUID>(&info, 24), CLSID_HvWaveReader));
    EXPECT_STREQ(info.szName, L"Wave");
    EXPECT_EQ(mgr->GetClassInfo(IID_IHvReadFile, &info), HV_E_NOTFOUND);
    Com<IUnknown> render;
    EXPECT_EQ(mgr->GetRenderFileClass(CLSID_HvWaveReader, render.out()), HV_E_NOTFOUND);
    EXPECT_EQ(mgr->GetRenderFileClassCount(), HvFio_GetRenderFileClassCount());
    EXPECT_EQ(mgr->GetRenderFileClass(CLSID_HvWaveRenderer, render.out()), S_OK);
    EXPECT_NE(render.get(), nullptr);
}

TEST(FioReadFile, CloseKeepsTheReaderUsable) {
    TempDir dir;
    const std::wstring path = dir.Write(L"a.wav", SmallWave());
    Com<IHvReadFile> file;
    ASSERT_EQ(OpenWith(path, file.out()), S_OK);
    EXPECT_EQ(file->IsOpen(), S_OK);
    EXPECT_EQ(file->Open(12, 32), S_FALSE);
    Com<IHvReadAudioStream> audio;
    ASSERT_EQ(OpenStreamAs(file.get(), HVSTREAM_AUDIO, 0, audio.out(), IID_IHvReadAudioStream), S_OK);
    EXPECT_EQ(file->Close(), S_OK);
    EXPECT_EQ(file->IsOpen(), S_FALSE);
    EXPECT_EQ(ReadAllSamples(audio.get(), 30), Tone(80, 1, 2, false)); // the stream keeps what it reads
    int count = 0;
    EXPECT_EQ(file->GetStreamCount(&count), S_OK); // reopens on demand
    EXPECT_EQ(file->IsOpen(), S_OK);
    EXPECT_EQ(file->GetStreamCount(nullptr), E_INVALIDARG);

    wchar_t small[4];
    EXPECT_EQ(file->GetPath(small, 4), HV_E_PATHTOOLONG);
    wchar_t full[MAX_PATH];
    EXPECT_EQ(file->GetPath(full, MAX_PATH), S_OK);
    EXPECT_EQ(path, full);
    Com<IHvReadFile> fromStream;
    EXPECT_EQ(audio->GetFile(fromStream.out()), S_OK);
    EXPECT_EQ(fromStream.get(), file.get());
    int64_t v = 5;
    EXPECT_EQ(file->GetTimeValue(&v), E_NOTIMPL);
    EXPECT_EQ(v, 0);

    // A file removed while closed reports it is missing.
    file->Close();
    audio.reset();
    fromStream.reset();
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_EQ(file->Open(12, 32), HV_E_NOTFOUND);
    _HVFILESTREAMFORMATINFOv2 rec{};
    EXPECT_EQ(file->GetStreamFormatInfo(&rec, 0, 1), E_FAIL);
}

TEST(FioReadFile, UpgradesAnOlderVideoRecord) {
    _HVFILESTREAMFORMATINFOv2 rec{};
    rec.cbSize = 128;
    rec.eStreamType = HVSTREAM_VIDEO;
    rec.bih.biSize = 40;
    EXPECT_EQ(HvFio_ConvertToV2ifV1(nullptr, 0, &rec, sizeof(rec)), S_OK);
    EXPECT_EQ(rec.cbSize, 184);
    EXPECT_EQ(rec.vex.cbSize, 64);
    EXPECT_EQ(rec.vex.dPixelAspect, 1.0);
    EXPECT_EQ(HvFio_ConvertToV2ifV1(nullptr, 0, &rec, 100), E_INVALIDARG);
    rec.cbSize = 12;
    EXPECT_EQ(HvFio_ConvertToV2ifV1(nullptr, 0, &rec, sizeof(rec)), E_INVALIDARG);
}

} // namespace

