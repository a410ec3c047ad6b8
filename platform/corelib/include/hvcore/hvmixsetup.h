// What the engine mixer and its host exchange: the mixer setup record of callbacks that the host installs,
// the call context every callback receives, and the host sink through which the mixer sends messages and asks
// for or sets transport properties.
#pragma once
#include "hvcore.h"

#include <mmreg.h>
#include <stddef.h>

struct IHVMixer;
struct IHVMixerNode;

// Callback results: frames produced, or one of these.
#define HVMIXER_CB_NOTHING (-2) // nothing produced, or the request does not apply
#define HVMIXER_CB_INPLACE (-4) // a node callback wrote its output in place

// Engine messages of the render callback.
enum : int32_t {
    HVMIXMSG_BUFFERING = 0,
    HVMIXMSG_STOP = 1,
    HVMIXMSG_BUFFERING2 = 3,
    HVMIXMSG_START = 6,
    HVMIXMSG_LOOPCHANGE = 7,
    HVMIXMSG_STARTNOSTOP = 8,
    HVMIXMSG_CUE = 10,
    HVMIXMSG_POSITION = 11,
    HVMIXMSG_BEGINRENDER = 13,
    HVMIXMSG_ENDRENDER = 14,
    HVMIXMSG_POSITION2 = 15,
    HVMIXMSG_BUSBLOCK = 25,
    HVMIXMSG_SENDBLOCK = 28,
    HVMIXMSG_PREVIEWBLOCK = 29,
    HVMIXMSG_MONITORBUS = 30,
    HVMIXMSG_MONITORSEND = 31,
    HVMIXMSG_METRONOME = 52,
    HVMIXMSG_AUDIOCHANGED = 53,
};

// Mixer flags of a request.
#define HVMIXF_RECORDPASS 0x10000000u

#pragma pack(push, 8)
// The record every render callback receives first: the request being made.
typedef struct HVMIXERCALLCONTEXT {
    IHVMixer* mixer;
    int32_t mixerType; // 2: 5.1 surround
    int32_t reserved1;
    IHVMixerNode* node; // node renders
    int32_t pairMask;   // channel pairs of the output: 0x3 front, 0xC centre/LFE, 0x30 rear
    uint32_t flags;     // HVMIXF_*
    WAVEFORMATEX format;
    uint8_t reserved2[6];
    double rate;      // play rate; negative in reverse
    int64_t position; // timeline sample position of the block's first frame
} HVMIXERCALLCONTEXT;
#pragma pack(pop)

// The render callback: (context, message, argument word of the setup record, output index, buffer, frame count,
// extra, second flags) -> frames produced, or a HVMIXER_CB_* result.
typedef int64_t(CALLBACK* PFNHVMIXERRENDER)(HVMIXERCALLCONTEXT* context, int32_t message, void* args,
                                            int32_t index, void* buffer, int32_t count, void* extra,
                                            int32_t flags2);
// The other callbacks of the record; each one's parameters are those of the part of the program that supplies
// it. The mixer passes the callback's own context word first.
typedef HRESULT(CALLBACK* PFNHVMIXERCALLBACK)(void* context, void* a, void* b, void* c);

#pragma pack(push, 1)
// The mixer setup record: 224 bytes, zero-filled before use.
typedef struct HVMIXERSETUP {
    uint32_t size; // 224
    uint32_t reserved0;
    HWND window; // the main frame
    WAVEFORMATEX mixFormat;
    WAVEFORMATEX projectFormat;
    uint8_t reserved1[4];
    PFNHVMIXERRENDER render;
    void* renderContext;
    int64_t reserved2;
    PFNHVMIXERCALLBACK record;
    void* recordContext;
    PFNHVMIXERCALLBACK midiEvent;
    void* midiEventContext;
    PFNHVMIXERCALLBACK midiClock;
    void* midiClockContext;
    PFNHVMIXERCALLBACK fxAutomation;
    int64_t reserved3;
    PFNHVMIXERCALLBACK nodeMix;
    PFNHVMIXERCALLBACK downmix;
    int64_t reserved4;
    PFNHVMIXERCALLBACK send;
    int64_t reserved5;
    uint32_t reserved6;
    uint32_t streaming;
    uint32_t midiAlwaysActive;
    uint32_t hogMidiInputs;
    uint32_t hogMidiOutputs;
    uint32_t threadSoftSynths;
    uint32_t threadSubBusses;
    uint32_t threadFxBusses;
    int64_t property6;
} HVMIXERSETUP;
#pragma pack(pop)
static_assert(sizeof(HVMIXERSETUP) == 224, "the mixer setup record is 224 bytes");
static_assert(offsetof(HVMIXERSETUP, window) == 8 && offsetof(HVMIXERSETUP, mixFormat) == 16 &&
                  offsetof(HVMIXERSETUP, projectFormat) == 34 && offsetof(HVMIXERSETUP, render) == 56 &&
                  offsetof(HVMIXERSETUP, renderContext) == 64 && offsetof(HVMIXERSETUP, record) == 80 &&
                  offsetof(HVMIXERSETUP, midiEvent) == 96 && offsetof(HVMIXERSETUP, midiClock) == 112 &&
                  offsetof(HVMIXERSETUP, fxAutomation) == 128 && offsetof(HVMIXERSETUP, nodeMix) == 144 &&
                  offsetof(HVMIXERSETUP, downmix) == 152 && offsetof(HVMIXERSETUP, send) == 168 &&
                  offsetof(HVMIXERSETUP, reserved6) == 184 && offsetof(HVMIXERSETUP, streaming) == 188 &&
                  offsetof(HVMIXERSETUP, threadFxBusses) == 212 && offsetof(HVMIXERSETUP, property6) == 216,
              "the offsets of the mixer setup record are the core library's");

// A message of the engine mixer to its host: message id, flags at byte 16, kind at byte 24, object at 32.
typedef struct HVMIXERMESSAGE {
    GUID id;
    uint32_t flags;
    uint32_t reserved1;
    uint32_t kind;
    uint32_t reserved2;
    IUnknown* object;
} HVMIXERMESSAGE;
static_assert(offsetof(HVMIXERMESSAGE, flags) == 16 && offsetof(HVMIXERMESSAGE, kind) == 24 &&
                  offsetof(HVMIXERMESSAGE, object) == 32,
              "the host message record is the core library's");

// {AE122B30-D467-4A32-A0B5-0248EA14DC3F}
static const IID IID_IMixerHostSink = {0xAE122B30, 0xD467, 0x4A32, {0xA0, 0xB5, 0x02, 0x48, 0xEA, 0x14, 0xDC, 0x3F}};

// The host side of the engine mixer.
struct IMixerHostSink : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OnMessage(const HVMIXERMESSAGE* message) = 0;                        // 3
    virtual HRESULT STDMETHODCALLTYPE SetProperty(REFGUID id, int64_t value, int32_t size, void* data) = 0; // 4
    virtual HRESULT STDMETHODCALLTYPE GetProperty(REFGUID id, int64_t ignored, int32_t size, void* data) = 0; // 5
};

// Host messages and properties the mixer sends.
// {A83C7D55-5AA1-49DE-B413-CFFC190CEABE}: the device's ports or format changed (flags 0x20: output ports).
static const GUID HVMIXERMSG_DEVICECHANGED = {0xA83C7D55, 0x5AA1, 0x49DE, {0xB4, 0x13, 0xCF, 0xFC, 0x19, 0x0C, 0xEA, 0xBE}};
// {323FD190-DD6F-4C41-BD56-6EC232DDD76E}: a mixer node or port changed.
static const GUID HVMIXERMSG_NODECHANGED = {0x323FD190, 0xDD6F, 0x4C41, {0xBD, 0x56, 0x6E, 0xC2, 0x32, 0xDD, 0xD7, 0x6E}};
// {24873C64-6646-44DA-AB67-FD028943AC1C}: the program should close.
static const GUID HVMIXERMSG_CLOSE = {0x24873C64, 0x6646, 0x44DA, {0xAB, 0x67, 0xFD, 0x02, 0x89, 0x43, 0xAC, 0x1C}};
// {40500C55-5834-4F84-A114-377AC2CBF96A}: whether the host processes.
static const GUID HVMIXERMSG_PING = {0x40500C55, 0x5834, 0x4F84, {0xA1, 0x14, 0x37, 0x7A, 0xC2, 0xCB, 0xF9, 0x6A}};
// Properties: transport flags word (4 bytes), tempo at a tick (16), (24), loop region (24), cursor (16).
static const GUID HVMIXERPROP_TRANSPORTFLAGS = {0x8CDF07DB, 0xC4C5, 0x4863, {0x9B, 0x51, 0xDC, 0x35, 0xB3, 0x1A, 0x99, 0x91}};
static const GUID HVMIXERPROP_TEMPO = {0x80FF65D0, 0x06F4, 0x4681, {0x94, 0xD9, 0xC8, 0xEC, 0x4C, 0x23, 0xDF, 0x1E}};
static const GUID HVMIXERPROP_METER = {0xD75D9F91, 0x4A9D, 0x4EC0, {0xBE, 0xD1, 0x05, 0xEA, 0xD8, 0x77, 0xD4, 0xBA}};
static const GUID HVMIXERPROP_LOOPREGION = {0x33C7E780, 0xC2B4, 0x4753, {0x98, 0x1A, 0xF2, 0x87, 0xC7, 0xD3, 0x90, 0xE2}};
static const GUID HVMIXERPROP_CURSOR = {0x437E2912, 0xC808, 0x42A1, {0x92, 0xC1, 0x2F, 0xDF, 0xB9, 0xE9, 0xA2, 0x52}};

// The preference callback the mixer asks for engine properties: (mixer, context, property id, out value) ->
// 0 when answered (8 bytes written for 64-bit properties, else 4), 1 when not.
typedef int(CALLBACK* PFNHVMIXERPREFS)(IHVMixer* mixer, void* context, int32_t id, void* value);
