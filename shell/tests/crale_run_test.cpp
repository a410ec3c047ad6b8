#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// crale.exe beside this test: it starts, shows its frame, and ends with code 0 when the frame is closed.
TEST(CraleRun, StartsShowsItsFrameAndShutsDownWhenClosed) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe(path);
    exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"crale.exe";
    ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES)
        << "crale.exe is built beside the tests";
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    SetEnvironmentVariableW(L"CRALE_HEADLESS", L"1");
    ASSERT_TRUE(
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    SetEnvironmentVariableW(L"CRALE_HEADLESS", nullptr);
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
    ASSERT_NE(frame, nullptr) << "the frame appears";
    wchar_t title[64] = {};
    GetWindowTextW(frame, title, 64);
    EXPECT_STREQ(title, L"Crale");
    PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0) << "the program ends";
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}
