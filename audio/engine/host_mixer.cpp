#include "audio/engine/host_mixer.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/enginehost.h"
#include "audio/engine/transportclient.h"

#include "audio/audiodevice.h"
#include "audio/hostmixer.h"
#include "audio/transport.h"
#include "control/controlsurface.h"
#include "dialogs/appprefs.h"
#include "hvcore/hvloop.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvmixdrivers.h"
#include "hvcore/hvtransport.h"
#include "project/project.h"
#include "project/projectmix.h"
#include "shell/services/appflags.h"

#include <cstring>
#include <new>

namespace {

CHostMixer* g_hostMixer = nullptr;
HVENGINECONTEXT g_engineContext{};

// What HvHostMixer_QueryInterface asks: the driver manager, then the engine mixer, then the transport.
class QueryGateway final : public IUnknown {
public:
    explicit QueryGateway(CHostMixer* host) : host_(host) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        CHostMixer* h = host_;
        if (!h) return E_NOINTERFACE;
        if (h->drivers) {
            if (SUCCEEDED(h->drivers->QuerySubObject(iid, out)) && *out) return S_OK;
            if (SUCCEEDED(h->drivers->QueryInterface(iid, out)) && *out) return S_OK;
        }
        if (h->mixer) {
            if (SUCCEEDED(h->mixer->QuerySubObject(iid, out)) && *out) return S_OK;
            if (SUCCEEDED(h->mixer->QueryInterface(iid, out)) && *out) return S_OK;
        }
        if (h->transport && SUCCEEDED(h->transport->QuerySubObject(iid, out)) && *out) return S_OK;
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = InterlockedDecrement(&refs_);
        if (!n) delete this;
        return n;
    }
    void Detach() { host_ = nullptr; }

private:
    volatile LONG refs_ = 1;
    CHostMixer* host_;
};

QueryGateway* g_gateway = nullptr;

tHVAPPPREFS* Prefs() {
    return AppPrefs_Get();
}

// The project-wide "is the engine mixer processing" flag the model reads.
void PublishActive() {
    HvHostMixer_SetActive(g_hostMixer && g_hostMixer->IsActive());
}

} // namespace

HVENGINECONTEXT* HvEngineHost_GetContext() {
    return &g_engineContext;
}

CHostMixer* HvHostMixer_Get() {
    return g_hostMixer;
}

void HvHostMixer_SetGlobal(CHostMixer* mixer) {
    g_hostMixer = mixer;
    if (g_gateway) {
        g_gateway->Detach();
        HvHostMixer_Install(nullptr);
        g_gateway->Release();
        g_gateway = nullptr;
    }
    if (mixer) {
        g_gateway = new (std::nothrow) QueryGateway(mixer);
        if (g_gateway) HvHostMixer_Install(g_gateway);
    }
    PublishActive();
}

CHostMixer::CHostMixer() : refs(0), mixer(nullptr), drivers(nullptr), transport(nullptr), midiEngine(nullptr),
                           processingEnabled(0), processingNesting(0), suspendNesting(0), flags(0), model13Name{},
                           midiNodes(nullptr), midiNodeCount(0), midiPorts(nullptr), midiPortCount(0), driverModel(0),
                           deviceName{}, midiDriverType(1) {}

HRESULT CHostMixer::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMixerHostSink)) {
        *out = static_cast<IMixerHostSink*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CHostMixer::AddRef() {
    return InterlockedIncrement(&refs);
}

ULONG CHostMixer::Release() {
    ULONG n = InterlockedDecrement(&refs);
    if (!n) {
        if (transport) transport->Release();
        if (midiEngine) midiEngine->Release();
        if (drivers) drivers->Release();
        if (mixer) mixer->Release();
        this->~CHostMixer();
        HvMem_Free(this);
    }
    return n;
}

// ---- start-up ---------------------------------------------------------------------------------------------

HRESULT CHostMixer::Init() {
    HRESULT hr = Mixer_SetMixerPrefs(HvHostMixer_PrefCallback, nullptr);
    if (FAILED(hr)) return hr;
    hr = Transport_QueryInternalInterface(IID_IHVTransport, reinterpret_cast<void**>(&transport));
    if (FAILED(hr)) return hr;
    hr = transport->QuerySubObject(IID_IHVDriverManager, reinterpret_cast<void**>(&drivers));
    if (FAILED(hr)) return hr;
    // The MIDI engine and its ports belong to the MIDI subsystem, which this program does not have yet.
    g_engineContext.midiEngine = midiEngine;
    ProbeMidiDrivers();
    const bool found = FindDriverModel13() == S_OK;
    if (!found && driverModel != 13) ValidateDriverChoice();
    if (driverModel == 12) {
        driverModel = 0;
        deviceName[0] = 0;
    }
    ConnectExtVidDriver();
    return S_OK;
}

HRESULT CHostMixer::ProbeMidiDrivers() {
    flags &= ~HVHOSTMIXER_F_MIDITYPE5UNAVAILABLE;
    IUnknown* midi = nullptr;
    if (SUCCEEDED(HvHostMixer_QueryInterface(IID_IHVMidiDrivers, reinterpret_cast<void**>(&midi))) && midi)
        midi->Release();
    return S_OK;
}

HRESULT CHostMixer::FindDriverModel13() {
    model13Name[0] = 0;
    flags &= ~HVHOSTMIXER_F_MODEL13;
    if (flags & HVHOSTMIXER_F_MIDITYPE5UNAVAILABLE) return S_FALSE;
    IEnumUnknown* models = nullptr;
    if (!drivers || FAILED(drivers->EnumModels(&models)) || !models) return S_FALSE;
    HRESULT result = S_FALSE;
    IUnknown* item = nullptr;
    while (result != S_OK && models->Next(1, &item, nullptr) == S_OK) {
        auto* model = static_cast<IHVDriverModel*>(item);
        HVDRIVERMODELINFO info{};
        if (SUCCEEDED(model->GetInfo(&info)) && info.model == 13) {
            model->GetDeviceName(model13Name, 260);
            result = S_OK;
        }
        item->Release();
    }
    models->Release();
    if (result == S_OK) flags |= HVHOSTMIXER_F_MODEL13;
    return result;
}

HRESULT CHostMixer::ValidateDriverChoice() {
    tHVAPPPREFS* prefs = Prefs();
    driverModel = prefs->mixerDriverModel;
    lstrcpynW(deviceName, prefs->mixerDriverModelName, 260);
    if ((flags & HVHOSTMIXER_F_MODEL13) || driverModel == 13) {
        driverModel = 0;
        deviceName[0] = 0;
        prefs->mixerDriverModel = 0;
        prefs->mixerDriverModelName[0] = 0;
        prefs->defaultMasterPort = 0;
    }
    IEnumUnknown* models = nullptr;
    if (FAILED(Mixer_EnumDriverModels(&models)) || !models) {
        prefs->midiDriverType = static_cast<uint32_t>(midiDriverType);
        return S_FALSE;
    }
    bool matched = driverModel == 0 && deviceName[0] == 0;
    IUnknown* item = nullptr;
    while (!matched && models->Next(1, &item, nullptr) == S_OK) {
        auto* model = static_cast<IHVDriverModel*>(item);
        HVDRIVERMODELINFO info{};
        if (SUCCEEDED(model->GetInfo(&info)) && info.model == driverModel &&
            (deviceName[0] == 0 || model->SelectDevice(deviceName) == S_OK)) {
            matched = true;
            IHVModelConfig* a = nullptr;
            IHVModelConfig* b = nullptr;
            model->QueryInterface(IID_IHVModelConfigA, reinterpret_cast<void**>(&a));
            model->QueryInterface(IID_IHVModelConfigB, reinterpret_cast<void**>(&b));
            if (a) a->BeginA();
            if (b) b->BeginB();
            // The default master port is the first port whose name is the remembered label.
            int32_t port = 0, index = 0;
            IEnumUnknown* ports = nullptr;
            if (SUCCEEDED(model->EnumOutputPorts(&ports)) && ports) {
                IUnknown* p = nullptr;
                bool found = false;
                while (!found && ports->Next(1, &p, nullptr) == S_OK) {
                    wchar_t name[260] = L"";
                    static_cast<IHVDriverPort*>(p)->GetName(name, 260);
                    if (prefs->defaultMasterPortLabel[0] && lstrcmpW(name, prefs->defaultMasterPortLabel) == 0) {
                        port = index;
                        found = true;
                    }
                    ++index;
                    p->Release();
                }
                ports->Release();
            }
            prefs->defaultMasterPort = port;
            model->SetDefaultPort(port, 0, prefs->defaultMasterPortLabel, 260);
            HVAUDIODEVICEINFO device{};
            HvAudioDevice_GetCurrent(&device);
            device.type = driverModel;
            device.ports[0] = port;
            device.ports[1] = device.ports[2] = static_cast<int32_t>(0x80000000);
            model->GetDeviceName(deviceName, 260);
            lstrcpynW(device.name, deviceName, HVAUDIODEVICE_NAME_ROOM);
            HvAudioDevice_SetCurrent(&device);
            if (a) {
                a->EndA();
                a->Release();
            }
            if (b) {
                b->EndB();
                b->Release();
            }
        }
        item->Release();
    }
    models->Release();
    if (!matched) {
        // A choice that no longer exists falls back to the default, and is forgotten.
        driverModel = 0;
        deviceName[0] = 0;
        prefs->mixerDriverModel = 0;
        prefs->mixerDriverModelName[0] = 0;
        prefs->defaultMasterPort = 0;
    }
    prefs->midiDriverType = static_cast<uint32_t>(midiDriverType);
    return S_OK;
}

void CHostMixer::ConnectExtVidDriver() {
    IUnknown* drivers2 = nullptr;
    if (SUCCEEDED(HvHostMixer_QueryInterface(IID_IHVExtVideoDrivers, reinterpret_cast<void**>(&drivers2))) &&
        drivers2)
        drivers2->Release();
}

HRESULT CHostMixer::OpenDriver() {
    if (!drivers) return E_UNEXPECTED;
    IHVDriver* driver = nullptr;
    HRESULT hr = drivers->OpenDriver(driverModel, deviceName, &driver);
    if (FAILED(hr) || !driver) return FAILED(hr) ? hr : E_FAIL;
    driver->SetMidiDriverType(midiDriverType);
    tHVAPPPREFS* prefs = Prefs();
    int32_t channels = 2;
    if (prefs->masterMode == 2)
        channels = 6;
    else if (prefs->masterMode != 1)
        prefs->masterMode = 1;
    hr = driver->CreateMixer(&mixer, prefs->masterMode, channels, static_cast<int32_t>(prefs->busCount));
    if (SUCCEEDED(hr) && mixer) {
        mixer->SetOwnerWindow(HvEngine_FrameWindow());
        mixer->SetUIThreadId(HvApp_GetUIThreadId());
        Mixer_SetActive(mixer);
        if (transport) transport->SetMixer(mixer);
        ApplyEnginePrefs();
        mixer->SetDriverOption76(-1);
        mixer->SetDriverOption81(1);
        mixer->SetMetronomeMuted(0);
    }
    driver->Release();
    return hr;
}

HRESULT CHostMixer::SetOption46(int on) {
    if (!mixer) return E_UNEXPECTED;
    if ((mixer->GetOption46() != 0) != (on != 0)) return mixer->SetOption46(on);
    return S_OK;
}

HRESULT CHostMixer::Stop(int final) {
    if (!mixer) return S_FALSE;
    if (final) {
        mixer->Locate(0, 0, 0);
    } else if (mixer->IsSetupMissing() == S_FALSE) {
        return S_FALSE;
    }
    mixer->StopDevice();
    mixer->RemoveSetup();
    PublishActive();
    return S_OK;
}

HRESULT CHostMixer::Term() {
    g_engineContext.midiEngine = nullptr;
    if (midiEngine) midiEngine->Release();
    midiEngine = nullptr;
    return S_OK;
}

HRESULT CHostMixer::SelectDriver(int32_t model, const wchar_t* name, int32_t flag) {
    if (!mixer) return E_UNEXPECTED;
    const wchar_t* next = name ? name : L"";
    if (model == driverModel && (model == 0 || lstrcmpW(next, deviceName) == 0)) return HV_S_NOTHINGDONE;
    HRESULT hr = mixer->SelectDriver(model, next, flag);
    if (hr != S_OK) return hr;
    driverModel = model;
    lstrcpynW(deviceName, next, 260);
    return S_OK;
}

HRESULT CHostMixer::StartProcessing() {
    if (!mixer) return E_UNEXPECTED;
    if (mixer->IsProcessingStopped() == S_OK) return S_OK;
    // The project the engine renders is the current one.
    HVPROJECT* project = HvEngine_CurrentProject();
    g_engineContext.project = project;
    HvTransport_SetContextProject(project);
    HRESULT hr = mixer->StartProcessing();
    PublishActive();
    return hr;
}

HRESULT CHostMixer::OpenDevice() {
    return mixer ? mixer->OpenDevice() : E_UNEXPECTED;
}
HRESULT CHostMixer::StartDevice() {
    return mixer ? mixer->StartDevice() : E_UNEXPECTED;
}
HRESULT CHostMixer::StopDevice() {
    return mixer ? mixer->StopDevice() : E_UNEXPECTED;
}
HRESULT CHostMixer::CloseDevice() {
    return mixer ? mixer->CloseDevice() : E_UNEXPECTED;
}

bool CHostMixer::IsActive() {
    return mixer && mixer->IsProcessingStopped() == S_OK;
}

HRESULT CHostMixer::GetMixFormat(int32_t* rate, int32_t* bits) {
    if (rate) *rate = 44100;
    if (bits) *bits = 16;
    if (!mixer) return E_UNEXPECTED;
    WAVEFORMATEX f{};
    HRESULT hr = mixer->GetEngineFormat(&f);
    if (SUCCEEDED(hr)) {
        if (rate) *rate = static_cast<int32_t>(f.nSamplesPerSec);
        if (bits) *bits = f.wBitsPerSample;
    }
    return hr;
}

HRESULT CHostMixer::QueryPlayRegion(_tag_looppoint* region) {
    return mixer ? mixer->GetPlayRegion(region) : S_FALSE;
}

// ---- the engine mixer's messages and properties ---------------------------------------------------------------

HRESULT CHostMixer::OnMessage(const HVMIXERMESSAGE* message) {
    if (!message) return E_POINTER;
    const GUID& id = message->id;
    if (IsEqualGUID(id, HVMIXERMSG_DEVICECHANGED)) {
        if (!processingEnabled) return S_FALSE;
        HvEngine_SetProjectDirty(0x2000);
        return S_OK;
    }
    if (IsEqualGUID(id, HVMIXERMSG_NODECHANGED)) {
        if (!HvEngine_CurrentProject()) return S_FALSE;
        if ((message->flags & 0x100000) && !(message->flags & (0x20000 | 0x40000 | 0x10000))) {
            if (message->flags & 0x80000000u) HvEngine_SetProjectDirty(0x2000);
            return S_FALSE;
        }
        return processingEnabled ? S_OK : S_FALSE;
    }
    if (IsEqualGUID(id, HVMIXERMSG_CLOSE)) {
        if (!processingEnabled) return S_FALSE;
        if (HWND frame = HvEngine_FrameWindow()) {
            ShowWindow(frame, SW_SHOWNORMAL);
            PostMessageW(frame, WM_CLOSE, 0, 0);
        }
        return S_OK;
    }
    if (IsEqualGUID(id, HVMIXERMSG_PING)) return processingEnabled ? S_OK : S_FALSE;
    return S_FALSE;
}

HRESULT CHostMixer::SetProperty(REFGUID id, int64_t, int32_t size, void* data) {
    if (!processingEnabled || !data) return S_FALSE;
    if (IsEqualGUID(id, HVMIXERPROP_TRANSPORTFLAGS)) {
        if (size != 4) return S_FALSE;
        uint32_t word;
        std::memcpy(&word, data, 4);
        if (!(word & 1) && (HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING))
            if (CTransportClient* client = HvTransport_GetClient()) client->SetRequestEvent(1);
        return S_OK;
    }
    if (IsEqualGUID(id, HVMIXERPROP_TEMPO) || IsEqualGUID(id, HVMIXERPROP_CURSOR)) return size == 16 ? S_OK : S_FALSE;
    if (IsEqualGUID(id, HVMIXERPROP_METER)) return size == 24 ? S_OK : S_FALSE;
    return S_FALSE;
}

HRESULT CHostMixer::GetProperty(REFGUID id, int64_t, int32_t size, void* data) {
    if (!processingEnabled || !data) return S_FALSE;
    if (IsEqualGUID(id, HVMIXERPROP_TRANSPORTFLAGS)) {
        if (size != 4) return S_FALSE;
        std::memset(data, 0, 4);
        return S_OK;
    }
    if (IsEqualGUID(id, HVMIXERPROP_METER)) return size == 24 ? S_OK : S_FALSE;
    return S_FALSE;
}

// ---- global operations ----------------------------------------------------------------------------------------

void HvHostMixer_EnableProcessing(int on) {
    CHostMixer* h = g_hostMixer;
    if (!h || !h->mixer) return;
    const bool act = on ? h->processingNesting++ == 0 : (h->processingNesting > 0 && --h->processingNesting == 0);
    if (!act) return;
    h->processingEnabled = on ? 1 : 0;
    // A refused request leaves the opposite state.
    if (h->mixer->EnableProcessing(on ? 1 : 0) != S_OK) h->processingEnabled = on ? 0 : 1;
    PublishActive();
}

HRESULT HvHostMixer_SetDeviceActive(int on) {
    CHostMixer* h = g_hostMixer;
    if (!h || !h->mixer) return E_UNEXPECTED;
    HRESULT hr = on ? h->mixer->Activate() : h->mixer->Deactivate();
    PublishActive();
    return hr;
}

bool HvHostMixer_IsDeviceActive() {
    return g_hostMixer && g_hostMixer->mixer && g_hostMixer->mixer->GetActivation() == 1;
}

bool HvHostMixer_IsDeviceOpen() {
    return g_hostMixer && g_hostMixer->mixer && g_hostMixer->mixer->IsDeviceClosed() == S_OK;
}

bool HvHostMixer_IsRunning() {
    return g_hostMixer && g_hostMixer->mixer && g_hostMixer->mixer->IsDeviceStopped() == S_OK;
}

HRESULT HvHostMixer_OpenDevice() {
    return g_hostMixer ? (g_hostMixer->mixer ? g_hostMixer->OpenDevice() : S_OK) : E_UNEXPECTED;
}

HRESULT HvHostMixer_StartDevice() {
    return g_hostMixer ? (g_hostMixer->mixer ? g_hostMixer->StartDevice() : S_OK) : E_UNEXPECTED;
}

HRESULT HvHostMixer_StopDevice() {
    if (!g_hostMixer) return E_UNEXPECTED;
    if (g_hostMixer->mixer) g_hostMixer->StopDevice();
    return S_OK;
}

HRESULT HvHostMixer_CloseDevice() {
    if (!g_hostMixer) return E_UNEXPECTED;
    if (g_hostMixer->mixer) g_hostMixer->CloseDevice();
    return S_OK;
}

HRESULT HvHostMixer_Locate(int64_t a, int64_t b) {
    if (!g_hostMixer) return E_UNEXPECTED;
    return g_hostMixer->mixer ? g_hostMixer->mixer->Locate(a, b, 0) : S_FALSE;
}

HRESULT HvHostMixer_Halt() {
    CHostMixer* h = g_hostMixer;
    if (!h) return E_UNEXPECTED;
    if (!h->mixer) return S_FALSE;
    h->mixer->Locate(0, 0, 0);
    h->mixer->StopDevice();
    h->mixer->CloseDevice();
    PublishActive();
    return S_OK;
}

HRESULT HvHostMixer_StartProcessing() {
    return g_hostMixer ? g_hostMixer->StartProcessing() : E_UNEXPECTED;
}

HRESULT HvHostMixer_ResetContext() {
    if (!g_hostMixer || !g_hostMixer->mixer) return E_UNEXPECTED;
    return g_hostMixer->mixer->ResetPlayContext();
}

void* HvHostMixer_GetPlayInfo(const void* query) {
    if (!g_hostMixer || !g_hostMixer->mixer) return nullptr;
    void* out = nullptr;
    g_hostMixer->mixer->GetPlayInfo(&out, query);
    return out;
}

HRESULT HvHostMixer_SetFxBypass(int on) {
    if (!g_hostMixer || !g_hostMixer->mixer) return S_FALSE;
    HRESULT hr = g_hostMixer->mixer->SetFxBypass(on);
    ControlSurface_NotifyChange(3, 0, 0, nullptr, nullptr);
    return hr;
}

HRESULT HvHostMixer_ToggleFxBypass() {
    if (!g_hostMixer || !g_hostMixer->mixer) return S_FALSE;
    HRESULT hr = g_hostMixer->mixer->SetFxBypass(g_hostMixer->mixer->IsFxActive() == 1 ? 1 : 0);
    ControlSurface_NotifyChange(3, 0, 0, nullptr, nullptr);
    return hr;
}

HRESULT HvHostMixer_SelectDriver(int32_t model, const wchar_t* name, int32_t flag) {
    return g_hostMixer ? g_hostMixer->SelectDriver(model, name, flag) : E_UNEXPECTED;
}

HRESULT HvHostMixer_OnStartupComplete() {
    CHostMixer* h = g_hostMixer;
    if (!h) return E_UNEXPECTED;
    HvHostMixer_EnableProcessing(1);
    if (!h->mixer) return E_UNEXPECTED;
    HRESULT hr = h->StartProcessing();
    if (SUCCEEDED(hr)) hr = h->mixer->OpenDevice();
    if (SUCCEEDED(hr)) hr = h->mixer->StartDevice();
    PublishActive();
    return hr;
}

HRESULT HvHostMixer_Restart() {
    CHostMixer* h = g_hostMixer;
    if (!h || !h->mixer) return E_UNEXPECTED;
    HvHostMixer_EnableProcessing(0);
    h->InstallMixerSetup();
    h->mixer->OpenDevice();
    h->mixer->StartDevice();
    h->StartProcessing();
    HvHostMixer_EnableProcessing(1);
    return S_OK;
}

HRESULT HvHostMixer_CheckSetup() {
    if (!g_hostMixer || !g_hostMixer->mixer) return S_FALSE;
    return g_hostMixer->mixer->IsSetupMissing();
}

bool HvHostMixer_Poll() {
    return g_hostMixer && g_hostMixer->mixer && g_hostMixer->mixer->Poll() == S_OK;
}

void HvHostMixer_ClearLoopFunctions(int flag) {
    if (flag == 0) HVMixer_SetLoopFunctions(nullptr, nullptr, nullptr);
}
