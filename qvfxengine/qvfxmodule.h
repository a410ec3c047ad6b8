// CQvfxModule: one OpenFX plug-in binary. It loads the file and finds the binary's two exported entry points;
// the engine's module list owns it until shutdown.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "platform/openfx/ofxapi.h"

#include <stdint.h>

class CLog;

class CQvfxModule {
public:
    HV_HEAP_OBJECT()

    // A module for the path, not loaded; null when memory runs out.
    static CQvfxModule* Create(const wchar_t* path, CLog* log);
    // Unloads and frees.
    static void Delete(CQvfxModule* module);

    // S_OK; E_FAIL when an entry point is missing; the loader's error as an HRESULT when the file does not
    // load; HV_E_EXCEPTION when the binary faults while it loads or counts its plug-ins.
    HRESULT Load();
    // Frees the library (a module that faulted stays loaded: its code may not run again, not even to
    // detach), the path and the resource file.
    void Unload();

    bool IsLoaded() const { return loaded != 0; }
    int GetPlugInCount() const { return plugInCount; }
    const wchar_t* GetPath() const { return path; }
    HMODULE GetHandle() const { return handle; }
    // The binary's OfxGetPlugin(index) under the exception guard; null when it faults or has no entry.
    OfxPlugin* GetPlugIn(int index);

    // A call into the binary faulted: nothing of it runs again. where names the call for the logs.
    void MarkFaulted(DWORD exceptionCode, const char* where);
    bool IsFaulted() const { return faulted != 0; }

    OfxGetNumberOfPluginsFn getNumberOfPlugins;
    OfxGetPluginFn getPlugin;
    int32_t plugInCount;
    int32_t loaded;
    wchar_t* path;
    CLog* log;
    void* resourceFile;
    HMODULE handle;
    int32_t faulted;
    DWORD faultCode;
    char faultWhere[64];
};

// Binaries that claim more plug-ins than this are refused as broken.
#define QVFX_MAX_PLUGINS_PER_MODULE 1024
