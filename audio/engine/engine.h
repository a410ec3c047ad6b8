// The audio engine object: the one engine the core library's mixer and transport are given at start-up, with
// its components (the stream worker pool, the track mixer, the preview critical section) and the per-track
// stream records. It reaches the application only through its host interface (enginehost.h).
#pragma once
#include "hvcore/hvlist.h"

#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

struct HVTRACK;
struct HVPROJECT;
struct HVMEDIASTREAM;
struct HVPeakBuffer;
struct tHVENVELOPE;
struct tHVENVELOPE_PT;
struct HVSTREAMPOOL;
struct HVTRACKMIXER;
class CHVAudioEngineHostInterface;

// One per audio track: created by engine operation 3 and freed by operation 4; the track keeps the pointer.
struct HVTRACKSTREAM {
    HVTRACK* owner;
    // The audible-output table of the output mix.
    int32_t generation;
    int32_t mixerType;
    int32_t sendCount;
    int32_t busCount;
    int32_t audibleCount;
    int32_t sendSilent[32];
    int32_t busSilent[27]; // index 0 is the main output
    int32_t groupSilent[3];
    volatile LONG mixChangeCount;
    volatile LONG busy;  // 1 while a renderer is inside the track's render-ahead
    HANDLE wakeEvent;    // auto-reset; set when a threaded pass over the track ends and someone waits
    volatile LONG wakeWaiters;
    int32_t synchronous; // the track's effects must run in the mixer's callback
    int32_t reprepare;   // the ring buffer must be created or positioned before the next render
    int32_t recordingPass;
    int32_t effectsPrepared;
    int32_t unpreparedBySuspend;
    HVPeakBuffer* peaks[3]; // the channel pairs 0x3, 0x30 and 0xC, in that order
};

// Holds a track busy for a scope: renderers inside it make a stream suspension wait. The track's idle event is
// signalled when the last renderer leaves while someone waits for it (HvTrack_WaitIdle): kernel calls cost
// tens of microseconds each under some systems, and a render pass enters hundreds of tracks per buffer.
class HVTrackIdleEventWrapper {
public:
    explicit HVTrackIdleEventWrapper(HVTRACK* track);
    virtual ~HVTrackIdleEventWrapper();
    HVTrackIdleEventWrapper(const HVTrackIdleEventWrapper&) = delete;
    HVTrackIdleEventWrapper& operator=(const HVTrackIdleEventWrapper&) = delete;

private:
    HVTRACK* track_;
};
// Waits until no renderer is inside the track (pumping COM calls to this thread).
void HvTrack_WaitIdle(HVTRACK* track);

// The engine's interface as the core library sees it.
class CHVAudioEngineInterface {
public:
    virtual void DeletingDestructor(int free) = 0; // 0
    virtual ULONG AddRef() = 0;                     // 1
    virtual ULONG Release() = 0;                    // 2
    virtual HRESULT CreateTrackStream(HVTRACK* track, HVTRACKSTREAM** out) = 0;  // 3
    virtual HRESULT DestroyTrackStream(HVTRACKSTREAM** record) = 0;               // 4
    virtual HRESULT RefreshThreadSetting(int a, int b, int c) = 0;               // 5
    virtual HRESULT SetRenderMode(int mode) = 0;                                  // 6
    virtual HRESULT SetCurrentProject(HVPROJECT* project, const WAVEFORMATEX* format) = 0; // 7
    virtual HRESULT GetTrackPeakLevels(HVTRACKSTREAM* record, int32_t pairMask, int64_t time, float* levels,
                                       int32_t* clips) = 0; // 8
    virtual HRESULT GetTrackLevels(HVTRACKSTREAM* record, int32_t pairMask, int64_t time, float* levels) = 0; // 9
    virtual void NoteTrackMixChange(HVTRACKSTREAM* record) = 0; // 10
    virtual HRESULT FlushReadRequests() = 0;                    // 11
    virtual int32_t GetTrackRecordingPass(HVTRACK* track) = 0;  // 12
};

// The application's audio engine. Slots 13 to 35 are the settings, forwarded to the host.
class CHVAudio5Engine final : public CHVAudioEngineInterface {
public:
    void DeletingDestructor(int free) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateTrackStream(HVTRACK* track, HVTRACKSTREAM** out) override;
    HRESULT DestroyTrackStream(HVTRACKSTREAM** record) override;
    HRESULT RefreshThreadSetting(int a, int b, int c) override;
    HRESULT SetRenderMode(int mode) override;
    HRESULT SetCurrentProject(HVPROJECT* project, const WAVEFORMATEX* format) override;
    HRESULT GetTrackPeakLevels(HVTRACKSTREAM* record, int32_t pairMask, int64_t time, float* levels,
                               int32_t* clips) override;
    HRESULT GetTrackLevels(HVTRACKSTREAM* record, int32_t pairMask, int64_t time, float* levels) override;
    void NoteTrackMixChange(HVTRACKSTREAM* record) override;
    HRESULT FlushReadRequests() override;
    int32_t GetTrackRecordingPass(HVTRACK* track) override;
    // Settings (slots 13-35): each returns the host's value of slot N - 1.
    virtual int32_t GetMaxTrackBufferSize();     // 13
    virtual int32_t GetTrackBufferInitialSize(); // 14
    virtual int32_t GetTrackRenderBuffer();      // 15
    virtual int32_t GetTrackRenderChunkSize();   // 16
    virtual int32_t GetTrackRenderPrebuffer();   // 17
    virtual int32_t GetTrackRenderThreadDelta(); // 18
    virtual int32_t GetRecordInputMonitoring();  // 19
    virtual int32_t GetSetting10649();           // 20
    virtual int32_t GetResetFpuParanoia();       // 21
    virtual int32_t GetTrackBasedMonitoring();   // 22
    virtual int32_t GetTrackRenderThreadEnable(); // 23
    virtual int64_t GetTrackRenderLatency();     // 24
    virtual int32_t GetBoostThreadPriority();    // 25
    virtual int32_t GetThreadAffinity();         // 26
    virtual int32_t GetThreadedReadScheduling(); // 27
    virtual int32_t GetDimMixerOutput();         // 28
    virtual int32_t GetPrerollDelay();           // 29
    virtual int32_t GetPrerollStrobe();          // 30
    virtual int32_t GetDimAttenuation();         // 31
    virtual int32_t GetPreFaderSendsListenToMute(); // 32
    virtual int32_t GetSetting10921();           // 33
    virtual int32_t GetRmsMeterMode();           // 34
    virtual int32_t GetVuMeterType();            // 35

    // Fields, in order.
    HVTRACKMIXER* trackMixer;
    HVSTREAMPOOL* pool;
    void* reader;
    void* metronome;
    void* recordInstance;
    void* prerollQueue;
    int64_t outputLatency; // nanotime, as the core mixer reports it
    int32_t outputBuffers; // device buffers that latency spans (may be 0)
    volatile LONG refs;
    CHVAudioEngineHostInterface* host;
};

// Creation and teardown.
HRESULT HvAudioEngine_Create(CHVAudioEngineHostInterface* host, CHVAudio5Engine** out);
HRESULT HvAudioEngine_Init(CHVAudio5Engine* engine, CHVAudioEngineHostInterface* host);
HRESULT HvAudioEngine_CreateComponents(CHVAudio5Engine* engine);
void HvAudioEngine_DestroyComponents();

// The process-wide slots the render callbacks reach the engine by.
CHVAudio5Engine* HvAudioEngine_Get();
HVSTREAMPOOL* HvAudioEngine_GetPool();
HVTRACKMIXER* HvAudioEngine_GetTrackMixer();
int64_t HvAudioEngine_GetOutputLatency();
int32_t HvAudioEngine_GetOutputBuffers();
// The media-preview reader's critical section (created with the engine).
CRITICAL_SECTION* HvAudioEngine_GetPreviewLock();

HRESULT HvAudioEngine_SetRenderMode(int mode);
HRESULT HvAudioEngine_RestartReader();
// Called by the media code with one stream (null: every stream) before it replaces what the engine reads.
HRESULT HvAudioEngine_ReleaseStream(HVMEDIASTREAM* stream);
void HvAudioEngine_SetOutputLatency(int64_t latency, int32_t buffers);
void HvAudioEngine_ReportError(HRESULT code);
void HvAudioEngine_ClearError();
// The track at an index of a track list, or null when out of range or when its stream is suspended.
HVTRACK* HvAudioEngine_GetStreamTrack(const tHVLIST* tracks, int index);

// The constant run of an envelope from a position: 3 when the point there holds exactly 0.0, else 1; run is
// the frames up to the first later point of another value (at most count).
int HvEnvelope_GetConstantRun(tHVENVELOPE* envelope, const WAVEFORMATEX* format, int64_t position, int32_t count,
                              double ratio, int32_t* run, int32_t* a, int32_t* b);

// The frame of an envelope point's time at a rate, with the event's time scale: trunc(round(time x 1e-7 x rate)
// x scale).
int64_t HvEnvelope_PointFrame(int64_t time, uint32_t rate, double scale);

// Exported: the index of the envelope point that governs a frame position.
extern "C" __declspec(dllexport) uint32_t FindEnvelopePoint(const tHVENVELOPE_PT* points, uint32_t count,
                                                             int32_t rate, int64_t position, double scale);
