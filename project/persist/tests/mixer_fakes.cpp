#include "mixer_fakes.h"

#include "project/persist/stream_text.h"

#include <cstring>

namespace ptest {

const CLSID CLSID_FakePersist = {0x5EA5E1D0, 0x1234, 0x4321, {1, 2, 3, 4, 5, 6, 7, 8}};

HRESULT FakePersist::QueryInterface(REFIID iid, void** out) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersistStream) ||
        IsEqualIID(iid, IID_IPersist)) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakePersist::GetClassID(CLSID* id) {
    *id = CLSID_FakePersist;
    return S_OK;
}

HRESULT FakePersist::Load(IStream* stream) {
    uint32_t n = 0;
    HRESULT hr = IStream_ReadExact(stream, &n, 4);
    if (FAILED(hr) || n > 4096) return FAILED(hr) ? hr : E_FAIL;
    data.assign(n, '\0');
    return IStream_ReadExact(stream, data.data(), n);
}

HRESULT FakePersist::Save(IStream* stream, BOOL) {
    uint32_t n = static_cast<uint32_t>(data.size());
    HRESULT hr = IStream_WriteExact(stream, &n, 4);
    return SUCCEEDED(hr) ? IStream_WriteExact(stream, data.data(), n) : hr;
}

namespace {

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        FakePersist* p = new FakePersist();
        HRESULT hr = p->QueryInterface(iid, out);
        p->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;

} // namespace

FakeGraphClass::FakeGraphClass() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoRegisterClassObject(CLSID_FakePersist, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
}

FakeGraphClass::~FakeGraphClass() {
    if (cookie_) CoRevokeClassObject(cookie_);
    CoUninitialize();
}

HRESULT FakeNode::QueryInterface(REFIID iid, void** out) {
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeNode::GetViewContext(int index, IPersistStream** context) {
    *context = nullptr;
    if (index < 0 || index >= static_cast<int>(contexts.size())) return S_FALSE;
    *context = new FakePersist(contexts[index]);
    return S_OK;
}

HRESULT FakeNode::AttachViewContext(IStream* saved) {
    FakePersist p;
    HRESULT hr = p.Load(saved);
    if (SUCCEEDED(hr)) contexts.push_back(p.data);
    return hr;
}

HRESULT FakeNode::GetIncomingCount(int32_t* n) {
    *n = 0;
    for (FakeNode* other : mixer->nodes)
        if (other != this && other->sends.count(this)) ++*n;
    return S_OK;
}

HRESULT FakeNode::GetIncoming(int32_t i, int32_t* k, int32_t* n) {
    for (FakeNode* other : mixer->nodes) {
        if (other == this || !other->sends.count(this)) continue;
        if (i-- == 0) {
            *k = other->kind;
            *n = other->number;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT FakeNode::GetOutgoingCount(int32_t* n) {
    *n = static_cast<int32_t>(sends.size());
    return S_OK;
}

HRESULT FakeNode::GetOutgoing(int32_t i, int32_t* k, int32_t* n) {
    for (auto& [to, values] : sends) {
        if (i-- == 0) {
            auto* node = static_cast<FakeNode*>(to);
            *k = node->kind;
            *n = node->number;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

HRESULT FakeNode::SetPanner(const float* f, const int32_t* i) {
    std::memcpy(panner, f, sizeof panner);
    std::memcpy(pannerInts, i, sizeof pannerInts);
    return S_OK;
}

HRESULT FakeNode::GetPanner(float* f, int32_t* i) {
    std::memcpy(f, panner, sizeof panner);
    std::memcpy(i, pannerInts, sizeof pannerInts);
    return S_OK;
}

HRESULT FakeNode::GetGraph(int32_t which, IUnknown** g) {
    *g = graphs[which - 1];
    if (!*g) return S_FALSE;
    (*g)->AddRef();
    return S_OK;
}

HRESULT FakeNode::SetGraph(int32_t which, IUnknown* g) {
    FakePersist*& slot = graphs[which - 1];
    if (slot) slot->Release();
    slot = nullptr;
    if (g) g->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&slot));
    return S_OK;
}

HRESULT FakeNode::GetSoftSynth(IPersistStream** out) {
    *out = synth;
    if (!synth) return S_FALSE;
    synth->AddRef();
    return S_OK;
}

FakeMixer::FakeMixer() {
    HvList_CreatePtrList(&list, 8, 8);
    HvHostMixer_Install(this);
    HvHostMixer_SetNodeList(&list);
}

FakeMixer::~FakeMixer() {
    HvHostMixer_SetNodeList(nullptr);
    HvHostMixer_Install(nullptr);
    for (FakeNode* n : nodes) {
        for (FakePersist* g : n->graphs)
            if (g) g->Release();
        if (n->synth) n->synth->Release();
        delete n;
    }
    HvList_Destroy(&list);
}

HRESULT FakeMixer::QueryInterface(REFIID iid, void** out) {
    if (IsEqualIID(iid, IID_IHVMixer) || IsEqualIID(iid, IID_IUnknown)) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

FakeNode* FakeMixer::Add(int32_t kind, int32_t number) {
    FakeNode* node = new FakeNode(this, kind, number);
    nodes.push_back(node);
    IHVMixerNode* item = node;
    HvList_InsertList(&list, -1, &item, 1);
    return node;
}

FakeNode* FakeMixer::Find(int32_t kind, int32_t number) {
    for (FakeNode* n : nodes)
        if (n->kind == kind && n->number == number) return n;
    return nullptr;
}

HRESULT FakeMixer::GetNode(int32_t kind, int32_t number, IHVMixerNode** node) {
    FakeNode* found = Find(kind, kind == 3 ? number + 1 : number);
    *node = found;
    if (!found) return S_FALSE;
    found->AddRef();
    return S_OK;
}

HRESULT FakeMixer::CreateBus(int32_t port, IHVMixerNode** node) {
    int32_t number = 1;
    while (Find(3, number)) ++number;
    FakeNode* n = Add(3, number);
    n->port = port;
    n->AddRef();
    *node = n;
    return S_OK;
}

HRESULT FakeMixer::CreateFxChain(int32_t port, IHVMixerNode** node) {
    int32_t number = 0;
    while (Find(4, number)) ++number;
    FakeNode* n = Add(4, number);
    n->port = port;
    n->AddRef();
    *node = n;
    return S_OK;
}

HRESULT FakeMixer::CreateAuxInput(int32_t port, IHVMixerNode** node) {
    int32_t number = 0;
    while (Find(11, number)) ++number;
    FakeNode* n = Add(11, number);
    n->port = port;
    n->AddRef();
    *node = n;
    return S_OK;
}

} // namespace ptest
