// The engine mixer's device, its thread, timeline playback and offline rendering.
#include "mixer_engine.h"

#include "hvcore/hvaudio.h"

#include <algorithm>
#include <cstring>

namespace hvmix {
namespace {

constexpr int kMaxBlock = 2048; // the most frames the engine is asked for at once
constexpr DWORD kWaitMs = 200;  // the device thread's longest wait before it looks at its quit flag again

// The multimedia class scheduler, where the system has it, keeps the device thread on time under load.
HANDLE JoinProAudio() {
    HMODULE avrt = LoadLibraryW(L"avrt.dll");
    if (!avrt) return nullptr;
    using Fn = HANDLE(WINAPI*)(LPCWSTR, LPDWORD);
    auto set = reinterpret_cast<Fn>(GetProcAddress(avrt, "AvSetMmThreadCharacteristicsW"));
    DWORD index = 0;
    return set ? set(L"Pro Audio", &index) : nullptr;
}

} // namespace

HRESULT EngineMixer::OpenDevice() {
    if (deviceOpen_) return S_OK;
    std::unique_ptr<AudioDevice> device = CreateDevice(model_);
    if (!device) return E_INVALIDARG;
    HRESULT hr = device->Open(deviceName_, 2, static_cast<int>(format_.nSamplesPerSec), bufferTime_);
    if (FAILED(hr)) return hr;
    device_ = std::move(device);
    deviceOpen_ = true;
    deviceError_ = S_OK;
    latencyFrames_ = device_->GetLatency() * format_.nSamplesPerSec / 10000000;
    return S_OK;
}

HRESULT EngineMixer::CloseDevice() {
    StopDevice();
    if (device_) device_->Close();
    device_.reset();
    deviceOpen_ = false;
    return S_OK;
}

HRESULT EngineMixer::StartDevice() {
    if (deviceRunning_) return S_OK;
    if (!deviceOpen_ || !device_) return E_UNEXPECTED;
    HRESULT hr = device_->Start();
    if (FAILED(hr)) return hr;
    hr = StartThread();
    if (FAILED(hr)) {
        device_->Stop();
        return hr;
    }
    deviceRunning_ = true;
    SendBuffering();
    return S_OK;
}

HRESULT EngineMixer::StopDevice() {
    StopThread();
    if (device_ && deviceOpen_) device_->Stop();
    deviceRunning_ = false;
    return S_OK;
}

HRESULT EngineMixer::EnsureRunning() {
    if (!active_) return E_UNEXPECTED;
    // A device that failed is opened again from scratch.
    if (deviceError_ != S_OK) CloseDevice();
    HRESULT hr = OpenDevice();
    if (SUCCEEDED(hr)) hr = StartDevice();
    return hr;
}

HRESULT EngineMixer::StartThread() {
    if (thread_) return S_OK;
    quit_ = false;
    thread_ = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
    if (!thread_) return HRESULT_FROM_WIN32(GetLastError());
    SetThreadPriority(thread_, THREAD_PRIORITY_TIME_CRITICAL);
    return S_OK;
}

void EngineMixer::StopThread() {
    if (!thread_) return;
    quit_ = true;
    if (GetCurrentThreadId() != GetThreadId(thread_)) WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
}

DWORD WINAPI EngineMixer::ThreadProc(void* self) {
    HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    JoinProAudio();
    static_cast<EngineMixer*>(self)->Run();
    if (SUCCEEDED(init)) CoUninitialize();
    return 0;
}

void EngineMixer::Run() {
    std::vector<float> buffer;
    while (!quit_) {
        int frames = 0;
        HRESULT hr = device_->Wait(kWaitMs, &frames);
        if (FAILED(hr)) {
            OnDeviceFailed(hr);
            return;
        }
        if (frames <= 0) continue;
        try {
            if (buffer.size() < static_cast<size_t>(frames) * 2) buffer.resize(static_cast<size_t>(frames) * 2);
        } catch (...) {
            OnDeviceFailed(E_OUTOFMEMORY);
            return;
        }
        bool ended = false;
        HRESULT endResult = S_OK;
        int64_t endPosition = 0;
        RenderDevicePeriod(buffer.data(), frames, &ended, &endResult, &endPosition);
        hr = device_->Write(buffer.data(), frames);
        if (FAILED(hr)) {
            OnDeviceFailed(hr);
            return;
        }
        if (ended && sink_) sink_->OnPlaybackEnded(endResult, endPosition);
    }
}

void EngineMixer::OnDeviceFailed(HRESULT hr) {
    deviceError_ = hr;
    deviceRunning_ = false;
    bool wasPlaying = false;
    int64_t position = 0;
    {
        Lock g(&render_);
        if (playing_) {
            position = SamplesToTime(position_);
            EngineMessage(HVMIXMSG_STOP, position_);
            playing_ = false;
            wasPlaying = true;
        }
    }
    // The transport learns of it only when it was playing; otherwise the next start opens the device again.
    if (wasPlaying && sink_) sink_->OnPlaybackEnded(hr, position);
}

void EngineMixer::RenderDevicePeriod(float* out, int frames, bool* ended, HRESULT* endResult, int64_t* endPosition) {
    std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
    Lock g(&render_);
    if (!playing_ || offline_ || !setupInstalled_ || !processingEnabled_) return;
    EngineMessage(HVMIXMSG_POSITION, position_);
    const bool loops = HVMixer_LoopApplies(&region_, startSample_) != FALSE;
    int done = 0;
    while (done < frames && playing_) {
        int64_t span = std::min(frames - done, kMaxBlock);
        span = HVMixer_BoundbyLoop(&region_, startSample_, position_, span, 0);
        if (!loops && endSample_ != INT64_MAX) span = std::min(span, endSample_ - position_);
        if (span <= 0) {
            *ended = true;
            break;
        }
        RenderOutputs(position_, out + static_cast<size_t>(done) * 2, static_cast<int>(span));
        done += static_cast<int>(span);
        linear_ += span;
        position_ += span;
        HVMixer_AdjustforLoop(&region_, startSample_, &position_, 0);
        if (!loops && position_ >= endSample_) *ended = true;
        if (*ended) break;
    }
    if (*ended) {
        EngineMessage(HVMIXMSG_STOP, position_);
        playing_ = false;
        *endResult = S_OK;
        *endPosition = SamplesToTime(position_);
    }
}

bool EngineMixer::RenderOutputs(int64_t position, float* out, int frames) {
    const int64_t main = EngineMessage(HVMIXMSG_BUSBLOCK, position, 0, out, frames);
    bool any = main > 0;
    if (!any) std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
    // Busses play into the master at their own levels. The list is reused so that blocks allocate nothing.
    busCache_.clear();
    {
        EnterCriticalSection(&nodes_);
        for (MixerNode* n : nodes_list_)
            if (n->Kind() == kNodeBus) {
                n->AddRef();
                busCache_.push_back(n);
            }
        LeaveCriticalSection(&nodes_);
    }
    if (!busCache_.empty() && busScratch_.size() < static_cast<size_t>(frames) * 2)
        busScratch_.resize(static_cast<size_t>(frames) * 2);
    for (MixerNode* bus : busCache_) {
        const int64_t r = EngineMessage(HVMIXMSG_BUSBLOCK, position, bus->Number(), busScratch_.data(), frames);
        if (r > 0) {
            float gains[2];
            bus->GetRenderGains(gains);
            LowLevel_1To1_StaticGain_Float(out, busScratch_.data(), frames, gains, 1);
            any = true;
        }
        bus->Release();
    }
    busCache_.clear();
    if (any) ApplyMasterGain(out, frames);
    return any;
}

void EngineMixer::ApplyMasterGain(float* out, int frames) {
    MixerNode* master = FindNode(kNodeMaster, 0);
    if (!master) return;
    float gains[2];
    master->GetRenderGains(gains);
    if (gains[0] != 1.0f || gains[1] != 1.0f) LowLevel_1To1_StaticGain_Float(out, out, frames, gains, 0);
}

void EngineMixer::SetPlaybackSink(PlaybackSink* sink) {
    Lock g(&render_);
    sink_ = sink;
}

HRESULT EngineMixer::BeginPlayback(const PlayRequest& request) {
    HRESULT hr = EnsureRunning();
    if (FAILED(hr)) return hr;
    Lock g(&render_);
    if (!setupInstalled_) return E_UNEXPECTED;
    if (offline_) return HRESULT_FROM_WIN32(ERROR_BUSY);
    if (playing_) EngineMessage(HVMIXMSG_STOP, position_);
    play_ = request;
    startSample_ = position_ = TimeToSamples(request.start < 0 ? 0 : request.start);
    linear_ = 0;
    endSample_ = request.end == INT64_MAX ? INT64_MAX : TimeToSamples(request.end);
    playing_ = true;
    EngineMessage(HVMIXMSG_START, position_);
    return S_OK;
}

int64_t EngineMixer::EndPlayback() {
    Lock g(&render_);
    if (!playing_) return SamplesToTime(position_);
    const int64_t heard = GetPlaybackPosition();
    EngineMessage(HVMIXMSG_STOP, position_);
    playing_ = false;
    return heard;
}

HRESULT EngineMixer::RelocatePlayback(int64_t start, int64_t end) {
    Lock g(&render_);
    if (!playing_) return S_FALSE;
    startSample_ = position_ = TimeToSamples(start < 0 ? 0 : start);
    linear_ = 0;
    play_.start = start;
    play_.end = end;
    endSample_ = end == INT64_MAX ? INT64_MAX : TimeToSamples(end);
    EngineMessage(HVMIXMSG_START, position_);
    return S_OK;
}

HRESULT EngineMixer::SetPlaybackEnd(int64_t end) {
    Lock g(&render_);
    play_.end = end;
    endSample_ = end == INT64_MAX ? INT64_MAX : TimeToSamples(end);
    return S_OK;
}

HRESULT EngineMixer::SetPlaybackRate(double rate) {
    if (!(rate > -1000.0 && rate < 1000.0)) return E_INVALIDARG;
    Lock g(&render_);
    play_.rate = rate;
    return S_OK;
}

double EngineMixer::GetPlaybackRate() {
    Lock g(&render_);
    return play_.rate;
}

bool EngineMixer::IsPlaying() {
    Lock g(&render_);
    return playing_;
}

int64_t EngineMixer::GetPlaybackPosition() {
    Lock g(&render_);
    if (!playing_) return SamplesToTime(position_);
    int64_t heard = linear_ - latencyFrames_;
    if (heard < 0) heard = 0;
    int64_t p = startSample_ + heard;
    HVMixer_AdjustforLoop(&region_, startSample_, &p, 0);
    if (endSample_ != INT64_MAX && p > endSample_) p = endSample_;
    return SamplesToTime(p);
}

HRESULT EngineMixer::BeginOffline(int64_t startSample) {
    Lock g(&render_);
    if (!setupInstalled_) return E_UNEXPECTED;
    if (playing_) return HRESULT_FROM_WIN32(ERROR_BUSY);
    if (offline_) EngineMessage(HVMIXMSG_ENDRENDER, position_);
    offline_ = true;
    startSample_ = position_ = startSample;
    linear_ = 0;
    play_ = PlayRequest{};
    EngineMessage(HVMIXMSG_BEGINRENDER, position_);
    return S_OK;
}

bool EngineMixer::RenderOffline(float* out, int frames) {
    Lock g(&render_);
    if (!offline_ || !setupInstalled_) {
        std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
        return false;
    }
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kMaxBlock);
        RenderOutputs(position_, out + static_cast<size_t>(done) * 2, n);
        done += n;
        position_ += n;
        linear_ += n;
    }
    return true;
}

void EngineMixer::EndOffline() {
    Lock g(&render_);
    if (!offline_) return;
    EngineMessage(HVMIXMSG_ENDRENDER, position_);
    offline_ = false;
}

} // namespace hvmix
