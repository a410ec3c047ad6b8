// The exception reporter of the framework's structured exception guards (threads, windows, controls). The
// application object installs its reporter at start-up; rizu itself does not depend on the application.
#pragma once

#include <windows.h>

// Reports an exception caught in a guarded region with the region's name and answers the guard's filter
// result: EXCEPTION_EXECUTE_HANDLER to end the process with HV_E_EXCEPTION, EXCEPTION_CONTINUE_SEARCH to let
// it pass.
typedef LONG (*PFNHVREPORTEXCEPTION)(EXCEPTION_POINTERS* exception, const char* regionName);

// Installs the reporter (null restores the built-in one); returns the previous one.
PFNHVREPORTEXCEPTION HvFramework_SetExceptionReporter(PFNHVREPORTEXCEPTION reporter);
// Calls the installed reporter. Without one, writes the exception to standard error and the process log and
// answers EXCEPTION_EXECUTE_HANDLER.
LONG HvFramework_ReportException(EXCEPTION_POINTERS* exception, const char* regionName);
