#include "project/persist/persist_hooks.h"
#include "project/persist/undo_tags.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/recordservices.h"
#include "project/trackplugins.h"
#include "project/settingsio.h"
#include "shell/services/appupdate.h"

namespace {

HRESULT WriteSettings(HVPROJECT* project, IStream* stream, int deep) {
    return Project_WriteSettings(project, stream, static_cast<uint32_t>(deep));
}

HRESULT ReadSettings(IStream* stream, int deep, HVPROJECT* project, DWORD* formatWord) {
    uint32_t word = 0;
    HRESULT hr = Project_ReadSettings(stream, static_cast<uint32_t>(deep), project, &word);
    if (formatWord) *formatWord = word;
    return hr;
}

void RaiseUpdateBits(int index, uint32_t bits) {
    HvApp_OrUpdateWord(index, bits);
}

BOOL CALLBACK Install(PINIT_ONCE, PVOID, PVOID*) {
    PersistHooks hooks = Persist_Hooks();
    hooks.writeSettings = WriteSettings;
    hooks.readSettings = ReadSettings;
    hooks.raiseUpdateBits = RaiseUpdateBits;
    hooks.setOpenedKind = Project_SetOpenedKind;
    hooks.openedKind = Project_GetOpenedKind;
    Persist_SetHooks(&hooks);
    UndoTags_RegisterPersistTags();
    // The record services the model serves itself: the older form of a track's audio FX.
    HVRECORDSERVICES services = Project_RecordServices();
    if (!services.readTrackPlugIn) services.readTrackPlugIn = Track_ReadAndAppendPlugIn;
    Project_SetRecordServices(&services);
    return TRUE;
}

INIT_ONCE g_installed = INIT_ONCE_STATIC_INIT;

} // namespace

void Project_InstallPersistHooks() {
    InitOnceExecuteOnce(&g_installed, Install, nullptr, nullptr);
}
