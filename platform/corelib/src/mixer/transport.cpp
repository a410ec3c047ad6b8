// The transport: timeline playback through the active engine mixer, its play position, end and play region,
// and the notifications to its client.
#include "mixer_engine.h"

#include "hvcore/hvmixdrivers.h"
#include "hvcore/hvtransport.h"

#include <new>

namespace hvmix {
HRESULT CreateDriverManager(IHVDriverManager** out);

namespace {

class Transport final : public IHVTransport, public PlaybackSink {
public:
    Transport(PFNHVTRANSPORTNOTIFY callback, uint64_t context) : callback_(callback), context_(context) {
        InitializeCriticalSection(&lock_);
        region_.start = region_.length = -1;
        region_.startSamples = region_.lengthSamples = -1;
    }

    HRESULT Init() { return CreateDriverManager(&drivers_); }

    // Ends playback and lets go of the mixer and the drivers; the object lives on for holders of references.
    void Shutdown() {
        StopPlayback(false);
        SetMixer(nullptr);
        if (drivers_) drivers_->Release();
        drivers_ = nullptr;
        EnterCriticalSection(&lock_);
        callback_ = nullptr;
        previewCallback_ = nullptr;
        LeaveCriticalSection(&lock_);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHVTransport)) {
            *out = static_cast<IHVTransport*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = InterlockedDecrement(&refs_);
        if (!n) {
            DeleteCriticalSection(&lock_);
            delete this;
        }
        return n;
    }

    HRESULT STDMETHODCALLTYPE QuerySubObject(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IHVDriverManager) && drivers_) {
            *out = drivers_;
            drivers_->AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    HRESULT STDMETHODCALLTYPE SetMixer(IHVMixer* mixer) override {
        EngineMixer* next = EngineMixer::From(mixer);
        if (mixer && !next) return E_INVALIDARG;
        if (next) {
            next->AddRef();
            next->SetPlaybackSink(this);
        }
        EnterCriticalSection(&lock_);
        EngineMixer* old = mixer_;
        mixer_ = next;
        LeaveCriticalSection(&lock_);
        if (old) {
            if (old != next) old->SetPlaybackSink(nullptr);
            old->Release();
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Start(uint32_t mode, int64_t start, int32_t unit) override {
        if (unit != HVTRANSPORT_UNIT_TIME) return E_INVALIDARG;
        EngineMixer* mixer = Mixer();
        if (!mixer) return E_UNEXPECTED;
        uint32_t status = mode;
        int64_t position = start;
        HRESULT hr = Notify(HVTN_HASPROJECT, &status, &position, 0);
        if (FAILED(hr)) return hr;
        // The record path asks for its play mode; plain playback keeps the mode it was given.
        if (mode & HVTRANSPORT_MODE_RECORD) Notify(HVTN_PLAYMODE, &status, nullptr, 0);
        Notify(HVTN_STARTPOSITION, &status, &position, 0);
        if (position < 0) position = position_;
        PlayRequest request;
        request.start = position;
        request.end = end_;
        request.rate = rate_;
        request.mode = status;
        mixer->SetPlayRegion(&region_);
        // Playing before the mixer starts, so that an end the mixer reaches at once is not lost.
        playMode_ = status;
        InterlockedExchange(&playing_, 1);
        hr = mixer->BeginPlayback(request);
        if (FAILED(hr)) {
            InterlockedExchange(&playing_, 0);
            return hr;
        }
        Notify(HVTN_STARTED, &status, &position, 0);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Stop(uint32_t mode) override {
        if (!StopPlayback(true, mode)) return HV_S_NOTHINGDONE;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Relocate(uint32_t, int64_t start, int64_t end, int32_t unit,
                                       const _tag_looppoint* region) override {
        if (unit != HVTRANSPORT_UNIT_TIME) return E_INVALIDARG;
        EngineMixer* mixer = Mixer();
        if (!mixer || !playing_) return S_FALSE;
        if (region) SetPlayRegion(region);
        end_ = end < 0 ? INT64_MAX : end;
        return mixer->RelocatePlayback(start < 0 ? position_ : start, end_);
    }

    HRESULT STDMETHODCALLTYPE EndRecording(uint32_t, int32_t) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE SetRate(double rate, int32_t) override {
        if (!(rate > -1000.0 && rate < 1000.0) || rate == 0.0) return E_INVALIDARG;
        rate_ = rate;
        if (EngineMixer* mixer = Mixer()) mixer->SetPlaybackRate(rate);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetRate(double* rate) override {
        if (!rate) return E_POINTER;
        *rate = rate_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetPosition(int64_t* position, int32_t* unit, int32_t) override {
        if (!position) return E_POINTER;
        EngineMixer* mixer = Mixer();
        *position = playing_ && mixer ? mixer->GetPlaybackPosition() : position_;
        if (unit) *unit = HVTRANSPORT_UNIT_TIME;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetOption(int32_t option, int32_t* value) override {
        if (option == 256 && value) option256_ = *value;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetPosition(int64_t position, int64_t, int32_t unit) override {
        if (unit != HVTRANSPORT_UNIT_TIME) return E_INVALIDARG;
        if (position < 0) position = 0;
        EngineMixer* mixer = Mixer();
        // While playing the play position moves there; stopped, it is where the next start begins.
        if (playing_ && mixer) return mixer->RelocatePlayback(position, end_);
        position_ = position;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetEndPosition(int64_t end) override {
        end_ = end < 0 ? INT64_MAX : end;
        if (EngineMixer* mixer = Mixer()) mixer->SetPlaybackEnd(end_);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetPlayRegion(const _tag_looppoint* region) override {
        if (!region) return E_POINTER;
        region_ = *region;
        if (EngineMixer* mixer = Mixer()) mixer->SetPlayRegion(&region_);
        return S_OK;
    }

    void OnPlaybackEnded(HRESULT result, int64_t position) override {
        if (!InterlockedExchange(&playing_, 0)) return;
        position_ = position;
        uint32_t status = playMode_;
        Notify(HVTN_STOPPED, &status, &position, result);
    }

    void SetPreviewClient(PFNHVTRANSPORTNOTIFY callback, uint64_t context) {
        EnterCriticalSection(&lock_);
        previewCallback_ = callback;
        previewContext_ = context;
        LeaveCriticalSection(&lock_);
    }

    bool IsPlaying() const { return playing_ != 0; }
    uint32_t PlayMode() const { return playMode_; }

    // Stops playback; with notify the client hears of it. False when nothing played.
    bool StopPlayback(bool notify, uint32_t mode = HVTRANSPORT_MODE_PLAY) {
        if (!InterlockedExchange(&playing_, 0)) return false;
        EngineMixer* mixer = Mixer();
        int64_t position = mixer ? mixer->EndPlayback() : position_;
        position_ = position;
        if (notify) {
            uint32_t status = mode;
            Notify(HVTN_STOPPED, &status, &position, 0);
        }
        return true;
    }

private:
    EngineMixer* Mixer() {
        EnterCriticalSection(&lock_);
        EngineMixer* m = mixer_;
        LeaveCriticalSection(&lock_);
        return m;
    }

    HRESULT Notify(uint32_t code, uint32_t* status, int64_t* position, int32_t result) {
        EnterCriticalSection(&lock_);
        PFNHVTRANSPORTNOTIFY callback = callback_;
        const uint64_t context = context_;
        LeaveCriticalSection(&lock_);
        if (!callback) return S_OK;
        return callback(this, code, status, context, position, result);
    }

    volatile LONG refs_ = 1;
    CRITICAL_SECTION lock_;
    PFNHVTRANSPORTNOTIFY callback_;
    uint64_t context_;
    PFNHVTRANSPORTNOTIFY previewCallback_ = nullptr;
    uint64_t previewContext_ = 0;
    IHVDriverManager* drivers_ = nullptr;
    EngineMixer* mixer_ = nullptr;
    volatile LONG playing_ = 0;
    uint32_t playMode_ = 0;
    int64_t position_ = 0;
    int64_t end_ = INT64_MAX;
    double rate_ = 1.0;
    int32_t option256_ = 0;
    _tag_looppoint region_{};
};

Transport* g_transport = nullptr;
DWORD g_uiThread = 0;
LONG g_suspend = 0;

} // namespace
} // namespace hvmix

using hvmix::g_transport;

HRESULT Transport_Init(PFNHVTRANSPORTNOTIFY callback, uint64_t context, uint32_t, uint32_t, void*, IUnknown*) {
    if (!callback) return E_POINTER;
    if (g_transport) return HV_E_ALREADYPRESENT;
    auto* t = new (std::nothrow) hvmix::Transport(callback, context);
    if (!t) return E_OUTOFMEMORY;
    HRESULT hr = t->Init();
    if (FAILED(hr)) {
        t->Release();
        return hr;
    }
    g_transport = t;
    return S_OK;
}

HRESULT Transport_QueryInternalInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!g_transport) return E_UNEXPECTED;
    return g_transport->QueryInterface(iid, out);
}

HRESULT Transport_Cleanup(void) {
    hvmix::Transport* t = g_transport;
    if (!t) return E_UNEXPECTED;
    g_transport = nullptr;
    t->Shutdown();
    t->Release();
    hvmix::g_suspend = 0;
    return S_OK;
}

void Transport_SetAppGUIThreadID(DWORD thread) {
    hvmix::g_uiThread = thread;
}

HRESULT Transport_SetClientContext(PFNHVTRANSPORTNOTIFY callback, uint64_t context) {
    if (!g_transport) return E_UNEXPECTED;
    g_transport->SetPreviewClient(callback, context);
    return S_OK;
}

HRESULT Transport_SuspendEx(void) {
    if (!g_transport) return 1;
    // The first level stops what plays; the client hears of the stop as of any other.
    if (InterlockedIncrement(&hvmix::g_suspend) == 1) g_transport->StopPlayback(true, g_transport->PlayMode());
    return 0;
}

HRESULT Transport_ResumeEx(int) {
    if (!g_transport) return 1;
    if (InterlockedCompareExchange(&hvmix::g_suspend, 0, 0) > 0) InterlockedDecrement(&hvmix::g_suspend);
    return 0;
}

uint32_t Transport_GetStatus(void) {
    return 0;
}

HRESULT Transport_ResumeListenForSync(void) {
    return S_OK;
}

HRESULT Transport_SetTempo(uint32_t microsecondsPerQuarter) {
    return microsecondsPerQuarter ? S_OK : E_INVALIDARG;
}

HRESULT Transport_SetOffset(int64_t) {
    return S_OK;
}
