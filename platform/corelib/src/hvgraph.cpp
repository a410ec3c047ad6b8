#include "hvcore/hvmixer.h"

#include <cstring>

HRESULT HvGraph_SaveToStream(IUnknown* graph, IStream* stream) {
    if (!graph || !stream) return E_POINTER;
    IPersistStream* persist = nullptr;
    HRESULT hr = graph->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    CLSID clsid;
    hr = persist->GetClassID(&clsid);
    if (SUCCEEDED(hr)) hr = WriteClassStm(stream, clsid);
    if (SUCCEEDED(hr)) hr = persist->Save(stream, TRUE);
    persist->Release();
    return hr;
}

HRESULT HvGraph_CreateFromStream(IUnknown** graph, IStream* stream, int, int) {
    if (!graph || !stream) return E_POINTER;
    *graph = nullptr;
    CLSID clsid;
    HRESULT hr = ReadClassStm(stream, &clsid);
    if (FAILED(hr)) return HV_E_READ;
    IPersistStream* persist = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStream,
                          reinterpret_cast<void**>(&persist));
    if (FAILED(hr)) return hr;
    hr = persist->Load(stream);
    if (SUCCEEDED(hr)) hr = persist->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(graph));
    persist->Release();
    return hr;
}

HRESULT HvGraph_CreateFromMem(IUnknown** graph, const void* data, uint32_t size) {
    if (!graph || (!data && size)) return E_POINTER;
    *graph = nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!block) return E_OUTOFMEMORY;
    if (size) {
        void* to = GlobalLock(block);
        std::memcpy(to, data, size);
        GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(block, TRUE, &stream);
    if (FAILED(hr)) {
        GlobalFree(block);
        return hr;
    }
    hr = HvGraph_CreateFromStream(graph, stream, 1, 0);
    stream->Release();
    return hr;
}
