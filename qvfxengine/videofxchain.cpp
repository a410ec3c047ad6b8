#include "qvfxengine/videofxchain.h"

#include "qvfxengine/videoplugininstanceqvfx.h"
#include "qvfxengine/videopluginregistry.h"
#include "project/event.h"
#include "project/objectio.h"
#include "project/project.h"
#include "project/recordservices.h"
#include "project/track.h"
#include "hvcore/hvresult.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<int32_t> g_videoFxSerial{0};
constexpr int kFirstInstanceId = 17;

tHVLIST* ListOf(const CVideoEffectChain* chain) {
    return chain && chain->list.cbItem ? const_cast<tHVLIST*>(&chain->list) : nullptr;
}

void Adopt(CVideoEffectChain* chain, CVideoPluginInstance* instance) {
    instance->instanceId = HvVideoFxChain_NextInstanceId(chain);
    instance->serial = ++g_videoFxSerial;
}

HRESULT Insert(CVideoEffectChain* chain, CVideoPluginInstance* instance, int index) {
    const int count = HvVideoFxChain_Count(chain);
    Adopt(chain, instance);
    return HvList_InsertList(&chain->list, index < 0 || index > count ? -1 : index, &instance, 1);
}

int IndexOf(const CVideoEffectChain* chain, const CVideoPluginInstance* instance) {
    for (int i = 0; i < HvVideoFxChain_Count(chain); ++i)
        if (HvVideoFxChain_At(chain, i) == instance) return i;
    return -1;
}

bool PeekHeader(IStream* stream, BYTE head[20], HRESULT* status) {
    ULARGE_INTEGER at{};
    LARGE_INTEGER zero{};
    if (FAILED(*status = stream->Seek(zero, STREAM_SEEK_CUR, &at))) return false;
    ULONG got = 0;
    *status = stream->Read(head, 20, &got);
    LARGE_INTEGER back;
    back.QuadPart = LONGLONG(at.QuadPart);
    stream->Seek(back, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(*status) && got != 20) *status = HV_E_READ;
    return SUCCEEDED(*status);
}

} // namespace

int HvVideoFxChain_Count(const CVideoEffectChain* chain) {
    const tHVLIST* list = ListOf(chain);
    return list ? list->nItems : 0;
}

CVideoPluginInstance* HvVideoFxChain_At(const CVideoEffectChain* chain, int index) {
    if (index < 0 || index >= HvVideoFxChain_Count(chain)) return nullptr;
    return reinterpret_cast<CVideoPluginInstance* const*>(chain->list.pItems)[index];
}

HRESULT HvVideoFxChain_Create(CVideoEffectChain** out) {
    if (!out) return E_POINTER;
    auto* chain = new (std::nothrow) CVideoEffectChain();
    if (!chain) return E_OUTOFMEMORY;
    const HRESULT hr = HvList_CreatePtrList(&chain->list, 4, 4);
    if (FAILED(hr)) {
        delete chain;
        return hr;
    }
    *out = chain;
    return S_OK;
}

int HvVideoFxChain_NextInstanceId(const CVideoEffectChain* chain) {
    int next = kFirstInstanceId;
    for (int i = 0; i < HvVideoFxChain_Count(chain); ++i) {
        const CVideoPluginInstance* fx = HvVideoFxChain_At(chain, i);
        if (fx && fx->instanceId + 1 > next) next = fx->instanceId + 1;
    }
    return next;
}

HRESULT HvVideoFxChain_AddPlugin(CVideoEffectChain** slot, CVideoPluginDescriptor* descriptor,
                                 CVideoPluginInstance** out, void* owner, int ownerKind, int64_t placement,
                                 int index) {
    if (out) *out = nullptr;
    if (!slot || !descriptor) return E_INVALIDARG;
    if (!*slot) {
        const HRESULT hr = HvVideoFxChain_Create(slot);
        if (FAILED(hr)) return hr;
    }
    HRESULT status = S_OK;
    CVideoPluginInstance* instance = descriptor->CreateInstance(&status);
    if (!instance) return E_OUTOFMEMORY;
    const HRESULT hr = Insert(*slot, instance, index);
    if (FAILED(hr)) {
        delete instance;
        return hr;
    }
    if (owner) instance->Bind(owner, ownerKind, placement);
    if (out) *out = instance;
    return S_OK;
}

CVideoPluginInstance* HvVideoFxChain_ReadInstance(CVideoEffectChain* chain, IStream* stream, HRESULT* status,
                                                  wchar_t* errorText, int errorRoom) {
    HRESULT ignored = S_OK;
    if (!status) status = &ignored;
    if (!chain || !stream) {
        *status = E_POINTER;
        return nullptr;
    }
    BYTE head[20];
    if (!PeekHeader(stream, head, status)) return nullptr;
    int32_t size;
    GUID format;
    std::memcpy(&size, head, 4);
    std::memcpy(&format, head + 4, 16);
    if (size != QVFX_SAVED_HEADER_SIZE || !IsEqualGUID(format, CLSID_QvfxInstanceFormat)) {
        // Only OpenFX plug-ins are hosted: another plug-in's stream cannot be read past.
        if (errorText && errorRoom > 0) StringFromGUID2(format, errorText, errorRoom);
        *status = REGDB_E_CLASSNOTREG;
        return nullptr;
    }
    CVideoPluginInstanceQvfx* instance = CVideoPluginInstanceQvfx::Load(stream, status, errorText, errorRoom);
    if (!instance) return nullptr;
    if (FAILED(*status)) {
        delete instance;
        return nullptr;
    }
    const HRESULT hr = Insert(chain, instance, -1);
    if (FAILED(hr)) {
        delete instance;
        *status = hr;
        return nullptr;
    }
    return instance;
}

HRESULT HvVideoFxChain_AddFromStream(CVideoEffectChain* chain, IStream* stream, CVideoPluginInstance** out,
                                     void* owner, int ownerKind, int64_t placement, wchar_t* errorText,
                                     int errorRoom) {
    if (out) *out = nullptr;
    HRESULT status = S_OK;
    CVideoPluginInstance* instance = HvVideoFxChain_ReadInstance(chain, stream, &status, errorText, errorRoom);
    if (instance && owner) instance->Bind(owner, ownerKind, placement);
    if (out) *out = instance;
    return status;
}

HRESULT HvVideoFxChain_SaveAll(CVideoEffectChain* chain, IStream* stream, uint32_t flags) {
    HRESULT hr = S_OK;
    for (int i = 0; SUCCEEDED(hr) && i < HvVideoFxChain_Count(chain); ++i)
        hr = HvVideoFxChain_At(chain, i)->Save(stream, flags);
    return hr;
}

void HvVideoFxChain_RemoveAt(CVideoEffectChain* chain, int index) {
    CVideoPluginInstance* instance = HvVideoFxChain_At(chain, index);
    if (!instance) return;
    HvList_DeleteList(&chain->list, index, 1, 0);
    delete instance;
}

void HvVideoFxChain_RemoveAll(CVideoEffectChain* chain) {
    for (int i = HvVideoFxChain_Count(chain) - 1; i >= 0; --i) HvVideoFxChain_RemoveAt(chain, i);
}

void HvVideoFxChain_Destroy(CVideoEffectChain* chain) {
    if (!chain) return;
    HvVideoFxChain_RemoveAll(chain);
    if (chain->list.cbItem) HvList_Destroy(&chain->list);
    delete chain;
}

HRESULT HvVideoFxChain_Assign(CVideoEffectChain** slot, const CVideoEffectChain* source, int index) {
    if (!slot) return E_POINTER;
    if (!source) {
        HvVideoFxChain_Destroy(*slot);
        *slot = nullptr;
        return S_OK;
    }
    if (!*slot) {
        const HRESULT hr = HvVideoFxChain_Create(slot);
        if (FAILED(hr)) return hr;
    }
    HvVideoFxChain_RemoveAll(*slot);
    for (int i = 0; i < HvVideoFxChain_Count(source); ++i) {
        HRESULT hr = E_FAIL;
        CVideoPluginInstance* copy = HvVideoFxChain_At(source, i)->Clone(&hr);
        if (!copy) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        hr = Insert(*slot, copy, index < 0 ? -1 : index + i);
        if (FAILED(hr)) {
            delete copy;
            return hr;
        }
    }
    HvVideoFxChain_Reorder(*slot, 0);
    return S_OK;
}

HRESULT HvVideoFxChain_Move(CVideoEffectChain* chain, int from, int to) {
    const int count = HvVideoFxChain_Count(chain);
    if (from < 0 || from >= count || to < 0 || to >= count) return E_INVALIDARG;
    return HvList_MoveRange(&chain->list, from, 1, to);
}

int HvVideoFxChain_PinFront(CVideoEffectChain* chain, int index) {
    CVideoPluginInstance* tracked = HvVideoFxChain_At(chain, index);
    int front = 0;
    for (int i = 0; i < HvVideoFxChain_Count(chain); ++i) {
        if (!HvVideoFxChain_At(chain, i)->IsPinFront()) continue;
        if (i != front) HvList_MoveRange(&chain->list, i, 1, front);
        ++front;
    }
    return tracked ? IndexOf(chain, tracked) : index;
}

int HvVideoFxChain_PinBack(CVideoEffectChain* chain, int index) {
    CVideoPluginInstance* tracked = HvVideoFxChain_At(chain, index);
    int back = HvVideoFxChain_Count(chain) - 1;
    for (int i = back; i >= 0; --i) {
        if (!HvVideoFxChain_At(chain, i)->IsPinBack()) continue;
        if (i != back) HvList_MoveRange(&chain->list, i, 1, back);
        --back;
    }
    return tracked ? IndexOf(chain, tracked) : index;
}

int HvVideoFxChain_Reorder(CVideoEffectChain* chain, int index) {
    return HvVideoFxChain_PinBack(chain, HvVideoFxChain_PinFront(chain, index));
}

int HvVideoFxChain_TogglePin(CVideoEffectChain* chain, int index, int which) {
    CVideoPluginInstance* fx = HvVideoFxChain_At(chain, index);
    if (fx && which == 1) fx->SetPinFront(!fx->IsPinFront());
    if (fx && which == 2) fx->SetPinBack(!fx->IsPinBack());
    return HvVideoFxChain_Reorder(chain, index);
}

void HvVideoFxChain_BindAll(CVideoEffectChain* chain, void* owner, int ownerKind, int64_t placement) {
    for (int i = 0; i < HvVideoFxChain_Count(chain); ++i) HvVideoFxChain_At(chain, i)->Bind(owner, ownerKind, placement);
}

CVideoPluginInstance* HvVideoFxChain_FindById(const CVideoEffectChain* chain, int instanceId, int* index) {
    for (int i = 0; i < HvVideoFxChain_Count(chain); ++i) {
        CVideoPluginInstance* fx = HvVideoFxChain_At(chain, i);
        if (fx->instanceId == instanceId) {
            if (index) *index = i;
            return fx;
        }
    }
    if (index) *index = -1;
    return nullptr;
}

void HvVideoFxChain_SetBypassAll(CVideoEffectChain* chain, bool on) {
    for (int i = 0; i < HvVideoFxChain_Count(chain); ++i) HvVideoFxChain_At(chain, i)->SetBypass(on);
}

CVideoEffectChain** HvVideoFxOwner_GetChainSlot(int kind, void* owner) {
    if (!owner) return nullptr;
    void** slot = nullptr;
    switch (kind) {
        case HVFXOWNER_EVENT: slot = &static_cast<HVEVENT*>(owner)->video.fxChains[0]; break;
        case HVFXOWNER_TRANSITIONIN: slot = &static_cast<HVEVENT*>(owner)->video.fxChains[1]; break;
        case HVFXOWNER_TRANSITIONOUT: slot = &static_cast<HVEVENT*>(owner)->video.fxChains[2]; break;
        case HVFXOWNER_TRACK: slot = &static_cast<HVTRACK*>(owner)->videoFx[HVTRACKFX_VIDEO]; break;
        case HVFXOWNER_TRACKMASK: slot = &static_cast<HVTRACK*>(owner)->videoFx[HVTRACKFX_MASK]; break;
        case HVFXOWNER_COMPOSITOR: slot = &static_cast<HVTRACK*>(owner)->videoFx[HVTRACKFX_COMPOSITOR]; break;
        case HVFXOWNER_PARENTCOMPOSITOR: slot = &static_cast<HVTRACK*>(owner)->videoFx[HVTRACKFX_PARENTCOMPOSITOR]; break;
        case HVFXOWNER_VIDEOOUTPUT: slot = &static_cast<HVPROJECT*>(owner)->videoOutputFx; break;
        default: break;
    }
    // The owners keep their chains untyped so that the model needs no plug-in header.
    return reinterpret_cast<CVideoEffectChain**>(slot);
}

CVideoEffectChain* HvVideoFxOwner_GetChain(int kind, void* owner) {
    CVideoEffectChain** slot = HvVideoFxOwner_GetChainSlot(kind, owner);
    return slot ? *slot : nullptr;
}
