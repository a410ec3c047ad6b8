#include "render_run.h"

#include "../../../shell/tests/crale_runner.h"
#include "cratest/ffmpeg.h"

#include <gtest/gtest.h>

namespace renderrun {

Run RunHeadless(const std::wstring& arguments) {
    Run r;
    cralerun::DeleteProcessLog();
    const std::wstring exe = cralerun::Beside(L"crale.exe");
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) {
        ADD_FAILURE() << "no pipe";
        return r;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdError = writeEnd;
    si.hStdOutput = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + exe + L"\" -NOWINDOW " + arguments + L" -EXIT";
    SetEnvironmentVariableW(L"CRALE_HEADLESS", L"1");
    BOOL started = FALSE;
    // Wine's process creation fails now and then while many processes start at once.
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(200);
        std::wstring copy = line;
        started = CreateProcessW(nullptr, copy.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    }
    SetEnvironmentVariableW(L"CRALE_HEADLESS", nullptr);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        ADD_FAILURE() << "crale.exe starts";
        return r;
    }
    // The pipe closes when the program ends; a hang guard ends it after two minutes.
    const DWORD began = GetTickCount();
    for (;;) {
        DWORD avail = 0;
        if (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr) && avail) {
            char buf[4096];
            DWORD got = 0;
            if (ReadFile(readEnd, buf, sizeof(buf), &got, nullptr)) r.errors.append(buf, got);
            continue;
        }
        if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
        if (GetTickCount() - began > 120000) {
            ADD_FAILURE() << "crale.exe ends";
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, 5000);
            break;
        }
    }
    char buf[4096];
    DWORD got = 0, avail = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &avail, nullptr) && avail &&
           ReadFile(readEnd, buf, sizeof(buf), &got, nullptr) && got)
        r.errors.append(buf, got);
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(readEnd);
    r.log = cralerun::ReadProcessLog();
    return r;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::map<std::string, std::string> Probe(const std::wstring& path, const char* stream, const char* entries) {
    return cratest::ProbeStream(path, stream, entries);
}

std::vector<uint8_t> DecodeFrame(const std::wstring& movie, int64_t n, const std::wstring& folder) {
    return cratest::DecodeFrameBgr(movie, n, folder);
}

void ExpectSamePicture(const std::vector<uint8_t>& bgr, const uint8_t* bgraBottomUp, int width, int height, int64_t n) {
    ASSERT_EQ(bgr.size(), size_t(width) * height * 3) << "frame " << n;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(bgr[(size_t(y) * width + x) * 3 + c],
                          bgraBottomUp[(size_t(height - 1 - y) * width + x) * 4 + c])
                    << "frame " << n << " at " << x << "," << y;
}

} // namespace renderrun
