#include "qvfxengine/qvfxgrovel.h"

#include "qvfxengine/qvfxcache.h"
#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxmodule.h"
#include "qvfxengine/qvfxofx.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxprobe.h"
#include "qvfxengine/qvfxpropeffect.h"
#include "qvfxengine/qvfxstrings.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <shlwapi.h>

#include <cfloat>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

const wchar_t kQvfxDashes[] = L"----------------------------------------------------------------------------";
const wchar_t kQvfxBundleSuffix[] = L".ofx.bundle";

bool QvfxIsBundleName(const wchar_t* name) {
    const size_t n = std::wcslen(name), suffix = std::wcslen(kQvfxBundleSuffix);
    return n >= suffix && lstrcmpiW(name + n - suffix, kQvfxBundleSuffix) == 0;
}

// The context split: mask bit, log line, context, in this order.
struct QvfxSplitRow {
    uint32_t bit;
    const wchar_t* line;
    int kind;
};
const QvfxSplitRow kQvfxSplitRows[] = {
    {QVFX_CTXMASK_GENERATOR, L"      -- Creating Generator", QVFX_CONTEXT_GENERATOR},
    {QVFX_CTXMASK_FILTER, L"      -- Creating Filter", QVFX_CONTEXT_FILTER},
    {QVFX_CTXMASK_TRANSITION, L"      -- Creating Transition", QVFX_CONTEXT_TRANSITION},
    {QVFX_CTXMASK_PAINT, L"      -- Creating Paint", QVFX_CONTEXT_PAINT},
    {QVFX_CTXMASK_GENERAL, L"      -- Creating General", QVFX_CONTEXT_GENERAL},
    {QVFX_CTXMASK_RETIMER, L"      -- Creating Retimer", QVFX_CONTEXT_RETIMER},
};

} // namespace

HRESULT CQvfxGrovel::Init(CQvfxEngine* owner, BOOL freshScan) {
    engine = owner;
    modules = &owner->modules;
    plugIns = &owner->plugIns;
    log = &owner->discoveryLog;
    uiLanguageTag = owner->uiLanguageTag;
    detailedLogList = owner->detailedLogList;
    QVFX_LOG(log, L"**** Grovelling QVFX/OFX video plug-ins ****");
    QVFX_LOG(log, L"Phase 1 - Enumerating dlls");
    if (!freshScan && owner->GetDataFolder()[0]) {
        const HRESULT hr = QvfxCache_Read(owner->GetDataFolder(), owner->uiLcid, &cache);
        if (FAILED(hr)) {
            cache = nullptr;
            if (hr == HV_E_MALFORMED) QVFX_LOG(log, L"Plug-in cache is damaged: every binary is loaded");
        }
    }
    return S_OK;
}

void CQvfxGrovel::Finish() {
    QVFX_LOG(log, L"Phase 1 - Complete");
    QvfxCache_Free(cache);
    cache = nullptr;
}

HRESULT CQvfxGrovel::SearchFolder(const wchar_t* path, BOOL recurse) {
    wchar_t folder[MAX_PATH];
    if (!path || !PathCanonicalizeW(folder, path) || !PathFileExistsW(folder)) return S_FALSE;
    QVFX_LOG(log, L"Enumerating folder %s", folder);
    HvAddSlashToPathName(folder, MAX_PATH);
    const std::wstring base(folder);
    HRESULT hr = SearchPattern(folder, (base + L"*.DLL").c_str());
    if (SUCCEEDED(hr)) hr = SearchPattern(folder, (base + L"*.OFX").c_str());
    if (!recurse) return hr;

    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((base + L"*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return hr;
    do {
        const wchar_t* name = found.cFileName;
        if (!std::wcscmp(name, L".") || !std::wcscmp(name, L"..") || name[0] == L'@' ||
            !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // A bundle is entered only through the folder of this platform's binaries.
        const bool bundle = QvfxIsBundleName(name);
        const std::wstring next = base + name + (bundle ? L"\\Contents\\Win64" : L"");
        QVFX_LOG(log, L"");
        QVFX_LOG(log, L"    Recursive Search %s", bundle ? L"Win64" : name);
        SearchFolder(next.c_str(), TRUE);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return hr;
}

HRESULT CQvfxGrovel::SearchPattern(const wchar_t* folder, const wchar_t* pattern) {
    const int before = plugIns->Count();
    QVFX_LOG(log, L"");
    QVFX_LOG(log, L"%s", kQvfxDashes);
    const wchar_t* star = std::wcsrchr(pattern, L'*');
    QVFX_LOG(log, L"Find modules with extension %s", star ? star + 1 : pattern);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (found.cFileName[0] == L'@') continue;
            const std::wstring full = std::wstring(folder) + found.cFileName;
            QVFX_LOG(log, L"");
            if (cache && QvfxCache_FindModule(cache, full.c_str())) {
                QVFX_LOG(log, L"    Load from Cache %s", full.c_str());
                LoadFromCache(full.c_str());
            } else {
                cacheChanged = 1;
                QVFX_LOG(log, L"    Loading %s", found.cFileName);
                // A binary that cannot be loaded ends the search of this pattern in this folder.
                if (FAILED(LoadModule(full.c_str()))) break;
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    QVFX_LOG(log, L"");
    QVFX_LOG(log, L"Total compatible plug-ins found in folder: %d", plugIns->Count() - before);
    QVFX_LOG(log, L"");
    if (supersededMarked) {
        RemoveSuperseded();
        supersededMarked = 0;
    }
    return S_FALSE;
}

HRESULT CQvfxGrovel::LoadFromCache(const wchar_t* path) {
    QvfxCacheModule* entry = QvfxCache_FindModule(cache, path);
    if (!entry) return S_FALSE;
    CQvfxModule* module = CQvfxModule::Create(path, log);
    if (!module) return E_OUTOFMEMORY;
    if (FAILED(modules->Append(module))) {
        CQvfxModule::Delete(module);
        return S_OK;
    }
    if (entry->recordCount == 0) {
        // Only binaries that faulted or hung are kept without plug-ins; the cache keeps remembering them.
        QVFX_LOG(log, L"    ****SKIPPED %s: it failed when it was tried at an earlier start; it is tried again when it changes",
                 path);
        engine->AddRefusedBinary(path);
        return S_OK;
    }
    QvfxCache_LoadModulePlugIns(cache, entry, module, engine, plugIns);
    return S_OK;
}

void CQvfxGrovel::Refuse(const wchar_t* path, CQvfxModule* module) {
    if (module) {
        for (int i = plugIns->Count() - 1; i >= 0; --i) {
            CQvfxPlugIn* record = plugIns->At(i);
            if (record->binding && record->binding->module == module) {
                plugIns->RemoveAt(i);
                CQvfxPlugIn::Delete(record);
            }
        }
    }
    engine->AddRefusedBinary(path);
    cacheChanged = 1;
}

bool CQvfxGrovel::TryInSeparateProcess(const wchar_t* path) {
    const QvfxProbeVerdict verdict = QvfxProbe_Run(engine->probeProgram, path, engine->probeTimeout);
    const wchar_t* name = HvGetFileNamePtrW(path);
    switch (verdict.outcome) {
        case QVFX_PROBE_UNAVAILABLE:
            QVFX_LOG(log, L"    Could not try %s in a separate process (hr=0x%08X): it is loaded here", name,
                     static_cast<unsigned>(verdict.startError));
            return true;
        case QVFX_PROBE_CRASHED:
            QVFX_LOG(log, L"    ****SKIPPED %s: it crashed in %hs (exception 0x%08X) when it was tried in a separate process",
                     name, verdict.where, static_cast<unsigned>(verdict.exceptionCode));
            return false;
        case QVFX_PROBE_HUNG:
            QVFX_LOG(log, L"    ****SKIPPED %s: it did not answer within %u ms when it was tried in a separate process",
                     name, static_cast<unsigned>(engine->probeTimeout));
            return false;
        case QVFX_PROBE_NORESULT:
            QVFX_LOG(log, L"    ****SKIPPED %s: its trial in a separate process ended without a result (exit code %u)",
                     name, static_cast<unsigned>(verdict.exitCode));
            return false;
        default:
            return true;
    }
}

HRESULT CQvfxGrovel::LoadModule(const wchar_t* path) {
    lastFound_ = 0;
    if (engine->probeProgram[0] && !TryInSeparateProcess(path)) {
        Refuse(path, nullptr);
        return S_OK;
    }
    CQvfxModule* module = CQvfxModule::Create(path, log);
    if (!module) return E_OUTOFMEMORY;
    HRESULT hr = module->Load();
    _fpreset();
    if (FAILED(hr)) {
        const bool faulted = module->IsFaulted();
        CQvfxModule::Delete(module);
        if (!faulted) return hr;
        Refuse(path, nullptr);
        return S_OK;
    }
    hr = modules->Append(module);
    if (FAILED(hr)) {
        CQvfxModule::Delete(module);
        return hr;
    }
    int found = 0;
    for (int ix = 0; ix < module->GetPlugInCount() && !module->IsFaulted(); ++ix) {
        HRESULT status = S_OK;
        CQvfxPlugIn* record = CQvfxPlugIn::Create(module, ix, nullptr, engine, QVFX_CONTEXT_MULTIPLE, log, &status);
        _fpreset();
        if (!record) break;
        if (status != S_OK) {
            CQvfxPlugIn::Delete(record);
            QVFX_LOG(log, L"    ****CAN'T CREATE PLUG-IN ix=%d, hr=%08x", ix, static_cast<unsigned>(status));
        } else if (record->binding && record->contextCount > 0) {
            QVFX_LOG(log, L"    --- Breaking %d contexts into separate instances", record->contextCount);
            HRESULT splitStatus = S_OK;
            const int made = SplitContexts(record, &splitStatus);
            CQvfxPlugIn::Delete(record);
            if (made >= 1) found += made;
        } else {
            record->discoveryLog = nullptr;
            if (FAILED(plugIns->Append(record))) {
                CQvfxPlugIn::Delete(record);
                break;
            }
            ++found;
        }
    }
    if (module->IsFaulted()) {
        // A binary that faulted here is dropped whole; the cache remembers it.
        Refuse(path, module);
        return S_OK;
    }
    const wchar_t* name = HvGetFileNamePtrW(path);
    if (found <= 0) QVFX_LOG(log, L"    ****FAILED TO FIND ANY COMPATIBLE PLUG-INS IN %s", name);
    QVFX_LOG(log, L"    ****Found %d compatible plug-ins in %s", found > 0 ? found : 0, name);
    lastFound_ = found;
    return S_OK;
}

int CQvfxGrovel::SplitContexts(CQvfxPlugIn* described, HRESULT* status) {
    *status = E_FAIL;
    if (described->contextCount <= 0) return 0;
    int major = 0, minor = 0;
    described->GetVersion(&major, &minor);
    const wchar_t* identifier = described->GetIdentifier();
    for (int i = 0; identifier && i < plugIns->Count(); ++i) {
        CQvfxPlugIn* existing = plugIns->At(i);
        if (!existing->GetIdentifier() || std::wcscmp(existing->GetIdentifier(), identifier) != 0) continue;
        existing->recordFlags |= QVFX_RECORD_NAMESAKE;
        int existingMajor = 0, existingMinor = 0;
        existing->GetVersion(&existingMajor, &existingMinor);
        if (existingMajor != major) continue;
        if (existingMinor >= minor) {
            QVFX_LOG(log, L"    **** Same version or better of plugin already exists, dumping...");
            return 0;
        }
        QVFX_LOG(log, L"    **** Older version of plugin already exists, mark for delete...");
        existing->recordFlags |= QVFX_RECORD_SUPERSEDED;
        supersededMarked = 1;
    }
    int made = 0;
    for (const QvfxSplitRow& row : kQvfxSplitRows) {
        if (!(described->contextMask & row.bit)) continue;
        QVFX_LOG(log, L"%s", row.line);
        if (SUCCEEDED(CreateContextRecord(described, row.kind))) ++made;
        if (described->binding && described->binding->module && described->binding->module->IsFaulted()) break;
    }
    *status = made <= 0 ? E_FAIL : S_OK;
    return made;
}

HRESULT CQvfxGrovel::CreateContextRecord(CQvfxPlugIn* described, int contextKind) {
    CQvfxPlugInOfx1_1* binding = described->binding;
    HRESULT hr = S_OK;
    CQvfxPlugIn* record = CQvfxPlugIn::Create(binding->module, binding->index, binding, engine, contextKind, log, &hr);
    if (!record) return hr;
    if (hr != S_OK) {
        CQvfxPlugIn::Delete(record);
        return hr;
    }
    hr = plugIns->Append(record);
    if (FAILED(hr)) {
        CQvfxPlugIn::Delete(record);
        return hr;
    }
    record->discoveryLog = nullptr;
    CheckDetailedLog(record);
    hr = CQvfxPlugIn::CopyDescription(record, described);
    record->LogDumpPlugInInfo(record->ownLog);
    record->LogDumpPlugInParams(record->ownLog);
    if (FAILED(hr)) {
        plugIns->Remove(record);
        CQvfxPlugIn::Delete(record);
    }
    return hr;
}

void CQvfxGrovel::CheckDetailedLog(CQvfxPlugIn* record) {
    if (!detailedLogList || !detailedLogList[0] || !record->GetIdentifier()) return;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, detailedLogList, -1, nullptr, 0, nullptr, nullptr);
    std::string list(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, detailedLogList, -1, list.data(), bytes, nullptr, nullptr);
    char identifier[1024];
    QvfxWideToAnsi(record->GetIdentifier(), identifier, sizeof(identifier));
    size_t start = 0;
    const std::string all(list.c_str());
    while (start <= all.size()) {
        const size_t end = all.find(';', start);
        const std::string piece = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (piece == identifier) {
            record->detailedLog = 1;
            if (record->effectSet) record->effectSet->traceLog = record->ownLog;
            return;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void CQvfxGrovel::RemoveSuperseded() {
    for (int i = plugIns->Count() - 1; i >= 0; --i) {
        CQvfxPlugIn* record = plugIns->At(i);
        if (!(record->recordFlags & QVFX_RECORD_SUPERSEDED)) continue;
        plugIns->RemoveAt(i);
        CQvfxPlugIn::Delete(record);
    }
}

void QvfxGrovel_BuildSearchList(const wchar_t* programPath, const wchar_t* environmentValue,
                                const wchar_t* systemCommonFiles, QvfxSearchList* list) {
    list->programFolder[0] = 0;
    list->commonFolder[0] = 0;
    if (programPath) {
        const wchar_t* name = HvGetFileNamePtrW(programPath);
        const int folderLength = static_cast<int>(name - programPath);
        if (folderLength + static_cast<int>(std::wcslen(QVFX_PROGRAM_FOLDER_NAME)) < MAX_PATH) {
            lstrcpynW(list->programFolder, programPath, folderLength + 1);
            lstrcatW(list->programFolder, QVFX_PROGRAM_FOLDER_NAME);
        }
    }
    if (environmentValue) {
        const std::wstring all(environmentValue);
        size_t start = 0;
        while (start <= all.size()) {
            const size_t end = all.find(L';', start);
            const std::wstring piece = all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
            if (!piece.empty()) {
                wchar_t* copy = QvfxStrDup(piece.c_str());
                if (copy && FAILED(list->environment.Append(copy))) QvfxFree(copy);
            }
            if (end == std::wstring::npos) break;
            start = end + 1;
        }
    }
    if (systemCommonFiles && systemCommonFiles[0]) {
        wchar_t common[MAX_PATH];
        if (HvPrintF(common, MAX_PATH, L"%s\\OFX\\Plugins", systemCommonFiles) < MAX_PATH - 1 &&
            std::wcscmp(common, QVFX_COMMON_FOLDER_LITERAL) != 0)
            lstrcpynW(list->commonFolder, common, MAX_PATH);
    }
}

void QvfxGrovel_FreeSearchList(QvfxSearchList* list) {
    for (int i = 0; i < list->environment.Count(); ++i) QvfxFree(list->environment.At(i));
    list->environment.Destroy();
}
