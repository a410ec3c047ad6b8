// Playback through a real output device: Wine's audio session endpoint over an ALSA device that plays into
// the null device and writes every sample it gets to a file. The device list is read when a process first
// asks for it, so the checks run in a child run of this program started after the capture device was added.
// Each captured frame of a ramp names the media frame it came from, so the capture tells what played in
// which order: from where to where, where it jumped, and how the loop repeated.
#include "audio/engine/tests/engine_rig.h"

#include "audio/engine/host_mixer.h"
#include "audio/engine/transportops.h"
#include "audio/transport.h"
#include "hvcore/hvmixdrivers.h"
#include "hvcore/hvtransport.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace device_playback_test {

using engine_rig::EngineTest;
using engine_rig::kRate;
using engine_rig::SampleTime;
using engine_rig::Stereo;

constexpr wchar_t kCaptureVariable[] = L"CRALE_TEST_CAPTURE";
constexpr wchar_t kAlsaKey[] = L"Software\\Wine\\Drivers\\winealsa.drv";
constexpr wchar_t kAlsaValue[] = L"ALSAOutputDevices";

float RampL(int64_t f) {
    return static_cast<float>(f + 1) / 65536.0f;
}
float RampR(int64_t f) {
    return -static_cast<float>(f + 1) / 131072.0f;
}

// The ALSA device that plays into the null device and keeps a copy of the samples in a file.
std::string AlsaDevice(const std::string& unixPath) {
    return "tee:null,'" + unixPath + "',raw";
}

std::string UnixPath(const std::wstring& path) {
    using Fn = char*(CDECL*)(LPCWSTR);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!fn) return {};
    char* unix = fn(path.c_str());
    if (!unix) return {};
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

std::wstring Env(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD n = GetEnvironmentVariableW(name, value, 1024);
    return n && n < 1024 ? std::wstring(value) : std::wstring();
}

// What the capture holds: runs of consecutive media frames, in order, with silence left out.
struct CapturedRun {
    int64_t first;
    int64_t count;
};

std::vector<CapturedRun> ReadRuns(const std::wstring& path, std::string* problem) {
    std::vector<CapturedRun> runs;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) {
        *problem = "no capture file";
        return runs;
    }
    float frame[2];
    int64_t at = 0;
    while (fread(frame, sizeof frame, 1, file) == 1) {
        ++at;
        if (frame[0] == 0.0f && frame[1] == 0.0f) continue;
        const int64_t index = std::llround(frame[0] * 65536.0) - 1;
        if (index < 0 || frame[0] != RampL(index) || frame[1] != RampR(index)) {
            if (problem->empty())
                *problem = "frame " + std::to_string(at - 1) + " is no media frame: " + std::to_string(frame[0]) +
                           " " + std::to_string(frame[1]);
            continue;
        }
        if (!runs.empty() && runs.back().first + runs.back().count == index)
            ++runs.back().count;
        else
            runs.push_back({index, 1});
    }
    fclose(file);
    return runs;
}

std::string Describe(const std::vector<CapturedRun>& runs) {
    std::string s;
    for (const CapturedRun& r : runs) s += "[" + std::to_string(r.first) + " +" + std::to_string(r.count) + "] ";
    return s;
}

// Waits for a condition, at most the time-out.
template <typename F>
bool WaitFor(F done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    return true;
}

bool Playing() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING) != 0;
}

// ---- the child run --------------------------------------------------------------------------------------

class DevicePlaybackChild : public EngineTest {
protected:
    void SetUp() override {
        capture_ = Env(kCaptureVariable);
        if (capture_.empty()) GTEST_SKIP() << "runs as a child of DevicePlayback";
        EngineTest::SetUp();
        ASSERT_EQ(HvHostMixer_SelectDriver(HVDRIVERMODEL_SESSION, Env(L"CRALE_TEST_DEVICE").c_str(), 0), S_OK);
        ASSERT_EQ(HvHostMixer_OpenDevice(), S_OK);
        ASSERT_EQ(HvHostMixer_StartDevice(), S_OK);
        HVTRACK* track = AddAudioTrack();
        AddEvent(track, AddMedia(Stereo(48000, RampL, RampR)), 0, 48000);
        Update();
    }
    // Lets the device play out what it holds (the file grows by a fifth of a second of output after the end),
    // then closes it, so that the capture file holds everything that was played.
    std::vector<CapturedRun> Captured(std::string* problem) {
        const int64_t drained = FileBytes() + kRate / 5 * 8;
        EXPECT_TRUE(WaitFor([&] { return FileBytes() >= drained; }, 5000)) << "the device stopped playing";
        HvHostMixer_Halt();
        return ReadRuns(capture_, problem);
    }

    int64_t FileBytes() const {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(capture_.c_str(), GetFileExInfoStandard, &data)) return 0;
        return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    std::wstring capture_;
};

TEST_F(DevicePlaybackChild, PlaysTheRangeOnce) {
    ASSERT_EQ(HvTransport_PlayEx(project, SampleTime(1000), SampleTime(13000), -1, -1, HVTRANSPORT_UNIT_TIME, 0, 1.0, 0),
              S_OK);
    EXPECT_TRUE(Playing());
    ASSERT_TRUE(WaitFor([] { return !Playing(); }, 10000)) << "playback did not end at its end";
    std::string problem;
    const std::vector<CapturedRun> runs = Captured(&problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(runs.size(), 1u) << Describe(runs);
    EXPECT_EQ(runs[0].first, 1000);
    EXPECT_EQ(runs[0].count, 12000);
}

TEST_F(DevicePlaybackChild, LoopsTheRegionUntilStopped) {
    // The region starts and ends inside device periods.
    const int64_t start = 2000, length = 3333;
    ASSERT_EQ(HvTransport_PlayEx(project, SampleTime(start + 1000), -1, SampleTime(start), SampleTime(length),
                                 HVTRANSPORT_UNIT_TIME, 1, 1.0, 0),
              S_OK);
    int wraps = 0;
    int64_t last = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const int64_t p = HvTransport_GetPosition(0);
            if (p < last) ++wraps;
            last = p;
            return wraps >= 3;
        },
        15000))
        << "the loop did not come round";
    HvTransport_StopAt(project, -1, HVTRANSPORT_UNIT_TIME);
    std::string problem;
    const std::vector<CapturedRun> runs = Captured(&problem);
    EXPECT_EQ(problem, "");
    ASSERT_GE(runs.size(), 4u) << Describe(runs);
    EXPECT_EQ(runs[0].first, start + 1000);
    EXPECT_EQ(runs[0].count, length - 1000);
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, start) << Describe(runs);
        EXPECT_EQ(runs[i].count, length) << Describe(runs);
    }
    EXPECT_EQ(runs.back().first, start);
    EXPECT_LE(runs.back().count, length);
}

TEST_F(DevicePlaybackChild, RelocatesAndStops) {
    ASSERT_EQ(HvTransport_PlayEx(project, 0, SampleTime(48000), -1, -1, HVTRANSPORT_UNIT_TIME, 0, 1.0, 0), S_OK);
    ASSERT_TRUE(WaitFor([] { return HvTransport_GetPosition(0) > SampleTime(4800); }, 10000));
    ASSERT_EQ(HvTransport_Relocate(project, SampleTime(30000), SampleTime(48000), -1, -1, HVTRANSPORT_UNIT_TIME, 0, 0),
              S_OK);
    ASSERT_TRUE(WaitFor([] { return HvTransport_GetPosition(0) > SampleTime(36000); }, 10000));
    EXPECT_EQ(HvTransport_StopAt(project, -1, HVTRANSPORT_UNIT_TIME), S_OK);
    EXPECT_FALSE(Playing());
    std::string problem;
    const std::vector<CapturedRun> runs = Captured(&problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(runs.size(), 2u) << Describe(runs);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_GE(runs[0].count, 4800);
    EXPECT_EQ(runs[1].first, 30000);
    EXPECT_GE(runs[1].count, 6000);
    // Stopped before its end: the rest was never played.
    EXPECT_LT(runs[1].first + runs[1].count, 48000);
}

// ---- the parent ------------------------------------------------------------------------------------------

// Adds the capture device to Wine's ALSA output devices for the time of a child run, then restores the list.
class CaptureDevice {
public:
    explicit CaptureDevice(const std::string& alsaName) {
        RegCreateKeyExW(HKEY_CURRENT_USER, kAlsaKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        if (!key_) return;
        DWORD type = 0, bytes = 0;
        had_ = RegQueryValueExW(key_, kAlsaValue, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
               type == REG_MULTI_SZ;
        if (had_) {
            old_.resize(bytes / sizeof(wchar_t) + 1);
            RegQueryValueExW(key_, kAlsaValue, nullptr, &type, reinterpret_cast<BYTE*>(old_.data()), &bytes);
        }
        std::wstring list(alsaName.begin(), alsaName.end());
        list.push_back(0);
        list.push_back(0);
        RegSetValueExW(key_, kAlsaValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                       static_cast<DWORD>(list.size() * sizeof(wchar_t)));
    }
    ~CaptureDevice() {
        if (!key_) return;
        if (had_)
            RegSetValueExW(key_, kAlsaValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(old_.data()),
                           static_cast<DWORD>(old_.size() * sizeof(wchar_t)));
        else
            RegDeleteValueW(key_, kAlsaValue);
        RegCloseKey(key_);
    }
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

private:
    HKEY key_ = nullptr;
    bool had_ = false;
    std::vector<wchar_t> old_;
};

// Runs one child test with the capture file; its output and exit code.
DWORD RunChild(const wchar_t* test, const std::wstring& capture, const std::wstring& device, std::string* output) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=DevicePlaybackChild." + test;
    SetEnvironmentVariableW(kCaptureVariable, capture.c_str());
    SetEnvironmentVariableW(L"CRALE_TEST_DEVICE", device.c_str());
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &sa, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = writeEnd;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(kCaptureVariable, nullptr);
    SetEnvironmentVariableW(L"CRALE_TEST_DEVICE", nullptr);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return 0xFFFFFFFF;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got) output->append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

TEST(DevicePlayback, PlaysLoopsRelocatesAndStopsThroughTheDevice) {
    if (!Env(kCaptureVariable).empty()) GTEST_SKIP() << "the child runs only its own tests";
    for (const wchar_t* test : {L"PlaysTheRangeOnce", L"LoopsTheRegionUntilStopped", L"RelocatesAndStops"}) {
        const std::wstring capture = engine_rig::TestFolder(L"capture") + test + L".raw";
        DeleteFileW(capture.c_str());
        const std::string unix = UnixPath(capture);
        ASSERT_FALSE(unix.empty());
        const std::string alsa = AlsaDevice(unix);
        std::string output;
        DWORD code;
        {
            CaptureDevice device(alsa);
            code = RunChild(test, capture, L"Out: " + std::wstring(alsa.begin(), alsa.end()), &output);
        }
        EXPECT_EQ(code, 0u) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        DeleteFileW(capture.c_str());
    }
}

} // namespace device_playback_test
