#include "crale_runner.h"

#include <shlobj.h>

namespace cralerun {

namespace {

std::wstring ProcessLogPath() {
    wchar_t base[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) return {};
    return std::wstring(base) + L"\\Quenmark\\Crale 12.0\\crale_x64.log";
}

} // namespace

std::wstring Beside(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe(path);
    return exe.substr(0, exe.find_last_of(L"\\/") + 1) + name;
}

std::string ReadProcessLog() {
    HANDLE f = CreateFileW(ProcessLogPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string bytes(1 << 20, '\0');
    DWORD got = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    bytes.resize(got);
    // The log may be UTF-16: keep the ASCII characters.
    std::string text;
    for (char c : bytes)
        if (c) text += c;
    return text;
}

void DeleteProcessLog() {
    DeleteFileW(ProcessLogPath().c_str());
}

} // namespace cralerun
