#include "qvfxengine/qvfxofx.h"

#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxguard.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxmodule.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxpropeffect.h"
#include "qvfxengine/qvfxpropertyset.h"
#include "qvfxengine/qvfxstatus.h"
#include "qvfxengine/qvfxstrings.h"
#include "platform/openfx/ofxnames.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvresult.h"

#include <cstring>
#include <new>

namespace {

// What OfxGetPlugin handed back, copied under the exception guard: a plug-in that lies about its strings
// faults here rather than in the host's own code.
struct QvfxPluginHeader {
    char api[256];
    char identifier[1024];
    int apiVersion;
    unsigned major, minor;
    void (*setHost)(OfxHost*);
    OfxPluginEntryPoint* mainEntry;
    bool hasApi, hasIdentifier;
};

bool QvfxReadPluginHeader(const OfxPlugin* plugin, QvfxPluginHeader* out, DWORD* fault) {
    std::memset(out, 0, sizeof(*out));
    return QvfxGuarded(
        [&] {
            out->hasApi = plugin->pluginApi != nullptr;
            out->hasIdentifier = plugin->pluginIdentifier != nullptr;
            if (out->hasApi) lstrcpynA(out->api, plugin->pluginApi, sizeof(out->api));
            if (out->hasIdentifier) lstrcpynA(out->identifier, plugin->pluginIdentifier, sizeof(out->identifier));
            out->apiVersion = plugin->apiVersion;
            out->major = plugin->pluginVersionMajor;
            out->minor = plugin->pluginVersionMinor;
            out->setHost = plugin->setHost;
            out->mainEntry = plugin->mainEntry;
        },
        fault);
}

const wchar_t* QvfxShownIdentifier(const CQvfxPlugInOfx1_1* binding) {
    return binding->identifier ? binding->identifier : L"";
}

} // namespace

CQvfxPlugInOfx1_1* CQvfxPlugInOfx1_1::Create(CQvfxModule* module, int index, CQvfxPlugIn* record, HRESULT* status) {
    auto* binding = new (std::nothrow) CQvfxPlugInOfx1_1();
    if (!binding) {
        *status = E_OUTOFMEMORY;
        return nullptr;
    }
    binding->module = module;
    binding->index = index;
    binding->refs = 1;
    record->binding = binding;
    *status = module && module->IsLoaded() ? binding->Describe(record) : S_OK;
    return binding;
}

ULONG CQvfxPlugInOfx1_1::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs));
}

ULONG CQvfxPlugInOfx1_1::Release() {
    const LONG left = InterlockedDecrement(&refs);
    if (left > 0) return static_cast<ULONG>(left);
    if (actionFlags & QVFX_ACTION_LOADED) {
        CallAction(kOfxActionUnload, nullptr, nullptr, nullptr, nullptr);
        actionFlags &= ~QVFX_ACTION_LOADED;
    }
    QvfxFreeString(&identifier);
    if (hostSet) hostSet->Destroy();
    delete this;
    return 0;
}

// Image effects of API version 1, with the two texts and the entry the host needs. Written into the record's
// discovery log.
static int QvfxCheckCompatible(CQvfxPlugIn* record, const QvfxPluginHeader& header) {
    CLog* log = record->discoveryLog;
    const char* where = "CQvfxPlugInOfx1_1::IsPlugInCompatible";
    if (!header.hasApi || std::strcmp(header.api, kOfxImageEffectPluginApi) != 0) {
        QVFX_LOG(log, L"           %hs: pluginApi NOT supported", where);
        return 1;
    }
    if (header.apiVersion != kOfxImageEffectPluginApiVersion) {
        QVFX_LOG(log, L"           %hs: apiVersion=%d NOT supported", where, header.apiVersion);
        return 1;
    }
    if (!header.hasIdentifier || !header.identifier[0] || !header.mainEntry) {
        QVFX_LOG(log, L"           %hs: %hs missing", where, header.mainEntry ? "pluginIdentifier" : "mainEntry");
        return 1;
    }
    return 0;
}

int CQvfxPlugInOfx1_1::IsPlugInCompatible(CQvfxPlugIn* record, const OfxPlugin* candidate) {
    QvfxPluginHeader header;
    DWORD fault = 0;
    if (!candidate || !QvfxReadPluginHeader(candidate, &header, &fault)) {
        if (candidate && module) module->MarkFaulted(fault, "OfxPlugin");
        return 1;
    }
    return QvfxCheckCompatible(record, header);
}

HRESULT CQvfxPlugInOfx1_1::Describe(CQvfxPlugIn* record) {
    if (!module || !module->getPlugin || index >= module->GetPlugInCount()) return E_FAIL;
    OfxPlugin* found = module->GetPlugIn(index);
    if (module->IsFaulted()) return HV_E_EXCEPTION;
    if (!found) return E_FAIL;
    QvfxPluginHeader header;
    DWORD fault = 0;
    if (!QvfxReadPluginHeader(found, &header, &fault)) {
        module->MarkFaulted(fault, "OfxPlugin");
        return HV_E_EXCEPTION;
    }
    plugin = found;
    mainEntry = header.mainEntry;
    CLog* log = module->log;
    QVFX_LOG(log, L"");
    QVFX_LOG(log, L"       %d. '%hs'", index + 1, header.identifier);
    QVFX_LOG(log, L"           pluginApi         = '%hs'", header.api);
    QVFX_LOG(log, L"           apiVersion        = %d", header.apiVersion);
    QVFX_LOG(log, L"           pluginVersion     = %d.%d", header.major, header.minor);

    if (QvfxCheckCompatible(record, header) != 0) return S_FALSE;

    major = header.major;
    minor = header.minor;
    record->apiFlag = 1;
    wchar_t* wide = QvfxStrDupUtf8(header.identifier);
    if (!wide) wide = QvfxStrDupAnsi(header.identifier, -1);
    if (!wide) return E_OUTOFMEMORY;
    QvfxFreeString(&identifier);
    identifier = wide;

    if (!hostSet) {
        hostSet = new (std::nothrow) CQvfxPropertySetHost(record->engine);
        if (!hostSet) return E_OUTOFMEMORY;
        // Suites a plug-in asks for, and the host properties it reads while it is found, go to the log.
        hostSet->traceLog = module->log;
        host.host = hostSet->Handle();
        host.fetchSuite = FetchSuite;
        if (header.setHost) {
            OfxHost* hostStruct = &host;
            if (!QvfxGuarded([&] { header.setHost(hostStruct); }, &fault)) {
                module->MarkFaulted(fault, "setHost");
                return HV_E_EXCEPTION;
            }
        }
    }
    if (!(actionFlags & QVFX_ACTION_LOADED)) {
        const HRESULT hr = CallAction(kOfxActionLoad, nullptr, nullptr, nullptr, log);
        if (FAILED(hr)) return hr;
        actionFlags |= QVFX_ACTION_LOADED;
    }
    const HRESULT hr = CallAction(kOfxActionDescribe, record->Handle(), nullptr, nullptr, log);
    if (FAILED(hr)) return hr;
    actionFlags |= QVFX_ACTION_DESCRIBED;
    if (record->contextCount == 0) {
        QVFX_LOG(log, L"    **** Found 0 Contexts on Plug-in %s", QvfxShownIdentifier(this));
        return E_FAIL;
    }
    return hr;
}

OfxStatus CQvfxPlugInOfx1_1::CallEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                       OfxPropertySetHandle outArgs, CLog* log, bool* faulted) {
    *faulted = false;
    if (!mainEntry || !module || module->IsFaulted()) {
        *faulted = module && module->IsFaulted();
        return kOfxStatFailed;
    }
    OfxStatus status = kOfxStatFailed;
    DWORD fault = 0;
    OfxPluginEntryPoint* entry = mainEntry;
    if (!QvfxGuarded([&] { status = entry(action, handle, inArgs, outArgs); }, &fault)) {
        *faulted = true;
        QVFX_LOG(log, L"    **** Plug-in %s action %hs crashed (exception 0x%08X)", QvfxShownIdentifier(this), action,
                 static_cast<unsigned>(fault));
        module->MarkFaulted(fault, action);
        return kOfxStatFailed;
    }
    return status;
}

HRESULT CQvfxPlugInOfx1_1::CallAction(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                      OfxPropertySetHandle outArgs, CLog* log) {
    QVFX_LOG(log, L"    -- Plug-in %s action %hs", QvfxShownIdentifier(this), action);
    bool faulted = false;
    const OfxStatus status = CallEntry(action, handle, inArgs, outArgs, log, &faulted);
    const HRESULT hr = faulted ? HV_E_EXCEPTION : OfxStatusToHResult(status);
    if (FAILED(hr)) QVFX_LOG(log, L"    **** Plug-in %s action %hs Failed", QvfxShownIdentifier(this), action);
    return hr;
}

OfxStatus CQvfxPlugInOfx1_1::CallActionRaw(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                           OfxPropertySetHandle outArgs, CLog* log) {
    QVFX_LOG(log, L"    -- Plug-in %s action %hs", QvfxShownIdentifier(this), action);
    bool faulted = false;
    return CallEntry(action, handle, inArgs, outArgs, log, &faulted);
}

HRESULT CQvfxPlugInOfx1_1::EnsureLoaded(CLog* log) {
    if (actionFlags & QVFX_ACTION_LOADED) return S_OK;
    QVFX_LOG(log, L"    -- Plug-in %s action load", QvfxShownIdentifier(this));
    bool faulted = false;
    const OfxStatus status = CallEntry(kOfxActionLoad, nullptr, nullptr, nullptr, log, &faulted);
    const HRESULT hr = faulted ? HV_E_EXCEPTION : OfxStatusToHResult(status);
    if (SUCCEEDED(hr))
        actionFlags |= QVFX_ACTION_LOADED;
    else
        QVFX_LOG(log, L"    **** Plug-in %s action load Failed", QvfxShownIdentifier(this));
    return hr;
}

HRESULT CQvfxPlugInOfx1_1::DescribeInContext(CQvfxPlugIn* record) {
    OfxPropertySetHandle in = record->effectSet ? record->effectSet->Handle() : nullptr;
    const HRESULT hr =
        CallAction(kOfxImageEffectActionDescribeInContext, record->Handle(), in, nullptr, record->discoveryLog);
    if (FAILED(hr)) return hr;
    actionFlags |= QVFX_ACTION_INCONTEXT;
    record->AddMandatedParams();
    return hr;
}

HRESULT CQvfxPlugInOfx1_1::GetResourceFolder(wchar_t* folder, int room) const {
    if (!folder || room <= 0) return E_INVALIDARG;
    folder[0] = 0;
    const wchar_t* path = module ? module->GetPath() : nullptr;
    if (!path) return E_FAIL;
    const wchar_t* name = HvGetFileNamePtrW(path);
    const int folderLength = static_cast<int>(name - path);
    if (folderLength + 14 >= room) return HV_E_PATHTOOLONG;
    lstrcpynW(folder, path, folderLength + 1);
    lstrcatW(folder, L"..\\Resources\\");
    return S_OK;
}
