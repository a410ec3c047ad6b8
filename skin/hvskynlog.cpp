#include "skin/hvskynlog.h"

#include "rizu/hverrorlog.h"

#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <cstdarg>

void HvSkyn_ReportLoadProblem(CHvErrorLog* log, const wchar_t* format, ...) {
    wchar_t text[1024];
    va_list args;
    va_start(args, format);
    HvNVPrintF(text, 1024, nullptr, format, args);
    va_end(args);
    HvLog_Write(L"Skin: %s", text);
    // An error entry: kind 1, message id 0, help topic 0, extra 0, duplicates allowed.
    if (log) log->Add(1, 0, text, 0, 0, TRUE);
}

HRESULT HvSkyn_LoadSkinFile(CHvWSkynManager*, const wchar_t* path, CHvErrorLog* log) {
    // Skin files are read by the skin engine's file reader, which this build does not contain: every named
    // skin is reported as not loadable and the built-in look stays.
    HvSkyn_ReportLoadProblem(log, L"The skin \"%s\" cannot be read by this version.", path);
    return HV_E_INVALIDSKIN;
}
