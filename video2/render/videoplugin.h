// The video plug-in host's per-render objects as the compositor sees them. The plug-in host (OpenFX and the
// built-in effects) implements these; until it is installed every effect chain is empty and every list of
// cooked entries has no entries.
#pragma once
#include <windows.h>
#include <stdint.h>

struct IHash;
struct IStream;
struct GPU_ACCELERATION;

// Capability bits of a cooked entry.
enum : uint32_t {
    HVFX_CAP_TRANSPARENT = 0x1, // the output may hold transparent pixels
    HVFX_CAP_TIMEVARYING = 0x4, // the local time enters the frame key
    HVFX_CAP_THREADSAFE = 0x8,  // safe to render from several threads at once
    HVFX_CAP_FLOAT = 0x10,      // accepts pixel type 32
    HVFX_CAP_OPENCL = 0x20,
    HVFX_CAP_OPENGL = 0x40,
};

// One render of a plug-in: an output and one or two inputs, each a bitmap with its pixels or GPU object.
struct HvPluginFrame {
    BITMAPINFOHEADER* info;
    void* bits;      // CPU: the first row in memory; GPU: the OpenCL image or GL texture
    LONG stride;     // CPU only
    int32_t cached;  // the input frame is shared with the frame cache
};

struct HvPluginRenderArgs {
    const void* renderParams; // the render description's eight 64-bit frame values
    uint64_t callerValue;
    int64_t time;
    int32_t viewIndex, viewCount, sliceKind, quality;
    RECT region; // CPU effects rendering in place may be limited to a region
    const GPU_ACCELERATION* gpu;
};

// The cooked, render-ready instance of one effect for one time. A negative render result means that it did
// not render; the caller then tries the next path.
class CVideoPluginCookedInfo {
public:
    virtual ~CVideoPluginCookedInfo() = default;
    virtual int RendersView(int viewIndex, int viewCount) = 0;
    virtual HRESULT RenderTransitionCPU(const HvPluginFrame& out, const HvPluginFrame& from,
                                        const HvPluginFrame& to, const HvPluginRenderArgs& args) = 0;
    virtual HRESULT RenderTransitionOpenCL(const HvPluginFrame& out, const HvPluginFrame& from,
                                           const HvPluginFrame& to, const HvPluginRenderArgs& args) = 0;
    virtual HRESULT RenderTransitionOpenGL(const HvPluginFrame& out, const HvPluginFrame& from,
                                           const HvPluginFrame& to, const HvPluginRenderArgs& args) = 0;
    // in.bits null: render in place into out.
    virtual HRESULT RenderEffectCPU(const HvPluginFrame& out, const HvPluginFrame& in,
                                    const HvPluginRenderArgs& args) = 0;
    virtual HRESULT RenderEffectOpenCL(const HvPluginFrame& out, const HvPluginFrame& in,
                                       const HvPluginRenderArgs& args) = 0;
    virtual HRESULT RenderEffectOpenGL(const HvPluginFrame& out, const HvPluginFrame& in,
                                       const HvPluginRenderArgs& args) = 0;
    // The instance's own contribution to frame keys (its parameters at its time).
    virtual void FeedKey(IHash* hash) = 0;
};

// The owner reference of an effect: which kind of owner (VideoFxOwnerKind), the effect's id within the
// owner's chain, and the owner itself.
struct HvVideoPluginValue {
    int32_t ownerKind;
    int32_t instanceId;
    void* owner;
};
void HvVideoPluginValue_Clear(HvVideoPluginValue* value);
void HvVideoPluginValue_Init(HvVideoPluginValue* value, int ownerKind, int instanceId, void* owner);

class CVideoPluginDescriptor;

// One effect of a chain. The renderer cooks it; chains save, copy, reorder and bind it. The operations
// below the renderer's have plain answers here so that an effect that is only ever rendered needs none.
class CVideoPluginInstance {
public:
    virtual ~CVideoPluginInstance() = default;
    virtual bool IsBypassed() = 0;
    // The two placement flags that filter kinds 1 to 4 test: the pins to the front and the back.
    virtual bool IsPlacementFirst() = 0;
    virtual bool IsPlacementSecond() = 0;
    virtual uint32_t GetCapabilities() = 0;
    // The chain kind of the plug-in (1: it may render in place over its input).
    virtual int GetChainKind() = 0;
    virtual bool HasPendingChanges() = 0;
    // The render-ready instance for a time; null when it cannot be made.
    virtual CVideoPluginCookedInfo* Cook(int64_t time, int64_t ownerStart, int64_t ownerLength,
                                         int64_t position) = 0;

    virtual void SetBypass(bool) {}
    virtual void SetViewBypass(bool, int) {}
    virtual bool IsBypassedForView(int) { return IsBypassed(); }
    virtual void SetPinFront(bool) {}
    virtual void SetPinBack(bool) {}
    virtual bool IsPinFront() { return IsPlacementFirst(); }
    virtual bool IsPinBack() { return IsPlacementSecond(); }
    // The plug-in's display name; 1 when one was copied.
    virtual int GetDisplayName(wchar_t* buffer, int room) {
        if (buffer && room > 0) buffer[0] = 0;
        return 0;
    }
    // Writes the saved instance stream.
    virtual HRESULT Save(IStream*, uint32_t) { return E_NOTIMPL; }
    virtual void Bind(void* owner, int ownerKind, int64_t) {
        this->owner.ownerKind = ownerKind;
        this->owner.instanceId = instanceId;
        this->owner.owner = owner;
    }
    // A new instance with this one's state (same plug-in, preset name, switches and parameters); null with
    // the failure in *status.
    virtual CVideoPluginInstance* Clone(HRESULT* status) {
        if (status) *status = E_NOTIMPL;
        return nullptr;
    }

    int32_t variant = 0;
    int32_t instanceId = 0;
    CVideoPluginDescriptor* descriptor = nullptr;
    int32_t serial = 0;
    wchar_t presetName[260] = {};
    int32_t animateRequested = 0;
    HvVideoPluginValue owner = {};
};

// How the compositor reaches the effects of a chain kept by the project (an event's, a track's, the video
// output's, a media's). The plug-in host installs its table at start-up; without one every chain is empty.
struct HvVideoFxChainOps {
    int (*count)(void* chain);
    CVideoPluginInstance* (*get)(void* chain, int index);
    // The effect that a plug-in value record names (for a chain cut short at that effect); may be null.
    CVideoPluginInstance* (*valueEffect)(const void* pluginValue);
};
void HvVideoFxChain_SetOps(const HvVideoFxChainOps* ops);
int HvVideoFxChain_Count(void* chain);
CVideoPluginInstance* HvVideoFxChain_Get(void* chain, int index);
CVideoPluginInstance* HvVideoPluginValue_GetEffect(const void* pluginValue);
