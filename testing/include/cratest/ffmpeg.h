// Media made at test time by the host's ffmpeg, run from inside Wine as a Unix program through the shell.
#pragma once
#include <string>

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
// A fresh folder of the test process under the temporary folder, ending in a backslash.
std::wstring TempFolder(const wchar_t* name);

} // namespace cratest
