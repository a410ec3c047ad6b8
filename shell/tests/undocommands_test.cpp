// The edit history's commands in the frame: undo and redo runs as background tasks on real timeline edits,
// Undo All, the Edit menu's texts and states, Clear Edit History, the task's progress text and the toolbar
// buttons' states.
#include "shell/frame.h"
#include "shell/keymaps.h"
#include "shell/keynames.h"
#include "shell/keyroute.h"
#include "shell/mainframe.h"
#include "shell/maintimeline.h"
#include "shell/quillet.h"
#include "shell/services/appflags.h"
#include "shell/services/task.h"
#include "shell/undobracket.h"
#include "shell/undocommands.h"
#include "shell/undosavers.h"

#include "dialogs/prefs/prefs.h"
#include "project/currentproject.h"
#include "project/events.h"
#include "project/persist/undo_log.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "rizu/divazaz/hvkeymap.h"
#include "timeline/edit/selection.h"
#include "timeline/view/tvview.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace undocommands_test {

constexpr int64_t kS = 10000000;

bool WaitFor(const std::function<bool()>& done, DWORD milliseconds = 20000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        if (GetTickCount() - start > milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

std::wstring MenuText(HMENU menu, UINT id) {
    wchar_t text[256] = L"";
    GetMenuStringW(menu, id, text, 256, MF_BYCOMMAND);
    return text;
}

std::wstring QuilletText() {
    const int length = Quillet_GetText(nullptr, 0);
    std::wstring text(length + 1, L'\0');
    Quillet_GetText(text.data(), length + 1);
    text.resize(wcslen(text.c_str()));
    return text;
}

class UndoCommands : public testing::Test {
protected:
    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        prefs_ = g_AppPrefs;
        g_AppPrefs.quantizeToFrames = 0;
        g_AppPrefs.enableSnapping = 0;
        ASSERT_EQ(HvTask_Startup(), 1);
        Shell_InstallTimelineServices();
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        ASSERT_EQ(Project_InsertTrack(&track, project, 2, -1, nullptr, 0), S_OK);
        HVEVENT* e = nullptr;
        ASSERT_EQ(Project_AddEventToTrack(&e, project, track, 0, 60 * kS), S_OK);
        frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(MainTimeline_Create(frame), S_OK);
        view = MainTimeline_GetView();
        ASSERT_NE(view, nullptr);
        log = Project_GetUndoLog(project);
        ASSERT_NE(log, nullptr);
    }
    void TearDown() override {
        HvTask_WaitIdle(0);
        MainTimeline_Destroy();
        if (frame) DestroyWindow(frame);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        HvTask_Shutdown();
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        g_AppPrefs = prefs_;
    }
    // One undo step: the event under the cursor split at the given second.
    void SplitAt(int seconds) {
        TrackView_SetCursorAndSelection(view, seconds * kS, 0, 0);
        SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32183, 0), 0);
    }
    void Command(UINT id, WORD high = 0, HWND control = nullptr) {
        SendMessageW(frame, WM_COMMAND, MAKEWPARAM(id, high), reinterpret_cast<LPARAM>(control));
        ASSERT_TRUE(WaitFor([] { return HvUndo_GetRunningCount() == 0; })) << "the run completes";
        HvTask_WaitIdle(0);
    }
    int Events() { return Track_GetEventCount(track); }
    // A step with a name of its own: the first event shortened by 10 s.
    void NamedEdit(const wchar_t* name) {
        HVEVENT* e = Track_GetEvent(track, 0);
        ASSERT_GE(UndoBegin(project, 40, name), 0);
        UndoSaveEvent(project, e, 2, 0);
        e->length -= 10 * kS;
        UndoMarkModified(project);
        UndoEnd(project, 0);
    }
    int UndoSteps() { return UndoLog_HasRecords(&log->undo); }
    int RedoSteps() { return UndoLog_HasRecords(&log->redo); }
    void OpenEditMenu() {
        SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(GetMenu(frame), 1)), 1);
    }

    HVPROJECT* project = nullptr;
    HVTRACK* track = nullptr;
    HWND frame = nullptr;
    CHvTrackView* view = nullptr;
    UndoLog* log = nullptr;

private:
    tHVAPPPREFS prefs_;
};

TEST_F(UndoCommands, UndoAndRedoRunAsTasksAndRestoreTheEventsExactly) {
    SplitAt(20);
    SplitAt(40);
    ASSERT_EQ(Events(), 3);
    ASSERT_EQ(UndoSteps(), 2);
    Command(32159);
    ASSERT_EQ(Events(), 2);
    EXPECT_EQ(Track_GetEvent(track, 0)->length, 20 * kS);
    EXPECT_EQ(Track_GetEvent(track, 1)->start, 20 * kS);
    EXPECT_EQ(Track_GetEvent(track, 1)->length, 40 * kS);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(RedoSteps(), 1);
    EXPECT_FALSE(HvApp_GetFlags() & HVAPPF_UNDORUN) << "cleared when the run completes";
    Command(32160);
    ASSERT_EQ(Events(), 3);
    EXPECT_EQ(Track_GetEvent(track, 2)->start, 40 * kS);
    EXPECT_EQ(Track_GetEvent(track, 2)->length, 20 * kS);
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(RedoSteps(), 0);
}

TEST_F(UndoCommands, AShortcutsModifierWordIsNoStepCountButTheHistoryListsCountIs) {
    for (int s : {10, 20, 30, 40, 50}) SplitAt(s);
    ASSERT_EQ(Events(), 6);
    // Ctrl+Z arrives with Ctrl | 1 in the high word: one step.
    Command(32159, 0x4 | 1);
    EXPECT_EQ(Events(), 5);
    // The history list sends the count with its window as the control.
    Command(32159, 3, frame);
    EXPECT_EQ(Events(), 2);
    EXPECT_EQ(RedoSteps(), 4);
    Command(32160, 3, frame);
    EXPECT_EQ(Events(), 5);
    EXPECT_EQ(RedoSteps(), 1);
}

TEST_F(UndoCommands, UndoAllUndoesEveryStepInOneRun) {
    for (int s : {10, 20, 30, 40, 50}) SplitAt(s);
    ASSERT_EQ(UndoSteps(), 5);
    Command(32193);
    EXPECT_EQ(Events(), 1);
    EXPECT_EQ(Track_GetEvent(track, 0)->length, 60 * kS);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(RedoSteps(), 5);
    EXPECT_NE(QuilletText().find(L"Undo:UndoAll"), std::wstring::npos);
}

TEST_F(UndoCommands, UndoWithAnEmptyHistoryOnlyWritesItsMilestone) {
    const std::wstring before = QuilletText();
    Command(32159);
    EXPECT_EQ(Events(), 1);
    EXPECT_EQ(HvUndo_GetRunningCount(), 0);
    const std::wstring after = QuilletText();
    EXPECT_EQ(after.substr(after.size() - wcslen(L"Undo:Undo 0\r\n")), L"Undo:Undo 0\r\n");
    EXPECT_FALSE(HvApp_GetFlags() & HVAPPF_UNDORUN);
}

TEST_F(UndoCommands, ACancelledRunKeepsTheStepsItAppliedAndTheRestOfTheHistory) {
    for (int s : {10, 20, 30, 40, 50}) SplitAt(s);
    // The task's cancel bit is set before its work begins: the run stops after its first step.
    auto* task = reinterpret_cast<HvUndoTask*>(HvTask_Alloc(sizeof(HvUndoTask)));
    ASSERT_NE(task, nullptr);
    task->project = project;
    task->command = 32159;
    task->stepCount = 5;
    task->base.flags |= HVTASK_F_CANCEL;
    EXPECT_EQ(HvUndo_RunSteps(&task->base, 0), HV_E_CANCELLED);
    EXPECT_EQ(UndoSteps(), 4);
    EXPECT_EQ(RedoSteps(), 1);
    EXPECT_EQ(Events(), 5);
    HvTask_Free(&task->base);
}

TEST_F(UndoCommands, TheRunsProgressTextNamesTheStepAndItsNumber) {
    auto* task = reinterpret_cast<HvUndoTask*>(HvTask_Alloc(sizeof(HvUndoTask)));
    ASSERT_NE(task, nullptr);
    wchar_t text[64];
    task->command = 32159;
    EXPECT_EQ(HvUndo_DescribeTask(&task->base, text, 64), 0) << "before the first step: nothing";
    EXPECT_STREQ(text, L"");
    lstrcpyW(task->stepName, L"Split Event");
    task->stepNumber = 3;
    task->stepCount = 5;
    EXPECT_EQ(HvUndo_DescribeTask(&task->base, text, 64), 30);
    EXPECT_STREQ(text, L"Undoing \"Split Event\" (3 of 5)");
    task->command = 32160;
    HvUndo_DescribeTask(&task->base, text, 64);
    EXPECT_STREQ(text, L"Redoing \"Split Event\" (3 of 5)");
    EXPECT_EQ(HvUndo_DescribeTask(&task->base, text, 8), 7) << "cut to the caller's room";
    EXPECT_STREQ(text, L"Redoing");
    HvTask_Free(&task->base);
}

TEST_F(UndoCommands, TheEditMenuNamesTheNextStepsWithTheirKeysAndGreysWhatCannotRun) {
    HMENU menu = GetMenu(frame);
    OpenEditMenu();
    EXPECT_EQ(MenuText(menu, 32159), L"Can't &Undo\bCtrl+Z");
    EXPECT_EQ(MenuText(menu, 32160), L"Can't &Redo\bCtrl+Y");
    for (UINT id : {32159u, 32160u, 32193u, 32194u}) EXPECT_TRUE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    SplitAt(30);
    OpenEditMenu();
    EXPECT_EQ(MenuText(menu, 32159), L"&Undo\bCtrl+Z") << "a step without a name";
    NamedEdit(L"Shorten Event");
    OpenEditMenu();
    EXPECT_EQ(MenuText(menu, 32159), L"&Undo Shorten Event\bCtrl+Z");
    EXPECT_FALSE(GetMenuState(menu, 32159, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, 32193, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, 32194, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, 32160, MF_BYCOMMAND) & MF_GRAYED);
    Command(32159);
    EXPECT_EQ(Track_GetEvent(track, 0)->length, 30 * kS) << "the named step is undone";
    Command(32159);
    OpenEditMenu();
    EXPECT_EQ(MenuText(menu, 32160), L"&Redo\bCtrl+Y");
    Command(32160);
    OpenEditMenu();
    EXPECT_EQ(MenuText(menu, 32160), L"&Redo Shorten Event\bCtrl+Y");
    EXPECT_FALSE(GetMenuState(menu, 32160, MF_BYCOMMAND) & MF_GRAYED);
    Command(32193);
    OpenEditMenu();
    EXPECT_TRUE(GetMenuState(menu, 32159, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, 32193, MF_BYCOMMAND) & MF_GRAYED) << "Undo All goes with Undo";
    EXPECT_FALSE(GetMenuState(menu, 32194, MF_BYCOMMAND) & MF_GRAYED) << "the redo half still has steps";
    EXPECT_EQ(MenuText(menu, 32162), L"Cu&t\bCtrl+X") << "every bound item shows its keys";
}

TEST_F(UndoCommands, ClearEditHistoryAsksAndKeepsTheHistoryUnlessTheAnswerIsYes) {
    SplitAt(30);
    // Without windows the question takes its default button, No.
    Command(32194);
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_NE(QuilletText().find(L"Undo:Clear"), std::wstring::npos);
    Command(32193);
    Command(32160);
    EXPECT_EQ(UndoSteps(), 1) << "the history still works";
}

TEST_F(UndoCommands, TheToolbarButtonsFollowTheHalvesAndKeepTheirCheckedState) {
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD, 0, 0, 100, 30, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBBUTTON buttons[2] = {};
    buttons[0].idCommand = 32159;
    buttons[0].fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
    buttons[1].idCommand = 32160;
    buttons[1].fsState = 0;
    buttons[0].iBitmap = buttons[1].iBitmap = I_IMAGENONE;
    SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
    HvUndo_UpdateToolbar(bar, project);
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 32159, 0), TBSTATE_CHECKED) << "no undo step: disabled, still checked";
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 32160, 0), 0);
    SplitAt(30);
    HvUndo_UpdateToolbar(bar, project);
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 32159, 0), TBSTATE_CHECKED | TBSTATE_ENABLED);
    EXPECT_EQ(SendMessageW(bar, TB_GETSTATE, 32160, 0), 0);
    DestroyWindow(bar);
}

// Key names from the maps: each stroke once, in map order, joined with "; ", and never more than fits.
TEST(KeyNames, AreJoinedOnceEachAndCutAtAWholeName) {
    static const tHVKEYBINDING first[] = {
        {'Z', 0, FHK_CTRL, 500}, {VK_F2, 0, 0, 500}, {'K', 'T', FHK_CTRL, 500}, {0xFFFF, 0, 0, 0}};
    static const tHVKEYBINDING second[] = {{VK_F2, 0, 0, 500}, {'Q', 0, FHK_ALT, 500}, {0xFFFF, 0, 0, 0}};
    tHVLIST* a = nullptr;
    tHVLIST* b = nullptr;
    ASSERT_EQ(KeyMap_CreateFromDefaults(first, &a), S_OK);
    ASSERT_EQ(KeyMap_CreateFromDefaults(second, &b), S_OK);
    const tHVLIST* maps[] = {a, nullptr, b};
    // A map keeps its bindings sorted by key: that is the order the names come in.
    const std::wstring all = L"Ctrl+K, T; Ctrl+Z; F2; Alt+Q";
    wchar_t text[64];
    EXPECT_EQ(HvApp_GetKeyNamesForCommand(text, 64, maps, 3, 500), static_cast<int>(all.size()));
    EXPECT_EQ(text, all);
    EXPECT_EQ(HvApp_GetKeyNamesForCommand(text, 18, maps, 3, 500), static_cast<int>(all.size()));
    EXPECT_STREQ(text, L"Ctrl+K, T; Ctrl+Z") << "the third name does not fit: nothing after it either";
    EXPECT_EQ(HvApp_GetKeyNamesForCommand(text, 64, maps, 3, 501), 0);
    EXPECT_STREQ(text, L"");

    // A menu text's key part is replaced, not doubled, whether it follows U+0008 or a tab.
    for (const wchar_t* start : {L"&Undo", L"&Undo\bCtrl+Y", L"&Undo\tCtrl+Y"}) {
        wchar_t item[64];
        lstrcpyW(item, start);
        EXPECT_EQ(HvMenu_SetItemKeyText(item, 64, 500, maps, 3), 1);
        EXPECT_EQ(std::wstring(item), L"&Undo\b" + all) << start;
    }
    wchar_t unbound[64] = L"&Split\bS";
    EXPECT_EQ(HvMenu_SetItemKeyText(unbound, 64, 501, maps, 3), 0);
    EXPECT_STREQ(unbound, L"&Split");

    wchar_t tip[64] = L"Undo";
    EXPECT_EQ(HvApp_AppendKeyNamesInParens(tip, 64, 500, maps, 1), 28);
    EXPECT_STREQ(tip, L"Undo (Ctrl+K, T; Ctrl+Z; F2)");
    KeyMap_DestroyList(a, 1);
    KeyMap_DestroyList(b, 1);
}

} // namespace undocommands_test
