#include "shell/services/appupdate.h"
#include "shell/services/dockkinds.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/mainframe.h"

#include "cratest/window_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_calls;
bool g_failCreate;
bool g_failInit;

LRESULT DockMessage(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        g_calls->push_back(dock->window ? "create" : "create-without-window");
        if (g_failCreate) return -1;
    }
    if (message == WM_HVDOCK_UPDATE) g_calls->push_back("update");
    return HvDockWindow_DefProc(dock, message, wParam, lParam);
}
void ParentChanged(HvDockWindow* dock, HWND parent) {
    g_calls->push_back(parent ? "parent" : (dock->window ? "detached" : "no-parent"));
}
HRESULT Initialise(HvDockWindow* dock, const WINDOWPLACEMENT* placement, void* userData) {
    g_calls->push_back(dock->window ? "init-late" : "init");
    EXPECT_NE(placement, nullptr);
    EXPECT_EQ(userData, reinterpret_cast<void*>(0x42));
    return g_failInit ? E_FAIL : S_OK;
}
void Release(HvDockWindow*) {
    g_calls->push_back("release");
}

const HvDockWindowOps kDockOps = {DockMessage, ParentChanged, Initialise, Release, nullptr, nullptr, nullptr};

class DockWindow : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls_;
        g_failCreate = g_failInit = false;
        frame_ = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame_, nullptr);
    }
    void TearDown() override {
        if (IsWindow(frame_)) DestroyWindow(frame_);
        cratest::PumpMessages(20);
    }
    HvDockWindow* Create(uint32_t flags, int kind, int id) {
        return HvDockWindow_Create(flags, kind, &kDockOps, L"Explorer", nullptr, id, nullptr, 16,
                                   reinterpret_cast<void*>(0x42));
    }
    HWND frame_ = nullptr;
    std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

TEST_F(DockWindow, IsInitialisedBeforeItsWindowAndDockedInTheSite) {
    HvDockWindow* dock = Create(HVDOCK_F_DOCKED, 20, 7);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(calls_, (Calls{"no-parent", "init", "create", "parent"}));
    EXPECT_EQ(GetParent(dock->window), HvFrame_Get()->dockSite);
    EXPECT_EQ(HvFrame_FindDockWindow(7), dock);
    EXPECT_EQ(HvFrame_FindDockWindow(8), nullptr);
    EXPECT_EQ(HvFrame_GetDockWindowOfKind(20), dock->window);
    EXPECT_EQ(static_cast<char*>(HvDockWindow_GetExtra(dock)) - reinterpret_cast<char*>(dock),
              static_cast<ptrdiff_t>(sizeof(HvDockWindow)));
    EXPECT_GT(dock->borderTop, 0) << "the title row lies outside the client area";
    HWND child =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, dock->window, nullptr, nullptr, nullptr);
    EXPECT_EQ(HvDockWindow_FromWindow(child), dock);
    SetFocus(child);
    EXPECT_EQ(HvFrame_GetFocusedDockWindow(), dock);
    calls_.clear();
    HvDockWindow_Destroy(dock);
    EXPECT_EQ(calls_, (Calls{"detached", "release"}));
    EXPECT_EQ(HvFrame_FindDockWindow(7), nullptr);
    EXPECT_EQ(HvFrame_GetDockWindowOfKind(20), nullptr);
}

TEST_F(DockWindow, SideBySideInTheSiteOldestLeft) {
    HvDockWindow* a = Create(HVDOCK_F_DOCKED, -1, 1);
    HvDockWindow* b = Create(HVDOCK_F_DOCKED, -1, 2);
    ASSERT_TRUE(a && b);
    RECT ra, rb;
    GetWindowRect(a->window, &ra);
    GetWindowRect(b->window, &rb);
    EXPECT_LT(ra.right, rb.left);
    EXPECT_EQ(ra.top, rb.top);
}

TEST_F(DockWindow, FloatsWhenNotDocked) {
    HvDockWindow* dock = Create(HVDOCK_F_DOCKED | HVDOCK_F_UNDOCKED, -1, 3);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(dock->window, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_EQ(GetWindow(dock->window, GW_OWNER), frame_);
}

TEST_F(DockWindow, AFailedCreationReleasesAndLeavesNothing) {
    g_failCreate = true;
    EXPECT_EQ(Create(HVDOCK_F_DOCKED, 21, 9), nullptr);
    EXPECT_EQ(calls_.back(), "release");
    EXPECT_EQ(HvFrame_FindDockWindow(9), nullptr);
    EXPECT_EQ(HvFrame_GetDockWindowOfKind(21), nullptr);
    calls_.clear();
    g_failCreate = false;
    g_failInit = true;
    EXPECT_EQ(Create(HVDOCK_F_DOCKED, 21, 9), nullptr);
    EXPECT_EQ(calls_, (Calls{"no-parent", "init", "release"}));
}

TEST_F(DockWindow, ReceivesTheUpdateBroadcast) {
    HvDockWindow* dock = Create(HVDOCK_F_DOCKED, -1, 4);
    ASSERT_NE(dock, nullptr);
    calls_.clear();
    HvFrame_ApplyUpdates(0x1, 0);
    EXPECT_EQ(calls_, (Calls{"update"}));
}

} // namespace
