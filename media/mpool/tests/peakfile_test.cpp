#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/peaks.h"
#include "media/mpool/tests/task_environment.h"
#include "media/mpool/tests/wav_writer.h"
#include "shell/services/appupdate.h"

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
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 1), S_OK);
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
                 {"local time", 12, 0},     {"bits", 16, 8},     {"channels", 20, 1},
                 {"group", 24, 256},        {"frames", 28, 1299}};
    for (const Stale& st : stale) {
        SCOPED_TRACE(st.what);
        PeakBytes broken = file;
        std::memcpy(&broken.b[st.offset], &st.value, 4);
        ASSERT_TRUE(WriteBytes(peakPath, broken.b));
        ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 1), S_OK);
        EXPECT_EQ(peak->Build(1, nullptr), S_OK);
        peak->Release();
    }
    // A file shorter than its whole groups is stale too.
    PeakBytes cut = file;
    cut.b.resize(cut.b.size() - 2);
    ASSERT_TRUE(WriteBytes(peakPath, cut.b));
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 1), S_OK);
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
    ASSERT_EQ(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 1), S_OK);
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
