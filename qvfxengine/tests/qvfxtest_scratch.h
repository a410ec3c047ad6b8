// What the engine's tests share: a scratch folder of their own, the test plug-ins built beside the tests, and
// reading the logs and files the engine writes.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>

namespace qvfxtest {

// The folder of the test executable, with a trailing backslash.
std::wstring ExeFolder();
// A built test plug-in's bundle folder ("TestGain" -> ...\qvfxtest\TestGain.ofx.bundle).
std::filesystem::path BuiltBundle(const wchar_t* name);
// The binary inside it.
std::filesystem::path BuiltBinary(const wchar_t* name);

// A fresh, empty folder under the temporary folder, removed with everything in it at the end.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const wchar_t* name) const { return path_ / name; }
    // Copies a built bundle into the folder (created as needed); the bundle's path.
    std::filesystem::path AddBundle(const std::filesystem::path& folder, const wchar_t* name) const;
    // Copies a built binary into the folder as a plain file with the given file name.
    std::filesystem::path AddBinary(const std::filesystem::path& folder, const wchar_t* name,
                                    const wchar_t* fileName) const;

private:
    std::filesystem::path path_;
};

// A whole file's bytes ("" when it cannot be read); sharing with a writer that still has it open.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// UTF-16LE bytes of a text, as the cache stores texts.
std::string Utf16(const std::wstring& text);

} // namespace qvfxtest
