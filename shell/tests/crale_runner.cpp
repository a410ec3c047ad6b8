#include "crale_runner.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace cralerun {

namespace {

std::wstring ProcessLogPath() {
    wchar_t base[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base))) return {};
    return std::wstring(base) + L"\\Quenmark\\Crale 12.0\\crale_x64.log";
}

// Reads a pipe until its writers are gone.
void Drain(HANDLE pipe, std::string* into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got) into->append(buffer, got);
}

HWND FindFrame(DWORD pid, bool* existed) {
    HWND visible = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"Crale.Class.Frame", nullptr); w;
         w = FindWindowExW(nullptr, w, L"Crale.Class.Frame", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != pid) continue;
        *existed = true;
        if (IsWindowVisible(w)) visible = w;
    }
    return visible;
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

void PumpFor(DWORD milliseconds) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

RunResult RunCrale(const std::wstring& arguments, bool closeIt) {
    RunOptions options;
    options.closeIt = closeIt;
    return RunCrale(arguments, options);
}

RunResult RunCrale(const std::wstring& arguments, const RunOptions& options) {
    RunResult r;
    DeleteProcessLog();
    const std::wstring exe = Beside(L"crale.exe");
    EXPECT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES) << "crale.exe is built beside the tests";
    const std::wstring command = L"\"" + exe + L"\" " + arguments;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = writeEnd;
    PROCESS_INFORMATION pi = {};
    // The child inherits this process's environment: its own variables are set around its start only.
    std::vector<std::pair<std::wstring, std::wstring>> variables = options.environment;
    if (options.headless) variables.emplace_back(L"CRALE_HEADLESS", L"1");
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> before;
    for (const auto& v : variables) {
        wchar_t value[1024];
        const DWORD n = GetEnvironmentVariableW(v.first.c_str(), value, 1024);
        before.emplace_back(v.first, n && n < 1024 ? std::optional<std::wstring>(value) : std::nullopt);
        SetEnvironmentVariableW(v.first.c_str(), v.second.c_str());
    }
    // Wine's process creation fails now and then while many processes start at once; that is no verdict on
    // the program, so a start is tried a few times.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(200);
        std::wstring line = command;
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        if (!started) error = GetLastError();
    }
    for (const auto& v : before)
        SetEnvironmentVariableW(v.first.c_str(), v.second ? v.second->c_str() : nullptr);
    CloseHandle(writeEnd);
    std::thread reader(Drain, readEnd, &r.errors);
    if (!started) {
        ADD_FAILURE() << "crale.exe starts (error " << error << ")";
        reader.join();
        CloseHandle(readEnd);
        return r;
    }
    HWND frame = nullptr;
    bool close = false;
    // A hang guard only: a run that hangs fails below.
    for (DWORD waited = 0; waited < options.timeoutMs && !close; waited += 50) {
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
        PumpFor(50);
        if (HWND visible = FindFrame(pi.dwProcessId, &r.frameExisted)) {
            frame = visible;
            r.frameSeen = true;
        }
        if (options.whileRunning && !options.whileRunning(pi.hProcess, frame)) close = true;
        if (options.closeIt && frame) close = true;
    }
    if (close && frame && WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) {
        wchar_t title[200] = {};
        GetWindowTextW(frame, title, 200);
        r.title = title;
        r.statusBar = FindWindowExW(frame, nullptr, L"HvStatusBar", nullptr) != nullptr;
        HWND timeline = FindWindowExW(frame, nullptr, L"QuenmarkInc_TrackView", nullptr);
        r.timeline = timeline && IsWindowVisible(timeline);
        for (int i = 0; i < 200 && ReadProcessLog().find("Init Complete") == std::string::npos; ++i) Sleep(50);
        if (options.whileUp) options.whileUp(frame, pi.dwProcessId);
        PostMessageW(frame, WM_CLOSE, 0, 0);
    }
    for (int i = 0; i < 600 && WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0; ++i) PumpFor(50);
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the program ends";
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    reader.join();
    CloseHandle(readEnd);
    r.log = ReadProcessLog();
    return r;
}

RunResult RunCrale(const std::wstring& arguments, bool closeIt,
                   const std::function<void(HWND frame, DWORD process)>& whileUp) {
    RunOptions options;
    options.closeIt = closeIt;
    options.whileUp = whileUp;
    return RunCrale(arguments, options);
}

} // namespace cralerun
