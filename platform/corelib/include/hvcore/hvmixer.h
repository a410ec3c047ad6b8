// The core library's mixer node and host mixer interfaces. A mixer node is the master, a bus, an assignable
// FX chain, a soft synth, an aux input bus or the monitor node; the host mixer finds and creates them. The
// slot order is the binary contract; slots this program does not call are reserved. Unless noted,
// operations answer S_OK, and predicates (the switch states) S_OK for on and S_FALSE for off.
#pragma once
#include "hvcore.h"

#include <objidl.h>

// {CBBB1D74-20B9-11D1-826D-08002BE5D609}
static const IID IID_IHVHostMixer = {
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

struct IHVHostMixer : public IUnknown {
    // Slots 3 to 58, 61, 63 to 146, 148 to 150 are reserved; the class below keeps their places.
#define HVMIXER_R(n) HVMIXER_RESERVED(n)
    HVMIXER_R(3)
    HVMIXER_R(4) HVMIXER_R(5) HVMIXER_R(6) HVMIXER_R(7) HVMIXER_R(8) HVMIXER_R(9) HVMIXER_R(10) HVMIXER_R(11)
        HVMIXER_R(12) HVMIXER_R(13) HVMIXER_R(14) HVMIXER_R(15) HVMIXER_R(16) HVMIXER_R(17) HVMIXER_R(18)
            HVMIXER_R(19) HVMIXER_R(20) HVMIXER_R(21) HVMIXER_R(22) HVMIXER_R(23) HVMIXER_R(24) HVMIXER_R(25)
                HVMIXER_R(26) HVMIXER_R(27) HVMIXER_R(28) HVMIXER_R(29) HVMIXER_R(30) HVMIXER_R(31)
                    HVMIXER_R(32) HVMIXER_R(33) HVMIXER_R(34) HVMIXER_R(35) HVMIXER_R(36) HVMIXER_R(37)
                        HVMIXER_R(38) HVMIXER_R(39) HVMIXER_R(40) HVMIXER_R(41) HVMIXER_R(42) HVMIXER_R(43)
                            HVMIXER_R(44) HVMIXER_R(45) HVMIXER_R(46) HVMIXER_R(47) HVMIXER_R(48)
                                HVMIXER_R(49) HVMIXER_R(50) HVMIXER_R(51) HVMIXER_R(52) HVMIXER_R(53)
                                    HVMIXER_R(54) HVMIXER_R(55) HVMIXER_R(56) HVMIXER_R(57)
                                        HVMIXER_R(58) virtual HRESULT STDMETHODCALLTYPE
        CreateBus(int32_t port, IHVMixerNode** node) {
        return E_NOTIMPL;
    } // 59
    virtual HRESULT STDMETHODCALLTYPE CreateFxChain(int32_t port, IHVMixerNode** node) {
        return E_NOTIMPL;
    } // 60
    HVMIXER_R(61)
    virtual HRESULT STDMETHODCALLTYPE CreateAuxInput(int32_t port, IHVMixerNode** node) {
        return E_NOTIMPL;
    } // 62
    HVMIXER_R(63)
    HVMIXER_R(64) HVMIXER_R(65) HVMIXER_R(66) HVMIXER_R(67) HVMIXER_R(68) HVMIXER_R(69) HVMIXER_R(70)
        HVMIXER_R(71) HVMIXER_R(72) HVMIXER_R(73) HVMIXER_R(74) HVMIXER_R(75) HVMIXER_R(76) HVMIXER_R(77)
            HVMIXER_R(78) HVMIXER_R(79) HVMIXER_R(80) HVMIXER_R(81) HVMIXER_R(82) HVMIXER_R(83) HVMIXER_R(84)
                HVMIXER_R(85) HVMIXER_R(86) HVMIXER_R(87) HVMIXER_R(88) HVMIXER_R(89) HVMIXER_R(90)
                    HVMIXER_R(91) HVMIXER_R(92) HVMIXER_R(93) HVMIXER_R(94) HVMIXER_R(95) HVMIXER_R(96)
                        HVMIXER_R(97) HVMIXER_R(98) HVMIXER_R(99) HVMIXER_R(100) HVMIXER_R(101) HVMIXER_R(102)
                            HVMIXER_R(103) HVMIXER_R(104) HVMIXER_R(105) HVMIXER_R(106) HVMIXER_R(107)
                                HVMIXER_R(108) HVMIXER_R(109) HVMIXER_R(110) HVMIXER_R(111) HVMIXER_R(112)
                                    HVMIXER_R(113) HVMIXER_R(114) HVMIXER_R(115) HVMIXER_R(116) HVMIXER_R(117)
                                        HVMIXER_R(118) HVMIXER_R(119) HVMIXER_R(120) HVMIXER_R(121)
                                            HVMIXER_R(122) HVMIXER_R(123) HVMIXER_R(124) HVMIXER_R(125)
                                                HVMIXER_R(126) HVMIXER_R(127) HVMIXER_R(128) HVMIXER_R(129)
                                                    HVMIXER_R(130) HVMIXER_R(131) HVMIXER_R(132)
                                                        HVMIXER_R(133) HVMIXER_R(134) HVMIXER_R(135)
                                                            HVMIXER_R(136) HVMIXER_R(137) HVMIXER_R(138)
                                                                HVMIXER_R(139) HVMIXER_R(140) HVMIXER_R(141)
                                                                    HVMIXER_R(142) HVMIXER_R(143)
                                                                        HVMIXER_R(144) HVMIXER_R(145)
                                                                            HVMIXER_R(146)
        // The node of a kind and number (busses asked for with number - 1), with a reference; S_FALSE and
        // null when there is none.
        virtual HRESULT STDMETHODCALLTYPE GetNode(int32_t kind, int32_t number, IHVMixerNode** node) {
        return E_NOTIMPL;
    } // 147
    HVMIXER_R(148)
    HVMIXER_R(149) HVMIXER_R(150) virtual HRESULT STDMETHODCALLTYPE
        GetPortCount(int32_t portKind, int32_t* count) {
        return E_NOTIMPL;
    } // 151
#undef HVMIXER_R
};

// Audio FX graphs: saved with their class id and their persistent state; created again from the class id.
HVCORE_FN(HRESULT) HvGraph_SaveToStream(IUnknown* graph, IStream* stream);
HVCORE_FN(HRESULT) HvGraph_CreateFromStream(IUnknown** graph, IStream* stream, int flags, int reserved);
// A graph from a memory image: int32 byte count and that many bytes of what HvGraph_SaveToStream wrote.
HVCORE_FN(HRESULT) HvGraph_CreateFromMem(IUnknown** graph, const void* data, uint32_t size);
