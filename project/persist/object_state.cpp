#include "project/persist/object_state.h"

#include "hvcore/hvresult.h"

#include <stdint.h>

namespace {

using SetValueFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, int32_t);
using GetValueFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, int32_t*);
using SetEnabledFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BOOL);
using IsEnabledFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*);

template <typename Fn> Fn Slot(IUnknown* object, int slot) {
    void** table = *reinterpret_cast<void***>(object);
    return reinterpret_cast<Fn>(table[slot]);
}

#pragma pack(push, 1)
struct StateWords {
    int32_t enabled;
    int32_t value;
};
#pragma pack(pop)
static_assert(sizeof(StateWords) == 8);

} // namespace

HRESULT ProjectFile_SaveObjectState(IStream* stream, BOOL withState, IUnknown* object) {
    if (!stream || !object) return E_INVALIDARG;
    StateWords words{};
    words.enabled = Slot<IsEnabledFn>(object, 20)(object) == 0 ? 1 : 0;
    Slot<GetValueFn>(object, 16)(object, &words.value);
    ULONG written = 0;
    HRESULT hr = stream->Write(&words, sizeof words, &written);
    if (FAILED(hr)) return hr;
    if (written != sizeof words) return HV_E_WRITE;
    if (!withState) return S_OK;
    IPersistStream* persist = nullptr;
    hr = object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    CLSID clsid;
    hr = persist->GetClassID(&clsid);
    if (SUCCEEDED(hr)) hr = WriteClassStm(stream, clsid);
    if (SUCCEEDED(hr)) hr = persist->Save(stream, TRUE);
    persist->Release();
    return hr;
}

HRESULT ProjectFile_LoadObjectState(IStream* stream, BOOL withState, IUnknown* object) {
    if (!stream || !object) return E_INVALIDARG;
    StateWords words{};
    ULONG read = 0;
    HRESULT hr = stream->Read(&words, sizeof words, &read);
    if (FAILED(hr) || read != sizeof words) return HV_E_READ;
    Slot<SetEnabledFn>(object, 19)(object, words.enabled ? TRUE : FALSE);
    if (!withState) return S_OK;
    Slot<SetValueFn>(object, 15)(object, words.value);
    IPersistStream* persist = nullptr;
    hr = object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    CLSID stored, own;
    hr = ReadClassStm(stream, &stored);
    if (FAILED(hr)) hr = HV_E_READ;
    if (SUCCEEDED(hr)) hr = persist->GetClassID(&own);
    if (SUCCEEDED(hr) && !IsEqualCLSID(stored, own)) hr = HV_E_READ;
    if (SUCCEEDED(hr)) hr = persist->Load(stream);
    persist->Release();
    return hr;
}
