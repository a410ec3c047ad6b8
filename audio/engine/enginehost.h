// The engine host: the application side of the audio engine. It answers the engine's questions (a track's
// stream record, the tuning settings of the preferences) and carries errors raised on engine threads to the
// UI thread through frame message 1937.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HVTRACK;
struct HVTRACKSTREAM;
class CHVAudio5Engine;

// The frame message that hands an engine error back to the UI thread.
#define HVFRAMEMSG_ENGINEERROR 1937

class CHVAudioEngineHostInterface {
public:
    virtual void DeletingDestructor(int free) = 0;               // 0
    virtual ULONG AddRef() = 0;                                   // 1
    virtual ULONG Release() = 0;                                  // 2
    virtual HVTRACKSTREAM* GetTrackStream(HVTRACK* track) = 0;    // 3
    virtual int32_t GetHostValue() = 0;                           // 4
    virtual void* GetHostPointer() = 0;                           // 5
    virtual int32_t IsErrorPending() = 0;                         // 6
    virtual HRESULT GetPendingError() = 0;                        // 7
    virtual void ReportError(HRESULT code) = 0;                   // 8
    virtual HRESULT ClearError() = 0;                             // 9
    virtual LRESULT OnErrorMessage() = 0;                         // 10
    virtual int32_t Reserved11() = 0;                             // 11
    virtual int32_t GetMaxTrackBufferSize() = 0;                  // 12
    virtual int32_t GetTrackBufferInitialSize() = 0;              // 13
    virtual int32_t GetTrackRenderBuffer() = 0;                   // 14
    virtual int32_t GetTrackRenderChunkSize() = 0;                // 15
    virtual int32_t GetTrackRenderPrebuffer() = 0;                // 16
    virtual int32_t GetTrackRenderThreadDelta() = 0;              // 17
    virtual int32_t GetRecordInputMonitoring() = 0;               // 18
    virtual int32_t GetSetting10649() = 0;                        // 19
    virtual int32_t GetResetFpuParanoia() = 0;                    // 20
    virtual int32_t GetTrackBasedMonitoring() = 0;                // 21
    virtual int32_t GetTrackRenderThreadEnable() = 0;             // 22
    virtual int64_t GetTrackRenderLatency() = 0;                  // 23
    virtual int32_t GetBoostThreadPriority() = 0;                 // 24
    virtual int32_t GetThreadAffinity() = 0;                      // 25
    virtual int32_t GetThreadedReadScheduling() = 0;              // 26
    virtual int32_t GetDimMixerOutput() = 0;                      // 27
    virtual int32_t GetPrerollDelay() = 0;                        // 28
    virtual int32_t GetPrerollStrobe() = 0;                       // 29
    virtual int32_t GetDimAttenuation() = 0;                      // 30
    virtual int32_t GetPreFaderSendsListenToMute() = 0;           // 31
    virtual int32_t GetSetting10921() = 0;                        // 32
    virtual int32_t GetRmsMeterMode() = 0;                        // 33
    virtual int32_t GetVuMeterType() = 0;                         // 34
};

class CHVCraleInterface final : public CHVAudioEngineHostInterface {
public:
    void DeletingDestructor(int free) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HVTRACKSTREAM* GetTrackStream(HVTRACK* track) override;
    int32_t GetHostValue() override;
    void* GetHostPointer() override;
    int32_t IsErrorPending() override;
    HRESULT GetPendingError() override;
    void ReportError(HRESULT code) override;
    HRESULT ClearError() override;
    LRESULT OnErrorMessage() override;
    int32_t Reserved11() override;
    int32_t GetMaxTrackBufferSize() override;
    int32_t GetTrackBufferInitialSize() override;
    int32_t GetTrackRenderBuffer() override;
    int32_t GetTrackRenderChunkSize() override;
    int32_t GetTrackRenderPrebuffer() override;
    int32_t GetTrackRenderThreadDelta() override;
    int32_t GetRecordInputMonitoring() override;
    int32_t GetSetting10649() override;
    int32_t GetResetFpuParanoia() override;
    int32_t GetTrackBasedMonitoring() override;
    int32_t GetTrackRenderThreadEnable() override;
    int64_t GetTrackRenderLatency() override;
    int32_t GetBoostThreadPriority() override;
    int32_t GetThreadAffinity() override;
    int32_t GetThreadedReadScheduling() override;
    int32_t GetDimMixerOutput() override;
    int32_t GetPrerollDelay() override;
    int32_t GetPrerollStrobe() override;
    int32_t GetDimAttenuation() override;
    int32_t GetPreFaderSendsListenToMute() override;
    int32_t GetSetting10921() override;
    int32_t GetRmsMeterMode() override;
    int32_t GetVuMeterType() override;

    // Fields, in order.
    volatile LONG refs;
    volatile LONG errorPending;
    volatile LONG pendingError;
    int32_t hostValue;
    void* hostPointer;
};

// The start-up and shut-down steps of the engine host and the audio engine.
HRESULT HvEngineHost_Create();
void HvEngineHost_Destroy();
CHVCraleInterface* HvEngineHost_Get();
CHVAudio5Engine* HvEngineHost_GetEngine();
// The frame's handler of message 1937: host slot 10 on the process-wide host, 0 without one.
LRESULT HvEngineHost_OnErrorMessage();
