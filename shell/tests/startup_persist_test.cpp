// Opening and saving a project with nothing but the program's own set-up: the real start-up steps from the
// task queue to the main frame install the persistence hooks and record services and create the project;
// the tests then save and open through background tasks as the program's commands do. No stand-in hook or
// service is installed here.
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/events.h"
#include "project/objectio.h"
#include "project/persist/file_stream.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_file_save.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "project/currentproject.h"
#include "shell/projectfiletask.h"
#include "shell/startup.h"

#include "hvcore/hverror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace startup_persist_test {

constexpr int64_t kSecond = 10000000;

std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"crale-startup-persist-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           name;
}

std::vector<uint8_t> ReadAll(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    GetFileSizeEx(f, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(f);
    return bytes;
}

void WriteAll(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(f);
}

// What a task's work phase saw, for the checks on the UI thread.
struct Outcome {
    HRESULT result = E_PENDING;
    int progressAtEnd = -2;
};

enum class Job { Save, Open, MediaOnly };

struct FileTask {
    HvProjectFileTask file;
    Job job;
    Outcome* outcome;
};

HRESULT RunFileTask(HvTask* task, int phase) {
    auto* t = reinterpret_cast<FileTask*>(task);
    if (phase != 0) return S_OK; // the completion shows nothing: the test reads the outcome
    HVPROJECT* project = t->file.project;
    if (t->job == Job::Save) {
        t->outcome->result = ProjectFile_SaveToTempAndMove(t->file.path, project, t->file.mode, task);
        return S_OK;
    }
    HANDLE f = CreateFileW(t->file.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        t->outcome->result = HV_E_OPENFILE;
        return S_OK;
    }
    IHvFileStream* stream = new IHvFileStream(f);
    if (t->job == Job::MediaOnly) {
        t->outcome->result = ProjectFile_ReadMediaOnly(f, t->file.path, stream, &project->mediaPool, 0, task);
    } else {
        // The reading thread owns the project while it reads, as the open path arranges.
        const uint32_t owner = Project_SetLockOwnerThread(project, GetCurrentThreadId());
        App_SetLoadingProject(project, GetCurrentThreadId());
        Project_Lock(project, 1);
        t->outcome->result = ProjectFile_Read(f, stream, project, 0, task, t->file.path, nullptr, nullptr, FALSE);
        Project_Unlock(project, 1);
        App_SetLoadingProject(nullptr, 0);
        Project_SetLockOwnerThread(project, owner);
    }
    HvProgress_GetState(nullptr, &t->outcome->progressAtEnd, nullptr, nullptr, nullptr, nullptr, nullptr);
    stream->Release();
    CloseHandle(f);
    return S_OK;
}

class ProgramSetUp : public ::testing::Test {
protected:
    void SetUp() override {
        HvStartup_Init(&run_, GetModuleHandleW(nullptr), SW_HIDE);
        run_.windowless = true;
        run_.next = HVSTARTUP_TASKQUEUE;
        ASSERT_EQ(HvStartup_Run(&run_, HVSTARTUP_FRAME), S_OK);
        ASSERT_NE(run_.project, nullptr) << "start-up creates the project";
        ASSERT_NE(run_.frame, nullptr);
    }
    void TearDown() override {
        HvStartup_Shutdown(&run_);
        // The frame's end asks the loop to quit, as at the end of a run; no loop follows here.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        for (HVPROJECT* p : opened_) Project_Close(p, 0, 1);
        for (const std::wstring& path : files_) DeleteFileW(path.c_str());
    }

    std::wstring File(const wchar_t* name) {
        files_.push_back(TempPath(name));
        DeleteFileW(files_.back().c_str());
        return files_.back();
    }

    // Queues a project-file task and waits until the queue is idle again.
    Outcome RunTask(Job job, const std::wstring& path, HVPROJECT* project, bool halfProgress = false) {
        Outcome outcome;
        auto* task = reinterpret_cast<FileTask*>(
            HvProjectFileTask_Alloc(sizeof(FileTask), path.c_str(), project, 0));
        EXPECT_NE(task, nullptr);
        if (!task) return outcome;
        task->job = job;
        task->outcome = &outcome;
        task->file.halfProgress = halfProgress ? 1 : 0;
        task->file.base.run = RunFileTask;
        // The record goes with the task; what the hooks set is copied out before it is freed.
        task->file.base.destroy = [](HvTask* t) {
            auto* ft = reinterpret_cast<FileTask*>(t);
            LastOffline() = ft->file.mediaOffline;
        };
        LastOffline() = -1;
        EXPECT_EQ(HvTask_Queue(&task->file.base), S_OK);
        EXPECT_NE(HvTask_WaitIdle(0), nullptr);
        return outcome;
    }

    static int& LastOffline() {
        static int offline = -1;
        return offline;
    }

    HVPROJECT* NewProject() {
        HVPROJECT* p = Project_Create(1, 0);
        opened_.push_back(p);
        return p;
    }

    // An audio track with one event on a media file that does not exist: offline when opened again.
    void AddOfflineMedia(HVPROJECT* project) {
        HVMEDIA* media = HVMEDIA::Create(TempPath(L"nowhere.wav").c_str());
        ASSERT_NE(media, nullptr);
        // Described as it was while its file was there.
        media->flags &= ~MEDIAF_OFFLINE;
        HVMEDIASTREAM* stream = HVMEDIA::AddStream(media, 2);
        stream->length = 10 * kSecond;
        stream->channels = 2;
        stream->sampleRate = 48000;
        stream->sampleCount = 10 * 48000;
        ASSERT_EQ(MediaPool_InsertMedia(&project->mediaPool, media), S_OK);
        HVTRACK* track = nullptr;
        ASSERT_EQ(Project_InsertTrack(&track, project, 2, -1, L"Voice", 0), S_OK);
        HVEVENT* event = nullptr;
        ASSERT_EQ(Project_AddEventToTrack(&event, project, track, kSecond, 2 * kSecond), S_OK);
        HVTAKE templ{};
        templ.length = 2 * kSecond;
        ASSERT_EQ(Project_AddTake(project, event, media, &templ, 1, 1), S_OK);
        HVMEDIA::Release(media);
    }

    HvStartup run_;
    std::vector<HVPROJECT*> opened_;
    std::vector<std::wstring> files_;
};

TEST_F(ProgramSetUp, SavesAndOpensAProjectAndTellsTheTaskThatMediaWentOffline) {
    AddOfflineMedia(run_.project);
    const std::wstring path = File(L"saved.crp");
    Outcome saved = RunTask(Job::Save, path, run_.project);
    ASSERT_EQ(saved.result, S_OK);
    ASSERT_FALSE(ReadAll(path).empty());

    HVPROJECT* opened = NewProject();
    Outcome read = RunTask(Job::Open, path, opened);
    EXPECT_EQ(read.result, S_OK) << "offline media never stop an open";
    EXPECT_EQ(LastOffline(), 1) << "the task's offline flag is set through the installed hook";
    EXPECT_EQ(read.progressAtEnd, 100);
    EXPECT_EQ(Project_GetOpenedKind(opened), 0) << "a file of this program is of neither older family";
    ASSERT_EQ(Project_GetTrackCount(opened), 1);
    EXPECT_EQ(Track_GetEventCount(Project_GetTrack(opened, 0)), 1);
    EXPECT_EQ(std::wstring(opened->title), path);
}

TEST_F(ProgramSetUp, RemembersTheFileFamilyAProjectWasOpenedFrom) {
    const std::wstring path = File(L"family.crp");
    ASSERT_EQ(RunTask(Job::Save, path, run_.project).result, S_OK);
    const std::vector<uint8_t> saved = ReadAll(path);
    ASSERT_GE(saved.size(), 40u);
    struct Family {
        GUID id;
        int kind;
    } families[] = {{projectfile::kFileIdKind2a, 2}, {projectfile::kFileIdKind2b, 2},
                    {projectfile::kFileIdKind3, 3}, {projectfile::kFileIdKind1, 0}};
    for (const Family& f : families) {
        std::vector<uint8_t> bytes = saved;
        // The file id follows the 16-byte RIFF-64 id and the 8-byte size.
        ASSERT_EQ(std::memcmp(bytes.data() + 24, &projectfile::kFileIdKind1, 16), 0);
        std::memcpy(bytes.data() + 24, &f.id, 16);
        WriteAll(path, bytes);
        HVPROJECT* opened = NewProject();
        Project_SetOpenedKind(opened, TRUE, TRUE); // whatever it was, the open decides
        EXPECT_EQ(RunTask(Job::Open, path, opened).result, S_OK) << f.kind;
        EXPECT_EQ(Project_GetOpenedKind(opened), f.kind);
        EXPECT_EQ(opened->openedKind2, f.kind == 2 ? 1 : 0);
        EXPECT_EQ(opened->openedKind3, f.kind == 3 ? 1 : 0);
    }
}

TEST_F(ProgramSetUp, AMediaOnlyReadEndsAtHalfProgressWhenItsTaskAsks) {
    AddOfflineMedia(run_.project);
    const std::wstring path = File(L"media.crp");
    ASSERT_EQ(RunTask(Job::Save, path, run_.project).result, S_OK);
    for (bool half : {true, false}) {
        HVPROJECT* into = NewProject();
        Outcome read = RunTask(Job::MediaOnly, path, into, half);
        EXPECT_GE(read.result, 0) << half;
        EXPECT_EQ(read.progressAtEnd, half ? 50 : 100);
        EXPECT_EQ(MediaPool_GetNodeCount(&into->mediaPool), 1) << half;
    }
}

// An audio track's deep record in the older form (a part smaller than 776 bytes) carries its FX as plug-in
// records after the part; without an audio plug-in host the plug-in is named in the error details and the
// track still reads.
TEST_F(ProgramSetUp, ReadsTheOlderAudioFxFormOfADeepTrackRecord) {
    HVTRACK* track = nullptr;
    ASSERT_EQ(Project_InsertTrack(&track, run_.project, 2, -1, L"Old", 0), S_OK);
    std::vector<uint8_t> b;
    auto i32 = [&b](int32_t v) { b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
    i32(512);
    b.resize(512, 0);
    i32(2); // two plug-in records follow
    // The first in the version with a counted name: 0, the rest's length, flags, class id, name length,
    // the name with its terminator, a word, the filter's data.
    const std::wstring counted = L"Old Echo";
    std::vector<uint8_t> rest;
    auto r32 = [&rest](int32_t v) {
        rest.insert(rest.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    };
    r32(2); // bypassed
    rest.insert(rest.end(), 16, 0xAB);
    r32(static_cast<int32_t>(counted.size()));
    for (wchar_t c : counted) rest.push_back(static_cast<uint8_t>(c)), rest.push_back(0);
    rest.push_back(0), rest.push_back(0);
    r32(7);
    rest.insert(rest.end(), {1, 2, 3});
    i32(0);
    i32(static_cast<int32_t>(4 + 4 + rest.size())); // the record's byte length n
    i32(0);
    i32(static_cast<int32_t>(rest.size()));
    b.insert(b.end(), rest.begin(), rest.end());
    // The second with a first word that counts what follows and a 260-character name.
    std::vector<uint8_t> fixed;
    auto f32 = [&fixed](int32_t v) {
        fixed.insert(fixed.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    };
    f32(0);
    fixed.insert(fixed.end(), 16, 0xCD);
    const std::wstring named = L"Old Reverb";
    for (int c = 0; c < 260; ++c) {
        wchar_t ch = c < static_cast<int>(named.size()) ? named[c] : 0;
        fixed.push_back(static_cast<uint8_t>(ch)), fixed.push_back(0);
    }
    f32(9);
    i32(0);
    i32(static_cast<int32_t>(4 + fixed.size()));
    i32(static_cast<int32_t>(fixed.size()));
    b.insert(b.end(), fixed.begin(), fixed.end());
    i32(0x7A11); // what follows the track's part

    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    s->Write(b.data(), static_cast<ULONG>(b.size()), nullptr);
    LARGE_INTEGER origin{};
    s->Seek(origin, STREAM_SEEK_SET, nullptr);
    HvErrorHandler_DetailsInit();
    EXPECT_EQ(Project_ReadObject(HVOBJ_TRACKAUDIO, run_.project, track, 0, s, 1, nullptr), S_OK);
    int32_t next = 0;
    ULONG got = 0;
    s->Read(&next, 4, &got);
    EXPECT_EQ(next, 0x7A11) << "both records were read whole";
    s->Release();
    std::vector<std::wstring> details;
    for (int i = 0; i < HvErrorHandler_DetailsGetCount(); ++i) {
        wchar_t text[300] = {};
        HRESULT code = S_OK;
        HvErrorHandler_DetailsGetString(i, &code, text, 300);
        details.push_back(text);
    }
    HvErrorHandler_DetailsInit();
    EXPECT_EQ(details, (std::vector<std::wstring>{L"Old Echo", L"Old Reverb"}));
}

} // namespace startup_persist_test
