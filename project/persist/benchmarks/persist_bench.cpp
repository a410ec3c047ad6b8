// Times saving and opening large projects: 100 tracks holding 10,000 and then 200,000 events, each with a take
// of one of 40 sound files of the media pool, as many markers over the four marker lists, a summary and the
// folder settings. Prints both times, the file's size, what was read back and the close of what was read.
#include "project/events.h"
#include "project/persist/file_stream.h"
#include "project/persist/marker.h"
#include "project/persist/project_file.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "project/currentproject.h"

#include "hvcore/hvsummary.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/tests/wav_writer.h"

#include <chrono>
#include <psapi.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t kSecond = 10000000;
using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of this thread, in milliseconds: on a busy machine the wall time also counts the time
// other programs had the processor.
double ThreadMillis() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

std::vector<std::wstring> MakeSounds(const std::wstring& folder, int count) {
    std::vector<std::wstring> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder + L"sound" + std::to_wstring(i) + L".wav");
        WriteBytes(paths.back(), MakeToneWav(48000, 1 + i % 2, 4800));
    }
    return paths;
}

void Fill(HVPROJECT* project, int tracks, int events, int markers, const std::vector<std::wstring>& sounds) {
    std::vector<HVMEDIA*> media;
    for (const std::wstring& path : sounds) {
        HVMEDIA* m = nullptr;
        MediaPool_AddMedia(&project->mediaPool, path.c_str(), nullptr, &m, 0, nullptr, 0);
        if (m) media.push_back(m);
    }
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, t % 4 ? 2 : 3, -1, nullptr, 0);
        for (int e = 0; e < events / tracks; ++e) {
            HVEVENT* event = nullptr;
            Project_AddEventToTrack(&event, project, track, int64_t(e) * 2 * kSecond, kSecond);
            if (event && !media.empty())
                Project_AddTake(project, event, media[(t * 7 + e) % media.size()], nullptr, 1, 1);
        }
    }
    tHVLIST* lists[] = {project->markerList, project->commandMarkerList, project->keyframeMarkerList,
                        project->cdMarkerList};
    for (int i = 0; i < markers; ++i) {
        std::wstring name = L"Marker " + std::to_wstring(i);
        _hvmarker* m = Marker_New(int64_t(i) * kSecond / 3, i % 5 ? 0 : kSecond,
                                  i % 5 ? 0 : HVMARKER_FLAG_REGION, i % 99 + 1, name.c_str());
        if (i % 4 == 1) Marker_SetData(m, L"TEXT:parameter");
        HvList_InsertList(lists[i % 4], -1, &m, 1);
    }
    HvSummary_SetItem(&project->summary, HVSUMMARY_ID('I', 'N', 'A', 'M'), L"Benchmark");
}

// The process's private memory in bytes.
size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

struct Figures {
    double saveMs = 0, saveCpu = 0, openMs = 0, openCpu = 0;
};

// Saves a project of `events` events over 100 tracks (and as many markers), opens it into a new project and
// prints both times.
bool Measure(int events, const std::vector<std::wstring>& soundPaths, const wchar_t* folder) {
    HVPROJECT* project = Project_Create(1, 0);
    App_SetCurrentProject(project);
    Fill(project, 100, events, events, soundPaths);

    wchar_t path[MAX_PATH];
    GetTempFileNameW(folder, L"pbn", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    IHvFileStream* stream = new IHvFileStream(file);
    lstrcpynW(project->title, path, HVPROJECT_TEXT);

    Figures f;
    Clock::time_point start = Clock::now();
    double cpu = ThreadMillis();
    HRESULT saved = ProjectFile_Write(file, stream, project, 0, nullptr);
    f.saveMs = MillisSince(start);
    f.saveCpu = ThreadMillis() - cpu;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);

    App_SetCurrentProject(nullptr);
    HVPROJECT* opened = Project_Create(1, 0);
    App_SetCurrentProject(opened);
    const size_t privateBefore = PrivateBytes();
    start = Clock::now();
    cpu = ThreadMillis();
    HRESULT read = ProjectFile_Read(file, stream, opened, 0, nullptr, path, nullptr, nullptr, FALSE);
    f.openMs = MillisSince(start);
    f.openCpu = ThreadMillis() - cpu;
    int readEvents = 0, takes = 0;
    for (int t = 0; t < Project_GetTrackCount(opened); ++t) {
        HVTRACK* track = Project_GetTrack(opened, t);
        readEvents += Track_GetEventCount(track);
        for (int e = 0; e < Track_GetEventCount(track); ++e) takes += Event_GetTakeCount(Track_GetEvent(track, e));
    }
    int markers = opened->markerList->nItems + opened->commandMarkerList->nItems +
                  opened->keyframeMarkerList->nItems + opened->cdMarkerList->nItems;

    std::printf("project: 100 tracks, %d events with a take each, %d media, %d markers; file %.1f MB\n", events,
                MediaPool_GetNodeCount(&project->mediaPool), events, size.QuadPart / 1048576.0);
    std::printf("  save: %8.1f ms, processor %8.1f ms (0x%08lX)\n", f.saveMs, f.saveCpu,
                static_cast<unsigned long>(saved));
    std::printf("  open: %8.1f ms, processor %8.1f ms (0x%08lX); %.2f times the save\n", f.openMs, f.openCpu,
                static_cast<unsigned long>(read), f.openMs / f.saveMs);
    std::printf("  read back: %d tracks, %d events, %d takes, %d media, %d markers\n", Project_GetTrackCount(opened),
                readEvents, takes, MediaPool_GetNodeCount(&opened->mediaPool), markers);
    // What the model of the opened project costs in memory alone: as many blocks of an event record's size,
    // taken fresh and filled. The save takes no new memory.
    const size_t taken = PrivateBytes() - privateBefore;
    std::vector<void*> blocks;
    blocks.reserve(taken / 800 + 1);
    start = Clock::now();
    for (size_t bytes = 0; bytes < taken; bytes += 800) {
        blocks.push_back(HeapAlloc(GetProcessHeap(), 0, 800));
        std::memset(blocks.back(), 1, 800);
    }
    std::printf("  baseline: taking and filling the %.1f MB the opened project holds, in 800-byte blocks: %.1f ms\n",
                taken / 1048576.0, MillisSince(start));
    for (void* block : blocks) HeapFree(GetProcessHeap(), 0, block);

    stream->Release();
    CloseHandle(file);
    DeleteFileW(path);
    start = Clock::now();
    App_SetCurrentProject(nullptr);
    Project_Close(opened, 0, 1);
    std::printf("  close of the opened project: %.1f ms\n", MillisSince(start));
    Project_Close(project, 0, 1);
    return SUCCEEDED(saved) && SUCCEEDED(read) && readEvents == events;
}

} // namespace

int main() {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    // The heap as the program sets it up at start.
    ULONG lowFragmentation = 2;
    HeapSetInformation(GetProcessHeap(), HeapCompatibilityInformation, &lowFragmentation, sizeof lowFragmentation);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring sounds =
        std::wstring(folder) + L"persist_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(sounds.c_str(), nullptr);
    std::vector<std::wstring> soundPaths = MakeSounds(sounds, 40);
    bool ok = true;
    for (int events : {10000, 200000}) ok = Measure(events, soundPaths, folder) && ok;
    for (const std::wstring& p : soundPaths) DeleteFileW(p.c_str());
    RemoveDirectoryW(sounds.c_str());
    return ok ? 0 : 1;
}
