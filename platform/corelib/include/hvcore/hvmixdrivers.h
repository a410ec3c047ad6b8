// Audio driver models and devices: the driver manager that the transport hands out, the drivers it opens, and
// the model objects that list a model's devices and output ports. The engine mixer is created by a driver.
//
// Driver models: 1 the Windows wave (multimedia) driver, 2 DirectSound, 4 the Windows audio session (shared
// mode). Model 0 is the default: the audio session when it works, else DirectSound, else the wave driver. A
// device name empty means the model's default device.
#pragma once
#include "hvcore.h"

#include <objidl.h>

struct IHVMixer;

#define HVDRIVERMODEL_DEFAULT 0
#define HVDRIVERMODEL_WAVE 1
#define HVDRIVERMODEL_DSOUND 2
#define HVDRIVERMODEL_SESSION 4
#define HVDRIVERMODEL_PREVIEW 14 // an external video device's audio (not offered by this library)

#define HVDRIVER_NAME_ROOM 260

// {DE250458-4722-11D2-86C9-00C04F8EF35F}
static const IID IID_IHVDriverManager = {
    0xDE250458, 0x4722, 0x11D2, {0x86, 0xC9, 0x00, 0xC0, 0x4F, 0x8E, 0xF3, 0x5F}};
// {1405EADA-CBE9-11D0-96C6-08002BE5D609}: the MIDI drivers (none here).
static const IID IID_IHVMidiDrivers = {0x1405EADA, 0xCBE9, 0x11D0, {0x96, 0xC6, 0x08, 0x00, 0x2B, 0xE5, 0xD6, 0x09}};
// {9F5A368D-BC04-11D0-965E-08002BE5D609}: the drivers of external video devices (none here).
static const IID IID_IHVExtVideoDrivers = {
    0x9F5A368D, 0xBC04, 0x11D0, {0x96, 0x5E, 0x08, 0x00, 0x2B, 0xE5, 0xD6, 0x09}};
// {9F5A368A-BC04-11D0-965E-08002BE5D609} and {9F5A368C-...}: a model's two configuration sub-objects.
static const IID IID_IHVModelConfigA = {0x9F5A368A, 0xBC04, 0x11D0, {0x96, 0x5E, 0x08, 0x00, 0x2B, 0xE5, 0xD6, 0x09}};
static const IID IID_IHVModelConfigB = {0x9F5A368C, 0xBC04, 0x11D0, {0x96, 0x5E, 0x08, 0x00, 0x2B, 0xE5, 0xD6, 0x09}};

#define HVDRIVER_RESERVED(n)                                                                                 \
    virtual HRESULT STDMETHODCALLTYPE Reserved##n() {                                                        \
        return E_NOTIMPL;                                                                                    \
    }

// What a model reports of itself (slot 7): its number first.
typedef struct HVDRIVERMODELINFO {
    int32_t model;
    int32_t deviceCount;
    wchar_t name[64];
} HVDRIVERMODELINFO;

// An output port of a model's device: a channel pair.
struct IHVDriverPort : public IUnknown {
    HVDRIVER_RESERVED(3)
    HVDRIVER_RESERVED(4)
    HVDRIVER_RESERVED(5)
    HVDRIVER_RESERVED(6)
    HVDRIVER_RESERVED(7)
    HVDRIVER_RESERVED(8)
    HVDRIVER_RESERVED(9)
    HVDRIVER_RESERVED(10)
    HVDRIVER_RESERVED(11)
    virtual HRESULT STDMETHODCALLTYPE GetName(wchar_t* name, int room) = 0; // 12
};

// A driver model with its current device.
struct IHVDriverModel : public IUnknown {
    HVDRIVER_RESERVED(3)
    virtual HRESULT STDMETHODCALLTYPE GetDeviceName(wchar_t* name, int room) = 0; // 4
    // Lists the model's devices: names of index 0..n-1 (S_FALSE past the end).
    virtual HRESULT STDMETHODCALLTYPE GetDevice(int index, wchar_t* name, int room) = 0; // 5
    virtual HRESULT STDMETHODCALLTYPE SelectDevice(const wchar_t* name) = 0;             // 6
    virtual HRESULT STDMETHODCALLTYPE GetInfo(HVDRIVERMODELINFO* info) = 0;              // 7
    HVDRIVER_RESERVED(8)
    HVDRIVER_RESERVED(9)
    HVDRIVER_RESERVED(10)
    HVDRIVER_RESERVED(11)
    HVDRIVER_RESERVED(12)
    HVDRIVER_RESERVED(13)
    HVDRIVER_RESERVED(14)
    // The default master port: its index and its label.
    virtual HRESULT STDMETHODCALLTYPE SetDefaultPort(int32_t index, int32_t reserved, const wchar_t* label,
                                                     int room) = 0; // 15
    HVDRIVER_RESERVED(16)
    HVDRIVER_RESERVED(17)
    HVDRIVER_RESERVED(18)
    HVDRIVER_RESERVED(19)
    HVDRIVER_RESERVED(20)
    HVDRIVER_RESERVED(21)
    virtual HRESULT STDMETHODCALLTYPE EnumOutputPorts(IEnumUnknown** ports) = 0; // 22
};

// The configuration sub-objects of a model: a bracket around the choice of the default port.
struct IHVModelConfig : public IUnknown {
    HVDRIVER_RESERVED(3)
    HVDRIVER_RESERVED(4)
    HVDRIVER_RESERVED(5)
    virtual HRESULT STDMETHODCALLTYPE BeginB() = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE EndB() = 0;   // 7
    HVDRIVER_RESERVED(8)
    HVDRIVER_RESERVED(9)
    HVDRIVER_RESERVED(10)
    HVDRIVER_RESERVED(11)
    HVDRIVER_RESERVED(12)
    HVDRIVER_RESERVED(13)
    HVDRIVER_RESERVED(14)
    HVDRIVER_RESERVED(15)
    virtual HRESULT STDMETHODCALLTYPE BeginA() = 0; // 16
    virtual HRESULT STDMETHODCALLTYPE EndA() = 0;   // 17
};

// An opened driver: creates the engine mixer on its device.
struct IHVDriver : public IUnknown {
    HVDRIVER_RESERVED(3)
    HVDRIVER_RESERVED(4)
    HVDRIVER_RESERVED(5)
    HVDRIVER_RESERVED(6)
    HVDRIVER_RESERVED(7)
    HVDRIVER_RESERVED(8)
    HVDRIVER_RESERVED(9)
    HVDRIVER_RESERVED(10)
    HVDRIVER_RESERVED(11)
    HVDRIVER_RESERVED(12)
    HVDRIVER_RESERVED(13)
    HVDRIVER_RESERVED(14)
    HVDRIVER_RESERVED(15)
    HVDRIVER_RESERVED(16)
    virtual HRESULT STDMETHODCALLTYPE SetMidiDriverType(int32_t type) = 0; // 17
    virtual HRESULT STDMETHODCALLTYPE GetType(int32_t* type) = 0;          // 18
    HVDRIVER_RESERVED(19)
    virtual HRESULT STDMETHODCALLTYPE CreateMixer(IHVMixer** mixer, int32_t masterMode, int32_t channels,
                                                  int32_t busCount) = 0; // 20
    HVDRIVER_RESERVED(21)
    virtual HRESULT STDMETHODCALLTYPE IsAvailable() = 0; // 22
};

// The driver manager: the driver models and the opening of a driver.
struct IHVDriverManager : public IUnknown {
    HVDRIVER_RESERVED(3)
    HVDRIVER_RESERVED(4)
    virtual HRESULT STDMETHODCALLTYPE QuerySubObject(REFIID iid, void** out) = 0; // 5
    HVDRIVER_RESERVED(6)
    HVDRIVER_RESERVED(7)
    HVDRIVER_RESERVED(8)
    HVDRIVER_RESERVED(9)
    HVDRIVER_RESERVED(10)
    HVDRIVER_RESERVED(11)
    HVDRIVER_RESERVED(12)
    HVDRIVER_RESERVED(13)
    HVDRIVER_RESERVED(14)
    HVDRIVER_RESERVED(15)
    HVDRIVER_RESERVED(16)
    HVDRIVER_RESERVED(17)
    HVDRIVER_RESERVED(18)
    virtual HRESULT STDMETHODCALLTYPE OpenDriver(int32_t model, const wchar_t* device, IHVDriver** driver) = 0; // 19
    virtual HRESULT STDMETHODCALLTYPE EnumModels(IEnumUnknown** models) = 0; // 20
};

// Every driver model this library offers, each an IHVDriverModel on its current device.
HVCORE_FN(HRESULT) Mixer_EnumDriverModels(IEnumUnknown** models);
// Makes a mixer the one that the transport plays through (null: none).
HVCORE_FN(HRESULT) Mixer_SetActive(IHVMixer* mixer);
HVCORE_FN(IHVMixer*) Mixer_GetActive(void);
// The preference callback that every mixer asks for engine properties.
HVCORE_FN(HRESULT) Mixer_SetMixerPrefs(int(CALLBACK* callback)(IHVMixer*, void*, int32_t, void*), void* context);
// The mixer type of a mixer (2 for a 5.1 master, 1 stereo); 1 without mixer.
HVCORE_FN(int) Mixer_GetMixerType(IHVMixer* mixer);
