// crale.exe run without windows to the end of its command line: its exit code and what it wrote on standard
// error, and the probes of independent readers on the files it made.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace renderrun {

struct Run {
    DWORD exitCode = 99;
    std::string errors; // standard error
    std::string log;    // the process log
};

// Runs crale.exe beside the test with "-NOWINDOW <arguments> -EXIT" and waits (bounded) for its end.
Run RunHeadless(const std::wstring& arguments);
bool Exists(const std::wstring& path);
// ffprobe's key=value answers for one stream ("v:0", "a:0") of a file.
std::map<std::string, std::string> Probe(const std::wstring& path, const char* stream, const char* entries);
// Frame n of a video file as ffmpeg decodes it: top-down 24-bit BGR rows.
std::vector<uint8_t> DecodeFrame(const std::wstring& movie, int64_t n, const std::wstring& folder);
// Fails the test where decoded rows differ from a bottom-up BGRA picture of width x height.
void ExpectSamePicture(const std::vector<uint8_t>& bgr, const uint8_t* bgraBottomUp, int width, int height, int64_t n);

} // namespace renderrun
