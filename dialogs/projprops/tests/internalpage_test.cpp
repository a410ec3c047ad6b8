// The Internal page in the sheet over a project, driven from a timer of the thread that runs it: it shows only
// with Shift held, its filter keeps the rows whose name holds the text in any case with one separator between
// kept groups, clearing the filter keeps the selection, the project's own paths cannot be edited, and an
// edited path is remembered for its folder kind when the sheet closes with OK.
#include "dialogs/projprops/internalpage.h"
#include "dialogs/projprops/projprops.h"
#include "dialogs/projprops/projprops_hooks.h"
#include "dialogs/projprops/tests/sheet_finder.h"

#include "project/currentproject.h"
#include "project/project.h"

#include "hvcore/hvspread.h"

#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace internalpage_test {

constexpr int kInternalPage = 5, kGrid = 2084, kFilter = 2085;
constexpr int kRenderPathRow = 17;
const wchar_t kNewRenderPath[] = L"C:\\Renders\\Harbour\\";

struct Visit {
    int pages = -1;
    bool done = false;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> filtered; // pattern, shown names
    std::wstring selectedAfterClear;
    int rowsAfterClear = -1;
    bool pinnedRowEdited = true;
    bool renderRowEdited = false;
};
Visit g_visit;
int g_ticks = 0;

HWND Sheet() {
    return projprops_tests::ThreadSheet();
}

std::vector<std::wstring> ShownNames(HWND grid) {
    int count = 0;
    const auto* rows = reinterpret_cast<const HVFIELDITEM*>(SendMessageW(grid, HVSPREAD_GETTABLE,
                                                                         reinterpret_cast<WPARAM>(&count), 0));
    std::vector<std::wstring> names;
    for (int i = 0; rows && i < count; ++i) names.emplace_back(rows[i].pszName ? rows[i].pszName : L"");
    return names;
}

// Starts the grid's in-place editor on a row as F2 does; true when the editor opened.
HWND StartEdit(HWND grid, int row) {
    SendMessageW(grid, HVSPREAD_SETSEL, row, 0);
    HWND list = FindWindowExW(grid, nullptr, WC_LISTVIEWW, nullptr);
    SendMessageW(list, WM_KEYDOWN, VK_F2, 0);
    HWND edit = FindWindowExW(grid, nullptr, L"Edit", nullptr);
    return edit && IsWindowVisible(edit) ? edit : nullptr;
}

void CALLBACK CountPages(HWND, UINT, UINT_PTR, DWORD) {
    HWND sheet = Sheet();
    if (!sheet || g_visit.done) return;
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    g_visit.pages = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : -1;
    g_visit.done = true;
    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

void CALLBACK DriveInternal(HWND, UINT, UINT_PTR, DWORD) {
    HWND sheet = Sheet();
    if (!sheet || g_visit.done) return;
    if (++g_ticks > 200) {
        g_visit.done = true;
        PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return;
    }
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    g_visit.pages = tabs ? static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)) : -1;
    SendMessageW(sheet, PSM_SETCURSEL, kInternalPage, 0);
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND grid = page ? GetDlgItem(page, kGrid) : nullptr;
    if (!grid) return;
    g_visit.done = true;
    for (const wchar_t* pattern : {L"path", L"PaTh", L"folder", L"iso", L"zzz"}) {
        SetDlgItemTextW(page, kFilter, pattern);
        g_visit.filtered.emplace_back(pattern, ShownNames(grid));
    }
    SetDlgItemTextW(page, kFilter, L"render");
    const std::vector<std::wstring> rendering = ShownNames(grid);
    for (size_t i = 0; i < rendering.size(); ++i)
        if (rendering[i] == L"Render Path (szRenderPath)") SendMessageW(grid, HVSPREAD_SETSEL, i, 0);
    SetDlgItemTextW(page, kFilter, L"");
    const std::vector<std::wstring> all = ShownNames(grid);
    g_visit.rowsAfterClear = static_cast<int>(all.size());
    const int selected = static_cast<int>(SendMessageW(grid, HVSPREAD_GETSEL, 0, 0));
    if (selected >= 0 && selected < static_cast<int>(all.size())) g_visit.selectedAfterClear = all[selected];

    g_visit.pinnedRowEdited = StartEdit(grid, 0) != nullptr;
    if (HWND edit = StartEdit(grid, kRenderPathRow)) {
        SetWindowTextW(edit, kNewRenderPath);
        SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        g_visit.renderRowEdited = true;
    }
    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

class ShiftHeld {
public:
    explicit ShiftHeld(bool down) {
        GetKeyboardState(saved_);
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    ~ShiftHeld() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

int Undoing(HVPROJECT*, uint32_t, const wchar_t*) {
    return 1;
}
int Ending(HVPROJECT*, int) {
    return 0;
}

class InternalPage : public testing::Test {
protected:
    void SetUp() override {
        hooks.undoBegin = Undoing;
        hooks.undoEnd = Ending;
        ProjProps_SetHooks(&hooks);
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        previous = App_SetCurrentProject(project);
        g_visit = Visit{};
        g_ticks = 0;
    }
    void TearDown() override {
        App_SetCurrentProject(previous);
        if (project) Project_Close(project, 0, 1);
        ProjProps_SetHooks(nullptr);
    }
    int Show(TIMERPROC drive, bool shift) {
        ShiftHeld keys(shift);
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, drive);
        const int applied = ProjProps_ShowDialog(nullptr, 0, ProjProps_LoadFromProject, ProjProps_ApplyToProject,
                                                 ProjProps_SaveAsDefaults, project);
        KillTimer(nullptr, timer);
        return applied;
    }
    ProjPropsHooks hooks = {};
    HVPROJECT* project = nullptr;
    HVPROJECT* previous = nullptr;
};

TEST_F(InternalPage, ShowsOnlyWithShiftHeld) {
    Show(CountPages, false);
    EXPECT_EQ(g_visit.pages, 5);
    g_visit = Visit{};
    Show(CountPages, true);
    EXPECT_EQ(g_visit.pages, 6);
}

TEST_F(InternalPage, FiltersByNameKeepsTheSelectionAndRemembersAnEditedPathForItsKind) {
    const int applied = Show(DriveInternal, true);
    ASSERT_TRUE(g_visit.done);
    EXPECT_EQ(g_visit.pages, 6);

    // Expected rows by hand: the three project paths, the seven media-to-imported paths, the thirteen
    // capture-to-burn paths and the two legacy paths, one separator between those groups.
    const std::vector<std::wstring> paths = {
        L"Project File Path (szFilePath)", L"Old Base Path (szOldBasePath)", L"New Base Path (szNewBasePath)", L"",
        L"Media Path (szMediaPath)", L"Generated Music Path (szGeneratedMusicPath)",
        L"Rendered Media Path (szRenderedMediaPath)", L"Recordings Path (szRecordingsPath)",
        L"Render Path (szRenderPath)", L"Prerender Path (szPrerenderPath)",
        L"Imported Media Path (szImportedMediaPath)", L"", L"Capture Path (szCapturePath)",
        L"VOB Import Path (szVOBImportDest", L"CD Extract Path (szCDExtractPath)",
        L"Get Media Path (szGetMediaPath)", L"Preview Snapshot Path (szSnapshotPath)",
        L"Mix to New Track Path (szMixToNewPath)", L"New Take Path (szNewTakePath)",
        L"Blu-ray Burn Image Path (szBDBurnImagePath)", L"VCD Burn Image Path (szVCDBurnImagePath)",
        L"Print to Tape Path (szPrintToTapeImagePath)", L"PSP Render Path (szPSPRenderImagePath)",
        L"Multimedia Render Image Path (szMultimediaImagePath)", L"DAO Burn Image Path (szDAOBurnImagePath)", L"",
        L"Preview Path Legacy", L"Record Path Legacy"};
    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {L"path", paths},
        {L"PaTh", paths},
        // A separator is kept after a kept row even when nothing kept follows it.
        {L"folder",
         {L"Media Folder(szMediaFolderName)", L"Generated Music Folder(szGeneratedMusicFolderName)",
          L"Rendered Media Folder(szRenderedMediaFolderName)", L"Recordings Folder(szRecordingsFolderName)",
          L"Render Folder(szRenderFolderName)", L"Prerender Folder(szPrerenderFolderName)",
          L"Disc Images Folder(szDiscImagesFolderName)", L"BD Burn Image Folder(szBDBurnImageFolderName)", L""}},
        {L"iso", {L"BD Burn ISO Filename (szBDBurnIsoFilename)", L""}},
        {L"zzz", {}},
    };
    ASSERT_EQ(g_visit.filtered.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(g_visit.filtered[i].first, cases[i].pattern);
        EXPECT_EQ(g_visit.filtered[i].second, cases[i].names) << "filter " << i;
    }

    EXPECT_EQ(g_visit.rowsAfterClear, 39) << "an empty filter shows every row";
    EXPECT_EQ(g_visit.selectedAfterClear, L"Render Path (szRenderPath)");
    EXPECT_FALSE(g_visit.pinnedRowEdited) << "the project file path is shown, not edited";
    EXPECT_TRUE(g_visit.renderRowEdited);

    EXPECT_EQ(applied, 1);
    EXPECT_STREQ(project->folders.paths[3], kNewRenderPath) << "the render path is remembered for kind 3";
}

TEST(InternalPageText, ContainsNoCase) {
    struct Case {
        const wchar_t* text;
        const wchar_t* pattern;
        bool found;
    };
    const Case cases[] = {
        {L"Render Path (szRenderPath)", L"path", true}, {L"Render Path", L"render path", true},
        {L"Render Path", L"pathx", false},               {L"", L"a", false},
        {L"abc", L"", true},                             {L"aab", L"ab", true},
        {L"ABC", L"ABC", false}, // the pattern is taken as already lowercase
    };
    for (const Case& c : cases) EXPECT_EQ(Text_ContainsNoCase(c.text, c.pattern), c.found) << c.pattern;
}

TEST(InternalPageRows, TheRowTableAsTheGridReadsIt) {
    int count = 0;
    const HVFIELDITEM* rows = InternalPage_Rows(&count);
    ASSERT_EQ(count, 39);
    for (int i = 0; i < count; ++i) {
        const bool separator = !rows[i].pszName[0];
        if (separator) continue;
        EXPECT_EQ(rows[i].cbSize, 520u) << i;
        EXPECT_EQ(rows[i].wKind, HVFIELD_STRING) << i;
        EXPECT_EQ(rows[i].wFlags, i < 3 ? 0x8001 : 0x1) << i;
    }
    EXPECT_EQ(rows[17].nOffset, offsetof(tHVPROJPROPSDATA, szRenderPath));
    EXPECT_EQ(rows[38].nOffset, offsetof(tHVPROJPROPSDATA, legacyRecordPath));
}

} // namespace internalpage_test
