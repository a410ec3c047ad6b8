#include "rizu/divazaz/hvguard.h"
#include "rizu/divazaz/hvexec.h"

#include "hvcore/hverror.h"
#include "hvcore/hvexception.h"

#include <cstdio>

// The guarded call is a tiny assembly routine because the compiler has no structured exception blocks: its
// unwind data names HvSeh_GuardHandler as the frame's exception handler, and it keeps the guard record just
// below its frame pointer, where the handler finds it through the establisher frame.
asm(R"(
    .text
    .p2align 4
    .globl HvSeh_CallGuarded
    .def HvSeh_CallGuarded; .scl 2; .type 32; .endef
    .seh_proc HvSeh_CallGuarded
HvSeh_CallGuarded:
    pushq %rbp
    .seh_pushreg %rbp
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    subq $48, %rsp
    .seh_stackalloc 48
    .seh_endprologue
    .seh_handler HvSeh_GuardHandler, @except
    movq %r8, -8(%rbp)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
    addq $48, %rsp
    popq %rbp
    ret
    .seh_endproc
)");

namespace {

constexpr DWORD kUnwinding = 0x66; // EXCEPTION_UNWINDING | EXIT_UNWIND | TARGET_UNWIND | COLLIDED_UNWIND

} // namespace

extern "C" EXCEPTION_DISPOSITION HvSeh_GuardHandler(EXCEPTION_RECORD* record, void* establisherFrame,
                                                    CONTEXT* context, void*) {
    if (record->ExceptionFlags & kUnwinding) return ExceptionContinueSearch;
    const HvSehGuard* guard = *reinterpret_cast<HvSehGuard* const*>(static_cast<char*>(establisherFrame) - 8);
    EXCEPTION_POINTERS pointers = {record, context};
    LONG answer =
        guard && guard->pfnFilter ? guard->pfnFilter(&pointers, guard->pszRegion) : EXCEPTION_EXECUTE_HANDLER;
    if (answer == EXCEPTION_CONTINUE_EXECUTION) return ExceptionContinueExecution;
    if (answer == EXCEPTION_CONTINUE_SEARCH) return ExceptionContinueSearch;
    // Accepted: the region cannot go on and nothing above it may run with its state half torn down.
    TerminateProcess(GetCurrentProcess(), HV_EXIT_GUARDED_EXCEPTION);
    return ExceptionContinueSearch;
}

LONG HvSeh_ReportFilter(EXCEPTION_POINTERS* exception, const char* regionName) {
    if (CHvApp* app = HvGetApp()) return app->ReportException(exception, regionName);
    // Without an application object the report goes straight to the error box.
    if (exception && exception->ExceptionRecord &&
        exception->ExceptionRecord->ExceptionCode == EXCEPTION_DATATYPE_MISALIGNMENT)
        return EXCEPTION_CONTINUE_SEARCH;
    char dump[4096];
    HvErrorHandler_DumpExceptionRecord(exception, regionName, dump, sizeof dump);
    wchar_t text[4096];
    MultiByteToWideChar(CP_ACP, 0, dump, -1, text, 4096);
    text[4095] = 0;
    HvErrorHandler_DetailsInit();
    HvErrorHandler_DetailsAddString(HV_E_EXCEPTION, L"%s", text);
    HvErrorHandler_MsgBox(reinterpret_cast<HWND>(-1), MB_ICONWARNING, 0, HV_E_EXCEPTION, nullptr, 0);
    return EXCEPTION_EXECUTE_HANDLER;
}
