#include "rizu/divazaz/hvhiding.h"

#include "realinput.h"
#include "testapp.h"

#include <cratest/timer_steps.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hvhiding_test {

using namespace realinput;

// Input queued for the pop-up's own loop (which must see it first), not dispatched here.
void QueueKey(WORD vk, bool down) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    Send(in);
}
void QueueTap(WORD vk) {
    QueueKey(vk, true);
    QueueKey(vk, false);
}
void QueueButton(DWORD flags) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    Send(in);
}
void QueueMove(HWND hwnd, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    SetCursorPos(p.x, p.y);
}


// The pop-up's steps; a stuck script ends the pop-up with reason 99.
struct Steps : cratest::TimerSteps {
    explicit Steps(std::vector<std::function<bool()>> steps)
        : TimerSteps(std::move(steps), [this] {
              if (popup) popup->PostEnd(99);
          }, 8000) {}
    CHvHidingHelper* popup = nullptr;
};

// A child of the test host that records the clicks it gets.
struct ClickTarget {
    ClickTarget() {
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HidingTest.Target";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_LBUTTONDOWN) ++clicks;
            return DefWindowProcW(h, m, w, l);
        };
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 480, 240, Host(), nullptr,
                               nullptr, nullptr);
        clicks = 0;
    }
    ~ClickTarget() { DestroyWindow(hwnd); }
    HWND hwnd;
    static int clicks;
};
int ClickTarget::clicks = 0;

class HidingTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = divtest::StartApp();
        Activate(Host());
        SetFocus(target.hwnd);
    }
    divtest::AppPtr app;
    ClickTarget target;
};

struct EditorCase {
    const char* name;
    std::function<void(HWND editor)> act;
    int reason;
    const wchar_t* buffer;
    int clicks;
};

TEST_F(HidingTest, TheInPlaceEditorKeepsTextOnEnterOrAClickOutsideAndDropsItOnEscapeOrTab) {
    const std::vector<EditorCase> cases = {
        {"Enter", [](HWND) { QueueTap(VK_RETURN); }, HVHIDE_END_ENTER, L"Changed", 0},
        {"Escape", [](HWND) { QueueTap(VK_ESCAPE); }, HVHIDE_END_ESCAPE, L"Original", 0},
        {"Tab", [](HWND) { QueueTap(VK_TAB); }, HVHIDE_END_TAB, L"Original", 0},
        {"Shift+Tab", [](HWND) {
             QueueKey(VK_SHIFT, true);
             QueueTap(VK_TAB);
             QueueKey(VK_SHIFT, false);
         },
         HVHIDE_END_SHIFTTAB, L"Original", 0},
        {"a click outside", [this](HWND) {
             QueueMove(target.hwnd, 300, 200);
             QueueButton(MOUSEEVENTF_LEFTDOWN);
             QueueButton(MOUSEEVENTF_LEFTUP);
         },
         HVHIDE_END_CLICK, L"Changed", 1},
        {"an end posted by the owner", [](HWND editor) { PostMessageW(editor, WM_HVHIDE_END, 7, 0); }, 7,
         L"Original", 0},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClickTarget::clicks = 0;
        wchar_t buffer[32] = L"Original";
        CHvInPlaceTextDlg editor;
        bool wasUp = false;
        Steps steps({
            [&] { return editor.m_hWnd && IsWindowVisible(editor.m_hWnd); },
            [&] {
                if (GetFocus() == editor.GetEditControl()) return true;
                SetForegroundWindow(editor.m_hWnd);
                SetFocus(editor.GetEditControl());
                return false;
            },
            [&] {
                wasUp = true;
                SetWindowTextW(editor.GetEditControl(), L"Changed");
                c.act(editor.m_hWnd);
                return true;
            },
        });
        steps.popup = &editor;
        const RECT cell = {20, 20, 220, 60};
        EXPECT_EQ(editor.Edit(cell, target.hwnd, buffer, 31, nullptr, 0, TRUE), 0);
        EXPECT_TRUE(wasUp);
        EXPECT_EQ(editor.m_nEndReason, c.reason);
        EXPECT_STREQ(buffer, c.buffer);
        EXPECT_EQ(editor.m_fActive, 0) << "the pop-up is gone";
        EXPECT_EQ(editor.m_hWnd, nullptr);
        Settle();
        EXPECT_EQ(ClickTarget::clicks, c.clicks) << "a click outside still reaches what was clicked";
        EXPECT_EQ(app->GetActiveDialog(), nullptr) << "the previous active dialog is back";
    }
}

TEST_F(HidingTest, EscapeWithoutItsFlagAndTheReleaseThatOpenedThePopupDoNotEndIt) {
    struct Popup : CHvHidingDialog {
        using CHvHidingDialog::CHvHidingDialog;
    };
    Popup popup(HVHIDE_F_ENTER | HVHIDE_F_IGNORENEXTRELEASE);
    bool stillUpAfterEscape = false, stillUpAfterRelease = false;
    Steps steps({
        [&] { return popup.m_hWnd && IsWindowVisible(popup.m_hWnd); },
        [&] {
            SetForegroundWindow(popup.m_hWnd);
            SetFocus(GetDlgItem(popup.m_hWnd, 1000));
            return GetFocus() == GetDlgItem(popup.m_hWnd, 1000);
        },
        [&] {
            QueueTap(VK_ESCAPE);
            return true;
        },
        [&] {
            stillUpAfterEscape = popup.m_hWnd != nullptr;
            QueueMove(target.hwnd, 400, 220);
            QueueButton(MOUSEEVENTF_LEFTUP); // the release of the press that opened it
            return true;
        },
        [&] {
            stillUpAfterRelease = popup.m_hWnd != nullptr;
            QueueTap(VK_RETURN);
            return true;
        },
    });
    steps.popup = &popup;
    ASSERT_EQ(popup.Create(divtest::kEditDialog, target.hwnd, 0), S_OK);
    EXPECT_EQ(popup.m_fActive, 1);
    ShowWindow(popup.m_hWnd, SW_SHOW);
    popup.RunLoop();
    EXPECT_TRUE(stillUpAfterEscape);
    EXPECT_TRUE(stillUpAfterRelease);
    EXPECT_EQ(popup.m_nEndReason, HVHIDE_END_ENTER);
    EXPECT_EQ(popup.m_dwHideFlags & HVHIDE_F_IGNORENEXTRELEASE, 0u) << "used once";
}

TEST(HidingHelper, ClicksOnTheOpenListOfAComboBelongToThePopup) {
    struct Popup : CHvHidingHelper {
        HWND window = nullptr;
        HWND GetPopupWindow() override { return window; }
        void Hide() override {}
    } popup;
    popup.window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, popup.window, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(popup.BelongsToPopup(popup.window));
    EXPECT_TRUE(popup.BelongsToPopup(child));
    EXPECT_FALSE(popup.BelongsToPopup(other));
    EXPECT_FALSE(CHvHidingHelper::IsWindowOrChild(nullptr, popup.window));
    LRESULT result = 5;
    EXPECT_FALSE(popup.HandleDestroy(popup.window, WM_DESTROY, &result));
    EXPECT_EQ(result, 0);
    DestroyWindow(other);
    DestroyWindow(popup.window);
}

} // namespace hvhiding_test
