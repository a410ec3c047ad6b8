// The engine mixer's state, nodes and setup; the device thread is in mixer_thread.cpp.
#include "mixer_engine.h"
#include "mixer_prefs.h"

#include "hvcore/hvaudio.h"
#include "hvcore/hvfiorec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace hvmix {
namespace {

WAVEFORMATEX FloatFormat(int rate, int channels) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = 32;
    f.nBlockAlign = static_cast<WORD>(4 * channels);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    return f;
}

// An enumerator over a snapshot of objects.
class UnknownEnum final : public IEnumUnknown {
public:
    explicit UnknownEnum(std::vector<IUnknown*> items) : items_(std::move(items)) {}
    ~UnknownEnum() {
        for (IUnknown* u : items_) u->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumUnknown)) {
            *out = static_cast<IEnumUnknown*>(this);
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
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IUnknown** out, ULONG* fetched) override {
        if (!out) return E_POINTER;
        ULONG n = 0;
        while (n < count && next_ < items_.size()) {
            out[n] = items_[next_++];
            out[n++]->AddRef();
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        next_ = std::min(items_.size(), next_ + count);
        return next_ < items_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumUnknown** out) override {
        if (!out) return E_POINTER;
        for (IUnknown* u : items_) u->AddRef();
        *out = new (std::nothrow) UnknownEnum(items_);
        if (!*out) {
            for (IUnknown* u : items_) u->Release();
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

private:
    volatile LONG refs_ = 1;
    std::vector<IUnknown*> items_;
    size_t next_ = 0;
};

} // namespace

HRESULT CreateUnknownEnum(std::vector<IUnknown*> items, IEnumUnknown** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) UnknownEnum(items);
    if (!*out) {
        for (IUnknown* u : items) u->Release();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

EngineMixer::EngineMixer(int model, const std::wstring& device, int masterMode, int channels, int busCount)
    : model_(model), deviceName_(device), masterMode_(masterMode), channels_(channels), busCount_(busCount) {
    InitializeCriticalSection(&render_);
    InitializeCriticalSection(&nodes_);
    format_ = FloatFormat(48000, 2);
    region_.start = region_.length = -1;
    region_.startSamples = region_.lengthSamples = -1;
}

EngineMixer::~EngineMixer() {
    StopThread();
    if (device_) device_->Close();
    device_.reset();
    for (MixerNode* n : nodes_list_) {
        n->Detach();
        n->Release();
    }
    if (host_) host_->Release();
    DeleteCriticalSection(&nodes_);
    DeleteCriticalSection(&render_);
}

HRESULT EngineMixer::Create(int model, const std::wstring& device, int masterMode, int channels, int busCount,
                            EngineMixer** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* m = new (std::nothrow) EngineMixer(model, device, masterMode, channels, busCount);
    if (!m) return E_OUTOFMEMORY;
    HRESULT hr = m->Init();
    if (FAILED(hr)) {
        m->Release();
        return hr;
    }
    *out = m;
    return S_OK;
}

HRESULT EngineMixer::Init() {
    int64_t buffer = 0;
    if (Prefs_Ask(this, 6, &buffer, sizeof buffer) && buffer > 0) bufferTime_ = buffer;
    MixerNode* node = nullptr;
    HRESULT hr = AddNode(kNodeMaster, 0, &node);
    if (SUCCEEDED(hr)) node->SetDefaultName(L"Master");
    for (int i = 0; SUCCEEDED(hr) && i < (channels_ + 1) / 2; ++i) {
        hr = AddNode(kNodePort, i, &node);
        wchar_t name[32];
        wsprintfW(name, L"Output %d/%d", 2 * i + 1, 2 * i + 2);
        if (SUCCEEDED(hr)) node->SetDefaultName(name);
    }
    if (SUCCEEDED(hr)) hr = AddNode(kNodePreview, 0, &node);
    if (SUCCEEDED(hr)) node->SetDefaultName(L"Preview");
    for (int i = 0; SUCCEEDED(hr) && i < busCount_; ++i) hr = CreateBus(static_cast<int32_t>(0x80000000), nullptr);
    return hr;
}

// Answered only inside this library: it hands out the object itself, without a reference.
const IID kIidEngineMixer = {0x5B0C2A91, 0x3D7E, 0x4C1F, {0x9A, 0x52, 0x61, 0x0E, 0x7D, 0x2B, 0x44, 0x18}};

EngineMixer* EngineMixer::From(IUnknown* object) {
    void* self = nullptr;
    if (!object || FAILED(object->QueryInterface(kIidEngineMixer, &self))) return nullptr;
    return static_cast<EngineMixer*>(self);
}

HRESULT EngineMixer::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, kIidEngineMixer)) {
        *out = this;
        return S_OK;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHVMixer)) {
        *out = static_cast<IHVMixer*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG EngineMixer::AddRef() {
    return InterlockedIncrement(&refs_);
}

ULONG EngineMixer::Release() {
    ULONG n = InterlockedDecrement(&refs_);
    if (!n) delete this;
    return n;
}

HRESULT EngineMixer::QuerySubObject(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT EngineMixer::IsSetupMissing() {
    Lock g(&render_);
    return setupInstalled_ ? S_OK : S_FALSE;
}

HRESULT EngineMixer::IsBusRenderSetupMissing() {
    return S_FALSE;
}

HRESULT EngineMixer::GetActivation() {
    return active_ ? 1 : 0;
}

HRESULT EngineMixer::ArePositionsFromView() {
    return S_OK;
}

HRESULT EngineMixer::SetPlayOption(int32_t) {
    return S_OK;
}

HRESULT EngineMixer::IsProcessingStopped() {
    Lock g(&render_);
    return processingEnabled_ && processingStarted_ && setupInstalled_ ? S_OK : S_FALSE;
}

HRESULT EngineMixer::IsDeviceStopped() {
    return deviceRunning_ ? S_OK : S_FALSE;
}

HRESULT EngineMixer::IsDeviceClosed() {
    return deviceOpen_ ? S_OK : S_FALSE;
}

HRESULT EngineMixer::Poll() {
    return deviceError_ == S_OK ? S_OK : S_FALSE;
}

HRESULT EngineMixer::SetMasterMode(int32_t mode, int32_t channels) {
    if (mode != 1 && mode != 2) return E_INVALIDARG;
    Lock g(&render_);
    masterMode_ = mode;
    channels_ = channels > 0 ? channels : (mode == 2 ? 6 : 2);
    return S_OK;
}

HRESULT EngineMixer::SelectDriver(int32_t model, const wchar_t* device, int32_t) {
    if (ResolveModel(model) < 0) return E_INVALIDARG;
    const bool wasOpen = deviceOpen_, wasRunning = deviceRunning_;
    if (wasOpen) CloseDevice();
    const int32_t oldModel = model_;
    std::wstring oldName = std::move(deviceName_);
    model_ = model;
    deviceName_ = device ? device : L"";
    HRESULT hr = S_OK;
    if (wasOpen) hr = OpenDevice();
    if (SUCCEEDED(hr) && wasRunning) hr = StartDevice();
    if (SUCCEEDED(hr) || !wasOpen) return hr;
    // A device that cannot be opened must not cost the one that played: go back to it and report the failure.
    CloseDevice();
    model_ = oldModel;
    deviceName_ = std::move(oldName);
    if (SUCCEEDED(OpenDevice()) && wasRunning) StartDevice();
    return hr;
}

HRESULT EngineMixer::SetBufferLength(int64_t length) {
    if (length <= 0) return E_INVALIDARG;
    bufferTime_ = length;
    return S_OK;
}

HRESULT EngineMixer::GetOutputLatency(int64_t* latency, int32_t* buffers) {
    if (!latency || !buffers) return E_POINTER;
    *latency = device_ && deviceOpen_ ? device_->GetLatency() : 0;
    *buffers = device_ && deviceOpen_ ? device_->GetPeriodCount() : 0;
    return S_OK;
}

HRESULT EngineMixer::IsInputMonitoringUnavailable() {
    return 1;
}

HRESULT EngineMixer::SetRmsMeterMode(int32_t) {
    return S_OK;
}

HRESULT EngineMixer::SetVuMeterType(int32_t) {
    return S_OK;
}

HRESULT EngineMixer::SetFxBypass(int32_t on) {
    fxBypass_ = on ? 1 : 0;
    return S_OK;
}

HRESULT EngineMixer::IsFxActive() {
    return fxBypass_ ? 0 : 1;
}

HRESULT EngineMixer::SetOption46(int32_t on) {
    option46_ = on ? 1 : 0;
    return S_OK;
}

HRESULT EngineMixer::GetOption46() {
    return option46_;
}

HRESULT EngineMixer::ResetDone(int32_t) {
    return S_OK;
}

HRESULT EngineMixer::TestFormat(const WAVEFORMATEX* format, int32_t, int32_t) {
    if (!format) return E_POINTER;
    const int type = HvAudio_GetSampleType(format);
    return type && format->nSamplesPerSec >= 8000 && format->nSamplesPerSec <= 384000 && format->nChannels >= 1
               ? S_OK
               : S_FALSE;
}

HRESULT EngineMixer::SetFormats(const WAVEFORMATEX* mix, const WAVEFORMATEX* project) {
    if (!mix) return E_POINTER;
    if (mix->nSamplesPerSec < 8000 || mix->nSamplesPerSec > 384000) return E_INVALIDARG;
    const bool rateChanged = static_cast<int>(mix->nSamplesPerSec) != static_cast<int>(format_.nSamplesPerSec);
    {
        Lock g(&render_);
        format_ = FloatFormat(static_cast<int>(mix->nSamplesPerSec), 2);
        RefreshRegionSamples();
    }
    (void)project;
    // The device plays at the mix rate: a new rate reopens it.
    if (rateChanged && deviceOpen_) {
        const bool running = deviceRunning_;
        CloseDevice();
        HRESULT hr = OpenDevice();
        if (SUCCEEDED(hr) && running) hr = StartDevice();
        return hr;
    }
    return S_OK;
}

HRESULT EngineMixer::GetEngineFormat(WAVEFORMATEX* format) {
    if (!format) return E_POINTER;
    Lock g(&render_);
    *format = format_;
    return S_OK;
}

HRESULT EngineMixer::SetEngineProperty(int32_t id, const void* value) {
    if (!value) return E_POINTER;
    if (id == 6) {
        int64_t v;
        std::memcpy(&v, value, sizeof v);
        if (v > 0) bufferTime_ = v;
    }
    return S_OK;
}

HRESULT EngineMixer::AddNode(int32_t kind, int32_t number, MixerNode** out) {
    auto* node = new (std::nothrow) MixerNode(this, kind, number);
    if (!node) return E_OUTOFMEMORY;
    Lock g(&nodes_);
    try {
        nodes_list_.push_back(node);
    } catch (...) {
        node->Release();
        return E_OUTOFMEMORY;
    }
    if (out) *out = node;
    return S_OK;
}

int32_t EngineMixer::CountNodes(int32_t kind) {
    Lock g(&nodes_);
    int32_t n = 0;
    for (MixerNode* node : nodes_list_) n += node->Kind() == kind;
    return n;
}

MixerNode* EngineMixer::FindNode(int32_t kind, int32_t number) {
    Lock g(&nodes_);
    for (MixerNode* node : nodes_list_)
        if (node->Kind() == kind && node->Number() == number) return node;
    return nullptr;
}

std::vector<MixerNode*> EngineMixer::SnapshotNodes() {
    Lock g(&nodes_);
    std::vector<MixerNode*> copy;
    try {
        copy = nodes_list_;
    } catch (...) {
        return {};
    }
    for (MixerNode* n : copy) n->AddRef();
    return copy;
}

namespace {

HRESULT HandOut(MixerNode* node, IHVMixerNode** out) {
    if (!out) return S_OK;
    *out = node;
    node->AddRef();
    return S_OK;
}

} // namespace

HRESULT EngineMixer::CreateBus(int32_t port, IHVMixerNode** node) {
    if (node) *node = nullptr;
    // Busses are numbered from 1 (the program asks for bus n with n - 1).
    const int32_t number = CountNodes(kNodeBus) + 1;
    if (number > 26) return E_FAIL;
    MixerNode* n = nullptr;
    HRESULT hr = AddNode(kNodeBus, number, &n);
    if (FAILED(hr)) return hr;
    wchar_t name[16];
    wsprintfW(name, L"Bus %c", static_cast<wchar_t>(L'A' + number - 1));
    n->SetDefaultName(name);
    n->SetOutputPort(3, port);
    return HandOut(n, node);
}

HRESULT EngineMixer::CreateFxChain(int32_t port, IHVMixerNode** node) {
    if (node) *node = nullptr;
    const int32_t number = CountNodes(kNodeFx);
    if (number >= 32) return E_FAIL;
    MixerNode* n = nullptr;
    HRESULT hr = AddNode(kNodeFx, number, &n);
    if (FAILED(hr)) return hr;
    wchar_t name[16];
    wsprintfW(name, L"FX %d", number + 1);
    n->SetDefaultName(name);
    n->SetOutputPort(3, port);
    return HandOut(n, node);
}

HRESULT EngineMixer::CreateSoftSynth(int32_t port, IHVMixerNode** node) {
    if (node) *node = nullptr;
    MixerNode* n = nullptr;
    HRESULT hr = AddNode(kNodeSynth, CountNodes(kNodeSynth), &n);
    if (FAILED(hr)) return hr;
    n->SetOutputPort(3, port);
    return HandOut(n, node);
}

HRESULT EngineMixer::CreateAuxInput(int32_t port, IHVMixerNode** node) {
    if (node) *node = nullptr;
    const int32_t number = CountNodes(kNodeAux);
    if (number >= 26) return E_FAIL;
    MixerNode* n = nullptr;
    HRESULT hr = AddNode(kNodeAux, number, &n);
    if (FAILED(hr)) return hr;
    wchar_t name[24];
    wsprintfW(name, L"Input Bus %c", static_cast<wchar_t>(L'A' + number));
    n->SetDefaultName(name);
    n->SetOutputPort(3, port);
    return HandOut(n, node);
}

HRESULT EngineMixer::SetDefaultMidiTrack(IUnknown*) {
    return S_OK;
}

HRESULT EngineMixer::RemoveNodesOfKind(int32_t kind) {
    if (kind == kNodeMaster || kind == kNodePort || kind == kNodePreview) return E_INVALIDARG;
    std::vector<MixerNode*> gone;
    {
        Lock g(&nodes_);
        for (size_t i = 0; i < nodes_list_.size();) {
            if (nodes_list_[i]->Kind() == kind) {
                gone.push_back(nodes_list_[i]);
                nodes_list_.erase(nodes_list_.begin() + static_cast<ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    for (MixerNode* n : gone) {
        n->Detach();
        n->Release();
    }
    return S_OK;
}

HRESULT EngineMixer::SetDriverOption76(int32_t) {
    return S_OK;
}

HRESULT EngineMixer::SetMetronomeMuted(int32_t muted) {
    metronomeMuted_ = muted;
    return S_OK;
}

HRESULT EngineMixer::SetPreviewLevel(double level) {
    previewLevel_ = level;
    return S_OK;
}

HRESULT EngineMixer::SetDriverOption81(int32_t) {
    return S_OK;
}

HRESULT EngineMixer::SetSecondMidiTrack(IUnknown*) {
    return S_OK;
}

HRESULT EngineMixer::SetCountInLength(int64_t) {
    return S_OK;
}

HRESULT EngineMixer::SetMidiHelper(IUnknown*) {
    return S_OK;
}

HRESULT EngineMixer::Locate(int64_t position, int64_t, int32_t) {
    Lock g(&render_);
    if (playing_) return S_FALSE;
    position_ = TimeToSamples(position);
    return S_OK;
}

HRESULT EngineMixer::GetPlayInfo(void** out, const void*) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return E_NOTIMPL;
}

HRESULT EngineMixer::GetPreviewPosition(int64_t* position) {
    if (!position) return E_POINTER;
    *position = 0;
    return S_FALSE;
}

void EngineMixer::RefreshRegionSamples() {
    if (region_.format == 2) return;
    region_.startSamples = region_.start >= 0 ? TimeToSamples(region_.start) : -1;
    region_.lengthSamples = region_.length >= 0 ? TimeToSamples(region_.start + region_.length) - region_.startSamples : -1;
}

HRESULT EngineMixer::SetPlayRegion(const _tag_looppoint* region) {
    if (!region) return E_POINTER;
    bool changed;
    {
        Lock g(&render_);
        const _tag_looppoint old = region_;
        region_ = *region;
        region_.format = 1;
        region_.enabled = region->enabled && region->start >= 0 && region->length > 0;
        RefreshRegionSamples();
        changed = std::memcmp(&old, &region_, sizeof old) != 0;
        if (changed && playing_) EngineMessage(HVMIXMSG_LOOPCHANGE, position_);
    }
    return S_OK;
}

HRESULT EngineMixer::GetPlayRegion(_tag_looppoint* region) {
    if (!region) return E_POINTER;
    Lock g(&render_);
    *region = region_;
    return S_OK;
}

HRESULT EngineMixer::GetNode(int32_t kind, int32_t number, IHVMixerNode** node) {
    if (!node) return E_POINTER;
    *node = nullptr;
    // Busses are asked for with their number - 1.
    MixerNode* n = FindNode(kind, kind == kNodeBus ? number + 1 : number);
    if (!n) return S_FALSE;
    return HandOut(n, node);
}

HRESULT EngineMixer::GetPortCount(int32_t kind, int32_t* count) {
    if (!count) return E_POINTER;
    *count = CountNodes(kind);
    return S_OK;
}

HRESULT EngineMixer::EnumNodes(IEnumUnknown** nodes) {
    std::vector<IUnknown*> items;
    for (MixerNode* n : SnapshotNodes()) items.push_back(static_cast<IHVMixerNode*>(n));
    return CreateUnknownEnum(std::move(items), nodes);
}

HRESULT EngineMixer::EnumMidiNodes(IEnumUnknown** nodes) {
    return CreateUnknownEnum({}, nodes);
}

HRESULT EngineMixer::EnumMidiPorts(IEnumUnknown** ports) {
    return CreateUnknownEnum({}, ports);
}

HRESULT EngineMixer::SetOwnerWindow(HWND window) {
    owner_ = window;
    return S_OK;
}

HRESULT EngineMixer::SetUIThreadId(DWORD thread) {
    uiThread_ = thread;
    return S_OK;
}

HRESULT EngineMixer::GetOwnerWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = owner_;
    return S_OK;
}

HRESULT EngineMixer::EnableProcessing(int32_t on) {
    Lock g(&render_);
    processingEnabled_ = on != 0;
    return S_OK;
}

HRESULT EngineMixer::InstallSetup(IMixerHostSink* host, const HVMIXERSETUP* setup) {
    if (!setup) return E_POINTER;
    if (setup->size != sizeof(HVMIXERSETUP) || !setup->render) return E_INVALIDARG;
    if (setup->mixFormat.nSamplesPerSec < 8000 || setup->mixFormat.nSamplesPerSec > 384000) return E_INVALIDARG;
    if (host) host->AddRef();
    IMixerHostSink* old;
    const bool rateChanged = setup->mixFormat.nSamplesPerSec != format_.nSamplesPerSec;
    {
        Lock g(&render_);
        old = host_;
        host_ = host;
        setup_ = *setup;
        setupInstalled_ = true;
        format_ = FloatFormat(static_cast<int>(setup->mixFormat.nSamplesPerSec), 2);
        if (setup->property6 > 0) bufferTime_ = setup->property6;
        RefreshRegionSamples();
    }
    if (old) old->Release();
    if (rateChanged && deviceOpen_) {
        const bool running = deviceRunning_;
        CloseDevice();
        HRESULT hr = OpenDevice();
        if (SUCCEEDED(hr) && running) hr = StartDevice();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT EngineMixer::RemoveSetup() {
    IMixerHostSink* old;
    {
        Lock g(&render_);
        if (playing_) {
            EngineMessage(HVMIXMSG_STOP, position_);
            playing_ = false;
        }
        old = host_;
        host_ = nullptr;
        setupInstalled_ = false;
        setup_ = HVMIXERSETUP{};
    }
    if (old) old->Release();
    return S_OK;
}

HRESULT EngineMixer::Deactivate() {
    active_ = false;
    StopDevice();
    return S_OK;
}

HRESULT EngineMixer::Activate() {
    active_ = true;
    return S_OK;
}

HRESULT EngineMixer::StartProcessing() {
    Lock g(&render_);
    if (!setupInstalled_) return E_UNEXPECTED;
    processingStarted_ = true;
    return S_OK;
}

HRESULT EngineMixer::ResetPlayContext() {
    Lock g(&render_);
    if (playing_) {
        EngineMessage(HVMIXMSG_STOP, position_);
        playing_ = false;
    }
    return S_OK;
}

int64_t EngineMixer::TimeToSamples(int64_t time) const {
    return static_cast<int64_t>(std::floor(static_cast<double>(time) * format_.nSamplesPerSec * 1e-7 + 0.5));
}

int64_t EngineMixer::SamplesToTime(int64_t samples) const {
    return static_cast<int64_t>(std::floor(static_cast<double>(samples) * 1e7 / format_.nSamplesPerSec + 0.5));
}

int32_t EngineMixer::GetSampleRate() {
    return static_cast<int32_t>(format_.nSamplesPerSec);
}

std::wstring EngineMixer::GetDeviceName() {
    return device_ && deviceOpen_ ? device_->GetName() : deviceName_;
}

void EngineMixer::FillContext(HVMIXERCALLCONTEXT* c, int64_t position) {
    std::memset(c, 0, sizeof *c);
    c->mixer = this;
    c->mixerType = masterMode_ == 2 ? 2 : 1;
    c->pairMask = 0x3;
    c->format = format_;
    c->rate = play_.rate;
    c->position = position;
}

int64_t EngineMixer::EngineMessage(int32_t message, int64_t position, int32_t index, void* buffer, int32_t count) {
    if (!setupInstalled_ || !setup_.render) return HVMIXER_CB_NOTHING;
    HVMIXERCALLCONTEXT c;
    FillContext(&c, position);
    return setup_.render(&c, message, setup_.renderContext, index, buffer, count, nullptr, 0);
}

void EngineMixer::SendBuffering() {
    Lock g(&render_);
    EngineMessage(HVMIXMSG_BUFFERING, position_);
}

} // namespace hvmix
