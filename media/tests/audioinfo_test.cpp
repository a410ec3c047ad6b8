#include "media/qmaudioinfo.h"
#include "media/qmvideoinfo.h"

#include <gtest/gtest.h>

using namespace Quenmark;
namespace DS = Quenmark_DirectShow;

namespace {

class AudioInfoTest : public testing::Test {
protected:
    void SetUp() override { factory = OwnedFactory<CreateAudioInfo>::New(); }
    void TearDown() override {
        EXPECT_EQ(factory->RefCount(), 1);
        factory->Release();
    }
    OwnedFactory<CreateAudioInfo>* factory = nullptr;
};

TEST_F(AudioInfoTest, WaveFormatOfTheDescription) {
    IEditAudioInfoDS* a = nullptr;
    ASSERT_EQ(factory->CreateEditableDefault(&a), S_OK);
    EXPECT_EQ(a->GetSubtype(), FOURCC_PCMA);
    WAVEFORMATEX w{};
    size_t len = 0;
    ASSERT_EQ(a->GetWaveFormat(&w, sizeof(w), &len), S_OK);
    EXPECT_EQ(len, 18u);
    EXPECT_EQ(w.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(w.nBlockAlign, 0);
    EXPECT_EQ(w.nAvgBytesPerSec, 0u);
    struct Case {
        int32_t rate, bits, channels;
        WORD align;
        DWORD bytesPerSecond;
    } cases[] = {{48000, 16, 2, 4, 192000}, {44100, 24, 6, 18, 793800}, {32000, 12, 2, 2, 64000}};
    for (const Case& c : cases) {
        a->SetFormat(FOURCC_PCMA, c.rate, c.bits, c.channels);
        ASSERT_EQ(a->GetWaveFormat(&w, sizeof(w), &len), S_OK);
        EXPECT_EQ(w.nBlockAlign, c.align);
        EXPECT_EQ(w.nAvgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(w.nChannels, c.channels);
        EXPECT_EQ(w.cbSize, 0);
    }
    BYTE part[10];
    ASSERT_EQ(a->GetWaveFormat(part, sizeof(part), &len), S_OK);
    EXPECT_EQ(len, 10u);
    EXPECT_EQ(a->GetWaveFormat(nullptr, 0, &len), S_OK);
    EXPECT_EQ(len, 18u);
    void* block = nullptr;
    ASSERT_EQ(a->GetWaveFormatAlloc(&block, &len), S_OK);
    EXPECT_EQ(static_cast<WAVEFORMATEX*>(block)->nSamplesPerSec, 32000u);
    CoTaskMemFree(block);
    a->SetSubtype(MakeFourCC('D', 'V', 'A', 'U'));
    EXPECT_EQ(a->GetWaveFormat(&w, sizeof(w), &len), E_UNEXPECTED);
    EXPECT_EQ(a->GetWaveFormatAlloc(&block, &len), E_UNEXPECTED);
    EXPECT_EQ(block, nullptr);
    a->Release();
}

TEST_F(AudioInfoTest, MediaTypesAndEquality) {
    struct {
        WAVEFORMATEX base;
        BYTE rest[22];
    } extensible{};
    extensible.base.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    extensible.base.nChannels = 2;
    extensible.base.nSamplesPerSec = 96000;
    extensible.base.wBitsPerSample = 24;
    extensible.base.cbSize = 22;
    AM_MEDIA_TYPE t{};
    t.majortype = DS::MEDIATYPE_Audio;
    t.subtype = DS::MEDIASUBTYPE_PCM;
    t.formattype = DS::FORMAT_WaveFormatEx;
    t.pbFormat = reinterpret_cast<BYTE*>(&extensible);
    t.cbFormat = 17;
    EXPECT_EQ(factory->CanConvert(&t), S_FALSE);
    IAudioInfoDS* ro = nullptr;
    EXPECT_EQ(factory->CreateReadOnlyFromMediaType(&t, &ro), E_INVALIDARG);
    EXPECT_EQ(ro, nullptr);
    t.cbFormat = 40;
    ASSERT_EQ(factory->CreateReadOnlyFromMediaType(&t, &ro), S_OK);
    EXPECT_EQ(ro->GetSampleRate(), 96000);
    EXPECT_EQ(ro->GetBitsPerSample(), 24);
    IEditAudioInfoDS* e = nullptr;
    ASSERT_EQ(factory->CreateEditableCopy(ro, &e), S_OK);
    EXPECT_EQ(e->IsEqual(ro), S_OK);
    e->SetChannels(1);
    EXPECT_EQ(e->IsEqual(ro), S_FALSE);
    // A description of another kind cannot be assigned.
    auto* videos = OwnedFactory<CreateVideoInfo>::New();
    IVideoInfoHV* v = nullptr;
    ASSERT_EQ(videos->CreateReadOnlyWithFormat(FOURCC_BGRA, 4, 4, 25, 1, 0, &v), S_OK);
    EXPECT_EQ(e->AssignFrom(v), E_NOINTERFACE);
    EXPECT_EQ(ro->IsEqual(v), S_FALSE);
    EXPECT_EQ(e->GetChannels(), 1);
    v->Release();
    videos->Release();
    IAudioInfoDS* shared = nullptr;
    ASSERT_EQ(factory->CreateReadOnlyCopyOfInfo(ro, &shared), S_OK);
    EXPECT_EQ(shared, ro);
    shared->Release();
    e->Release();
    ro->Release();
}

} // namespace
