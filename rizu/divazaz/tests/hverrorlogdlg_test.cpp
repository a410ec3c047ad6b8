#include "rizu/divazaz/hverrorlogdlg.h"

#include "rizu/divazaz/hvskynfw.h"
#include "rizu/hverrorlog.h"
#include "rizu/hvfwprefs.h"

#include "realinput.h"
#include "testapp.h"

#include <cratest/timer_steps.h>
#include <cratest/window_capture.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hverrorlogdlg_test {

struct Row {
    std::wstring text;
    int icon;
    bool operator==(const Row& o) const { return text == o.text && icon == o.icon; }
};

std::vector<Row> Rows(HWND list) {
    std::vector<Row> rows;
    const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        rows.push_back({text, item.iImage});
    }
    return rows;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = divtest::StartApp();
        log.Create();
    }
    void TearDown() override { log.Destroy(); }
    divtest::AppPtr app;
    CHvErrorLog log;
};

TEST_F(LogTest, TheControlListsEntriesGroupedByKindOrTheNothingLine) {
    CHvLogCtl ctl(HVLOGCTL_FILTER | HVLOGCTL_HELP | HVLOGCTL_COPY | HVLOGCTL_CLEAR, 7);
    ASSERT_EQ(ctl.Create(realinput::Host(), nullptr, 0), S_OK);
    ASSERT_EQ(ctl.SetLog(&log), S_OK);
    EXPECT_EQ(ctl.SetLog(&log), static_cast<HRESULT>(0x0004E001)) << "the same log again";
    EXPECT_EQ(ctl.Refresh(HVLOGCTL_REFRESH_LIST), S_OK);
    EXPECT_EQ(Rows(ctl.GetList()), (std::vector<Row>{{L"There is nothing to show.", 2}}));
    EXPECT_FALSE(SendMessageW(ctl.GetToolbar(), TB_ISBUTTONENABLED, HVCMD_LOG_COPY, 0)) << "nothing to copy";
    log.AddText(4, L"note");
    log.AddText(1, L"first error");
    log.AddText(2, L"warning");
    log.AddText(1, L"second error");
    EXPECT_EQ(ctl.Refresh(HVLOGCTL_REFRESH_LIST | HVLOGCTL_REFRESH_GROUP), S_OK);
    EXPECT_EQ(Rows(ctl.GetList()), (std::vector<Row>{{L"first error", 0}, {L"second error", 0}, {L"warning", 1}, {L"note", 2}}));
    EXPECT_TRUE(SendMessageW(ctl.GetToolbar(), TB_ISBUTTONENABLED, HVCMD_LOG_COPY, 0));
    EXPECT_EQ(ctl.Refresh(HVLOGCTL_REFRESH_LIST), S_OK);
    EXPECT_EQ(Rows(ctl.GetList()).front().text, L"note") << "ungrouped: log order";
    // The filter: errors only.
    SendDlgItemMessageW(ctl.m_hWnd, IDC_HVLOGCTL_FILTER, CB_SETCURSEL, 2, 0);
    SendMessageW(ctl.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_HVLOGCTL_FILTER, CBN_SELCHANGE), 0);
    EXPECT_EQ(Rows(ctl.GetList()).size(), 2u);
    // Clearing removes the items and the entries, without a refill.
    SendMessageW(ctl.m_hWnd, WM_COMMAND, HVCMD_LOG_CLEAR, 0);
    EXPECT_EQ(SendMessageW(ctl.GetList(), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(log.Count(0xFFFFFFFFu), 0);
    DestroyWindow(ctl.m_hWnd);
}


using Steps = cratest::TimerSteps;

TEST_F(LogTest, WithErrorsOnlyCancelClosesTheConfirmDialogAndOkEndsAsCancel) {
    log.AddText(1, L"The file is damaged.");
    log.AddText(2, L"A font is missing.");
    HvErrorLogConfig config;
    InitLogConfigConfirm(&config);
    CHvErrorLogDlg dialog(&log, config);
    bool okEnabled = true;
    std::wstring caption, message;
    size_t rows = 0;
    cratest::Capture shot;
    Steps steps({
        [&] { return dialog.m_hWnd && IsWindowVisible(dialog.m_hWnd) && dialog.GetLogControl(); },
        [&] {
            okEnabled = IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDOK));
            wchar_t text[256];
            GetWindowTextW(dialog.m_hWnd, text, 256);
            caption = text;
            GetDlgItemTextW(dialog.m_hWnd, IDC_HVERRORLOG_MESSAGE, text, 256);
            message = text;
            rows = Rows(dialog.GetLogControl()->GetList()).size();
            UpdateWindow(dialog.m_hWnd);
            shot = cratest::CaptureClient(dialog.m_hWnd);
            cratest::SavePng(shot, cratest::ArtifactFolder() + L"\\errorlog_dialog.png");
            // Enter (the default button's command) while the log holds errors.
            SendMessageW(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
            return true;
        },
    });
    EXPECT_EQ(dialog.DoModal(realinput::Host(), nullptr), IDCANCEL);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(caption, L"Confirm");
    EXPECT_EQ(message, L"The following problems were found. Correct them before you go on.");
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(dialog.GetLogControl(), nullptr) << "the log control goes with the dialog";
}

TEST_F(LogTest, TheSkinLoadingProblemsAreShownWhenThePreferenceAsks) {
    ASSERT_TRUE(app->GetFrameworkPrefs());
    ASSERT_TRUE(app->GetSkinManager());
    HVFWPREFS* prefs = app->GetFrameworkPrefs()->GetPrefs();
    HWND main = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, realinput::Host(), nullptr,
                                nullptr, nullptr);
    app->SetMainWndHandle(main);
    std::wstring caption, okText;
    bool cancelShown = true;
    Steps steps({
        [&] {
            HWND dlg = FindWindowW(L"#32770", L"Skin Loading");
            if (!dlg) return false;
            wchar_t text[64];
            GetDlgItemTextW(dlg, IDOK, text, 64);
            okText = text;
            caption = L"Skin Loading";
            cancelShown = IsWindowVisible(GetDlgItem(dlg, IDCANCEL));
            SendMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
    });
    prefs->fShowSkynLoadErrors = 1;
    EXPECT_TRUE(FAILED(app->GetSkinManager()->LoadSkin(L"No Such Skin", nullptr)));
    EXPECT_EQ(caption, L"Skin Loading");
    EXPECT_EQ(okText, L"Continue");
    EXPECT_FALSE(cancelShown);
    // Without the preference, nothing is shown.
    prefs->fShowSkynLoadErrors = 0;
    caption.clear();
    EXPECT_TRUE(FAILED(app->GetSkinManager()->LoadSkin(L"No Such Skin", nullptr)));
    EXPECT_TRUE(caption.empty());
    app->SetMainWndHandle(nullptr);
    DestroyWindow(main);
}

} // namespace hverrorlogdlg_test
