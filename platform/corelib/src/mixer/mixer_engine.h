// The engine mixer: the nodes, the installed setup record, the output device and the thread that pulls the
// mix from the engine's render callback for every device period. Timeline playback (started and stopped by
// the transport) renders the engine's outputs; otherwise the device plays silence.
#pragma once
#include "device.h"
#include "mixer_node.h"

#include "hvcore/hvloop.h"
#include "hvcore/hvmixer.h"
#include "hvcore/hvmixsetup.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace hvmix {

// Holds a critical section for the scope.
struct Lock {
    explicit Lock(CRITICAL_SECTION* c) : cs(c) { EnterCriticalSection(cs); }
    ~Lock() { LeaveCriticalSection(cs); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    CRITICAL_SECTION* cs;
};

// What the mixer tells the transport about playback it ended by itself.
class PlaybackSink {
public:
    virtual ~PlaybackSink() = default;
    // On the mixer's thread: playback reached its end (result 0) or the device failed (its HRESULT).
    virtual void OnPlaybackEnded(HRESULT result, int64_t position) = 0;
};

// A timeline playback request.
struct PlayRequest {
    int64_t start = 0;       // nanotime
    int64_t end = INT64_MAX; // nanotime; INT64_MAX none
    double rate = 1.0;
    uint32_t mode = 0;
};

class EngineMixer final : public IHVMixer {
public:
    static HRESULT Create(int model, const std::wstring& device, int masterMode, int channels, int busCount,
                          EngineMixer** out);
    // The engine mixer behind an interface of this library's, or null for anything else (no reference added).
    static EngineMixer* From(IUnknown* object);
    int32_t GetMasterMode() const { return masterMode_; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IHVMixer
    HRESULT STDMETHODCALLTYPE QuerySubObject(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE IsSetupMissing() override;
    HRESULT STDMETHODCALLTYPE IsBusRenderSetupMissing() override;
    HRESULT STDMETHODCALLTYPE GetActivation() override;
    HRESULT STDMETHODCALLTYPE ArePositionsFromView() override;
    HRESULT STDMETHODCALLTYPE SetPlayOption(int32_t value) override;
    HRESULT STDMETHODCALLTYPE IsProcessingStopped() override;
    HRESULT STDMETHODCALLTYPE IsDeviceStopped() override;
    HRESULT STDMETHODCALLTYPE IsDeviceClosed() override;
    HRESULT STDMETHODCALLTYPE Poll() override;
    HRESULT STDMETHODCALLTYPE SetMasterMode(int32_t mode, int32_t channels) override;
    HRESULT STDMETHODCALLTYPE SelectDriver(int32_t model, const wchar_t* device, int32_t flag) override;
    HRESULT STDMETHODCALLTYPE SetBufferLength(int64_t length) override;
    HRESULT STDMETHODCALLTYPE GetOutputLatency(int64_t* latency, int32_t* buffers) override;
    HRESULT STDMETHODCALLTYPE IsInputMonitoringUnavailable() override;
    HRESULT STDMETHODCALLTYPE SetRmsMeterMode(int32_t mode) override;
    HRESULT STDMETHODCALLTYPE SetVuMeterType(int32_t type) override;
    HRESULT STDMETHODCALLTYPE SetFxBypass(int32_t on) override;
    HRESULT STDMETHODCALLTYPE IsFxActive() override;
    HRESULT STDMETHODCALLTYPE SetOption46(int32_t on) override;
    HRESULT STDMETHODCALLTYPE GetOption46() override;
    HRESULT STDMETHODCALLTYPE ResetDone(int32_t value) override;
    HRESULT STDMETHODCALLTYPE TestFormat(const WAVEFORMATEX* format, int32_t a, int32_t b) override;
    HRESULT STDMETHODCALLTYPE SetFormats(const WAVEFORMATEX* mix, const WAVEFORMATEX* project) override;
    HRESULT STDMETHODCALLTYPE GetEngineFormat(WAVEFORMATEX* format) override;
    HRESULT STDMETHODCALLTYPE SetEngineProperty(int32_t id, const void* value) override;
    HRESULT STDMETHODCALLTYPE CreateBus(int32_t port, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE CreateFxChain(int32_t port, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE CreateSoftSynth(int32_t port, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE CreateAuxInput(int32_t port, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE SetDefaultMidiTrack(IUnknown* track) override;
    HRESULT STDMETHODCALLTYPE RemoveNodesOfKind(int32_t kind) override;
    HRESULT STDMETHODCALLTYPE SetDriverOption76(int32_t value) override;
    HRESULT STDMETHODCALLTYPE SetMetronomeMuted(int32_t muted) override;
    HRESULT STDMETHODCALLTYPE SetPreviewLevel(double level) override;
    HRESULT STDMETHODCALLTYPE SetDriverOption81(int32_t value) override;
    HRESULT STDMETHODCALLTYPE SetSecondMidiTrack(IUnknown* track) override;
    HRESULT STDMETHODCALLTYPE SetCountInLength(int64_t length) override;
    HRESULT STDMETHODCALLTYPE SetMidiHelper(IUnknown* helper) override;
    HRESULT STDMETHODCALLTYPE Locate(int64_t position, int64_t flags, int32_t mode) override;
    HRESULT STDMETHODCALLTYPE StartDevice() override;
    HRESULT STDMETHODCALLTYPE StopDevice() override;
    HRESULT STDMETHODCALLTYPE GetPlayInfo(void** out, const void* query) override;
    HRESULT STDMETHODCALLTYPE GetPreviewPosition(int64_t* position) override;
    HRESULT STDMETHODCALLTYPE SetPlayRegion(const _tag_looppoint* region) override;
    HRESULT STDMETHODCALLTYPE GetPlayRegion(_tag_looppoint* region) override;
    HRESULT STDMETHODCALLTYPE OpenMixReadStream(const WAVEFORMATEX* format, int64_t start, int64_t length,
                                                void* pairCallback, IUnknown** stream) override;
    HRESULT STDMETHODCALLTYPE GetNode(int32_t kind, int32_t number, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE GetPortCount(int32_t kind, int32_t* count) override;
    HRESULT STDMETHODCALLTYPE EnumNodes(IEnumUnknown** nodes) override;
    HRESULT STDMETHODCALLTYPE EnumMidiNodes(IEnumUnknown** nodes) override;
    HRESULT STDMETHODCALLTYPE EnumMidiPorts(IEnumUnknown** ports) override;
    HRESULT STDMETHODCALLTYPE SetOwnerWindow(HWND window) override;
    HRESULT STDMETHODCALLTYPE SetUIThreadId(DWORD thread) override;
    HRESULT STDMETHODCALLTYPE GetOwnerWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE EnableProcessing(int32_t on) override;
    HRESULT STDMETHODCALLTYPE InstallSetup(IMixerHostSink* host, const HVMIXERSETUP* setup) override;
    HRESULT STDMETHODCALLTYPE RemoveSetup() override;
    HRESULT STDMETHODCALLTYPE Deactivate() override;
    HRESULT STDMETHODCALLTYPE Activate() override;
    HRESULT STDMETHODCALLTYPE OpenDevice() override;
    HRESULT STDMETHODCALLTYPE CloseDevice() override;
    HRESULT STDMETHODCALLTYPE StartProcessing() override;
    HRESULT STDMETHODCALLTYPE ResetPlayContext() override;

    // Timeline playback, for the transport (UI thread).
    void SetPlaybackSink(PlaybackSink* sink);
    // Opens and starts the device when it is not running; its failure when it cannot.
    HRESULT EnsureRunning();
    HRESULT BeginPlayback(const PlayRequest& request);
    // Ends playback; the audible position it stopped at.
    int64_t EndPlayback();
    HRESULT RelocatePlayback(int64_t start, int64_t end);
    HRESULT SetPlaybackEnd(int64_t end);
    HRESULT SetPlaybackRate(double rate);
    double GetPlaybackRate();
    bool IsPlaying();
    // The audible play position (nanotime) while playing.
    int64_t GetPlaybackPosition();
    int32_t GetSampleRate();
    std::wstring GetDeviceName();

    // Offline rendering of the mix (the read stream of OpenMixReadStream).
    HRESULT BeginOffline(int64_t startSample);
    // Renders frames of the engine format at the next position; false when no setup is installed.
    bool RenderOffline(float* out, int frames);
    void EndOffline();

    // For nodes: the nodes that send to a node.
    std::vector<MixerNode*> SnapshotNodes();

private:
    EngineMixer(int model, const std::wstring& device, int masterMode, int channels, int busCount);
    ~EngineMixer();
    HRESULT Init();
    HRESULT AddNode(int32_t kind, int32_t number, MixerNode** out);
    int32_t CountNodes(int32_t kind);
    MixerNode* FindNode(int32_t kind, int32_t number);

    int64_t TimeToSamples(int64_t time) const;
    int64_t SamplesToTime(int64_t samples) const;
    void FillContext(HVMIXERCALLCONTEXT* c, int64_t position);
    int64_t EngineMessage(int32_t message, int64_t position, int32_t index = 0, void* buffer = nullptr,
                        int32_t count = 0);
    void SendBuffering();
    // Renders one block of the outputs into out (interleaved stereo); false when nothing was produced.
    bool RenderOutputs(int64_t position, float* out, int frames);
    void ApplyMasterGain(float* out, int frames);
    void RefreshRegionSamples();

    static DWORD WINAPI ThreadProc(void* self);
    void Run();
    void RenderDevicePeriod(float* out, int frames, bool* ended, HRESULT* endResult, int64_t* endPosition);
    void OnDeviceFailed(HRESULT hr);
    HRESULT StartThread();
    void StopThread();

    volatile LONG refs_ = 1;
    // Guards the setup record, the play state and every call of the engine's render callback.
    CRITICAL_SECTION render_;
    // Guards the node list.
    CRITICAL_SECTION nodes_;

    int model_;
    std::wstring deviceName_;
    int masterMode_, channels_, busCount_;
    WAVEFORMATEX format_{};
    HWND owner_ = nullptr;
    DWORD uiThread_ = 0;

    bool setupInstalled_ = false;
    HVMIXERSETUP setup_{};
    IMixerHostSink* host_ = nullptr;

    bool active_ = true;
    bool processingEnabled_ = true;
    bool processingStarted_ = false;
    int32_t option46_ = 0;
    int32_t fxBypass_ = 0;
    int32_t metronomeMuted_ = 0;
    int64_t bufferTime_ = 1000000;
    double previewLevel_ = 1.0;

    std::unique_ptr<AudioDevice> device_;
    bool deviceOpen_ = false;
    std::atomic<bool> deviceRunning_{false};
    HANDLE thread_ = nullptr;
    std::atomic<bool> quit_{false};
    HRESULT deviceError_ = S_OK;

    PlaybackSink* sink_ = nullptr;
    bool playing_ = false;
    bool offline_ = false;
    PlayRequest play_;
    int64_t startSample_ = 0; // where the current playback started
    int64_t linear_ = 0;      // frames rendered since then
    int64_t position_ = 0;    // timeline sample of the next frame to render
    int64_t endSample_ = INT64_MAX;
    int64_t latencyFrames_ = 0;
    _tag_looppoint region_{};

    std::vector<MixerNode*> nodes_list_;
    std::vector<float> busScratch_;
    std::vector<MixerNode*> busCache_;
};

} // namespace hvmix
