// The transport: plays, stops, relocates and loops the timeline through the active engine mixer, keeps the
// play position and the timeline length, and tells its client what happened through one notification
// callback. Its operations are made on the program's UI thread; notifications arrive on that thread for the
// operations it makes, and on the mixer's threads for what happens by itself (the end of playback, a device
// that failed).
#pragma once
#include "hvcore.h"

#include <objidl.h>

struct IHVMixer;
struct _tag_looppoint;
struct IHVTransport;

// {26014346-D5D1-11D0-96DB-08002BE5D609}
static const IID IID_IHVTransport = {0x26014346, 0xD5D1, 0x11D0, {0x96, 0xDB, 0x08, 0x00, 0x2B, 0xE5, 0xD6, 0x09}};

// Status and mode bits of starts, stops and notifications.
#define HVTRANSPORT_MODE_PLAYBACK 0x80000000u
#define HVTRANSPORT_MODE_RUNNING 0x20000000u
#define HVTRANSPORT_MODE_RECORD 0x10000000u
#define HVTRANSPORT_MODE_TIMELINE 0x0C000000u
#define HVTRANSPORT_MODE_PREROLL 0x00800000u
#define HVTRANSPORT_MODE_SYNCSTOP 0x00008000u
#define HVTRANSPORT_MODE_PLAY 0xAC000000u
#define HVTRANSPORT_MODE_PREVIEW 0xA0000000u

// Notification codes.
enum : uint32_t {
    HVTN_OPENRECORD = 0,
    HVTN_STARTED = 1,
    HVTN_STOPPED = 7,
    HVTN_STOPATZERO = 8,
    HVTN_BEGINLISTEN = 11,
    HVTN_ENDLISTEN = 13,
    HVTN_HELP = 64,
    HVTN_PLAYMODE = 0x400,
    HVTN_TAKEOVERBEGIN = 0x600,
    HVTN_TAKEOVEREND = 0x700,
    HVTN_STARTPOSITION = 0x2000,
    HVTN_HASPROJECT = 0x4000,
    HVTN_STARTED2 = 0x4001,
    HVTN_SYNCSTOPPED = 0x4007,
    HVTN_PREVIEWSTATUS = 0x8000,
    HVTN_PREVIEWSTARTED = 0x8001,
    HVTN_PREVIEWSTOPPED = 0x8007,
};

// Units of positions.
#define HVTRANSPORT_UNIT_TIME 1  // nanotime
#define HVTRANSPORT_UNIT_TICKS 2 // ticks of the project's tempo map (the program converts them first)

// The notification callback: (transport, code, status word or null, client context, position or null, result).
typedef HRESULT(CALLBACK* PFNHVTRANSPORTNOTIFY)(IHVTransport* transport, uint32_t code, uint32_t* status,
                                               uint64_t context, int64_t* position, int32_t result);

#define HVTRANSPORT_RESERVED(n)                                                                              \
    virtual HRESULT STDMETHODCALLTYPE Reserved##n() {                                                        \
        return E_NOTIMPL;                                                                                    \
    }

// The transport's internal interface. Places 0 to 2 are IUnknown.
struct IHVTransport : public IUnknown {
    // A sub-object by interface id: the driver manager.
    virtual HRESULT STDMETHODCALLTYPE QuerySubObject(REFIID iid, void** out) = 0; // 3
    HVTRANSPORT_RESERVED(4)
    // The engine mixer the transport plays through.
    virtual HRESULT STDMETHODCALLTYPE SetMixer(IHVMixer* mixer) = 0; // 5
    HVTRANSPORT_RESERVED(6)
    HVTRANSPORT_RESERVED(7)
    HVTRANSPORT_RESERVED(8)
    HVTRANSPORT_RESERVED(9)
    HVTRANSPORT_RESERVED(10)
    HVTRANSPORT_RESERVED(11)
    HVTRANSPORT_RESERVED(12)
    HVTRANSPORT_RESERVED(13)
    HVTRANSPORT_RESERVED(14)
    HVTRANSPORT_RESERVED(15)
    HVTRANSPORT_RESERVED(16)
    HVTRANSPORT_RESERVED(17)
    HVTRANSPORT_RESERVED(18)
    HVTRANSPORT_RESERVED(19)
    HVTRANSPORT_RESERVED(20)
    HVTRANSPORT_RESERVED(21)
    HVTRANSPORT_RESERVED(22)
    HVTRANSPORT_RESERVED(23)
    HVTRANSPORT_RESERVED(24)
    HVTRANSPORT_RESERVED(25)
    HVTRANSPORT_RESERVED(26)
    HVTRANSPORT_RESERVED(27)
    HVTRANSPORT_RESERVED(28)
    HVTRANSPORT_RESERVED(29)
    // Starts timeline playback at a position (-1: the position the client gives).
    virtual HRESULT STDMETHODCALLTYPE Start(uint32_t mode, int64_t start, int32_t unit) = 0; // 30
    HVTRANSPORT_RESERVED(31)
    HVTRANSPORT_RESERVED(32)
    virtual HRESULT STDMETHODCALLTYPE Stop(uint32_t mode) = 0; // 33
    // Moves running playback to a new start (mode 0xB0000000 or 0x30000000) with its end and play region.
    virtual HRESULT STDMETHODCALLTYPE Relocate(uint32_t mode, int64_t start, int64_t end, int32_t unit,
                                               const _tag_looppoint* region) = 0; // 34
    HVTRANSPORT_RESERVED(35)
    virtual HRESULT STDMETHODCALLTYPE EndRecording(uint32_t mode, int32_t flag) = 0; // 36
    virtual HRESULT STDMETHODCALLTYPE SetRate(double rate, int32_t flags) = 0;       // 37
    virtual HRESULT STDMETHODCALLTYPE GetRate(double* rate) = 0;                     // 38
    HVTRANSPORT_RESERVED(39)
    HVTRANSPORT_RESERVED(40)
    HVTRANSPORT_RESERVED(41)
    HVTRANSPORT_RESERVED(42)
    HVTRANSPORT_RESERVED(43)
    HVTRANSPORT_RESERVED(44)
    HVTRANSPORT_RESERVED(45)
    HVTRANSPORT_RESERVED(46)
    HVTRANSPORT_RESERVED(47)
    // The play position in a unit (in/out: the unit of the answer).
    virtual HRESULT STDMETHODCALLTYPE GetPosition(int64_t* position, int32_t* unit, int32_t flags) = 0; // 48
    HVTRANSPORT_RESERVED(49)
    HVTRANSPORT_RESERVED(50)
    HVTRANSPORT_RESERVED(51)
    HVTRANSPORT_RESERVED(52)
    HVTRANSPORT_RESERVED(53)
    virtual HRESULT STDMETHODCALLTYPE SetOption(int32_t option, int32_t* value) = 0; // 54
    HVTRANSPORT_RESERVED(55)
    HVTRANSPORT_RESERVED(56)
    HVTRANSPORT_RESERVED(57)
    virtual HRESULT STDMETHODCALLTYPE SetPosition(int64_t position, int64_t reserved, int32_t unit) = 0; // 58
    // The end of timeline playback (INT64_MAX: none); playback stops there by itself.
    virtual HRESULT STDMETHODCALLTYPE SetEndPosition(int64_t end) = 0; // 59
    HVTRANSPORT_RESERVED(60)
    virtual HRESULT STDMETHODCALLTYPE SetPlayRegion(const _tag_looppoint* region) = 0; // 61
};

// Starts the transport once: every notification then goes to the callback with the context.
HVCORE_FN(HRESULT)
Transport_Init(PFNHVTRANSPORTNOTIFY callback, uint64_t context, uint32_t transportFlags, uint32_t mixerFlags,
               void* settings, IUnknown* progress);
HVCORE_FN(HRESULT) Transport_QueryInternalInterface(REFIID iid, void** out);
// Ends the transport: playback stops, the mixer is let go; E_UNEXPECTED when it was not started.
HVCORE_FN(HRESULT) Transport_Cleanup(void);
HVCORE_FN(void) Transport_SetAppGUIThreadID(DWORD thread);
// A second client (media previews): notifications of previews go to it while it is set.
HVCORE_FN(HRESULT) Transport_SetClientContext(PFNHVTRANSPORTNOTIFY callback, uint64_t context);
// Nested: the first suspension stops playback; 0 when done, 1 when it could not be done.
HVCORE_FN(HRESULT) Transport_SuspendEx(void);
HVCORE_FN(HRESULT) Transport_ResumeEx(int flag);
// Bits 0x10000, 0x20000 and 0x40000 for external synchronisation (never set here).
HVCORE_FN(uint32_t) Transport_GetStatus(void);
HVCORE_FN(HRESULT) Transport_ResumeListenForSync(void);
HVCORE_FN(HRESULT) Transport_SetTempo(uint32_t microsecondsPerQuarter);
HVCORE_FN(HRESULT) Transport_SetOffset(int64_t offset);

// The transport's timeline length: how far playback, scrolling and the scroll bars reach.
HVCORE_FN(void) Transport_SetLength(int64_t length);
HVCORE_FN(int64_t) Transport_GetLength(void);
// Number of Transport_SetLength calls so far (lets callers see whether the length was handed over).
HVCORE_FN(uint32_t) Transport_GetLengthChangeCount(void);
