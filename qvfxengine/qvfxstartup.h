// The program's one OpenFX engine: created and run over the plug-in folders at start-up, torn down at exit.
#pragma once
#include <windows.h>

#define QVFX_PROBE_PROGRAM_NAME L"qvfxprobe.exe"
// The preference (a text value of the settings store) that names the plug-ins whose property traffic goes
// into their own logs, ';'-separated.
#define QVFX_DETAILED_LOG_PREFERENCE L"OFX Detailed Plugin Log"

struct QvfxStartupInfo {
    const wchar_t* programPath; // the program's own executable: its folder holds "OFX Video Plug-Ins"
    LCID uiLcid;                // the user-interface language
    HKEY settings;              // the settings store's key (may be null)
    BOOL freshScan;             // ignore the plug-in cache this time
};

// Creates the engine, fills its host data and runs discovery. A failure means start-up cannot go on.
HRESULT QvfxEngine_Startup(const QvfxStartupInfo* info);
// Shuts the engine down and frees it; nothing when it was never started.
void QvfxEngine_Shutdown();
