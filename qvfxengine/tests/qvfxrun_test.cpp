#include "qvfxtest_scratch.h"

#include "qvfxengine/qvfxengine.h"

#include <gtest/gtest.h>

#include <string>

namespace qvfxrun_test {

using qvfxtest::Scratch;
namespace fs = std::filesystem;

// Runs crale.exe beside the test headless to its end with OFX_PLUGIN_PATH set; its exit code (99: it did not
// start or end in time).
DWORD RunCraleWithPlugInPath(const std::wstring& plugInPath) {
    const std::wstring exe = qvfxtest::ExeFolder() + L"crale.exe";
    std::wstring line = L"\"" + exe + L"\" /NOWINDOW /EXIT";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    SetEnvironmentVariableW(L"CRALE_HEADLESS", L"1");
    SetEnvironmentVariableW(L"OFX_PLUGIN_PATH", plugInPath.c_str());
    BOOL started = FALSE;
    // Wine's process creation fails now and then while many processes start at once.
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(200);
        std::wstring command = line;
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process);
    }
    SetEnvironmentVariableW(L"OFX_PLUGIN_PATH", nullptr);
    SetEnvironmentVariableW(L"CRALE_HEADLESS", nullptr);
    if (!started) return 99;
    DWORD code = 99;
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// The program's start-up finds the plug-ins on OFX_PLUGIN_PATH: each context of the gain filter gets its own
// log, and the plug-in cache records the good binary and the one that crashed when it was tried, while the
// program itself runs to a clean exit.
TEST(QvfxRun, StartUpDiscoversThePlugInPathAndSurvivesACrashingPlugIn) {
    Scratch scratch;
    const fs::path plugins = scratch / L"plugins";
    const fs::path gain = scratch.AddBundle(plugins, L"TestGain") / L"Contents" / L"Win64" / L"TestGain.ofx";
    const fs::path crash = scratch.AddBinary(plugins, L"TestCrash", L"Crash.ofx");
    wchar_t data[MAX_PATH];
    ASSERT_TRUE(Qvfx_GetAppDataFolder(data, MAX_PATH));
    const fs::path folder(data);
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.path().filename().wstring().find(L"org.crale.test.gain") != std::wstring::npos)
            fs::remove(entry.path(), ignored);

    ASSERT_EQ(RunCraleWithPlugInPath(plugins.wstring()), 0u);

    // One log per context record with its information dump, and one of the record that described the binary.
    for (const wchar_t* context : {L"Filter", L"General", L"Multiple Contexts"}) {
        const fs::path log = folder / (std::wstring(L"qvfx_Ofx1_1_plugin_x64-'org.crale.test.gain' (0, ") + context + L").log");
        EXPECT_TRUE(fs::exists(log)) << log;
        if (std::wstring(context) != L"Multiple Contexts") {
            EXPECT_NE(qvfxtest::ReadBytes(log).find("Test Gain"), std::string::npos) << log;
        }
    }
    const std::string cache = qvfxtest::ReadBytes(folder / QVFX_CACHE_FILE_NAME);
    EXPECT_NE(cache.find(qvfxtest::Utf16(gain.wstring())), std::string::npos);
    EXPECT_NE(cache.find(qvfxtest::Utf16(crash.wstring())), std::string::npos) << "the refused binary is remembered";
    EXPECT_EQ(cache.find(qvfxtest::Utf16(L"org.crale.test.crash")), std::string::npos);
    // Start-up registered the gain filter for FX chains, once as a filter (kind 2).
    const std::string grovel = qvfxtest::ReadBytes(folder / QVFX_GROVEL_LOG_NAME);
    EXPECT_NE(grovel.find("Video plug-in registry:"), std::string::npos) << grovel;
    EXPECT_NE(grovel.find("{Qvfx:org.crale.test.gain} kind 2"), std::string::npos) << grovel;
}

} // namespace qvfxrun_test
