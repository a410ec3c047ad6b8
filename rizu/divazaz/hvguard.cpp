#include "rizu/divazaz/hvguard.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvexceptionreport.h"
#include "rizu/hvsehguard.h"

namespace {

struct Region {
    const char* name;
    intptr_t (*call)(void*);
    void* context;
    intptr_t result;
};

DWORD RunRegion(void* context) {
    auto* region = static_cast<Region*>(context);
    region->result = region->call(region->context);
    return 0;
}

LONG FilterRegion(void* context, EXCEPTION_POINTERS* exception) {
    LONG answer = HvFramework_ReportException(exception, static_cast<Region*>(context)->name);
    // Accepted: the region cannot go on, and nothing above it may run with its state half torn down.
    if (answer == EXCEPTION_EXECUTE_HANDLER) TerminateProcess(GetCurrentProcess(), HV_EXIT_GUARDED_EXCEPTION);
    return answer;
}

} // namespace

intptr_t HvSeh_GuardCall(const char* region, intptr_t (*call)(void*), void* context) {
    Region r = {region, call, context, 0};
    HVSEHGUARD guard = {RunRegion, &r, FilterRegion, &r, 0, 0};
    HvSeh_Call(&guard);
    return r.result;
}

LONG HvApp_ReportException(EXCEPTION_POINTERS* exception, const char* regionName) {
    CHvApp* app = HvGetApp();
    if (app) return app->ReportException(exception, regionName);
    return EXCEPTION_EXECUTE_HANDLER;
}
