// Times saving and opening a large project: 100 tracks holding 10,000 events, 10,000 markers over the four
// marker lists, a summary and the folder settings. Prints both times and the file's size. Lists whose records
// the model does not serialize yet (tracks and their events) are left out of the file by the writer, so the
// size shows what the file holds today.
#include "project/events.h"
#include "project/persist/file_stream.h"
#include "project/persist/marker.h"
#include "project/persist/persist_hooks.h"
#include "project/persist/project_file.h"
#include "project/projectaccess.h"
#include "project/tracklist.h"
#include "shell/appflags.h"
#include "shell/currentproject.h"

#include "hvcore/hvsummary.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int64_t kSecond = 10000000;
using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The project settings record until the model writes its own: size, format word, the path.
HRESULT WriteSettings(HVPROJECT* project, IStream* stream, int) {
    uint8_t record[136] = {};
    uint32_t words[3] = {136, 0x000C0000, static_cast<uint32_t>(wcslen(project->title) * 2)};
    std::memcpy(record, words, sizeof words);
    ULONG n = 0;
    HRESULT hr = stream->Write(record, sizeof record, &n);
    if (SUCCEEDED(hr) && words[2]) hr = stream->Write(project->title, words[2], &n);
    return hr;
}

HRESULT ReadSettings(IStream* stream, int, HVPROJECT* project, DWORD* formatWord) {
    uint8_t record[136];
    ULONG n = 0;
    HRESULT hr = stream->Read(record, sizeof record, &n);
    if (FAILED(hr) || n != sizeof record) return E_FAIL;
    uint32_t words[3];
    std::memcpy(words, record, sizeof words);
    *formatWord = words[1];
    if (words[2] > 518) return E_FAIL;
    project->title[words[2] / 2] = 0;
    return stream->Read(project->title, words[2], &n);
}

void Fill(HVPROJECT* project, int tracks, int events, int markers) {
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, t % 4 ? 2 : 3, -1, nullptr, 0);
        for (int e = 0; e < events / tracks; ++e) {
            HVEVENT* event = nullptr;
            Project_AddEventToTrack(&event, project, track, int64_t(e) * 2 * kSecond, kSecond);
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
    PersistHooks hooks = Persist_Hooks();
    hooks.writeSettings = WriteSettings;
    hooks.readSettings = ReadSettings;
    Persist_SetHooks(&hooks);

    HVPROJECT* project = Project_Create(1, 0);
    App_SetCurrentProject(project);
    Fill(project, 100, 10000, 10000);

    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"pbn", 0, path);
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    IHvFileStream* stream = new IHvFileStream(file);
    lstrcpynW(project->title, path, HVPROJECT_TEXT);

    Clock::time_point start = Clock::now();
    HRESULT saved = ProjectFile_Write(file, stream, project, 0, nullptr);
    double saveMs = MillisSince(start);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);

    App_SetCurrentProject(nullptr);
    HVPROJECT* opened = Project_Create(1, 0);
    App_SetCurrentProject(opened);
    start = Clock::now();
    HRESULT read = ProjectFile_Read(file, stream, opened, 0, nullptr, path, nullptr, nullptr, FALSE);
    double openMs = MillisSince(start);
    int markers = opened->markerList->nItems + opened->commandMarkerList->nItems +
                  opened->keyframeMarkerList->nItems + opened->cdMarkerList->nItems;

    std::printf("project: 100 tracks, 10000 events, 10000 markers; file %lld bytes\n",
                static_cast<long long>(size.QuadPart));
    std::printf("save: %.1f ms (0x%08lX)\n", saveMs, static_cast<unsigned long>(saved));
    std::printf("open: %.1f ms (0x%08lX), %d markers read back\n", openMs, static_cast<unsigned long>(read),
                markers);

    stream->Release();
    CloseHandle(file);
    DeleteFileW(path);
    App_SetCurrentProject(nullptr);
    Project_Close(opened, 0, 1);
    Project_Close(project, 0, 1);
    return SUCCEEDED(saved) && SUCCEEDED(read) ? 0 : 1;
}
