#include "qvfxengine/qvfxmodule.h"

#include "qvfxengine/qvfxguard.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxstrings.h"
#include "hvcore/hvresult.h"

#include <new>

CQvfxModule* CQvfxModule::Create(const wchar_t* path, CLog* log) {
    auto* module = new (std::nothrow) CQvfxModule();
    if (!module) return nullptr;
    module->path = QvfxStrDup(path);
    module->log = log;
    if (!module->path) {
        delete module;
        return nullptr;
    }
    return module;
}

void CQvfxModule::Delete(CQvfxModule* module) {
    if (!module) return;
    module->Unload();
    delete module;
}

void CQvfxModule::MarkFaulted(DWORD exceptionCode, const char* where) {
    if (faulted) return;
    faulted = 1;
    faultCode = exceptionCode;
    lstrcpynA(faultWhere, where ? where : "", sizeof(faultWhere));
    QVFX_LOG(log, L"    ****PLUG-IN %s FAULTED in %hs (exception 0x%08X): it is not called again",
             path ? path : L"", faultWhere, static_cast<unsigned>(exceptionCode));
}

HRESULT CQvfxModule::Load() {
    if (loaded) return S_OK;
    // A binary whose dependencies are missing fails quietly instead of showing the system's message box.
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    HMODULE loadedHandle = nullptr;
    DWORD error = 0, fault = 0;
    const bool completed = QvfxGuarded(
        [&] {
            loadedHandle = LoadLibraryW(path);
            if (!loadedHandle) error = GetLastError();
        },
        &fault);
    SetThreadErrorMode(oldMode, nullptr);
    if (!completed) {
        handle = loadedHandle;
        MarkFaulted(fault, "DllMain");
        return HV_E_EXCEPTION;
    }
    if (!loadedHandle) {
        const HRESULT hr = error > 0 ? static_cast<HRESULT>(0x80070000u | (error & 0xFFFF)) : E_FAIL;
        QVFX_LOG(log, L"    ****FAILED TO LOAD MODULE %s (hr=0x%08X)", path, static_cast<unsigned>(hr));
        return hr;
    }
    handle = loadedHandle;
    getNumberOfPlugins = reinterpret_cast<OfxGetNumberOfPluginsFn>(
        reinterpret_cast<void*>(GetProcAddress(handle, "OfxGetNumberOfPlugins")));
    getPlugin = reinterpret_cast<OfxGetPluginFn>(reinterpret_cast<void*>(GetProcAddress(handle, "OfxGetPlugin")));
    if (!getNumberOfPlugins || !getPlugin) return E_FAIL;
    int count = 0;
    if (!QvfxGuarded([&] { count = getNumberOfPlugins(); }, &fault)) {
        MarkFaulted(fault, "OfxGetNumberOfPlugins");
        return HV_E_EXCEPTION;
    }
    if (count < 0 || count > QVFX_MAX_PLUGINS_PER_MODULE) {
        QVFX_LOG(log, L"    ****MODULE %s CLAIMS %d PLUG-INS: not believed, the module is refused", path, count);
        return E_FAIL;
    }
    plugInCount = count;
    loaded = 1;
    return S_OK;
}

void CQvfxModule::Unload() {
    if (handle && !faulted) {
        DWORD fault = 0;
        HMODULE freeing = handle;
        if (!QvfxGuarded([&] { FreeLibrary(freeing); }, &fault)) MarkFaulted(fault, "DllMain");
    }
    handle = nullptr;
    loaded = 0;
    getNumberOfPlugins = nullptr;
    getPlugin = nullptr;
    QvfxFreeString(&path);
    resourceFile = nullptr;
}

OfxPlugin* CQvfxModule::GetPlugIn(int index) {
    if (!getPlugin || faulted || index < 0 || index >= plugInCount) return nullptr;
    OfxPlugin* plugin = nullptr;
    DWORD fault = 0;
    OfxGetPluginFn entry = getPlugin;
    if (!QvfxGuarded([&] { plugin = entry(index); }, &fault)) {
        MarkFaulted(fault, "OfxGetPlugin");
        return nullptr;
    }
    return plugin;
}
