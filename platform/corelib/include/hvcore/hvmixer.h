// The core library's mixer node and engine mixer interfaces. A mixer node is the master, a bus, an assignable
// FX chain, a soft synth, an aux input bus or the monitor node; the engine mixer finds and creates them. The
// slot order is the binary contract; slots this program does not call are reserved. Unless noted,
// operations answer S_OK, and predicates (the switch states) S_OK for on and S_FALSE for off.
#pragma once
#include "hvcore.h"

#include <objidl.h>

struct IMixerHostSink;
struct HVMIXERSETUP;
struct _tag_looppoint;

// {CBBB1D74-20B9-11D1-826D-08002BE5D609}
static const IID IID_IHVMixer = {
    0xCBBB1D74, 0x20B9, 0x11D1, {0x82, 0x6D, 0x08, 0x00, 0x2B, 0xE5, 0xD6, 0x09}};

#define HVMIXER_RESERVED(n)                                                                                  \
    virtual HRESULT STDMETHODCALLTYPE Reserved##n() {                                                        \
        return E_NOTIMPL;                                                                                    \
    }

struct IHVMixerNode : public IUnknown {
    HVMIXER_RESERVED(3)
    virtual HRESULT STDMETHODCALLTYPE GetSecondName(wchar_t* text, int room) { return E_NOTIMPL; }  // 4
    virtual HRESULT STDMETHODCALLTYPE SetSecondName(const wchar_t* text) { return E_NOTIMPL; }      // 5
    virtual HRESULT STDMETHODCALLTYPE GetDefaultName(wchar_t* text, int room) { return E_NOTIMPL; } // 6
    virtual HRESULT STDMETHODCALLTYPE SetDefaultName(const wchar_t* text) { return E_NOTIMPL; }     // 7
    HVMIXER_RESERVED(8)
    HVMIXER_RESERVED(9)
    virtual HRESULT STDMETHODCALLTYPE GetUserName(wchar_t* text, int room) { return E_NOTIMPL; } // 10
    virtual HRESULT STDMETHODCALLTYPE SetUserName(const wchar_t* text) { return E_NOTIMPL; }     // 11
    virtual HRESULT STDMETHODCALLTYPE GetName(wchar_t* text, int room) { return E_NOTIMPL; }     // 12
    HVMIXER_RESERVED(13)
    HVMIXER_RESERVED(14)
    virtual HRESULT STDMETHODCALLTYPE GetKind(int32_t* kind) { return E_NOTIMPL; } // 15
    HVMIXER_RESERVED(16)
    HVMIXER_RESERVED(17)
    virtual HRESULT STDMETHODCALLTYPE GetNodeNumber(int32_t* number) { return E_NOTIMPL; } // 18
    virtual HRESULT STDMETHODCALLTYPE SetOrderValue(int32_t value) { return E_NOTIMPL; }   // 19
    virtual HRESULT STDMETHODCALLTYPE GetOrderValue(int32_t* value) { return E_NOTIMPL; }  // 20
    HVMIXER_RESERVED(21)
    // The view context at an index (S_FALSE past the end); it saves itself through IPersistStream.
    virtual HRESULT STDMETHODCALLTYPE GetViewContext(int index, IPersistStream** context) {
        return E_NOTIMPL;
    } // 22
    // Restores a saved view context from the stream and attaches it.
    virtual HRESULT STDMETHODCALLTYPE AttachViewContext(IStream* saved) { return E_NOTIMPL; } // 23
    HVMIXER_RESERVED(24)
    HVMIXER_RESERVED(25)
    HVMIXER_RESERVED(26)
    HVMIXER_RESERVED(27)
    HVMIXER_RESERVED(28)
    HVMIXER_RESERVED(29)
    virtual HRESULT STDMETHODCALLTYPE SetSwitch3(BOOL on) { return E_NOTIMPL; } // 30
    virtual HRESULT STDMETHODCALLTYPE IsSwitch3Off() { return E_NOTIMPL; }      // 31
    HVMIXER_RESERVED(32)
    virtual HRESULT STDMETHODCALLTYPE SetSwitch2(BOOL on) { return E_NOTIMPL; }                 // 33
    virtual HRESULT STDMETHODCALLTYPE IsSwitch2Off() { return E_NOTIMPL; }                      // 34
    virtual HRESULT STDMETHODCALLTYPE SetGain(int32_t mask, double gain) { return E_NOTIMPL; }  // 35
    virtual HRESULT STDMETHODCALLTYPE GetGain(int32_t mask, double* gain) { return E_NOTIMPL; } // 36
    // Sends towards another node.
    virtual HRESULT STDMETHODCALLTYPE GetSendLevel(IHVMixerNode* to, float* level) { return E_NOTIMPL; } // 37
    virtual HRESULT STDMETHODCALLTYPE SetSendLevel(IHVMixerNode* to, float level) { return E_NOTIMPL; }  // 38
    virtual HRESULT STDMETHODCALLTYPE GetSendSetting(IHVMixerNode* to, int32_t* setting) {
        return E_NOTIMPL;
    } // 39
    virtual HRESULT STDMETHODCALLTYPE SetSendSetting(IHVMixerNode* to, int32_t setting) {
        return E_NOTIMPL;
    } // 40
    virtual HRESULT STDMETHODCALLTYPE SetSendValue(IHVMixerNode* to, float value, int32_t a, int32_t b) {
        return E_NOTIMPL;
    } // 41
    virtual HRESULT STDMETHODCALLTYPE GetSendValue(IHVMixerNode* to, float* value, int32_t* a, int32_t* b) {
        return E_NOTIMPL;
    }                                                                                        // 42
    virtual HRESULT STDMETHODCALLTYPE GetIncomingCount(int32_t* count) { return E_NOTIMPL; } // 43
    // The sending node of incoming send i: its kind and number (busses from 1).
    virtual HRESULT STDMETHODCALLTYPE GetIncoming(int32_t i, int32_t* kind, int32_t* number) {
        return E_NOTIMPL;
    }                                                                                        // 44
    virtual HRESULT STDMETHODCALLTYPE GetOutgoingCount(int32_t* count) { return E_NOTIMPL; } // 45
    virtual HRESULT STDMETHODCALLTYPE GetOutgoing(int32_t i, int32_t* kind, int32_t* number) {
        return E_NOTIMPL;
    } // 46
    HVMIXER_RESERVED(47)
    HVMIXER_RESERVED(48)
    HVMIXER_RESERVED(49)
    HVMIXER_RESERVED(50)
    HVMIXER_RESERVED(51)
    // which: 1 and 2 the level pair, 3 both (the master).
    virtual HRESULT STDMETHODCALLTYPE SetLevel(int32_t which, double level) { return E_NOTIMPL; }  // 52
    virtual HRESULT STDMETHODCALLTYPE GetLevel(int32_t which, double* level) { return E_NOTIMPL; } // 53
    virtual HRESULT STDMETHODCALLTYPE SetPanner(const float* floats5, const int32_t* ints2) {
        return E_NOTIMPL;
    }                                                                                                 // 54
    virtual HRESULT STDMETHODCALLTYPE GetPanner(float* floats5, int32_t* ints2) { return E_NOTIMPL; } // 55
    HVMIXER_RESERVED(56)
    virtual HRESULT STDMETHODCALLTYPE SetPannerMode(int32_t value) { return E_NOTIMPL; } // 57
    virtual HRESULT STDMETHODCALLTYPE SetSwitch1(BOOL on) { return E_NOTIMPL; }          // 58
    virtual HRESULT STDMETHODCALLTYPE IsSwitch1Off() { return E_NOTIMPL; }               // 59
    HVMIXER_RESERVED(60)
    HVMIXER_RESERVED(61)
    HVMIXER_RESERVED(62)
    HVMIXER_RESERVED(63)
    HVMIXER_RESERVED(64)
    HVMIXER_RESERVED(65)
    HVMIXER_RESERVED(66)
    HVMIXER_RESERVED(67)
    HVMIXER_RESERVED(68)
    HVMIXER_RESERVED(69)
    HVMIXER_RESERVED(70)
    HVMIXER_RESERVED(71)
    HVMIXER_RESERVED(72)
    HVMIXER_RESERVED(73)
    HVMIXER_RESERVED(74)
    HVMIXER_RESERVED(75)
    HVMIXER_RESERVED(76)
    HVMIXER_RESERVED(77)
    HVMIXER_RESERVED(78)
    // FX graphs 1 and 2 (the master's second chain); the graph saves itself through IPersistStream.
    virtual HRESULT STDMETHODCALLTYPE GetGraph(int32_t which, IUnknown** graph) { return E_NOTIMPL; } // 79
    virtual HRESULT STDMETHODCALLTYPE GetGraphMarker(int32_t which, int32_t* marker) {
        return E_NOTIMPL;
    } // 80
    HVMIXER_RESERVED(81)
    // A null graph clears it.
    virtual HRESULT STDMETHODCALLTYPE SetGraph(int32_t which, IUnknown* graph) { return E_NOTIMPL; } // 82
    HVMIXER_RESERVED(83)
    virtual HRESULT STDMETHODCALLTYPE SetChainPostVolume(int32_t value) { return E_NOTIMPL; } // 84
    virtual HRESULT STDMETHODCALLTYPE IsChainPostVolume() { return E_NOTIMPL; }               // 85
    HVMIXER_RESERVED(86)
    HVMIXER_RESERVED(87)
    HVMIXER_RESERVED(88)
    HVMIXER_RESERVED(89)
    HVMIXER_RESERVED(90)
    HVMIXER_RESERVED(91)
    HVMIXER_RESERVED(92)
    HVMIXER_RESERVED(93)
    HVMIXER_RESERVED(94)
    virtual HRESULT STDMETHODCALLTYPE SetOutputPort(int32_t portKind, int32_t port) {
        return E_NOTIMPL;
    }                                                                                    // 95
    virtual HRESULT STDMETHODCALLTYPE GetOutputPort(int32_t* port) { return E_NOTIMPL; } // 96
    HVMIXER_RESERVED(97)
    HVMIXER_RESERVED(98)
    virtual HRESULT STDMETHODCALLTYPE SetSecondPort(int32_t port, int32_t mode) { return E_NOTIMPL; } // 99
    virtual HRESULT STDMETHODCALLTYPE GetSecondPort(int32_t reserved, int32_t* port, int32_t* mode) {
        return E_NOTIMPL;
    } // 100
    HVMIXER_RESERVED(101)
    // A soft synth node's synth: IPersistStream for its state.
    virtual HRESULT STDMETHODCALLTYPE GetSoftSynth(IPersistStream** synth) { return E_NOTIMPL; } // 102
};

// The engine mixer: it renders the mix on its own threads through the callbacks of the mixer setup record,
// owns the nodes and runs the output device. Its operations are named by their place in the interface.
struct IHVMixer : public IUnknown {
    HVMIXER_RESERVED(3)
    // A sub-object of the mixer by interface id (tried before QueryInterface).
    virtual HRESULT STDMETHODCALLTYPE QuerySubObject(REFIID iid, void** out) { return E_NOTIMPL; } // 4
    HVMIXER_RESERVED(5)
    HVMIXER_RESERVED(6)
    // S_FALSE (1) when no mixer setup record is installed, S_OK when one is.
    virtual HRESULT STDMETHODCALLTYPE IsSetupMissing() { return E_NOTIMPL; } // 7
    // S_FALSE (1) when no bus-render setup is installed.
    virtual HRESULT STDMETHODCALLTYPE IsBusRenderSetupMissing() { return E_NOTIMPL; } // 8
    // 1 while the mixer is active, 0 while it is deactivated.
    virtual HRESULT STDMETHODCALLTYPE GetActivation() { return E_NOTIMPL; } // 9
    HVMIXER_RESERVED(10)
    // Nonzero when node renders take their positions from the timeline view.
    virtual HRESULT STDMETHODCALLTYPE ArePositionsFromView() { return E_NOTIMPL; } // 11
    HVMIXER_RESERVED(12)
    // Set before every timeline start (with 0).
    virtual HRESULT STDMETHODCALLTYPE SetPlayOption(int32_t value) { return E_NOTIMPL; } // 13
    HVMIXER_RESERVED(14)
    // S_OK (0) while processing runs, S_FALSE otherwise.
    virtual HRESULT STDMETHODCALLTYPE IsProcessingStopped() { return E_NOTIMPL; } // 15
    // S_OK (0) while the device streams, S_FALSE otherwise.
    virtual HRESULT STDMETHODCALLTYPE IsDeviceStopped() { return E_NOTIMPL; } // 16
    // S_OK (0) while the device is open, S_FALSE otherwise.
    virtual HRESULT STDMETHODCALLTYPE IsDeviceClosed() { return E_NOTIMPL; } // 17
    HVMIXER_RESERVED(18)
    // S_OK (0) while the mixer runs without a pending state change.
    virtual HRESULT STDMETHODCALLTYPE Poll() { return E_NOTIMPL; } // 19
    HVMIXER_RESERVED(20)
    HVMIXER_RESERVED(21)
    HVMIXER_RESERVED(22)
    HVMIXER_RESERVED(23)
    HVMIXER_RESERVED(24)
    // Master mode (1 stereo, 2 5.1) and its channel count.
    virtual HRESULT STDMETHODCALLTYPE SetMasterMode(int32_t mode, int32_t channels) { return E_NOTIMPL; } // 25
    HVMIXER_RESERVED(26)
    // Switches to a driver model and device (empty: the model's default).
    virtual HRESULT STDMETHODCALLTYPE SelectDriver(int32_t model, const wchar_t* device, int32_t flag) { return E_NOTIMPL; } // 27
    // The length of engine property 6 (nanotime).
    virtual HRESULT STDMETHODCALLTYPE SetBufferLength(int64_t length) { return E_NOTIMPL; } // 28
    // Output latency (nanotime) and the number of device buffers it spans.
    virtual HRESULT STDMETHODCALLTYPE GetOutputLatency(int64_t* latency, int32_t* buffers) { return E_NOTIMPL; } // 29
    // Nonzero when input monitoring cannot run.
    virtual HRESULT STDMETHODCALLTYPE IsInputMonitoringUnavailable() { return E_NOTIMPL; } // 30
    HVMIXER_RESERVED(31)
    HVMIXER_RESERVED(32)
    HVMIXER_RESERVED(33)
    HVMIXER_RESERVED(34)
    HVMIXER_RESERVED(35)
    virtual HRESULT STDMETHODCALLTYPE SetRmsMeterMode(int32_t mode) { return E_NOTIMPL; } // 36
    HVMIXER_RESERVED(37)
    virtual HRESULT STDMETHODCALLTYPE SetVuMeterType(int32_t type) { return E_NOTIMPL; } // 38
    HVMIXER_RESERVED(39)
    HVMIXER_RESERVED(40)
    HVMIXER_RESERVED(41)
    HVMIXER_RESERVED(42)
    HVMIXER_RESERVED(43)
    // Bypasses all effects.
    virtual HRESULT STDMETHODCALLTYPE SetFxBypass(int32_t on) { return E_NOTIMPL; } // 44
    // 1 while effects are not bypassed.
    virtual HRESULT STDMETHODCALLTYPE IsFxActive() { return E_NOTIMPL; } // 45
    virtual HRESULT STDMETHODCALLTYPE SetOption46(int32_t on) { return E_NOTIMPL; } // 46
    virtual HRESULT STDMETHODCALLTYPE GetOption46() { return E_NOTIMPL; } // 47
    // Called with 0 after a full reset.
    virtual HRESULT STDMETHODCALLTYPE ResetDone(int32_t value) { return E_NOTIMPL; } // 48
    HVMIXER_RESERVED(49)
    // S_OK when the device can play the format.
    virtual HRESULT STDMETHODCALLTYPE TestFormat(const WAVEFORMATEX* format, int32_t a, int32_t b) { return E_NOTIMPL; } // 50
    // The mix format and the project format.
    virtual HRESULT STDMETHODCALLTYPE SetFormats(const WAVEFORMATEX* mix, const WAVEFORMATEX* project) { return E_NOTIMPL; } // 51
    // The format the mixer renders in.
    virtual HRESULT STDMETHODCALLTYPE GetEngineFormat(WAVEFORMATEX* format) { return E_NOTIMPL; } // 52
    HVMIXER_RESERVED(53)
    HVMIXER_RESERVED(54)
    HVMIXER_RESERVED(55)
    HVMIXER_RESERVED(56)
    HVMIXER_RESERVED(57)
    // An engine property by its id (int32 or int64 as the id's width).
    virtual HRESULT STDMETHODCALLTYPE SetEngineProperty(int32_t id, const void* value) { return E_NOTIMPL; } // 58
    // A new bus routed to a port (0x80000000: the master).
    virtual HRESULT STDMETHODCALLTYPE CreateBus(int32_t port, IHVMixerNode** node) { return E_NOTIMPL; } // 59
    // A new assignable effect chain.
    virtual HRESULT STDMETHODCALLTYPE CreateFxChain(int32_t port, IHVMixerNode** node) { return E_NOTIMPL; } // 60
    // A new soft synth node.
    virtual HRESULT STDMETHODCALLTYPE CreateSoftSynth(int32_t port, IHVMixerNode** node) { return E_NOTIMPL; } // 61
    // A new aux input bus.
    virtual HRESULT STDMETHODCALLTYPE CreateAuxInput(int32_t port, IHVMixerNode** node) { return E_NOTIMPL; } // 62
    HVMIXER_RESERVED(63)
    HVMIXER_RESERVED(64)
    virtual HRESULT STDMETHODCALLTYPE SetDefaultMidiTrack(IUnknown* track) { return E_NOTIMPL; } // 65
    HVMIXER_RESERVED(66)
    HVMIXER_RESERVED(67)
    HVMIXER_RESERVED(68)
    HVMIXER_RESERVED(69)
    HVMIXER_RESERVED(70)
    virtual HRESULT STDMETHODCALLTYPE RemoveNodesOfKind(int32_t kind) { return E_NOTIMPL; } // 71
    HVMIXER_RESERVED(72)
    HVMIXER_RESERVED(73)
    HVMIXER_RESERVED(74)
    HVMIXER_RESERVED(75)
    virtual HRESULT STDMETHODCALLTYPE SetDriverOption76(int32_t value) { return E_NOTIMPL; } // 76
    virtual HRESULT STDMETHODCALLTYPE SetMetronomeMuted(int32_t muted) { return E_NOTIMPL; } // 77
    HVMIXER_RESERVED(78)
    virtual HRESULT STDMETHODCALLTYPE SetPreviewLevel(double level) { return E_NOTIMPL; } // 79
    HVMIXER_RESERVED(80)
    virtual HRESULT STDMETHODCALLTYPE SetDriverOption81(int32_t value) { return E_NOTIMPL; } // 81
    HVMIXER_RESERVED(82)
    virtual HRESULT STDMETHODCALLTYPE SetSecondMidiTrack(IUnknown* track) { return E_NOTIMPL; } // 83
    virtual HRESULT STDMETHODCALLTYPE SetCountInLength(int64_t length) { return E_NOTIMPL; } // 84
    HVMIXER_RESERVED(85)
    HVMIXER_RESERVED(86)
    HVMIXER_RESERVED(87)
    HVMIXER_RESERVED(88)
    HVMIXER_RESERVED(89)
    HVMIXER_RESERVED(90)
    HVMIXER_RESERVED(91)
    HVMIXER_RESERVED(92)
    virtual HRESULT STDMETHODCALLTYPE SetMidiHelper(IUnknown* helper) { return E_NOTIMPL; } // 93
    // Moves the play position while stopped ((0, 0): stop at zero).
    virtual HRESULT STDMETHODCALLTYPE Locate(int64_t position, int64_t flags, int32_t mode) { return E_NOTIMPL; } // 94
    HVMIXER_RESERVED(95)
    HVMIXER_RESERVED(96)
    HVMIXER_RESERVED(97)
    HVMIXER_RESERVED(98)
    // Starts device streaming.
    virtual HRESULT STDMETHODCALLTYPE StartDevice() { return E_NOTIMPL; } // 99
    // Stops device streaming.
    virtual HRESULT STDMETHODCALLTYPE StopDevice() { return E_NOTIMPL; } // 100
    HVMIXER_RESERVED(101)
    HVMIXER_RESERVED(102)
    HVMIXER_RESERVED(103)
    HVMIXER_RESERVED(104)
    HVMIXER_RESERVED(105)
    HVMIXER_RESERVED(106)
    HVMIXER_RESERVED(107)
    HVMIXER_RESERVED(108)
    HVMIXER_RESERVED(109)
    HVMIXER_RESERVED(110)
    HVMIXER_RESERVED(111)
    HVMIXER_RESERVED(112)
    HVMIXER_RESERVED(113)
    HVMIXER_RESERVED(114)
    HVMIXER_RESERVED(115)
    HVMIXER_RESERVED(116)
    HVMIXER_RESERVED(117)
    HVMIXER_RESERVED(118)
    HVMIXER_RESERVED(119)
    HVMIXER_RESERVED(120)
    virtual HRESULT STDMETHODCALLTYPE GetPlayInfo(void** out, const void* query) { return E_NOTIMPL; } // 121
    HVMIXER_RESERVED(122)
    HVMIXER_RESERVED(123)
    HVMIXER_RESERVED(124)
    HVMIXER_RESERVED(125)
    HVMIXER_RESERVED(126)
    HVMIXER_RESERVED(127)
    // The media preview position in samples.
    virtual HRESULT STDMETHODCALLTYPE GetPreviewPosition(int64_t* position) { return E_NOTIMPL; } // 128
    HVMIXER_RESERVED(129)
    // The play region: the loop of timeline playback.
    virtual HRESULT STDMETHODCALLTYPE SetPlayRegion(const struct _tag_looppoint* region) { return E_NOTIMPL; } // 130
    // The play region with its sample fields filled.
    virtual HRESULT STDMETHODCALLTYPE GetPlayRegion(struct _tag_looppoint* region) { return E_NOTIMPL; } // 131
    HVMIXER_RESERVED(132)
    HVMIXER_RESERVED(133)
    HVMIXER_RESERVED(134)
    HVMIXER_RESERVED(135)
    // An audio read stream of the mix: the engine's render path run offline.
    virtual HRESULT STDMETHODCALLTYPE OpenMixReadStream(const WAVEFORMATEX* format, int64_t start, int64_t length, void* pairCallback, IUnknown** stream) { return E_NOTIMPL; } // 136
    HVMIXER_RESERVED(137)
    virtual HRESULT STDMETHODCALLTYPE OpenBusReadStream(const WAVEFORMATEX* format, int64_t start, int64_t length, uint32_t busMask, void* pairCallback, IUnknown** stream) { return E_NOTIMPL; } // 138
    HVMIXER_RESERVED(139)
    HVMIXER_RESERVED(140)
    HVMIXER_RESERVED(141)
    HVMIXER_RESERVED(142)
    HVMIXER_RESERVED(143)
    HVMIXER_RESERVED(144)
    HVMIXER_RESERVED(145)
    HVMIXER_RESERVED(146)
    // The node of a kind and number (busses asked for with number - 1), with a reference; S_FALSE and null when there is none.
    virtual HRESULT STDMETHODCALLTYPE GetNode(int32_t kind, int32_t number, IHVMixerNode** node) { return E_NOTIMPL; } // 147
    HVMIXER_RESERVED(148)
    HVMIXER_RESERVED(149)
    HVMIXER_RESERVED(150)
    // The number of nodes of a kind.
    virtual HRESULT STDMETHODCALLTYPE GetPortCount(int32_t kind, int32_t* count) { return E_NOTIMPL; } // 151
    HVMIXER_RESERVED(152)
    HVMIXER_RESERVED(153)
    virtual HRESULT STDMETHODCALLTYPE GetBusRouting(int32_t* values, int32_t room, int32_t* count) { return E_NOTIMPL; } // 154
    HVMIXER_RESERVED(155)
    HVMIXER_RESERVED(156)
    HVMIXER_RESERVED(157)
    virtual HRESULT STDMETHODCALLTYPE EnumNodes(IEnumUnknown** nodes) { return E_NOTIMPL; } // 158
    virtual HRESULT STDMETHODCALLTYPE EnumInputPorts(IEnumUnknown** ports) { return E_NOTIMPL; } // 159
    virtual HRESULT STDMETHODCALLTYPE EnumMidiNodes(IEnumUnknown** nodes) { return E_NOTIMPL; } // 160
    virtual HRESULT STDMETHODCALLTYPE EnumMidiPorts(IEnumUnknown** ports) { return E_NOTIMPL; } // 161
    HVMIXER_RESERVED(162)
    virtual HRESULT STDMETHODCALLTYPE SetOwnerWindow(HWND window) { return E_NOTIMPL; } // 163
    virtual HRESULT STDMETHODCALLTYPE SetUIThreadId(DWORD thread) { return E_NOTIMPL; } // 164
    virtual HRESULT STDMETHODCALLTYPE GetOwnerWindow(HWND* window) { return E_NOTIMPL; } // 165
    HVMIXER_RESERVED(166)
    // Nonzero result: refused.
    virtual HRESULT STDMETHODCALLTYPE EnableProcessing(int32_t on) { return E_NOTIMPL; } // 167
    // Installs the mixer setup record.
    virtual HRESULT STDMETHODCALLTYPE InstallSetup(struct IMixerHostSink* host, const struct HVMIXERSETUP* setup) { return E_NOTIMPL; } // 168
    virtual HRESULT STDMETHODCALLTYPE RemoveSetup() { return E_NOTIMPL; } // 169
    virtual HRESULT STDMETHODCALLTYPE Deactivate() { return E_NOTIMPL; } // 170
    virtual HRESULT STDMETHODCALLTYPE Activate() { return E_NOTIMPL; } // 171
    virtual HRESULT STDMETHODCALLTYPE OpenDevice() { return E_NOTIMPL; } // 172
    virtual HRESULT STDMETHODCALLTYPE CloseDevice() { return E_NOTIMPL; } // 173
    virtual HRESULT STDMETHODCALLTYPE StartProcessing() { return E_NOTIMPL; } // 174
    virtual HRESULT STDMETHODCALLTYPE ResetPlayContext() { return E_NOTIMPL; } // 175
    virtual HRESULT STDMETHODCALLTYPE InstallBusRenderSetup(struct IMixerHostSink* host, const struct HVMIXERSETUP* setup, uint32_t busMask) { return E_NOTIMPL; } // 176
    virtual HRESULT STDMETHODCALLTYPE RemoveBusRenderSetup() { return E_NOTIMPL; } // 177
    virtual HRESULT STDMETHODCALLTYPE SetBusRenderRange(int64_t start, int64_t end) { return E_NOTIMPL; } // 178
    virtual HRESULT STDMETHODCALLTYPE StopBusRender() { return E_NOTIMPL; } // 179
};


// Audio FX graphs: saved with their class id and their persistent state; created again from the class id.
HVCORE_FN(HRESULT) HvGraph_SaveToStream(IUnknown* graph, IStream* stream);
HVCORE_FN(HRESULT) HvGraph_CreateFromStream(IUnknown** graph, IStream* stream, int flags, int reserved);
// A graph from a memory image: int32 byte count and that many bytes of what HvGraph_SaveToStream wrote.
HVCORE_FN(HRESULT) HvGraph_CreateFromMem(IUnknown** graph, const void* data, uint32_t size);
