// The Windows wave driver as an output device: a ring of headers, each one period long.
#include "device.h"

#include <mmreg.h>
#include <mmsystem.h>

#include <cstring>

namespace hvmix {
namespace {

constexpr int kHeaders = 4;

class WaveDevice final : public AudioDevice {
public:
    ~WaveDevice() override { Close(); }

    HRESULT Open(const std::wstring& name, int channels, int rate, int64_t bufferTime) override {
        Close();
        UINT id = WAVE_MAPPER;
        if (!name.empty()) {
            bool found = false;
            for (UINT i = 0, n = waveOutGetNumDevs(); i < n && !found; ++i) {
                WAVEOUTCAPSW caps{};
                if (waveOutGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR && name == caps.szPname) {
                    id = i;
                    found = true;
                }
            }
            if (!found) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        }
        WAVEFORMATEXTENSIBLE w = FloatDeviceFormat(channels, rate);
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event_) return HRESULT_FROM_WIN32(GetLastError());
        MMRESULT r = waveOutOpen(&wave_, id, &w.Format, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT);
        if (r != MMSYSERR_NOERROR) {
            Close();
            return HRESULT_FROM_WIN32(ERROR_OPEN_FAILED);
        }
        const int64_t time = bufferTime > 100000 ? bufferTime : 100000;
        period_ = static_cast<int>(time * rate / 10000000 / kHeaders);
        if (period_ < 64) period_ = 64;
        channels_ = channels;
        rate_ = rate;
        name_ = name;
        for (int i = 0; i < kHeaders; ++i) {
            data_[i].assign(static_cast<size_t>(period_) * channels, 0.0f);
            WAVEHDR& h = headers_[i];
            h = WAVEHDR{};
            h.lpData = reinterpret_cast<LPSTR>(data_[i].data());
            h.dwBufferLength = static_cast<DWORD>(data_[i].size() * sizeof(float));
            waveOutPrepareHeader(wave_, &h, sizeof h);
            h.dwFlags |= WHDR_DONE;
        }
        next_ = 0;
        return S_OK;
    }

    void Close() override {
        if (wave_) {
            waveOutReset(wave_);
            for (WAVEHDR& h : headers_)
                if (h.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(wave_, &h, sizeof h);
            waveOutClose(wave_);
        }
        wave_ = nullptr;
        if (event_) CloseHandle(event_);
        event_ = nullptr;
    }

    HRESULT Start() override { return wave_ ? (waveOutRestart(wave_), S_OK) : E_UNEXPECTED; }
    void Stop() override {
        if (wave_) waveOutReset(wave_);
    }

    HRESULT Wait(DWORD timeout, int* frames) override {
        *frames = 0;
        if (!wave_) return E_UNEXPECTED;
        if (!(headers_[next_].dwFlags & WHDR_DONE) && WaitForSingleObject(event_, timeout) != WAIT_OBJECT_0)
            return S_OK;
        if (headers_[next_].dwFlags & WHDR_DONE) *frames = period_;
        return S_OK;
    }

    HRESULT Write(const float* frames, int count) override {
        // One header per write: the mixer writes what Wait offered.
        WAVEHDR& h = headers_[next_];
        const int n = count < period_ ? count : period_;
        std::memcpy(h.lpData, frames, static_cast<size_t>(n) * channels_ * sizeof(float));
        h.dwBufferLength = static_cast<DWORD>(n * channels_ * sizeof(float));
        h.dwFlags &= ~WHDR_DONE;
        MMRESULT r = waveOutWrite(wave_, &h, sizeof h);
        if (r != MMSYSERR_NOERROR) return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
        next_ = (next_ + 1) % kHeaders;
        return S_OK;
    }

    int64_t GetLatency() override { return static_cast<int64_t>(period_) * kHeaders * 10000000 / rate_; }
    int GetPeriodCount() override { return kHeaders; }
    std::wstring GetName() override { return name_; }

private:
    HWAVEOUT wave_ = nullptr;
    HANDLE event_ = nullptr;
    WAVEHDR headers_[kHeaders] = {};
    std::vector<float> data_[kHeaders];
    int next_ = 0, period_ = 480, channels_ = 2, rate_ = 48000;
    std::wstring name_;
};

} // namespace

std::unique_ptr<AudioDevice> CreateWaveDevice() {
    return std::make_unique<WaveDevice>();
}

std::vector<std::wstring> ListWaveDevices() {
    std::vector<std::wstring> names;
    for (UINT i = 0, n = waveOutGetNumDevs(); i < n; ++i) {
        WAVEOUTCAPSW caps{};
        if (waveOutGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR) names.push_back(caps.szPname);
    }
    return names;
}

std::vector<std::wstring> ListDevices(int model) {
    switch (ResolveModel(model)) {
        case 1:
            return ListWaveDevices();
        case 2:
            return ListDirectSoundDevices();
        case 4:
            return ListSessionDevices();
        default:
            return {};
    }
}

std::unique_ptr<AudioDevice> CreateDevice(int model) {
    switch (ResolveModel(model)) {
        case 1:
            return CreateWaveDevice();
        case 2:
            return CreateDirectSoundDevice();
        case 4:
            return CreateSessionDevice();
        default:
            return nullptr;
    }
}

int ResolveModel(int model) {
    if (model == 1 || model == 2 || model == 4) return model;
    if (model != 0) return -1;
    for (int m : {4, 2, 1})
        if (!ListDevices(m).empty()) return m;
    return 4;
}

} // namespace hvmix
