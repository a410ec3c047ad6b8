// Times saving and opening a large project: 100 tracks holding 10,000 events, each with a take of one of 40
// sound files of the media pool, 10,000 markers over the four marker lists, a summary and the folder
// settings. Prints both times, the file's size and what was read back.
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

} // namespace

int main() {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    HVPROJECT* project = Project_Create(1, 0);
    App_SetCurrentProject(project);
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring sounds =
        std::wstring(folder) + L"persist_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(sounds.c_str(), nullptr);
    std::vector<std::wstring> soundPaths = MakeSounds(sounds, 40);
    Fill(project, 100, 10000, 10000, soundPaths);

    GetTempFileNameW(folder, L"pbn", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    IHvFileStream* stream = new IHvFileStream(file);
    lstrcpynW(project->title, path, HVPROJECT_TEXT);

    Clock::time_point start = Clock::now();
    double cpu = ThreadMillis();
    HRESULT saved = ProjectFile_Write(file, stream, project, 0, nullptr);
    double saveMs = MillisSince(start);
    double saveCpu = ThreadMillis() - cpu;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);

    App_SetCurrentProject(nullptr);
    HVPROJECT* opened = Project_Create(1, 0);
    App_SetCurrentProject(opened);
    start = Clock::now();
    cpu = ThreadMillis();
    HRESULT read = ProjectFile_Read(file, stream, opened, 0, nullptr, path, nullptr, nullptr, FALSE);
    double openMs = MillisSince(start);
    double openCpu = ThreadMillis() - cpu;
    int events = 0;
    for (int t = 0; t < Project_GetTrackCount(opened); ++t)
        events += Track_GetEventCount(Project_GetTrack(opened, t));
    int takes = 0;
    for (int t = 0; t < Project_GetTrackCount(opened); ++t)
        for (int e = 0; e < Track_GetEventCount(Project_GetTrack(opened, t)); ++e)
            takes += Event_GetTakeCount(Track_GetEvent(Project_GetTrack(opened, t), e));
    int markers = opened->markerList->nItems + opened->commandMarkerList->nItems +
                  opened->keyframeMarkerList->nItems + opened->cdMarkerList->nItems;

    std::printf(
        "project: 100 tracks, 10000 events with a take each, %d media, 10000 markers; file %lld bytes\n",
        MediaPool_GetNodeCount(&project->mediaPool), static_cast<long long>(size.QuadPart));
    std::printf("save: %.1f ms, processor %.1f ms (0x%08lX)\n", saveMs, saveCpu,
                static_cast<unsigned long>(saved));
    std::printf("open: %.1f ms, processor %.1f ms (0x%08lX), %d tracks, %d events, %d takes, %d media, %d "
                "markers read back\n",
                openMs, openCpu, static_cast<unsigned long>(read), Project_GetTrackCount(opened), events,
                takes, MediaPool_GetNodeCount(&opened->mediaPool), markers);

    stream->Release();
    CloseHandle(file);
    DeleteFileW(path);
    App_SetCurrentProject(nullptr);
    Project_Close(opened, 0, 1);
    Project_Close(project, 0, 1);
    for (const std::wstring& p : soundPaths) DeleteFileW(p.c_str());
    RemoveDirectoryW(sounds.c_str());
    return SUCCEEDED(saved) && SUCCEEDED(read) ? 0 : 1;
}
