// The host's ffmpeg, run from inside Wine as a Unix program, for tests that make media files or decode them
// for reference; and whole files read back.
#pragma once
#include "fio_fixtures.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace fiotest {

inline std::string UnixPath(const std::wstring& path) {
    using Fn = char*(CDECL*)(LPCWSTR);
    static Fn fn =
        reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!fn) return std::string();
    char* s = fn(path.c_str());
    if (!s) return std::string();
    std::string out = s;
    HeapFree(GetProcessHeap(), 0, s);
    return out;
}

// A path for ffmpeg's command line.
inline std::string Q(const std::wstring& path) {
    return "'" + UnixPath(path) + "'";
}

inline std::string ReadText(const std::wstring& path) {
    std::string text;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return text;
    char buf[4096];
    DWORD got = 0;
    if (ReadFile(h, buf, sizeof(buf), &got, nullptr)) text.assign(buf, got);
    CloseHandle(h);
    return text;
}

// Runs the host's ffmpeg through the shell; true when it exits with 0. Wine cannot wait for a Unix program,
// so the shell leaves its exit code in a file when ffmpeg is done.
inline bool Ffmpeg(const std::string& args) {
    static int run = 0;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::wstring tag = std::wstring(tmp) + L"crale_ffmpeg_" + std::to_wstring(GetCurrentProcessId()) +
                             L"_" + std::to_wstring(run++);
    const std::wstring done = tag + L".done", log = tag + L".log";
    const std::string line = "Z:\\bin\\sh -c \"/usr/bin/ffmpeg -hide_banner -loglevel error -nostdin -y " +
                             args + " > " + Q(log) + " 2>&1; echo $? > " + Q(done) + ".tmp; mv " + Q(done) +
                             ".tmp " + Q(done) + "\"";
    std::wstring cmd(line.begin(), line.end());
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        ADD_FAILURE() << "the shell cannot be started: " << GetLastError();
        return false;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int waited = 0; GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 50) {
        if (waited > 180000) {
            ADD_FAILURE() << "ffmpeg did not finish: " << args;
            return false;
        }
        Sleep(50);
    }
    const std::string code = ReadText(done), text = ReadText(log);
    DeleteFileW(done.c_str());
    DeleteFileW(log.c_str());
    if (atoi(code.c_str()) != 0) ADD_FAILURE() << "ffmpeg failed (" << code << "): " << args << "\n" << text;
    return atoi(code.c_str()) == 0;
}

inline std::vector<uint8_t> ReadWhole(const std::wstring& path) {
    std::vector<uint8_t> out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    out.resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!out.empty()) ReadFile(h, out.data(), DWORD(out.size()), &got, nullptr);
    CloseHandle(h);
    return out;
}

} // namespace fiotest
