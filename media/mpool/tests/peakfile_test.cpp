#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/peaks.h"
#include "media/mpool/tests/task_environment.h"
#include "media/mpool/tests/wav_writer.h"
#include "dialogs/prefs/prefs.h"
#include "shell/services/appupdate.h"
#include "shell/services/task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

struct PeakBytes {
    std::vector<uint8_t> b;
    PeakBytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    PeakBytes& i16(int16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        return *this;
    }
    PeakBytes& raw(const char* text, size_t n) {
        b.insert(b.end(), text, text + n);
        return *this;
    }
};

uint32_t Dos(FILETIME t, bool local) {
    FILETIME use = t;
    if (local) FileTimeToLocalFileTime(&t, &use);
    WORD date = 0, time = 0;
    FileTimeToDosDateTime(&use, &date, &time);
    return (uint32_t(date) << 16) | time;
}

// The 64-byte header as the peak file format lays it out.
PeakBytes Header(const HVMEDIA* media, uint32_t channels, uint32_t frames, uint32_t version = 1) {
    PeakBytes h;
    h.raw("HVPK", 4).u32(version).u32(64).u32(Dos(media->lastWriteTime, true)).u32(16).u32(channels).u32(512);
    h.u32(frames).u32(0).u32(Dos(media->lastWriteTime, false));
    for (int i = 0; i < 6; ++i) h.u32(0);
    return h;
}

std::vector<uint8_t> ReadAll(const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> bytes;
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    return bytes;
}

std::pair<int16_t, int16_t> TrueMinMax(int64_t first, int64_t count, int channel) {
    int16_t lo = 32767, hi = -32768;
    for (int64_t f = first; f < first + count; ++f) {
        lo = std::min(lo, ToneSample(f, channel, 48000));
        hi = std::max(hi, ToneSample(f, channel, 48000));
    }
    return {lo, hi};
}

// 2 whole groups of 512 frames and a partial one.
constexpr int64_t kPeakFrames = 1300;

TEST(PeakFile, AHandBuiltFileOfWholeGroupsIsReadAsItIs) {
    std::wstring folder = TestFolder(L"peakfile");
    std::wstring path = folder + L"tone.wav", peakPath = folder + L"tone.hvk";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(48000, 2, kPeakFrames)));
    HVMEDIA* media = nullptr;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0), S_OK);
    HVMEDIASTREAM* s = HVMEDIA::GetStream(media, 0);

    // A file as the live recorder writes it: whole groups only, values that are not the samples' own.
    PeakBytes file = Header(media, 2, kPeakFrames);
    file.i16(-100).i16(100).i16(-200).i16(200).i16(-300).i16(300).i16(-400).i16(400);
    ASSERT_EQ(file.b.size(), 64u + 2 * 2 * 4);
    ASSERT_TRUE(WriteBytes(peakPath, file.b));
    IHvAudioPeakObject* peak = nullptr;
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, 0, 0, 1), S_OK);
    EXPECT_EQ(peak->Build(1, nullptr), HV_S_NO_NEW_PEAKS);
    int16_t mm[4];
    int points = 1;
    ASSERT_EQ(peak->GetMinMax(0, 512, mm, &points), S_OK);
    EXPECT_EQ(std::vector<int16_t>(mm, mm + 4), (std::vector<int16_t>{-100, 100, -200, 200}));
    ASSERT_EQ(peak->GetMinMax(512, 512, mm, &points), S_OK);
    EXPECT_EQ(std::vector<int16_t>(mm, mm + 4), (std::vector<int16_t>{-300, 300, -400, 400}));
    wchar_t named[MAX_PATH];
    ASSERT_EQ(peak->GetPeakFilePath(named, MAX_PATH), S_OK);
    EXPECT_EQ(lstrcmpiW(named, peakPath.c_str()), 0);
    peak->Release();

    // Each header field that does not describe the media makes the file stale: it is built again.
    struct Stale {
        const char* what;
        size_t offset;
        uint32_t value;
    } stale[] = {{"magic", 0, 0x21212121u}, {"version", 4, 2},   {"header size", 8, 60},
                 {"local time", 12, 0},     {"bits", 16, 12},     {"channels", 20, 1},
                 {"group", 24, 256},        {"frames", 28, 1299}};
    for (const Stale& st : stale) {
        SCOPED_TRACE(st.what);
        PeakBytes broken = file;
        std::memcpy(&broken.b[st.offset], &st.value, 4);
        ASSERT_TRUE(WriteBytes(peakPath, broken.b));
        ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, 0, 0, 1), S_OK);
        EXPECT_EQ(peak->Build(1, nullptr), S_OK);
        peak->Release();
    }
    // A file shorter than its whole groups is stale too.
    PeakBytes cut = file;
    cut.b.resize(cut.b.size() - 2);
    ASSERT_TRUE(WriteBytes(peakPath, cut.b));
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, 0, 0, 1), S_OK);
    EXPECT_EQ(peak->Build(1, nullptr), S_OK);
    peak->Release();

    // What the builder wrote: the same header and the samples' own minima and maxima, the partial last group
    // included.
    std::vector<uint8_t> written = ReadAll(peakPath);
    PeakBytes expected = Header(media, 2, kPeakFrames);
    for (int64_t g = 0; g < 3; ++g)
        for (int c = 0; c < 2; ++c) {
            auto [lo, hi] = TrueMinMax(g * 512, std::min<int64_t>(512, kPeakFrames - g * 512), c);
            expected.i16(lo).i16(hi);
        }
    EXPECT_EQ(written, expected.b);
    // And it reads back.
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, 0, 0, 1), S_OK);
    EXPECT_EQ(peak->Build(1, nullptr), HV_S_NO_NEW_PEAKS);
    ASSERT_EQ(peak->GetMinMax(1024, kPeakFrames - 1024, mm, &points), S_OK);
    EXPECT_EQ(mm[2], TrueMinMax(1024, kPeakFrames - 1024, 1).first);
    peak->Release();
    HVMEDIA::Release(media);
}

TEST(PeakFile, BuildsAsABackgroundTaskHoldingAProgramWideReference) {
    std::wstring path = TestFolder(L"peaktask") + L"tone.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(48000, 2, 48000 * 3)));
    MediaPool project{};
    ASSERT_EQ(MediaPool_InitForProject(&project, nullptr), S_OK);
    HVMEDIA* media = nullptr;
    ASSERT_EQ(MediaPool_AddMedia(&project, path.c_str(), nullptr, &media, 0, nullptr, 0), S_OK);
    MediaPool* global = MediaPool_GetGlobal();
    HVMEDIASTREAM* s = HVMEDIA::GetStream(media, 0);
    HvApp_GetUpdateWord(HVUPDATE_PROJECT)[0] = 0;
    HVMEDIA::BuildMissingPeaks(media);
    ASSERT_NE(s->peakTask, nullptr) << "the completion runs on this thread, so the task is still recorded";
    EXPECT_TRUE(HVMEDIA::IsBusy(media));
    EXPECT_EQ(MediaPool_GetMediaRefCount(global, media), 1);
    EXPECT_EQ(HVMEDIA::CloseReader(media, 0), HV_E_MEDIA_BUSY);
    EXPECT_EQ(media->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_EQ(MediaStream_StartPeakBuild(s), S_OK) << "one task per stream";
    WaitForBackgroundTasks();
    EXPECT_EQ(s->peakTask, nullptr);
    ASSERT_NE(s->peakObject, nullptr);
    EXPECT_EQ(s->peaksFailed, 0);
    EXPECT_EQ(MediaPool_GetMediaRefCount(global, media), 0);
    EXPECT_NE(HvApp_GetUpdateWord(HVUPDATE_PROJECT)[0] & HVUPD2_PEAKS, 0u);
    EXPECT_FALSE(HVMEDIA::IsBusy(media));
    EXPECT_EQ(HVMEDIA::DeletePeakFiles(media), S_OK);
    EXPECT_EQ(MediaPool_ReleaseMedia(&project, media, 0, nullptr, 0), S_OK);
    MediaPool_Destroy(&project);
}

} // namespace

namespace peakfile_test {

// Min and max over the groups of a given size that hold any frame of [first, first + count); 0 and 0 past
// the end.
std::pair<int16_t, int16_t> GroupMinMax(int64_t first, int64_t count, int channel, int group, int64_t frames) {
    const int64_t from = first / group * group;
    const int64_t to = std::min(frames, std::max(from + group, (first + count + group - 1) / group * group));
    if (to <= from) return {0, 0};
    return TrueMinMax(from, to - from, channel);
}

TEST(PeakFile, QueriesThatStartAndEndInsideAGroupCoverTheWholeGroups) {
    std::wstring path = TestFolder(L"peakranges") + L"tone.wav";
    constexpr int64_t kLong = 5000;
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(48000, 2, kLong)));
    HVMEDIA* media = nullptr;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0), S_OK);
    HVMEDIASTREAM* s = HVMEDIA::GetStream(media, 0);
    IHvAudioPeakObject* peak = nullptr;
    // Groups of 100 frames, a coarse level of 4 groups.
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, 100, 4, 1), S_OK);
    EXPECT_EQ(peak->FramesPerPeak(), 100);
    ASSERT_EQ(peak->Build(HVPEAK_MODE_16BIT, nullptr), S_OK);
    struct Range {
        int64_t first, count;
    } ranges[] = {{130, 40},  {150, 110}, {0, 1},     {4990, 10},  {199, 2},   {101, 398},
                  {99, 1302}, {250, 3000}, {0, kLong}, {4950, 500}, {3999, 1}, {400, 400}};
    for (const Range& r : ranges) {
        for (int points : {1, 3}) {
            SCOPED_TRACE(testing::Message() << r.first << "+" << r.count << " in " << points);
            std::vector<int16_t> mm(static_cast<size_t>(points) * 4);
            int n = points;
            ASSERT_EQ(peak->GetMinMax(r.first, r.count, mm.data(), &n), S_OK);
            for (int p = 0; p < points; ++p) {
                const int64_t a = r.first + r.count * p / points, b = r.first + r.count * (p + 1) / points;
                for (int c = 0; c < 2; ++c) {
                    auto [lo, hi] = GroupMinMax(a, b - a, c, 100, kLong);
                    EXPECT_EQ(mm[(p * 2 + c) * 2], lo) << "point " << p << " channel " << c;
                    EXPECT_EQ(mm[(p * 2 + c) * 2 + 1], hi) << "point " << p << " channel " << c;
                }
            }
        }
    }
    peak->Release();

    // The peak file of 100-frame groups, and the group size kept within its bounds on both sides.
    std::vector<uint8_t> written = ReadAll(path.substr(0, path.size() - 4) + L".hvk");
    ASSERT_GE(written.size(), 64u);
    HvPeakFileHeader head;
    std::memcpy(&head, written.data(), 64);
    EXPECT_EQ(head.framesPerPeak, 100);
    EXPECT_EQ(written.size(), 64u + (kLong + 99) / 100 * 2 * 4);
    struct Bound {
        int ratio, group;
    } bounds[] = {{15, 16}, {16, 16}, {17, 17}, {65536, 65536}, {65537, 65536}, {0, 512}};
    for (const Bound& b : bounds) {
        ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, b.ratio, 0, 1), S_OK);
        EXPECT_EQ(peak->FramesPerPeak(), b.group) << b.ratio;
        peak->Release();
    }
    EXPECT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, -1, 0, 1), E_INVALIDARG);
    EXPECT_EQ(HvAudioPeak_CreateInstance(&peak, s, L"", 0, 0, 0, 1), E_NOTIMPL) << "no path to name the file by";
    HVMEDIA::Release(media);
}

TEST(PeakFile, EightBitFilesKeepTheHighByteRoundedOutwards) {
    std::wstring folder = TestFolder(L"peak8bit");
    std::wstring path = folder + L"tone.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(48000, 2, kPeakFrames)));
    HVMEDIA* media = nullptr;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0), S_OK);
    HVMEDIASTREAM* s = HVMEDIA::GetStream(media, 0);
    IHvAudioPeakObject* peak = nullptr;
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, 0, 0, 1), S_OK);
    ASSERT_EQ(peak->Build(0, nullptr), S_OK) << "mode 0: 8-bit peaks";
    peak->Release();
    std::vector<uint8_t> written = ReadAll(folder + L"tone.hvk");
    ASSERT_EQ(written.size(), 64u + 3 * 2 * 2);
    PeakBytes expected = Header(media, 2, kPeakFrames);
    std::memcpy(&expected.b[16], "\x08\0\0\0", 4);
    for (int64_t g = 0; g < 3; ++g)
        for (int c = 0; c < 2; ++c) {
            auto [lo, hi] = TrueMinMax(g * 512, std::min<int64_t>(512, kPeakFrames - g * 512), c);
            expected.b.push_back(static_cast<uint8_t>(lo >> 8));
            expected.b.push_back(static_cast<uint8_t>(std::min(127, (hi + 255) >> 8)));
        }
    EXPECT_EQ(written, expected.b);
    // Read back, each pair covers the samples' own.
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, 0, 0, 1), S_OK);
    EXPECT_EQ(peak->Build(HVPEAK_MODE_16BIT, nullptr), HV_S_NO_NEW_PEAKS) << "an 8-bit file is valid too";
    int16_t mm[4];
    int points = 1;
    ASSERT_EQ(peak->GetMinMax(0, 512, mm, &points), S_OK);
    auto [lo, hi] = TrueMinMax(0, 512, 0);
    EXPECT_LE(mm[0], lo);
    EXPECT_GT(mm[0], lo - 256);
    EXPECT_GE(mm[1], hi);
    EXPECT_LT(mm[1], hi + 511) << "the high byte rounded up, then its whole range";
    peak->Release();
    HVMEDIA::Release(media);
}

struct PeakPrefs {
    tHVAPPPREFS saved = g_AppPrefs;
    ~PeakPrefs() { g_AppPrefs = saved; }
};

TEST(PeakFile, PreferencesChooseTheRatioOrTurnPeaksOff) {
    PeakPrefs restore;
    std::wstring folder = TestFolder(L"peakprefs");
    std::wstring path = folder + L"tone.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(48000, 1, 4000)));
    MediaPool* global = MediaPool_GetGlobal();
    HVMEDIA* media = nullptr;
    ASSERT_EQ(MediaPool_AddMedia(global, path.c_str(), nullptr, &media, 0, nullptr, 0), S_OK);
    HVMEDIASTREAM* s = HVMEDIA::GetStream(media, 0);
    const int refs = MediaPool_GetMediaRefCount(global, media);

    g_AppPrefs.normalPeakRatio = -1;
    EXPECT_EQ(MediaStream_StartPeakBuild(s), E_ABORT);
    EXPECT_EQ(s->peaksFailed, 1);
    EXPECT_EQ(s->peakTask, nullptr);
    EXPECT_EQ(MediaPool_GetMediaRefCount(global, media), refs);

    // The ratios of the preferences reach the peak file.
    g_AppPrefs.normalPeakRatio = 256;
    g_AppPrefs.build8BitPeakFiles = 1;
    MediaStream_ResetPeaks(s, 0, 1);
    ASSERT_EQ(MediaStream_StartPeakBuild(s), S_OK);
    WaitForBackgroundTasks();
    ASSERT_NE(s->peakObject, nullptr);
    EXPECT_EQ(s->peakObject->FramesPerPeak(), 256);
    std::vector<uint8_t> written = ReadAll(folder + L"tone.hvk");
    ASSERT_GE(written.size(), 64u);
    HvPeakFileHeader head;
    std::memcpy(&head, written.data(), 64);
    EXPECT_EQ(head.framesPerPeak, 256);
    EXPECT_EQ(head.bits, 8);
    EXPECT_EQ(MediaPool_GetMediaRefCount(global, media), refs);

    // A build that cannot be queued gives the program-wide reference back at once.
    HVMEDIA::DeletePeakFiles(media);
    HvTask_Shutdown();
    EXPECT_EQ(MediaStream_StartPeakBuild(s), HV_E_NOTINITIALIZED);
    EXPECT_EQ(s->peakTask, nullptr);
    EXPECT_EQ(s->peaksFailed, 1);
    EXPECT_EQ(MediaPool_GetMediaRefCount(global, media), refs);
    EXPECT_FALSE(HVMEDIA::IsBusy(media));
    ASSERT_EQ(HvTask_Startup(), 1);
    MediaPool_RemoveUnused(global);
}

} // namespace peakfile_test
