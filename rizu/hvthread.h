// CHvThread: the framework's worker-thread base. Start creates the thread, lets the derived class
// initialise on it (Init) before the starter continues, then runs its body (Run) inside a structured
// exception guard, with COM or OLE initialised for the thread as its flags ask.
// CHvThreadFlagsLookup remembers per thread which of COM or OLE the thread initialised.
#pragma once

#include "rizu/hvstring.h"

#include <windows.h>

template <class T> class CHvListEx;

// Per-thread initialisation flags. The first of OLE, STA, MTA that is set wins.
#define HVTHREAD_COINIT_STA 1u
#define HVTHREAD_COINIT_MTA 2u
#define HVTHREAD_OLEINIT 4u

class CHvThread {
public:
    explicit CHvThread(DWORD flags);
    virtual ~CHvThread();
    CHvThread(const CHvThread&) = delete;
    CHvThread& operator=(const CHvThread&) = delete;

    // Runs on the new thread before the starter is released; a failure ends the thread at once and becomes
    // Start's result.
    virtual HRESULT Init() { return S_OK; }
    // The thread's body; returns its exit code.
    virtual DWORD Run() { return 0; }
    // The thread's name, used in crash reports.
    virtual const char* GetName() = 0;
    // Filter of the guard around Init and Run.
    virtual LONG ExceptionFilter(EXCEPTION_POINTERS* exception) = 0;
    // Runs when the filter chose to handle an exception: ends the process with HV_E_EXCEPTION.
    virtual void OnUnhandledException();

    // Returns the initialisation result; HV_E_THREADCREATE when the start event cannot be created; the
    // system error as an HRESULT when the thread cannot be created.
    HRESULT Start();

    bool IsRunning() const;
    LONG SetRunning(LONG value);
    DWORD GetThreadId() const { return m_threadId; }
    DWORD GetFlags() const { return m_flags; }
    HRESULT GetInitResult() const { return m_initResult; }

    // Flag 4: OleInitialize; else flag 1: apartment-threaded COM; else flag 2: multithreaded COM. done
    // receives the bit of the call that succeeded (S_FALSE counts), which also goes to the calling thread's
    // slot of the global flags lookup. S_OK when no flag is set.
    static HRESULT InitCom(DWORD flags, DWORD* done);
    static void UninitCom(DWORD done);
    // Names a thread for an attached debugger.
    static void SetDebuggerName(DWORD threadId, const char* name);

protected:
    volatile LONG* RunningWord() { return &m_running; }

private:
    static unsigned __stdcall ThreadProc(void* self);
    static DWORD GuardedBody(void* self);
    static LONG GuardFilter(void* self, EXCEPTION_POINTERS* exception);

    DWORD m_flags;
    DWORD m_threadId;
    HANDLE m_thread;
    volatile LONG m_running;
    HANDLE m_startEvent;
    HRESULT m_initResult;
};

// Per-thread record of the COM / OLE initialisation that a thread made. The one global instance is built
// by the static initialisers on the main thread, which counts as OLE-initialised.
class CHvThreadFlagsLookup {
public:
    CHvThreadFlagsLookup();
    virtual ~CHvThreadFlagsLookup();
    CHvThreadFlagsLookup(const CHvThreadFlagsLookup&) = delete;
    CHvThreadFlagsLookup& operator=(const CHvThreadFlagsLookup&) = delete;

    DWORD GetFlags() const;
    void SetFlags(DWORD value);
    DWORD GetMainThreadId() const { return m_mainThreadId; }

private:
    DWORD m_mainThreadId;
    DWORD m_tlsIndex;
};

CHvThreadFlagsLookup& HvThread_GetFlagsLookup();
DWORD HvThread_GetCurrentFlags();

// Posts a message, retrying while the window's queue refuses it. S_OK when posted; HV_S_NOTHINGDONE when the
// window does not exist (any more); HV_E_TIMEOUT when timeoutMs (not -1) passed first.
HRESULT HvThread_PostMessageWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs);
// True when a WM_MOUSEMOVE for the window is queued and no button or wheel message is; removes nothing.
bool HvMouse_IsMoveOnlyPending(HWND window);
// Kernel and user CPU time of the calling thread / the process in 100-ns units (0 on failure); their sum.
uint64_t HvThread_GetTimes(uint64_t* kernel, uint64_t* user);
uint64_t HvProcess_GetTimes(uint64_t* kernel, uint64_t* user);
// Working-set size of the own process through the process-status module's GetProcessMemoryInfo; 0 on failure.
DWORD HvProcess_GetWorkingSet(HMODULE psapi);
// Opens an Explorer window on the folder of the first path with the paths selected.
HRESULT HvShell_OpenFolderAndSelect(const wchar_t* path);
HRESULT HvShell_OpenFolderAndSelectList(const CHvListEx<CHvString>& paths);
