#include "shell/craleapp.h"

#include <gtest/gtest.h>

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
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_EQ(app->WaitForPeriodicCallback(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "no input waiting";
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_EQ(app->WaitForPeriodicCallback(1000), static_cast<DWORD>(WAIT_OBJECT_0)) << "input ends the wait";
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    shell::App_Shutdown(app);
    EXPECT_EQ(HvGetApp(), nullptr);
}
