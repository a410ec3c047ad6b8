#include "rizu/controls/hvuibinders.h"
#include "rizu/controls/hvuidatebinder.h"
#include "rizu/hvtimeconst.h"

#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace datebinder_test {

constexpr UINT kDateId = 1001, kRichId = 1002;

class RecordingHandler : public CHvUIControlHandler {
public:
    void OnControlChanged(UINT id, int change) override { changes.emplace_back(id, change); }
    std::vector<std::pair<UINT, int>> changes;
};

int64_t FileTimeOf(WORD year, WORD month, WORD day) {
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    FILETIME ft = {};
    SystemTimeToFileTime(&st, &ft);
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// A dialog stand-in holding a date picker that may show no date and a multi-line rich edit.
class BinderDialog : public testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_DATE_CLASSES};
        InitCommonControlsEx(&icc);
        richEdit = LoadLibraryW(L"riched20.dll");
        dialog = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(dialog);
        picker = CreateWindowW(DATETIMEPICK_CLASSW, L"", WS_CHILD | DTS_SHOWNONE, 0, 0, 150, 24, dialog,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kDateId)), nullptr, nullptr);
        rich = CreateWindowW(L"RichEdit20W", L"", WS_CHILD | ES_MULTILINE, 0, 30, 250, 100, dialog,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kRichId)), nullptr, nullptr);
        ASSERT_TRUE(picker);
        ASSERT_TRUE(rich);
    }
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        if (richEdit) FreeLibrary(richEdit);
    }
    std::wstring RichText() const {
        wchar_t text[256] = {};
        GetWindowTextW(rich, text, 256);
        return text;
    }
    HMODULE richEdit = nullptr;
    HWND dialog = nullptr, picker = nullptr, rich = nullptr;
};

} // namespace datebinder_test

using datebinder_test::BinderDialog;
using datebinder_test::FileTimeOf;
using datebinder_test::kDateId;
using datebinder_test::kRichId;

TEST_F(BinderDialog, ADateShowsInThePickerAndNoneKeepsItForLater) {
    datebinder_test::RecordingHandler handler;
    auto* date = new CHvUIDateControl(kDateId);
    date->Init(HVTIME_NONE, 1);
    EXPECT_STREQ(date->m_szFormat, L"yyyy");
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_LE(std::llabs(date->GetValue() - FileTimeOf(now.wYear, now.wMonth, now.wDay)), 864000000000ll)
        << "no time means now";
    ASSERT_EQ(handler.Add(date), S_OK);
    date->SetValue(FileTimeOf(2021, 3, 14));
    handler.UpdateAll(dialog, TRUE);
    SYSTEMTIME shown = {};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)), GDT_VALID);
    EXPECT_EQ(shown.wYear, 2021);
    EXPECT_EQ(shown.wMonth, 3);
    EXPECT_EQ(shown.wDay, 14);

    date->SetNone(TRUE);
    handler.UpdateAll(dialog, FALSE);
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&shown)), GDT_NONE);
    EXPECT_EQ(date->GetValue(), FileTimeOf(2021, 3, 14)) << "the date stays for when the user checks it again";
    EXPECT_FALSE(date->ReadControl(dialog)) << "none read back is no change";
    EXPECT_TRUE(date->IsNone());
}

TEST_F(BinderDialog, DateNotificationsGiveTheirChangeCodes) {
    datebinder_test::RecordingHandler handler;
    auto* date = new CHvUIDateControl(kDateId);
    date->Init(FileTimeOf(2020, 1, 1), 0);
    ASSERT_EQ(handler.Add(date), S_OK);
    handler.UpdateAll(dialog, TRUE);
    NMHDR focus = {picker, kDateId, static_cast<UINT>(NM_SETFOCUS)};
    LRESULT result = 0;
    EXPECT_EQ(handler.HandleMessage(dialog, WM_NOTIFY, kDateId, reinterpret_cast<LPARAM>(&focus), &result), 1);
    focus.code = static_cast<UINT>(NM_KILLFOCUS);
    EXPECT_EQ(handler.HandleMessage(dialog, WM_NOTIFY, kDateId, reinterpret_cast<LPARAM>(&focus), &result), 1);
    NMDATETIMECHANGE change = {};
    change.nmhdr = {picker, kDateId, static_cast<UINT>(DTN_DATETIMECHANGE)};
    change.dwFlags = GDT_VALID;
    change.st.wYear = 2022;
    change.st.wMonth = 7;
    change.st.wDay = 9;
    handler.HandleMessage(dialog, WM_NOTIFY, kDateId, reinterpret_cast<LPARAM>(&change), &result);
    EXPECT_EQ(date->GetValue(), FileTimeOf(2022, 7, 9));
    change.dwFlags = GDT_NONE;
    handler.HandleMessage(dialog, WM_NOTIFY, kDateId, reinterpret_cast<LPARAM>(&change), &result);
    EXPECT_TRUE(date->IsNone());
    EXPECT_EQ(date->GetValue(), FileTimeOf(2022, 7, 9)) << "none keeps the date";
    focus.code = static_cast<UINT>(NM_KILLFOCUS);
    handler.HandleMessage(dialog, WM_NOTIFY, kDateId, reinterpret_cast<LPARAM>(&focus), &result);
    const std::vector<std::pair<UINT, int>> expected = {
        {kDateId, HVUIC_CHANGE_LEFT}, {kDateId, HVUIC_CHANGE_COMMITTED}, {kDateId, HVUIC_CHANGE_COMMITTED}};
    EXPECT_EQ(handler.changes, expected) << "leaving after a change is not 'left unchanged'";
}

TEST_F(BinderDialog, RichTextGoesInAsRtfAndEditsComeBackAsRtfAndText) {
    CHvUIRichEditControl refused(kRichId);
    EXPECT_EQ(refused.Init(0, TRUE, 100, TRUE), E_INVALIDARG);
    EXPECT_EQ(refused.Init(100, TRUE, 0, TRUE), E_INVALIDARG);
    EXPECT_STREQ(refused.GetRtf(), "");

    datebinder_test::RecordingHandler handler;
    auto* binder = new CHvUIRichEditControl(kRichId);
    ASSERT_EQ(binder->Init(100, TRUE, 4000, TRUE), S_OK);
    EXPECT_STREQ(binder->GetRtf(), "{\\rtf1 }");
    ASSERT_EQ(handler.Add(binder), S_OK);
    binder->SetRtf("{\\rtf1 Hello {\\b bold}}");
    handler.UpdateAll(dialog, TRUE);
    EXPECT_EQ(RichText(), L"Hello bold");
    EXPECT_EQ(std::string(binder->GetRtf()).rfind("{\\rtf", 0), 0u) << "the control's own form of the RTF";
    EXPECT_NE(std::string(binder->GetRtf()).find("bold"), std::string::npos);

    SendMessageW(rich, EM_SETSEL, -1, -1);
    SendMessageW(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L" now"));
    LRESULT result = 0;
    EXPECT_EQ(handler.HandleMessage(dialog, WM_COMMAND, MAKEWPARAM(kRichId, EN_CHANGE), reinterpret_cast<LPARAM>(rich),
                                    &result),
              1);
    EXPECT_STREQ(binder->GetText(), L"Hello bold now");
    EXPECT_NE(std::string(binder->GetRtf()).find("now"), std::string::npos);
    ASSERT_EQ(handler.changes.size(), 1u);
    EXPECT_EQ(handler.changes[0].second, HVUIC_CHANGE_EDITING);

    // An indeterminate value shows as empty RTF.
    binder->SetIndeterminate(1);
    handler.UpdateAll(dialog, FALSE);
    EXPECT_EQ(RichText(), L"");
}

TEST_F(BinderDialog, RtfLongerThanTheCapacityIsCutAndEnterPressesTheDefaultButton) {
    CHvUIRichEditControl binder(kRichId);
    ASSERT_EQ(binder.Init(10, FALSE, 12, FALSE), S_OK);
    binder.SetRtf("{\\rtf1 a long text}");
    EXPECT_STREQ(binder.GetRtf(), "{\\rtf1 a lo");
    MSGFILTER filter = {};
    filter.nmhdr = {rich, kRichId, static_cast<UINT>(EN_MSGFILTER)};
    filter.msg = WM_KEYDOWN;
    filter.wParam = VK_RETURN;
    LRESULT result = 0;
    int change = -1;
    EXPECT_EQ(binder.HandleMessage(dialog, WM_NOTIFY, kRichId, reinterpret_cast<LPARAM>(&filter), &result, &change), 1);
    EXPECT_EQ(change, 0);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageW(&msg, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), IDOK);
    filter.wParam = 'A';
    binder.HandleMessage(dialog, WM_NOTIFY, kRichId, reinterpret_cast<LPARAM>(&filter), &result, &change);
    EXPECT_FALSE(PeekMessageW(&msg, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "other keys stay in the box";
}
