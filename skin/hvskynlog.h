// Where skin loading reports its problems, and the reader of skin files.
#pragma once

#include <windows.h>

class CHvErrorLog;
class CHvWSkynManager;

// Adds one error entry (formatted text) to the log when one is given; always writes it to the process log.
void HvSkyn_ReportLoadProblem(CHvErrorLog* log, const wchar_t* format, ...);
// Reads the skin at path into the manager's skin elements.
HRESULT HvSkyn_LoadSkinFile(CHvWSkynManager* manager, const wchar_t* path, CHvErrorLog* log);
