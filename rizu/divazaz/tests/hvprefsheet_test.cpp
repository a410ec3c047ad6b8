#include "rizu/divazaz/hvprefsheet.h"

#include "rizu/hvfwprefs.h"

#include "testapp.h"

#include <cratest/timer_steps.h>
#include <cratest/window_capture.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace hvprefsheet_test {

// The framework's set, counting its change notifications.
class CountingPrefs : public CHvFRMWRKPrefs {
public:
    int NotifyChanged(const void* newValues, const void* oldValues) override {
        ++notified;
        lastOld = *static_cast<const HVFWPREFS*>(oldValues);
        return CHvFRMWRKPrefs::NotifyChanged(newValues, oldValues);
    }
    int notified = 0;
    HVFWPREFS lastOld = {};
};

class PrefsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = divtest::StartApp();
        ASSERT_EQ(first.RegisterTable(), S_OK);
        ASSERT_EQ(second.RegisterTable(), S_OK);
    }
    HVFWPREFS& Values(CHvPrefs& p) { return *static_cast<HVFWPREFS*>(p.GetValues()); }

    divtest::AppPtr app;
    CountingPrefs first;
    CountingPrefs second;
    CHvPrefs* sets[2] = {&first, &second};
};

TEST_F(PrefsSheetTest, WithoutPagesAndWithoutCtrlShiftNothingIsShown) {
    ASSERT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_EQ(HvPrefs_ShowSheet(sets, 2, nullptr, 0, 0, nullptr), HVPREFS_S_NOTHING);
    CHvPrefsPropertySheet none(nullptr, 0);
    EXPECT_EQ(none.RefreshWorkingCopy(), HVPREFS_E_NOSETS);
    EXPECT_EQ(none.Init(), HVPREFS_E_NOSETS);
}

TEST_F(PrefsSheetTest, TheCopiesHoldEverySetInOrderAndApplyChangesOnlyWhatDiffers) {
    Values(first).dwSplashDelay = 1234;
    CHvPrefsPropertySheet sheet(sets, 2);
    ASSERT_EQ(sheet.Init(), S_OK);
    EXPECT_EQ(sheet.GetWorkingSize(), 2 * 572);
    EXPECT_EQ(static_cast<uint8_t*>(sheet.GetWorkingValues(1)) - static_cast<uint8_t*>(sheet.GetWorkingValues(0)), 572);
    auto* working0 = static_cast<HVFWPREFS*>(sheet.GetWorkingValues(0));
    auto* working1 = static_cast<HVFWPREFS*>(sheet.GetWorkingValues(1));
    auto* defaults0 = static_cast<HVFWPREFS*>(sheet.GetDefaultValues(0));
    EXPECT_EQ(working0->dwSplashDelay, 1234);
    EXPECT_NE(defaults0->dwSplashDelay, 1234) << "the defaults copy holds the defaults";
    EXPECT_EQ(sheet.GetWorkingValues(2), nullptr);

    // A change in the second set only: the first is not told.
    lstrcpyW(working1->szCurrentSkyn, L"Dark");
    EXPECT_EQ(sheet.Apply(nullptr), S_OK);
    EXPECT_EQ(first.notified, 0);
    EXPECT_EQ(second.notified, 1);
    EXPECT_STREQ(Values(second).szCurrentSkyn, L"Dark");
    EXPECT_STREQ(second.lastOld.szCurrentSkyn, L"") << "the notification carries the old values";
    // A restart-only preference is applied at once too (the notice is a message box over the owner).
    working0 = static_cast<HVFWPREFS*>(sheet.GetWorkingValues(0));
    working0->fEnableXPThemes = !working0->fEnableXPThemes;
    const int themes = working0->fEnableXPThemes;
    EXPECT_EQ(sheet.Apply(nullptr), S_OK);
    EXPECT_EQ(first.notified, 1);
    EXPECT_EQ(Values(first).fEnableXPThemes, themes);
    // Nothing changed: nobody is told.
    EXPECT_EQ(sheet.Apply(nullptr), S_OK);
    EXPECT_EQ(first.notified + second.notified, 2);
}

TEST_F(PrefsSheetTest, ColourCellsReadAndWriteHexadecimalText) {
    struct Case {
        const wchar_t* text;
        float c0, c1, c2, c3;
    } cases[] = {
        {L"0xFF0000", 0, 0, 1, 1},
        {L"0xFF000080", 0, 0, 1, 128 / 255.0f},
        {L"00FF00", 0, 1, 0, 1},
        {L"", 0, 0, 0, 1},
        {L"0xFFF", 0.5f, 0.5f, 0.5f, 0.5f}, // fewer than 6 digits: unchanged
    };
    for (const Case& c : cases) {
        float v[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(HvPrefs_ColorText(HVFIELD_OP_TEXTTOVALUE, v, sizeof v, const_cast<wchar_t*>(c.text), 0, nullptr), 1);
        EXPECT_FLOAT_EQ(v[0], c.c0) << testing::PrintToString(std::wstring(c.text));
        EXPECT_FLOAT_EQ(v[1], c.c1) << testing::PrintToString(std::wstring(c.text));
        EXPECT_FLOAT_EQ(v[2], c.c2) << testing::PrintToString(std::wstring(c.text));
        EXPECT_FLOAT_EQ(v[3], c.c3) << testing::PrintToString(std::wstring(c.text));
    }
    float v[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    wchar_t text[32];
    EXPECT_EQ(HvPrefs_ColorText(HVFIELD_OP_VALUETOTEXT, v, sizeof v, text, 32, nullptr), 1);
    EXPECT_STREQ(text, L"0xff7f00ff");
    EXPECT_EQ(HvPrefs_ColorText(99, v, sizeof v, text, 32, nullptr), 0);
}


// The sheet's steps; a stuck script cancels the sheet it found.
struct Script : cratest::TimerSteps {
    explicit Script(std::vector<std::function<bool()>> steps)
        : TimerSteps(std::move(steps), [this] {
              if (sheet) PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
          }) {}
    HWND sheet = nullptr;
};

// The internal page of the shown sheet, once its grid is there.
CHvInternalPrefsPP* g_page = nullptr;

CHvPropertyPage* CreateWatchedPage(void* argument) {
    CHvPropertyPage* page = HvPrefs_CreateInternalPage(argument);
    g_page = static_cast<CHvInternalPrefsPP*>(page);
    return page;
}

HWND Grid() {
    return g_page && g_page->m_hWnd ? g_page->GetGrid() : nullptr;
}

int GridRows() {
    int count = -1;
    SendMessageW(Grid(), HVSPREAD_GETTABLE, reinterpret_cast<WPARAM>(&count), 0);
    return count;
}

// Edits a row's value in place as a user does: open the cell, type, press Enter. Whether the cell opened.
bool EditRow(int row, const wchar_t* text) {
    HWND list = FindWindowExW(Grid(), nullptr, WC_LISTVIEWW, nullptr);
    HWND edit = FindWindowExW(Grid(), nullptr, L"EDIT", nullptr);
    if (row < 0 || !list || !edit) return false;
    SendMessageW(Grid(), HVSPREAD_SETSEL, static_cast<WPARAM>(row), 0);
    if (SendMessageW(Grid(), HVSPREAD_GETSEL, 0, 0) != row) return false;
    NMHDR activate = {list, 1, NM_DBLCLK};
    SendMessageW(Grid(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&activate));
    if (!IsWindowVisible(edit)) return false;
    SetWindowTextW(edit, text);
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    return !IsWindowVisible(edit);
}

int RowOf(const wchar_t* name, int set) {
    const int rows = GridRows();
    const auto* items = reinterpret_cast<const HVFIELDITEM*>(SendMessageW(Grid(), HVSPREAD_GETTABLE, 0, 0));
    int seen = 0;
    for (int i = 0; i < rows; ++i)
        if (lstrcmpW(items[i].pszName, name) == 0 && seen++ == set) return i;
    return -1;
}

HRESULT ShowInternal(CHvPrefsPropertySheet& sheet, Script& script) {
    const HVPROPPAGEENTRY page = {IDD_HVPREFS_INTERNAL, CreateWatchedPage, nullptr};
    (void)script;
    return sheet.CreatePagesAndShow(nullptr, L"Preferences", &page, 1, PSH_NOAPPLYNOW, 0);
}

TEST_F(PrefsSheetTest, TheInternalPageListsEveryPreferenceFiltersAndAppliesOrDropsEdits) {
    g_page = nullptr;
    Values(first).dwSplashDelay = 100;
    int allRows = 0, filtered = 0, restored = 0, selectedAfter = -1;
    bool edited = false;
    cratest::Capture shot;
    Script* self = nullptr;
    Script cancel({
        [&] {
            if (!Grid()) return false;
            self->sheet = GetParent(g_page->m_hWnd);
            return true;
        },
        [&] {
            UpdateWindow(self->sheet);
            shot = cratest::CaptureClient(g_page->m_hWnd);
            cratest::SavePng(shot, cratest::ArtifactFolder() + L"\\prefs_internal_page.png");
            allRows = GridRows();
            SendMessageW(Grid(), HVSPREAD_SETSEL, 2, 0);
            SetDlgItemTextW(g_page->m_hWnd, IDC_HVPREFS_FILTER, L"SPLASH");
            filtered = GridRows();
            SetDlgItemTextW(g_page->m_hWnd, IDC_HVPREFS_FILTER, L"");
            restored = GridRows();
            selectedAfter = static_cast<int>(SendMessageW(Grid(), HVSPREAD_GETSEL, 0, 0));
            edited = EditRow(RowOf(L"dwSplashDelay", 0), L"2500");
            return true;
        },
        [&] {
            PropSheet_PressButton(self->sheet, PSBTN_CANCEL);
            return true;
        },
    });
    self = &cancel;
    {
        CHvPrefsPropertySheet sheet(sets, 2);
        ASSERT_EQ(sheet.Init(), S_OK);
        EXPECT_EQ(ShowInternal(sheet, cancel), S_OK);
    }
    EXPECT_TRUE(cancel.Finished());
    EXPECT_EQ(allRows, 2 * HVFWPREFS_COUNT);
    EXPECT_EQ(filtered, 4) << "fShowSplash and dwSplashDelay of both sets";
    EXPECT_EQ(restored, 2 * HVFWPREFS_COUNT);
    EXPECT_EQ(selectedAfter, 2) << "clearing the filter restores the selection";
    EXPECT_TRUE(edited);
    EXPECT_EQ(Values(first).dwSplashDelay, 100) << "cancel drops the edit";
    EXPECT_EQ(first.notified, 0);
    size_t dark = 0;
    for (uint32_t p : shot.pixels)
        if ((p & 0xFFFFFF) < 0x505050) ++dark;
    EXPECT_GT(dark, 200u) << "the grid's names and values are drawn";

    // The same edit with OK reaches the set; a text that is no number leaves the value.
    g_page = nullptr;
    bool opened[3] = {};
    Script ok({
        [&] {
            if (!Grid()) return false;
            self->sheet = GetParent(g_page->m_hWnd);
            return true;
        },
        [&] {
            opened[0] = EditRow(RowOf(L"dwSplashDelay", 0), L"2500");
            opened[1] = EditRow(RowOf(L"szCurrentSkyn", 1), L"Blue");
            opened[2] = EditRow(RowOf(L"flUIBlendLevel", 1), L"not a number");
            return true;
        },
        [&] {
            PropSheet_PressButton(self->sheet, PSBTN_OK);
            return true;
        },
    });
    self = &ok;
    {
        CHvPrefsPropertySheet sheet(sets, 2);
        ASSERT_EQ(sheet.Init(), S_OK);
        EXPECT_EQ(ShowInternal(sheet, ok), S_OK);
    }
    EXPECT_TRUE(ok.Finished());
    EXPECT_TRUE(opened[0] && opened[1] && opened[2]);
    EXPECT_EQ(Values(first).dwSplashDelay, 2500);
    EXPECT_DOUBLE_EQ(Values(second).flUIBlendLevel, 0.2);
    EXPECT_STREQ(Values(second).szCurrentSkyn, L"Blue");
    EXPECT_EQ(first.notified, 1);
    EXPECT_EQ(second.notified, 1);
}

} // namespace hvprefsheet_test
