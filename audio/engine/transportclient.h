// The transport client: the program's one client of the core library's transport. It initialises the
// transport at start-up, receives every notification through one callback, keeps the state word the whole
// program reads, and moves the work of each notification onto the UI thread (frame messages 1849-1855).
#pragma once
#include "hvcore/hvtransport.h"

#include <windows.h>

#include <stdint.h>

struct HVPROJECT;

// Frame messages of the transport.
enum : UINT {
    HVFRAMEMSG_STOPATZERO = 1849,
    HVFRAMEMSG_STARTED = 1850,
    HVFRAMEMSG_STOPPED = 1851,
    HVFRAMEMSG_PREVIEWSTARTED = 1852,
    HVFRAMEMSG_PREVIEWSTOPPED = 1853,
    HVFRAMEMSG_UNBOUNDED = 1854,
    HVFRAMEMSG_CHANGED = 1855,
};

// The transport client context.
struct HVTRANSPORTCONTEXT {
    HVPROJECT* project;
    void* previewOwner;
    void* previewData;
    uint32_t previewStatus;
    int64_t recordStart;
    int64_t recordEnd;
    int32_t recordUnit;
    int32_t recordLoop;
};
HVTRANSPORTCONTEXT* HvTransport_GetContext();

class CTransportClient {
public:
    static CTransportClient* Construct(void* block, uint32_t transportFlags, uint32_t mixerFlags, void* settings);
    HRESULT Init();
    HRESULT Term();
    HRESULT SetRequestEvent(int flag);
    HRESULT OnNotify(IHVTransport* transport, uint32_t code, uint32_t* status, int64_t* position, int32_t result);
    HRESULT OnStarted(HVTRANSPORTCONTEXT* context, int64_t position, int unit, uint32_t status);
    HRESULT OnStopped(HVTRANSPORTCONTEXT* context, int64_t position, int unit, uint32_t status, int32_t result);
    HRESULT OnPreviewStarted(HVTRANSPORTCONTEXT* context, int64_t position, uint32_t status);
    HRESULT OnPreviewStopped(HVTRANSPORTCONTEXT* context, int64_t position, uint32_t status, int32_t result);
    // Steps of OnStarted and OnStopped that run on the UI thread.
    void StartedOnUiThread(HVTRANSPORTCONTEXT* context, int64_t position, int unit);
    void StoppedOnUiThread(HVTRANSPORTCONTEXT* context, int64_t position, int unit, uint32_t status);

    // Transport operations (13.105).
    HRESULT Play(int64_t start, int64_t end, int64_t regionStart, int64_t regionLength, int unit, int loop,
                 double rate);
    HRESULT Relocate(int64_t start, int64_t end, int64_t regionStart, int64_t regionLength, int unit, int loop);
    HRESULT Stop(int64_t position, int unit);
    HRESULT SetPosition(int64_t position, int unit);
    HRESULT SetRate(double rate);
    HRESULT BuildPlayRegion(int64_t start, int64_t regionStart, int64_t regionLength, int unit, int loop,
                            struct _tag_looppoint* record);

    // Fields, in order.
    IHVTransport* transport;
    uint32_t transportFlags;
    uint32_t mixerFlags;
    void* settings;
    HANDLE requestEvent;
    uint32_t requestWait;
    volatile LONG state;
    float forwardShuttleRate;
    float reverseShuttleRate;
    int64_t countInPosition;
    double countInTempo;
    uint16_t countInMeter[2];
};

CTransportClient* HvTransport_GetClient();
uint32_t HvTransport_GetState();
// The stop-pending flag: set while a stop posted to the frame waits for its handler.
bool HvTransport_IsStopPending();

// Start-up and shut-down of the transport client, the transport and the host mixer.
HRESULT HvTransport_Create(uint32_t transportFlags, uint32_t mixerFlags);
HRESULT HvTransport_Destroy();
HRESULT CALLBACK HvTransport_NotifyCallback(IHVTransport* transport, uint32_t code, uint32_t* status, uint64_t context,
                                            int64_t* position, int32_t result);
HRESULT CALLBACK HvTransport_ContextNotifyCallback(IHVTransport* transport, uint32_t code, uint32_t* status,
                                                   uint64_t context, int64_t* position, int32_t result);
// The frame's handlers of messages 1850-1853.
LRESULT HvTransport_OnStartedMsg(uint32_t status);
LRESULT HvTransport_OnStoppedMsg(uint32_t status, int32_t result);
LRESULT HvTransport_OnPreviewStartedMsg(uint32_t status);
LRESULT HvTransport_OnPreviewStoppedMsg(uint32_t status, int32_t result);
void HvTransport_SetContextProject(HVPROJECT* project);
// Handles one frame message of the audio engine and its host (1849-1855, 1937); false for any other.
bool HvEngineHost_HandleFrameMessage(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
