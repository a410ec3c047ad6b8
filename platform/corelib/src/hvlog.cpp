#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"

#include <mutex>
#include <string>

namespace {

std::mutex g_logLock;
HANDLE g_file = INVALID_HANDLE_VALUE;

} // namespace

HRESULT HvLog_Open(const wchar_t* path, BOOL truncate) {
    if (!path || !*path) return E_INVALIDARG;
    HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           truncate ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    std::lock_guard guard(g_logLock);
    if (g_file != INVALID_HANDLE_VALUE) CloseHandle(g_file);
    g_file = f;
    return S_OK;
}

void HvLog_Close(void) {
    std::lock_guard guard(g_logLock);
    if (g_file != INVALID_HANDLE_VALUE) CloseHandle(g_file);
    g_file = INVALID_HANDLE_VALUE;
}

BOOL HvLog_IsOpen(void) {
    std::lock_guard guard(g_logLock);
    return g_file != INVALID_HANDLE_VALUE;
}

void HvLog_WriteV(const wchar_t* format, va_list args) {
    {
        std::lock_guard guard(g_logLock);
        if (g_file == INVALID_HANDLE_VALUE) return;
    }
    wchar_t line[2048];
    SYSTEMTIME t;
    GetLocalTime(&t);
    int n = HvCchPrintF(line, 2048, nullptr, L"%04u-%02u-%02u %02u:%02u:%02u.%03u [%u] ", t.wYear, t.wMonth, t.wDay,
                        t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, GetCurrentThreadId());
    n += HvNVPrintF(line + n, 2048 - n - 2, nullptr, format, args);
    line[n++] = L'\r';
    line[n++] = L'\n';
    int bytes = WideCharToMultiByte(CP_UTF8, 0, line, n, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line, n, utf8.data(), bytes, nullptr, nullptr);
    std::lock_guard guard(g_logLock);
    if (g_file == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(g_file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void HvLog_Write(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    HvLog_WriteV(format, args);
    va_end(args);
}

HVCORE_FN(int) HvLog_FormatNameAndBuild(wchar_t* buffer, int room) {
    return HvPrintF(buffer, room, L"$(AppName.Full) 12.0 (Build 726) 64-bit");
}
