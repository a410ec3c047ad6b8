// A fresh folder under the system's temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include "hvcore/hvfile.h"

#include <windows.h>

#include <string>

class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        wchar_t name[64];
        static LONG counter = 0;
        swprintf(name, 64, L"rizu_test_%lu_%ld", GetCurrentProcessId(), InterlockedIncrement(&counter));
        path_ = std::wstring(base) + name;
        HvDeleteDirectoryTree(path_.c_str(), TRUE);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempFolder() { HvDeleteDirectoryTree(path_.c_str(), TRUE); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

    static bool Write(const std::wstring& path, const std::string& bytes) {
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return false;
        DWORD n = 0;
        BOOL ok = bytes.empty() || WriteFile(f, bytes.data(), DWORD(bytes.size()), &n, nullptr);
        CloseHandle(f);
        return ok && n == bytes.size();
    }
    static std::string Read(const std::wstring& path) {
        HANDLE f =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return "<missing>";
        std::string out;
        char buf[65536];
        DWORD n = 0;
        while (ReadFile(f, buf, sizeof(buf), &n, nullptr) && n) out.append(buf, n);
        CloseHandle(f);
        return out;
    }
    static bool Exists(const std::wstring& path) {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

private:
    std::wstring path_;
};
