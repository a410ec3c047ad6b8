// CVideoPluginInstanceQvfx: an OpenFX plug-in in an FX chain. It owns an instance record of the engine that
// holds the parameter values and keys, saves and loads the saved instance stream, binds to its owner and
// cooks one CVideoPluginCookedQvfx per render for the render threads.
#pragma once
#include "video2/render/videoplugin.h"

#include <stdint.h>

class CQvfxPlugIn;

// The switches word, saved with the instance.
enum : uint32_t {
    QVFX_SWITCH_BYPASS = 0x1,
    QVFX_SWITCH_RENDER2 = 0x4,
    QVFX_SWITCH_STATIC = 0x20,
    QVFX_SWITCH_PINFRONT = 0x40,
    QVFX_SWITCH_PINBACK = 0x80,
    QVFX_SWITCH_FLOAT = 0x200,
    QVFX_SWITCH_VIEWBYPASS0 = 0x400, // views 0..7: bits 10..17
};

#define QVFX_SAVED_HEADER_SIZE 48

class CVideoPluginInstanceQvfx final : public CVideoPluginInstance {
public:
    CVideoPluginInstanceQvfx(CVideoPluginDescriptor* descriptor, HRESULT* status);
    ~CVideoPluginInstanceQvfx() override;

    bool IsBypassed() override { return (switches & QVFX_SWITCH_BYPASS) != 0; }
    bool IsPlacementFirst() override { return IsPinFront(); }
    bool IsPlacementSecond() override { return IsPinBack(); }
    uint32_t GetCapabilities() override;
    int GetChainKind() override { return 0; }
    bool HasPendingChanges() override { return false; }
    CVideoPluginCookedInfo* Cook(int64_t time, int64_t ownerStart, int64_t ownerLength, int64_t position) override;

    void SetBypass(bool on) override;
    void SetViewBypass(bool on, int view) override;
    bool IsBypassedForView(int view) override;
    void SetPinFront(bool on) override;
    void SetPinBack(bool on) override;
    bool IsPinFront() override { return (switches & QVFX_SWITCH_PINFRONT) != 0; }
    bool IsPinBack() override { return (switches & QVFX_SWITCH_PINBACK) != 0; }
    int GetDisplayName(wchar_t* buffer, int room) override;
    HRESULT Save(IStream* stream, uint32_t flags) override;
    void Bind(void* owner, int ownerKind, int64_t placement) override;
    CVideoPluginInstance* Clone(HRESULT* status) override;

    // Reads a saved instance stream (header size 48 and the OpenFX format id) into a new instance; null with
    // the failure in *status. An unknown plug-in gives REGDB_E_CLASSNOTREG, its class-id text in the error
    // buffer and the stream after the instance.
    static CVideoPluginInstanceQvfx* Load(IStream* stream, HRESULT* status, wchar_t* errorText, int errorRoom);
    // True when the plug-in may render on several threads at once (render clones are used then).
    bool GetThreadSafety() const;

    CQvfxPlugIn* plugInRecord = nullptr;
    uint32_t switches = 0;
};
