// Project files for the run tests: written here for crale.exe to open, and read back from what it saved.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

struct HVPROJECT;

namespace craleproj {

constexpr int64_t kSecond = 10000000;

std::string Narrow(const std::wstring& text);
std::vector<uint8_t> ReadAll(const std::wstring& path);
// A command-line option with a path, quoted as one argument.
std::wstring Quoted(const std::wstring& option, const std::wstring& path);
// The files of a folder (ending in a separator), with their sizes.
std::vector<std::pair<std::wstring, uint64_t>> FilesIn(const std::wstring& folder);

// A project of `tracks` audio tracks with `events` events each, every one playing the sound for 1/20 s.
void WriteProject(const std::wstring& path, const std::wstring& sound, int tracks, int events);
// The same with events of `length` starting every `spacing` from 0.
void WriteProject(const std::wstring& path, const std::wstring& sound, int tracks, int events, int64_t spacing,
                  int64_t length);

// A project file read back in this process; result tells whether it could be read.
class ReadBack {
public:
    explicit ReadBack(const std::wstring& path);
    ~ReadBack();
    ReadBack(const ReadBack&) = delete;
    ReadBack& operator=(const ReadBack&) = delete;
    int Events() const;

    HVPROJECT* project = nullptr;
    HRESULT result = E_FAIL;
};

} // namespace craleproj
