// The guarded regions of framework windows and controls. A region runs its code under the framework's
// structured exception guard; an exception that no inner handler takes is reported through the framework's
// exception reporter (the application object's report once it has started) with the region's name. When the
// report accepts the exception the process ends at once with exit code 0x8004E017, so that nothing runs on in
// a half-broken state; an exception the report declines continues its search. C++ exceptions pass through.
#pragma once

#include <windows.h>

#include <cstdint>
#include <type_traits>

#define HV_EXIT_GUARDED_EXCEPTION 0x8004E017u

// Calls call(context) inside the region and returns its result.
intptr_t HvSeh_GuardCall(const char* region, intptr_t (*call)(void*), void* context);

template <typename Fn> intptr_t HvSeh_Guard(const char* region, Fn&& fn) {
    using F = std::remove_reference_t<Fn>;
    return HvSeh_GuardCall(
        region, [](void* c) -> intptr_t { return (*static_cast<F*>(c))(); }, &fn);
}

// The application object's reporter, which start-up installs as the framework's exception reporter.
LONG HvApp_ReportException(EXCEPTION_POINTERS* exception, const char* regionName);
