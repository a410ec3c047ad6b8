// Options > Customize Keyboard opens the keyboard dialog, whose command tree is the framework's property grid:
// a scrolling window driven by the framework's mouse handler.
#include "crale_runner.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace crale_keys_test {

constexpr UINT kCustomizeKeyboard = 33116;
constexpr wchar_t kGridClass[] = L"HvKrn_PropertyCtl_Class";

struct Found {
    DWORD process;
    HWND dialog;
    HWND grid;
};

BOOL CALLBACK FindGridChild(HWND child, LPARAM context) {
    auto* found = reinterpret_cast<Found*>(context);
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (lstrcmpW(name, kGridClass) != 0 || !IsWindowVisible(child)) return TRUE;
    found->grid = child;
    return FALSE;
}

BOOL CALLBACK FindDialogWithGrid(HWND top, LPARAM context) {
    auto* found = reinterpret_cast<Found*>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(top, &pid);
    if (pid != found->process || !IsWindowVisible(top)) return TRUE;
    EnumChildWindows(top, FindGridChild, context);
    if (!found->grid) return TRUE;
    found->dialog = top;
    return FALSE;
}

TEST(CraleKeys, CustomizeKeyboardShowsTheCommandTreeInThePropertyGrid) {
    Found found = {};
    RECT gridRect = {};
    bool closed = false;
    cralerun::RunCrale(L"/NOLOGO", true, [&](HWND frame, DWORD process) {
        found.process = process;
        PostMessageW(frame, WM_COMMAND, kCustomizeKeyboard, 0);
        for (int i = 0; i < 400 && !found.grid; ++i) {
            cralerun::PumpFor(25);
            EnumWindows(FindDialogWithGrid, reinterpret_cast<LPARAM>(&found));
        }
        if (!found.grid) return;
        GetClientRect(found.grid, &gridRect);
        PostMessageW(found.dialog, WM_COMMAND, IDCANCEL, 0);
        for (int i = 0; i < 400 && IsWindow(found.dialog); ++i) cralerun::PumpFor(25);
        closed = !IsWindow(found.dialog);
    });
    ASSERT_TRUE(found.grid) << "the keyboard dialog shows its command tree";
    EXPECT_GT(gridRect.right - gridRect.left, 50);
    EXPECT_GT(gridRect.bottom - gridRect.top, 50);
    EXPECT_TRUE(closed) << "Cancel closes the dialog";
}

} // namespace crale_keys_test
