// CQvfxPlugInOfx1_1: the binding of one plug-in of a binary (one index of OfxGetPlugin) to the engine. It
// checks the plug-in's API, gives it the host, and is the only place where the plug-in's main entry is
// called; every record of the plug-in (one per context) shares it. FetchSuite decides which suites the host
// hands out.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "platform/openfx/ofxapi.h"

#include <stdint.h>

class CLog;
class CQvfxModule;
class CQvfxPlugIn;
class CQvfxPropertySetHost;

// Action flags of a binding.
enum : uint32_t {
    QVFX_ACTION_LOADED = 0x1,    // OfxActionLoad succeeded
    QVFX_ACTION_DESCRIBED = 0x2, // OfxActionDescribe succeeded
    QVFX_ACTION_INCONTEXT = 0x4, // described in a context at least once
};

class CQvfxPlugInOfx1_1 {
public:
    HV_HEAP_OBJECT()

    // A binding for (module, index) with reference count 1, made the record's binding. When the module is
    // loaded the plug-in is described and *status is the description's result; otherwise S_OK. Null when
    // memory runs out (*status E_OUTOFMEMORY).
    static CQvfxPlugInOfx1_1* Create(CQvfxModule* module, int index, CQvfxPlugIn* record, HRESULT* status);

    virtual ULONG AddRef();
    // The last release sends OfxActionUnload after a load that succeeded, then frees the binding.
    virtual ULONG Release();

    HRESULT Describe(CQvfxPlugIn* record);
    // 0 compatible, 1 not (written into the record's discovery log).
    int IsPlugInCompatible(CQvfxPlugIn* record, const OfxPlugin* plugin);
    HRESULT CallAction(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                       OfxPropertySetHandle outArgs, CLog* log);
    // The plug-in's own status; kOfxStatFailed when the call faulted or the binding has no entry.
    OfxStatus CallActionRaw(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                            OfxPropertySetHandle outArgs, CLog* log);
    HRESULT EnsureLoaded(CLog* log);
    HRESULT DescribeInContext(CQvfxPlugIn* record);
    // The binary's folder followed by "..\Resources\".
    HRESULT GetResourceFolder(wchar_t* folder, int room) const;

    const wchar_t* GetIdentifier() const { return identifier; }
    // Major and minor versions come from the plug-in, or from the cache for a binding not yet described.
    void SetCachedVersion(uint32_t majorVersion, uint32_t minorVersion) {
        major = majorVersion;
        minor = minorVersion;
    }

    OfxPlugin* plugin;
    OfxHost host;
    OfxPluginEntryPoint* mainEntry;
    CQvfxPropertySetHost* hostSet;
    uint32_t major;
    uint32_t minor;
    wchar_t* identifier;
    CQvfxModule* module;
    volatile LONG refs;
    int32_t index;
    uint32_t actionFlags;

private:
    OfxStatus CallEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                        OfxPropertySetHandle outArgs, CLog* log, bool* faulted);
};

// The suite fetcher handed to every plug-in with the host property set.
const void* FetchSuite(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
