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
    return cratest::ReadWholeFile(path);
}

} // namespace fiotest
