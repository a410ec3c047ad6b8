#include "dialogs/project/missingmedia.h"
#include "dialogs/project/projectdlg_hooks.h"
#include "dialogs/project/projectopen.h"
#include "dialogs/project/projecttitle.h"

#include "media/mpool/mediapool.h"
#include "media/mpool/tests/wav_writer.h"
#include "project/events.h"
#include "project/persist/file_stream.h"
#include "project/persist/persist_hooks.h"
#include "project/persist/project_file.h"
#include "project/persist/undo_log.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "shell/services/bgservice.h"
#include "project/currentproject.h"
#include "shell/openservices.h"

#include "hvcore/hverror.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace projectopen_test {

constexpr int64_t kSecond = 10000000;

std::wstring SaveProject(HVPROJECT* project, const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    IHvFileStream* stream = new IHvFileStream(file);
    EXPECT_EQ(ProjectFile_Write(file, stream, project, 0, nullptr), S_OK);
    stream->Release();
    CloseHandle(file);
    return path;
}

// A project of two audio tracks, one event each on a sound file, saved to path.
std::wstring WriteProject(const std::wstring& path, const std::wstring& sound) {
    HVPROJECT* project = Project_Create(1, 0);
    HVMEDIA* media = nullptr;
    MediaPool_AddMedia(&project->mediaPool, sound.c_str(), nullptr, &media, 0, nullptr, 0);
    for (int t = 0; t < 2; ++t) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, 2, -1, nullptr, 0);
        HVEVENT* event = nullptr;
        Project_AddEventToTrack(&event, project, track, t * kSecond, kSecond / 10);
        HVTAKE templ = {};
        templ.length = kSecond / 10;
        Project_AddTake(project, event, media, &templ, 1, 1);
    }
    lstrcpynW(project->title, path.c_str(), HVPROJECT_TEXT);
    project->untitled = 0;
    SaveProject(project, path);
    Project_Close(project, 0, 1);
    return path;
}

class ProjectOpen : public testing::Test {
protected:
    void SetUp() override {
        Shell_InstallOpenHooks();
        HvPrintF_SetToken(L"AppName.Title", L"Crale");
        folder = TestFolder(L"projectopen");
        sound = folder + L"sound.wav";
        WriteBytes(sound, MakeToneWav(48000, 2, 4800));
        original = Project_Create(1, 0);
        App_SetCurrentProject(original);
    }
    void TearDown() override {
        HVPROJECT* current = App_GetCurrentProject();
        App_SetCurrentProject(nullptr);
        Project_Close(current, 0, 1);
        HvApp_SetFlags(HVAPPF_NOWINDOWS, 0);
    }
    // Runs an open task's two stages as the queue would: the first on another thread.
    HRESULT RunOpen(HvTask* task) {
        HvBgService_Pause();
        std::thread worker([task] { task->result = ProjectOpenTask_Run(task, 0); });
        worker.join();
        HRESULT hr = ProjectOpenTask_Run(task, 1);
        HvTask_Free(task);
        return hr;
    }

    std::wstring folder, sound;
    HVPROJECT* original = nullptr;
};

TEST_F(ProjectOpen, AProjectFileOpensAndBecomesTheCurrentProject) {
    const std::wstring path = WriteProject(folder + L"two.crp", sound);
    HvTask* task = nullptr;
    ASSERT_EQ(ProjectOpenTask_Create(path.c_str(), 0, &task), S_OK);
    EXPECT_STREQ(HvTask_GetFileName(task), path.c_str());
    EXPECT_EQ(task->errorKind, 5);
    EXPECT_EQ(RunOpen(task), S_OK);
    HVPROJECT* opened = App_GetCurrentProject();
    ASSERT_NE(opened, original) << "the previous project was replaced (and closed)";
    EXPECT_EQ(Project_GetTrackCount(opened), 2);
    EXPECT_EQ(opened->untitled, 0);
    EXPECT_EQ(lstrcmpiW(opened->title, path.c_str()), 0);
    EXPECT_EQ(Project_IsModified(opened), 0);
    HVMEDIA* shared = nullptr;
    ASSERT_EQ(MediaPool_FindByPath(MediaPool_GetGlobal(), sound.c_str(), &shared), S_OK);
    HVMEDIA* own = nullptr;
    ASSERT_EQ(MediaPool_FindByPath(&opened->mediaPool, sound.c_str(), &own), S_OK);
    EXPECT_EQ(own, shared) << "a file open elsewhere is one media object";
}

TEST_F(ProjectOpen, TheReadingThreadSeesTheLoadingProjectAndTheOthersTheOldOne) {
    const std::wstring path = WriteProject(folder + L"seen.crp", sound);
    static HVPROJECT* seenByReader;
    static HVPROJECT* loading;
    seenByReader = nullptr;
    PersistHooks hooks = Persist_Hooks();
    const PersistHooks saved = hooks;
    hooks.setProgressValue = [](HvTask* task, int) {
        seenByReader = App_GetCurrentProject();
        loading = reinterpret_cast<ProjectOpenTask*>(task)->project;
    };
    Persist_SetHooks(&hooks);
    HvTask* task = nullptr;
    ASSERT_EQ(ProjectOpenTask_Create(path.c_str(), 0, &task), S_OK);
    HvBgService_Pause();
    std::thread worker([task] { task->result = ProjectOpenTask_Run(task, 0); });
    worker.join();
    EXPECT_EQ(App_GetCurrentProject(), original) << "the UI thread still sees the old project";
    EXPECT_EQ(seenByReader, loading) << "the reading thread saw the loading project";
    ProjectOpenTask_Run(task, 1);
    HvTask_Free(task);
    Persist_SetHooks(&saved);
}

TEST_F(ProjectOpen, AFailedOpenLeavesThePreviousProjectCurrentAndNamesTheFile) {
    const std::wstring damaged = folder + L"damaged.crp";
    WriteBytes(damaged, std::vector<uint8_t>(64, 0x5A));
    for (const std::wstring& path : {folder + L"missing.crp", damaged}) {
        HvErrorHandler_DetailsInit();
        HvTask* task = nullptr;
        ASSERT_EQ(ProjectOpenTask_Create(path.c_str(), 0, &task), S_OK);
        const HRESULT hr = RunOpen(task);
        EXPECT_LT(hr, 0);
        EXPECT_EQ(App_GetCurrentProject(), original);
        ASSERT_GE(HvErrorHandler_DetailsGetCount(), 1);
        wchar_t line[512];
        HvErrorHandler_DetailsGetString(0, nullptr, line, 512);
        EXPECT_NE(std::wstring(line).find(path), std::wstring::npos);
        HvErrorHandler_DetailsInit();
    }
    EXPECT_EQ(HvBgService_GetPauseCount(), 0) << "every open resumed the background service";
}

TEST_F(ProjectOpen, AnUntitledOpenMakesANewProjectWithoutAFile) {
    HvTask* task = nullptr;
    ASSERT_EQ(ProjectOpenTask_Create(nullptr, 0, &task), S_OK);
    EXPECT_EQ(RunOpen(task), S_OK);
    HVPROJECT* p = App_GetCurrentProject();
    EXPECT_NE(p, original);
    EXPECT_EQ(p->untitled, 1);
    EXPECT_EQ(Project_GetTrackCount(p), 0);
    wchar_t title[200];
    Project_FormatMainWindowTitle(p, nullptr, nullptr, title, 200);
    EXPECT_STREQ(title, L"Untitled - Crale");
}

TEST_F(ProjectOpen, OpenFlagUntitledKeepsTheContentButNotThePath) {
    const std::wstring path = WriteProject(folder + L"template.crp", sound);
    HvTask* task = nullptr;
    ASSERT_EQ(ProjectOpenTask_Create(path.c_str(), HVOPENPROJECT_UNTITLED, &task), S_OK);
    EXPECT_EQ(RunOpen(task), S_OK);
    HVPROJECT* p = App_GetCurrentProject();
    EXPECT_EQ(Project_GetTrackCount(p), 2);
    EXPECT_EQ(p->untitled, 1);
    EXPECT_STREQ(p->title, L"Untitled");
}

TEST_F(ProjectOpen, WithoutWindowsMissingMediaAreReportedAndTheOpenFails) {
    const std::wstring gone = folder + L"gone.wav";
    WriteBytes(gone, MakeToneWav(48000, 2, 4800));
    const std::wstring path = WriteProject(folder + L"missing_media.crp", gone);
    MediaPool_RemoveUnused(MediaPool_GetGlobal());
    DeleteFileW(gone.c_str());
    HvApp_SetFlags(HVAPPF_NOWINDOWS, HVAPPF_NOWINDOWS);
    static std::wstring reported;
    reported.clear();
    ProjectDialogHooks hooks = ProjectDialog_Hooks();
    const ProjectDialogHooks saved = hooks;
    hooks.sendNotifyText = [](const wchar_t* text) { reported = text; };
    ProjectDialog_SetHooks(&hooks);
    HvErrorHandler_DetailsInit();
    HvTask* task = nullptr;
    ASSERT_EQ(ProjectOpenTask_Create(path.c_str(), 0, &task), S_OK);
    EXPECT_EQ(RunOpen(task), E_FAIL);
    EXPECT_EQ(App_GetCurrentProject(), original);
    EXPECT_EQ(reported, L"Some media files could not be found or failed to open.;" + gone);
    HvErrorHandler_DetailsInit();
    ProjectDialog_SetHooks(&saved);
}

TEST_F(ProjectOpen, MovedMediaAreFoundBesideTheProjectFile) {
    const std::wstring elsewhere = TestFolder(L"projectopen_elsewhere");
    const std::wstring moved = elsewhere + L"moved.wav";
    WriteBytes(moved, MakeToneWav(48000, 2, 4800));
    const std::wstring path = WriteProject(folder + L"moved.crp", moved);
    MediaPool_RemoveUnused(MediaPool_GetGlobal());
    ASSERT_TRUE(MoveFileExW(moved.c_str(), (folder + L"moved.wav").c_str(), MOVEFILE_REPLACE_EXISTING));
    HvTask* task = nullptr;
    ASSERT_EQ(ProjectOpenTask_Create(path.c_str(), 0, &task), S_OK);
    EXPECT_EQ(RunOpen(task), S_OK);
    HVPROJECT* p = App_GetCurrentProject();
    HVMEDIA* relinked = nullptr;
    EXPECT_EQ(MediaPool_FindByPath(&p->mediaPool, (folder + L"moved.wav").c_str(), &relinked), S_OK);
    ASSERT_NE(relinked, nullptr);
    EXPECT_FALSE(relinked->flags & MEDIAF_OFFLINE);
    HVEVENT* event = Track_GetEvent(Project_GetTrack(p, 0), 0);
    EXPECT_EQ(Event_GetTake(event, -1)->media, relinked) << "the takes play the found file";
}

TEST(MovedMediaFiles, AreLookedForWhereAMovedProjectWouldHaveTakenThem) {
    const std::wstring folder = TestFolder(L"movedfiles");
    const std::wstring found = folder + L"clip.wav";
    WriteBytes(found, MakeToneWav(48000, 1, 10));
    wchar_t path[MAX_PATH];
    lstrcpyW(path, found.c_str());
    EXPECT_EQ(Project_FindMovedMediaFile(path, nullptr, nullptr, nullptr, nullptr), S_OK) << "where it is";
    lstrcpyW(path, L"Q:\\old\\clip.wav");
    EXPECT_EQ(Project_FindMovedMediaFile(path, (folder + L"p.crp").c_str(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::wstring(path), found) << "beside the project file";
    lstrcpyW(path, L"Q:\\old\\clip.wav");
    EXPECT_EQ(Project_FindMovedMediaFile(path, nullptr, L"Q:\\old\\", folder.c_str(), nullptr), S_OK);
    EXPECT_EQ(std::wstring(path), found) << "rebased with the relative pair";
    lstrcpyW(path, L"Q:\\old\\clip.wav");
    EXPECT_EQ(Project_FindMovedMediaFile(path, nullptr, nullptr, nullptr, folder.c_str()), S_OK);
    lstrcpyW(path, L"Q:\\old\\none.wav");
    EXPECT_EQ(Project_FindMovedMediaFile(path, (folder + L"p.crp").c_str(), nullptr, nullptr, folder.c_str()),
              HV_S_MEDIANOTFOUND);
}

TEST(MainWindowTitle, NamesTheProjectItsChangesAndTheProgress) {
    HvPrintF_SetToken(L"AppName.Title", L"Crale");
    HVPROJECT* p = Project_Create(1, 0);
    lstrcpyW(p->title, L"C:\\films\\holiday.crp");
    p->untitled = 0;
    wchar_t title[300];
    Project_FormatMainWindowTitle(p, nullptr, nullptr, title, 300);
    EXPECT_STREQ(title, L"holiday.crp - Crale");
    Project_SetModifiedFlag(p, 1);
    Project_FormatMainWindowTitle(p, L"42%", nullptr, title, 300);
    EXPECT_STREQ(title, L"42% - holiday.crp * - Crale");
    Project_FormatMainWindowTitle(p, L"", L"Crale 12.0", title, 300);
    EXPECT_STREQ(title, L"holiday.crp * - Crale 12.0");
    Project_Close(p, 0, 1);
}

} // namespace projectopen_test
