#include "hvcore/hvexception.h"

#include <cstdarg>
#include <cstdio>
#include <psapi.h>

namespace {

const char* CodeName(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
            return "access violation";
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
            return "array bounds exceeded";
        case EXCEPTION_DATATYPE_MISALIGNMENT:
            return "data misalignment";
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
            return "floating-point division by zero";
        case EXCEPTION_FLT_INVALID_OPERATION:
            return "invalid floating-point operation";
        case EXCEPTION_FLT_OVERFLOW:
            return "floating-point overflow";
        case EXCEPTION_ILLEGAL_INSTRUCTION:
            return "illegal instruction";
        case EXCEPTION_IN_PAGE_ERROR:
            return "in-page error";
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            return "integer division by zero";
        case EXCEPTION_INT_OVERFLOW:
            return "integer overflow";
        case EXCEPTION_PRIV_INSTRUCTION:
            return "privileged instruction";
        case EXCEPTION_STACK_OVERFLOW:
            return "stack overflow";
        case EXCEPTION_BREAKPOINT:
            return "breakpoint";
        case 0x20474343:
            return "C++ exception";
        default:
            return "exception";
    }
}

// Appends formatted text, keeping the buffer terminated.
struct Writer {
    char* buffer;
    int size;
    int used = 0;
    void operator()(const char* format, ...) {
        if (used >= size - 1) return;
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer + used, size - used, format, args);
        va_end(args);
        if (n < 0) return;
        used += n < size - used ? n : size - used - 1;
    }
};

} // namespace

int HvErrorHandler_DumpExceptionRecord(const EXCEPTION_POINTERS* exception, const char* regionName,
                                       char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    Writer w{buffer, size};
    w("Region: %s\r\n", regionName && *regionName ? regionName : "(none)");
    const EXCEPTION_RECORD* r = exception ? exception->ExceptionRecord : nullptr;
    if (!r) {
        w("No exception record.\r\n");
        return w.used;
    }
    w("Exception 0x%08lX (%s)", r->ExceptionCode, CodeName(r->ExceptionCode));
    if (r->ExceptionFlags & EXCEPTION_NONCONTINUABLE) w(", not continuable");
    w("\r\nAddress: %p", r->ExceptionAddress);
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(r->ExceptionAddress), &module)) {
        char name[MAX_PATH];
        DWORD n = GetModuleFileNameA(module, name, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
            w(" in %s+0x%llX", name,
              static_cast<unsigned long long>(reinterpret_cast<const char*>(r->ExceptionAddress) -
                                              reinterpret_cast<const char*>(module)));
    }
    w("\r\n");
    if ((r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION || r->ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        r->NumberParameters >= 2) {
        const char* how = r->ExceptionInformation[0] == 0
                              ? "reading"
                              : (r->ExceptionInformation[0] == 8 ? "executing" : "writing");
        w("Fault %s address 0x%llX\r\n", how, static_cast<unsigned long long>(r->ExceptionInformation[1]));
    }
    w("Thread: %lu, process: %lu\r\n", GetCurrentThreadId(), GetCurrentProcessId());
    const CONTEXT* c = exception->ContextRecord;
    if (c) {
        w("RAX=%016llX RBX=%016llX RCX=%016llX RDX=%016llX\r\n", c->Rax, c->Rbx, c->Rcx, c->Rdx);
        w("RSI=%016llX RDI=%016llX RBP=%016llX RSP=%016llX\r\n", c->Rsi, c->Rdi, c->Rbp, c->Rsp);
        w("R8 =%016llX R9 =%016llX R10=%016llX R11=%016llX\r\n", c->R8, c->R9, c->R10, c->R11);
        w("R12=%016llX R13=%016llX R14=%016llX R15=%016llX\r\n", c->R12, c->R13, c->R14, c->R15);
        w("RIP=%016llX EFLAGS=%08lX\r\n", c->Rip, c->EFlags);
    }
    return w.used;
}
