// The host mixer: the program's one owner of the engine mixer. It opens the driver chosen in the preferences,
// configures the engine mixer, installs the engine's callbacks, starts and stops the device, and is the
// engine mixer's host sink. Every other part reaches the engine mixer through the HvHostMixer_ functions.
#pragma once
#include "hvcore/hvlist.h"
#include "hvcore/hvmixer.h"
#include "hvcore/hvmixsetup.h"

#include <windows.h>

#include <stdint.h>

struct IHVTransport;
struct IHVDriverManager;
struct HVPROJECT;
struct CHvTrackView;

// The engine host context: the argument word of every callback of the mixer setup record.
struct HVENGINECONTEXT {
    HVPROJECT* project; // the project being played
    void* previewStream;
    void* previewTake;
    void* midiEngine;
    int64_t startPosition;
    int16_t previewChannels[2];
    uint32_t previewFlags;
    int32_t previewKind;
    void* previewStreamOwner;
    int32_t loop;
};
HVENGINECONTEXT* HvEngineHost_GetContext();

// Host mixer flags.
enum : uint32_t {
    HVHOSTMIXER_F_BUSRENDER = 0x2,
    HVHOSTMIXER_F_MIDITYPE5UNAVAILABLE = 0x8,
    HVHOSTMIXER_F_MODEL13 = 0x10,
};

class CHostMixer final : public IMixerHostSink {
public:
    CHostMixer();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE OnMessage(const HVMIXERMESSAGE* message) override;
    HRESULT STDMETHODCALLTYPE SetProperty(REFGUID id, int64_t value, int32_t size, void* data) override;
    HRESULT STDMETHODCALLTYPE GetProperty(REFGUID id, int64_t ignored, int32_t size, void* data) override;

    HRESULT Init();
    HRESULT OpenDriver();
    HRESULT InstallMixerSetup();
    HRESULT SetOption46(int on);
    HRESULT Stop(int final);
    HRESULT Term();
    HRESULT SelectDriver(int32_t model, const wchar_t* name, int32_t flag);
    HRESULT StartProcessing();
    HRESULT OpenDevice();
    HRESULT StartDevice();
    HRESULT StopDevice();
    HRESULT CloseDevice();
    bool IsActive();
    HRESULT GetMixFormat(int32_t* rate, int32_t* bits);
    HRESULT QueryPlayRegion(struct _tag_looppoint* region);
    HRESULT ApplyEnginePrefs();
    HRESULT ValidateDriverChoice();
    HRESULT FindDriverModel13();
    HRESULT ProbeMidiDrivers();
    void ConnectExtVidDriver();
    // Fills a normal mixer setup record (the callbacks of the engine).
    void FillSetup(HVMIXERSETUP* setup);
    // Real-time render (a part of its own that this host does not have): nothing to start or stop.
    void StartRealTimeRender() {}
    void StopRealTimeRender(int) {}

    // Fields, in order.
    volatile LONG refs;
    IHVMixer* mixer;
    IHVDriverManager* drivers;
    IHVTransport* transport;
    IUnknown* midiEngine;
    int32_t processingEnabled;
    int32_t processingNesting;
    int32_t suspendNesting;
    uint32_t flags;
    wchar_t model13Name[260];
    tHVLIST* midiNodes;
    int32_t midiNodeCount;
    tHVLIST* midiPorts;
    int32_t midiPortCount;
    int32_t driverModel;
    wchar_t deviceName[260];
    int32_t midiDriverType;
};

CHostMixer* HvHostMixer_Get();
void HvHostMixer_SetGlobal(CHostMixer* mixer);

// Global operations; each tolerates a missing host mixer or engine mixer.
void HvHostMixer_EnableProcessing(int on);
HRESULT HvHostMixer_SetDeviceActive(int on);
bool HvHostMixer_IsDeviceActive();
bool HvHostMixer_IsDeviceOpen();
bool HvHostMixer_IsRunning();
HRESULT HvHostMixer_OpenDevice();
HRESULT HvHostMixer_StartDevice();
HRESULT HvHostMixer_StopDevice();
HRESULT HvHostMixer_CloseDevice();
HRESULT HvHostMixer_Locate(int64_t a, int64_t b);
HRESULT HvHostMixer_Halt();
HRESULT HvHostMixer_StartProcessing();
HRESULT HvHostMixer_ResetContext();
void* HvHostMixer_GetPlayInfo(const void* query);
HRESULT HvHostMixer_SetFxBypass(int on);
HRESULT HvHostMixer_ToggleFxBypass();
HRESULT HvHostMixer_SelectDriver(int32_t model, const wchar_t* name, int32_t flag);
HRESULT HvHostMixer_OnStartupComplete();
HRESULT HvHostMixer_Restart();
HRESULT HvHostMixer_CheckSetup();
bool HvHostMixer_Poll();
// Clears the mixer's loop functions when flag is 0 (the program never installs its own).
void HvHostMixer_ClearLoopFunctions(int flag);

// Engine configuration (13.103).
HRESULT HvHostMixer_ApplyPrefsToMixer(IHVMixer* mixer);
int CALLBACK HvHostMixer_PrefCallback(IHVMixer* mixer, void* context, int32_t id, void* out);
HRESULT HvHostMixer_SetMeterModes(int32_t rmsMode, uint32_t meterType);
HRESULT HvHostMixer_SetPreviewLevel(double level);
// Engine property 7: the circular buffer length from property 6 and the multiplier (stored back).
int64_t HvHostMixer_ComputeProperty7();
