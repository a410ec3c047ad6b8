#include "qvfxengine/qvfxengine.h"

#include "qvfxengine/qvfxcache.h"
#include "qvfxengine/qvfxgrovel.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxmodule.h"
#include "qvfxengine/qvfxofx.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxstrings.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"
#include "platform/quillet/quilletfiles.h"

#include <shlobj.h>

#include <cwchar>
#include <new>
#include <vector>

namespace {

CQvfxEngine* g_qvfxEngine = nullptr;

// Destroys the records of one binary, from the end of the list.
int QvfxRemoveRecordsOf(QvfxPtrList<CQvfxPlugIn>& records, const CQvfxModule* module) {
    int removed = 0;
    for (int i = records.Count() - 1; i >= 0; --i) {
        CQvfxPlugIn* record = records.At(i);
        if (!record->binding || record->binding->module != module) continue;
        records.RemoveAt(i);
        CQvfxPlugIn::Delete(record);
        ++removed;
    }
    return removed;
}

} // namespace

bool Qvfx_GetAppDataFolder(wchar_t* folder, int room) {
    if (!folder || room <= 0) return false;
    folder[0] = 0;
    const DWORD version = HvKernel_GetVersion();
    if (FAILED(HvGetSpecialFolderVer(folder, room, CSIDL_LOCAL_APPDATA, L"$(AppName)", HIWORD(version),
                                     LOWORD(version))))
        return false;
    HvAddSlashToPathName(folder, room);
    return folder[0] != 0;
}

CQvfxEngine* CQvfxEngine::Get() {
    return g_qvfxEngine;
}

HRESULT CQvfxEngine::Init(const wchar_t* folder) {
    grovel = nullptr;
    detailedLogList = nullptr;
    hostWindow = nullptr;
    hostUnknown = nullptr;
    engineHost = nullptr;
    probeProgram[0] = 0;
    probeTimeout = QVFX_PROBE_TIMEOUT_MS;
    dataFolder[0] = 0;
    if (!folder) {
        Qvfx_GetAppDataFolder(dataFolder, MAX_PATH);
    } else if (folder[0]) {
        lstrcpynW(dataFolder, folder, MAX_PATH);
        HvAddSlashToPathName(dataFolder, MAX_PATH);
    }
    if (dataFolder[0]) {
        wchar_t path[MAX_PATH];
        if (HvPrintF(path, MAX_PATH, L"%s%s", dataFolder, QVFX_GROVEL_LOG_NAME) < MAX_PATH - 1) {
            DeleteFileW(path);
            if (SUCCEEDED(discoveryLog.Init(path, QVFX_LOG_FLAGS, QVFX_LOG_SIZE, 0))) Quillet_AddFile(path);
        }
    }
    HRESULT hr = modules.Create();
    if (SUCCEEDED(hr)) hr = plugIns.Create();
    if (FAILED(hr)) {
        ReleaseAll();
        return hr;
    }
    g_qvfxEngine = this;
    return S_OK;
}

void CQvfxEngine::SetDetailedLogList(const wchar_t* list) {
    QvfxReplaceString(&detailedLogList, list);
}

HRESULT CQvfxEngine::BeginGrovel(BOOL freshScan) {
    if (grovel) return S_OK;
    grovel = new (std::nothrow) CQvfxGrovel();
    if (!grovel) return E_OUTOFMEMORY;
    return grovel->Init(this, freshScan);
}

int CQvfxEngine::EndGrovel() {
    if (!grovel) return 1;
    if (grovel->IsCacheChanged() && dataFolder[0]) {
        const HRESULT hr = QvfxCache_Write(this, uiLcid);
        if (FAILED(hr)) QVFX_LOG(&discoveryLog, L"The plug-in cache could not be written (hr=0x%08X)", static_cast<unsigned>(hr));
    }
    grovel->Finish();
    delete grovel;
    grovel = nullptr;
    return 0;
}

HRESULT CQvfxEngine::DiscoverPlugIns(const wchar_t* programPath, BOOL freshScan) {
    HRESULT hr = BeginGrovel(freshScan);
    QvfxSearchList list = {};
    if (SUCCEEDED(hr)) {
        std::vector<wchar_t> environment;
        const DWORD length = GetEnvironmentVariableW(L"OFX_PLUGIN_PATH", nullptr, 0);
        if (length > 0) {
            environment.resize(length + 1);
            GetEnvironmentVariableW(L"OFX_PLUGIN_PATH", environment.data(), length + 1);
        }
        wchar_t common[MAX_PATH] = L"";
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, common)))
            common[0] = 0;
        QvfxGrovel_BuildSearchList(programPath, environment.empty() ? nullptr : environment.data(), common, &list);
        hr = grovel->SearchFolder(list.programFolder, TRUE);
        for (int i = 0; SUCCEEDED(hr) && i < list.environment.Count(); ++i)
            hr = grovel->SearchFolder(list.environment.At(i), TRUE);
        if (SUCCEEDED(hr) && list.commonFolder[0]) hr = grovel->SearchFolder(list.commonFolder, TRUE);
        if (SUCCEEDED(hr)) hr = grovel->SearchFolder(QVFX_COMMON_FOLDER_LITERAL, TRUE);
    }
    QvfxGrovel_FreeSearchList(&list);
    EndGrovel();
    return hr;
}

int CQvfxEngine::RemoveModulePlugIns(HMODULE module) {
    int removed = 0;
    for (int i = plugIns.Count() - 1; i >= 0; --i) {
        CQvfxPlugIn* record = plugIns.At(i);
        if (!record->BelongsToModule(module)) continue;
        plugIns.RemoveAt(i);
        CQvfxPlugIn::Delete(record);
        ++removed;
    }
    return removed;
}

HRESULT CQvfxEngine::AddRefusedBinary(const wchar_t* path) {
    for (int i = 0; i < refused.Count(); ++i)
        if (std::wcscmp(refused.At(i), path) == 0) return S_FALSE;
    wchar_t* copy = QvfxStrDup(path);
    if (!copy) return E_OUTOFMEMORY;
    const HRESULT hr = refused.Append(copy);
    if (FAILED(hr)) QvfxFree(copy);
    return hr;
}

void CQvfxEngine::ReleaseAll() {
    if (grovel) {
        grovel->Finish();
        delete grovel;
        grovel = nullptr;
    }
    // The last record of a plug-in releases its binding, which unloads the plug-in before its binary goes.
    for (int i = modules.Count() - 1; i >= 0; --i) {
        CQvfxModule* module = modules.At(i);
        QvfxRemoveRecordsOf(plugIns, module);
        CQvfxModule::Delete(module);
    }
    for (int i = plugIns.Count() - 1; i >= 0; --i) CQvfxPlugIn::Delete(plugIns.At(i));
    modules.Destroy();
    plugIns.Destroy();
    for (int i = 0; i < refused.Count(); ++i) QvfxFree(refused.At(i));
    refused.Destroy();
}

void CQvfxEngine::Shutdown() {
    if (g_qvfxEngine == this) g_qvfxEngine = nullptr;
    ReleaseAll();
    if (discoveryLog.IsOpen()) Quillet_RemoveFile(discoveryLog.GetPath());
    discoveryLog.Shutdown();
    QvfxFreeString(&detailedLogList);
    QvfxHeap_Destroy();
}
