// Subclips opened as media through the pool: frames and samples mapped into the sources, reversed playback,
// the range snapped to the coarsest grid, markers and time codes relative to the subclip, and the pool's
// search for a subclip of given sources.
#include "hvcore/hvresult.h"
#include "media/mpool/markers.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/metapath.h"
#include "media/mpool/tests/avi_writer.h"
#include "media/mpool/tests/wav_writer.h"
#include "media/pseudo/pseudomedia.h"
#include "media/pseudo/subclipfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace subclip_test {

constexpr int64_t kSecond = 10000000;
constexpr int64_t kFrame = kSecond / testavi::kFps; // 400000

struct Pool {
    MediaPool pool{};
    Pool() {
        PseudoMedia_Install();
        EXPECT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK);
    }
    ~Pool() {
        while (MediaPool_GetNodeCount(&pool) > 0)
            if (MediaPool_ReleaseNode(&pool, MediaPool_GetNode(&pool, 0)) < 0) break;
        MediaPool_Destroy(&pool);
        MediaPool_RemoveUnused(MediaPool_GetGlobal());
    }
};

std::wstring SubclipPath(const std::wstring& sources, const std::wstring& starts, int64_t length, int reversed,
                         int id = 1) {
    return L"META:\\SubClip\\{" + sources + L"} (" + std::to_wstring(id) + L")[" + starts + L"][" +
           std::to_wstring(length) + L"][" + std::to_wstring(reversed) + L"]";
}

std::vector<uint8_t> ReadFrame(HVMEDIASTREAM* video, int64_t frame, HRESULT* hr) {
    IHvReadVideoStream* reader = nullptr;
    *hr = MediaStream_GetVideoReader(video, &reader);
    if (FAILED(*hr)) return {};
    std::vector<uint8_t> bytes(testavi::kW * testavi::kH * 3);
    _hvmemorytoken token;
    HvMemoryToken_InitPlain(&token, bytes.data(), static_cast<int32_t>(bytes.size()));
    HVGETFRAMEINFO info{};
    *hr = reader->ReadFrame(frame, nullptr, &token, &info, nullptr);
    if (SUCCEEDED(*hr)) EXPECT_EQ(info.llFrame, frame) << "the description names the subclip's frame";
    reader->Release();
    return bytes;
}

std::vector<int16_t> ReadSamples(HVMEDIASTREAM* audio, int64_t position, unsigned count, unsigned* got,
                                 HRESULT* hr) {
    IHvReadAudioStream* reader = nullptr;
    *hr = MediaStream_GetAudioReader(audio, &reader);
    std::vector<int16_t> samples(count);
    if (FAILED(*hr)) return samples;
    _hvmemorytoken token;
    HvMemoryToken_InitPlain(&token, samples.data(), static_cast<int32_t>(count * 2));
    *hr = reader->ReadSamples(position, &token, count, got);
    reader->Release();
    samples.resize(*got);
    return samples;
}

TEST(Subclip, FramesOfAForwardAndAReversedSubclipComeFromTheirSourceFrames) {
    Pool p;
    const std::wstring avi = TestFolder(L"subclipframes") + L"clip.avi";
    ASSERT_TRUE(WriteBytes(avi, testavi::MakeAvi()));
    for (int reversed : {0, 1}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        // Frames 1 to 3 of the source.
        const std::wstring path = SubclipPath(avi, std::to_wstring(kFrame), 3 * kFrame, reversed);
        HVMEDIA* sub = nullptr;
        ASSERT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &sub, 0, nullptr, 0), S_OK);
        EXPECT_EQ(sub->flags & (MEDIAF_OFFLINE | MEDIAF_SUBCLIP), MEDIAF_SUBCLIP) << "online";
        EXPECT_EQ(sub->reversed, reversed);
        EXPECT_EQ(HVMEDIA::IsReversedSubclip(sub), reversed);
        ASSERT_EQ(sub->streams.nItems, 2) << "the source's video and audio";
        HVMEDIASTREAM* video = HVMEDIA::FindStreamOfType(sub, MEDIASTREAM_VIDEO);
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->frameCount, 3);
        EXPECT_EQ(video->length, 3 * kFrame);
        for (int64_t n = 0; n < 3; ++n) {
            HRESULT hr = E_FAIL;
            std::vector<uint8_t> got = ReadFrame(video, n, &hr);
            ASSERT_EQ(hr, S_OK) << n;
            const int source = static_cast<int>(reversed ? 3 - n : 1 + n);
            EXPECT_EQ(got[0], testavi::Pixel(source, 0)) << "frame " << n;
            EXPECT_EQ(got[100], testavi::Pixel(source, 100)) << "frame " << n;
        }
        for (int64_t outside : {int64_t(-1), int64_t(3)}) {
            HRESULT hr = S_OK;
            ReadFrame(video, outside, &hr);
            EXPECT_EQ(hr, E_FAIL) << outside;
        }
        HVMEDIASTREAM* audio = HVMEDIA::FindStreamOfType(sub, MEDIASTREAM_AUDIO);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->sampleCount, 3 * testavi::kSamplesPerFrame);
        EXPECT_EQ(MediaPool_ReleaseMedia(&p.pool, sub, 0, nullptr, 1), S_OK);
    }
}

TEST(Subclip, AudioReadsAreCutAtTheEndAndTurnedAroundWhenReversed) {
    Pool p;
    const std::wstring wav = TestFolder(L"subclipaudio") + L"tone.wav";
    ASSERT_TRUE(WriteBytes(wav, MakeToneWav(8000, 1, 8000)));
    // Samples 1000 to 1999: the range lies on the sample grid already.
    const int64_t start = 1250000, length = 1250000;
    for (int reversed : {0, 1}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        HVMEDIA* sub = nullptr;
        const std::wstring path = SubclipPath(wav, std::to_wstring(start), length, reversed);
        ASSERT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &sub, 0, nullptr, 0), S_OK);
        EXPECT_EQ(sub->sourceStart[0], start);
        EXPECT_EQ(sub->subclipLength, length);
        HVMEDIASTREAM* audio = HVMEDIA::FindStreamOfType(sub, MEDIASTREAM_AUDIO);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->sampleCount, 1000);
        EXPECT_EQ(audio->length, length);
        unsigned got = 0;
        HRESULT hr = E_FAIL;
        // 1000 asked at 10 before the end: 10 read.
        std::vector<int16_t> tail = ReadSamples(audio, 990, 1000, &got, &hr);
        ASSERT_EQ(hr, S_OK);
        ASSERT_EQ(got, 10u);
        for (int i = 0; i < 10; ++i) {
            const int64_t source = reversed ? 1000 + 9 - i : 1000 + 990 + i;
            EXPECT_EQ(tail[i], ToneSample(source, 0, 8000)) << i;
        }
        std::vector<int16_t> head = ReadSamples(audio, 0, 4, &got, &hr);
        ASSERT_EQ(got, 4u);
        EXPECT_EQ(head[0], ToneSample(reversed ? 1999 : 1000, 0, 8000));
        EXPECT_EQ(head[3], ToneSample(reversed ? 1996 : 1003, 0, 8000));
        ReadSamples(audio, 1000, 10, &got, &hr);
        EXPECT_EQ(hr, S_FALSE) << "at the end nothing is read";
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(MediaPool_ReleaseMedia(&p.pool, sub, 0, nullptr, 1), S_OK);
    }
}

TEST(Subclip, TheRangeSnapsToTheCoarsestStreamAndOnlyTwoSourcesAreRead) {
    Pool p;
    const std::wstring folder = TestFolder(L"subclipsnap");
    const std::wstring avi = folder + L"clip.avi", wav = folder + L"tone.wav", third = folder + L"third.wav";
    ASSERT_TRUE(WriteBytes(avi, testavi::MakeAvi()));
    ASSERT_TRUE(WriteBytes(wav, MakeToneWav(8000, 1, 8000)));
    ASSERT_TRUE(WriteBytes(third, MakeToneWav(8000, 1, 800)));
    // 1.25 frames in, 2.6 frames long: the video's 25 fps grid wins over the audio's 8000 Hz.
    HVMEDIA* sub = nullptr;
    const std::wstring one = SubclipPath(avi, std::to_wstring(kFrame * 5 / 4), kFrame * 13 / 5, 0);
    ASSERT_EQ(MediaPool_AddMedia(&p.pool, one.c_str(), nullptr, &sub, 0, nullptr, 0), S_OK);
    EXPECT_EQ(sub->sourceStart[0], kFrame) << "the start on its nearest frame";
    EXPECT_EQ(sub->subclipLength, 3 * kFrame) << "the end, 3.85 frames in, on its nearest frame";

    // Two sources and a third that is left alone; each source snaps its own start, the last one's length
    // is kept.
    const std::wstring sources = avi + L"|" + wav + L"|" + third;
    const std::wstring two = SubclipPath(sources, std::to_wstring(kFrame) + L"|" + std::to_wstring(1250), kSecond / 5, 0);
    HVMEDIA* pair = nullptr;
    ASSERT_EQ(MediaPool_AddMedia(&p.pool, two.c_str(), nullptr, &pair, 0, nullptr, 0), S_OK);
    EXPECT_EQ(pair->sourceCount, 2);
    ASSERT_EQ(pair->streams.nItems, 3) << "video and audio of the first source, audio of the second";
    EXPECT_EQ(HVMEDIA::CountStreamsOfType(pair, MEDIASTREAM_AUDIO), 2);
    EXPECT_EQ(pair->sourceStart[1], 1250) << "on the second source's sample grid";
    HVMEDIA* unused = nullptr;
    EXPECT_EQ(MediaPool_FindByPath(MediaPool_GetGlobal(), third.c_str(), &unused), HV_E_NOTFOUND);
    // The second audio stream reads the second source.
    HVMEDIASTREAM* second = HVMEDIA::FindNthStreamOfType(pair, MEDIASTREAM_AUDIO, 1);
    ASSERT_NE(second, nullptr);
    unsigned got = 0;
    HRESULT hr = E_FAIL;
    std::vector<int16_t> s = ReadSamples(second, 0, 2, &got, &hr);
    ASSERT_EQ(got, 2u);
    EXPECT_EQ(s[0], ToneSample(1, 0, 8000));
    EXPECT_EQ(MediaPool_ReleaseMedia(&p.pool, sub, 0, nullptr, 1), S_OK);
    EXPECT_EQ(MediaPool_ReleaseMedia(&p.pool, pair, 0, nullptr, 1), S_OK);
}

TEST(Subclip, MarkersAndTimeCodesAreRelativeToTheSubclip) {
    Pool p;
    const std::wstring wav = TestFolder(L"subclipmarkers") + L"marked.wav";
    // At 8000 Hz: a marker before the range, a marker and a region inside, a region across its end.
    std::vector<WavCue> cues = {{400, 0, L"Before"}, {1200, 0, L"Hit"}, {1600, 800, L"Verse"},
                                {4400, 1600, L"Across"}};
    ASSERT_TRUE(WriteBytes(wav, MakeToneWav(8000, 1, 8000, cues)));
    const int64_t start = kSecond / 8, length = kSecond / 2; // samples 1000 to 5000
    struct Expect {
        int reversed;
        int64_t hit, verse;
    } cases[] = {{0, 200, 600}, {1, 4000 - 200, 4000 - 600 - 800}};
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.reversed ? "reversed" : "forward");
        HVMEDIA* sub = nullptr;
        const std::wstring path = SubclipPath(wav, std::to_wstring(start), length, c.reversed);
        ASSERT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &sub, 0, nullptr, 0), S_OK);
        tHVLIST list{};
        ASSERT_EQ(HvList_CreateExZ(&list, sizeof(MediaMarker), 0, 16, 0x40000000, nullptr, 0, nullptr), S_OK);
        ASSERT_EQ(HVMEDIA::ReadMarkers(sub, sub->reader, &list, 1, 0, 0), S_OK);
        ASSERT_EQ(list.nItems, 2) << "the marker and the region that lie wholly inside";
        auto* m = reinterpret_cast<MediaMarker*>(list.pItems);
        const MediaMarker& hit = m[m[0].flags & 1 ? 1 : 0];
        const MediaMarker& verse = m[m[0].flags & 1 ? 0 : 1];
        EXPECT_STREQ(hit.name, L"Hit");
        EXPECT_EQ(hit.position, c.hit * kSecond / 8000);
        EXPECT_STREQ(verse.name, L"Verse");
        EXPECT_EQ(verse.position, c.verse * kSecond / 8000);
        EXPECT_EQ(verse.length, 800 * kSecond / 8000);
        HvList_Destroy(&list);
        // A source without a time code starts at 0: the subclip's time code is its start in the source.
        EXPECT_EQ(sub->fileTimecodeIn, start);
        EXPECT_EQ(sub->timecodeOffset, start);
        EXPECT_EQ(MediaPool_ReleaseMedia(&p.pool, sub, 0, nullptr, 1), S_OK);
    }
}

TEST(Subclip, ThePoolFindsASubclipOfItsSources) {
    Pool p;
    const std::wstring avi = TestFolder(L"subclipfind") + L"clip.avi";
    ASSERT_TRUE(WriteBytes(avi, testavi::MakeAvi()));
    HVMEDIA* sub = nullptr;
    const std::wstring path = SubclipPath(avi, std::to_wstring(kFrame), 2 * kFrame, 1, 4);
    ASSERT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &sub, 0, nullptr, 0), S_OK);
    HVMEDIA* found = nullptr;
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, avi.c_str(), kFrame, 2 * kFrame, 0, 1, &found, 7), S_OK);
    EXPECT_EQ(found, sub);
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, avi.c_str(), kFrame, 2 * kFrame, 0, 0, &found, 7), HV_E_NOTFOUND)
        << "the direction differs";
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, avi.c_str(), 2 * kFrame, 2 * kFrame, kFrame - 1, 1, &found, 3),
              HV_E_NOTFOUND)
        << "the start lies one unit beyond the tolerance";
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, avi.c_str(), 2 * kFrame, 2 * kFrame, kFrame, 1, &found, 3), S_OK)
        << "and on its edge";

    // Its names, built from its META path.
    wchar_t name[260];
    HVMEDIA::GetSourcePath(sub, name, 260, 5);
    EXPECT_STREQ(name, L"clip.avi - subclip 4 (reversed)");
    HVMEDIA::GetSourcePath(sub, name, 260, 6);
    EXPECT_STREQ(name, L"clip - subclip 4 (reversed)");
    HVMEDIA::GetSourcePath(sub, name, 260, 2);
    EXPECT_EQ(name, avi);
    HVMEDIA::GetSourcePath(sub, name, 260, 3);
    EXPECT_EQ(name, avi + L"-400000-800000-1") << "the identifying text names the range";
    // Cut short, the identifying text keeps its range and gives up the rest of the source path.
    HVMEDIA::GetSourcePath(sub, name, 20, 3);
    EXPECT_EQ(name, avi.substr(0, 3) + L"-400000-800000-1");
    EXPECT_EQ(MediaPool_ReleaseMedia(&p.pool, sub, 0, nullptr, 1), S_OK);
}

TEST(Subclip, AMissingSourceLeavesTheSubclipOfflineUntilTheFileComesBack) {
    Pool p;
    const std::wstring avi = TestFolder(L"subclipmissing") + L"later.avi";
    const std::wstring path = SubclipPath(avi, L"0", 2 * kFrame, 0);
    HVMEDIA* sub = nullptr;
    EXPECT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &sub, 0, nullptr, 0), HV_E_NOTFOUND)
        << "without keeping offline media the subclip goes";
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &sub, MEDIAPOOL_ADD_KEEP_OFFLINE, nullptr, 0),
              HV_E_NOTFOUND);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->flags & (MEDIAF_OFFLINE | MEDIAF_SUBCLIP), MEDIAF_OFFLINE | MEDIAF_SUBCLIP);
    EXPECT_EQ(sub->streams.nItems, 0);
    HRESULT stored = S_OK;
    HVMEDIA::GetLastError(sub, &stored, nullptr, 0);
    EXPECT_EQ(stored, HV_E_NOTFOUND);

    ASSERT_TRUE(WriteBytes(avi, testavi::MakeAvi()));
    MediaPool_AddRefMedia(&p.pool, sub, 0); // in use, so the walk reopens it
    EXPECT_EQ(MediaPool_ReopenOffline(&p.pool), S_OK);
    EXPECT_EQ(sub->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_EQ(sub->streams.nItems, 2);
    HRESULT hr = E_FAIL;
    std::vector<uint8_t> frame = ReadFrame(HVMEDIA::FindStreamOfType(sub, MEDIASTREAM_VIDEO), 1, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(frame[5], testavi::Pixel(1, 5));
}

TEST(PseudoMedia, KindsWithoutTheirReadersAreRefusedNeverAnEmptyOnlineMedia) {
    Pool p;
    const std::wstring project = TestFolder(L"pseudorefused") + L"nested.crp";
    ASSERT_TRUE(WriteBytes(project, std::vector<uint8_t>(64, 0x11)));
    const std::wstring paths[] = {
        L"META:\\Video Generator\\{B95592D6-8A2E-11d2-95F4-00C04F8EDC2D} (3)[0]",
        L"META:\\Image Sequence\\{C:\\seq\\img0001.png} (4)[120][4]",
        project,
    };
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        HVMEDIA* media = nullptr;
        EXPECT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &media, 0, nullptr, 0), E_NOTIMPL);
        EXPECT_EQ(media, nullptr);
        EXPECT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &media, MEDIAPOOL_ADD_KEEP_OFFLINE, nullptr, 0),
                  HV_E_MEDIA_OPEN);
        ASSERT_NE(media, nullptr) << "kept offline so that a project keeps its reference";
        EXPECT_NE(media->flags & MEDIAF_OFFLINE, 0u);
        EXPECT_EQ(media->streams.nItems, 0);
        HRESULT stored = S_OK;
        HVMEDIA::GetLastError(media, &stored, nullptr, 0);
        EXPECT_EQ(stored, E_NOTIMPL);
    }
}

TEST(SubclipGrid, UnitsTimesAndFramesFollowTheRoundingRules) {
    // 29.97 fps: frame 1 starts at 333666, frame 3 at 1001000.
    const double ntsc = 30000.0 / 1001.0;
    EXPECT_EQ(SubClip_TimeOfUnit(1, ntsc), 333666);
    EXPECT_EQ(SubClip_TimeOfUnit(3, ntsc), 1001000);
    EXPECT_EQ(SubClip_UnitOfTime(1001000, ntsc), 3);
    EXPECT_EQ(SubClip_UnitOfTime(500000, 25.0), 1) << "1.25 frames";
    EXPECT_EQ(SubClip_UnitOfTime(600000, 25.0), 2) << "1.5 frames";
    EXPECT_EQ(SubClip_UnitOfTime(1000000, 25.0), 3) << "2.5 frames: an exact half goes up by the 1.5e-8";
    EXPECT_EQ(SubClip_UnitOfTime(999999, 25.0), 2);
    // A reversed range of 10 frames from frame 100: 0 -> 109, 9 -> 100, 10 outside.
    EXPECT_EQ(SubClip_SourceFrame(0, 100, 10, 1), 109);
    EXPECT_EQ(SubClip_SourceFrame(9, 100, 10, 1), 100);
    EXPECT_EQ(SubClip_SourceFrame(10, 100, 10, 1), -1);
    EXPECT_EQ(SubClip_SourceFrame(-1, 100, 10, 0), -1);
    EXPECT_EQ(SubClip_SourceFrame(9, 100, 10, 0), 109);
    int64_t start = 5, length = 7;
    SubClip_SnapRange(0, &start, &length);
    EXPECT_EQ(start, 5) << "no grid: unchanged";
    EXPECT_EQ(length, 7);
}

} // namespace subclip_test
