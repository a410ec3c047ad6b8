// Cut, copy and paste through the real clipboard between two running programs: a child process of this test
// copies events (the data format rendered on demand, the meta-data block at once) and keeps serving the
// clipboard; this process pastes them into its own project.
#include "timeline/edit/cliplist.h"
#include "timeline/edit/editops.h"
#include "timeline/edit/mainview.h"
#include "timeline/edit/selection.h"
#include "timeline/view/tvview.h"

#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "project/currentproject.h"
#include "shell/maintimeline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace clipboard_process_test {

constexpr int64_t kS = 10000000;

struct Timeline {
    Timeline() {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        Shell_InstallTimelineServices();
        project = Project_Create(1, 0);
        App_SetCurrentProject(project);
        view = static_cast<CHvTrackView*>(calloc(1, sizeof(CHvTrackView)));
        MainTrackView_Init(view, nullptr, project);
        RECT rect = {0, 0, 600, 300};
        window = TrackView_CreateWindow(view, nullptr, WS_POPUP, &rect);
    }
    ~Timeline() {
        if (window) DestroyWindow(window);
        TrackView_Release(view);
        TrackView_SetMain(nullptr);
        free(view);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
    }
    HVTRACK* AddTrack(int type) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, type, -1, nullptr, 0);
        TrackView_SetProjectLength(view, 1000 * kS);
        return track;
    }
    HVPROJECT* project = nullptr;
    CHvTrackView* view = nullptr;
    HWND window = nullptr;
};

bool IsChild() {
    wchar_t id[32];
    return GetEnvironmentVariableW(L"CRALE_CLIP_CHILD", id, 32) > 0;
}

std::wstring EventName(const char* base) {
    wchar_t id[32] = L"", name[96];
    GetEnvironmentVariableW(L"CRALE_CLIP_CHILD", id, 32);
    swprintf(name, 96, L"Crale.ClipTest.%hs.%ls", base, id);
    return name;
}

void PumpUntil(HANDLE event, DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (WaitForSingleObject(event, 0) != WAIT_OBJECT_0 && static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT);
    }
}

// The other program: copies two events of two tracks and serves the clipboard until told to stop.
TEST(ClipboardChild, CopiesEventsAndServesTheClipboard) {
    if (!IsChild()) GTEST_SKIP() << "runs as the other program of the clipboard test";
    Timeline t;
    ASSERT_NE(t.window, nullptr);
    HVTRACK* audio = t.AddTrack(2);
    HVTRACK* video = t.AddTrack(3);
    HVEVENT* a = nullptr;
    HVEVENT* v = nullptr;
    Project_InsertNewEvent(&a, t.project, audio, 2, 3 * kS, L"Voice", 0);
    int64_t length = 2 * kS;
    Event_SetStartAndLength(a, nullptr, &length, 0, nullptr, 0, 0);
    a->fades.fadeInLength = kS / 2;
    Project_InsertNewEvent(&v, t.project, video, 3, 4 * kS, L"Shot", 0);
    length = 3 * kS;
    Event_SetStartAndLength(v, nullptr, &length, 0, nullptr, 0, 0);
    TrackView_SelectEvent(t.view, a, 0);
    TrackView_SelectEvent(t.view, v, 1);
    ASSERT_EQ(TrackView_Copy(t.view, 0), S_OK);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName("Ready").c_str());
    HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, EventName("Done").c_str());
    ASSERT_NE(ready, nullptr);
    ASSERT_NE(done, nullptr);
    SetEvent(ready);
    PumpUntil(done, 30000);
    CloseHandle(ready);
    CloseHandle(done);
}

TEST(ClipboardBetweenPrograms, EventsCopiedInAnotherRunningProgramPasteHereWithTheirTracksAndFades) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::string id = std::to_string(GetCurrentProcessId());
    SetEnvironmentVariableW(L"CRALE_CLIP_CHILD", std::wstring(id.begin(), id.end()).c_str());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, EventName("Ready").c_str());
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, EventName("Done").c_str());
    ASSERT_NE(ready, nullptr);
    std::wstring command = std::wstring(L"\"") + exe + L"\" --gtest_filter=ClipboardChild.*";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(200);
        std::wstring line = command;
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    }
    SetEnvironmentVariableW(L"CRALE_CLIP_CHILD", nullptr);
    ASSERT_TRUE(started);
    ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0) << "the other program copied";
    {
        Timeline t;
        ASSERT_NE(t.window, nullptr);
        EXPECT_NE(GetClipboardOwner(), t.window);
        HGLOBAL meta = nullptr;
        ASSERT_TRUE(OpenClipboard(t.window));
        meta = GetClipboardData(ClipList_MetaDataFormat());
        ASSERT_NE(meta, nullptr);
        const auto* block = static_cast<const ClipMetaData*>(GlobalLock(meta));
        EXPECT_EQ(block->processId, static_cast<int32_t>(pi.dwProcessId));
        EXPECT_EQ(block->audioPieces, 1);
        EXPECT_EQ(block->videoPieces, 1);
        GlobalUnlock(meta);
        CloseClipboard();
        EXPECT_TRUE(TrackView_CanPaste(t.view));
        TrackView_SetCursorAndSelection(t.view, 10 * kS, 0, 0);
        ASSERT_EQ(TrackView_Paste(t.view, 0, 1), S_OK);
        ASSERT_EQ(Project_GetTrackCount(t.project), 2) << "the missing tracks were made";
        HVTRACK* audio = Project_GetTrack(t.project, 0);
        HVTRACK* video = Project_GetTrack(t.project, 1);
        EXPECT_EQ(audio->mediaType, 2);
        EXPECT_EQ(video->mediaType, 3);
        ASSERT_EQ(Track_GetEventCount(audio), 1);
        ASSERT_EQ(Track_GetEventCount(video), 1);
        HVEVENT* a = Track_GetEvent(audio, 0);
        HVEVENT* v = Track_GetEvent(video, 0);
        EXPECT_EQ(a->start, 10 * kS);
        EXPECT_EQ(a->length, 2 * kS);
        EXPECT_EQ(a->fades.fadeInLength, kS / 2);
        EXPECT_STREQ(a->name, L"Voice");
        EXPECT_EQ(v->start, 11 * kS) << "the events keep their distance";
        EXPECT_EQ(v->length, 3 * kS);
        EXPECT_STREQ(v->name, L"Shot");
    }
    SetEvent(done);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    {
        // The other program has ended: its window rendered the data for good before it went.
        Timeline t;
        EXPECT_TRUE(IsClipboardFormatAvailable(ClipList_DataFormat()));
        EXPECT_TRUE(IsClipboardFormatAvailable(ClipList_MetaDataFormat()));
        ASSERT_EQ(TrackView_Paste(t.view, 0, 1), S_OK);
        ASSERT_EQ(Project_GetTrackCount(t.project), 2);
        EXPECT_EQ(Track_GetEventCount(Project_GetTrack(t.project, 0)), 1);
        EXPECT_STREQ(Track_GetEvent(Project_GetTrack(t.project, 1), 0)->name, L"Shot");
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(ready);
    CloseHandle(done);
}

} // namespace clipboard_process_test
