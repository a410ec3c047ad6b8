// DirectSound as an output device: one looping secondary buffer, written ahead of its play cursor.
#include "device.h"

#include <dsound.h>
#include <mmreg.h>

#include <cstring>

namespace hvmix {
namespace {

constexpr DWORD kPoll = 5; // ms between looks at the play cursor

struct Found {
    const std::wstring* want;
    GUID guid;
    bool found;
    std::vector<std::wstring>* names;
};

BOOL CALLBACK Enumerate(LPGUID guid, LPCWSTR description, LPCWSTR, LPVOID context) {
    auto* f = static_cast<Found*>(context);
    const std::wstring name = description ? description : L"";
    if (f->names) f->names->push_back(name);
    if (f->want && !f->found && name == *f->want) {
        f->guid = guid ? *guid : GUID_NULL;
        f->found = true;
    }
    return TRUE;
}

class DirectSoundDevice final : public AudioDevice {
public:
    ~DirectSoundDevice() override { Close(); }

    HRESULT Open(const std::wstring& name, int channels, int rate, int64_t bufferTime) override {
        Close();
        Found f{&name, GUID_NULL, name.empty(), nullptr};
        if (!name.empty()) {
            DirectSoundEnumerateW(Enumerate, &f);
            if (!f.found) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        }
        HRESULT hr = DirectSoundCreate8(IsEqualGUID(f.guid, GUID_NULL) ? nullptr : &f.guid, &ds_, nullptr);
        if (FAILED(hr)) return hr;
        hr = ds_->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY);
        if (FAILED(hr)) return Fail(hr);
        WAVEFORMATEXTENSIBLE w = FloatDeviceFormat(channels, rate);
        const int64_t time = bufferTime > 200000 ? bufferTime : 200000;
        frames_ = static_cast<DWORD>(time * rate / 10000000);
        align_ = w.Format.nBlockAlign;
        DSBUFFERDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
        d.dwBufferBytes = frames_ * align_;
        d.lpwfxFormat = &w.Format;
        hr = ds_->CreateSoundBuffer(&d, &buffer_, nullptr);
        if (FAILED(hr)) return Fail(hr);
        channels_ = channels;
        rate_ = rate;
        name_ = name;
        latency_ = static_cast<int64_t>(frames_) * 10000000 / rate;
        return S_OK;
    }

    void Close() override {
        Stop();
        if (buffer_) buffer_->Release();
        buffer_ = nullptr;
        if (ds_) ds_->Release();
        ds_ = nullptr;
    }

    HRESULT Start() override {
        if (!buffer_) return E_UNEXPECTED;
        void* a = nullptr;
        DWORD na = 0;
        if (SUCCEEDED(buffer_->Lock(0, 0, &a, &na, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
            std::memset(a, 0, na);
            buffer_->Unlock(a, na, nullptr, 0);
        }
        buffer_->SetCurrentPosition(0);
        write_ = 0;
        HRESULT hr = buffer_->Play(0, 0, DSBPLAY_LOOPING);
        started_ = SUCCEEDED(hr);
        return hr;
    }

    void Stop() override {
        if (buffer_ && started_) buffer_->Stop();
        started_ = false;
    }

    HRESULT Wait(DWORD timeout, int* frames) override {
        *frames = 0;
        if (!buffer_) return E_UNEXPECTED;
        for (DWORD waited = 0;; waited += kPoll) {
            DWORD play = 0, safe = 0;
            HRESULT hr = buffer_->GetCurrentPosition(&play, &safe);
            if (FAILED(hr)) return hr;
            const DWORD bytes = frames_ * align_;
            // Room between where we write next and where the device plays.
            const DWORD room = (play + bytes - write_) % bytes;
            const int n = static_cast<int>(room / align_);
            if (n >= static_cast<int>(frames_ / 4) || waited >= timeout) {
                *frames = n;
                return S_OK;
            }
            Sleep(kPoll);
        }
    }

    HRESULT Write(const float* frames, int count) override {
        if (count <= 0) return S_OK;
        void *a = nullptr, *b = nullptr;
        DWORD na = 0, nb = 0;
        const DWORD bytes = static_cast<DWORD>(count) * align_;
        HRESULT hr = buffer_->Lock(write_, bytes, &a, &na, &b, &nb, 0);
        if (hr == DSERR_BUFFERLOST) {
            buffer_->Restore();
            hr = buffer_->Lock(write_, bytes, &a, &na, &b, &nb, 0);
        }
        if (FAILED(hr)) return hr;
        std::memcpy(a, frames, na);
        if (b) std::memcpy(b, reinterpret_cast<const uint8_t*>(frames) + na, nb);
        buffer_->Unlock(a, na, b, nb);
        write_ = (write_ + bytes) % (frames_ * align_);
        return S_OK;
    }

    int64_t GetLatency() override { return latency_; }
    int GetPeriodCount() override { return 4; }
    std::wstring GetName() override { return name_; }

private:
    HRESULT Fail(HRESULT hr) {
        Close();
        return hr;
    }

    IDirectSound8* ds_ = nullptr;
    IDirectSoundBuffer* buffer_ = nullptr;
    DWORD frames_ = 0, align_ = 8, write_ = 0;
    int channels_ = 2, rate_ = 48000;
    bool started_ = false;
    int64_t latency_ = 0;
    std::wstring name_;
};

} // namespace

std::unique_ptr<AudioDevice> CreateDirectSoundDevice() {
    return std::make_unique<DirectSoundDevice>();
}

std::vector<std::wstring> ListDirectSoundDevices() {
    std::vector<std::wstring> names;
    Found f{nullptr, GUID_NULL, false, &names};
    DirectSoundEnumerateW(Enumerate, &f);
    return names;
}

} // namespace hvmix
