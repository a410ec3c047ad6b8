#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::wstring Beside(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe(path);
    return exe.substr(0, exe.find_last_of(L"\\/") + 1) + name;
}

// The process log that crale.exe replaces at each start.
std::string ReadProcessLog() {
    wchar_t base[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) return {};
    std::wstring path = std::wstring(base) + L"\\Quenmark\\Crale 12.0\\crale_x64.log";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string bytes(1 << 20, '\0');
    DWORD got = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    bytes.resize(got);
    // The log may be UTF-16: keep the ASCII characters.
    std::string text;
    for (char c : bytes)
        if (c) text += c;
    return text;
}

struct RunResult {
    bool frameSeen = false;
    std::wstring title;
    bool statusBar = false;
    DWORD exitCode = 99;
    std::string log;
};

// Starts crale.exe beside the test with the arguments, waits for its frame and for the start-up-complete step
// to be written, closes the frame and waits for the program to end.
RunResult RunCrale(const std::wstring& arguments) {
    RunResult r;
    const std::wstring exe = Beside(L"crale.exe");
    EXPECT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES)
        << "crale.exe is built beside the tests";
    std::wstring command = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    SetEnvironmentVariableW(L"CRALE_HEADLESS", L"1");
    BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"CRALE_HEADLESS", nullptr);
    if (!started) {
        ADD_FAILURE() << "crale.exe starts";
        return r;
    }
    HWND frame = nullptr;
    for (int i = 0; i < 600 && !frame; ++i) {
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
        for (HWND w = FindWindowExW(nullptr, nullptr, L"Crale.Class.Frame", nullptr); w;
             w = FindWindowExW(nullptr, w, L"Crale.Class.Frame", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == pi.dwProcessId && IsWindowVisible(w)) frame = w;
        }
    }
    if (frame) {
        r.frameSeen = true;
        wchar_t title[64] = {};
        GetWindowTextW(frame, title, 64);
        r.title = title;
        r.statusBar = FindWindowExW(frame, nullptr, L"HvStatusBar", nullptr) != nullptr;
        for (int i = 0; i < 200 && ReadProcessLog().find("Init Complete") == std::string::npos; ++i)
            Sleep(50);
        PostMessageW(frame, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the program ends";
        TerminateProcess(pi.hProcess, 1);
    }
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    r.log = ReadProcessLog();
    return r;
}

TEST(CraleRun, StartsShowsItsFrameLogsItsStartAndShutsDownWhenClosed) {
    RunResult r = RunCrale(L"");
    ASSERT_TRUE(r.frameSeen) << "the frame appears";
    EXPECT_EQ(r.title, L"Crale");
    EXPECT_TRUE(r.statusBar);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(r.log.find("Init Complete: Crale 12.0"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("exit: 0"), std::string::npos) << r.log;
}

TEST(CraleRun, AMissingArgumentFileIsReportedAndTheProgramRunsOn) {
    RunResult r = RunCrale(L"@C:\\no\\such\\arguments.txt");
    ASSERT_TRUE(r.frameSeen);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(r.log.find("arguments.txt cannot be read"), std::string::npos) << r.log;
}

TEST(CraleRun, AnArgumentFileThatNamesItselfIsReportedNotFollowed) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"crale_self_args.txt";
    {
        std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary);
        out << "/NOLOGO @crale_self_args.txt";
    }
    RunResult r = RunCrale(L"\"@" + path + L"\"");
    ASSERT_TRUE(r.frameSeen);
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_NE(r.log.find("names itself"), std::string::npos) << r.log;
    DeleteFileW(path.c_str());
}

} // namespace
