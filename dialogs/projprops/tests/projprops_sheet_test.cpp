// The sheet over the current project, driven from a timer of the thread that runs it: an Apply followed by
// Cancel still counts as applied and forms one undo step, and a ticked defaults box installs the defaults also
// when the sheet is cancelled.
#include "dialogs/projprops/projprops.h"
#include "dialogs/projprops/projprops_hooks.h"

#include "dialogs/prefs/prefs.h"
#include "project/currentproject.h"
#include "project/project.h"

#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace projprops_sheet_test {

int g_begun = 0, g_ended = 0, g_marked = 0;
int g_stage = 0, g_ticks = 0;
constexpr uint32_t kTitle = HVSUMMARY_ID('I', 'N', 'A', 'M');

int Begin(HVPROJECT*, uint32_t, const wchar_t*) {
    ++g_begun;
    return 1;
}
int End(HVPROJECT*, int) {
    ++g_ended;
    return 0;
}
void Mark(HVPROJECT*) {
    ++g_marked;
}

BOOL CALLBACK FindSheet(HWND window, LPARAM found) {
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    if (std::wstring(caption) == L"Project Properties") *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

// Summary page: a new title, Apply, tick the defaults box, Cancel.
void CALLBACK Drive(HWND, UINT, UINT_PTR, DWORD) {
    HWND sheet = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindSheet, reinterpret_cast<LPARAM>(&sheet));
    if (!sheet) return;
    if (++g_ticks > 200) g_stage = 3; // never hang: give up and cancel
    SendMessageW(sheet, PSM_SETCURSEL, 3, 0);
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!page) return;
    switch (g_stage) {
        case 0:
            SetDlgItemTextW(page, 1322, L"Lighthouse");
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
            g_stage = 1;
            break;
        case 1:
            SendDlgItemMessageW(page, 1062, BM_CLICK, 0, 0);
            g_stage = 2;
            break;
        default:
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            g_stage = 4;
            break;
    }
}

TEST(ProjPropsSheet, ApplyThenCancelKeepsTheChangeInOneStepAndTheTickedBoxSavesTheDefaults) {
    ProjPropsHooks hooks = {};
    hooks.undoBegin = Begin;
    hooks.undoEnd = End;
    hooks.undoMarkModified = Mark;
    ProjProps_SetHooks(&hooks);
    auto prefsBefore = std::make_unique<tHVAPPPREFS>(g_AppPrefs);
    HVPROJECT* project = Project_Create(1, 0);
    ASSERT_NE(project, nullptr);
    HVPROJECT* previous = App_SetCurrentProject(project);

    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Drive);
    const int applied = ProjProps_ShowDialog(nullptr, 3, ProjProps_LoadFromProject, ProjProps_ApplyToProject,
                                             ProjProps_SaveAsDefaults, project);
    KillTimer(nullptr, timer);

    EXPECT_EQ(g_stage, 4) << "the sheet was driven to its end";
    EXPECT_EQ(applied, 1) << "Apply before Cancel counts";
    EXPECT_EQ(g_begun, 1);
    EXPECT_EQ(g_ended, 1);
    EXPECT_EQ(g_marked, 1) << "one undo step, marked modified once";
    const wchar_t* title = HvSummary_GetItemText(&project->summary, kTitle);
    EXPECT_STREQ(title ? title : L"(none)", L"Lighthouse");
    EXPECT_STREQ(g_AppPrefs.summaryTitle, L"Lighthouse") << "the ticked box saved the defaults despite Cancel";
    EXPECT_EQ(ProjProps_IsShowing(), 0);

    App_SetCurrentProject(previous);
    Project_Close(project, 0, 1);
    g_AppPrefs = *prefsBefore;
    ProjProps_SetHooks(nullptr);
}

} // namespace projprops_sheet_test
