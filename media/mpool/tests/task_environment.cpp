#include "media/mpool/tests/task_environment.h"

#include "hvcore/hvlang.h"
#include "shell/mainframe.h"
#include "shell/task.h"

#include <gtest/gtest.h>

namespace {

class TaskEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(HvLang_Open(GetModuleHandleW(nullptr), 0, &lang_), S_OK);
        HvLang_SetCurrent(lang_);
        frame_ = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(HvTask_Startup(), 1);
    }
    void TearDown() override {
        WaitForBackgroundTasks();
        HvTask_Shutdown();
        if (IsWindow(frame_)) DestroyWindow(frame_);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        HvLang_SetCurrent(nullptr);
        HvLang_Close(lang_);
    }

private:
    HWND frame_ = nullptr;
    HHVLANG lang_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TaskEnvironment);

} // namespace

void WaitForBackgroundTasks() {
    HvTask_WaitIdle(0);
}
