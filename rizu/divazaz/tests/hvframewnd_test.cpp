#include "rizu/divazaz/hvcmdline.h"
#include "rizu/divazaz/hvcmdset.h"
#include "rizu/divazaz/hvframewnd.h"
#include "testapp.h"

#include "hvcore/hvmetric.h"
#include "hvcore/hvresult.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace hvframewnd_test {

using divtest::AppPtr;
using divtest::StartApp;

constexpr int kRun = 300;

// An application with command images and a frame image list of its own.
class ImagesApp : public CHvApp {
public:
    ~ImagesApp() override {
        if (m_frame) ImageList_Destroy(m_frame);
        if (m_commands) ImageList_Destroy(m_commands);
    }
    HIMAGELIST GetImageList(int kind) override {
        if (kind == 3) return m_frame;
        if (kind == 0) return m_commands;
        return nullptr;
    }
    HIMAGELIST m_frame = ImageList_Create(18, 18, ILC_COLOR32, 2, 1);
    HIMAGELIST m_commands = ImageList_Create(16, 16, ILC_COLOR32, 2, 1);
};

class Frame : public CHvFrameWnd {
public:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_FW_OVERLAY) overlays.push_back(static_cast<int>(wParam));
        return CHvFrameWnd::WindowProc(hwnd, message, wParam, lParam);
    }
    HRESULT HandleCommandLine(const wchar_t* text, DWORD flags) override {
        received.push_back(text);
        receivedFlags = flags;
        return static_cast<HRESULT>(0x00041234);
    }
    std::vector<int> overlays;
    std::vector<std::wstring> received;
    DWORD receivedFlags = 0;
};

int g_runs = 0;

class Counting : public CHvCommand {
public:
    int32_t QueryState(CHvCommandAppState*, const HvCommandEntry*, int) override { return HVCMDSTATE_ENABLED; }
    int Prepare(CHvCommandAppState*, CHvCommandData*, HRESULT* result) override {
        *result = S_OK;
        return 0;
    }
    HRESULT Execute(CHvCommandAppState*, CHvCommandData*, CHvCommandUpdateInfo*) override {
        ++g_runs;
        return S_OK;
    }
};

CHvCommand* MakeCounting(const HvCommandRow*) {
    return new (std::nothrow) Counting;
}

class StateSet : public CHvCommandSet {
public:
    HRESULT GetCurrentState(HvCommandStateSeed* out, const HvCommandStateSeed*, int) override {
        *out = {1, 0};
        return S_OK;
    }
};

const HvCommandRow kRows[] = {
    {L"Run", kRun, 1, 'R', 0, 4, MakeCounting, 0, HVCMD_REPORT_NEVER, 0, 0, 0},
};

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        app = StartApp(HVEXEC_F_DEFAULT, nullptr, new ImagesApp);
        ASSERT_TRUE(app);
        HvDeleteMetric(app->GetSettings(), HVAPP_FRAME_PLACEMENT, HVMETRIC_KIND_BINARY);
        ASSERT_EQ(set.Init(kRows, 1), S_OK);
        app->SetCommandSet(&set);
        ASSERT_EQ(app->RegisterFrameClass(), S_OK);
        g_runs = 0;
    }
    void TearDown() override {
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        if (app) {
            HvDeleteMetric(app->GetSettings(), HVAPP_FRAME_PLACEMENT, HVMETRIC_KIND_BINARY);
            app->SetCommandSet(nullptr);
            app->UnregisterFrameClass();
        }
        set.Term();
    }
    void Create() { ASSERT_EQ(app->CreateFrame(&frame, nullptr, 0), S_OK); }

    AppPtr app;
    StateSet set;
    Frame frame;
};

} // namespace hvframewnd_test

namespace hvframewnd_test {

TEST_F(FrameTest, TheFrameIsTheMainWindowAndRoutesCommandsToTheSet) {
    Create();
    ASSERT_TRUE(IsWindow(frame.m_hWnd));
    EXPECT_EQ(app->GetMainWnd(), frame.m_hWnd);
    EXPECT_EQ(frame.GetState(), HVFRAME_CREATED);
    wchar_t title[64];
    GetWindowTextW(frame.m_hWnd, title, 64);
    EXPECT_STREQ(title, L"Name 12.0");
    wchar_t className[64];
    GetClassNameW(frame.m_hWnd, className, 64);
    EXPECT_STREQ(className, L"Name 12.0.Frame.Class");
    EXPECT_EQ(GetWindowLongW(frame.m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, WS_EX_ACCEPTFILES);
    EXPECT_TRUE(frame.MenuMan_IsInitialized());
    ASSERT_NE(frame.MenuMan_GetInfo(), nullptr);
    EXPECT_EQ(frame.MenuMan_GetInfo()->hImages, app->GetImageList(0));
    EXPECT_EQ(frame.MenuMan_GetInfo()->hFrameImages, app->GetImageList(3));

    SendMessageW(frame.m_hWnd, WM_COMMAND, kRun, 0);
    SendMessageW(frame.m_hWnd, WM_FW_EXECUTECOMMAND, kRun, 0);
    EXPECT_EQ(g_runs, 2);
    // The menu shows the command set's image and key.
    EXPECT_EQ(frame.MenuMan_GetImageIndex(kRun), 1);
    EXPECT_EQ(frame.MenuMan_GetImageIndex(999), -1);
    tHVHOTKEY key = {};
    EXPECT_TRUE(frame.MenuMan_GetAcceleratorInfo(kRun, &key));
    EXPECT_EQ(key.wKey, 'R');
    EXPECT_EQ(key.wModifiers, 4);

    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, kRun, L"&Run");
    frame.SetMenu(bar);
    EXPECT_EQ(GetMenu(frame.m_hWnd), bar);
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(bar, 0, TRUE, &mii);
    EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << "the menu manager draws the new bar";
}

TEST_F(FrameTest, RunningOnlyAnswersOnceTheMessageLoopRuns) {
    Create();
    EXPECT_EQ(SendMessageW(frame.m_hWnd, WM_FW_ISRUNNING, 0, 0), 0);
    app->SetRunState(HVAPP_RUN_LOOP);
    EXPECT_EQ(SendMessageW(frame.m_hWnd, WM_FW_ISRUNNING, 0, 0), 1);
    app->SetRunState(HVAPP_RUN_NOTSTARTED);
}

TEST_F(FrameTest, TheOverlayCoversTheClientAreaUntilRemoved) {
    Create();
    ASSERT_EQ(frame.ShowOverlay(false), S_OK);
    HWND overlay = frame.GetOverlay();
    ASSERT_TRUE(IsWindow(overlay));
    EXPECT_EQ(GetParent(overlay), frame.m_hWnd);
    EXPECT_EQ(app->GetMainOverlay(), overlay);
    RECT client, covered;
    GetClientRect(frame.m_hWnd, &client);
    GetClientRect(overlay, &covered);
    EXPECT_EQ(covered.right, client.right);
    EXPECT_EQ(covered.bottom, client.bottom);
    EXPECT_EQ(frame.ShowOverlay(false), HV_S_NOTHINGDONE) << "one overlay";
    ASSERT_EQ(frame.HideOverlay(false), S_OK);
    EXPECT_FALSE(IsWindow(overlay));
    EXPECT_EQ(app->GetMainOverlay(), nullptr);
    EXPECT_EQ(frame.overlays, (std::vector<int>{1, 1, 0}));
}

TEST_F(FrameTest, HelpModeEndsWithEscapeOrACommand) {
    Create();
    frame.EnterHelpMode();
    EXPECT_TRUE(frame.InHelpMode());
    EXPECT_EQ(GetCapture(), frame.m_hWnd);
    SendMessageW(frame.m_hWnd, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(frame.InHelpMode()) << "other keys are swallowed";
    SendMessageW(frame.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(frame.InHelpMode());
    EXPECT_NE(GetCapture(), frame.m_hWnd);

    frame.EnterHelpMode();
    SendMessageW(frame.m_hWnd, WM_COMMAND, kRun, 0);
    EXPECT_FALSE(frame.InHelpMode());
    EXPECT_EQ(g_runs, 0) << "a command in help mode asks for help instead of running";
}

TEST_F(FrameTest, ASecondInstancesCommandLineReachesTheHandlerAndItsResultGoesBack) {
    Create();
    LRESULT answer = 0;
    HRESULT written = S_OK;
    ASSERT_EQ(HvCommandLine_Send(frame.m_hWnd, L"crale.exe \"C:\\a b.veg\"", HVCLH_E_PENDING, 5000, &answer, &written),
              S_OK);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(written, static_cast<HRESULT>(0x00041234));
    ASSERT_EQ(frame.received.size(), 1u);
    EXPECT_EQ(frame.received[0], L"crale.exe \"C:\\a b.veg\"");
    EXPECT_EQ(frame.receivedFlags, static_cast<DWORD>(HVCLH_F_PROCESS));

    // A closing frame takes nothing: the preset stays.
    frame.MarkClosing();
    ASSERT_EQ(HvCommandLine_Send(frame.m_hWnd, L"crale.exe x", HVCLH_E_PENDING, 5000, &answer, &written), S_OK);
    EXPECT_EQ(written, HVCLH_E_PENDING);
    EXPECT_EQ(frame.received.size(), 1u);
    frame.SetState(HVFRAME_CREATED);
}

TEST_F(FrameTest, PlacementIsStoredAtDestroyAndUsedAtTheNextStart) {
    WINDOWPLACEMENT p;
    EXPECT_EQ(app->LoadFramePlacement(HVAPP_FRAME_PLACEMENT, SW_SHOWNORMAL, &p), SW_SHOWMAXIMIZED)
        << "a first start opens maximised";
    EXPECT_EQ(app->LoadFramePlacement(HVAPP_FRAME_PLACEMENT, 0, &p), SW_HIDE);
    Create();
    SetWindowPos(frame.m_hWnd, nullptr, 40, 50, 500, 400, SWP_NOZORDER);
    DestroyWindow(frame.m_hWnd);
    frame.m_hWnd = nullptr;
    EXPECT_EQ(app->LoadFramePlacement(HVAPP_FRAME_PLACEMENT, SW_SHOWNORMAL, &p), SW_SHOWNORMAL);
    EXPECT_EQ(p.rcNormalPosition.right - p.rcNormalPosition.left, 500);
    EXPECT_EQ(p.rcNormalPosition.bottom - p.rcNormalPosition.top, 400);
}

} // namespace hvframewnd_test
