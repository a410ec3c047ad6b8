// The Windows audio session (shared mode, event driven) as an output device.
#include "device.h"

#include <initguid.h>

#include <audioclient.h>
#include <functiondiscoverykeys_devpkey.h>
#include <mmdeviceapi.h>

#include <cstring>

namespace hvmix {
namespace {


template <typename T>
void SafeRelease(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

std::wstring FriendlyName(IMMDevice* device) {
    std::wstring name;
    IPropertyStore* store = nullptr;
    if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, &store))) {
        PROPVARIANT value;
        PropVariantInit(&value);
        if (SUCCEEDED(store->GetValue(PKEY_Device_FriendlyName, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
            name = value.pwszVal;
        PropVariantClear(&value);
        store->Release();
    }
    return name;
}

// Runs f(enumerator) with COM initialised on the calling thread for the call.
template <typename F>
HRESULT WithEnumerator(F f) {
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IMMDeviceEnumerator* e = nullptr;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                  reinterpret_cast<void**>(&e));
    if (SUCCEEDED(hr)) {
        hr = f(e);
        e->Release();
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return hr;
}

class SessionDevice final : public AudioDevice {
public:
    ~SessionDevice() override { Close(); }

    HRESULT Open(const std::wstring& name, int channels, int rate, int64_t bufferTime) override {
        Close();
        HRESULT hr = WithEnumerator([&](IMMDeviceEnumerator* e) { return Find(e, name); });
        if (FAILED(hr)) return hr;
        hr = device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client_));
        if (FAILED(hr)) return Fail(hr);
        WAVEFORMATEXTENSIBLE f = FloatDeviceFormat(channels, rate);
        REFERENCE_TIME buffer = bufferTime > 30000 ? bufferTime : 30000;
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event_) return Fail(HRESULT_FROM_WIN32(GetLastError()));
        const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
        hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, buffer, 0, &f.Format, nullptr);
        if (FAILED(hr)) {
            // The device mixes at another rate: let the session convert.
            SafeRelease(client_);
            hr = device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client_));
            if (SUCCEEDED(hr))
                hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED,
                                         flags | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                                             AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                                         buffer, 0, &f.Format, nullptr);
        }
        if (SUCCEEDED(hr)) hr = client_->SetEventHandle(event_);
        UINT32 size = 0;
        if (SUCCEEDED(hr)) hr = client_->GetBufferSize(&size);
        if (SUCCEEDED(hr))
            hr = client_->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render_));
        if (FAILED(hr)) return Fail(hr);
        REFERENCE_TIME latency = 0, period = 0, minimum = 0;
        client_->GetStreamLatency(&latency);
        client_->GetDevicePeriod(&period, &minimum);
        channels_ = channels;
        rate_ = rate;
        size_ = size;
        period_ = period > 0 ? period : 100000;
        latency_ = latency + static_cast<int64_t>(size) * 10000000 / rate;
        return S_OK;
    }

    void Close() override {
        if (client_ && started_) client_->Stop();
        started_ = false;
        SafeRelease(render_);
        SafeRelease(client_);
        SafeRelease(device_);
        if (event_) CloseHandle(event_);
        event_ = nullptr;
    }

    HRESULT Start() override {
        if (!client_) return E_UNEXPECTED;
        // The buffer starts full of silence, so the first wake asks for one period.
        BYTE* data = nullptr;
        HRESULT hr = render_->GetBuffer(size_, &data);
        if (SUCCEEDED(hr)) hr = render_->ReleaseBuffer(size_, AUDCLNT_BUFFERFLAGS_SILENT);
        if (SUCCEEDED(hr)) hr = client_->Start();
        started_ = SUCCEEDED(hr);
        return hr;
    }

    void Stop() override {
        if (client_ && started_) {
            client_->Stop();
            client_->Reset();
        }
        started_ = false;
    }

    HRESULT Wait(DWORD timeout, int* frames) override {
        *frames = 0;
        if (!client_) return E_UNEXPECTED;
        if (WaitForSingleObject(event_, timeout) != WAIT_OBJECT_0) return S_OK;
        UINT32 padding = 0;
        HRESULT hr = client_->GetCurrentPadding(&padding);
        if (FAILED(hr)) return hr;
        *frames = static_cast<int>(size_ - padding);
        return S_OK;
    }

    HRESULT Write(const float* frames, int count) override {
        if (count <= 0) return S_OK;
        BYTE* data = nullptr;
        HRESULT hr = render_->GetBuffer(static_cast<UINT32>(count), &data);
        if (FAILED(hr)) return hr;
        std::memcpy(data, frames, static_cast<size_t>(count) * channels_ * sizeof(float));
        return render_->ReleaseBuffer(static_cast<UINT32>(count), 0);
    }

    int64_t GetLatency() override { return latency_; }
    int GetPeriodCount() override {
        const int64_t n = period_ > 0 ? (latency_ + period_ - 1) / period_ : 1;
        return static_cast<int>(n > 0 ? n : 1);
    }
    std::wstring GetName() override { return name_; }

private:
    HRESULT Find(IMMDeviceEnumerator* e, const std::wstring& name) {
        if (name.empty()) {
            HRESULT hr = e->GetDefaultAudioEndpoint(eRender, eConsole, &device_);
            if (SUCCEEDED(hr)) name_ = FriendlyName(device_);
            return hr;
        }
        IMMDeviceCollection* all = nullptr;
        HRESULT hr = e->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &all);
        if (FAILED(hr)) return hr;
        UINT count = 0;
        all->GetCount(&count);
        for (UINT i = 0; i < count && !device_; ++i) {
            IMMDevice* d = nullptr;
            if (FAILED(all->Item(i, &d))) continue;
            if (FriendlyName(d) == name) {
                device_ = d;
                name_ = name;
            } else {
                d->Release();
            }
        }
        all->Release();
        return device_ ? S_OK : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }

    HRESULT Fail(HRESULT hr) {
        Close();
        return hr;
    }

    IMMDevice* device_ = nullptr;
    IAudioClient* client_ = nullptr;
    IAudioRenderClient* render_ = nullptr;
    HANDLE event_ = nullptr;
    bool started_ = false;
    int channels_ = 2, rate_ = 48000;
    UINT32 size_ = 0;
    int64_t period_ = 100000, latency_ = 0;
    std::wstring name_;
};

} // namespace

std::unique_ptr<AudioDevice> CreateSessionDevice() {
    return std::make_unique<SessionDevice>();
}

std::vector<std::wstring> ListSessionDevices() {
    std::vector<std::wstring> names;
    WithEnumerator([&](IMMDeviceEnumerator* e) {
        IMMDevice* def = nullptr;
        if (SUCCEEDED(e->GetDefaultAudioEndpoint(eRender, eConsole, &def))) {
            names.push_back(FriendlyName(def));
            def->Release();
        }
        IMMDeviceCollection* all = nullptr;
        if (FAILED(e->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &all))) return S_OK;
        UINT count = 0;
        all->GetCount(&count);
        for (UINT i = 0; i < count; ++i) {
            IMMDevice* d = nullptr;
            if (FAILED(all->Item(i, &d))) continue;
            std::wstring n = FriendlyName(d);
            d->Release();
            bool known = false;
            for (const std::wstring& k : names) known = known || k == n;
            if (!known) names.push_back(n);
        }
        all->Release();
        return S_OK;
    });
    return names;
}

} // namespace hvmix
