#include "media/mpool/tests/task_environment.h"

#include "hvcore/hvlang.h"
#include "shell/services/appframe.h"
#include "shell/services/task.h"

#include <gtest/gtest.h>

namespace {

// A stand-in for the main frame: the window that receives the task queue's messages and the pool's
// announcements.
HWND g_taskFrame = nullptr;

LRESULT CALLBACK TaskFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HvTask_HandleFrameMessage(window, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND TaskFrameWindow() {
    return g_taskFrame;
}

bool TaskFrameExists() {
    return g_taskFrame != nullptr;
}

HWND CreateTaskFrame() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = TaskFrameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Crale.Test.TaskFrame";
    RegisterClassW(&wc);
    g_taskFrame = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
    static const HvAppFrameOps ops = {TaskFrameWindow, TaskFrameExists};
    HvApp_SetFrameOps(&ops);
    HvTask_AttachFrame(g_taskFrame);
    return g_taskFrame;
}

class TaskEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(HvLang_Open(GetModuleHandleW(nullptr), 0, &lang_), S_OK);
        HvLang_SetCurrent(lang_);
        frame_ = CreateTaskFrame();
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(HvTask_Startup(), 1);
    }
    void TearDown() override {
        WaitForBackgroundTasks();
        HvTask_Shutdown();
        HvTask_AttachFrame(nullptr);
        if (IsWindow(frame_)) DestroyWindow(frame_);
        g_taskFrame = nullptr;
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
