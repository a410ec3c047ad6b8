// Structured exception guards. A guarded region calls a function under a frame-based exception handler whose
// filter sees every exception that no inner handler takes. When the filter accepts the exception the process
// ends at once with exit code 0x8004E017, so that nothing runs on in a half-broken state; an exception the
// filter declines continues its search.
#pragma once

#include <windows.h>

#include <cstdint>

#define HV_EXIT_GUARDED_EXCEPTION 0x8004E017u

typedef LONG (*PFNHVGUARDFILTER)(EXCEPTION_POINTERS* exception, const char* regionName);

struct HvSehGuard {
    const char* pszRegion;
    PFNHVGUARDFILTER pfnFilter;
};

extern "C" intptr_t HvSeh_CallGuarded(intptr_t (*fn)(void*), void* context, const HvSehGuard* guard);

// Calls fn() inside a guard named region whose filter reports through the application object.
template <typename Fn> intptr_t HvSeh_Guard(const char* region, Fn&& fn) {
    extern LONG HvSeh_ReportFilter(EXCEPTION_POINTERS*, const char*);
    HvSehGuard guard = {region, HvSeh_ReportFilter};
    return HvSeh_CallGuarded([](void* c) -> intptr_t { return (*static_cast<Fn*>(c))(); }, &fn, &guard);
}

// The filter of framework regions: the application object's report (or a plain report without one).
LONG HvSeh_ReportFilter(EXCEPTION_POINTERS* exception, const char* regionName);
