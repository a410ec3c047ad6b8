// An output device of a driver model: it takes interleaved 32-bit float frames at the engine's rate and paces
// the mixer's thread. Only the mixer's thread calls Wait and Write; Open, Start, Stop and Close are made with
// that thread stopped.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace hvmix {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Opens a device by name (empty: the model's default) for channels and rate; bufferTime is the wanted
    // buffering in nanotime.
    virtual HRESULT Open(const std::wstring& name, int channels, int rate, int64_t bufferTime) = 0;
    virtual void Close() = 0;
    virtual HRESULT Start() = 0;
    virtual void Stop() = 0;
    // Waits up to timeout for room; sets the frames the device takes now (0 after a time-out). A failure
    // means the device is gone.
    virtual HRESULT Wait(DWORD timeout, int* frames) = 0;
    virtual HRESULT Write(const float* frames, int count) = 0;
    // What the device buffers between a written frame and the speaker, in nanotime and in device periods.
    virtual int64_t GetLatency() = 0;
    virtual int GetPeriodCount() = 0;
    // The name of the device that Open opened.
    virtual std::wstring GetName() = 0;
};

// Every device plays interleaved 32-bit float frames; stereo as front left and right.
WAVEFORMATEXTENSIBLE FloatDeviceFormat(int channels, int rate);

// The devices of a model (names, default first when it has one) and a device object of the model.
std::vector<std::wstring> ListDevices(int model);
std::unique_ptr<AudioDevice> CreateDevice(int model);
// The model that the default (0) stands for here: the first whose device list is not empty.
int ResolveModel(int model);

std::unique_ptr<AudioDevice> CreateSessionDevice();
std::unique_ptr<AudioDevice> CreateDirectSoundDevice();
std::unique_ptr<AudioDevice> CreateWaveDevice();
std::vector<std::wstring> ListSessionDevices();
std::vector<std::wstring> ListDirectSoundDevices();
std::vector<std::wstring> ListWaveDevices();

} // namespace hvmix
