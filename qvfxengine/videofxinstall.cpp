// Puts the video FX chains where the rest of the program reaches them: the renderer cooks their instances,
// project files, undo and the clipboard save and read them through the record services, and the project
// file's video output list reads and writes its plug-in chunks.
#include "qvfxengine/videofxchain.h"

#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/videoplugininstanceqvfx.h"
#include "qvfxengine/videopluginregistry.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/typed_chunk.h"
#include "project/recordservices.h"
#include "video2/render/videoplugin.h"

#include <stdarg.h>

namespace {

int RenderCount(void* chain) {
    return HvVideoFxChain_Count(static_cast<CVideoEffectChain*>(chain));
}

CVideoPluginInstance* RenderGet(void* chain, int index) {
    return HvVideoFxChain_At(static_cast<CVideoEffectChain*>(chain), index);
}

CVideoPluginInstance* RenderValueEffect(const void* value) {
    const auto* reference = static_cast<const HvVideoPluginValue*>(value);
    return HvVideoFxChain_FindById(HvVideoFxOwner_GetChain(reference->ownerKind, reference->owner),
                                   reference->instanceId, nullptr);
}

const HvVideoFxChainOps kRenderOps = {RenderCount, RenderGet, RenderValueEffect};

int ChainCount(void* chain) {
    return HvVideoFxChain_Count(static_cast<CVideoEffectChain*>(chain));
}

HRESULT ChainWriteAll(void* chain, IStream* stream, uint32_t) {
    return HvVideoFxChain_SaveAll(static_cast<CVideoEffectChain*>(chain), stream, 0);
}

HRESULT ChainCreate(void** chain) {
    CVideoEffectChain* made = nullptr;
    const HRESULT hr = HvVideoFxChain_Create(&made);
    if (chain) *chain = made;
    return hr;
}

void ChainRemoveAll(void* chain) {
    HvVideoFxChain_RemoveAll(static_cast<CVideoEffectChain*>(chain));
}

void ChainDestroy(void* chain) {
    HvVideoFxChain_Destroy(static_cast<CVideoEffectChain*>(chain));
}

HRESULT ChainAddFromStream(void* chain, IStream* stream, uint32_t, void* owner, int ownerKind, int64_t placement,
                           wchar_t* name, int room) {
    return HvVideoFxChain_AddFromStream(static_cast<CVideoEffectChain*>(chain), stream, nullptr, owner, ownerKind,
                                        placement, name, room);
}

HRESULT WritePlugInChunk(IStream* stream, va_list* args) {
    auto* instance = va_arg(*args, CVideoPluginInstance*);
    return instance ? instance->Save(stream, 0) : E_POINTER;
}

HRESULT ReadPlugInChunk(IStream* stream, va_list* args) {
    auto** slot = reinterpret_cast<CVideoEffectChain**>(va_arg(*args, tHVLIST**));
    void* owner = va_arg(*args, void*);
    const int bindKind = va_arg(*args, int);
    const int64_t placement = va_arg(*args, int64_t);
    wchar_t* name = va_arg(*args, wchar_t*);
    const int room = va_arg(*args, int);
    if (!slot) return E_POINTER;
    if (!*slot) {
        const HRESULT hr = HvVideoFxChain_Create(slot);
        if (FAILED(hr)) return hr;
    }
    return HvVideoFxChain_AddFromStream(*slot, stream, nullptr, owner, bindKind, placement, name, room);
}

// What chains can hold, written into the discovery log beside what discovery found.
void LogRegistry(const CVideoPluginRegistry* registry) {
    CQvfxEngine* engine = CQvfxEngine::Get();
    if (!engine) return;
    const int count = HvVideoPluginRegistry_Count(registry);
    QVFX_LOG(&engine->discoveryLog, L"Video plug-in registry: %d video plug-ins", count);
    for (int i = 0; i < count; ++i) {
        const CVideoPluginDescriptor* d = HvVideoPluginRegistry_At(registry, i);
        wchar_t text[300];
        d->GetClassIdText(text, 300);
        QVFX_LOG(&engine->discoveryLog, L"    %s kind %d", text, VideoPlugInInfo_GetKind(d));
    }
}

} // namespace

void HvVideoFx_InstallServices() {
    HvVideoFxChain_SetOps(&kRenderOps);
    HVRECORDSERVICES services = Project_RecordServices();
    services.chainCount = ChainCount;
    services.chainWriteAll = ChainWriteAll;
    services.chainCreate = ChainCreate;
    services.chainRemoveAll = ChainRemoveAll;
    services.chainDestroy = ChainDestroy;
    services.chainAddFromStream = ChainAddFromStream;
    Project_SetRecordServices(&services);
    const TypedChunkHandler plugIn = {projectfile::kVideoPluginChunk, WritePlugInChunk, ReadPlugInChunk};
    ProjectFile_RegisterTypedChunk(&plugIn);
    if (!HvVideoPluginRegistry_Get()) {
        CVideoPluginRegistry* registry = nullptr;
        if (SUCCEEDED(HvVideoPluginRegistry_Create(&registry))) {
            HvVideoPluginRegistry_Build(registry);
            HvVideoPluginRegistry_Set(registry);
            LogRegistry(registry);
        }
    }
}

void HvVideoFx_UninstallServices() {
    HvVideoFxChain_SetOps(nullptr);
    CVideoPluginRegistry* registry = HvVideoPluginRegistry_Get();
    HvVideoPluginRegistry_Set(nullptr);
    HvVideoPluginRegistry_Destroy(registry);
}
