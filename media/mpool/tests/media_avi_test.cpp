#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/tests/avi_writer.h"
#include "media/mpool/tests/task_environment.h"
#include "media/mpool/tests/wav_writer.h"
#include "platform/corelib/tests/fio_fixtures.h"

#include <gtest/gtest.h>

namespace {

using fiotest::Bytes;
using fiotest::Chunk;
using fiotest::List;

using namespace testavi;

// Where an id first stands at or after from (the fixture always has it).
size_t Find(const std::vector<uint8_t>& b, const char* id, size_t from = 0) {
    for (size_t i = from; i + 8 <= b.size(); ++i)
        if (!memcmp(&b[i], id, 4)) return i;
    ADD_FAILURE() << id << " is missing";
    return 0;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(MediaAvi, StreamsReadBackWhatWasWritten) {
    std::wstring path = TestFolder(L"avi") + L"clip.avi";
    ASSERT_TRUE(WriteBytes(path, MakeAvi()));
    HVMEDIA* media = nullptr;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0), S_OK);
    ASSERT_EQ(media->streams.nItems, 2);
    HVMEDIASTREAM* video = HVMEDIA::FindStreamOfType(media, MEDIASTREAM_VIDEO);
    HVMEDIASTREAM* audio = HVMEDIA::FindStreamOfType(media, MEDIASTREAM_AUDIO);
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->frameCount, kFrames);
    EXPECT_EQ(video->frameRate, kFps);
    EXPECT_EQ(video->length, 2000000);
    EXPECT_EQ(media->timeFormat, 9) << "25 frames per second";
    EXPECT_EQ(audio->sampleCount, kFrames * kSamplesPerFrame);
    EXPECT_EQ(audio->length, video->length);

    IHvReadVideoStream* v = nullptr;
    ASSERT_EQ(MediaStream_GetVideoReader(video, &v), S_OK);
    std::vector<uint8_t> frame(kW * kH * 3);
    for (int f = 0; f < kFrames; ++f) {
        _hvmemorytoken token{};
        HvMemoryToken_InitPlain(&token, frame.data(), static_cast<int32_t>(frame.size()));
        HVGETFRAMEINFO info{};
        ASSERT_EQ(v->ReadFrame(f, nullptr, &token, &info, nullptr), S_OK) << f;
        for (int i = 0; i < kW * kH * 3; ++i) ASSERT_EQ(frame[i], Pixel(f, i)) << f << " " << i;
    }
    v->Release();
    IHvReadAudioStream* a = nullptr;
    ASSERT_EQ(MediaStream_GetAudioReader(audio, &a), S_OK);
    std::vector<int16_t> samples(kFrames * kSamplesPerFrame);
    _hvmemorytoken token{};
    HvMemoryToken_InitPlain(&token, samples.data(), static_cast<int32_t>(samples.size() * 2));
    unsigned got = 0;
    ASSERT_EQ(a->ReadSamples(0, &token, static_cast<unsigned>(samples.size()), &got), S_OK);
    ASSERT_EQ(got, samples.size());
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(samples[i], Sample(static_cast<int>(i))) << i;
    a->Release();
    HVMEDIA::Release(media);
}

TEST(MediaAvi, DamagedFilesFailOfflineOrOpenWithinTheFile) {
    const std::vector<uint8_t> good = MakeAvi();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"truncated in the frames", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
    {
        auto b = good;
        b[Find(b, "vids")] = 't';
        b[Find(b, "auds")] = 'm';
        cases.push_back({"zero streams", b});
    }
    {
        auto b = good;
        Put32(b, Find(b, "avih") + 8 + 16, 0xFFFFFFFF);
        Put32(b, Find(b, "strh") + 8 + 32, 0xFFFFFFFF);
        Put32(b, Find(b, "auds") + 32, 0x7FFFFFFF); // the audio stream header's length
        cases.push_back({"absurd frame counts", b});
    }
    {
        auto b = good;
        Put32(b, Find(b, "movi") - 4, 0x7FFFFFF0);
        cases.push_back({"movi size lies", b});
    }
    {
        auto b = good;
        Put32(b, Find(b, "idx1") + 4, 0x7FFFFFF0);
        cases.push_back({"index size lies", b});
    }
    std::wstring folder = TestFolder(L"avidamaged");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring path = folder + L"d" + std::to_wstring(n++) + L".avi";
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        HVMEDIA* media = nullptr;
        HRESULT hr = HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0);
        ASSERT_NE(media, nullptr);
        if (FAILED(hr)) {
            EXPECT_EQ(hr, HV_E_MEDIA_OPEN);
            EXPECT_NE(media->flags & MEDIAF_OFFLINE, 0u);
            HRESULT stored = S_OK;
            HVMEDIA::GetLastError(media, &stored, nullptr, 0);
            EXPECT_TRUE(FAILED(stored));
            HVMEDIA::Release(media);
            continue;
        }
        if (HVMEDIASTREAM* video = HVMEDIA::FindStreamOfType(media, MEDIASTREAM_VIDEO)) {
            EXPECT_LE(video->frameCount, kFrames);
            IHvReadVideoStream* v = nullptr;
            if (SUCCEEDED(MediaStream_GetVideoReader(video, &v))) {
                std::vector<uint8_t> frame(kW * kH * 3);
                for (int64_t f = 0; f < video->frameCount; ++f) {
                    _hvmemorytoken token{};
                    HvMemoryToken_InitPlain(&token, frame.data(), static_cast<int32_t>(frame.size()));
                    v->ReadFrame(f, nullptr, &token, nullptr, nullptr);
                }
                v->Release();
            }
        }
        if (HVMEDIASTREAM* audio = HVMEDIA::FindStreamOfType(media, MEDIASTREAM_AUDIO)) {
            EXPECT_LE(audio->sampleCount * 2, static_cast<int64_t>(c.bytes.size()));
        }
        HVMEDIA::Release(media);
    }
}

} // namespace
