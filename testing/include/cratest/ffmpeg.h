// Media made at test time by the host's ffmpeg, run from inside Wine as a Unix program through the shell.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cratest {

// The Unix path of a Windows path (empty when Wine cannot map it).
std::string UnixPath(const std::wstring& path);
// A Windows path quoted for ffmpeg's command line.
std::string QuotedUnixPath(const std::wstring& path);
// Runs a Unix program with arguments (quoted as the shell needs); true when it exits with 0. Its standard output
// and error (the first 4 KB) go to *output when given.
bool RunUnixTool(const std::string& program, const std::string& args, std::string* output);
// Runs "ffmpeg -y <args>"; true when it exits with 0, otherwise a test failure names the arguments and output.
bool RunFfmpeg(const std::string& args);
// ffprobe's key=value answers on one stream ("v:0", "a:0") of a file, its frames counted (nb_read_frames).
std::map<std::string, std::string> ProbeStream(const std::wstring& path, const char* stream, const char* entries);
// Frame n of a video or picture file as ffmpeg decodes it: top-down 24-bit BGR rows (scratch: a folder for the
// decoded file, ending in a backslash).
std::vector<uint8_t> DecodeFrameBgr(const std::wstring& path, int64_t n, const std::wstring& scratch);
// A whole file's bytes (empty when it cannot be read).
std::vector<uint8_t> ReadWholeFile(const std::wstring& path);
// A fresh folder of the test process under the temporary folder, ending in a backslash.
std::wstring TempFolder(const wchar_t* name);

} // namespace cratest
