#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvskynfw.h"
#include "rizu/divazaz/hvwnd.h"
#include "testapp.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <shlobj.h>
#include <string>

using namespace divtest;

TEST(AppStartup, TheDefaultFeatureWordMakesOnlyTheSkinManagerAndTheDrawDibPoolStep) {
    AppPtr app = StartApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(HvGetApp(), app.get());
    EXPECT_NE(app->GetSkinManager(), nullptr);
    EXPECT_NE(dynamic_cast<CHvWSkynManagerFramework*>(app->GetSkinManager()), nullptr);
    EXPECT_TRUE(app->GetSkinManager()->IsInitialized());
    EXPECT_EQ(app->GetIdleManager(), nullptr);
    EXPECT_EQ(app->GetAnimator(), nullptr);
    EXPECT_EQ(app->GetRunState(), HVAPP_RUN_NOTSTARTED);
    EXPECT_EQ(app->GetUIThreadId(), GetCurrentThreadId());
    EXPECT_NE(app->GetSettings(), nullptr);
    EXPECT_NE(app->GetLanguage(), nullptr);
    EXPECT_NE(app->GetCloseHidingDialogMessage(), 0u);
    // Without an idle manager the idle passes end at once.
    EXPECT_EQ(app->WaitForWork(0, 0), 0);
    EXPECT_EQ(app->WaitForWork(5, 1), 0);
    EXPECT_EQ(app->WaitForWork(-1, 0), 1);
    EXPECT_EQ(app->RunIdle(0, 0, 0), 0);
    EXPECT_EQ(app->RunIdle(-1, 0, 0), 1);
}

TEST(AppStartup, IdentityTextsClassNamesAndHelpAddressFollowTheVersionWord) {
    AppPtr app = StartApp();
    ASSERT_TRUE(app);
    EXPECT_STREQ(app->GetAppText(HVAPP_TEXT_PRODUCT), L"Name");
    EXPECT_STREQ(app->GetAppText(HVAPP_TEXT_VERSIONED), L"Name 12.0");
    EXPECT_STREQ(app->GetAppText(HVAPP_TEXT_PLAIN), L"Name");
    EXPECT_STREQ(app->GetAppText(HVAPP_TEXT_TITLE), L"Name 12.0");
    EXPECT_STREQ(app->GetAppText(HVAPP_TEXT_COMPANY), L"Test Company");
    EXPECT_STREQ(app->GetAppText(HVAPP_TEXT_VERSION), L"12.0 (build 726) 64-bit");
    EXPECT_EQ(std::wcslen(app->GetAppText(HVAPP_TEXT_BUILDYEAR)), 4u);
    wchar_t name[260];
    ASSERT_EQ(app->MakeWindowClassName(name, L"Frame"), S_OK);
    EXPECT_STREQ(name, L"Name 12.0.Frame.Class");
    EXPECT_STREQ(app->GetStaticClassName(), L"Name 12.0.Static.Class");
    EXPECT_STREQ(app->GetStaticHVClassName(), L"Name 12.0.StaticHV.Class");
    WNDCLASSW wc;
    EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), L"Name 12.0.StaticHV.Class", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
    wchar_t url[2084];
    ASSERT_EQ(app->BuildHelpUrl(55, url, 2084), S_OK);
    std::wstring u(url);
    EXPECT_NE(u.find(L"version=12.0&build=726&lang="), std::wstring::npos) << u;
    EXPECT_NE(u.find(L"&id=55"), std::wstring::npos) << u;
    wchar_t title[260];
    app->FormatTitle(title, L"Untitled");
    EXPECT_STREQ(title, L"Name 12.0 (Untitled)");
    EXPECT_EQ(app->GetSettingsVersion(), 0x0C0002D6u);
    EXPECT_STREQ(app->GetShortName(), L"Name");
    app->SetAppText(9, L"About text");
    EXPECT_STREQ(app->GetAppText(9), L"About text");

    // The static classes go at shut-down.
    app->Term();
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), L"Name 12.0.StaticHV.Class", &wc));
    EXPECT_EQ(app->GetSkinManager(), nullptr);
    EXPECT_EQ(app->GetSettings(), nullptr);
    EXPECT_EQ(app->GetLanguage(), nullptr) << "the language module opened here is closed";
}

TEST(AppStartup, UnversionedIdentityUsesThePlainNameAndVersionZero) {
    AppPtr app = StartApp(HVEXEC_F_DEFAULT | HVEXEC_F_UNVERSIONED);
    ASSERT_TRUE(app);
    EXPECT_STREQ(app->GetAppText(HVAPP_TEXT_TITLE), L"Name");
    EXPECT_EQ(app->GetSettingsVersion(), 0u);
    wchar_t title[260];
    app->FormatTitle(title, L"x");
    EXPECT_STREQ(title, L"Name (x)");
}

TEST(AppStartup, AnIdleManagerIsMadeWhenAskedForAndAGivenLanguageIsNotClosed) {
    HHVLANG lang = nullptr;
    ASSERT_EQ(HvLang_Open(GetModuleHandleW(nullptr), 0x409, &lang), S_OK);
    auto* app = new CHvApp;
    CHvAppInfo* info = MakeInfo(HVEXEC_F_DEFAULT | HVEXEC_F_IDLEMANAGER);
    ASSERT_EQ(app->Init(GetModuleHandleW(nullptr), lang, info), S_OK);
    EXPECT_NE(app->GetIdleManager(), nullptr);
    EXPECT_EQ(app->GetLanguage(), lang);
    app->Term();
    EXPECT_EQ(app->GetIdleManager(), nullptr);
    EXPECT_EQ(app->GetLanguage(), lang) << "not owned: kept";
    EXPECT_EQ(HvLang_GetLCID(lang), 0x409u);
    delete app;
    delete info;
    HvLang_Close(lang);
}

namespace {

// A skin manager whose initialisation fails.
class FailingSkin : public CHvWSkynManagerFramework {
public:
    static inline bool destroyed = false;
    ~FailingSkin() override { destroyed = true; }
    HRESULT AddCustomElements(IHvWSkynManagerAdd*) override { return E_ACCESSDENIED; }
};

class AppWithFailingSkin : public CHvApp {
public:
    CHvWSkynManager* CreateSkinManager() override { return new FailingSkin; }
};

} // namespace

TEST(AppStartup, AFailingStepTearsDownWhatWasBuiltAndReturnsItsError) {
    HRESULT hr = S_OK;
    FailingSkin::destroyed = false;
    auto* app = new AppWithFailingSkin;
    CHvAppInfo* info = MakeInfo(HVEXEC_F_DEFAULT | HVEXEC_F_IDLEMANAGER);
    hr = app->Init(GetModuleHandleW(nullptr), nullptr, info);
    EXPECT_EQ(hr, E_ACCESSDENIED);
    EXPECT_TRUE(FailingSkin::destroyed) << "the failed manager is deleted";
    EXPECT_EQ(app->GetSkinManager(), nullptr);
    EXPECT_EQ(app->GetIdleManager(), nullptr) << "managers built before are torn down";
    EXPECT_EQ(app->GetSettings(), nullptr);
    WNDCLASSW wc;
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), L"Name 12.0.Static.Class", &wc));
    delete app;
    delete info;

}

TEST(AppStartup, EachManagerTheFeatureWordAsksForIsMadeAndNoOther) {
    struct Case {
        uint32_t bit;
        bool animator, signals, locks, taskbar;
    };
    const Case cases[] = {
        {0, false, false, false, false},
        {HVEXEC_F_UIANIMATOR, true, false, false, false},
        {HVEXEC_F_UISIGNALS, false, true, false, false},
        {HVEXEC_F_FILELOCKS, false, false, true, false},
        {HVEXEC_F_TASKBAR, false, false, false, true},
        {HVEXEC_F_UIANIMATOR | HVEXEC_F_UISIGNALS | HVEXEC_F_FILELOCKS | HVEXEC_F_TASKBAR, true, true, true, true},
    };
    for (const Case& c : cases) {
        HRESULT hr = E_FAIL;
        AppPtr app = StartApp(HVEXEC_F_DEFAULT | c.bit, &hr);
        ASSERT_TRUE(app) << c.bit;
        EXPECT_EQ(hr, S_OK) << c.bit;
        EXPECT_EQ(app->GetAnimator() != nullptr, c.animator) << c.bit;
        EXPECT_EQ(app->GetSignalManager() != nullptr, c.signals) << c.bit;
        EXPECT_EQ(app->GetFileLockManager() != nullptr, c.locks) << c.bit;
        EXPECT_EQ(app->GetTaskbarManager() != nullptr, c.taskbar) << c.bit;
    }
}

TEST(AppServices, AppDataFolderIsMadeAndItsLengthIsChecked) {
    AppPtr app = StartApp();
    ASSERT_TRUE(app);
    wchar_t folder[MAX_PATH];
    EXPECT_EQ(app->GetAppDataFolder(nullptr, MAX_PATH), E_INVALIDARG);
    EXPECT_EQ(app->GetAppDataFolder(folder, 0), E_INVALIDARG);
    ASSERT_EQ(app->GetAppDataFolder(folder, MAX_PATH), S_OK);
    std::wstring f(folder);
    EXPECT_NE(f.find(L"\\Test Company\\Name\\"), std::wstring::npos) << f;
    DWORD attributes = GetFileAttributesW(folder);
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    const int length = static_cast<int>(f.size());
    EXPECT_EQ(app->GetAppDataFolder(folder, length), HV_E_PATHTOOLONG) << "exactly the caller's size";
    EXPECT_EQ(app->GetAppDataFolder(folder, length + 1), S_OK) << "one character shorter";
    EXPECT_EQ(app->GetAppDataFolderEx(folder, MAX_PATH, true), S_OK);
    EXPECT_NE(std::wstring(folder).find(L"\\Name 12.0\\"), std::wstring::npos);
}

TEST(AppServices, StringLinesAndBoxesWithoutWindows) {
    AppPtr app = StartApp();
    ASSERT_TRUE(app);
    wchar_t line[64];
    struct Case {
        UINT id;
        int size;
        const wchar_t* expected;
    } cases[] = {{500, 64, L"Second line"}, {501, 64, L"A single line"}, {500, 4, L"Sec"}, {0, 64, L""}};
    for (const Case& c : cases) {
        ASSERT_EQ(app->GetStringLine(c.id, line, c.size), S_OK);
        EXPECT_STREQ(line, c.expected) << c.id;
    }
    // Headless boxes answer their default button.
    EXPECT_EQ(app->MsgBox(L"Hello", MB_OK), IDOK);
    EXPECT_EQ(app->MsgBoxId(501, MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_FALSE(app->AskResetPreferences()) << "the reset question defaults to no";
    EXPECT_EQ(app->GetStartupFlags() & HVAPP_SF_RESETCHECKED, 0u);
    EXPECT_EQ(app->CloseMainWnd(), HV_S_NOTHINGDONE);
    EXPECT_EQ(app->ExecuteCommand(100), 0) << "no command set";
    wchar_t skin[32] = L"x";
    EXPECT_EQ(app->GetCurrentSkin(skin, 32), S_OK);
    EXPECT_STREQ(skin, L"");
    wchar_t module[MAX_PATH];
    ASSERT_EQ(app->GetModuleFolder(module), S_OK);
    EXPECT_EQ(module[std::wcslen(module) - 1], L'\\');
}

namespace {

UINT g_closeHiding = 0;
WPARAM g_closedOld = 0;
LPARAM g_closedNew = 0;

LRESULT CALLBACK HidingDialog(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (g_closeHiding && m == g_closeHiding) {
        g_closedOld = wp;
        g_closedNew = lp;
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

} // namespace

TEST(AppServices, ANewActiveDialogClosesTheHidingOneUnlessExcepted) {
    AppPtr app = StartApp();
    ASSERT_TRUE(app);
    g_closeHiding = app->GetCloseHidingDialogMessage();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HidingDialog;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"AppTest.Hiding";
    RegisterClassW(&wc);
    HWND a = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                             nullptr);
    HWND b = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                             nullptr);
    app->SetActiveDialog(a, nullptr);
    app->SetActiveDialog(b, a);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(g_closedOld, 0u) << "the excepted window is not closed";
    app->SetActiveDialog(a, nullptr);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(g_closedOld, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(g_closedNew, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(app->GetActiveDialog(), a);
    DestroyWindow(a);
    DestroyWindow(b);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    g_closeHiding = 0;
}

namespace {

class CountingObserver : public CHvExceptionObserver {
public:
    int calls = 0;
    void OnException(EXCEPTION_POINTERS*, const char* source) override {
        ++calls;
        EXPECT_NE(source, nullptr);
    }
};

} // namespace

TEST(AppServices, ReportExceptionTellsTheObserverAndDeclinesMisalignment) {
    AppPtr app = StartApp();
    ASSERT_TRUE(app);
    CountingObserver observer;
    app->SetExceptionObserver(&observer);
    EXCEPTION_RECORD record = {};
    CONTEXT context = {};
    EXCEPTION_POINTERS pointers = {&record, &context};
    record.ExceptionCode = EXCEPTION_DATATYPE_MISALIGNMENT;
    EXPECT_EQ(app->ReportException(&pointers, "Test"), EXCEPTION_CONTINUE_SEARCH);
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    EXPECT_EQ(app->ReportException(&pointers, "Test"), EXCEPTION_EXECUTE_HANDLER);
    EXPECT_EQ(observer.calls, 2);
    app->SetExceptionObserver(nullptr);
}

TEST(AppServices, PowerAndHighColourStates) {
    AppPtr app = StartApp();
    ASSERT_TRUE(app);
    app->SetPowerState(HVAPP_POWER_BATTERY);
    EXPECT_EQ(app->GetPowerState(), HVAPP_POWER_BATTERY);
    EXPECT_FALSE(app->UpdateHighColor()) << "the display did not change";
    EXPECT_TRUE(app->IsHighColor());
    EXPECT_TRUE(app->IsSessionActive());
    app->SetSettingsOverride(L"Other", 0x01020000, L"Extra");
    EXPECT_TRUE(app->HasSettingsOverride());
    EXPECT_STREQ(app->GetSettingsAppName(), L"Other");
    EXPECT_EQ(app->GetSettingsVersion(), 0x01020000u);
    EXPECT_STREQ(app->GetSettingsExtraKey(), L"Extra");
    app->ClearSettingsOverride();
    EXPECT_STREQ(app->GetSettingsAppName(), L"Name");
    EXPECT_STREQ(app->GetSettingsExtraKey(), L"");
}
