// crale.exe renders a project made and saved by the test: from its command line without windows, and with its
// progress dialog, whose Cancel leaves no partial file.
#include "render_run.h"

#include "../../../shell/tests/crale_runner.h"
#include "cratest/ffmpeg.h"
#include "project/persist/project_file_save.h"
#include "video2/render/slicebuild/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cwchar>

#include <algorithm>
#include <utility>
#include <vector>

namespace render_crale_test {

using renderrun::Exists;

// Whether this build's crale.exe opens projects from its command line (OPEN is served by the opening code).
bool OpensProjects() {
    static const bool served = [] {
        const renderrun::Run r = renderrun::RunHeadless(L"-OPEN:Z:\\nonexistent\\none.crp");
        return r.errors.find("nothing that opens files") == std::string::npos && r.log.find("nothing that opens files") == std::string::npos;
    }();
    return served;
}

class RenderCrale : public rendertest::RenderTest {
protected:
    void SetUp() override {
        rendertest::RenderTest::SetUp();
        if (!OpensProjects()) GTEST_SKIP() << "this build's crale.exe does not open projects from its command line";
    }

    // Two tracks of the test media over the given number of frames, saved as a project file.
    std::wstring SaveProject(const wchar_t* name, int64_t frames) {
        using namespace rendertest;
        HVMEDIA* pattern = OpenMedia(TestMedia().avi);
        HVMEDIA* bars = OpenMedia(TestMedia().avi2);
        EXPECT_TRUE(pattern && bars);
        HVTRACK* top = AddVideoTrack();
        HVTRACK* bottom = AddVideoTrack();
        // The media are 100 frames long: the top track repeats them, the bottom one starts later.
        for (int64_t at = 0; at < frames; at += 100)
            AddEvent(top, pattern, at * kFrame, std::min<int64_t>(60, frames - at) * kFrame);
        AddEvent(bottom, bars, 5 * kFrame, std::min<int64_t>(95, frames - 5) * kFrame);
        Update();
        folder = cratest::TempFolder(name);
        const std::wstring path = folder + L"project.crp";
        EXPECT_EQ(ProjectFile_SaveToTempAndMove(path.c_str(), project, 0, nullptr), S_OK);
        return path;
    }
    std::wstring folder;
};

TEST_F(RenderCrale, RendersAProjectFromTheCommandLineWithoutWindows) {
    using namespace rendertest;
    const std::wstring projectPath = SaveProject(L"crale_render_cmdline", 30);
    const std::wstring movie = folder + L"movie.avi";
    renderrun::Run r = renderrun::RunHeadless(L"\"-OPEN:" + projectPath + L"\" \"-RENDERAS:" + movie + L"\"");
    ASSERT_EQ(r.exitCode, 0u) << r.errors << "\n" << r.log;
    const auto probe = renderrun::Probe(movie, "v:0", "width,height,r_frame_rate,nb_read_frames");
    EXPECT_EQ(probe.at("width"), std::to_string(kWidth));
    EXPECT_EQ(probe.at("height"), std::to_string(kHeight));
    EXPECT_EQ(probe.at("r_frame_rate"), "25/1");
    EXPECT_EQ(probe.at("nb_read_frames"), "30");
    std::string info;
    EXPECT_TRUE(cratest::RunUnixTool("/usr/bin/mediainfo", "--Inform=Video\\;%FrameCount% " +
                                                               cratest::QuotedUnixPath(movie), &info));
    EXPECT_EQ(std::stoi(info), 30) << info;
    for (int64_t n : {2, 11}) {
        Picture want;
        ASSERT_TRUE(Render(n, &want));
        renderrun::ExpectSamePicture(renderrun::DecodeFrame(movie, n, folder), want.px.data(), kWidth, kHeight, n);
    }

    // A range in nanotime: ten frames from frame 4; as a PNG sequence.
    const std::wstring stills = folder + L"still.png";
    r = renderrun::RunHeadless(L"\"-OPEN:" + projectPath + L"\" \"-RENDERAS:" + stills + L"\" -TIMESELECT:" +
                               std::to_wstring(4 * kFrame) + L";" + std::to_wstring(10 * kFrame));
    ASSERT_EQ(r.exitCode, 0u) << r.errors << "\n" << r.log;
    EXPECT_TRUE(Exists(folder + L"still000009.png"));
    EXPECT_FALSE(Exists(folder + L"still000010.png"));

    // The same range in seconds.
    const std::wstring timed = folder + L"timed.png";
    r = renderrun::RunHeadless(L"\"-OPEN:" + projectPath + L"\" \"-RENDERAS:" + timed +
                               L"\" -TIMEFORMAT:SECONDS -TIMESELECT:0.16;0.4");
    ASSERT_EQ(r.exitCode, 0u) << r.errors << "\n" << r.log;
    EXPECT_TRUE(Exists(folder + L"timed000009.png"));
    EXPECT_FALSE(Exists(folder + L"timed000010.png"));

    // The project's own media is never overwritten.
    r = renderrun::RunHeadless(L"\"-OPEN:" + projectPath + L"\" \"-RENDERAS:" + TestMedia().avi + L"\"");
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_FALSE(r.errors.empty());
    EXPECT_EQ(renderrun::Probe(TestMedia().avi, "v:0", "nb_read_frames").at("nb_read_frames"), "100");
}

// The visible progress dialog of a process: the window with the whole-render bar and Cancel.
HWND FindProgressDialog(DWORD process) {
    std::pair<DWORD, HWND> state{process, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            auto* s = reinterpret_cast<std::pair<DWORD, HWND>*>(p);
            if (pid != s->first || !IsWindowVisible(w) || !GetDlgItem(w, 1558) || !GetDlgItem(w, IDCANCEL))
                return TRUE;
            s->second = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&state));
    return state.second;
}

// Starts crale.exe with windows on the arguments; a start refused by a loaded machine is tried again.
bool StartCrale(const std::wstring& arguments, PROCESS_INFORMATION* pi) {
    const std::wstring line = L"\"" + cralerun::Beside(L"crale.exe") + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    cralerun::DeleteProcessLog();
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(200);
        std::wstring copy = line;
        started = CreateProcessW(nullptr, copy.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi);
    }
    return started != FALSE;
}

// The user closes every box the program shows, then the program; it must end without a crash.
void CloseCrale(PROCESS_INFORMATION& pi) {
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
        EnumWindows(
            [](HWND w, LPARAM p) -> BOOL {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                wchar_t cls[32] = L"";
                GetClassNameW(w, cls, 32);
                if (pid != static_cast<DWORD>(p) || !IsWindowVisible(w)) return TRUE;
                if (std::wcscmp(cls, L"#32770") == 0)
                    PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                else if (std::wcscmp(cls, L"Crale.Class.Frame") == 0)
                    PostMessageW(w, WM_CLOSE, 0, 0);
                return TRUE;
            },
            static_cast<LPARAM>(pi.dwProcessId));
        ended = WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0;
    }
    if (!ended) {
        ADD_FAILURE() << "the program ends";
        TerminateProcess(pi.hProcess, 99);
    }
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_LT(code, 3u) << "no crash";
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[512] = L"";
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

TEST_F(RenderCrale, CancelInTheProgressDialogLeavesNoPartialFile) {
    const std::wstring projectPath = SaveProject(L"crale_render_cancel", 5000);
    const std::wstring movie = folder + L"long.avi";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartCrale(L"\"-OPEN:" + projectPath + L"\" \"-RENDERAS:" + movie + L"\"", &pi));
    HWND dialog = nullptr;
    for (int i = 0; i < 1200 && !dialog && WaitForSingleObject(pi.hProcess, 50) != WAIT_OBJECT_0; ++i)
        dialog = FindProgressDialog(pi.dwProcessId);
    EXPECT_NE(dialog, nullptr) << "the progress dialog appears";
    bool partialSeen = false;
    for (int i = 0; i < 400 && dialog && !(partialSeen = Exists(movie)); ++i) Sleep(25);
    EXPECT_TRUE(partialSeen) << "the render was under way";
    if (dialog) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
    for (int i = 0; i < 1200 && dialog && IsWindow(dialog); ++i) Sleep(50);
    EXPECT_FALSE(dialog && IsWindow(dialog)) << "the dialog goes when the render stops";
    EXPECT_FALSE(Exists(movie)) << "the cancelled render left its partial file";
    // The queue reports the cancelled task in its error box, as it reports every result but success: the user
    // closes the box, then the program.
    CloseCrale(pi);
}

// A finished render keeps its dialog until the user closes it: Close instead of Cancel, the file's name, and
// Open and Open Folder ready for the one file made.
TEST_F(RenderCrale, AFinishedRenderKeepsItsDialogInTheCompletionState) {
    const std::wstring projectPath = SaveProject(L"crale_render_complete", 20);
    const std::wstring movie = folder + L"done.avi";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartCrale(L"\"-OPEN:" + projectPath + L"\" \"-RENDERAS:" + movie + L"\"", &pi));
    HWND dialog = nullptr;
    bool completed = false;
    for (int i = 0; i < 1200 && !completed && WaitForSingleObject(pi.hProcess, 50) != WAIT_OBJECT_0; ++i) {
        if (!dialog || !IsWindow(dialog)) dialog = FindProgressDialog(pi.dwProcessId);
        completed = dialog && ItemText(dialog, IDCANCEL) == L"Close";
    }
    ASSERT_TRUE(completed) << "the dialog shows its completion state";
    EXPECT_EQ(ItemText(dialog, 1562), L"Render complete: done.avi");
    for (int id : {1722, 1723, 1724}) {
        HWND item = GetDlgItem(dialog, id);
        EXPECT_TRUE(IsWindowVisible(item)) << id;
        EXPECT_TRUE(IsWindowEnabled(item)) << id;
    }
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1559, PBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(renderrun::Probe(movie, "v:0", "nb_read_frames").at("nb_read_frames"), "20")
        << "the file is whole while the dialog waits";
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
    for (int i = 0; i < 400 && IsWindow(dialog); ++i) Sleep(25);
    EXPECT_FALSE(IsWindow(dialog)) << "Close closes it";
    CloseCrale(pi);
}

} // namespace render_crale_test
