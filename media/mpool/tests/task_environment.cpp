#include "media/mpool/tests/task_environment.h"

#include "shell/mainframe.h"
#include "shell/task.h"

#include <gtest/gtest.h>

namespace {

class TaskEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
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
    }

private:
    HWND frame_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new TaskEnvironment);

} // namespace

void WaitForBackgroundTasks() {
    HvTask_WaitIdle(0);
}
