// Times opening a project of 100 tracks holding 10,000 events from the command line
// (`crale.exe -NOWINDOW -OPEN:<file> -EXIT`), beside the same program started without a file and beside the
// library-level read of the same file in this process. Each figure is the best of a few runs: on a shared
// machine the slower runs measure the other programs.
#include "project/currentproject.h"
#include "project/events.h"
#include "project/persist/file_stream.h"
#include "project/persist/project_file.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"

#include "media/mpool/mediapool.h"
#include "media/mpool/tests/wav_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int64_t kSecond = 10000000;
constexpr int kTracks = 100;
constexpr int kEventsPerTrack = 100;
constexpr int kRuns = 3;
using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double FileTimeMillis(const FILETIME& t) {
    return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
}

std::wstring Beside(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe(path);
    return exe.substr(0, exe.find_last_of(L"\\/") + 1) + name;
}

HRESULT WriteLargeProject(const std::wstring& path, const std::wstring& sound) {
    HVPROJECT* project = Project_Create(1, 0);
    for (int i = Project_GetTrackCount(project) - 1; i >= 0; --i)
        Project_DeleteTrack(project, Project_GetTrack(project, i), 0);
    HVMEDIA* media = nullptr;
    MediaPool_AddMedia(&project->mediaPool, sound.c_str(), nullptr, &media, 0, nullptr, 0);
    for (int t = 0; t < kTracks; ++t) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, 2, -1, nullptr, 0);
        for (int e = 0; e < kEventsPerTrack; ++e) {
            HVEVENT* event = nullptr;
            Project_AddEventToTrack(&event, project, track, int64_t(e) * 2 * kSecond, kSecond);
            if (event && media) Project_AddTake(project, event, media, nullptr, 1, 1);
        }
    }
    HRESULT hr = E_FAIL;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        IHvFileStream* stream = new IHvFileStream(file);
        lstrcpynW(project->title, path.c_str(), HVPROJECT_TEXT);
        project->untitled = 0;
        hr = ProjectFile_Write(file, stream, project, 0, nullptr);
        stream->Release();
        CloseHandle(file);
    }
    Project_Close(project, 0, 1);
    MediaPool_RemoveUnused(MediaPool_GetGlobal());
    return hr;
}

struct LibraryOpen {
    double ms = 0;
    int events = 0;
    HRESULT result = E_FAIL;
};

LibraryOpen OpenInProcess(const std::wstring& path) {
    LibraryOpen r;
    HVPROJECT* project = Project_Create(1, 0);
    for (int i = Project_GetTrackCount(project) - 1; i >= 0; --i)
        Project_DeleteTrack(project, Project_GetTrack(project, i), 0);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        IHvFileStream* stream = new IHvFileStream(file);
        App_SetCurrentProject(project);
        const Clock::time_point start = Clock::now();
        r.result = ProjectFile_Read(file, stream, project, 0, nullptr, path.c_str(), nullptr, nullptr, FALSE);
        r.ms = MillisSince(start);
        App_SetCurrentProject(nullptr);
        stream->Release();
        CloseHandle(file);
        for (int t = 0; t < Project_GetTrackCount(project); ++t)
            r.events += Track_GetEventCount(Project_GetTrack(project, t));
    }
    Project_Close(project, 0, 1);
    MediaPool_RemoveUnused(MediaPool_GetGlobal());
    return r;
}

struct ProgramRun {
    double ms = 0;
    double processorMs = 0;
    DWORD exitCode = 99;
};

ProgramRun RunProgram(const std::wstring& arguments) {
    ProgramRun r;
    std::wstring line = L"\"" + Beside(L"crale.exe") + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const Clock::time_point start = Clock::now();
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return r;
    if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    r.ms = MillisSince(start);
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(pi.hProcess, &created, &exited, &kernel, &user))
        r.processorMs = FileTimeMillis(kernel) + FileTimeMillis(user);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return r;
}

ProgramRun BestRun(const std::wstring& arguments) {
    ProgramRun best;
    best.ms = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        ProgramRun r = RunProgram(arguments);
        if (r.exitCode != 0) return r;
        if (r.ms < best.ms) best = r;
    }
    return best;
}

} // namespace

int main() {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder =
        std::wstring(temp) + L"cmdline_open_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring sound = folder + L"tone.wav";
    const std::wstring project = folder + L"large.crp";
    WriteBytes(sound, MakeToneWav(48000, 2, 4800));
    const HRESULT written = WriteLargeProject(project, sound);

    LibraryOpen library;
    library.ms = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        LibraryOpen r = OpenInProcess(project);
        if (FAILED(r.result)) {
            library = r;
            break;
        }
        if (r.ms < library.ms) library = r;
    }
    const ProgramRun bare = BestRun(L"-NOWINDOW -EXIT");
    const ProgramRun opened = BestRun(L"-NOWINDOW \"-OPEN:" + project + L"\" -EXIT");

    std::printf("project: %d tracks, %d events with a take each (written 0x%08lX)\n", kTracks,
                kTracks * kEventsPerTrack, static_cast<unsigned long>(written));
    std::printf("library-level read in this process:     %8.1f ms (0x%08lX, %d events read back)\n", library.ms,
                static_cast<unsigned long>(library.result), library.events);
    std::printf("crale.exe -NOWINDOW -EXIT:              %8.1f ms, processor %.1f ms (exit %lu)\n", bare.ms,
                bare.processorMs, static_cast<unsigned long>(bare.exitCode));
    std::printf("crale.exe -NOWINDOW -OPEN:<file> -EXIT: %8.1f ms, processor %.1f ms (exit %lu)\n", opened.ms,
                opened.processorMs, static_cast<unsigned long>(opened.exitCode));
    std::printf("opening from the command line adds:     %8.1f ms to the program's own run\n",
                std::max(0.0, opened.ms - bare.ms));

    DeleteFileW(project.c_str());
    DeleteFileW(sound.c_str());
    RemoveDirectoryW(folder.c_str());
    return SUCCEEDED(written) && SUCCEEDED(library.result) && bare.exitCode == 0 && opened.exitCode == 0 ? 0 : 1;
}
