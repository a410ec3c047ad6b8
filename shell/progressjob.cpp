#include "shell/progressjob.h"

#include "shell/frame.h"

#include "hvcore/hvresult.h"

#include <new>

namespace {

// The callback lives inside the task record, which owns it: AddRef and Release do not count. It is free
// threaded: the job may call it from any thread without marshalling.
class ProgressManagerCallback : public Quenmark::IProgressManagerCallback {
public:
    explicit ProgressManagerCallback(HvTask* task) : task_(task) {
        CoCreateFreeThreadedMarshaler(static_cast<IUnknown*>(this), &marshaler_);
    }
    virtual ~ProgressManagerCallback() {
        if (marshaler_) marshaler_->Release();
    }
    void Detach() { __atomic_store_n(&task_, nullptr, __ATOMIC_RELEASE); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(Quenmark::IProgressManagerCallback))) {
            *out = static_cast<Quenmark::IProgressManagerCallback*>(this);
            return S_OK;
        }
        if (IsEqualIID(iid, IID_IMarshal) && marshaler_) return marshaler_->QueryInterface(iid, out);
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP SetProgress(int32_t value) override {
        HvTask* task = Task();
        if (!task) return E_UNEXPECTED;
        HvApp_SetProgressValue(task, value);
        return S_OK;
    }
    STDMETHODIMP ShouldContinue() override {
        HvTask* task = Task();
        if (HvProgress_IsCancelled() || (task && HvTask_IsCancelRequested(task))) return 0;
        return 1;
    }
    STDMETHODIMP Cancel() override {
        if (!Task()) return E_UNEXPECTED;
        HvProgress_CancelAll();
        return HV_E_CANCELLED;
    }
    STDMETHODIMP GetInterruptionCode() override { return HV_S_TASKINTERRUPT; }
    STDMETHODIMP Pump() override {
        HWND frame = HvFrame_GetWindow();
        if (!frame) return E_UNEXPECTED;
        HWND progress = HvFrame_GetProgressWindow();
        if (!progress) return 1;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (IsDialogMessageW(progress, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return 0;
    }

private:
    HvTask* Task() const { return __atomic_load_n(&task_, __ATOMIC_ACQUIRE); }
    HvTask* task_;
    IUnknown* marshaler_ = nullptr;
};

struct JobTask {
    HvTask base;
    IProgressJob* job;
    ProgressManagerCallback* callback; // constructed in place in callbackRoom
    alignas(ProgressManagerCallback) unsigned char callbackRoom[sizeof(ProgressManagerCallback)];
};

JobTask* Job(HvTask* task) {
    return reinterpret_cast<JobTask*>(task);
}

HRESULT Run(HvTask* task, int phase) {
    JobTask* t = Job(task);
    const int cancelled = HvTask_IsCancelRequested(task) ? 1 : 0;
    if (phase == 0) return cancelled ? HV_E_CANCELLED : t->job->Work(0, task);
    return t->job->Complete(cancelled, task);
}

int Describe(HvTask* task, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    BSTR text = nullptr;
    if (FAILED(Job(task)->job->GetDescription(&text)) || !text) return 0;
    lstrcpynW(buffer, text, size);
    SysFreeString(text);
    return lstrlenW(buffer);
}

void Modal(HvTaskQueue*, HvTask* task, int code) {
    IProgressJob* job = Job(task)->job;
    const int cancelled = HvTask_IsCancelRequested(task) ? 1 : 0;
    switch (code) {
        case HVTASK_MODAL_BEGIN: {
            HWND window = nullptr;
            if (job->CreateProgressWindow(HvFrame_GetWindow(), &window) == S_OK && window) {
                SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                HvFrame_SetProgressWindow(window);
            }
            job->BeginModal();
            break;
        }
        case HVTASK_MODAL_END: {
            job->EndModal(cancelled);
            HWND window = HvFrame_GetProgressWindow();
            if (window && job->KeepProgressWindow() == S_OK) {
                DestroyWindow(window);
                HvFrame_SetProgressWindow(nullptr);
            }
            break;
        }
        case HVTASK_MODAL_TICK:
            job->Tick(task);
            break;
        default:
            break;
    }
}

void Destroy(HvTask* task) {
    JobTask* t = Job(task);
    if (t->callback) t->callback->Detach();
    if (t->job) {
        t->job->SetCallback(nullptr);
        t->job->Release();
        t->job = nullptr;
    }
    if (t->callback) {
        t->callback->~ProgressManagerCallback();
        t->callback = nullptr;
    }
}

} // namespace

HRESULT HvTask_QueueProgressJob(IUnknown* object) {
    if (!object) return E_POINTER;
    IProgressJob* job = nullptr;
    HRESULT hr = object->QueryInterface(__uuidof(IProgressJob), reinterpret_cast<void**>(&job));
    if (FAILED(hr) || !job) return FAILED(hr) ? hr : E_NOINTERFACE;
    DWORD options = 0;
    hr = job->GetOptions(&options);
    if (FAILED(hr)) {
        job->Release();
        return hr;
    }
    auto* t = reinterpret_cast<JobTask*>(HvTask_Alloc(sizeof(JobTask)));
    if (!t) {
        job->Release();
        return E_OUTOFMEMORY;
    }
    t->job = job;
    t->callback = new (t->callbackRoom) ProgressManagerCallback(&t->base);
    t->base.run = Run;
    t->base.describe = Describe;
    t->base.destroy = Destroy;
    if (options & HVJOB_OPTION_MODAL) {
        t->base.flags |= HVTASK_F_MODAL;
        t->base.modal = Modal;
    }
    if (options & HVJOB_OPTION_BLOCKING) t->base.flags |= HVTASK_F_BLOCKING;
    hr = job->SetCallback(t->callback);
    if (FAILED(hr)) {
        HvTask_Free(&t->base); // detaches, releases the job, destroys the callback
        return hr;
    }
    return HvTask_Queue(&t->base);
}
