#include "audio/engine/tests/engine_rig.h"

#include "audio/engine/enginehost.h"
#include "audio/engine/host_mixer.h"
#include "audio/engine/transportclient.h"
#include "audio/engine/transportops.h"
#include "dialogs/appprefs.h"
#include "hvcore/hvfiorec.h"
#include "hvcore/hvreadif.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/currentproject.h"
#include "project/events.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"

#include <mmreg.h>

#include <cstring>

namespace engine_rig {
namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutId(std::vector<uint8_t>& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}

bool g_started = false;

class EngineEnvironment : public testing::Environment {
public:
    void TearDown() override {
        if (!g_started) return;
        HvTransport_Shutdown();
        HvHostMixer_Halt();
        HvEngineHost_Destroy();
        HvTransport_Destroy();
        g_started = false;
    }
};

const testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

std::wstring TestFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"crale_engine_tests\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += name + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool WriteFloatWav(const std::wstring& path, int rate, int channels, const std::vector<float>& samples) {
    std::vector<uint8_t> b;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * sizeof(float));
    PutId(b, "RIFF");
    Put32(b, 4 + 8 + 18 + 8 + bytes);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, 18);
    Put16(b, WAVE_FORMAT_IEEE_FLOAT);
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, rate);
    Put32(b, rate * channels * 4);
    Put16(b, static_cast<uint16_t>(channels * 4));
    Put16(b, 32);
    Put16(b, 0);
    PutId(b, "data");
    Put32(b, bytes);
    const size_t at = b.size();
    b.resize(at + bytes);
    std::memcpy(b.data() + at, samples.data(), bytes);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, b.data(), static_cast<DWORD>(b.size()), &written, nullptr) && written == b.size();
    CloseHandle(file);
    return ok;
}

void StartEngine() {
    if (g_started) return;
    (void)g_environment;
    HvApp_SetUIThreadId(GetCurrentThreadId());
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    ASSERT_EQ(HvTransport_Create(prefs->transportCreationFlags, prefs->mixerCreationFlags), S_OK);
    ASSERT_EQ(HvEngineHost_Create(), S_OK);
    g_started = true;
    // The device comes up as it does once start-up is complete; offline renders do not need it.
    HvHostMixer_OnStartupComplete();
}

bool EngineStarted() {
    return g_started;
}

void EngineTest::SetUp() {
    StartEngine();
    ASSERT_TRUE(g_started);
    project = Project_Create(1, 0);
    ASSERT_NE(project, nullptr);
    App_SetCurrentProject(project);
    const char* name = testing::UnitTest::GetInstance()->current_test_info()->name();
    folder = TestFolder(std::wstring(name, name + std::strlen(name)).c_str());
}

void EngineTest::TearDown() {
    HvTransport_StopAt(project, -1, 0);
    App_SetCurrentProject(nullptr);
    Project_Close(project, 0, 1);
    for (HVMEDIA* media : media_) HVMEDIA::Release(media);
    media_.clear();
}

HVTRACK* EngineTest::AddAudioTrack() {
    HVTRACK* track = nullptr;
    EXPECT_EQ(Project_InsertTrack(&track, project, 2, -1, nullptr, 0), S_OK);
    return track;
}

HVMEDIA* EngineTest::AddMedia(const std::vector<float>& samples, int channels) {
    const std::wstring path = folder + L"media" + std::to_wstring(++files_) + L".wav";
    EXPECT_TRUE(WriteFloatWav(path, kRate, channels, samples));
    HVMEDIA* media = nullptr;
    EXPECT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0), S_OK);
    if (!media) return nullptr;
    MediaPool_InsertMedia(MediaPool_GetGlobal(), media);
    MediaPool_InsertMedia(&project->mediaPool, media);
    media_.push_back(media);
    return media;
}

HVEVENT* EngineTest::AddEvent(HVTRACK* track, HVMEDIA* media, int64_t startSample, int64_t lengthSamples,
                              int64_t offsetSample) {
    HVEVENT* event = nullptr;
    EXPECT_EQ(Project_AddEventToTrack(&event, project, track, SampleTime(startSample), SampleTime(lengthSamples)),
              S_OK);
    if (!event) return nullptr;
    HVTAKE templ{};
    templ.offset = SampleTime(offsetSample);
    templ.length = SampleTime(lengthSamples);
    EXPECT_EQ(Project_AddTake(project, event, media, &templ, 1, 1), S_OK);
    return event;
}

void EngineTest::Update() {
    EXPECT_GE(Project_UpdateLength(project, 1, 0), 0);
}

std::vector<float> EngineTest::Render(int64_t startSample, int64_t frames, int block) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    CHostMixer* host = HvHostMixer_Get();
    if (!host || !host->mixer) {
        ADD_FAILURE() << "no engine mixer";
        return out;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = 2;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 32;
    format.nBlockAlign = 8;
    format.nAvgBytesPerSec = kRate * 8;
    // A render names the project it mixes in the engine host's context, as playback does.
    HvEngineHost_GetContext()->project = project;
    IUnknown* unknown = nullptr;
    HRESULT hr = host->mixer->OpenMixReadStream(&format, SampleTime(startSample), SampleTime(frames), nullptr, &unknown);
    EXPECT_EQ(hr, S_OK);
    if (!unknown) return out;
    IHvReadAudioStream* stream = nullptr;
    unknown->QueryInterface(__uuidof(IHvReadAudioStream), reinterpret_cast<void**>(&stream));
    unknown->Release();
    if (!stream) {
        ADD_FAILURE() << "no read stream";
        return out;
    }
    for (int64_t at = 0; at < frames;) {
        const unsigned want = static_cast<unsigned>(std::min<int64_t>(block, frames - at));
        _hvmemorytoken token{};
        HvMemoryToken_InitPlain(&token, out.data() + 2 * at, want * 8);
        unsigned got = 0;
        hr = stream->ReadSamples(at, &token, want, &got);
        if (hr != S_OK || got == 0) {
            ADD_FAILURE() << "read at " << at << " gave 0x" << std::hex << hr;
            break;
        }
        at += got;
    }
    stream->Release();
    return out;
}

} // namespace engine_rig
