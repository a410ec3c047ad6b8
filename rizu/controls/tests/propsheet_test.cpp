#include "rizu/controls/hvuibinders.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvpropsheet.h"

#include <cratest/timer_steps.h>
#include <cratest/window_capture.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace propsheet_test {

// What the dialog edits.
struct ClipSettings {
    double gain = 2.5;
    wchar_t name[32] = L"Take 1";
    BOOL loop = FALSE;
    int mode = 1;
};

constexpr UINT kGain = 1001, kName = 1002, kLoop = 1003, kMode = 1004;

// A page that keeps its values in binders and stores them into the settings when the sheet applies.
class ClipPage : public CHvPropertyPage {
public:
    explicit ClipPage(ClipSettings* s) : settings(s) {
        auto* gain = new CHvUINumberEditControl(kGain);
        gain->Init(0, 10, 1, 0.01, 8, L"WholeNumber", FALSE, TRUE);
        gain->SetValue(s->gain);
        auto* name = new CHvUIStringEditControl(kName);
        name->SetCapacity(32, FALSE, TRUE);
        name->SetText(s->name);
        auto* loop = new CHvUICheckBoxControl(kLoop);
        loop->SetChecked(s->loop);
        auto* mode = new CHvUIComboControl(kMode);
        mode->SetItemList(L"Off\nNormal\nStretch");
        mode->SetSelection(s->mode);
        for (CHvUIControl* b : std::initializer_list<CHvUIControl*>{mode, loop, name, gain}) binders.Add(b);
    }
    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (binders.HandleMessage(hwnd, message, wParam, lParam, &result)) return 1;
        if (message == WM_INITDIALOG) {
            binders.UpdateAll(hwnd, TRUE);
            return 1;
        }
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY) {
            ++applies;
            settings->gain = static_cast<CHvUINumberEditControl*>(binders.Find(kGain))->GetValue();
            static_cast<CHvUIStringEditControl*>(binders.Find(kName))->GetText(settings->name, 32);
            settings->loop = static_cast<CHvUICheckBoxControl*>(binders.Find(kLoop))->IsChecked();
            settings->mode = static_cast<CHvUIComboControl*>(binders.Find(kMode))->GetSelection();
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, PSNRET_NOERROR);
            return 1;
        }
        return 0;
    }
    struct Binders : CHvUIControlHandler {
        std::vector<std::pair<UINT, int>> changes;
        void OnControlChanged(UINT id, int change) override { changes.push_back({id, change}); }
    } binders;
    ClipSettings* settings;
    int applies = 0;
    static ClipPage* last;
};
ClipPage* ClipPage::last = nullptr;

CHvPropertyPage* MakeClipPage(void* argument) {
    ClipPage::last = new ClipPage(static_cast<ClipSettings*>(argument));
    return ClipPage::last;
}

CHvPropertyPage* MakeEmptyPage(void*) {
    return new CHvPropertyPage;
}


HWND SheetWindow();

// The sheet's steps; a sheet that never reaches a step is cancelled.
struct Script : cratest::TimerSteps {
    explicit Script(std::vector<std::function<bool()>> steps)
        : TimerSteps(std::move(steps), [] {
              if (HWND sheet = SheetWindow()) PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
          }) {}
};

HWND PageWindow() {
    return ClipPage::last ? ClipPage::last->m_hWnd : nullptr;
}
HWND SheetWindow() {
    return PageWindow() ? GetParent(PageWindow()) : nullptr;
}
std::wstring TextOf(UINT id) {
    wchar_t text[128] = {};
    GetDlgItemTextW(PageWindow(), static_cast<int>(id), text, 128);
    return text;
}

const HVPROPPAGEENTRY kPages[] = {{200, MakeClipPage, nullptr}, {201, MakeEmptyPage, nullptr}};

HRESULT ShowClipSheet(ClipSettings* settings) {
    HVPROPPAGEENTRY pages[2] = {kPages[0], kPages[1]};
    pages[0].pArgument = settings;
    CHvPropertySheet sheet;
    return sheet.CreatePagesAndShowById(nullptr, L"Clip Properties", pages, 2, PSH_NOAPPLYNOW, 0);
}

// Types into an edit and leaves it, as a user does.
bool TypeAndLeave(UINT id, const wchar_t* text, UINT next) {
    HWND edit = GetDlgItem(PageWindow(), static_cast<int>(id));
    SetFocus(edit);
    SetWindowTextW(edit, text);
    SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
    SetFocus(GetDlgItem(PageWindow(), static_cast<int>(next)));
    return true;
}

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = new CHvApp;
        auto* info = new CHvAppInfo;
        lstrcpyW(info->szProductName, L"Name");
        info->dwFeatures = HVEXEC_F_DEFAULT;
        info->strShortName = L"Name";
        ASSERT_EQ(app->Init(GetModuleHandleW(nullptr), nullptr, info), S_OK);
        appInfo = info;
        ClipPage::last = nullptr;
    }
    void TearDown() override {
        app->Term();
        delete app;
        delete appInfo;
    }
    CHvApp* app = nullptr;
    CHvExecInfo* appInfo = nullptr;
};

TEST_F(PropertySheetTest, ASheetDrawsItsPageAndOkKeepsTheValuesTheBindersRead) {
    ClipSettings settings;
    cratest::Capture shot;
    std::wstring shownGain, shownName;
    LRESULT shownMode = -2;
    Script script({
        [] { return PageWindow() && IsWindowVisible(SheetWindow()); },
        [&] {
            UpdateWindow(SheetWindow());
            shownGain = TextOf(kGain);
            shownName = TextOf(kName);
            shownMode = SendDlgItemMessageW(PageWindow(), kMode, CB_GETCURSEL, 0, 0);
            shot = cratest::CaptureClient(PageWindow());
            cratest::SavePng(shot, cratest::ArtifactFolder() + L"\\propsheet_page.png");
            return true;
        },
        [] { return TypeAndLeave(kGain, L"7.25", kName); },
        [] { return TypeAndLeave(kName, L"Second take", kGain); },
        [] {
            SendDlgItemMessageW(PageWindow(), kLoop, BM_CLICK, 0, 0);
            SendDlgItemMessageW(PageWindow(), kMode, CB_SETCURSEL, 2, 0);
            SendMessageW(PageWindow(), WM_COMMAND, MAKEWPARAM(kMode, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(PageWindow(), kMode)));
            return true;
        },
        [] {
            PropSheet_PressButton(SheetWindow(), PSBTN_OK);
            return true;
        },
    });
    EXPECT_EQ(ShowClipSheet(&settings), S_OK);
    EXPECT_TRUE(script.Finished());
    // What the page showed: the values through the binders ("WholeNumber" shows 2.5 with one decimal).
    EXPECT_EQ(shownGain, L"2.5");
    EXPECT_EQ(shownName, L"Take 1");
    EXPECT_EQ(shownMode, 1);
    // The page was drawn: its edits are white fields holding dark text, on the dialog's face.
    ASSERT_GT(shot.width, 100);
    size_t dark = 0, white = 0;
    for (uint32_t p : shot.pixels) {
        const uint32_t rgb = p & 0xFFFFFF;
        if (((rgb >> 16) & 0xFF) < 80 && ((rgb >> 8) & 0xFF) < 80 && (rgb & 0xFF) < 80) ++dark;
        if (rgb == 0xFFFFFF) ++white;
    }
    EXPECT_GT(dark, 100u) << "labels and values are drawn";
    EXPECT_GT(white, 1000u) << "the edit fields are drawn";
    // OK applied what the binders read.
    EXPECT_DOUBLE_EQ(settings.gain, 7.25);
    EXPECT_STREQ(settings.name, L"Second take");
    EXPECT_TRUE(settings.loop);
    EXPECT_EQ(settings.mode, 2);
}

TEST_F(PropertySheetTest, CancelLeavesTheValuesAndAReopenedSheetShowsWhatWasKept) {
    ClipSettings settings;
    settings.gain = 3;
    std::vector<std::pair<UINT, int>> changes;
    Script cancel({
        [] { return PageWindow() && IsWindowVisible(SheetWindow()); },
        [] { return TypeAndLeave(kGain, L"9", kName); },
        [&] {
            changes = ClipPage::last->binders.changes;
            PropSheet_PressButton(SheetWindow(), PSBTN_CANCEL);
            return true;
        },
    });
    EXPECT_EQ(ShowClipSheet(&settings), S_OK);
    EXPECT_TRUE(cancel.Finished());
    EXPECT_EQ(changes, (std::vector<std::pair<UINT, int>>{{kGain, HVUIC_CHANGE_COMMITTED}}));
    EXPECT_EQ(settings.gain, 3) << "cancel keeps the old value";

    std::wstring shown;
    Script reopen({
        [] { return PageWindow() && IsWindowVisible(SheetWindow()); },
        [&] {
            shown = TextOf(kGain);
            PropSheet_PressButton(SheetWindow(), PSBTN_OK);
            return true;
        },
    });
    EXPECT_EQ(ShowClipSheet(&settings), S_OK);
    EXPECT_EQ(shown, L"3") << "whole values show without decimals";
}

TEST_F(PropertySheetTest, PagesAreFoundByIdAndAFailingCreatorStopsTheFilling) {
    ClipSettings settings;
    CHvPropertySheet sheet;
    HVPROPPAGEENTRY pages[2] = {{200, MakeClipPage, &settings}, {201, MakeEmptyPage, nullptr}};
    EXPECT_EQ(sheet.AddPages(pages, 2), S_OK);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.FindPageIndex(201), 1);
    EXPECT_EQ(sheet.FindPageIndex(999), -1);
    int index = 7;
    EXPECT_EQ(sheet.FindPage(999, &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(sheet.FindPage(200, nullptr)->m_pSheet, &sheet);
    HVPROPPAGEENTRY failing[1] = {{202, [](void*) -> CHvPropertyPage* { return nullptr; }, nullptr}};
    EXPECT_EQ(sheet.AddPages(failing, 1), E_OUTOFMEMORY);
    EXPECT_EQ(sheet.GetPageCount(), 2) << "pages made before the failure stay";
    HVTUTOR_UI_LOCATION record = {};
    record.nKind = 9;
    EXPECT_EQ(sheet.GetTabItemInfo(2, &record), E_UNEXPECTED) << "no sheet window yet";
    EXPECT_EQ(record.nKind, 9);
    EXPECT_EQ(CHvPropertySheet::GetPageUIInfo(nullptr, 200, &record), S_OK);
    EXPECT_EQ(record.nKind, 2);
    EXPECT_EQ(CHvPropertySheet::GetDialogButtonRect(nullptr, 3, &record.rect), E_INVALIDARG);
}

TEST_F(PropertySheetTest, TheTabOfAPageIsFoundForTutorialsWithinThePageCount) {
    ClipSettings settings;
    HRESULT atCount = S_OK, second = E_PENDING;
    HVTUTOR_UI_LOCATION record = {};
    HVTUTOR_UI_LOCATION untouched = {};
    Script script({
        [] { return PageWindow() && IsWindowVisible(SheetWindow()); },
        [&] {
            CHvPropertySheet* sheet = CHvPropertySheet::FromHandle(SheetWindow());
            untouched.nKind = 42;
            atCount = sheet->GetTabItemInfo(2, &untouched);
            second = CHvPropertySheet::GetPageUIInfo(SheetWindow(), 201, &record);
            PropSheet_PressButton(SheetWindow(), PSBTN_CANCEL);
            return true;
        },
    });
    EXPECT_EQ(ShowClipSheet(&settings), S_OK);
    EXPECT_EQ(atCount, E_INVALIDARG);
    EXPECT_EQ(untouched.nKind, 42) << "the record is left as it was";
    EXPECT_EQ(second, S_OK);
    EXPECT_EQ(record.nKind, 1);
    EXPECT_EQ(record.nValue2, 2);
    EXPECT_GT(record.rect.right, record.rect.left);
}

TEST(NumberBinder, WholeNumbersShowWithoutDecimals) {
    CHvUINumberEditControl n(1);
    n.Init(0, 100, 0, 0.01, 10, L"WholeNumber", FALSE, FALSE);
    EXPECT_STREQ(n.Format(2.5).GetString(), L"2.5");
    EXPECT_STREQ(n.Format(3).GetString(), L"3");
    EXPECT_STREQ(n.Format(1.25).GetString(), L"1.25");
}

TEST(BinderHandler, MessagesReachTheBinderOfTheirIdInIdOrder) {
    struct Probe : CHvUIControl {
        explicit Probe(UINT id, std::vector<UINT>* asked) : CHvUIControl(id), asked(asked) {}
        int HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result, int* change) override {
            *change = 0;
            asked->push_back(m_nId);
            if (message != WM_COMMAND || LOWORD(wParam) != m_nId) return 0;
            *change = HVUIC_CHANGE_COMMITTED;
            *result = 77;
            return 1;
        }
        std::vector<UINT>* asked;
    };
    std::vector<UINT> asked;
    struct Handler : CHvUIControlHandler {
        std::vector<std::pair<UINT, int>> changes;
        void OnControlChanged(UINT id, int change) override { changes.push_back({id, change}); }
    } handler;
    for (UINT id : {1003u, 1001u, 1002u}) ASSERT_EQ(handler.Add(new Probe(id, &asked)), S_OK);
    EXPECT_EQ(handler.Add(nullptr), E_OUTOFMEMORY);
    LRESULT result = 0;
    EXPECT_EQ(handler.HandleMessage(nullptr, WM_COMMAND, MAKEWPARAM(1002, 0), 0, &result), 1);
    EXPECT_EQ(asked, (std::vector<UINT>{1001, 1002}));
    EXPECT_EQ(result, 77);
    EXPECT_EQ(handler.changes, (std::vector<std::pair<UINT, int>>{{1002, HVUIC_CHANGE_COMMITTED}}));
    EXPECT_EQ(handler.HandleMessage(nullptr, WM_PAINT, 0, 0, &result), 0) << "only notifications and scrolls";
    EXPECT_EQ(handler.HandleMessage(nullptr, WM_COMMAND, MAKEWPARAM(999, 0), 0, &result), 0);
}

} // namespace propsheet_test
