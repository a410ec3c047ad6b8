// What envelope and automation code asks of the model and the shell's services: the current project's dirty
// word and the global update word.
#include "project/envelopehooks.h"

#include "audio/envelope_hooks.h"
#include "project/currentproject.h"
#include "project/project.h"
#include "shell/services/appupdate.h"

#include <windows.h>

namespace {

void RaiseProjectDirty(uint32_t bits) {
    HVPROJECT* project = App_GetCurrentProject();
    if (project && project->dirtyWordPtr)
        InterlockedOr(reinterpret_cast<volatile LONG*>(project->dirtyWordPtr), LONG(bits));
}

void RaiseUpdateBits(uint32_t bits) {
    HvApp_OrUpdateWord(HVUPDATE_FIRST, bits);
}

} // namespace

void Project_InstallEnvelopeHooks() {
    EnvelopeHooks hooks = HvEnvelope_Hooks();
    hooks.raiseProjectDirty = RaiseProjectDirty;
    hooks.raiseUpdateBits = RaiseUpdateBits;
    HvEnvelope_SetHooks(&hooks);
}
