// File > Properties in the real crale.exe: a value changed in the sheet is applied to the project as one undo
// step, saved with it, and shown again when the project is opened once more.
#include "crale_projects.h"
#include "crale_runner.h"

#include "media/mpool/tests/wav_writer.h"
#include "project/project.h"

#include "hvcore/hvspread.h"

#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <string>

namespace crale_projprops_test {

using cralerun::RunCrale;
using cralerun::RunOptions;
using cralerun::RunResult;

constexpr UINT kProperties = 32141, kSave = 32132, kUndo = 32159, kRedo = 32160;
constexpr int kSummaryPage = 3, kRulerPage = 2;
constexpr int kTitleEdit = 1322, kTempoEdit = 1421;
constexpr uint32_t kTitle = HVSUMMARY_ID('I', 'N', 'A', 'M');

HWND FindSheet(DWORD process) {
    for (HWND w = FindWindowW(L"#32770", L"Project Properties"); w;
         w = FindWindowExW(nullptr, w, L"#32770", L"Project Properties")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == process && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

HWND ShowPage(HWND sheet, int index) {
    SendMessageTimeoutW(sheet, PSM_SETCURSEL, index, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    DWORD_PTR page = 0;
    SendMessageTimeoutW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_ABORTIFHUNG, 5000, &page);
    return reinterpret_cast<HWND>(page);
}

// What the sheet showed when it was opened, and how it was closed.
struct SheetVisit {
    bool seen = false;
    std::wstring title;
    std::wstring tempo;
};

// Drives one step at a time from the runner's poll: opens the sheet, reads (and optionally changes) the
// summary title and the tempo, and presses OK or Cancel. Answers true once the sheet has closed again.
class SheetDriver {
public:
    SheetDriver(const wchar_t* newTitle, const wchar_t* newTempo) : newTitle_(newTitle), newTempo_(newTempo) {}
    bool Step(HWND frame, DWORD process, SheetVisit* visit) {
        HWND sheet = FindSheet(process);
        switch (stage_) {
            case 0:
                PostMessageW(frame, WM_COMMAND, kProperties, 0);
                stage_ = 1;
                return false;
            case 1: {
                if (!sheet) return false;
                HWND summary = ShowPage(sheet, kSummaryPage);
                HWND title = summary ? GetDlgItem(summary, kTitleEdit) : nullptr;
                HWND ruler = ShowPage(sheet, kRulerPage);
                HWND tempo = ruler ? GetDlgItem(ruler, kTempoEdit) : nullptr;
                if (!title || !tempo) return false;
                visit->seen = true;
                visit->title = TextOf(title);
                visit->tempo = TextOf(tempo);
                if (newTitle_) SendMessageTimeoutW(title, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newTitle_), SMTO_ABORTIFHUNG, 5000, nullptr);
                if (newTempo_) SendMessageTimeoutW(tempo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newTempo_), SMTO_ABORTIFHUNG, 5000, nullptr);
                PostMessageW(sheet, PSM_PRESSBUTTON, newTitle_ || newTempo_ ? PSBTN_OK : PSBTN_CANCEL, 0);
                stage_ = 2;
                return false;
            }
            default:
                return sheet == nullptr;
        }
    }
    void Reset() { stage_ = 0; }

private:
    const wchar_t* newTitle_;
    const wchar_t* newTempo_;
    int stage_ = 0;
};

FILETIME WrittenAt(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

class CraleProjProps : public testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder(L"crale_projprops");
        sound = folder + L"tone.wav";
        WriteBytes(sound, MakeToneWav(48000, 2, 4800));
        project = folder + L"harbour.crp";
        craleproj::WriteProject(project, sound, 1, 2);
    }
    std::wstring folder, sound, project;
};

TEST_F(CraleProjProps, AChangedSummaryAndTempoAreOneUndoStepAndAreSavedWithTheProject) {
    // First run: change the title and the tempo, take the change back and forth with Undo and Redo, save.
    SheetVisit first, afterUndo, afterRedo;
    SheetDriver change(L"Harbour lights", L"133.500"), lookAfterUndo(nullptr, nullptr), lookAfterRedo(nullptr, nullptr);
    const FILETIME before = WrittenAt(project);
    int stage = 0, looks = 0;
    constexpr int kMostLooks = 100;
    RunOptions options;
    options.timeoutMs = 90000;
    options.whileRunning = [&](HANDLE, HWND frame) {
        if (!frame) return true;
        DWORD process = 0;
        GetWindowThreadProcessId(frame, &process);
        wchar_t title[300] = {};
        GetWindowTextW(frame, title, 300);
        switch (stage) {
            case 0:
                if (std::wstring(title).find(L"harbour") != std::wstring::npos) stage = 1;
                return true;
            case 1:
                if (change.Step(frame, process, &first)) {
                    PostMessageW(frame, WM_COMMAND, kUndo, 0);
                    stage = 2;
                }
                return true;
            // Undo and redo run as background tasks: the sheet is looked at again until their result shows, a
            // bounded number of times.
            case 2:
                if (lookAfterUndo.Step(frame, process, &afterUndo)) {
                    if (afterUndo.title != L"" && ++looks < kMostLooks) {
                        // An Undo that arrives while the sheet's step is still being closed finds nothing to
                        // take back; pressing it again is harmless, since the project has no earlier step.
                        if (looks % 10 == 0) PostMessageW(frame, WM_COMMAND, kUndo, 0);
                        lookAfterUndo.Reset();
                        return true;
                    }
                    PostMessageW(frame, WM_COMMAND, kRedo, 0);
                    stage = 3;
                }
                return true;
            case 3:
                if (lookAfterRedo.Step(frame, process, &afterRedo)) {
                    if (afterRedo.title != L"Harbour lights" && ++looks < 2 * kMostLooks) {
                        if (looks % 10 == 0) PostMessageW(frame, WM_COMMAND, kRedo, 0); // as Undo above
                        lookAfterRedo.Reset();
                        return true;
                    }
                    PostMessageW(frame, WM_COMMAND, kSave, 0);
                    stage = 4;
                }
                return true;
            default: {
                // The save is done once the project file was replaced.
                const FILETIME now = WrittenAt(project);
                return CompareFileTime(&now, &before) == 0;
            }
        }
    };
    RunResult r = RunCrale(craleproj::Quoted(L"-OPEN:", project), options);
    ASSERT_EQ(stage, 4) << r.log << r.errors;
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    EXPECT_TRUE(first.seen);
    EXPECT_EQ(first.title, L"");
    EXPECT_EQ(first.tempo, L"120.000");
    EXPECT_EQ(afterUndo.title, L"") << "Undo takes back the title";
    EXPECT_EQ(afterUndo.tempo, L"120.000") << "and the tempo, in the same step";
    EXPECT_EQ(afterRedo.title, L"Harbour lights");
    EXPECT_EQ(afterRedo.tempo, L"133.500");

    {
        craleproj::ReadBack saved(project);
        ASSERT_EQ(saved.result, S_OK);
        const wchar_t* text = HvSummary_GetItemText(&saved.project->summary, kTitle);
        EXPECT_STREQ(text ? text : L"(none)", L"Harbour lights");
        EXPECT_EQ(saved.project->tempo, 133.5);
    }

    // Second run: the reopened project shows the saved values.
    SheetVisit reopened;
    SheetDriver look(nullptr, nullptr);
    stage = 0;
    RunOptions again;
    again.timeoutMs = 90000;
    again.whileRunning = [&](HANDLE, HWND frame) {
        if (!frame) return true;
        DWORD process = 0;
        GetWindowThreadProcessId(frame, &process);
        wchar_t title[300] = {};
        GetWindowTextW(frame, title, 300);
        if (stage == 0) {
            if (std::wstring(title).find(L"harbour") != std::wstring::npos) stage = 1;
            return true;
        }
        return !look.Step(frame, process, &reopened);
    };
    r = RunCrale(craleproj::Quoted(L"-OPEN:", project), again);
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    EXPECT_TRUE(reopened.seen);
    EXPECT_EQ(reopened.title, L"Harbour lights");
    EXPECT_EQ(reopened.tempo, L"133.500");
}

// With Shift held as File > Properties opens the sheet, its Internal page lists the project's folders; a
// render path typed there is kept by the project and saved with it.
TEST_F(CraleProjProps, WithShiftHeldTheInternalPageEditsAPathThatIsSavedWithTheProject) {
    constexpr int kInternalPage = 5, kGrid = 2084, kRenderPathRow = 17;
    const wchar_t* renderPath = L"C:\\Renders\\Harbour\\";
    const FILETIME before = WrittenAt(project);
    int stage = 0, tries = 0, pages = 0;
    bool shiftDown = false;
    HWND sheet = nullptr, grid = nullptr, edit = nullptr;
    auto shift = [&](bool down) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = VK_SHIFT;
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof in);
        shiftDown = down;
    };
    RunOptions options;
    options.timeoutMs = 90000;
    options.whileRunning = [&](HANDLE, HWND frame) {
        if (!frame) return true;
        DWORD process = 0;
        GetWindowThreadProcessId(frame, &process);
        wchar_t title[300] = {};
        GetWindowTextW(frame, title, 300);
        sheet = FindSheet(process);
        switch (stage) {
            case 0:
                if (std::wstring(title).find(L"harbour") != std::wstring::npos) stage = 1;
                return true;
            // The command may overtake the key in the frame's queue, and another window may take the keys: the
            // keys go down again and the command is given again until a sheet with six pages shows.
            case 1:
                if (sheet) {
                    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
                    pages = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
                    if (pages == 6) {
                        shift(false);
                        stage = 2;
                        return true;
                    }
                    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                    return true;
                }
                if (tries++ % 10 == 0 && tries < 300) {
                    SetForegroundWindow(frame);
                    shift(true);
                    PostMessageW(frame, WM_COMMAND, kProperties, 0);
                }
                return tries < 300;
            case 2: {
                if (!sheet) return false;
                HWND page = ShowPage(sheet, kInternalPage);
                grid = page ? GetDlgItem(page, kGrid) : nullptr;
                if (!grid) return true;
                SendMessageTimeoutW(grid, HVSPREAD_SETSEL, kRenderPathRow, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
                HWND list = FindWindowExW(grid, nullptr, WC_LISTVIEWW, nullptr);
                PostMessageW(list, WM_KEYDOWN, VK_F2, 0);
                stage = 3;
                return true;
            }
            case 3:
                edit = FindWindowExW(grid, nullptr, L"Edit", nullptr);
                if (!edit || !IsWindowVisible(edit)) return true;
                SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(renderPath), SMTO_ABORTIFHUNG, 5000,
                                    nullptr);
                PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
                stage = 4;
                return true;
            case 4:
                if (IsWindowVisible(edit)) return true;
                PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
                stage = 5;
                return true;
            case 5:
                if (sheet) return true;
                PostMessageW(frame, WM_COMMAND, kSave, 0);
                stage = 6;
                return true;
            default: {
                const FILETIME now = WrittenAt(project);
                return CompareFileTime(&now, &before) == 0;
            }
        }
    };
    RunResult r = RunCrale(L"/NOLOGO " + craleproj::Quoted(L"-OPEN:", project), options);
    if (shiftDown) shift(false);
    ASSERT_EQ(stage, 6) << "pages " << pages << "\n" << r.log << r.errors;
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    craleproj::ReadBack saved(project);
    ASSERT_EQ(saved.result, S_OK);
    EXPECT_STREQ(saved.project->folders.paths[3], renderPath);
}

} // namespace crale_projprops_test
