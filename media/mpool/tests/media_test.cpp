#include "hvcore/hvresult.h"
#include "media/mpool/markers.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/peaks.h"
#include "media/mpool/tests/task_environment.h"
#include "media/mpool/tests/wav_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace {

struct MediaHolder {
    HVMEDIA* media = nullptr;
    ~MediaHolder() {
        WaitForBackgroundTasks();
        HVMEDIA::Release(media);
    }
};

TEST(MediaObject, ToneFileOpensWithStreamsThatMatchTheWrittenSamples) {
    std::wstring path = TestFolder(L"open") + L"tone.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(48000, 2, 96000)));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    ASSERT_NE(h.media, nullptr);
    EXPECT_EQ(h.media->flags & MEDIAF_OFFLINE, 0u);
    ASSERT_EQ(h.media->streams.nItems, 1);
    HVMEDIASTREAM* s = HVMEDIA::GetStream(h.media, 0);
    EXPECT_EQ(s->tag, 9);
    EXPECT_EQ(s->type, MEDIASTREAM_AUDIO);
    EXPECT_EQ(s->index, 0);
    EXPECT_EQ(s->readerIndex, 0);
    EXPECT_EQ(s->media, h.media);
    EXPECT_EQ(s->sampleCount, 96000);
    EXPECT_EQ(s->sampleRate, 48000);
    EXPECT_EQ(s->channels, 2);
    EXPECT_EQ(s->length, 20000000);
    EXPECT_EQ(s->flags & (STREAMF_DONE | STREAMF_FAILED), 0u);
    EXPECT_EQ(s->bitsPerSample, 16);

    IHvReadAudioStream* audio = nullptr;
    ASSERT_EQ(MediaStream_GetAudioReader(s, &audio), S_OK);
    int16_t block[2 * 64];
    _hvmemorytoken token{};
    HvMemoryToken_InitPlain(&token, block, sizeof block);
    unsigned got = 0;
    ASSERT_EQ(audio->ReadSamples(1000, &token, 64, &got), S_OK);
    ASSERT_EQ(got, 64u);
    for (int f = 0; f < 64; ++f)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(block[2 * f + c], ToneSample(1000 + f, c, 48000));
    audio->Release();
    IHvReadVideoStream* video = nullptr;
    EXPECT_EQ(MediaStream_GetVideoReader(s, &video), HV_E_WRONG_STREAM_KIND);
}

TEST(MediaObject, MissingFileStaysOfflineWithNotFound) {
    std::wstring path = TestFolder(L"missing") + L"nothing.wav";
    MediaHolder h;
    EXPECT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), HV_E_NOTFOUND);
    ASSERT_NE(h.media, nullptr);
    EXPECT_NE(h.media->flags & MEDIAF_OFFLINE, 0u);
    HRESULT code = 0;
    wchar_t text[700];
    EXPECT_EQ(HVMEDIA::GetLastError(h.media, &code, text, 700), S_OK);
    EXPECT_EQ(code, HV_E_NOTFOUND);
    EXPECT_EQ(std::wstring(text), L"The media file " + path + L" could not be found.");
}

std::vector<uint8_t> Damaged(int kind) {
    std::vector<uint8_t> b = MakeToneWav(44100, 2, 4410);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    switch (kind) {
        case 0:
            b.resize(20);
            break; // cut inside the format chunk
        case 1:
            put32(40, 0xFFFFFFF0u);
            break; // data chunk lies about its size
        case 2:
            put32(16, 0x7FFFFFF0u);
            break; // format chunk lies about its size
        case 3:
            put32(22, 0);
            break; // zero channels
        case 4:
            put32(24, 0);
            break; // zero sample rate
        case 5:
            b.resize(44);
            break; // no samples at all
        case 6:
            std::memset(b.data() + 12, 0xAB, b.size() - 12);
            break; // garbage after the header
        case 7:
            b.resize(1000);
            break; // truncated samples
        case 8:
            put32(32, 0xFFFF0000u);
            break; // absurd block alignment
        default:
            b.clear();
            break; // empty file
    }
    return b;
}

TEST(MediaObject, DamagedFilesFailOrOpenWithinTheFile) {
    std::wstring folder = TestFolder(L"damaged");
    for (int kind = 0; kind <= 9; ++kind) {
        std::wstring path = folder + L"damaged" + std::to_wstring(kind) + L".wav";
        std::vector<uint8_t> bytes = Damaged(kind);
        ASSERT_TRUE(WriteBytes(path, bytes));
        MediaHolder h;
        HRESULT hr = HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0);
        ASSERT_NE(h.media, nullptr) << kind;
        if (FAILED(hr)) {
            EXPECT_EQ(hr, HV_E_MEDIA_OPEN) << kind;
            EXPECT_NE(h.media->flags & MEDIAF_OFFLINE, 0u) << kind;
            continue;
        }
        for (int i = 0; i < h.media->streams.nItems; ++i) {
            HVMEDIASTREAM* s = HVMEDIA::GetStream(h.media, i);
            if (s->type != MEDIASTREAM_AUDIO || s->sampleRate <= 0 || s->channels <= 0) continue;
            EXPECT_LE(s->sampleCount * s->channels * 2, static_cast<int64_t>(bytes.size())) << kind;
            HVMEDIA::BuildMissingPeaks(h.media);
        }
    }
    WaitForBackgroundTasks();
}

TEST(MediaObject, ReopenSeesDeletionAndReturn) {
    std::wstring path = TestFolder(L"reopen") + L"tone.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(22050, 1, 22050)));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    ASSERT_EQ(HVMEDIA::CloseReader(h.media, 0), S_OK);
    EXPECT_NE(h.media->flags & MEDIAF_OFFLINE, 0u);
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_EQ(HVMEDIA::Reopen(h.media, 0), HV_E_NOTFOUND);
    EXPECT_EQ(h.media->lastWriteTime.dwLowDateTime | h.media->lastWriteTime.dwHighDateTime, 0u);
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(22050, 1, 22050)));
    EXPECT_EQ(HVMEDIA::Reopen(h.media, 0), S_OK);
    EXPECT_EQ(h.media->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_EQ(HVMEDIA::GetStream(h.media, 0)->sampleCount, 22050);

    // Replaced by a file with another stream layout: the streams no longer match.
    HVMEDIA::CloseReader(h.media, 0);
    HVMEDIASTREAM* extra = HVMEDIA::AddStream(h.media, MEDIASTREAM_VIDEO);
    ASSERT_NE(extra, nullptr);
    Sleep(20);
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(22050, 1, 100)));
    EXPECT_EQ(HVMEDIA::Reopen(h.media, 1), HV_E_MEDIA_MISMATCH);
}

TEST(MediaObject, LockedMediaRefusesCloseAndReopen) {
    std::wstring path = TestFolder(L"locked") + L"tone.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(8000, 1, 800)));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    h.media->flags |= MEDIAF_LOCKED;
    EXPECT_EQ(HVMEDIA::CloseReader(h.media, 0), HV_E_MEDIA_LOCKED);
    EXPECT_EQ(HVMEDIA::Reopen(h.media, 0), HV_E_MEDIA_LOCKED);
    h.media->flags &= ~MEDIAF_LOCKED;
}

TEST(MediaObject, LastErrorTextRoundTrip) {
    HVMEDIA* media = HVMEDIA::Create(L"C:\\x.wav");
    HVMEDIA::SetLastError(media, E_FAIL, L"broken");
    HRESULT code = 0;
    wchar_t text[16];
    EXPECT_EQ(HVMEDIA::GetLastError(media, &code, text, 16), S_OK);
    EXPECT_EQ(code, E_FAIL);
    EXPECT_STREQ(text, L"broken");
    EXPECT_EQ(HVMEDIA::GetLastError(media, &code, text, 6), E_INVALIDARG) << "too small for the text";
    HVMEDIA::SetLastError(media, S_OK, nullptr);
    EXPECT_EQ(HVMEDIA::GetLastError(media, &code, text, 16), S_OK);
    EXPECT_STREQ(text, L"");
    HVMEDIA::Release(media);
}

TEST(MediaObject, AudioAlignsToVideoWithinTenFrames) {
    HVMEDIA* media = HVMEDIA::Create(L"C:\\av.avi");
    media->flags &= ~MEDIAF_OFFLINE;
    media->reader = reinterpret_cast<IHvReadFile*>(1); // only tested for presence
    HVMEDIASTREAM* video = HVMEDIA::AddStream(media, MEDIASTREAM_VIDEO);
    HVMEDIASTREAM* audio = HVMEDIA::AddStream(media, MEDIASTREAM_AUDIO);
    EXPECT_EQ(HVMEDIA::GetStreamExtraSize(media, video), 1064);
    EXPECT_EQ(HVMEDIA::GetStreamExtraSize(media, audio), 40);
    EXPECT_EQ(audio->index, 0);
    EXPECT_EQ(audio->readerIndex, 1);
    EXPECT_NE(audio->flags & STREAMF_NEW, 0u);
    video->frameRate = 25;
    video->length = 100000015; // 15 units off the grid: snapped
    audio->sampleRate = 48000;
    audio->sampleCount = 480000 + 4 * 1920; // 4 frames longer
    HVMEDIA::AlignAudioToVideo(media);
    EXPECT_EQ(video->length, 100000000);
    EXPECT_EQ(audio->length, 100000000);
    EXPECT_EQ(audio->sampleCount, 480000);
    audio->sampleCount = 480000 + 11 * 1920;
    audio->length = 0;
    video->length = 100000025; // 25 units off: left
    HVMEDIA::AlignAudioToVideo(media);
    EXPECT_EQ(video->length, 100000025);
    EXPECT_EQ(audio->sampleCount, 480000 + 11 * 1920);
    media->reader = nullptr;
    HVMEDIA::Release(media);
}

TEST(MediaPool, AddMediaSharesOneObjectAcrossCaseAndPools) {
    std::wstring folder = TestFolder(L"pool");
    std::wstring path = folder + L"tone.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(44100, 1, 4410)));
    MediaPool project{};
    ASSERT_EQ(MediaPool_InitForProject(&project, nullptr), S_OK);
    HVMEDIA* a = nullptr;
    HVMEDIA* b = nullptr;
    int added = 0;
    ASSERT_EQ(MediaPool_AddMedia(&project, path.c_str(), nullptr, &a, 0, &added, 0), S_OK);
    EXPECT_EQ(added, 1);
    std::wstring upper = path;
    for (auto& ch : upper) ch = towupper(ch);
    added = 0;
    ASSERT_EQ(MediaPool_AddMedia(&project, upper.c_str(), nullptr, &b, 0, &added, 0), S_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project, a), 1);
    EXPECT_EQ(a->useCount, 1);
    EXPECT_EQ(MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), a), 0);

    HVMEDIA* missing = nullptr;
    std::wstring gone = folder + L"gone.wav";
    EXPECT_EQ(MediaPool_AddMedia(&project, gone.c_str(), nullptr, &missing, 0, nullptr, 0), HV_E_NOTFOUND);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(
        MediaPool_AddMedia(&project, gone.c_str(), nullptr, &missing, MEDIAPOOL_ADD_KEEP_OFFLINE, &added, 0),
        HV_E_NOTFOUND);
    ASSERT_NE(missing, nullptr);
    EXPECT_NE(missing->flags & MEDIAF_OFFLINE, 0u);
    HVMEDIA* cached = nullptr;
    EXPECT_EQ(MediaPool_FindByPath(MediaPool_GetGlobal(), gone.c_str(), &cached), S_OK);
    HVMEDIA* byId = nullptr;
    EXPECT_EQ(MediaPool_FindMediaById(MediaPool_GetGlobal(), a->mediaId, &byId), S_OK);
    EXPECT_EQ(byId, a);

    // The last release in the only project that uses a media destroys it: the program-wide entry goes too.
    MediaPool_ReleaseMedia(&project, a, 0, nullptr, 0);
    MediaPool_ReleaseMedia(&project, missing, 0, nullptr, 0);
    EXPECT_EQ(MediaPool_FindByPath(&project, path.c_str(), &cached), HV_E_NOTFOUND);
    EXPECT_EQ(MediaPool_FindByPath(MediaPool_GetGlobal(), path.c_str(), &cached), HV_E_NOTFOUND);
    EXPECT_EQ(MediaPool_FindByPath(MediaPool_GetGlobal(), gone.c_str(), &cached), HV_E_NOTFOUND);
    MediaPool_Destroy(&project);
    MediaPool_RemoveUnused(MediaPool_GetGlobal());
}

TEST(MediaPeaks, PeakFileMatchesTheSamplesAndIsReused) {
    std::wstring folder = TestFolder(L"peaks");
    std::wstring path = folder + L"tone.wav";
    const int64_t frames = 48000 + 100; // a partial last group
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(48000, 2, frames)));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    HVMEDIA::BuildMissingPeaks(h.media);
    HVMEDIASTREAM* s = HVMEDIA::GetStream(h.media, 0);
    EXPECT_TRUE(HVMEDIA::IsBusy(h.media) || s->peakObject);
    WaitForBackgroundTasks();
    ASSERT_NE(s->peakObject, nullptr);
    EXPECT_EQ(s->peaksFailed, 0);
    EXPECT_EQ(HVMEDIA::AreAudioPeaksReady(h.media), 1);

    for (int64_t group : {int64_t(0), int64_t(7), int64_t(93)}) {
        int16_t mm[4];
        int points = 1;
        int64_t first = group * 512, count = std::min<int64_t>(512, frames - first);
        ASSERT_EQ(s->peakObject->GetMinMax(first, count, mm, &points), S_OK);
        for (int c = 0; c < 2; ++c) {
            int16_t lo = 32767, hi = -32768;
            for (int64_t f = first; f < first + count; ++f) {
                lo = std::min(lo, ToneSample(f, c, 48000));
                hi = std::max(hi, ToneSample(f, c, 48000));
            }
            EXPECT_EQ(mm[2 * c], lo) << group << " " << c;
            EXPECT_EQ(mm[2 * c + 1], hi) << group << " " << c;
        }
    }

    std::wstring peakPath = folder + L"tone.hvk";
    HANDLE file =
        CreateFileW(peakPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HvPeakFileHeader head{};
    DWORD got = 0;
    ReadFile(file, &head, sizeof head, &got, nullptr);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    CloseHandle(file);
    EXPECT_EQ(std::memcmp(head.magic, "HVPK", 4), 0);
    EXPECT_EQ(head.version, 1);
    EXPECT_EQ(head.headerSize, 64);
    EXPECT_EQ(head.bits, 16);
    EXPECT_EQ(head.channels, 2);
    EXPECT_EQ(head.framesPerPeak, 512);
    EXPECT_EQ(head.frames, static_cast<uint32_t>(frames));
    EXPECT_EQ(size.QuadPart, 64 + ((frames + 511) / 512) * 2 * 4);

    // A second object finds the valid file and writes nothing new.
    IHvAudioPeakObject* again = nullptr;
    ASSERT_EQ(HvAudioPeak_CreateInstance(&again, s, path.c_str(), 0, 0, 0, 1), S_OK);
    EXPECT_EQ(again->Build(1, nullptr), HV_S_NO_NEW_PEAKS);
    again->Release();

    EXPECT_EQ(HVMEDIA::DeletePeakFiles(h.media), S_OK);
    EXPECT_EQ(GetFileAttributesW(peakPath.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(MediaPeaks, ResetDuringABuildLeavesTheRecordAlone) {
    std::wstring path = TestFolder(L"reset") + L"long.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(48000, 2, 48000 * 20)));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    HVMEDIA::BuildMissingPeaks(h.media);
    HVMEDIASTREAM* s = HVMEDIA::GetStream(h.media, 0);
    EXPECT_EQ(HVMEDIA::CloseReader(h.media, 0) == HV_E_MEDIA_BUSY, s->peakTask != nullptr);
    EXPECT_EQ(MediaStream_ResetPeaks(s, 1, 1), S_OK);
    WaitForBackgroundTasks();
    EXPECT_EQ(s->peakTask, nullptr);
    EXPECT_EQ(s->peakObject, nullptr);
    EXPECT_EQ(s->peaksFailed, 1);
    EXPECT_EQ(MediaStream_StartPeakBuild(s), 1) << "not retried while marked failed";
}

TEST(MediaMarkers, SnapListMergesMarkersAndRegions) {
    std::wstring path = TestFolder(L"markers") + L"marked.wav";
    // At 8000 Hz: a marker and a region at 1 s, a nameless marker pair at 2 s, a region 3 s .. 4 s.
    std::vector<WavCue> cues = {
        {8000, 0, L"Hit"}, {8000, 4000, L"Verse"}, {16000, 0, L""}, {16000, 0, L""}, {24000, 8000, L"Solo"}};
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(8000, 1, 40000, cues)));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    const tHVLIST* list = HVMEDIA::GetSnapList(h.media);
    ASSERT_NE(list, nullptr);
    auto* e = reinterpret_cast<const SnapEntry*>(list->pItems);
    ASSERT_EQ(list->nItems, 5);
    EXPECT_EQ(e[0].position, 10000000);
    EXPECT_EQ(e[0].kind, SNAP_REGION_START);
    EXPECT_STREQ(e[0].name, L"Verse, Hit");
    EXPECT_EQ(e[1].position, 15000000);
    EXPECT_EQ(e[1].kind, SNAP_REGION_END);
    EXPECT_EQ(e[2].position, 20000000);
    EXPECT_EQ(e[2].kind, SNAP_MARKER);
    EXPECT_STREQ(e[2].name, L"");
    EXPECT_EQ(e[3].position, 30000000);
    EXPECT_STREQ(e[3].name, L"Solo");
    EXPECT_EQ(e[4].position, 40000000);
    EXPECT_TRUE(HVMEDIA::HasSnapNames(h.media));
    EXPECT_EQ(Media_GetRegionTolerance(h.media), 6250);
    HVMEDIA::DropSnapList(h.media);
    EXPECT_EQ(h.media->flags & MEDIAF_SNAP_NAMES, 0u);
}

TEST(MediaMarkers, RegionNamesMarkersByNameAndFilteredStreams) {
    std::wstring path = TestFolder(L"markerfind") + L"marked.wav";
    std::vector<WavCue> cues = {
        {8000, 0, L"Hit"}, {8000, 4000, L"Verse"}, {16000, 0, L"Two"}, {24000, 8000, L"Solo"}};
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(8000, 1, 40000, cues)));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    wchar_t name[64];
    // Within 5 samples (6250 units at 8000 Hz) of the region's start and length.
    EXPECT_EQ(HVMEDIA::GetRegionNameAt(h.media, 10000000 + 6000, 5000000 - 6000, name, 64, 0), S_OK);
    EXPECT_STREQ(name, L"Verse");
    EXPECT_EQ(HVMEDIA::GetRegionNameAt(h.media, 10000000 + 7000, 5000000, name, 64, 0), 1);
    EXPECT_EQ(HVMEDIA::GetRegionNameAt(h.media, 0, 0, name, 64, 0), 1) << "length 0 skips the file";
    EXPECT_EQ(HVMEDIA::GetRegionNameAt(h.media, 0, 0, name, 64, 1), S_OK);
    EXPECT_STREQ(name, L"marked");
    EXPECT_EQ(HVMEDIA::GetRegionNameAt(h.media, 30000000, 10000000, name, 3, 0), S_OK);
    EXPECT_STREQ(name, L"So") << "cut to the capacity";

    int64_t position = 9, length = 9;
    EXPECT_EQ(HVMEDIA::FindMarkerByName(h.media, L"Solo", &position, &length), S_OK);
    EXPECT_EQ(position, 30000000);
    EXPECT_EQ(length, 10000000);
    EXPECT_EQ(HVMEDIA::FindMarkerByName(h.media, L"Hit", &position, &length), S_OK);
    EXPECT_EQ(position, 10000000);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(HVMEDIA::FindMarkerByName(h.media, L"hit", &position, &length), S_OK);
    EXPECT_EQ(position, 0) << "names compare with case";
    EXPECT_EQ(length, -1);

    IHvReadMeta* meta = nullptr;
    ASSERT_EQ(h.media->reader->GetMeta(&meta), S_OK);
    tHVLIST list{};
    ASSERT_EQ(HvList_CreateExZ(&list, sizeof(MediaMarker), 0, 16, 0x40000000, nullptr, 0, nullptr), S_OK);
    IStream* out = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &out), S_OK);
    // The range [2 s, 4.5 s) keeps the marker at 2 s and the region 3 s .. 4 s; reversed and moved by 10 s.
    const int64_t start = 20000000, rangeLength = 25000000, offset = 100000000;
    ASSERT_EQ(MarkerStream_Filter(meta, &list, out, 1, 0, 0, &start, &rangeLength, &offset, 1), S_OK);
    auto* items = reinterpret_cast<MediaMarker*>(list.pItems);
    ASSERT_EQ(list.nItems, 2);
    EXPECT_EQ(items[0].position, 80000000);
    EXPECT_EQ(items[0].number, 3);
    EXPECT_STREQ(items[0].name, L"Two");
    EXPECT_EQ(items[1].position, 60000000) << "a region by its end";
    EXPECT_EQ(items[1].length, 10000000);
    int32_t head[3] = {};
    ULONG got = 0;
    ASSERT_EQ(out->Read(head, sizeof head, &got), S_OK);
    EXPECT_EQ(head[0], 12);
    EXPECT_EQ(head[2], 2) << "the header counts what was kept";
    HVMARKERSTREAMENTRY entry{};
    ASSERT_EQ(out->Read(&entry, sizeof entry, &got), S_OK);
    EXPECT_EQ(entry.llPosition, 80000000);
    out->Release();
    HvList_Destroy(&list);
    meta->Release();
}

TEST(MediaStreams, AttributeTextsFromTheReaderOrTheFormat) {
    std::wstring path = TestFolder(L"attribs") + L"tone.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(8000, 1, 800)));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    wchar_t text[128];
    EXPECT_EQ(MediaStream_GetAttribsText(HVMEDIA::GetStream(h.media, 0), text, 128, 1), S_OK);
    EXPECT_STREQ(text, L"8000 Hz, 16 Bit, Mono, PCM") << "one audio stream: no total";

    // Without a file the stream's own format speaks.
    HVMEDIA* offline = HVMEDIA::Create(L"C:\\missing\\gone.wav");
    HVMEDIASTREAM* audio = HVMEDIA::AddStream(offline, MEDIASTREAM_AUDIO);
    WAVEFORMATEX& w = audio->waveFormat.Format;
    w = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 48000, 48000 * 6, 6, 24, 0};
    EXPECT_EQ(MediaStream_GetAttribsText(audio, text, 128, 1), S_OK);
    EXPECT_STREQ(text, L"48000 Hz, 24 Bit, Stereo, PCM");
    HVMEDIASTREAM* video = HVMEDIA::AddStream(offline, MEDIASTREAM_VIDEO);
    video->bitmapHeader = BITMAPINFOHEADER{40, 720, -480, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(MediaStream_GetAttribsText(video, text, 128, 0), S_OK);
    EXPECT_STREQ(text, L"720x480x32");
    EXPECT_EQ(MediaStream_GetAttribsText(video, text, 4, 0), S_OK);
    EXPECT_STREQ(text, L"720");
    HVMEDIA::Release(offline);
}

} // namespace
