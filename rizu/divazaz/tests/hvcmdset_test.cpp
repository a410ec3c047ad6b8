#include "rizu/divazaz/hvcmdset.h"
#include "rizu/divazaz/hvcmdsetauto.h"
#include "testapp.h"

#include "rizu/hvprogress.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace hvcmdset_test {

using divtest::AppPtr;
using divtest::StartApp;

constexpr int kPlain = 100, kChecked = 101, kDisabled = 102, kRemoved = 103, kRemoved2 = 104, kNoOpinion = 105;
constexpr int kBase = 106, kChord = 107, kChordOther = 108, kMasked = 109, kReport = 110, kFollow = 111;
constexpr int kTyped = 112, kThreaded = 113, kStubborn = 114, kFails = 115;

std::vector<std::wstring> g_runs;     // "name" of every run, in order
std::vector<std::wstring> g_observed; // "start:name(params)" / "end:name"
std::vector<std::wstring> g_reports;
int g_progressDone = 0;
LONG volatile g_threadedGo = 0;

// Commands that answer a state word and note their runs.
class Recording : public CHvCommand {
public:
    explicit Recording(int32_t state) : m_state(state) {}
    int32_t QueryState(CHvCommandAppState*, const HvCommandEntry*, int) override { return m_state; }
    int Prepare(CHvCommandAppState*, CHvCommandData*, HRESULT* result) override {
        *result = S_OK;
        return 0;
    }
    HRESULT Execute(CHvCommandAppState* state, CHvCommandData*, CHvCommandUpdateInfo* update) override {
        g_runs.push_back(std::to_wstring(m_nId) + L"@" + std::to_wstring(state->m_seed.nKind));
        if (m_nId == kFollow) update->m_nFollowUpId = kPlain;
        if (m_nId == kFails) return E_ACCESSDENIED;
        return S_OK;
    }
    int32_t m_state;
};

// A reporter of kind 5 results that notes what it was told.
class NotingReporter : public IHvCommandReporter {
public:
    void Report(HWND, HRESULT code, UINT messageId) override {
        g_reports.push_back(std::to_wstring(static_cast<uint32_t>(code)) + L"/" + std::to_wstring(messageId));
    }
};

class Reporting : public Recording {
public:
    Reporting() : Recording(HVCMDSTATE_ENABLED) {}
    HRESULT Execute(CHvCommandAppState* state, CHvCommandData* data, CHvCommandUpdateInfo* update) override {
        Recording::Execute(state, data, update);
        void* block = HvMem_AllocZ(sizeof(NotingReporter));
        update->m_result.pReporter = new (block) NotingReporter;
        update->m_result.nReportKind = 5;
        update->m_result.hrResult = E_ABORT;
        update->m_result.nMessageId = 777;
        update->m_result.fReportEnabled = 1;
        return E_ABORT;
    }
};

// Parameters: an INT32 then a STRING.
class TypedData : public CHvCommandData {
public:
    ~TypedData() override {
        delete m_number;
        delete m_text;
    }
    HRESULT Init() override {
        m_number = new CHvType_Int32_SliderEdit;
        m_text = new CHvType_String_Edit;
        m_nParams = 2;
        HRESULT hr = m_number->Init(nullptr, 0);
        return SUCCEEDED(hr) ? m_text->Init(nullptr, 0) : hr;
    }
    CHvType* GetParam(int index) override { return index == 0 ? m_number : (index == 1 ? m_text : nullptr); }
    CHvType* m_number = nullptr;
    CHvType* m_text = nullptr;
};

std::wstring g_typedSeen;

class Typed : public Recording {
public:
    Typed() : Recording(HVCMDSTATE_ENABLED) {}
    CHvCommandData* CreateData() override { return new (std::nothrow) TypedData; }
    HRESULT Execute(CHvCommandAppState* state, CHvCommandData* data, CHvCommandUpdateInfo* update) override {
        auto* d = static_cast<TypedData*>(data);
        int32_t n = 0;
        int got = 0;
        d->m_number->GetValue(&n, 4, &got);
        int size = 0;
        d->m_text->GetValueSize(&size);
        std::vector<wchar_t> text(static_cast<size_t>(size / 2 + 1));
        d->m_text->GetValue(text.data(), size, &got);
        g_typedSeen = std::to_wstring(n) + L":" + text.data();
        return Recording::Execute(state, data, update);
    }
};

// A long command: runs on the worker until it is cancelled or told to finish.
class Threaded : public Recording {
public:
    explicit Threaded(bool cancellable) : Recording(HVCMDSTATE_ENABLED), m_cancellable(cancellable) {}
    HRESULT CreateThreadedInfo(CHvCommandAppState*, CHvCommandData*, CHvCommandUpdateInfo*,
                               CHvThreadedCommandInfo** out) override {
        *out = new (std::nothrow) CHvThreadedCommandInfo;
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT WaitThreaded(CHvThreadedCommandInfo*, HANDLE) override { return S_OK; }
    HRESULT ExecuteThreaded(CHvThreadedCommandInfo*, IHvProgress* progress) override {
        progress->SetPos(50);
        for (int i = 0; i < 5000; ++i) {
            if (progress->IsCancelled() != S_OK) return HV_E_CANCELLED;
            if (InterlockedCompareExchange(&g_threadedGo, 0, 0)) return S_OK;
            Sleep(1);
        }
        return E_FAIL;
    }
    HRESULT OnThreadedDone(CHvThreadedCommandInfo* info, BOOL cancelled) override {
        g_runs.push_back(std::wstring(cancelled ? L"cancelled:" : L"done:") + std::to_wstring(info->m_hr == S_OK));
        return S_OK;
    }
    void OnThreadedProgress(CHvThreadedCommandInfo*, int percent) override {
        if (percent == 100) ++g_progressDone;
    }
    bool CanCancel(int) override { return m_cancellable; }
    bool m_cancellable;
};

template <int32_t State> CHvCommand* MakeRecording(const HvCommandRow*) {
    return new (std::nothrow) Recording(State);
}
template <class T> CHvCommand* Make(const HvCommandRow*) {
    return new (std::nothrow) T;
}
CHvCommand* MakeThreaded(const HvCommandRow*) {
    return new (std::nothrow) Threaded(true);
}
CHvCommand* MakeStubborn(const HvCommandRow*) {
    return new (std::nothrow) Threaded(false);
}

constexpr int32_t E = HVCMDSTATE_ENABLED;
constexpr int32_t N = HVCMD_REPORT_NEVER;
const HvCommandRow kRows[] = {
    {L"Plain", kPlain, 3, VK_F5, 0, 0, MakeRecording<E>, 0, N, 0, 0, 0},
    {L"Checked", kChecked, -1, 0, 0, 0, MakeRecording<E | HVCMDSTATE_CHECKED | HVCMDSTATE_RADIO>, 0, N, 0, 0, 0},
    {L"Disabled", kDisabled, -1, VK_F6, 0, 0, MakeRecording<0>, 0, N, 0, 0, 0},
    {L"Removed", kRemoved, -1, 0, 0, 0, MakeRecording<HVCMDSTATE_REMOVE>, 0, N, 0, 0, 0},
    {L"Removed2", kRemoved2, -1, 0, 0, 0, MakeRecording<HVCMDSTATE_REMOVE | E>, 0, N, 0, 0, 0},
    {L"NoOpinion", kNoOpinion, -1, 0, 0, 0, MakeRecording<HVCMDSTATE_NOOPINION>, 0, N, 0, 0, 0},
    {L"Base", kBase, -1, 0, 0, 0, nullptr, 0, N, 0, 0, 0},
    {L"Chord", kChord, -1, 'K', 'A', 4, MakeRecording<E>, 0, N, 0, 0, 0},
    {L"ChordOther", kChordOther, -1, 'K', 'B', 4, MakeRecording<E>, 0, N, 0, 0, 0},
    {L"Masked", kMasked, -1, VK_F7, 0, 0, MakeRecording<E>, HVCMD_F_NOKEYS, N, 0, 0, 0x10},
    {L"Report", kReport, -1, 0, 0, 0, Make<Reporting>, 0, 0, 0, 0, 0},
    {L"Follow", kFollow, -1, 0, 0, 0, MakeRecording<E>, 0, N, 0, 0, 0},
    {L"Typed", kTyped, -1, 0, 0, 0, Make<Typed>, 0, N, 0, 0, 0},
    {L"Threaded", kThreaded, -1, 0, 0, 0, MakeThreaded, HVCMD_F_THREADED, N, 0, 0, 0},
    {L"Stubborn", kStubborn, -1, 0, 0, 0, MakeStubborn, HVCMD_F_THREADED, N, 0, 0, 0},
    {L"Fails", kFails, -1, 0, 0, 0, MakeRecording<E>, 0, N, 0, 0, 0},
};

class TestSet : public CHvCommandSet {
public:
    HRESULT GetCurrentState(HvCommandStateSeed* out, const HvCommandStateSeed*, int) override {
        *out = {7, 0};
        return S_OK;
    }
};

class Observer : public CHvExceptionObserver {
public:
    void OnException(EXCEPTION_POINTERS*, const char*) override {}
    void OnCommandStart(const wchar_t* name, const wchar_t* params) override {
        g_observed.push_back(std::wstring(L"start:") + name + L"(" + params + L")");
    }
    void OnCommandEnd(const wchar_t* name, const wchar_t*, HRESULT) override {
        g_observed.push_back(std::wstring(L"end:") + name);
    }
};

TestSet* g_set = nullptr;

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (g_set && g_set->OnWindowMessage(window, message, wParam, lParam, &result)) return result;
    if (message == WM_COMMAND && g_set) {
        g_set->ExecuteCommand(LOWORD(wParam), nullptr, HVCMD_MODE_MENU, nullptr, nullptr);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump(DWORD milliseconds, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void HoldKeys(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int k : keys) state[k] = 0x80;
    SetKeyboardState(state);
}

class CommandSetTest : public testing::Test {
protected:
    void SetUp() override {
        app = StartApp();
        ASSERT_TRUE(app);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = MainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CmdSetTestMain";
        RegisterClassW(&wc);
        main = CreateWindowW(L"CmdSetTestMain", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(main);
        app->SetMainWndHandle(main);
        app->SetExceptionObserver(&observer);
        g_set = &set;
        ASSERT_EQ(set.Init(kRows, static_cast<int>(sizeof kRows / sizeof kRows[0])), S_OK);
        g_runs.clear();
        g_observed.clear();
        g_reports.clear();
        g_progressDone = 0;
        g_threadedGo = 0;
        HoldKeys({});
    }
    void TearDown() override {
        set.Term();
        g_set = nullptr;
        if (app) {
            app->SetExceptionObserver(nullptr);
            app->SetMainWndHandle(nullptr);
        }
        DestroyWindow(main);
    }

    AppPtr app;
    HWND main = nullptr;
    TestSet set;
    Observer observer;
};

} // namespace hvcmdset_test

namespace hvcmdset_test {

TEST_F(CommandSetTest, FindsCommandsByIdAndNameAndKnowsTheirKeys) {
    EXPECT_EQ(set.GetCommandCount(), 16);
    HvCommandEntry* e = nullptr;
    ASSERT_EQ(set.FindById(kChord, &e), S_OK);
    EXPECT_STREQ(e->row.pszName, L"Chord");
    EXPECT_EQ(e->pCommand->m_nId, kChord);
    EXPECT_EQ(set.FindById(99, &e), HV_E_NOTFOUND);
    EXPECT_EQ(set.GetIdByName(L"Typed"), kTyped);
    EXPECT_EQ(set.GetIdByName(L"typed"), -1) << "names compare exactly";
    EXPECT_EQ(set.SetImage(kPlain, 9), S_OK);
    ASSERT_EQ(set.FindById(kPlain, &e), S_OK);
    EXPECT_EQ(e->row.nImage, 9);
    uint16_t binding[3];
    ASSERT_EQ(set.GetKeyBinding(kChord, binding), S_OK);
    EXPECT_EQ(binding[0], 'K');
    EXPECT_EQ(binding[1], 'A');
    EXPECT_EQ(binding[2], 4);
    wchar_t text[64] = L"Chord";
    ASSERT_EQ(set.AppendKeyText(kChord, text, 64), S_OK);
    EXPECT_STREQ(text, L"Chord (Ctrl+K, A)");
    wchar_t none[16] = L"Base";
    set.AppendKeyText(kBase, none, 16);
    EXPECT_STREQ(none, L"Base");
}

TEST_F(CommandSetTest, RunsEnabledCommandsOnlyAndTellsTheObserver) {
    EXPECT_EQ(set.ExecuteCommand(kPlain, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), S_OK);
    EXPECT_EQ(set.ExecuteCommand(kDisabled, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), HV_S_NOTHINGDONE);
    EXPECT_EQ(set.ExecuteCommand(kNoOpinion, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), S_OK)
        << "no opinion counts as enabled";
    EXPECT_EQ(set.ExecuteCommand(kBase, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), HV_S_NOTHINGDONE)
        << "the base Prepare never runs the command";
    const HvCommandStateSeed seed = {3, 0};
    EXPECT_EQ(set.ExecuteCommand(kPlain, nullptr, HVCMD_MODE_MENU, nullptr, &seed), S_OK);
    EXPECT_EQ(set.ExecuteCommand(kFails, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), E_ACCESSDENIED);
    EXPECT_EQ(set.ExecuteCommand(4242, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), HV_E_NOTFOUND);
    EXPECT_EQ(g_runs, (std::vector<std::wstring>{L"100@7", L"105@7", L"100@3", L"115@7"}))
        << "kind 0 asks the set for its current state";
    ASSERT_EQ(g_observed.size(), 9u) << "four runs, and the start of Base, which Prepare stopped";
    EXPECT_EQ(g_observed[0], L"start:Plain()");
    EXPECT_EQ(g_observed[1], L"end:Plain");
    EXPECT_TRUE(set.IsEnabledForSeed(kPlain, &seed));
    EXPECT_FALSE(set.IsEnabledForSeed(kDisabled, &seed));
    EXPECT_TRUE(set.IsEnabledForSeed(kNoOpinion, &seed));
}

TEST_F(CommandSetTest, MenusTakeTheStatesAndLoseRemovedItems) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kPlain, L"Plain");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kRemoved, L"Removed");
    AppendMenuW(menu, MF_STRING, kRemoved2, L"Removed2");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING | MF_CHECKED, kDisabled, L"Disabled");
    AppendMenuW(sub, MF_STRING | MF_GRAYED, kNoOpinion, L"NoOpinion");
    AppendMenuW(sub, MF_STRING, kChecked, L"Checked");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Sub");
    ASSERT_EQ(set.UpdateMenuForSeed(menu, nullptr), S_OK);
    EXPECT_EQ(GetMenuItemCount(menu), 3) << "both removed items and the doubled separator go";
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(kPlain));
    EXPECT_EQ(GetMenuState(menu, kPlain, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), 0u);
    EXPECT_EQ(GetMenuState(sub, kDisabled, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), static_cast<UINT>(MF_GRAYED));
    EXPECT_TRUE(GetMenuState(sub, kNoOpinion, MF_BYCOMMAND) & MF_GRAYED) << "no opinion leaves the item";
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE;
    GetMenuItemInfoW(sub, kChecked, FALSE, &mii);
    EXPECT_TRUE(mii.fState & MFS_CHECKED);
    EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);
    DestroyMenu(menu);
    EXPECT_EQ(set.UpdateMenuForSeed(nullptr, nullptr), E_INVALIDARG);
}

TEST_F(CommandSetTest, KeysRunCommandsAndChordsWaitForTheirSecondKey) {
    EXPECT_EQ(set.TranslateKey(WM_KEYDOWN, VK_F5, 0, nullptr), 1);
    EXPECT_EQ(set.TranslateKey(WM_KEYUP, VK_F5, 0, nullptr), 0);
    EXPECT_EQ(set.TranslateKey(WM_KEYDOWN, VK_F9, 0, nullptr), 0) << "an unbound key is left alone";
    EXPECT_EQ(set.TranslateKey(WM_KEYDOWN, VK_F7, 0, nullptr), 0) << "keys of a NOKEYS row are off by default";
    const HvCommandStateSeed masked = {0x10, 0};
    EXPECT_EQ(set.TranslateKey(WM_KEYDOWN, VK_F7, 0, &masked), 1) << "the seed's kind selects by the key mask";

    HoldKeys({VK_CONTROL});
    EXPECT_EQ(set.TranslateKey(WM_KEYDOWN, 'K', 0, nullptr), 1) << "the chord's first key is consumed";
    EXPECT_EQ(set.m_chord[0], 'K');
    HoldKeys({});
    EXPECT_EQ(set.TranslateKey(WM_KEYDOWN, 'B', 0, nullptr), 1);
    EXPECT_EQ(set.m_chord[0], 0);
    HoldKeys({VK_CONTROL});
    set.TranslateKey(WM_KEYDOWN, 'K', 0, nullptr);
    HoldKeys({});
    EXPECT_EQ(set.TranslateKey(WM_KEYDOWN, 'Z', 0, nullptr), 1) << "a wrong second key is swallowed";
    EXPECT_EQ(set.TranslateKey(WM_KEYDOWN, 'K', 0, nullptr), 0) << "K alone is not a chord start";
    EXPECT_EQ(g_runs, (std::vector<std::wstring>{L"100@7", L"109@16", L"108@7"}));
}

TEST_F(CommandSetTest, PostedCommandsAndFollowUpsArriveThroughTheMainWindow) {
    const HvCommandStateSeed none = {0, 0};
    EXPECT_EQ(set.PostCommand(&none, kPlain), E_OUTOFMEMORY);
    EXPECT_EQ(set.PostCommand(nullptr, kPlain), E_OUTOFMEMORY);
    const HvCommandStateSeed seed = {5, 0};
    ASSERT_EQ(set.PostCommand(&seed, kPlain), S_OK);
    EXPECT_TRUE(g_runs.empty()) << "not before the message arrives";
    Pump(2000, [] { return !g_runs.empty(); });
    EXPECT_EQ(g_runs, (std::vector<std::wstring>{L"100@5"}));

    g_runs.clear();
    ASSERT_EQ(set.ExecuteCommand(kFollow, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), S_OK);
    Pump(2000, [] { return g_runs.size() == 2; });
    EXPECT_EQ(g_runs, (std::vector<std::wstring>{L"111@7", L"100@7"}));
}

TEST_F(CommandSetTest, AResultRecordReachesItsReporter) {
    EXPECT_EQ(set.ExecuteCommand(kReport, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), E_ABORT);
    EXPECT_EQ(g_reports, (std::vector<std::wstring>{std::to_wstring(static_cast<uint32_t>(E_ABORT)) + L"/777"}));
}

TEST_F(CommandSetTest, AutomationCallsCommandsByNameWithTypedArguments) {
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(set.GetDispatch(&dispatch), S_OK);
    OLECHAR name[] = L"Typed";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, kTyped);
    OLECHAR unknown[] = L"Nothing";
    LPOLESTR unknownNames[] = {unknown};
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, unknownNames, 1, 0, &id), S_OK);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    // Arguments arrive last first: (42, "hello") is rgvarg {"hello", 42}.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    V_VT(&args[0]) = VT_BSTR;
    V_BSTR(&args[0]) = SysAllocString(L"hello");
    V_VT(&args[1]) = VT_I4;
    V_I4(&args[1]) = 42;
    DISPPARAMS params = {args, nullptr, 2, 0};
    EXPECT_EQ(dispatch->Invoke(kTyped, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(g_typedSeen, L"42:hello");

    struct Refused {
        VARTYPE first, second;
    } refused[] = {{VT_BSTR, VT_BSTR}, {VT_I4, VT_BOOL}, {VT_R8, VT_BSTR}, {VT_I4, VT_DISPATCH}};
    for (const Refused& r : refused) {
        VARIANT bad[2];
        VariantInit(&bad[0]);
        VariantInit(&bad[1]);
        V_VT(&bad[1]) = r.first;
        V_VT(&bad[0]) = r.second;
        DISPPARAMS p = {bad, nullptr, 2, 0};
        EXPECT_EQ(dispatch->Invoke(kTyped, IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), E_INVALIDARG)
            << r.first << "," << r.second;
    }
    DISPPARAMS one = {args, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(kTyped, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), E_INVALIDARG)
        << "the argument count must match";
    EXPECT_EQ(dispatch->Invoke(DISPID_UNKNOWN, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              static_cast<HRESULT>(0x8004E00A));
    VariantClear(&args[0]);

    set.Term();
    EXPECT_EQ(dispatch->Invoke(kTyped, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), E_FAIL)
        << "a dispatch that outlives its set answers E_FAIL";
    dispatch->Release();
}

TEST_F(CommandSetTest, ThreadedCommandsRunOnTheWorkerAndCanBeCancelled) {
    ASSERT_EQ(set.ExecuteCommand(kThreaded, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), S_OK);
    Pump(5000, [&] { return set.GetRunningInfo() != nullptr; });
    EXPECT_TRUE(set.CancelThreaded(1));
    Pump(5000, [] { return g_runs.size() == 2; });
    EXPECT_EQ(g_runs, (std::vector<std::wstring>{L"113@7", L"cancelled:0"}));
    EXPECT_EQ(g_progressDone, 0);

    g_runs.clear();
    ASSERT_EQ(set.ExecuteCommand(kStubborn, nullptr, HVCMD_MODE_MENU, nullptr, nullptr), S_OK);
    Pump(5000, [&] { return set.GetRunningInfo() != nullptr; });
    EXPECT_FALSE(set.CancelThreaded(1)) << "a command that may not be cancelled keeps running";
    InterlockedExchange(&g_threadedGo, 1);
    Pump(5000, [] { return g_runs.size() == 2; });
    EXPECT_EQ(g_runs, (std::vector<std::wstring>{L"114@7", L"done:1"}));
    EXPECT_EQ(g_progressDone, 1) << "a finished command hears 100 percent";
    EXPECT_EQ(set.WaitForWorkerIdle(2000), S_OK);
}

} // namespace hvcmdset_test
