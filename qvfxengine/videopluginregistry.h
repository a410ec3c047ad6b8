// The video plug-in registry: one descriptor per usable video plug-in (each context record of an OpenFX
// plug-in), found by its class-id text and kind. Built once at start-up after discovery; read-only after.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "hvcore/hvlist.h"

#include <stdint.h>

class CQvfxPlugIn;
class CVideoPluginInstance;

// What chains, menus and the saved instance header call a plug-in's kind.
enum VideoPluginKind : int32_t {
    VIDEOPLUGIN_KIND_NONE = 0,
    VIDEOPLUGIN_KIND_FILTER = 2,
    VIDEOPLUGIN_KIND_COMPOSITOR = 3,
    VIDEOPLUGIN_KIND_TRANSITION = 5,
    VIDEOPLUGIN_KIND_GENERATOR = 11,
};

// {A2FC1A41-01F6-460E-AE5A-2BE4AF57B92E}: marks a saved OpenFX instance stream and stands for OpenFX
// plug-ins wherever a class id is stored.
extern const GUID CLSID_QvfxInstanceFormat;

class CVideoPluginDescriptor {
public:
    HV_HEAP_OBJECT()

    // "{Qvfx:<identifier>}"; copied only into a buffer of positive room, cut to fit.
    void GetClassIdText(wchar_t* buffer, int room) const;
    int IsHiddenClass() const;
    // A new unbound instance of the plug-in; null with the failure in *status.
    CVideoPluginInstance* CreateInstance(HRESULT* status);
    CQvfxPlugIn* PlugIn() const { return static_cast<CQvfxPlugIn*>(info); }

    int32_t isOfx;
    void* info; // the engine's plug-in record
    uint32_t hash;
    CVideoPluginDescriptor* next;
    int32_t legacyPresetsUplifted;
};

int VideoPlugInInfo_GetKind(const CVideoPluginDescriptor* descriptor);

class CVideoPluginRegistry {
public:
    HV_HEAP_OBJECT()
    tHVLIST descriptors; // of descriptor pointers, registration order; owned
    CVideoPluginDescriptor** buckets;
    int32_t bucketCount;
    void* defaultTrackFx; // the chain every new video track receives
};

uint32_t HvVideoPlugin_HashText(const wchar_t* identifier, int kind);

HRESULT HvVideoPluginRegistry_Create(CVideoPluginRegistry** out);
// Registers a descriptor for every plug-in record of the started OpenFX engine.
void HvVideoPluginRegistry_Build(CVideoPluginRegistry* registry);
void HvVideoPluginRegistry_Add(CVideoPluginRegistry* registry, CVideoPluginDescriptor* descriptor);
void HvVideoPluginRegistry_Destroy(CVideoPluginRegistry* registry);
int HvVideoPluginRegistry_Count(const CVideoPluginRegistry* registry);
CVideoPluginDescriptor* HvVideoPluginRegistry_At(const CVideoPluginRegistry* registry, int index);

// The process's registry (null until start-up made it); every caller tests for null.
CVideoPluginRegistry* HvVideoPluginRegistry_Get();
void HvVideoPluginRegistry_Set(CVideoPluginRegistry* registry);

// By class-id text and kind; null when unknown (also for a null registry or text).
CVideoPluginDescriptor* HvVideoPlugin_FindByClassId(const CVideoPluginRegistry* registry, const wchar_t* text,
                                                    int kind, int allowUplift);
