#include "qvfxengine/qvfxprobe.h"

#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxgrovel.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxmodule.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvprintf.h"

#include <cstdio>
#include <new>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kQvfxResultTag[] = "QVFXPROBE-RESULT";
const char* const kQvfxOutcomeNames[] = {"unavailable", "described", "nothing", "loadfailed",
                                         "crashed",     "hung",      "noresult"};

// The probe's report file stays open for the crash filter, which writes the last line itself.
HANDLE g_qvfxProbeReport = INVALID_HANDLE_VALUE;

void QvfxWriteResultLine(HANDLE report, QvfxProbeOutcome outcome, DWORD code, const char* where) {
    if (report == INVALID_HANDLE_VALUE) return;
    char line[160];
    const int n = std::snprintf(line, sizeof(line), "%s %s 0x%08lX %s\r\n", kQvfxResultTag,
                                kQvfxOutcomeNames[outcome], static_cast<unsigned long>(code), where ? where : "-");
    DWORD put = 0;
    SetFilePointer(report, 0, nullptr, FILE_END);
    WriteFile(report, line, static_cast<DWORD>(n > 0 ? n : 0), &put, nullptr);
    FlushFileBuffers(report);
}

LONG WINAPI QvfxProbeCrashFilter(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0;
    QvfxWriteResultLine(g_qvfxProbeReport, QVFX_PROBE_CRASHED, code, "unguarded");
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

std::string QvfxReadWholeFile(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0 && bytes.size() < (1u << 20))
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// The last result line of a report.
bool QvfxParseResult(const std::string& report, QvfxProbeVerdict* verdict) {
    const size_t at = report.rfind(kQvfxResultTag);
    if (at == std::string::npos) return false;
    char outcome[32] = "", where[64] = "";
    unsigned long code = 0;
    if (std::sscanf(report.c_str() + at + sizeof(kQvfxResultTag) - 1, " %31s 0x%lx %63s", outcome, &code, where) < 2)
        return false;
    for (int i = 0; i < static_cast<int>(sizeof(kQvfxOutcomeNames) / sizeof(kQvfxOutcomeNames[0])); ++i) {
        if (std::strcmp(outcome, kQvfxOutcomeNames[i]) == 0) {
            verdict->outcome = static_cast<QvfxProbeOutcome>(i);
            verdict->exceptionCode = code;
            lstrcpynA(verdict->where, where, sizeof(verdict->where));
            return true;
        }
    }
    return false;
}

} // namespace

bool QvfxProbe_Admits(const QvfxProbeVerdict& verdict) {
    return verdict.outcome == QVFX_PROBE_UNAVAILABLE || verdict.outcome == QVFX_PROBE_DESCRIBED ||
           verdict.outcome == QVFX_PROBE_NOTHING || verdict.outcome == QVFX_PROBE_LOADFAILED;
}

QvfxProbeVerdict QvfxProbe_Run(const wchar_t* program, const wchar_t* binary, DWORD timeoutMs) {
    QvfxProbeVerdict verdict = {};
    verdict.outcome = QVFX_PROBE_UNAVAILABLE;
    wchar_t folder[MAX_PATH], prefix[MAX_PATH], report[MAX_PATH];
    if (!program || !program[0] || !GetTempPathW(MAX_PATH, folder) ||
        HvPrintF(prefix, MAX_PATH, L"%sqvfxprobe", folder) >= MAX_PATH - 1 ||
        FAILED(HvCreateTempFileAndName(prefix, L".log", report, MAX_PATH))) {
        verdict.startError = E_FAIL;
        return verdict;
    }
    std::wstring command = L"\"" + std::wstring(program) + L"\" \"" + binary + L"\" \"" + report + L"\"";
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        verdict.startError = HRESULT_FROM_WIN32(GetLastError());
        DeleteFileW(report);
        return verdict;
    }
    CloseHandle(process.hThread);
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
        verdict.outcome = QVFX_PROBE_HUNG;
    } else {
        GetExitCodeProcess(process.hProcess, &verdict.exitCode);
        if (!QvfxParseResult(QvfxReadWholeFile(report), &verdict)) verdict.outcome = QVFX_PROBE_NORESULT;
    }
    CloseHandle(process.hProcess);
    DeleteFileW(report);
    return verdict;
}

int QvfxProbe_Main(const wchar_t* binary, const wchar_t* report) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    auto* engine = new (std::nothrow) CQvfxEngine();
    if (!engine || FAILED(engine->Init(L""))) return 2;
    // The engine's discovery log is the report: what the binary did shows there, and the result line last.
    engine->discoveryLog.Init(report, QVFX_LOG_FLAGS, QVFX_LOG_SIZE, 0);
    g_qvfxProbeReport = CreateFileW(report, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    SetUnhandledExceptionFilter(QvfxProbeCrashFilter);

    QvfxProbeOutcome outcome = QVFX_PROBE_LOADFAILED;
    DWORD code = 0;
    char where[64] = "-";
    if (SUCCEEDED(engine->BeginGrovel(TRUE))) {
        const HRESULT hr = engine->grovel->LoadModule(binary);
        if (SUCCEEDED(hr)) outcome = engine->grovel->GetLastFound() > 0 ? QVFX_PROBE_DESCRIBED : QVFX_PROBE_NOTHING;
        engine->EndGrovel();
    }
    // Unloading is part of the trial: a plug-in that faults or hangs there would do so at every exit.
    if (CQvfxModule* module = engine->modules.Last()) {
        engine->RemoveModulePlugIns(module->GetHandle());
        if (!module->IsFaulted()) module->Unload();
        if (module->IsFaulted()) {
            outcome = QVFX_PROBE_CRASHED;
            code = module->faultCode;
            lstrcpynA(where, module->faultWhere[0] ? module->faultWhere : "-", sizeof(where));
        }
    }
    engine->Shutdown();
    delete engine;
    QvfxWriteResultLine(g_qvfxProbeReport, outcome, code, where);
    return outcome == QVFX_PROBE_CRASHED ? 3 : 0;
}
