#include "cratest/ffmpeg.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

namespace cratest {

namespace {

std::string ReadSmallText(const std::wstring& path) {
    std::string text;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return text;
    char buf[4096];
    DWORD got = 0;
    if (ReadFile(h, buf, sizeof(buf), &got, nullptr)) text.assign(buf, got);
    CloseHandle(h);
    return text;
}

} // namespace

std::string UnixPath(const std::wstring& path) {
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

std::string QuotedUnixPath(const std::wstring& path) {
    return "'" + UnixPath(path) + "'";
}

// Wine cannot wait for a Unix program, so the shell leaves the program's exit code in a file when it is done.
bool RunUnixTool(const std::string& program, const std::string& args, std::string* output) {
    static int run = 0;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    const std::wstring tag = std::wstring(tmp) + L"crale_tool_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                             std::to_wstring(run++);
    const std::wstring done = tag + L".done", log = tag + L".log";
    const std::string line = "Z:\\bin\\sh -c \"" + program + " " + args + " > " + QuotedUnixPath(log) +
                             " 2>&1; echo $? > " + QuotedUnixPath(done) + ".tmp; mv " + QuotedUnixPath(done) +
                             ".tmp " + QuotedUnixPath(done) + "\"";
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
            ADD_FAILURE() << program << " did not finish: " << args;
            return false;
        }
        Sleep(50);
    }
    const std::string code = ReadSmallText(done), text = ReadSmallText(log);
    DeleteFileW(done.c_str());
    DeleteFileW(log.c_str());
    if (output) *output = text;
    return atoi(code.c_str()) == 0;
}

bool RunFfmpeg(const std::string& args) {
    std::string text;
    const bool ok = RunUnixTool("/usr/bin/ffmpeg", "-hide_banner -loglevel error -nostdin -y " + args, &text);
    if (!ok) ADD_FAILURE() << "ffmpeg failed: " << args << "\n" << text;
    return ok;
}

std::map<std::string, std::string> ProbeStream(const std::wstring& path, const char* stream, const char* entries) {
    std::string text;
    EXPECT_TRUE(RunUnixTool("/usr/bin/ffprobe",
                            std::string("-v error -select_streams ") + stream + " -count_frames -show_entries stream=" +
                                entries + " -of default=noprint_wrappers=1 " + QuotedUnixPath(path),
                            &text))
        << text;
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
        at = end + 1;
    }
    return out;
}

std::vector<uint8_t> ReadWholeFile(const std::wstring& path) {
    std::vector<uint8_t> out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    out.resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!out.empty() && (!ReadFile(h, out.data(), DWORD(out.size()), &got, nullptr) || got != out.size())) out.clear();
    CloseHandle(h);
    return out;
}

std::vector<uint8_t> DecodeFrameBgr(const std::wstring& path, int64_t n, const std::wstring& scratch) {
    const std::wstring raw = scratch + L"frame.raw";
    DeleteFileW(raw.c_str());
    RunFfmpeg("-i " + QuotedUnixPath(path) + " -vf \\\"select=eq(n\\\\," + std::to_string(n) +
              ")\\\" -frames:v 1 -f rawvideo -pix_fmt bgr24 " + QuotedUnixPath(raw));
    return ReadWholeFile(raw);
}

std::wstring TempFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + name + L"_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

} // namespace cratest
