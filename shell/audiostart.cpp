#include "shell/audiostart.h"

#include "shell/frame.h"
#include "shell/keyroute.h"
#include "shell/services/appidle.h"

#include "audio/engine/enginehost.h"
#include "audio/engine/host_mixer.h"
#include "audio/engine/timelinetransport.h"
#include "audio/engine/transportclient.h"
#include "audio/engine/transportops.h"
#include "dialogs/appprefs.h"
#include "rizu/divazaz/hvkeymap.h"

#include "hvcore/hvlog.h"

namespace {

// The transport's keys in the global context: Space and F12 toggle play and stop, with Shift from the start.
const tHVKEYBINDING kTransportKeys[] = {
    {VK_SPACE, 0, FHK_USES_SHIFT, HVCMD_TRANSPORT_TOGGLEPLAY},
    {VK_F12, 0, FHK_USES_SHIFT, HVCMD_TRANSPORT_TOGGLEPLAY},
    {HVKEY_TABLE_END, 0, 0, 0},
};

// The global list this module made because no key map was loaded; it goes at shut-down.
tHVLIST* g_ownGlobalKeys = nullptr;

int OnTransportCommand(void*, UINT id, UINT code, HWND) {
    // Keys carry their modifiers in the notification code (with bit 0 set); menus and buttons send 0.
    const uint32_t modifiers = (code & 1) ? code : 0;
    return HvTimelineTransport_Command(id, modifiers);
}

void InstallTransportKeys() {
    tHVLIST* global = HvApp_GetKeyMapList(HVKEYMAP_ROW_GLOBAL);
    if (!global) {
        if (FAILED(KeyMap_CreateFromDefaults(kTransportKeys, &global)) || !global) return;
        g_ownGlobalKeys = global;
        HvApp_SetKeyMapList(HVKEYMAP_ROW_GLOBAL, global);
        return;
    }
    for (const tHVKEYBINDING* k = kTransportKeys; k->wKey != HVKEY_TABLE_END; ++k)
        if (!KeyMap_FindBinding(global, k->wKey, 0, 0)) KeyMap_ApplyBinding(k, &global, nullptr, 0);
    HvApp_SetKeyMapList(HVKEYMAP_ROW_GLOBAL, global);
}

void RemoveTransportKeys() {
    if (!g_ownGlobalKeys) return;
    if (HvApp_GetKeyMapList(HVKEYMAP_ROW_GLOBAL) == g_ownGlobalKeys) HvApp_SetKeyMapList(HVKEYMAP_ROW_GLOBAL, nullptr);
    KeyMap_DestroyList(g_ownGlobalKeys, 1);
    g_ownGlobalKeys = nullptr;
}

// The host mixer becomes fully running once start-up is complete: its device opens and starts. A device that
// cannot open is reported when playback is asked for; the program goes on without sound meanwhile.
void OnStartupComplete(void*) {
    const HRESULT hr = HvHostMixer_OnStartupComplete();
    if (FAILED(hr))
        HvLog_Write(L"audio: the output device did not start (0x%08X)", static_cast<unsigned>(hr));
    else
        HvLog_Write(L"audio: the output device started");
}

HRESULT StartAudioHost(HvStartup*, void*) {
    HvApp_SetDefaultIdleInterval(AppPrefs_Get()->meterRefreshRate);
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    const HRESULT hr = HvTransport_Create(prefs->transportCreationFlags, prefs->mixerCreationFlags);
    if (FAILED(hr)) {
        // Without the transport nothing plays, but projects still open and edit.
        HvLog_Write(L"start-up: the audio transport is not available (0x%08X)", static_cast<unsigned>(hr));
        HvTransport_Destroy();
        return S_FALSE;
    }
    HvFrame_RegisterCommands(HVCMD_TRANSPORT_FIRST, HVCMD_TRANSPORT_LAST, OnTransportCommand, nullptr);
    HvFrame_AddStartupCompleteHandler(OnStartupComplete, nullptr);
    InstallTransportKeys();
    return S_OK;
}

void StopAudioHost(HvStartup*, void*) {
    RemoveTransportKeys();
    HvFrame_RemoveStartupCompleteHandler(OnStartupComplete, nullptr);
    HvFrame_UnregisterCommands(OnTransportCommand, nullptr);
    HvTransport_Destroy();
}

HRESULT StartAudioEngine(HvStartup*, void*) {
    return HvEngineHost_Create();
}

void StopAudioEngine(HvStartup*, void*) {
    HvTransport_Shutdown();
    HvHostMixer_Halt();
    HvEngineHost_Destroy();
}

} // namespace

HvStartupStep Shell_GetAudioHostStep() {
    return {StartAudioHost, StopAudioHost, nullptr};
}

HvStartupStep Shell_GetAudioEngineStep() {
    return {StartAudioEngine, StopAudioEngine, nullptr};
}

bool Shell_HandleAudioFrameMessage(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return HvEngineHost_HandleFrameMessage(frame, message, wParam, lParam, result);
}
