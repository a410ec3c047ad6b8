#include "rizu/divazaz/hvtooltiphandler.h"

#include "realinput.h"
#include "testapp.h"

#include <gtest/gtest.h>

namespace hvtooltiphandler_test {

class Answering : public CHvToolTipHandler {
public:
    HRESULT GetToolText(UINT_PTR id, CHvString& text, int* maxWidth) override {
        text.Format(-1, L"Tool %d", static_cast<int>(id));
        *maxWidth = 200;
        return S_OK;
    }
};

TEST(ToolTipHandler, ToolsAreAddedCheckedListedAndAnsweredOnRequest) {
    auto app = divtest::StartApp();
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, realinput::Host(), nullptr,
                                 nullptr, nullptr);
    Answering h;
    ASSERT_EQ(h.Create(owner, 0), S_OK);
    EXPECT_EQ(h.AddToolRect({0, 0, 0, 10}, 1, L"x"), E_INVALIDARG) << "an empty rectangle";
    EXPECT_EQ(h.AddToolRect({0, 0, 200, 50}, 1, L"x"), E_FAIL) << "as wide as the owner";
    EXPECT_EQ(h.AddToolRect({10, 10, 50, 40}, 7, L"Seven"), S_OK);
    EXPECT_EQ(h.AddToolRectCallback({0, 0, 500, 500}, 8), S_OK) << "shrunk to the owner's client area";
    EXPECT_EQ(h.AddTrackingTool(9, TRUE), S_OK);
    EXPECT_TRUE(h.HasTool(7));
    EXPECT_FALSE(h.HasTool(70));
    CHvListEx<UINT_PTR> ids;
    EXPECT_EQ(h.GetToolIds(&ids), S_OK);
    EXPECT_EQ(ids.GetCount(), 3);
    EXPECT_EQ(h.AddToolForControl(owner, 1234, 1), static_cast<HRESULT>(0x8004E00A)) << "no such control";
    h.SetDelays(100, 2000, 50);
    int initial = 0, autoPop = 0, reshow = 0;
    h.GetDelays(&initial, &autoPop, &reshow);
    EXPECT_EQ(initial, 100);
    EXPECT_EQ(autoPop, 2000);
    EXPECT_EQ(reshow, 50);
    // A text request is answered from GetToolText and kept alive by the handler.
    NMTTDISPINFOW info = {};
    info.hdr.hwndFrom = h.GetTipWindow();
    info.hdr.idFrom = 8;
    info.hdr.code = TTN_GETDISPINFOW;
    LRESULT result = 5;
    EXPECT_TRUE(h.HandleNotify(owner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info), &result));
    EXPECT_STREQ(info.lpszText, L"Tool 8");
    EXPECT_EQ(SendMessageW(h.GetTipWindow(), TTM_GETMAXTIPWIDTH, 0, 0), 200);
    NMHDR other = {owner, 1, TTN_GETDISPINFOW};
    EXPECT_FALSE(h.HandleNotify(owner, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other), &result)) << "not its tooltip";
    h.RemoveAllTools();
    EXPECT_EQ(SendMessageW(h.GetTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 0);
    h.Destroy();
    EXPECT_EQ(h.GetTipWindow(), nullptr);
    DestroyWindow(owner);
}

} // namespace hvtooltiphandler_test
