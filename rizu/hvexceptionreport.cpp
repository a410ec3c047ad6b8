#include "rizu/hvexceptionreport.h"

#include "hvcore/hvlog.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<PFNHVREPORTEXCEPTION> g_reporter{nullptr};

LONG BuiltInReporter(EXCEPTION_POINTERS* exception, const char* regionName) {
    const EXCEPTION_RECORD* r = exception ? exception->ExceptionRecord : nullptr;
    unsigned long code = r ? r->ExceptionCode : 0;
    void* address = r ? r->ExceptionAddress : nullptr;
    const char* region = regionName ? regionName : "";
    std::fprintf(stderr, "Exception 0x%08lX at %p in %s\n", code, address, region);
    std::fflush(stderr);
    HvLog_Write(L"Exception 0x%08X at %p in %hs", static_cast<unsigned>(code), address, region);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

PFNHVREPORTEXCEPTION HvFramework_SetExceptionReporter(PFNHVREPORTEXCEPTION reporter) {
    return g_reporter.exchange(reporter);
}

LONG HvFramework_ReportException(EXCEPTION_POINTERS* exception, const char* regionName) {
    PFNHVREPORTEXCEPTION reporter = g_reporter.load();
    return reporter ? reporter(exception, regionName) : BuiltInReporter(exception, regionName);
}
