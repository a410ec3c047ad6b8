// File > Properties (and the project audio properties command, which opens the sheet on its Audio page): the
// project properties sheet over the current project, with the shell's undo bracket around its applies.
#include "shell/projpropscommand.h"
#include "shell/frame.h"
#include "shell/statusbar.h"
#include "shell/undobracket.h"
#include "shell/undosavers.h"

#include "audio/transport.h"
#include "dialogs/projprops/projprops.h"
#include "dialogs/projprops/projprops_hooks.h"

namespace projpropscommand {

enum : UINT {
    ID_FILE_PROPERTIES = 32141,
    ID_PROJECT_AUDIO_PROPERTIES = 32158,
};
constexpr int kAudioPage = 1;

int SavePart(HVPROJECT* project, int part, int force) {
    return UndoSaveProjectPart(project, nullptr, part, force);
}

void RefreshStatus() {
    HvStatusBar_Update(0);
}

int OnCommand(void*, UINT id, UINT, HWND) {
    ProjProps_ShowForCurrentProject(HvFrame_GetWindow(), id == ID_PROJECT_AUDIO_PROPERTIES ? kAudioPage : 0);
    return 1;
}

} // namespace projpropscommand

HRESULT ProjPropsCommand_Register() {
    ProjPropsHooks hooks = {};
    hooks.undoBegin = UndoBegin;
    hooks.undoEnd = UndoEnd;
    hooks.undoMarkModified = UndoMarkModified;
    hooks.undoSaveProjectPart = projpropscommand::SavePart;
    hooks.isRecording = HvTransport_IsRecording;
    hooks.statusBarUpdate = projpropscommand::RefreshStatus;
    ProjProps_SetHooks(&hooks);
    HRESULT hr = HvFrame_RegisterCommands(projpropscommand::ID_FILE_PROPERTIES, projpropscommand::ID_FILE_PROPERTIES,
                                          projpropscommand::OnCommand, nullptr);
    if (SUCCEEDED(hr))
        hr = HvFrame_RegisterCommands(projpropscommand::ID_PROJECT_AUDIO_PROPERTIES,
                                      projpropscommand::ID_PROJECT_AUDIO_PROPERTIES, projpropscommand::OnCommand, nullptr);
    return hr;
}

void ProjPropsCommand_Unregister() {
    HvFrame_UnregisterCommands(projpropscommand::OnCommand, nullptr);
    ProjProps_SetHooks(nullptr);
}
