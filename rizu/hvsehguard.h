// A structured exception guard for C++ code built with MinGW, which has no __try/__except: the body runs in
// a frame whose handler asks a filter, as __except would. When the filter answers EXCEPTION_EXECUTE_HANDLER
// the stack is unwound back to the guard and HvSeh_Call reports the exception; EXCEPTION_CONTINUE_SEARCH
// passes it on to outer handlers; EXCEPTION_CONTINUE_EXECUTION resumes at the fault.
// C++ exceptions pass through the guard untouched.
#pragma once

#include <windows.h>

typedef DWORD (*PFNHVSEHBODY)(void* context);
typedef LONG (*PFNHVSEHFILTER)(void* context, EXCEPTION_POINTERS* exception);

struct HVSEHGUARD {
    PFNHVSEHBODY body;
    void* bodyContext;
    PFNHVSEHFILTER filter;
    void* filterContext;
    DWORD caught;        // 1 after the filter chose to handle an exception
    DWORD exceptionCode; // the code of that exception
};

// Runs body(bodyContext) inside the guard; returns the body's result, or 0 when an exception was handled.
DWORD HvSeh_Call(HVSEHGUARD* guard);
