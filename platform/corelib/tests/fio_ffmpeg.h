// The host's ffmpeg, for tests that make media files or decode them for reference; and whole files read back.
#pragma once
#include "fio_fixtures.h"

#include "cratest/ffmpeg.h"

#include <string>
#include <vector>

namespace fiotest {

// A path for ffmpeg's command line.
inline std::string Q(const std::wstring& path) {
    return cratest::QuotedUnixPath(path);
}

inline bool Ffmpeg(const std::string& args) {
    return cratest::RunFfmpeg(args);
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
