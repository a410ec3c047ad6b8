#include "crale_projects.h"

#include "media/mpool/mediapool.h"
#include "project/currentproject.h"
#include "project/events.h"
#include "project/persist/file_stream.h"
#include "project/persist/project_file.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/tracklist.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace craleproj {

namespace {

void SaveProject(HVPROJECT* project, const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    IHvFileStream* stream = new IHvFileStream(file);
    lstrcpynW(project->title, path.c_str(), HVPROJECT_TEXT);
    project->untitled = 0;
    EXPECT_EQ(ProjectFile_Write(file, stream, project, 0, nullptr), S_OK);
    stream->Release();
    CloseHandle(file);
}

} // namespace

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

std::vector<uint8_t> ReadAll(const std::wstring& path) {
    std::ifstream in(Narrow(path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteProject(const std::wstring& path, const std::wstring& sound, int tracks, int events) {
    WriteProject(path, sound, tracks, events, kSecond, kSecond / 20);
}

void WriteProject(const std::wstring& path, const std::wstring& sound, int tracks, int events, int64_t spacing,
                  int64_t length) {
    HVPROJECT* project = Project_Create(1, 0);
    for (int i = Project_GetTrackCount(project) - 1; i >= 0; --i)
        Project_DeleteTrack(project, Project_GetTrack(project, i), 0);
    HVMEDIA* media = nullptr;
    MediaPool_AddMedia(&project->mediaPool, sound.c_str(), nullptr, &media, MEDIAPOOL_ADD_KEEP_OFFLINE, nullptr, 0);
    for (int t = 0; t < tracks; ++t) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, 2, -1, nullptr, 0);
        for (int e = 0; e < events; ++e) {
            HVEVENT* event = nullptr;
            Project_AddEventToTrack(&event, project, track, e * spacing, length);
            HVTAKE templ = {};
            templ.length = length;
            Project_AddTake(project, event, media, &templ, 1, 1);
        }
    }
    SaveProject(project, path);
    Project_Close(project, 0, 1);
    MediaPool_RemoveUnused(MediaPool_GetGlobal());
}

std::wstring Quoted(const std::wstring& option, const std::wstring& path) {
    return L"\"" + option + path + L"\"";
}

std::vector<std::pair<std::wstring, uint64_t>> FilesIn(const std::wstring& folder) {
    std::vector<std::pair<std::wstring, uint64_t>> files;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.emplace_back(found.cFileName, (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
}

ReadBack::ReadBack(const std::wstring& path) {
    project = Project_Create(1, 0);
    for (int i = Project_GetTrackCount(project) - 1; i >= 0; --i)
        Project_DeleteTrack(project, Project_GetTrack(project, i), 0);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    IHvFileStream* stream = new IHvFileStream(file);
    App_SetCurrentProject(project);
    result = ProjectFile_Read(file, stream, project, 0, nullptr, path.c_str(), nullptr, nullptr, FALSE);
    App_SetCurrentProject(nullptr);
    stream->Release();
    CloseHandle(file);
}

ReadBack::~ReadBack() {
    Project_Close(project, 0, 1);
    MediaPool_RemoveUnused(MediaPool_GetGlobal());
}

int ReadBack::Events() const {
    int n = 0;
    for (int t = 0; t < Project_GetTrackCount(project); ++t) n += Track_GetEventCount(Project_GetTrack(project, t));
    return n;
}

} // namespace craleproj
