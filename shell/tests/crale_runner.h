// Runs the real crale.exe beside the tests: with or without windows, waiting for its frame or its end, with its
// standard error and its process log collected afterwards.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cralerun {

struct RunResult {
    bool frameSeen = false; // a visible frame appeared
    bool frameExisted = false;
    std::wstring title;
    bool statusBar = false;
    bool timeline = false; // the track view is shown in the frame
    DWORD exitCode = 99;
    std::string log;    // the process log
    std::string errors; // what the program wrote to standard error
};

struct RunOptions {
    bool closeIt = false; // close an interactive run once its frame is up and its start-up is complete
    bool headless = true; // CRALE_HEADLESS=1: error boxes never wait
    // Called while the program runs, about every 50 ms, with the process and its visible frame (null until it
    // is up); answering false closes the frame.
    std::function<bool(HANDLE process, HWND frame)> whileRunning;
    // With closeIt: runs once the frame is up and start-up is complete, before the frame is closed.
    std::function<void(HWND frame, DWORD process)> whileUp;
    DWORD timeoutMs = 60000;
    // Variables the program is started with beside the tests' own (name, value).
    std::vector<std::pair<std::wstring, std::wstring>> environment;
};

RunResult RunCrale(const std::wstring& arguments, bool closeIt);
RunResult RunCrale(const std::wstring& arguments, const RunOptions& options);
RunResult RunCrale(const std::wstring& arguments, bool closeIt,
                   const std::function<void(HWND frame, DWORD process)>& whileUp);

std::wstring Beside(const wchar_t* name);
std::string ReadProcessLog();
void DeleteProcessLog();
void PumpFor(DWORD milliseconds);
inline size_t Find(const std::string& log, const std::string& text) {
    return log.find(text);
}

} // namespace cralerun
