#include "shell/mainframe.h"
#include "shell/progressjob.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class FakeJob : public IProgressJob {
public:
    std::atomic<LONG> refs{1};
    DWORD options = 0;
    Quenmark::IProgressManagerCallback* callback = nullptr;
    std::atomic<DWORD> workThread{0};
    DWORD completeThread = 0;
    int completeCancelled = -1;
    int setCallbacks = 0;
    int begins = 0, ends = 0;
    HRESULT progressResult = S_FALSE, continueResult = S_FALSE;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IProgressJob))) {
            *out = static_cast<IProgressJob*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; } // lives on the test's stack
    STDMETHODIMP GetOptions(DWORD* out) override {
        *out = options;
        return S_OK;
    }
    STDMETHODIMP SetCallback(Quenmark::IProgressManagerCallback* c) override {
        callback = c;
        ++setCallbacks;
        return S_OK;
    }
    STDMETHODIMP GetDescription(BSTR* text) override {
        *text = SysAllocString(L"Outside job");
        return S_OK;
    }
    STDMETHODIMP Work(int, HvTask*) override {
        workThread = GetCurrentThreadId();
        progressResult = callback->SetProgress(55);
        continueResult = callback->ShouldContinue();
        return S_OK;
    }
    STDMETHODIMP Complete(int cancelled, HvTask*) override {
        completeThread = GetCurrentThreadId();
        completeCancelled = cancelled;
        return S_OK;
    }
    STDMETHODIMP CreateProgressWindow(HWND, HWND* window) override {
        *window = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP KeepProgressWindow() override { return S_OK; }
    STDMETHODIMP BeginModal() override {
        ++begins;
        return S_OK;
    }
    STDMETHODIMP Tick(HvTask*) override { return S_OK; }
    STDMETHODIMP EndModal(int) override {
        ++ends;
        return S_OK;
    }
};

class ProgressJob : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(HvTask_Startup(), 1);
    }
    void TearDown() override {
        HvTask_Shutdown();
        if (IsWindow(frame_)) DestroyWindow(frame_);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    HWND frame_ = nullptr;
};

TEST_F(ProgressJob, RunsItsWorkOnTheTaskThreadAndItsCompletionOnTheUiThreadThenLetsItGo) {
    FakeJob job;
    job.options = HVJOB_OPTION_MODAL | HVJOB_OPTION_BLOCKING;
    ASSERT_EQ(HvTask_QueueProgressJob(&job), S_OK);
    ASSERT_NE(job.callback, nullptr);
    IUnknown* marshal = nullptr;
    EXPECT_EQ(job.callback->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK)
        << "free threaded";
    if (marshal) marshal->Release();
    EXPECT_EQ(job.callback->GetInterruptionCode(), HV_S_TASKINTERRUPT);
    ASSERT_NE(HvTask_WaitIdle(0), nullptr);
    EXPECT_NE(job.workThread.load(), 0u);
    EXPECT_NE(job.workThread.load(), GetCurrentThreadId());
    EXPECT_EQ(job.completeThread, GetCurrentThreadId());
    EXPECT_EQ(job.completeCancelled, 0);
    EXPECT_EQ(job.progressResult, S_OK);
    EXPECT_EQ(job.continueResult, 1);
    EXPECT_EQ(job.begins, 1);
    EXPECT_EQ(job.ends, 1);
    EXPECT_EQ(job.callback, nullptr) << "detached when the task went";
    EXPECT_EQ(job.refs, 1) << "the task's reference is released";
}

TEST(ProgressJobArguments, AreChecked) {
    EXPECT_EQ(HvTask_QueueProgressJob(nullptr), E_POINTER);
}

} // namespace
