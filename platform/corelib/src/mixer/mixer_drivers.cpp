// The driver manager, drivers and driver-model objects, and the mixer functions of the library.
#include "mixer_engine.h"
#include "mixer_prefs.h"

#include "hvcore/hvmixdrivers.h"

#include <new>

namespace hvmix {
namespace {

PFNHVMIXERPREFS g_prefs = nullptr;
void* g_prefsContext = nullptr;
IHVMixer* g_active = nullptr;
SRWLOCK g_lock = SRWLOCK_INIT;

const wchar_t* ModelName(int model) {
    switch (model) {
        case HVDRIVERMODEL_WAVE:
            return L"Windows Classic Wave Driver";
        case HVDRIVERMODEL_DSOUND:
            return L"DirectSound";
        case HVDRIVERMODEL_SESSION:
            return L"Windows Audio Session";
        default:
            return L"Default";
    }
}

template <typename Base>
class ComObject : public Base {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<Base*>(this);
            this->AddRef();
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
    virtual ~ComObject() = default;

private:
    volatile LONG refs_ = 1;
};

class Port final : public ComObject<IHVDriverPort> {
public:
    explicit Port(std::wstring name) : name_(std::move(name)) {}
    HRESULT STDMETHODCALLTYPE GetName(wchar_t* name, int room) override {
        if (!name || room <= 0) return E_INVALIDARG;
        lstrcpynW(name, name_.c_str(), room);
        return S_OK;
    }

private:
    std::wstring name_;
};

class ModelConfig final : public ComObject<IHVModelConfig> {
public:
    HRESULT STDMETHODCALLTYPE BeginB() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EndB() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE BeginA() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EndA() override { return S_OK; }
};

class Model final : public ComObject<IHVDriverModel> {
public:
    explicit Model(int model) : model_(model), devices_(ListDevices(model)) {
        if (!devices_.empty()) device_ = devices_.front();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IHVModelConfigA) || IsEqualIID(iid, IID_IHVModelConfigB)) {
            *out = new (std::nothrow) ModelConfig;
            return *out ? S_OK : E_OUTOFMEMORY;
        }
        return ComObject<IHVDriverModel>::QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE GetDeviceName(wchar_t* name, int room) override {
        if (!name || room <= 0) return E_INVALIDARG;
        lstrcpynW(name, device_.c_str(), room);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(int index, wchar_t* name, int room) override {
        if (!name || room <= 0) return E_INVALIDARG;
        if (index < 0 || index >= static_cast<int>(devices_.size())) return S_FALSE;
        lstrcpynW(name, devices_[index].c_str(), room);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SelectDevice(const wchar_t* name) override {
        const std::wstring want = name ? name : L"";
        for (const std::wstring& d : devices_)
            if (d == want) {
                device_ = d;
                return S_OK;
            }
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE GetInfo(HVDRIVERMODELINFO* info) override {
        if (!info) return E_POINTER;
        *info = HVDRIVERMODELINFO{};
        info->model = model_;
        info->deviceCount = static_cast<int32_t>(devices_.size());
        lstrcpynW(info->name, ModelName(model_), 64);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetDefaultPort(int32_t index, int32_t, const wchar_t*, int) override {
        defaultPort_ = index;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumOutputPorts(IEnumUnknown** ports) override {
        // One stereo pair per device: the engine mixes in stereo.
        std::vector<IUnknown*> items;
        if (auto* p = new (std::nothrow) Port(L"Output 1/2")) items.push_back(p);
        return CreateUnknownEnum(std::move(items), ports);
    }

private:
    int model_;
    std::vector<std::wstring> devices_;
    std::wstring device_;
    int32_t defaultPort_ = 0;
};

class Driver final : public ComObject<IHVDriver> {
public:
    Driver(int model, std::wstring device) : model_(model), device_(std::move(device)) {}
    HRESULT STDMETHODCALLTYPE SetMidiDriverType(int32_t type) override {
        midiType_ = type;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetType(int32_t* type) override {
        if (!type) return E_POINTER;
        *type = model_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateMixer(IHVMixer** mixer, int32_t masterMode, int32_t channels,
                                          int32_t busCount) override {
        if (!mixer) return E_POINTER;
        *mixer = nullptr;
        EngineMixer* m = nullptr;
        HRESULT hr = EngineMixer::Create(model_, device_, masterMode, channels, busCount, &m);
        if (SUCCEEDED(hr)) *mixer = m;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE IsAvailable() override { return 1; }

private:
    int model_;
    std::wstring device_;
    int32_t midiType_ = 1;
};

class DriverManager final : public ComObject<IHVDriverManager> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out && IsEqualIID(iid, IID_IHVDriverManager)) {
            *out = static_cast<IHVDriverManager*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject<IHVDriverManager>::QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE QuerySubObject(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // No MIDI drivers and no external video device drivers live in this library.
        (void)iid;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE OpenDriver(int32_t model, const wchar_t* device, IHVDriver** driver) override {
        if (!driver) return E_POINTER;
        *driver = nullptr;
        if (ResolveModel(model) < 0) return E_INVALIDARG;
        *driver = new (std::nothrow) Driver(model, device ? device : L"");
        return *driver ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE EnumModels(IEnumUnknown** models) override { return Mixer_EnumDriverModels(models); }
};

} // namespace

bool Prefs_Ask(IHVMixer* mixer, int32_t id, void* value, int) {
    AcquireSRWLockShared(&g_lock);
    PFNHVMIXERPREFS callback = g_prefs;
    void* context = g_prefsContext;
    ReleaseSRWLockShared(&g_lock);
    return callback && callback(mixer, context, id, value) == 0;
}

HRESULT CreateDriverManager(IHVDriverManager** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) DriverManager;
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace hvmix

HRESULT Mixer_EnumDriverModels(IEnumUnknown** models) {
    if (!models) return E_POINTER;
    std::vector<IUnknown*> items;
    for (int m : {HVDRIVERMODEL_SESSION, HVDRIVERMODEL_DSOUND, HVDRIVERMODEL_WAVE})
        if (auto* model = new (std::nothrow) hvmix::Model(m)) items.push_back(model);
    return hvmix::CreateUnknownEnum(std::move(items), models);
}

HRESULT Mixer_SetActive(IHVMixer* mixer) {
    if (mixer) mixer->AddRef();
    AcquireSRWLockExclusive(&hvmix::g_lock);
    IHVMixer* old = hvmix::g_active;
    hvmix::g_active = mixer;
    ReleaseSRWLockExclusive(&hvmix::g_lock);
    if (old) old->Release();
    return S_OK;
}

IHVMixer* Mixer_GetActive(void) {
    AcquireSRWLockShared(&hvmix::g_lock);
    IHVMixer* m = hvmix::g_active;
    ReleaseSRWLockShared(&hvmix::g_lock);
    return m;
}

HRESULT Mixer_SetMixerPrefs(int(CALLBACK* callback)(IHVMixer*, void*, int32_t, void*), void* context) {
    AcquireSRWLockExclusive(&hvmix::g_lock);
    hvmix::g_prefs = callback;
    hvmix::g_prefsContext = context;
    ReleaseSRWLockExclusive(&hvmix::g_lock);
    return S_OK;
}

int Mixer_GetMixerType(IHVMixer* mixer) {
    hvmix::EngineMixer* m = hvmix::EngineMixer::From(mixer);
    return m && m->GetMasterMode() == 2 ? 2 : 1;
}
