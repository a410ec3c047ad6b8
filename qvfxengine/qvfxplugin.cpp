#include "qvfxengine/qvfxplugin.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxfilename.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxmodule.h"
#include "qvfxengine/qvfxofx.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxpropeffect.h"
#include "qvfxengine/qvfxstrings.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"
#include "platform/quillet/quilletfiles.h"

#include <initializer_list>
#include <cwchar>
#include <new>

const char* QvfxContextName(int kind) {
    static const char* const kNames[] = {"Multiple Contexts", "Compositor", "General", "Filter",
                                         "Generator",         "Transition", "Retimer", "Paint"};
    return kind >= 0 && kind <= 7 ? kNames[kind] : "UNKNOWN";
}

CQvfxPlugIn* CQvfxPlugIn::Create(CQvfxModule* module, int index, CQvfxPlugInOfx1_1* sharedBinding,
                                 CQvfxEngine* engine, int contextKind, CLog* discoveryLog, HRESULT* status) {
    auto* record = new (std::nothrow) CQvfxPlugIn();
    if (!record) {
        *status = E_OUTOFMEMORY;
        return nullptr;
    }
    *status = record->Init(module, index, sharedBinding, engine, contextKind, discoveryLog);
    return record;
}

void CQvfxPlugIn::Delete(CQvfxPlugIn* record) {
    if (!record) return;
    record->Destroy();
    delete record;
}

HRESULT CQvfxPlugIn::Init(CQvfxModule* module, int index, CQvfxPlugInOfx1_1* sharedBinding, CQvfxEngine* owningEngine,
                          int kind, CLog* log) {
    recordFlags &= ~QVFX_RECORD_DESCRIBEPENDING;
    contextKind = kind;
    parent = nullptr;
    deferredDelete = 0;
    apiFlag = 0;
    contextCount = 0;
    bitDepths = 0;
    effectFlags = (effectFlags & ~QVFX_EFFECT_DONOTCACHE) | QVFX_EFFECT_DEFAULTS;
    discoveryLog = log;
    threadSafety = QVFX_THREAD_FULLYSAFE;
    presetLibrary = nullptr;
    engine = owningEngine;

    HRESULT status = S_OK;
    if (!module || !module->IsLoaded()) {
        // From the cache: described on first use.
        if (!CQvfxPlugInOfx1_1::Create(module, index, this, &status)) return status;
        recordFlags |= QVFX_RECORD_DESCRIBEPENDING;
        return S_OK;
    }
    status = InitLists();
    if (FAILED(status)) return status;
    if (sharedBinding) {
        binding = sharedBinding;
        binding->AddRef();
    } else {
        CQvfxPlugInOfx1_1* made = CQvfxPlugInOfx1_1::Create(module, index, this, &status);
        if (made && FAILED(status)) {
            made->Release();
            binding = nullptr;
        } else if (made) {
            FindHelpFile();
        }
    }
    if (status == S_OK) OpenPlugInLog();
    return status;
}

HRESULT CQvfxPlugIn::InitLists() {
    HRESULT hr = parameters.Create();
    if (FAILED(hr)) return hr;
    if (!effectSet) {
        effectSet = new (std::nothrow) CQvfxPropertySetEffectDescriptor(this);
        if (!effectSet) return E_FAIL;
    }
    for (CQvfxClip*& slot : namedClips) slot = nullptr;
    return instances.Create();
}

void CQvfxPlugIn::Destroy() {
    if (parent) {
        // Instance or render clone.
        DestroyInstanceParts();
        if (locksMade) {
            DeleteCriticalSection(&renderLock);
            DeleteCriticalSection(&valueLock);
            locksMade = 0;
        }
        parent->instances.Remove(this);
        QvfxFreeString(&persistentText);
    } else {
        instances.Destroy();
        if (binding) binding->Release();
        binding = nullptr;
        for (wchar_t** text : {&label, &shortLabel, &longLabel, &grouping, &description, &helpFile})
            QvfxFreeString(text);
        if (ownLog && ownsLog) {
            Quillet_RemoveFile(ownLog->GetPath());
            ownLog->Shutdown();
            delete ownLog;
        }
        ownLog = nullptr;
        QvfxFreeString(&persistentText);
    }
    for (int i = parameters.Count() - 1; i >= 0; --i) {
        CQvfxPlugInParameter* parameter = parameters.At(i);
        parameters.RemoveAt(i);
        CQvfxPlugInParameter::Delete(parameter);
    }
    parameters.Destroy();
    if (effectSet) effectSet->Destroy();
    effectSet = nullptr;
    for (CQvfxPropertySetBase** set : {&hwndOverlaySet, &overlaySet}) {
        if (*set) (*set)->Destroy();
        *set = nullptr;
    }
    for (int i = 0; i < clipCount; ++i) CQvfxClip::Delete(clips[i]);
    clipCount = 0;
    for (CQvfxClip*& slot : namedClips) slot = nullptr;
}

void CQvfxPlugIn::FindHelpFile() {
    if (helpFile && helpFile[0]) return;
    wchar_t path[MAX_PATH] = L"";
    const wchar_t* binary = GetPath();
    if (binary && SUCCEEDED(GetResourceFolder(path, MAX_PATH))) {
        const int folderLength = static_cast<int>(std::wcslen(path));
        lstrcpynW(path + folderLength, HvGetFileNamePtrW(binary), MAX_PATH - folderLength);
        wchar_t* extension = const_cast<wchar_t*>(HvGetFileNameExtensionPtrW(path));
        const int room = MAX_PATH - static_cast<int>(extension - path);
        for (const wchar_t* candidate : {L".chm", L".htm", L".html"}) {
            lstrcpynW(extension, candidate, room);
            if (HvDoesFileExist(path)) {
                QvfxReplaceString(&helpFile, path);
                return;
            }
        }
    }
    QvfxReplaceString(&helpFile, L"");
}

HRESULT CQvfxPlugIn::GetPlugInLogPath(wchar_t* path, int room) const {
    if (!path || room <= 0) return E_INVALIDARG;
    path[0] = 0;
    if (!engine || !engine->GetDataFolder()[0]) return E_FAIL;
    wchar_t name[MAX_PATH];
    HvPrintF(name, MAX_PATH, L"qvfx_%s_plugin_x64-'%s' (%d, %hs).log", L"Ofx1_1",
             GetIdentifier() ? GetIdentifier() : L"", GetPlugInIndex(), QvfxContextName(contextKind));
    Qvfx_MakeFileNameValid(name);
    const int n = HvPrintF(path, room, L"%s%s", engine->GetDataFolder(), name);
    return n < room - 1 ? S_OK : HV_E_PATHTOOLONG;
}

void CQvfxPlugIn::OpenPlugInLog() {
    wchar_t path[MAX_PATH];
    if (FAILED(GetPlugInLogPath(path, MAX_PATH))) return;
    DeleteFileW(path);
    CLog* log = nullptr;
    try {
        log = new CLog();
    } catch (const std::bad_alloc&) {
        return; // the record works without a log of its own
    }
    if (FAILED(log->Init(path, QVFX_LOG_FLAGS, QVFX_LOG_SIZE, 0))) {
        delete log;
        return;
    }
    Quillet_AddFile(path);
    ownLog = log;
    ownsLog = 1;
}

const wchar_t* CQvfxPlugIn::GetIdentifier() const {
    return binding ? binding->GetIdentifier() : nullptr;
}

const wchar_t* CQvfxPlugIn::GetPath() const {
    return binding && binding->module ? binding->module->GetPath() : nullptr;
}

void CQvfxPlugIn::GetVersion(int* major, int* minor) const {
    if (major) *major = binding ? static_cast<int>(binding->major) : 0;
    if (minor) *minor = binding ? static_cast<int>(binding->minor) : 0;
}

int CQvfxPlugIn::GetPlugInIndex() const {
    return binding ? binding->index : -1;
}

HRESULT CQvfxPlugIn::GetResourceFolder(wchar_t* folder, int room) const {
    if (!binding) return E_FAIL;
    return binding->GetResourceFolder(folder, room);
}

void* CQvfxPlugIn::GetResourceFile() const {
    return binding && binding->module ? binding->module->resourceFile : nullptr;
}

bool CQvfxPlugIn::BelongsToModule(HMODULE module) const {
    return binding && binding->module && binding->module->GetHandle() == module;
}

CQvfxPlugInParameter* CQvfxPlugIn::FindParameterByName(const wchar_t* name) const {
    if (!name) return nullptr;
    for (int i = parameters.Count() - 1; i >= 0; --i) {
        CQvfxPlugInParameter* parameter = parameters.At(i);
        if (parameter && parameter->name && std::wcscmp(parameter->name, name) == 0) return parameter;
    }
    return nullptr;
}

const wchar_t* CQvfxPlugIn::GetDescription() {
    if (!parent && IsDescribePending()) EnsureDescribed();
    return description ? description : L"";
}

void CQvfxPlugIn::SetLabel(const wchar_t* text) {
    QvfxReplaceString(&label, text);
}

void CQvfxPlugIn::SetGrouping(const wchar_t* text) {
    QvfxReplaceString(&grouping, text);
}

void CQvfxPlugIn::SetDescription(const wchar_t* text) {
    QvfxReplaceString(&description, text);
}

void CQvfxPlugIn::SetPersistentMessage(int kind, const wchar_t* text) {
    persistentKind = kind;
    QvfxReplaceString(&persistentText, text);
}

void CQvfxPlugIn::ClearPersistentMessage() {
    persistentKind = 0;
    QvfxFreeString(&persistentText);
}

void CQvfxPlugIn::GetPersistentMessage(int* kind, const wchar_t** text) const {
    if (kind) *kind = persistentKind;
    if (text) *text = persistentText;
}

void CQvfxPlugIn::LockParameters() {
    if (locksMade && !renderClone) EnterCriticalSection(&valueLock);
}

void CQvfxPlugIn::UnlockParameters() {
    if (locksMade && !renderClone) LeaveCriticalSection(&valueLock);
}
