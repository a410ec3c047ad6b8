// Jobs from outside the shell (scripts, device modules) that run as background tasks: the job object answers
// IProgressJob, and the task hands it an IProgressManagerCallback through which it reports progress, polls
// for cancellation and asks for UI steps.
#pragma once
#include "shell/services/task.h"

#include <objbase.h>
#include <oleauto.h>

#include <stdint.h>

namespace Quenmark {

// {70D5B073-F3C5-4B88-9682-7E76F11E468C}
struct IProgressManagerCallback : public IUnknown {
    // Stores the progress (0-100, negative unknown); E_UNEXPECTED once detached from its task.
    virtual HRESULT STDMETHODCALLTYPE SetProgress(int32_t value) = 0;
    // 1 to go on, 0 when the job is cancelled.
    virtual HRESULT STDMETHODCALLTYPE ShouldContinue() = 0;
    // Cancels the job and everything queued: 0x8004E00C; E_UNEXPECTED once detached.
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    // The code with which the job's work asks for a UI step: 0x4E002.
    virtual HRESULT STDMETHODCALLTYPE GetInterruptionCode() = 0;
    // Lets the frame handle its waiting messages once for the job's progress window (UI thread): 0, 1 when
    // there is no progress window, E_UNEXPECTED without a frame.
    virtual HRESULT STDMETHODCALLTYPE Pump() = 0;
};

} // namespace Quenmark

// {A546CE99-8169-4567-AD3F-29DC43897EF8}
struct IProgressJob : public IUnknown {
    // Option bits: 0x1 modal, 0x2 blocking.
    virtual HRESULT STDMETHODCALLTYPE GetOptions(DWORD* options) = 0;
    // The task's callback (null detaches it).
    virtual HRESULT STDMETHODCALLTYPE SetCallback(Quenmark::IProgressManagerCallback* callback) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* text) = 0;
    // The work, on the task thread.
    virtual HRESULT STDMETHODCALLTYPE Work(int reserved, HvTask* task) = 0;
    // The completion, on the UI thread.
    virtual HRESULT STDMETHODCALLTYPE Complete(int cancelled, HvTask* task) = 0;
    // Modal begin: 0 and a window make that window the frame's progress window.
    virtual HRESULT STDMETHODCALLTYPE CreateProgressWindow(HWND owner, HWND* window) = 0;
    // At the modal end: 0 lets the frame destroy the progress window.
    virtual HRESULT STDMETHODCALLTYPE KeepProgressWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginModal() = 0;
    virtual HRESULT STDMETHODCALLTYPE Tick(HvTask* task) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndModal(int cancelled) = 0;
};

__CRT_UUID_DECL(Quenmark::IProgressManagerCallback, 0x70D5B073, 0xF3C5, 0x4B88, 0x96, 0x82, 0x7E, 0x76, 0xF1,
                0x1E, 0x46, 0x8C)
__CRT_UUID_DECL(IProgressJob, 0xA546CE99, 0x8169, 0x4567, 0xAD, 0x3F, 0x29, 0xDC, 0x43, 0x89, 0x7E, 0xF8)

#define HVJOB_OPTION_MODAL 0x1
#define HVJOB_OPTION_BLOCKING 0x2

// Queues a task for the job (which it holds until the task is freed). E_POINTER without a job, E_NOINTERFACE
// when it is not a progress job, E_OUTOFMEMORY; any failure before queueing releases nothing of the caller's.
HRESULT HvTask_QueueProgressJob(IUnknown* job);
