#include "mixer_node.h"
#include "mixer_engine.h"

#include <cstring>
#include <new>

namespace hvmix {
namespace {

// A view context kept as the bytes it saved itself as: handed back as an object that writes them again.
class SavedContext final : public IPersistStream {
public:
    explicit SavedContext(std::string bytes) : bytes_(std::move(bytes)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStream)) {
            *out = static_cast<IPersistStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = InterlockedDecrement(&refs_);
        if (!n) delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override {
        if (!id) return E_POINTER;
        *id = GUID_NULL;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL) override {
        if (!stream) return E_POINTER;
        ULONG written = 0;
        HRESULT hr = stream->Write(bytes_.data(), static_cast<ULONG>(bytes_.size()), &written);
        return SUCCEEDED(hr) && written != bytes_.size() ? STG_E_MEDIUMFULL : hr;
    }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override {
        if (!size) return E_POINTER;
        size->QuadPart = bytes_.size();
        return S_OK;
    }

private:
    volatile LONG refs_ = 1;
    std::string bytes_;
};

struct Shared {
    explicit Shared(SRWLOCK* l) : lock(l) { AcquireSRWLockShared(lock); }
    ~Shared() { ReleaseSRWLockShared(lock); }
    SRWLOCK* lock;
};
struct Exclusive {
    explicit Exclusive(SRWLOCK* l) : lock(l) { AcquireSRWLockExclusive(lock); }
    ~Exclusive() { ReleaseSRWLockExclusive(lock); }
    SRWLOCK* lock;
};

} // namespace

MixerNode::MixerNode(EngineMixer* mixer, int32_t kind, int32_t number) : mixer_(mixer), kind_(kind), number_(number) {}

MixerNode::~MixerNode() {
    for (IUnknown*& g : graphs_)
        if (g) g->Release();
}

HRESULT MixerNode::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IHVMixerNode*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG MixerNode::AddRef() {
    return InterlockedIncrement(&refs_);
}

ULONG MixerNode::Release() {
    ULONG n = InterlockedDecrement(&refs_);
    if (!n) delete this;
    return n;
}

void MixerNode::Detach() {
    Exclusive g(&lock_);
    mixer_ = nullptr;
}

HRESULT MixerNode::CopyOut(const std::wstring& from, wchar_t* to, int room) {
    if (!to || room <= 0) return E_INVALIDARG;
    lstrcpynW(to, from.c_str(), room);
    return S_OK;
}

HRESULT MixerNode::GetSecondName(wchar_t* text, int room) {
    Shared g(&lock_);
    return CopyOut(secondName_, text, room);
}
HRESULT MixerNode::SetSecondName(const wchar_t* text) {
    Exclusive g(&lock_);
    secondName_ = text ? text : L"";
    return S_OK;
}
HRESULT MixerNode::GetDefaultName(wchar_t* text, int room) {
    Shared g(&lock_);
    return CopyOut(defaultName_, text, room);
}
HRESULT MixerNode::SetDefaultName(const wchar_t* text) {
    Exclusive g(&lock_);
    defaultName_ = text ? text : L"";
    return S_OK;
}
HRESULT MixerNode::GetUserName(wchar_t* text, int room) {
    Shared g(&lock_);
    return CopyOut(userName_, text, room);
}
HRESULT MixerNode::SetUserName(const wchar_t* text) {
    Exclusive g(&lock_);
    userName_ = text ? text : L"";
    return S_OK;
}
HRESULT MixerNode::GetName(wchar_t* text, int room) {
    Shared g(&lock_);
    // The name shown: the user's, else the default one.
    return CopyOut(!userName_.empty() ? userName_ : !name_.empty() ? name_ : defaultName_, text, room);
}
HRESULT MixerNode::GetKind(int32_t* kind) {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
}
HRESULT MixerNode::GetNodeNumber(int32_t* number) {
    if (!number) return E_POINTER;
    *number = number_;
    return S_OK;
}
HRESULT MixerNode::SetOrderValue(int32_t value) {
    order_ = value;
    return S_OK;
}
HRESULT MixerNode::GetOrderValue(int32_t* value) {
    if (!value) return E_POINTER;
    *value = order_;
    return S_OK;
}

HRESULT MixerNode::GetViewContext(int index, IPersistStream** context) {
    if (!context) return E_POINTER;
    *context = nullptr;
    Shared g(&lock_);
    if (index < 0 || index >= static_cast<int>(contexts_.size())) return S_FALSE;
    *context = new (std::nothrow) SavedContext(contexts_[index]);
    return *context ? S_OK : E_OUTOFMEMORY;
}

HRESULT MixerNode::AttachViewContext(IStream* saved) {
    if (!saved) return E_POINTER;
    std::string bytes;
    char chunk[4096];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = saved->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr)) return hr;
        if (!got) break;
        bytes.append(chunk, got);
    }
    Exclusive g(&lock_);
    try {
        contexts_.push_back(std::move(bytes));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT MixerNode::SetSwitch3(BOOL on) {
    switches_[2] = on;
    return S_OK;
}
HRESULT MixerNode::IsSwitch3Off() {
    return switches_[2] ? S_FALSE : S_OK;
}
HRESULT MixerNode::SetSwitch2(BOOL on) {
    switches_[1] = on;
    return S_OK;
}
HRESULT MixerNode::IsSwitch2Off() {
    return switches_[1] ? S_FALSE : S_OK;
}
HRESULT MixerNode::SetSwitch1(BOOL on) {
    switches_[0] = on;
    return S_OK;
}
HRESULT MixerNode::IsSwitch1Off() {
    return switches_[0] ? S_FALSE : S_OK;
}

HRESULT MixerNode::SetGain(int32_t mask, double gain) {
    Exclusive g(&lock_);
    try {
        gains_[mask] = gain;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
HRESULT MixerNode::GetGain(int32_t mask, double* gain) {
    if (!gain) return E_POINTER;
    Shared g(&lock_);
    auto it = gains_.find(mask);
    *gain = it != gains_.end() ? it->second : 1.0;
    return S_OK;
}

HRESULT MixerNode::SetLevel(int32_t which, double level) {
    Exclusive g(&lock_);
    try {
        if (which == 3) {
            levels_[1] = levels_[2] = level;
        } else {
            levels_[which] = level;
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
HRESULT MixerNode::GetLevel(int32_t which, double* level) {
    if (!level) return E_POINTER;
    Shared g(&lock_);
    auto it = levels_.find(which == 3 ? 1 : which);
    *level = it != levels_.end() ? it->second : 1.0;
    return S_OK;
}

void MixerNode::GetRenderGains(float* gains) {
    Shared g(&lock_);
    for (int c = 0; c < 2; ++c) {
        auto it = levels_.find(c + 1);
        gains[c] = static_cast<float>(it != levels_.end() ? it->second : 1.0);
    }
}

HRESULT MixerNode::GetSendLevel(IHVMixerNode* to, float* level) {
    if (!level) return E_POINTER;
    Shared g(&lock_);
    auto it = sends_.find(to);
    *level = it != sends_.end() ? it->second.level : 0.0f;
    return S_OK;
}
HRESULT MixerNode::SetSendLevel(IHVMixerNode* to, float level) {
    Exclusive g(&lock_);
    try {
        sends_[to].level = level;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
HRESULT MixerNode::GetSendSetting(IHVMixerNode* to, int32_t* setting) {
    if (!setting) return E_POINTER;
    Shared g(&lock_);
    auto it = sends_.find(to);
    *setting = it != sends_.end() ? it->second.setting : 0;
    return S_OK;
}
HRESULT MixerNode::SetSendSetting(IHVMixerNode* to, int32_t setting) {
    Exclusive g(&lock_);
    try {
        sends_[to].setting = setting;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
HRESULT MixerNode::SetSendValue(IHVMixerNode* to, float value, int32_t a, int32_t b) {
    Exclusive g(&lock_);
    try {
        Send& s = sends_[to];
        s.value = value;
        s.a = a;
        s.b = b;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
HRESULT MixerNode::GetSendValue(IHVMixerNode* to, float* value, int32_t* a, int32_t* b) {
    if (!value || !a || !b) return E_POINTER;
    Shared g(&lock_);
    auto it = sends_.find(to);
    const Send s = it != sends_.end() ? it->second : Send{};
    *value = s.value;
    *a = s.a;
    *b = s.b;
    return S_OK;
}

bool MixerNode::HasSendTo(const IHVMixerNode* to) {
    Shared g(&lock_);
    return sends_.count(to) != 0;
}

HRESULT MixerNode::GetIncomingCount(int32_t* count) {
    if (!count) return E_POINTER;
    *count = 0;
    EngineMixer* mixer = mixer_;
    if (!mixer) return S_OK;
    for (MixerNode* other : mixer->SnapshotNodes()) {
        if (other != this && other->HasSendTo(this)) ++*count;
        other->Release();
    }
    return S_OK;
}

HRESULT MixerNode::GetIncoming(int32_t i, int32_t* kind, int32_t* number) {
    if (!kind || !number) return E_POINTER;
    EngineMixer* mixer = mixer_;
    if (!mixer) return S_FALSE;
    HRESULT hr = S_FALSE;
    for (MixerNode* other : mixer->SnapshotNodes()) {
        if (hr == S_FALSE && other != this && other->HasSendTo(this) && i-- == 0) {
            *kind = other->kind_;
            *number = other->number_;
            hr = S_OK;
        }
        other->Release();
    }
    return hr;
}

HRESULT MixerNode::GetOutgoingCount(int32_t* count) {
    if (!count) return E_POINTER;
    Shared g(&lock_);
    *count = static_cast<int32_t>(sends_.size());
    return S_OK;
}

HRESULT MixerNode::GetOutgoing(int32_t i, int32_t* kind, int32_t* number) {
    if (!kind || !number) return E_POINTER;
    Shared g(&lock_);
    for (const auto& s : sends_) {
        if (i-- == 0) {
            auto* to = static_cast<MixerNode*>(const_cast<IHVMixerNode*>(s.first));
            *kind = to->kind_;
            *number = to->number_;
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT MixerNode::SetPanner(const float* floats5, const int32_t* ints2) {
    if (!floats5 || !ints2) return E_POINTER;
    Exclusive g(&lock_);
    std::memcpy(panner_, floats5, sizeof panner_);
    std::memcpy(pannerInts_, ints2, sizeof pannerInts_);
    return S_OK;
}
HRESULT MixerNode::GetPanner(float* floats5, int32_t* ints2) {
    if (!floats5 || !ints2) return E_POINTER;
    Shared g(&lock_);
    std::memcpy(floats5, panner_, sizeof panner_);
    std::memcpy(ints2, pannerInts_, sizeof pannerInts_);
    return S_OK;
}
HRESULT MixerNode::SetPannerMode(int32_t value) {
    pannerMode_ = value;
    return S_OK;
}

HRESULT MixerNode::GetGraph(int32_t which, IUnknown** graph) {
    if (!graph) return E_POINTER;
    *graph = nullptr;
    if (which < 1 || which > 2) return E_INVALIDARG;
    Shared g(&lock_);
    *graph = graphs_[which - 1];
    if (!*graph) return S_FALSE;
    (*graph)->AddRef();
    return S_OK;
}
HRESULT MixerNode::GetGraphMarker(int32_t which, int32_t* marker) {
    if (!marker) return E_POINTER;
    if (which < 1 || which > 2) return E_INVALIDARG;
    Shared g(&lock_);
    *marker = graphs_[which - 1] ? 1 : 0;
    return S_OK;
}
HRESULT MixerNode::SetGraph(int32_t which, IUnknown* graph) {
    if (which < 1 || which > 2) return E_INVALIDARG;
    if (graph) graph->AddRef();
    IUnknown* old;
    {
        Exclusive g(&lock_);
        old = graphs_[which - 1];
        graphs_[which - 1] = graph;
    }
    if (old) old->Release();
    return S_OK;
}

HRESULT MixerNode::SetChainPostVolume(int32_t value) {
    chainPost_ = value;
    return S_OK;
}
HRESULT MixerNode::IsChainPostVolume() {
    return chainPost_ ? S_OK : S_FALSE;
}

HRESULT MixerNode::SetOutputPort(int32_t, int32_t port) {
    port_ = port;
    return S_OK;
}
HRESULT MixerNode::GetOutputPort(int32_t* port) {
    if (!port) return E_POINTER;
    *port = port_;
    return S_OK;
}
HRESULT MixerNode::SetSecondPort(int32_t port, int32_t mode) {
    secondPort_ = port;
    portMode_ = mode;
    return S_OK;
}
HRESULT MixerNode::GetSecondPort(int32_t, int32_t* port, int32_t* mode) {
    if (!port || !mode) return E_POINTER;
    *port = secondPort_;
    *mode = portMode_;
    return S_OK;
}

HRESULT MixerNode::GetSoftSynth(IPersistStream** synth) {
    if (!synth) return E_POINTER;
    *synth = nullptr;
    return S_FALSE;
}

} // namespace hvmix
