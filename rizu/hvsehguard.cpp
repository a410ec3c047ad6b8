#include "rizu/hvsehguard.h"

#include <cstddef>

// The guarded frame is written in assembly so that its unwind data can name the C run-time's scope-table
// handler (__C_specific_handler), exactly as a compiler does for __try/__except. The frame saves the guard
// pointer at a fixed offset from its establisher frame, where the filter thunk finds it.
//
// Frame after the prologue (establisher frame = rsp): [rsp+0..31] shadow space, [rsp+32] the guard,
// [rsp+40] padding, [rsp+48] saved rbx, [rsp+56] return address.

extern "C" LONG HvSeh_FilterThunk(EXCEPTION_POINTERS* exception, void* establisherFrame);
extern "C" DWORD HvSeh_CallAsm(HVSEHGUARD* guard);

static_assert(offsetof(HVSEHGUARD, body) == 0 && offsetof(HVSEHGUARD, bodyContext) == 8,
              "the assembly reads the body and its context at these offsets");
static_assert(offsetof(HVSEHGUARD, caught) == 32 && offsetof(HVSEHGUARD, exceptionCode) == 36,
              "the assembly clears both fields and sets the flag at these offsets");

asm(R"(
    .text
    .p2align 4
    .globl HvSeh_CallAsm
    .def HvSeh_CallAsm; .scl 2; .type 32; .endef
    .seh_proc HvSeh_CallAsm
HvSeh_CallAsm:
    push %rbx
    .seh_pushreg %rbx
    sub $48, %rsp
    .seh_stackalloc 48
    .seh_endprologue
    .seh_handler __C_specific_handler, @except
    .seh_handlerdata
    .long 1
    .rva .Lhvseh_begin, .Lhvseh_end, HvSeh_FilterThunk, .Lhvseh_handler
    .text
    mov %rcx, %rbx
    mov %rcx, 32(%rsp)
    movl $0, 32(%rbx)
    movl $0, 36(%rbx)
.Lhvseh_begin:
    mov 8(%rbx), %rcx
    call *(%rbx)
    nop
.Lhvseh_end:
    add $48, %rsp
    pop %rbx
    ret
.Lhvseh_handler:
    mov 32(%rsp), %rbx
    movl $1, 32(%rbx)
    xor %eax, %eax
    add $48, %rsp
    pop %rbx
    ret
    .seh_endproc
)");

namespace {

// GCC raises its C++ exceptions with this code; they belong to C++ handlers, not to the guard.
constexpr DWORD kGccCxxException = 0x20474343;

} // namespace

extern "C" LONG HvSeh_FilterThunk(EXCEPTION_POINTERS* exception, void* establisherFrame) {
    HVSEHGUARD* guard = *reinterpret_cast<HVSEHGUARD**>(static_cast<char*>(establisherFrame) + 32);
    if (!exception || !exception->ExceptionRecord) return EXCEPTION_CONTINUE_SEARCH;
    if (exception->ExceptionRecord->ExceptionCode == kGccCxxException) return EXCEPTION_CONTINUE_SEARCH;
    LONG answer = guard->filter ? guard->filter(guard->filterContext, exception) : EXCEPTION_EXECUTE_HANDLER;
    // The unwind that follows does not carry the code back on every system, so it is kept here.
    if (answer == EXCEPTION_EXECUTE_HANDLER) guard->exceptionCode = exception->ExceptionRecord->ExceptionCode;
    return answer;
}

DWORD HvSeh_Call(HVSEHGUARD* guard) {
    if (!guard || !guard->body) return 0;
    return HvSeh_CallAsm(guard);
}
