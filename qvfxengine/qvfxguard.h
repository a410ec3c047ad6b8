// Every call into plug-in code runs under the program's structured exception guard, so that a plug-in that
// faults reports an exception code instead of taking the program down.
#pragma once
#include <windows.h>

#include <type_traits>

// Runs body(context); true when it returned, false when an exception was caught (its code in *exception).
bool QvfxGuard_Run(void (*body)(void* context), void* context, DWORD* exception);

// The same for any callable: QvfxGuarded([&] { ... }, &code).
template <class F>
bool QvfxGuarded(F&& body, DWORD* exception) {
    using Body = std::remove_reference_t<F>;
    return QvfxGuard_Run([](void* context) { (*static_cast<Body*>(context))(); }, &body, exception);
}
