#include "rizu/hvthread.h"

#include "hvcore/hvresult.h"
#include "rizu/hvsehguard.h"

#include <objbase.h>
#include <ole2.h>
#include <process.h>

#include <cstring>

namespace {

constexpr DWORD kThreadNameException = 0x406D1388;

} // namespace

// ---- CHvThreadFlagsLookup

CHvThreadFlagsLookup::CHvThreadFlagsLookup() : m_mainThreadId(GetCurrentThreadId()), m_tlsIndex(TlsAlloc()) {}

CHvThreadFlagsLookup::~CHvThreadFlagsLookup() {
    if (m_tlsIndex != TLS_OUT_OF_INDEXES) TlsFree(m_tlsIndex);
    m_tlsIndex = TLS_OUT_OF_INDEXES;
}

DWORD CHvThreadFlagsLookup::GetFlags() const {
    if (GetCurrentThreadId() == m_mainThreadId) return HVTHREAD_OLEINIT;
    if (m_tlsIndex == TLS_OUT_OF_INDEXES) return 0;
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(TlsGetValue(m_tlsIndex)));
}

void CHvThreadFlagsLookup::SetFlags(DWORD value) {
    if (m_tlsIndex != TLS_OUT_OF_INDEXES) TlsSetValue(m_tlsIndex, reinterpret_cast<void*>(uintptr_t(value)));
}

// Built with the program's other globals, before its entry point, on the main thread.
static CHvThreadFlagsLookup g_threadFlags;

CHvThreadFlagsLookup& HvThread_GetFlagsLookup() {
    return g_threadFlags;
}

DWORD HvThread_GetCurrentFlags() {
    return g_threadFlags.GetFlags();
}

// ---- CHvThread

CHvThread::CHvThread(DWORD flags)
    : m_flags(flags), m_threadId(0), m_thread(nullptr), m_running(0), m_startEvent(nullptr),
      m_initResult(S_OK) {}

CHvThread::~CHvThread() = default;

void CHvThread::OnUnhandledException() {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(HV_E_EXCEPTION));
}

bool CHvThread::IsRunning() const {
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_running), 0, 0) != 0;
}

LONG CHvThread::SetRunning(LONG value) {
    return InterlockedExchange(&m_running, value);
}

HRESULT CHvThread::InitCom(DWORD flags, DWORD* done) {
    if (done) *done = 0;
    HRESULT hr = S_OK;
    DWORD bit = 0;
    if (flags & HVTHREAD_OLEINIT) {
        hr = OleInitialize(nullptr);
        bit = HVTHREAD_OLEINIT;
    } else if (flags & HVTHREAD_COINIT_STA) {
        hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        bit = HVTHREAD_COINIT_STA;
    } else if (flags & HVTHREAD_COINIT_MTA) {
        hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        bit = HVTHREAD_COINIT_MTA;
    }
    if (bit && SUCCEEDED(hr)) {
        if (done) *done = bit;
        g_threadFlags.SetFlags(bit);
    }
    return hr;
}

void CHvThread::UninitCom(DWORD done) {
    if (done & HVTHREAD_OLEINIT)
        OleUninitialize();
    else if (done & (HVTHREAD_COINIT_STA | HVTHREAD_COINIT_MTA))
        CoUninitialize();
    else
        return;
    // The thread no longer holds what it had initialised.
    if (GetCurrentThreadId() != g_threadFlags.GetMainThreadId()) g_threadFlags.SetFlags(0);
}

namespace {

struct NameRecord {
    DWORD type;
    LPCSTR name;
    DWORD threadId;
    DWORD flags;
};

DWORD RaiseName(void* context) {
    // The record travels as the exception's arguments; six argument words are announced, so the array is
    // that long and the record fills its start.
    ULONG_PTR args[6] = {};
    static_assert(sizeof(NameRecord) <= sizeof(args), "the record fits the arguments");
    std::memcpy(args, context, sizeof(NameRecord));
    RaiseException(kThreadNameException, 0, 6, args);
    return 0;
}

LONG SwallowName(void*, EXCEPTION_POINTERS* exception) {
    return exception->ExceptionRecord->ExceptionCode == kThreadNameException ? EXCEPTION_EXECUTE_HANDLER
                                                                             : EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void CHvThread::SetDebuggerName(DWORD threadId, const char* name) {
    NameRecord record{0x1000, name, threadId, 0};
    HVSEHGUARD guard{RaiseName, &record, SwallowName, nullptr, 0, 0};
    HvSeh_Call(&guard);
}

HRESULT CHvThread::Start() {
    if (m_thread || IsRunning()) return E_UNEXPECTED;
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!start) return HV_E_THREADCREATE;
    m_startEvent = start;
    m_initResult = S_OK;
    unsigned id = 0;
    uintptr_t handle = _beginthreadex(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &id);
    if (!handle) {
        DWORD e = GetLastError();
        m_startEvent = nullptr;
        CloseHandle(start);
        return e ? HV_HRESULT_FROM_WIN32(e) : HV_E_THREADCREATE;
    }
    HANDLE thread = reinterpret_cast<HANDLE>(handle);
    // The thread closes its own handle when it ends; a second one lets a failed start wait for that end, so
    // that the owner may destroy the object as soon as Start returns.
    HANDLE watch = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &watch, SYNCHRONIZE, FALSE, 0);
    InterlockedExchangePointer(&m_thread, thread);
    ResumeThread(thread);
    WaitForSingleObject(start, INFINITE);
    CloseHandle(start);
    HRESULT hr = m_initResult;
    if (watch) {
        if (FAILED(hr)) WaitForSingleObject(watch, INFINITE);
        CloseHandle(watch);
    }
    return hr;
}

LONG CHvThread::GuardFilter(void* self, EXCEPTION_POINTERS* exception) {
    return static_cast<CHvThread*>(self)->ExceptionFilter(exception);
}

// Inside the guard: COM, Init, release of the starter, Run, COM again.
DWORD CHvThread::GuardedBody(void* context) {
    CHvThread* self = static_cast<CHvThread*>(context);
    DWORD done = 0;
    HRESULT hr = InitCom(self->m_flags, &done);
    if (SUCCEEDED(hr)) hr = self->Init();
    self->m_initResult = hr;
    self->SetRunning(1);
    HANDLE start = self->m_startEvent;
    self->m_startEvent = nullptr;
    SetEvent(start);
    DWORD code = 0;
    if (SUCCEEDED(hr)) code = self->Run();
    UninitCom(done);
    return code;
}

unsigned __stdcall CHvThread::ThreadProc(void* context) {
    CHvThread* self = static_cast<CHvThread*>(context);
    self->m_threadId = GetCurrentThreadId();
    HANDLE start = self->m_startEvent;
    HVSEHGUARD guard{GuardedBody, self, GuardFilter, self, 0, 0};
    DWORD code = HvSeh_Call(&guard);
    if (guard.caught) {
        code = 0;
        // An exception before the starter was released must not leave it waiting.
        if (self->m_startEvent == start && start) {
            self->m_initResult = HV_E_EXCEPTION;
            self->m_startEvent = nullptr;
            SetEvent(start);
        }
        self->OnUnhandledException();
    }
    // After the running word falls to 0 the owner may destroy the object: nothing here touches it after that.
    HANDLE thread = InterlockedExchangePointer(&self->m_thread, nullptr);
    InterlockedExchange(&self->m_running, 0);
    if (thread) CloseHandle(thread);
    return code;
}
