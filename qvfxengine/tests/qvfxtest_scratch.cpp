#include "qvfxtest_scratch.h"

#include <atomic>
#include <fstream>
#include <iterator>

namespace qvfxtest {

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe(path);
    return exe.substr(0, exe.find_last_of(L"\\/") + 1);
}

std::filesystem::path BuiltBundle(const wchar_t* name) {
    return std::filesystem::path(ExeFolder()) / L"qvfxtest" / (std::wstring(name) + L".ofx.bundle");
}

std::filesystem::path BuiltBinary(const wchar_t* name) {
    return BuiltBundle(name) / L"Contents" / L"Win64" / (std::wstring(name) + L".ofx");
}

Scratch::Scratch() {
    static std::atomic<int> serial{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::filesystem::path(temp) /
            (L"qvfxtest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial));
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
}

Scratch::~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path Scratch::AddBundle(const std::filesystem::path& folder, const wchar_t* name) const {
    const std::filesystem::path target = folder / (std::wstring(name) + L".ofx.bundle");
    std::filesystem::create_directories(target);
    std::filesystem::copy(BuiltBundle(name), target, std::filesystem::copy_options::recursive);
    return target;
}

std::filesystem::path Scratch::AddBinary(const std::filesystem::path& folder, const wchar_t* name,
                                         const wchar_t* fileName) const {
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / fileName;
    std::filesystem::copy_file(BuiltBinary(name), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::string ReadBytes(const std::filesystem::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Utf16(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

} // namespace qvfxtest
