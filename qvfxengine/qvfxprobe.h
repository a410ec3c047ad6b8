// Trying a plug-in binary in a separate process before the program loads it. A binary that discovery has not
// seen before (it is not in the plug-in cache) is loaded, described in every context and unloaded by the
// probe program first, under a time limit. One that crashes there, or does not answer in time, is refused and
// never enters the program's own process; one that behaves is then loaded here as usual. Binaries from the
// cache behaved at an earlier start and are not tried again until they change.
#pragma once
#include <windows.h>

enum QvfxProbeOutcome {
    QVFX_PROBE_UNAVAILABLE, // the probe program could not be started: the caller loads the binary itself
    QVFX_PROBE_DESCRIBED,   // at least one compatible plug-in described itself
    QVFX_PROBE_NOTHING,     // it loaded but offered no compatible plug-in
    QVFX_PROBE_LOADFAILED,  // it did not load, or lacks the entry points
    QVFX_PROBE_CRASHED,     // a call into it faulted
    QVFX_PROBE_HUNG,        // it did not finish within the time limit
    QVFX_PROBE_NORESULT,    // the process ended without telling (the plug-in ended it)
};

struct QvfxProbeVerdict {
    QvfxProbeOutcome outcome;
    DWORD exceptionCode;
    char where[64];   // the call that faulted
    DWORD exitCode;   // of the probe process
    HRESULT startError;
};

// Runs the probe program on a binary and waits at most timeoutMs; the process is ended when it takes longer.
QvfxProbeVerdict QvfxProbe_Run(const wchar_t* program, const wchar_t* binary, DWORD timeoutMs);
// Whether the verdict lets the binary be loaded into the program.
bool QvfxProbe_Admits(const QvfxProbeVerdict& verdict);

// The probe program's whole work: loads and describes the binary, unloads it, and writes its log and the
// result line into the report file. Returns the process exit code.
int QvfxProbe_Main(const wchar_t* binary, const wchar_t* report);
