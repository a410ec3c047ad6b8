#include "rizu/divazaz/hvwnd.h"
#include "testapp.h"

#include "cratest/window_capture.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <vector>

using namespace divtest;

namespace {

constexpr UINT kPing = WM_APP + 1;
const wchar_t kClass[] = L"DivazazTest.Window";

// A framework window that records what it sees.
class RecordingWnd : public CHvWnd {
public:
    std::vector<UINT> seen;
    int pings = 0;
    bool failCreate = false;
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(message);
        if (message == WM_CREATE && failCreate) return -1;
        if (message == kPing) return ++pings;
        return CHvWnd::WindowProc(hwnd, message, wParam, lParam);
    }
    bool Saw(UINT message) const {
        for (UINT m : seen)
            if (m == message) return true;
        return false;
    }
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        app = StartApp();
        ASSERT_TRUE(app);
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClass;
        ASSERT_EQ(CHvWnd::RegisterClass(&wc), S_OK);
    }
    void TearDown() override {
        EXPECT_EQ(CHvWnd::UnregisterClass(kClass), S_OK);
        app.reset();
    }
    HRESULT CreateTop(CHvWnd* wnd, DWORD style = WS_OVERLAPPEDWINDOW) {
        return wnd->Create(0, kClass, L"Test", style, 10, 10, 200, 150, nullptr, nullptr);
    }
    AppPtr app;
};

} // namespace

TEST_F(WindowTest, CreateBindsTheObjectRoutesMessagesAndDestroyUnbindsWithoutDeleting) {
    auto* wnd = new RecordingWnd;
    ASSERT_EQ(CreateTop(wnd), S_OK);
    HWND hwnd = wnd->m_hWnd;
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(CHvWnd::FromHandle(hwnd), wnd);
    EXPECT_TRUE(wnd->Saw(WM_CREATE));
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 1);
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 2);
    EXPECT_EQ(wnd->Close(), S_OK);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(wnd->m_hWnd, nullptr);
    EXPECT_TRUE(wnd->Saw(WM_DESTROY));
    // The object outlives its window and can make a new one.
    ASSERT_EQ(CreateTop(wnd), S_OK);
    EXPECT_NE(wnd->m_hWnd, nullptr);
    wnd->Close();
    delete wnd;
}

TEST_F(WindowTest, AFailedCreationLeavesTheObjectUnbound) {
    RecordingWnd wnd;
    wnd.failCreate = true;
    EXPECT_EQ(CreateTop(&wnd), HV_E_WINDOWCREATE);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(wnd.Create(0, L"No.Such.Class", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr),
              HV_E_WINDOWCREATE);
}

TEST_F(WindowTest, DisregardedObjectsGetNoMoreMessagesAndMayBeDeletedWhileTheWindowLives) {
    auto* wnd = new RecordingWnd;
    ASSERT_EQ(CreateTop(wnd), S_OK);
    HWND hwnd = wnd->m_hWnd;
    HvWnd_DisregardFutureMsgs(hwnd);
    EXPECT_EQ(wnd->m_fDisregard, 1);
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 0) << "default processing";
    EXPECT_EQ(wnd->pings, 0);
    delete wnd;
    EXPECT_EQ(SendMessageW(hwnd, kPing, 0, 0), 0);
    // The user data still names the deleted object: clear it before destroying so that nothing touches it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
    HvWnd_DisregardFutureMsgs(nullptr);
}

TEST_F(WindowTest, DestroyingAParentUnbindsEveryFrameworkChild) {
    RecordingWnd parent, child1, child2;
    ASSERT_EQ(CreateTop(&parent), S_OK);
    ASSERT_EQ(child1.Create(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent.m_hWnd,
                            reinterpret_cast<HMENU>(1)),
              S_OK);
    ASSERT_EQ(
        child2.Create(0, kClass, L"", WS_CHILD, 0, 0, 20, 20, child1.m_hWnd, reinterpret_cast<HMENU>(2)),
        S_OK);
    EXPECT_EQ(child1.m_hwndFocusReturn, parent.m_hWnd);
    DestroyWindow(parent.m_hWnd);
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(child1.m_hWnd, nullptr);
    EXPECT_EQ(child2.m_hWnd, nullptr);
    EXPECT_TRUE(child2.Saw(WM_DESTROY));
}

TEST_F(WindowTest, ForwardMsgSkipsNullAndWindowlessObjects) {
    RecordingWnd a, b, windowless;
    ASSERT_EQ(CreateTop(&a), S_OK);
    ASSERT_EQ(CreateTop(&b), S_OK);
    CHvWnd* objects[] = {&a, nullptr, &windowless, &b, &a};
    HvWnd_ForwardMsg(nullptr, kPing, 0, 0, objects, 5);
    EXPECT_EQ(a.pings, 2);
    EXPECT_EQ(b.pings, 1);
    EXPECT_EQ(windowless.pings, 0);
    a.Close();
    b.Close();
}

TEST_F(WindowTest, CloseReturnsTheFocusOnlyWhenTheWindowHeldIt) {
    RecordingWnd owner, popup;
    ASSERT_EQ(CreateTop(&owner, WS_OVERLAPPEDWINDOW | WS_VISIBLE), S_OK);
    ASSERT_EQ(popup.Create(0, kClass, L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner.m_hWnd, nullptr), S_OK);
    SetForegroundWindow(popup.m_hWnd);
    SetFocus(popup.m_hWnd);
    ASSERT_EQ(GetFocus(), popup.m_hWnd);
    popup.Close();
    EXPECT_EQ(GetFocus(), owner.m_hWnd);

    RecordingWnd other;
    ASSERT_EQ(CreateTop(&other, WS_OVERLAPPEDWINDOW | WS_VISIBLE), S_OK);
    ASSERT_EQ(popup.Create(0, kClass, L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, owner.m_hWnd, nullptr), S_OK);
    SetFocus(other.m_hWnd);
    ASSERT_EQ(GetFocus(), other.m_hWnd);
    popup.Close();
    EXPECT_EQ(GetFocus(), other.m_hWnd) << "the focus elsewhere is left alone";
    other.Close();
    owner.Close();
}

TEST_F(WindowTest, WindowsPaintThroughTheirClassAndShowUnderTheDisplay) {
    RecordingWnd wnd;
    ASSERT_EQ(CreateTop(&wnd, WS_POPUP | WS_VISIBLE), S_OK);
    UpdateWindow(wnd.m_hWnd);
    cratest::PumpMessages(50);
    cratest::CaptureOnFailure onFailure(wnd.m_hWnd);
    cratest::Capture pixels = cratest::CaptureClient(wnd.m_hWnd);
    COLORREF c = GetSysColor(COLOR_WINDOW);
    uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    EXPECT_EQ(pixels.Count(rgb), pixels.pixels.size()) << "the class background fills the client area";
    EXPECT_TRUE(wnd.Saw(WM_PAINT));
    wnd.Close();
}

// ---- Dialogs ----

namespace {

// A dialog that, once shown, acts as a test tells it: a command, WM_CLOSE, or nothing.
class ScriptedDialog : public CHvDialog {
public:
    UINT postMessage = 0;
    WPARAM postParam = 0;
    int filterCalls = 0;
    bool sawInit = false;
    bool modalOpenDuringRun = false;
    bool templateOpenDuringRun = false;
    ScriptedDialog* nested = nullptr;
    INT_PTR nestedResult = -1;

    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITDIALOG) {
            sawInit = true;
            modalOpenDuringRun = CHvDialog::AnyModalOpen();
            templateOpenDuringRun = CHvDialog::IsTemplateOpen(HvGetApp()->GetLanguage(), kSimpleDialog);
            if (nested) {
                nestedResult = nested->DoModal(kEditDialog, hwnd);
                EXPECT_TRUE(CHvDialog::IsTemplateOpen(HvGetApp()->GetLanguage(), kSimpleDialog))
                    << "the outer record stays after the inner dialog returns";
                EXPECT_FALSE(CHvDialog::IsTemplateOpen(HvGetApp()->GetLanguage(), kEditDialog));
            }
            if (postMessage) PostMessageW(hwnd, postMessage, postParam, 0);
            return 1;
        }
        return CHvDialog::DialogProc(hwnd, message, wParam, lParam);
    }
    int FilterModalMessage(MSG* msg, int code) override {
        ++filterCalls;
        return CHvDialog::FilterModalMessage(msg, code);
    }
};

} // namespace

TEST_F(WindowTest, ModalDialogsEndOnTheirButtonsAndOnCloseWithTheRightResult) {
    struct Case {
        UINT message;
        WPARAM param;
        INT_PTR result;
    } cases[] = {{WM_COMMAND, IDOK, IDOK},
                 {WM_COMMAND, IDCANCEL, IDCANCEL},
                 {WM_COMMAND, IDYES, IDYES},
                 {WM_COMMAND, IDNO, IDNO},
                 {WM_CLOSE, 0, 0}};
    for (const Case& c : cases) {
        ScriptedDialog dlg;
        dlg.postMessage = c.message;
        dlg.postParam = c.param;
        EXPECT_FALSE(CHvDialog::AnyModalOpen());
        EXPECT_EQ(dlg.DoModal(kSimpleDialog, nullptr), c.result) << c.message << "/" << c.param;
        EXPECT_TRUE(dlg.sawInit);
        EXPECT_TRUE(dlg.modalOpenDuringRun);
        EXPECT_TRUE(dlg.templateOpenDuringRun);
        EXPECT_EQ(dlg.m_hWnd, nullptr) << "unbound after the dialog ends";
        EXPECT_FALSE(CHvDialog::AnyModalOpen());
    }
}

TEST_F(WindowTest, NestedModalDialogKeepsTheOuterRecordOnTheStack) {
    ScriptedDialog outer, inner;
    inner.postMessage = WM_COMMAND;
    inner.postParam = IDYES;
    outer.nested = &inner;
    outer.postMessage = WM_COMMAND;
    outer.postParam = IDNO;
    EXPECT_EQ(outer.DoModal(kSimpleDialog, nullptr), IDNO);
    EXPECT_EQ(outer.nestedResult, IDYES);
}

TEST_F(WindowTest, ADialogWithoutEndModeStaysOpenOnItsButtonsAndOnClose) {
    ScriptedDialog dlg;
    ASSERT_EQ(dlg.Create(kSimpleDialog, nullptr, 77), S_OK);
    HWND hwnd = dlg.m_hWnd;
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_ID), 77);
    EXPECT_EQ(dlg.m_nEndMode, HVDLG_END_NONE);
    SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
    SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    cratest::PumpMessages(20);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(dlg.m_hWnd, hwnd);
    EXPECT_FALSE(dlg.End(hwnd, IDOK)) << "no end mode: End does nothing";
    dlg.Close();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.Create(9999, nullptr, 0), HV_E_IMAGELIST) << "no such template";
}

TEST_F(WindowTest, RunModelessDisablesTheOwnerForTheRunAndEndsThroughTheEndMessage) {
    RecordingWnd owner;
    ASSERT_EQ(CreateTop(&owner, WS_OVERLAPPEDWINDOW | WS_VISIBLE), S_OK);
    for (bool enabledBefore : {true, false}) {
        EnableWindow(owner.m_hWnd, enabledBefore);
        ScriptedDialog dlg;
        dlg.postMessage = WM_COMMAND;
        dlg.postParam = IDOK;
        ASSERT_EQ(dlg.RunModeless(kSimpleDialog, owner.m_hWnd, app.get(), 0), S_OK);
        EXPECT_EQ(IsWindowEnabled(owner.m_hWnd) != FALSE, enabledBefore)
            << "the owner is re-enabled only if it was enabled before";
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        EXPECT_TRUE(dlg.m_dwDlgFlags & HVDLG_F_ENDPOSTED);
        EXPECT_GT(dlg.filterCalls, 0) << "the modal filter was consulted";
        EXPECT_EQ(app->GetActiveDialog(), nullptr) << "the previous active dialog is back";
    }
    owner.Close();
}

namespace {

// Ends itself from the nested loop once it has seen that its owner is disabled and it is the active dialog.
class SelfCheckingDialog : public CHvDialog {
public:
    HWND owner = nullptr;
    bool ownerWasDisabled = false;
    bool wasActive = false;
    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITDIALOG) {
            SetTimer(hwnd, 1, 10, nullptr);
            return 1;
        }
        if (message == WM_TIMER) {
            KillTimer(hwnd, 1);
            ownerWasDisabled = !IsWindowEnabled(owner);
            wasActive = HvGetApp()->GetActiveDialog() == hwnd;
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return 1;
        }
        return CHvDialog::DialogProc(hwnd, message, wParam, lParam);
    }
};

} // namespace

TEST_F(WindowTest, RunModelessRunsANestedLoopWithTheDialogActiveAndTheOwnerDisabled) {
    RecordingWnd owner;
    ASSERT_EQ(CreateTop(&owner, WS_OVERLAPPEDWINDOW | WS_VISIBLE), S_OK);
    SelfCheckingDialog dlg;
    dlg.owner = owner.m_hWnd;
    ASSERT_EQ(dlg.RunModeless(kSimpleDialog, owner.m_hWnd, app.get(), 0), S_OK);
    EXPECT_TRUE(dlg.ownerWasDisabled);
    EXPECT_TRUE(dlg.wasActive);
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
    owner.Close();
}

TEST_F(WindowTest, IndirectDialogsAndTemplateSizes) {
    int w = -1, h = -1;
    EXPECT_EQ(CHvDialog::GetTemplateSize(kSimpleDialog, &w, &h, nullptr), S_OK);
    EXPECT_GT(w, 100);
    EXPECT_GT(h, 50);
    EXPECT_EQ(CHvDialog::GetTemplateSize(9999, &w, &h, nullptr), HV_E_IMAGELIST);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A template in memory: a popup dialog with no controls.
    struct {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } memory = {};
    memory.t.style = WS_POPUP | WS_CAPTION;
    memory.t.cx = 80;
    memory.t.cy = 40;
    ScriptedDialog dlg;
    ASSERT_EQ(dlg.CreateIndirect(&memory.t, nullptr, 5), S_OK);
    EXPECT_EQ(dlg.m_nTemplateId, -1);
    EXPECT_TRUE(dlg.sawInit);
    dlg.Close();
}

// ---- Subclassed controls ----

namespace {

class WatchingCtl : public CHvCtl {
public:
    int setTexts = 0;
    bool sawDestroy = false;
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SETTEXT) ++setTexts;
        if (message == WM_DESTROY) sawDestroy = true;
        return CHvCtl::WindowProc(hwnd, message, wParam, lParam);
    }
};

} // namespace

TEST_F(WindowTest, SubclassedControlsFindTheirObjectThroughTheProperty) {
    RecordingWnd parent;
    ASSERT_EQ(CreateTop(&parent), S_OK);
    WatchingCtl ctl;
    ASSERT_EQ(ctl.Create(L"EDIT", L"start", WS_CHILD | WS_VISIBLE, 0, 0, 0, 100, 20, parent.m_hWnd,
                         reinterpret_cast<HMENU>(3), nullptr),
              S_OK);
    HWND edit = ctl.m_hWnd;
    EXPECT_EQ(ctl.m_fCreated, 1);
    EXPECT_NE(ctl.m_pfnOrigWndProc, nullptr);
    EXPECT_EQ(GetPropW(edit, L"HvCtl"), static_cast<HANDLE>(&ctl));
    SetWindowTextW(edit, L"changed");
    EXPECT_EQ(ctl.setTexts, 1);
    wchar_t text[32];
    GetWindowTextW(edit, text, 32);
    EXPECT_STREQ(text, L"changed") << "the control's own procedure still works";

    // Unsubclassing restores the procedure and drops the binding.
    WNDPROC original = ctl.m_pfnOrigWndProc;
    ctl.Unsubclass();
    EXPECT_EQ(ctl.m_hWnd, nullptr);
    EXPECT_EQ(GetPropW(edit, L"HvCtl"), nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC)), original);
    SetWindowTextW(edit, L"again");
    EXPECT_EQ(ctl.setTexts, 1);

    // Subclass again, then destroy through the parent: the property goes and the object is unbound.
    WatchingCtl other;
    other.Subclass(edit);
    DestroyWindow(parent.m_hWnd);
    EXPECT_TRUE(other.sawDestroy);
    EXPECT_EQ(other.m_hWnd, nullptr);
    EXPECT_EQ(other.m_fCreated, 0);
}
