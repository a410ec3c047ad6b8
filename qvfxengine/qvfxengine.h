// CQvfxEngine: the one OpenFX engine of the process. It owns the plug-in record list, the module list and the
// private heap of every engine string, runs plug-in discovery at start-up and tears everything down at exit.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include "hvcore/hvclog.h"
#include "hvcore/hvheapobject.h"
#include "qvfxengine/qvfxlist.h"

#include <stdint.h>

class CQvfxGrovel;
class CQvfxModule;
class CQvfxPlugIn;
struct IQvfxEngineHost;

#define QVFX_GROVEL_LOG_NAME L"qvfx_video_grovel_x64.log"
#define QVFX_CACHE_FILE_NAME L"qvfx_plugin_cache.bin"
#define QVFX_PROGRAM_FOLDER_NAME L"OFX Video Plug-Ins"
#define QVFX_COMMON_FOLDER_LITERAL L"C:\\Program Files\\Common Files\\OFX\\Plugins"
// How long a binary that is tried in a separate process may take to load and describe itself.
#define QVFX_PROBE_TIMEOUT_MS 30000u

class CQvfxEngine {
public:
    HV_HEAP_OBJECT()

    // The engine published by Init; null before and after.
    static CQvfxEngine* Get();

    // Opens the private heap and the discovery log, creates both lists and publishes the engine. The logs
    // and the plug-in cache live in dataFolder; null means the versioned per-user local application-data
    // folder, "" none at all (no logs, no cache).
    HRESULT Init(const wchar_t* dataFolder = nullptr);
    void SetDetailedLogList(const wchar_t* list);
    // The whole discovery: the program folder's "OFX Video Plug-Ins", the folders of OFX_PLUGIN_PATH and the
    // common OFX folder. freshScan: the cache is not read (it is still written).
    HRESULT DiscoverPlugIns(const wchar_t* programPath, BOOL freshScan);
    HRESULT BeginGrovel(BOOL freshScan);
    // 0, or 1 when no pass was open.
    int EndGrovel();
    // Destroys the records whose binary has that module handle; their number.
    int RemoveModulePlugIns(HMODULE module);
    void Shutdown();
    void ReleaseAll();

    // Binaries that discovery refused because they faulted or did not answer: the cache remembers them
    // with no plug-ins, so that they are not tried again until they change. Paths are engine-heap copies.
    HRESULT AddRefusedBinary(const wchar_t* path);
    int GetRefusedCount() const { return refused.Count(); }
    const wchar_t* GetRefused(int index) const { return refused.At(index); }

    const wchar_t* GetDataFolder() const { return dataFolder; }
    int GetPlugInCount() const { return plugIns.Count(); }
    CQvfxPlugIn* GetPlugIn(int index) const { return plugIns.At(index); }

    QvfxPtrList<CQvfxPlugIn> plugIns;
    CQvfxGrovel* grovel;
    QvfxPtrList<CQvfxModule> modules;
    LCID uiLcid;
    wchar_t uiLanguageTag[20];
    wchar_t hostLabel[80];
    int32_t hostVersion[2];
    wchar_t* detailedLogList;
    CLog discoveryLog;
    HWND hostWindow;
    IUnknown* hostUnknown;
    IQvfxEngineHost* engineHost;
    // Where the logs and the cache live, with a trailing backslash; "" for none.
    wchar_t dataFolder[MAX_PATH];
    // The program that tries a binary that is not in the cache in a separate process before it is loaded
    // here ("" loads every binary in this process at once), and how long it may take.
    wchar_t probeProgram[MAX_PATH];
    DWORD probeTimeout;
    QvfxPtrList<wchar_t> refused;
};

// The versioned per-user local application-data folder of the engine's logs and cache, with a trailing
// backslash. False when it cannot be had.
bool Qvfx_GetAppDataFolder(wchar_t* folder, int room);
