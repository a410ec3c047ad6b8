#include "rizu/divazaz/hvdrop.h"
#include "rizu/divazaz/hvmousehandler.h"
#include "rizu/divazaz/hvwnd.h"

#include "realinput.h"
#include "testapp.h"

#include <cratest/window_capture.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvdrop_test {

using namespace realinput;

constexpr wchar_t kClass[] = L"DropTest.Class";
constexpr wchar_t kPlainClass[] = L"DropTest.Plain";
constexpr int kClipType = 3;
constexpr int kEffectCopy = 1;

int g_payloadsAlive = 0;

struct Payload : CHvDropData {
    explicit Payload(std::string t) : text(std::move(t)) { ++g_payloadsAlive; }
    ~Payload() override { --g_payloadsAlive; }
    std::string text;
};

std::string At(const char* what, POINT p) {
    return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
}

// A target that records what it is told and accepts drops in its left half (client coordinates).
class RecordingTarget : public CHvDropTarget {
public:
    std::vector<std::string> log;
    int acceptBelowX = 100000;
    HRESULT enterAnswer = S_OK;
    CHvDropTarget* sub = nullptr;
    POINT subOffset = {0, 0};
    std::string dropped;
    POINT lastMove = {0, 0};

    int QueryDrop(POINT pt, CHvDropSource* source, CHvDropTarget** subTarget, POINT* offset) override {
        if (!sub) return CHvDropTarget::QueryDrop(pt, source, subTarget, offset);
        *subTarget = sub;
        *offset = subOffset;
        return 1;
    }
    int GetDropEffect(POINT pt, CHvDropSource*) override {
        return pt.x < acceptBelowX ? kEffectCopy : HVDROP_EFFECT_NONE;
    }
    intptr_t GetDragCursor(int effect, CHvDropSource*, intptr_t) override {
        return reinterpret_cast<intptr_t>(LoadCursorW(nullptr, effect == kEffectCopy ? IDC_HAND : IDC_NO));
    }
    HRESULT OnDragMove(POINT pt, DWORD, CHvDropSource*) override {
        lastMove = pt;
        return S_OK;
    }
    HRESULT OnDragEnter(CHvDropSource*, POINT pt) override {
        log.push_back(At("enter", pt));
        return enterAnswer;
    }
    HRESULT OnDragLeave(CHvDropSource*) override {
        log.push_back("leave");
        return S_OK;
    }
    HRESULT OnDrop(CHvDropSource* source, POINT pt, DWORD) override {
        log.push_back(At("drop", pt));
        if (auto* p = dynamic_cast<Payload*>(source->GetData())) dropped = p->text;
        return S_OK;
    }
    HRESULT OnDragCancel(CHvDropSource*, HWND, POINT) override {
        log.push_back("cancel");
        return S_OK;
    }
};

// A window that drags a payload with its mouse handler and shows the target's cursor as feedback.
class SourceWnd : public CHvWnd, public CHvMouseHandler {
public:
    explicit SourceWnd(int type)
        : CHvMouseHandler(HVMOUSE_CAPTURE | HVMOUSE_ESCAPECANCELS | HVMOUSE_FOCUS), source(type) {}
    CHvDropSource source;
    HRESULT endResult = E_PENDING;
    HWND dropWindow = nullptr;
    HCURSOR feedback = nullptr;

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result;
        if (HandleMessage(hwnd, message, wParam, lParam, &result)) return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    int OnButtonDown(HWND, UINT message, POINT, DWORD) override {
        return message == WM_LBUTTONDOWN ? HVGESTURE_PRESS : HVGESTURE_NONE;
    }
    int OnBeginDrag(HWND, POINT, DWORD, DWORD) override {
        source.SetData(new Payload("three clips"));
        return 1;
    }
    void OnMouseMove(HWND hwnd, POINT pt, DWORD keys, DWORD) override {
        if (!IsDragging()) return;
        source.UpdateTarget(hwnd, pt);
        source.NotifyMove(hwnd, pt, keys);
        feedback = reinterpret_cast<HCURSOR>(source.GetFeedback(0));
        if (feedback) SetCursor(feedback);
    }
    HCURSOR GetCursor(HWND hwnd, int hit) override {
        return feedback && IsDragging() ? feedback : CHvMouseHandler::GetCursor(hwnd, hit);
    }
    void OnButtonUp(HWND hwnd, UINT, POINT pt, DWORD keys, DWORD state) override {
        if ((state & 0xFF) == HVMSTATE_DRAGGING) endResult = source.EndDrag(FALSE, hwnd, pt, keys, &dropWindow);
    }
    void OnCancelDrag(HWND hwnd) override {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        endResult = source.EndDrag(TRUE, hwnd, pt, 0, &dropWindow);
    }
};

// The test host holds the source on the left and a target window with a child on the right; a second top-level
// window, never activated, stands beside it.
class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = divtest::StartApp();
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        CHvWnd::RegisterClass(&wc);
        // Plain windows: static controls are transparent to hit tests and so to WindowFromPoint.
        WNDCLASSW plain = {};
        plain.hInstance = GetModuleHandleW(nullptr);
        plain.lpszClassName = kPlainClass;
        plain.lpfnWndProc = DefWindowProcW;
        plain.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        plain.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        RegisterClassW(&plain);
        if (!panel) {
            host = Host();
            panel = CreateWindowExW(0, kPlainClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 150, 0, 250, 200,
                                    host, nullptr, nullptr, nullptr);
            inner = CreateWindowExW(0, kPlainClass, L"", WS_CHILD | WS_VISIBLE, 50, 40, 100, 100, panel, nullptr,
                                    nullptr, nullptr);
            if (!second) second = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPlainClass, L"", WS_POPUP | WS_VISIBLE,
                                     1120, 300, 150, 200, nullptr, nullptr, nullptr, nullptr);
        }
        Activate(host);
        g_payloadsAlive = 0;
    }
    void TearDown() override {
        if (src && src->m_hWnd) DestroyWindow(src->m_hWnd);
        src.reset();
        for (HWND w : {panel, second}) {
            for (int type : {HVDROP_TYPE_ANY, kClipType, 4}) {
                wchar_t name[64];
                HvDrop_FormatPropertyName(name, 64, type);
                RemovePropW(w, name);
            }
        }
        app.reset();
        EXPECT_EQ(g_payloadsAlive, 0) << "every dragged object is deleted";
    }
    static void TearDownTestSuite() {
        // The second top-level window stays for the rest of the program: hiding it is slow.
        DestroyWindow(panel);
        panel = inner = nullptr;
    }
    SourceWnd& OpenSource(int type) {
        src = std::make_unique<SourceWnd>(type);
        EXPECT_EQ(src->Create(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 150, 200, host, nullptr), S_OK);
        SetFocus(src->m_hWnd);
        return *src;
    }
    // A client point of a window in the source's client coordinates.
    POINT InSource(HWND w, int x, int y) const {
        POINT p = {x, y};
        MapWindowPoints(w, src->m_hWnd, &p, 1);
        return p;
    }

    static HWND host, panel, inner, second;
    divtest::AppPtr app;
    std::unique_ptr<SourceWnd> src;
};

HWND DropTest::host = nullptr;
HWND DropTest::panel = nullptr;
HWND DropTest::inner = nullptr;
HWND DropTest::second = nullptr;

TEST_F(DropTest, ADragOntoAChildWithoutTargetDropsOnItsAncestorWithThatAncestorsCoordinates) {
    RecordingTarget target;
    ASSERT_EQ(target.Register(panel, kClipType), S_OK);
    EXPECT_EQ(target.m_hWndDrop, panel);
    SourceWnd& s = OpenSource(kClipType);
    cratest::CaptureOnFailure capture(host);
    Move(s.m_hWnd, 40, 50);
    Press(kLeft);
    Move(s.m_hWnd, 60, 50);
    ASSERT_TRUE(s.IsDragging());
    EXPECT_EQ(s.source.GetTarget(), nullptr);
    EXPECT_EQ(s.feedback, nullptr) << "no feedback away from targets";
    // Over the inner child (no property): the panel takes the drag, in its own client coordinates.
    Move(inner, 30, 20);
    EXPECT_EQ(s.source.GetTarget(), &target);
    EXPECT_EQ(target.log, std::vector<std::string>{"enter 80,60"});
    EXPECT_EQ(target.lastMove.x, 80);
    EXPECT_EQ(target.lastMove.y, 60);
    EXPECT_EQ(s.feedback, LoadCursorW(nullptr, IDC_HAND)) << "the target's cursor is the feedback";
    EXPECT_EQ(::GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    Move(inner, 40, 25);
    EXPECT_EQ(target.log.size(), 1u) << "moving over the same target enters it once";
    Release(kLeft);
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter 80,60", "drop 90,65", "leave"}));
    EXPECT_EQ(target.dropped, "three clips");
    EXPECT_EQ(s.endResult, S_OK);
    EXPECT_EQ(s.dropWindow, panel);
    EXPECT_EQ(GetFocus(), panel) << "after the drop the target window takes the keyboard";
    EXPECT_FALSE(s.source.IsActive());
    EXPECT_EQ(g_payloadsAlive, 0);
    target.Unregister(panel, kClipType);
}

TEST_F(DropTest, ADragReachesATargetInAnotherTopLevelWindowAndEscapeCancelsIt) {
    RecordingTarget target;
    target.acceptBelowX = 75;
    ASSERT_EQ(target.Register(second, HVDROP_TYPE_ANY), S_OK);
    SourceWnd& s = OpenSource(kClipType);
    Move(s.m_hWnd, 40, 50);
    Press(kLeft);
    Move(s.m_hWnd, 60, 60);
    Move(second, 20, 30);
    EXPECT_EQ(s.source.GetTarget(), &target) << "the generic type takes every drag";
    EXPECT_EQ(s.source.GetLastEffect(), kEffectCopy);
    EXPECT_EQ(s.feedback, LoadCursorW(nullptr, IDC_HAND));
    // Where the target takes no drop, the feedback says so.
    Move(second, 120, 30);
    EXPECT_EQ(s.source.GetLastEffect(), HVDROP_EFFECT_NONE);
    EXPECT_EQ(s.feedback, LoadCursorW(nullptr, IDC_NO));
    Move(second, 20, 40);
    Tap(VK_ESCAPE);
    EXPECT_TRUE(s.IsIdle());
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter 20,30", "cancel", "leave"}));
    EXPECT_EQ(s.endResult, S_OK);
    EXPECT_EQ(s.dropWindow, nullptr);
    EXPECT_EQ(g_payloadsAlive, 0) << "a cancelled drag frees what it carried";
    Release(kLeft);
    EXPECT_EQ(target.log.size(), 3u) << "the release after a cancel drops nothing";
    target.Unregister(second, HVDROP_TYPE_ANY);
}

TEST_F(DropTest, TargetsAnswerOnlyTheirTypeOrTheGenericOne) {
    OpenSource(kClipType);
    RecordingTarget clips;
    ASSERT_EQ(clips.Register(panel, kClipType), S_OK);
    struct Case {
        int sourceType;
        bool found;
    } cases[] = {{kClipType, true}, {4, false}, {HVDROP_TYPE_ANY, false}};
    const POINT over = InSource(panel, 10, 10);
    for (const Case& c : cases) {
        CHvDropSource source(c.sourceType);
        source.SetData(new Payload("x"));
        EXPECT_EQ(source.UpdateTarget(src->m_hWnd, over), c.found) << c.sourceType;
        EXPECT_EQ(source.GetTarget() != nullptr, c.found) << c.sourceType;
        source.EndDrag(TRUE, src->m_hWnd, over, 0, nullptr);
    }
    // The generic registration takes a source of any type, beside a typed one.
    RecordingTarget any;
    ASSERT_EQ(any.Register(panel, HVDROP_TYPE_ANY), S_OK);
    CHvDropSource other(4);
    other.SetData(new Payload("y"));
    EXPECT_TRUE(other.UpdateTarget(src->m_hWnd, over));
    EXPECT_EQ(other.GetTarget(), &any);
    CHvDropSource typed(kClipType);
    typed.SetData(new Payload("z"));
    EXPECT_TRUE(typed.UpdateTarget(src->m_hWnd, over));
    EXPECT_EQ(typed.GetTarget(), &clips) << "the drag's own type comes first";
    // A disabled target is invisible.
    clips.m_fDropEnabled = 0;
    CHvDropSource again(kClipType);
    again.SetData(new Payload("w"));
    EXPECT_TRUE(again.UpdateTarget(src->m_hWnd, over));
    EXPECT_EQ(again.GetTarget(), &any);
    // Inactive sources find nothing.
    CHvDropSource idle(kClipType);
    EXPECT_FALSE(idle.UpdateTarget(src->m_hWnd, over));
    EXPECT_EQ(idle.GetFeedback(0), 0);
}

TEST_F(DropTest, LeavingEveryTargetLeavesOnceAndEndingWithoutATargetSaysSo) {
    OpenSource(kClipType);
    RecordingTarget target;
    ASSERT_EQ(target.Register(panel, kClipType), S_OK);
    CHvDropSource source(kClipType);
    EXPECT_EQ(source.SetData(new Payload("a")), S_OK);
    EXPECT_TRUE(source.IsActive());
    EXPECT_TRUE(source.UpdateTarget(src->m_hWnd, InSource(panel, 5, 5)));
    EXPECT_EQ(target.m_hWndDrop, panel);
    // Back over the source itself: no target any more, one leave.
    EXPECT_FALSE(source.UpdateTarget(src->m_hWnd, {20, 20}));
    EXPECT_FALSE(source.UpdateTarget(src->m_hWnd, {30, 20}));
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter 5,5", "leave"}));
    EXPECT_EQ(target.m_hWndDrop, nullptr);
    EXPECT_EQ(source.NotifyMove(src->m_hWnd, {30, 20}, 0), 0);
    HWND dropWindow = panel;
    EXPECT_EQ(source.EndDrag(FALSE, src->m_hWnd, {30, 20}, 0, &dropWindow), HVDROP_S_NOTARGET);
    EXPECT_EQ(dropWindow, nullptr);
    EXPECT_EQ(g_payloadsAlive, 0) << "the object goes even without a target";
    EXPECT_EQ(source.GetData(), nullptr);
}

TEST_F(DropTest, ARefusingTargetIsAbsentAndIsAskedAgainLater) {
    OpenSource(kClipType);
    RecordingTarget target;
    target.enterAnswer = E_FAIL;
    ASSERT_EQ(target.Register(panel, kClipType), S_OK);
    CHvDropSource source(kClipType);
    source.SetData(new Payload("a"));
    const POINT over = InSource(panel, 5, 5);
    EXPECT_FALSE(source.UpdateTarget(src->m_hWnd, over));
    EXPECT_EQ(source.GetLastEffect(), HVDROP_EFFECT_NONE);
    EXPECT_FALSE(source.UpdateTarget(src->m_hWnd, over));
    EXPECT_EQ(target.log, (std::vector<std::string>{"enter 5,5", "enter 5,5"})) << "no leave after a refusal";
    target.enterAnswer = S_OK;
    EXPECT_TRUE(source.UpdateTarget(src->m_hWnd, over));
    EXPECT_EQ(source.EndDrag(FALSE, src->m_hWnd, over, 0, nullptr), S_OK);
    EXPECT_EQ(target.log.back(), "leave");
}

TEST_F(DropTest, ASubTargetSeesPointsFromItsOwnOrigin) {
    OpenSource(kClipType);
    RecordingTarget part;
    RecordingTarget window;
    window.sub = &part;
    window.subOffset = {10, 20};
    ASSERT_EQ(window.Register(panel, kClipType), S_OK);
    CHvDropSource source(kClipType);
    source.SetData(new Payload("a"));
    EXPECT_TRUE(source.UpdateTarget(src->m_hWnd, InSource(panel, 50, 60)));
    EXPECT_EQ(source.GetTarget(), &part);
    EXPECT_EQ(part.m_hWndDrop, panel) << "the sub-target knows the window where it was found";
    EXPECT_EQ(part.log, std::vector<std::string>{"enter 40,40"});
    EXPECT_TRUE(window.log.empty());
    source.NotifyMove(src->m_hWnd, InSource(panel, 60, 70), 0);
    EXPECT_EQ(part.lastMove.x, 50);
    EXPECT_EQ(part.lastMove.y, 50);
    // The drop point is the window's, without the sub-target's offset.
    EXPECT_EQ(source.EndDrag(FALSE, src->m_hWnd, InSource(panel, 60, 70), 0, nullptr), S_OK);
    EXPECT_EQ(part.log, (std::vector<std::string>{"enter 40,40", "drop 60,70", "leave"}));
}

TEST(DropRegistration, ThePropertyNameCarriesTheTypeAndRegistrationNeedsAWindow) {
    wchar_t name[260];
    HvDrop_FormatPropertyName(name, 260, 17);
    EXPECT_STREQ(name, L"DIVAZAZ-HVDROP17");
    HvDrop_FormatPropertyName(name, 8, 17);
    EXPECT_STREQ(name, L"DIVAZAZ") << "cut to the room, always terminated";
    CHvDropTarget t;
    EXPECT_EQ(t.m_fDropEnabled, 1);
    EXPECT_EQ(t.Register(nullptr, 3), E_FAIL);
    EXPECT_EQ(t.m_hWndDrop, nullptr);
    HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(t.Register(w, 3), S_OK);
    EXPECT_EQ(GetPropW(w, L"DIVAZAZ-HVDROP3"), static_cast<HANDLE>(&t));
    EXPECT_EQ(t.Unregister(w, 3), S_OK);
    EXPECT_EQ(GetPropW(w, L"DIVAZAZ-HVDROP3"), nullptr);
    DestroyWindow(w);
}

} // namespace hvdrop_test
