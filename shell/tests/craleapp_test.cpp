#include "shell/craleapp.h"

#include <gtest/gtest.h>

#include <string>

TEST(CraleApp, StartsThroughTheFrameworkAndShutsDownClearingTheGlobalPointer) {
    HRESULT hr = E_FAIL;
    shell::CHvCraleApp* app = shell::App_Start(GetModuleHandleW(nullptr), &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(HvGetApp(), app);
    EXPECT_STREQ(app->GetAppText(HVAPP_TEXT_TITLE), L"Crale 12.0");
    EXPECT_STREQ(app->GetShortName(), L"Crale");
    EXPECT_EQ(app->GetInfo()->dwFeatures, static_cast<uint32_t>(HVEXEC_F_DEFAULT));
    EXPECT_NE(app->GetSkinManager(), nullptr);
    EXPECT_NE(app->GetLanguage(), nullptr);
    wchar_t name[260];
    app->MakeWindowClassName(name, L"Frame");
    EXPECT_STREQ(name, L"Crale 12.0.Frame.Class");
    // Help addresses start with the product page, so a browser opens a whole address.
    wchar_t url[2084];
    ASSERT_EQ(app->BuildHelpUrl(77, url, 2084), S_OK);
    const std::wstring help(url);
    EXPECT_EQ(help.rfind(L"https://www.quenmark.com/productinfo.asp?product=", 0), 0u) << help;
    EXPECT_NE(help.find(L"&place=help&version=12.0&build=726&lang="), std::wstring::npos) << help;
    EXPECT_EQ(help.substr(help.size() - 6), L"&id=77") << help;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(app->WaitForPeriodicCallback(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "no input waiting";
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_EQ(app->WaitForPeriodicCallback(1000), static_cast<DWORD>(WAIT_OBJECT_0)) << "input ends the wait";
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    shell::App_Shutdown(app);
    EXPECT_EQ(HvGetApp(), nullptr);
}
