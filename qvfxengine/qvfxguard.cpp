#include "qvfxengine/qvfxguard.h"

#include "rizu/hvsehguard.h"

namespace {

struct QvfxGuardCall {
    void (*body)(void*);
    void* context;
};

DWORD QvfxGuardBody(void* context) {
    auto* call = static_cast<QvfxGuardCall*>(context);
    call->body(call->context);
    return 1;
}

LONG QvfxGuardFilter(void*, EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

bool QvfxGuard_Run(void (*body)(void* context), void* context, DWORD* exception) {
    QvfxGuardCall call = {body, context};
    HVSEHGUARD guard = {QvfxGuardBody, &call, QvfxGuardFilter, nullptr, 0, 0};
    const DWORD completed = HvSeh_Call(&guard);
    if (exception) *exception = guard.caught ? guard.exceptionCode : 0;
    return completed != 0 && !guard.caught;
}
