// The rendering front end's part of the command line: RENDERAS (with TIMESELECT and TIMEFORMAT) renders the
// current project, SAVEAS saves it; both run as tasks in the order of the command line, before EXIT's step.
#include "shell/rendercommands.h"

#include "shell/cmdline.h"
#include "windows/render/renderjob.h"

namespace {

HRESULT RenderAs(const wchar_t* path, const wchar_t* spec, const wchar_t* range, const wchar_t* format) {
    return Render_QueueFromCommandLine(path, spec, range, format);
}

HRESULT SaveAs(const wchar_t* path) {
    return Render_QueueProjectSaveFromCommandLine(path);
}

} // namespace

void Shell_InstallRenderCommandLine() {
    HvCmdLineHandlers handlers = HvCmdLine_GetHandlers();
    handlers.renderAs = RenderAs;
    if (!handlers.saveAs) handlers.saveAs = SaveAs;
    HvCmdLine_SetHandlers(&handlers);
}
