// The rendering front end in the shell: File > Render As, and the command line's RENDERAS (with TIMESELECT and
// TIMEFORMAT), which renders the current project, and SAVEAS, which saves it; both run as tasks in the order of
// the command line, before EXIT's step.
#include "shell/rendercommands.h"

#include "shell/cmdline.h"
#include "shell/frame.h"
#include "project/currentproject.h"
#include "windows/render/renderas.h"
#include "windows/render/renderjob.h"

#include "hvcore/hverror.h"

namespace {

// A request refused before it is queued is reported as the task queue reports the failures of queued ones.
HRESULT Report(HRESULT hr, const wchar_t* path) {
    if (FAILED(hr)) HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, path, 0);
    return hr;
}

HRESULT RenderAs(const wchar_t* path, const wchar_t* spec, const wchar_t* range, const wchar_t* format) {
    return Report(Render_QueueFromCommandLine(path, spec, range, format), path);
}

constexpr UINT kRenderAsCommand = 32134;

int OnRenderAs(void*, UINT, UINT, HWND) {
    RenderAs_Run(HvFrame_GetWindow(), App_GetCurrentProject());
    return 1;
}

} // namespace

void Shell_UninstallRendering() {
    HvFrame_UnregisterCommands(OnRenderAs, nullptr);
}

void Shell_InstallRendering() {
    HvFrame_RegisterCommands(kRenderAsCommand, kRenderAsCommand, OnRenderAs, nullptr);
    HvCmdLineHandlers handlers = HvCmdLine_GetHandlers();
    handlers.renderAs = RenderAs;
    HvCmdLine_SetHandlers(&handlers);
}
