#include "rizu/divazaz/hvtoolbar.h"
#include "testapp.h"

#include "hvcore/hvmetric.h"

#include <gtest/gtest.h>

#include <vector>

namespace hvtoolbar_test {

using divtest::AppPtr;
using divtest::StartApp;

constexpr UINT kLayoutRecord = 7800;

TBBUTTON Button(int command, int image) {
    TBBUTTON b = {};
    b.iBitmap = image;
    b.idCommand = command;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = BTNS_BUTTON;
    return b;
}

TBBUTTON Separator() {
    TBBUTTON b = {};
    b.fsStyle = BTNS_SEP;
    return b;
}

std::vector<int> Commands(const CHvToolBar& bar) {
    std::vector<int> commands;
    for (int i = 0; i < bar.GetButtonCount(); ++i) commands.push_back(bar.GetCommandAt(i));
    return commands;
}

// The framework leaves a window alive when its object goes; a bar on the stack closes its window first, so
// that the parent's destruction never sends WM_DESTROY to an object that is gone.
class OwnedToolBar : public CHvToolBar {
public:
    ~OwnedToolBar() override { Close(); }
};

std::vector<WPARAM> g_commands;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) g_commands.push_back(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

class ToolbarTest : public testing::Test {
protected:
    void SetUp() override {
        app = StartApp();
        ASSERT_TRUE(app);
        HvDeleteMetric(app->GetSettings(), kLayoutRecord, HVMETRIC_KIND_BINARY);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ToolbarTestParent";
        RegisterClassW(&wc);
        parent = CreateWindowW(L"ToolbarTestParent", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(parent);
        images = ImageList_Create(16, 16, ILC_COLOR32, 4, 1);
        g_commands.clear();
    }
    void TearDown() override {
        DestroyWindow(parent);
        ImageList_Destroy(images);
        if (app) HvDeleteMetric(app->GetSettings(), kLayoutRecord, HVMETRIC_KIND_BINARY);
    }
    AppPtr app;
    HWND parent = nullptr;
    HIMAGELIST images = nullptr;
};

} // namespace hvtoolbar_test

namespace hvtoolbar_test {

TEST_F(ToolbarTest, ExtraSeparatorsGoAndCommandsReachTheTarget) {
    const TBBUTTON buttons[] = {Separator(), Button(10, 0), Separator(), Separator(), Button(11, 1), Separator()};
    OwnedToolBar bar;
    ASSERT_EQ(bar.Create(parent, 0, 0, 5, buttons, 6, images, nullptr, nullptr), S_OK);
    ASSERT_TRUE(IsWindow(bar.GetControl()));
    EXPECT_EQ(bar.GetButtonCount(), 6);
    bar.RemoveExtraSeparators();
    EXPECT_EQ(Commands(bar), (std::vector<int>{10, 0, 11}));

    EXPECT_TRUE(bar.HasButton(11));
    bar.EnableButton(11, false);
    EXPECT_FALSE(bar.GetButtonState(11) & TBSTATE_ENABLED);
    bar.EnableAllButtons(true);
    EXPECT_TRUE(bar.GetButtonState(11) & TBSTATE_ENABLED);
    bar.ChangeCommandId(11, 12);
    EXPECT_EQ(Commands(bar), (std::vector<int>{10, 0, 12}));
    const int gone[] = {10};
    ASSERT_EQ(bar.DeleteButtons(gone, 1, true), S_OK);
    EXPECT_EQ(Commands(bar), (std::vector<int>{12})) << "tidied: the leading separator goes too";

    SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(12, 0), reinterpret_cast<LPARAM>(bar.GetControl()));
    EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(12, 0)})) << "the parent by default";
    HWND target = CreateWindowW(L"ToolbarTestParent", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    bar.SetCommandTarget(target);
    SendMessageW(bar.m_hWnd, WM_COMMAND, MAKEWPARAM(12, 0), reinterpret_cast<LPARAM>(bar.GetControl()));
    EXPECT_EQ(g_commands.size(), 2u);
    DestroyWindow(target);
}

TEST_F(ToolbarTest, AUserLayoutIsKeptOnlyWhenItDiffersFromTheDefault) {
    const TBBUTTON catalogue[] = {Separator(), Button(20, 0), Button(21, 1), Button(22, 2)};
    const HvToolbarLayoutEntry defaults[] = {{1, 0}, {0, 0}, {2, 0}};
    {
        OwnedToolBar bar;
        ASSERT_EQ(bar.CreateCustomisable(parent, 0, 0, 6, catalogue, 4, defaults, 3, images, nullptr, nullptr,
                                         kLayoutRecord),
                  S_OK);
        EXPECT_EQ(Commands(bar), (std::vector<int>{20, 0, 21}));
        bar.SaveLayout();
        EXPECT_LT(HvGetMetricBinary(app->GetSettings(), kLayoutRecord, nullptr, 0), 0) << "the default is not kept";
        const HvToolbarLayoutEntry mine[] = {{3, 0}, {1, 0}};
        ASSERT_EQ(bar.ApplyLayout(mine, 2), S_OK);
        bar.SaveLayout();
        HvToolbarLayoutEntry stored[4] = {};
        ASSERT_EQ(HvGetMetricBinary(app->GetSettings(), kLayoutRecord, stored, sizeof stored), 16);
        EXPECT_EQ(stored[0].nIndex, 3);
        EXPECT_EQ(stored[1].nIndex, 1);
    }
    OwnedToolBar again;
    ASSERT_EQ(again.CreateCustomisable(parent, 0, 0, 7, catalogue, 4, defaults, 3, images, nullptr, nullptr,
                                       kLayoutRecord),
              S_OK);
    EXPECT_EQ(Commands(again), (std::vector<int>{22, 20})) << "the stored layout at the next start";

    // A damaged record (an index outside the catalogue) loses only that button.
    const HvToolbarLayoutEntry damaged[] = {{2, 0}, {99, 0}, {-4, 0}};
    ASSERT_EQ(HvSetMetricBinary(app->GetSettings(), kLayoutRecord, damaged, sizeof damaged), S_OK);
    OwnedToolBar third;
    ASSERT_EQ(third.CreateCustomisable(parent, 0, 0, 8, catalogue, 4, defaults, 3, images, nullptr, nullptr,
                                       kLayoutRecord),
              S_OK);
    EXPECT_EQ(Commands(third), (std::vector<int>{21}));
}

} // namespace hvtoolbar_test
