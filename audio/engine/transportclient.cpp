#include "audio/engine/transportclient.h"
#include "audio/engine/timelinetransport.h"
#include "audio/engine/engine.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/enginehost.h"
#include "audio/engine/host_mixer.h"
#include "audio/engine/transportops.h"
#include "audio/engine/uimessages.h"

#include "audio/transport.h"
#include "control/controlsurface.h"
#include "dialogs/appprefs.h"
#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvmixdrivers.h"
#include "project/project.h"
#include "project/projectmix.h"
#include "project/tempomap.h"
#include "shell/services/appflags.h"
#include "shell/services/appidle.h"
#include "shell/services/appupdate.h"

#include <new>

namespace {

CTransportClient* g_client = nullptr;
HVTRANSPORTCONTEXT g_context{};
volatile LONG g_stopPending = 0;

constexpr uint32_t kRunning = HVTRANSPORT_MODE_RUNNING;
constexpr uint32_t kRecord = HVTRANSPORT_MODE_RECORD;
constexpr uint32_t kPreroll = HVTRANSPORT_MODE_PREROLL;
constexpr uint32_t kTimeline = HVTRANSPORT_MODE_TIMELINE;

// The answer to "is a project set" when none is.
constexpr HRESULT kNoProject = static_cast<HRESULT>(0x8004E001L);

// The update bit the transport raises when its state changed (the first update word).
constexpr uint32_t kDeviceState = 0x200;

void RaiseDeviceState() {
    HvApp_OrUpdateWord(0, kDeviceState);
}

void Post(UINT message, WPARAM w, LPARAM l) {
    HvEngine_PostToUi(message, w, l);
}

// The playback idle update: the play cursor of the timeline follows the transport.
void IdleUpdate(void* argument) {
    auto* context = static_cast<HVTRANSPORTCONTEXT*>(argument);
    if (!context || !(HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING)) return;
    HvTimelineTransport_PlayPosition(HvTransport_GetPosition(0));
}

void ShowStopFailure(int32_t result) {
    if (result >= 0) return;
    HvLog_Write(L"audio: playback stopped with 0x%08X", static_cast<unsigned>(result));
    if (HvEngine_Windowless()) return;
    CHVCraleInterface* host = HvEngineHost_Get();
    if (host && host->IsErrorPending())
        HvErrorHandler_MsgBox(HvEngine_FrameWindow(), 48, 12, host->GetPendingError(), nullptr, 0);
    else
        HvErrorHandler_MsgBox(HvEngine_FrameWindow(), 48, 11, result, nullptr, 0);
}

} // namespace

HVTRANSPORTCONTEXT* HvTransport_GetContext() {
    return &g_context;
}

CTransportClient* HvTransport_GetClient() {
    return g_client;
}

uint32_t HvTransport_GetState() {
    return HvTransport_GetStatus();
}

bool HvTransport_IsStopPending() {
    return InterlockedCompareExchange(&g_stopPending, 0, 0) != 0;
}

void HvTransport_SetContextProject(HVPROJECT* project) {
    // The engine renders the project it plays: when another one becomes current (or the current one goes),
    // playback of the old one stops before it can be closed.
    if (project != g_context.project && (HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING) && g_client)
        HvTransport_StopAt(g_context.project, -1, HVTRANSPORT_UNIT_TIME);
    g_context.project = project;
    // Nothing plays now: the engine's renders follow the current project, and never keep a closed one.
    HvEngineHost_GetContext()->project = project;
    if (CHVAudio5Engine* engine = HvAudioEngine_Get()) {
        WAVEFORMATEX mix{};
        Project_GetMixFormats(project, &mix, nullptr);
        engine->SetCurrentProject(project, project ? &mix : nullptr);
    }
}

// ---- creation ---------------------------------------------------------------------------------------------

CTransportClient* CTransportClient::Construct(void* block, uint32_t transportFlags, uint32_t mixerFlags,
                                              void* settings) {
    auto* c = new (block) CTransportClient;
    c->transportFlags = transportFlags;
    c->mixerFlags = mixerFlags;
    c->settings = settings;
    c->forwardShuttleRate = 10.0f;
    c->reverseShuttleRate = -10.0f;
    c->countInTempo = 120.0;
    return c;
}

HRESULT CTransportClient::Init() {
    mixerFlags = (mixerFlags & ~0x100u) | 0x1510000u;
    HRESULT hr = Transport_Init(HvTransport_NotifyCallback, reinterpret_cast<uint64_t>(this), transportFlags,
                                mixerFlags, settings, nullptr);
    if (FAILED(hr)) return hr;
    hr = Transport_QueryInternalInterface(IID_IHVTransport, reinterpret_cast<void**>(&transport));
    if (FAILED(hr)) return hr;
    Transport_SetAppGUIThreadID(HvApp_GetUIThreadId());
    int32_t zero = 0;
    transport->SetOption(256, &zero);
    requestEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (requestEvent) ResetEvent(requestEvent);
    requestWait = 1000;
    return S_OK;
}

HRESULT CTransportClient::Term() {
    HRESULT hr = Transport_Cleanup();
    if (transport) transport->Release();
    transport = nullptr;
    if (requestEvent) CloseHandle(requestEvent);
    requestEvent = nullptr;
    return hr;
}

HRESULT CTransportClient::SetRequestEvent(int flag) {
    if (!requestEvent) return S_OK;
    flag ? SetEvent(requestEvent) : ResetEvent(requestEvent);
    return S_OK;
}

HRESULT HvTransport_Create(uint32_t transportFlags, uint32_t mixerFlags) {
    void* block = HvMem_AllocZ(sizeof(CTransportClient));
    if (!block) {
        g_client = nullptr;
        return E_OUTOFMEMORY;
    }
    g_client = CTransportClient::Construct(block, transportFlags, mixerFlags, nullptr);
    HvEngine_CreateMessageWindow();
    HRESULT hr = g_client->Init();
    if (FAILED(hr)) return hr;
    HvTransport_SetProjectHandler(HvTransport_SetContextProject);
    g_context.project = HvEngine_CurrentProject();
    void* hostBlock = HvMem_AllocZ(sizeof(CHostMixer));
    if (!hostBlock) return hr;
    auto* host = new (hostBlock) CHostMixer;
    HvHostMixer_SetGlobal(host);
    hr = host->Init();
    if (FAILED(hr)) return hr;
    host->AddRef();
    hr = host->OpenDriver();
    if (FAILED(hr)) return hr;
    hr = host->InstallMixerSetup();
    if (FAILED(hr)) return hr;
    host->SetOption46(AppPrefs_Get()->setting10649 ? 0 : 1);
    return hr;
}

HRESULT HvTransport_Destroy() {
    HvTransport_SetProjectHandler(nullptr);
    if (CHostMixer* host = HvHostMixer_Get()) {
        host->Stop(1);
        host->Term();
        HvHostMixer_SetGlobal(nullptr);
        Mixer_SetActive(nullptr);
        if (host->transport) host->transport->SetMixer(nullptr);
        // The start-up reference is the last one; a host whose set-up failed before it never got it.
        if (host->refs == 0) host->AddRef();
        host->Release();
    }
    if (g_client) {
        g_client->Term();
        g_client->~CTransportClient();
        HvMem_Free(g_client);
        g_client = nullptr;
    }
    HvEngine_DestroyMessageWindow();
    HvTransport_SetStatus(0);
    InterlockedExchange(&g_stopPending, 0);
    return S_OK;
}

// ---- notifications ------------------------------------------------------------------------------------------

HRESULT CALLBACK HvTransport_NotifyCallback(IHVTransport* transport, uint32_t code, uint32_t* status,
                                            uint64_t context, int64_t* position, int32_t result) {
    auto* client = reinterpret_cast<CTransportClient*>(context);
    if (!client) return E_UNEXPECTED;
    return client->OnNotify(transport, code, status, position, result);
}

HRESULT CALLBACK HvTransport_ContextNotifyCallback(IHVTransport* transport, uint32_t code, uint32_t* status,
                                                   uint64_t context, int64_t* position, int32_t result) {
    if (!context || !g_client) return E_UNEXPECTED;
    return g_client->OnNotify(transport, code, status, position, result);
}

HRESULT CTransportClient::OnNotify(IHVTransport*, uint32_t code, uint32_t* statusWord, int64_t* positionWord,
                                   int32_t result) {
    const uint32_t status = statusWord ? *statusWord : 0;
    const int64_t position = positionWord ? *positionWord : -1;
    switch (code) {
        case HVTN_OPENRECORD:
            // Recording is a part of the host this program does not have yet.
            return E_NOTIMPL;
        case HVTN_STARTED:
        case HVTN_STARTED2:
            OnStarted(&g_context, position, HVTRANSPORT_UNIT_TIME, status);
            return S_OK;
        case HVTN_STOPPED:
            OnStopped(&g_context, position, HVTRANSPORT_UNIT_TIME, status, result);
            return S_OK;
        case HVTN_SYNCSTOPPED:
            OnStopped(&g_context, position, HVTRANSPORT_UNIT_TIME, status | HVTRANSPORT_MODE_SYNCSTOP, result);
            return S_OK;
        case HVTN_STOPATZERO:
            Post(HVFRAMEMSG_STOPATZERO, 0, 0);
            return E_NOTIMPL;
        case HVTN_BEGINLISTEN:
        case HVTN_ENDLISTEN:
            RaiseDeviceState();
            return S_OK;
        case HVTN_HELP:
            return E_NOTIMPL;
        case HVTN_PLAYMODE:
            g_context.project = HvEngine_CurrentProject();
            if (statusWord) {
                *statusWord |= HVTRANSPORT_MODE_PLAY;
                if (HvHostMixer_Get() && HvHostMixer_Get()->IsActive() && !AppPrefs_Get()->playWhileRecording)
                    *statusWord &= ~kRunning;
            }
            return S_OK;
        case HVTN_TAKEOVERBEGIN:
        case HVTN_TAKEOVEREND:
            return S_OK;
        case HVTN_STARTPOSITION: {
            g_context.project = HvEngine_CurrentProject();
            int64_t p = position;
            if (p < 0) {
                HvPlayViewState view{};
                HvTimelineTransport_GetViewState(&view);
                p = view.cursor;
            }
            if (positionWord) *positionWord = p;
            HVENGINECONTEXT* engine = HvEngineHost_GetContext();
            engine->project = g_context.project;
            engine->startPosition = p;
            if (statusWord) *statusWord |= HVTRANSPORT_MODE_PREVIEW;
            return S_OK;
        }
        case HVTN_HASPROJECT:
            return g_context.project || HvEngine_CurrentProject() ? S_OK : kNoProject;
        case HVTN_PREVIEWSTATUS:
            if (statusWord) *statusWord = g_context.previewStatus;
            return S_OK;
        case HVTN_PREVIEWSTARTED:
            OnPreviewStarted(&g_context, position, status);
            return S_OK;
        case HVTN_PREVIEWSTOPPED:
            OnPreviewStopped(&g_context, position, status, result);
            return S_OK;
        case 3:
        case 4:
        case 5:
        case 6:
        case 10:
        case 12:
        case 16:
        case 48:
        case 240:
        case 0x2500:
        case 0x4006:
        case 0x8006:
            return S_OK;
        default:
            return E_NOTIMPL;
    }
}

HRESULT CTransportClient::OnStarted(HVTRANSPORTCONTEXT* context, int64_t position, int unit, uint32_t status) {
    uint32_t set = 0;
    if (status & kRunning) set |= HVTRANSPORT_S_PLAYING;
    if ((status & kRecord) && !(status & kPreroll)) set |= HVTRANSPORT_S_RECORDING;
    if ((status & kRecord) && (status & kPreroll)) set |= HVTRANSPORT_S_ARMED;
    HvTransport_UpdateStatus(HVTRANSPORT_S_PLAYING | HVTRANSPORT_S_RECORDING | HVTRANSPORT_S_ARMED, set);
    if (!HvEngine_OnUiThread()) {
        Post(HVFRAMEMSG_STARTED, status, 0);
        return S_OK;
    }
    StartedOnUiThread(context, position, unit);
    return S_OK;
}

void CTransportClient::StartedOnUiThread(HVTRANSPORTCONTEXT* context, int64_t position, int unit) {
    if (unit == HVTRANSPORT_UNIT_TICKS) position = Project_TicksToTime(position);
    HvLog_Write(L"audio: playback started at %lld", static_cast<long long>(position));
    HvTimelineTransport_PlayState(1, position);
    if (HvApp_GetIdleCallback() != IdleUpdate) {
        HvApp_SetDefaultIdleCallback(0);
        HvApp_SetIdleCallback(IdleUpdate, AppPrefs_Get()->meterRefreshRate, context);
    }
}

LRESULT HvTransport_OnStartedMsg(uint32_t) {
    if (!g_client || !(HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING)) return 0;
    g_client->StartedOnUiThread(&g_context, HvTransport_GetPosition(0), HVTRANSPORT_UNIT_TIME);
    RaiseDeviceState();
    return 0;
}

HRESULT CTransportClient::OnStopped(HVTRANSPORTCONTEXT* context, int64_t position, int unit, uint32_t status,
                                    int32_t result) {
    uint32_t clear = 0;
    if (status & kRecord) clear |= HVTRANSPORT_S_RECORDING;
    if (status & kRunning) clear |= HVTRANSPORT_S_PLAYING;
    HvTransport_UpdateStatus(clear, 0);
    if (!HvEngine_OnUiThread()) {
        InterlockedExchange(&g_stopPending, 1);
        Post(HVFRAMEMSG_STOPPED, status, static_cast<LPARAM>(result));
        return S_OK;
    }
    StoppedOnUiThread(context, position, unit, status);
    return S_OK;
}

void CTransportClient::StoppedOnUiThread(HVTRANSPORTCONTEXT* context, int64_t position, int, uint32_t) {
    HvLog_Write(L"audio: playback stopped at %lld", static_cast<long long>(position));
    HvTimelineTransport_PlayState(0, -1);
    if (CHostMixer* host = HvHostMixer_Get()) host->StopRealTimeRender(0);
    if (HvApp_GetIdleCallback() == IdleUpdate) {
        HvApp_SetIdleCallback(nullptr, 0, nullptr);
        HvApp_SetDefaultIdleCallback(1);
    }
    RaiseDeviceState();
    if (context->project) Project_SetDirty(context->project, 0x8000);
    ControlSurface_NotifyChange(2, 0, 0, nullptr, nullptr);
    HvHostMixer_ClearLoopFunctions(0);
}

LRESULT HvTransport_OnStoppedMsg(uint32_t status, int32_t result) {
    if (g_client && !(HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING)) {
        g_client->StoppedOnUiThread(&g_context, HvTransport_GetPosition(0), HVTRANSPORT_UNIT_TIME,
                                    status & 0xCF7FFFFFu);
        ShowStopFailure(result);
        RaiseDeviceState();
    }
    if (status & kRecord) HvHostMixer_StartProcessing();
    if (result == 0x4E00D)
        HvTransport_Refresh(0, 0, 1);
    else if (status & HVTRANSPORT_MODE_SYNCSTOP)
        Transport_ResumeListenForSync();
    InterlockedExchange(&g_stopPending, 0);
    return 0;
}

HRESULT CTransportClient::OnPreviewStarted(HVTRANSPORTCONTEXT*, int64_t, uint32_t status) {
    uint32_t set = 0;
    if (status & kRunning) set |= HVTRANSPORT_S_PREVIEW;
    if (status & kTimeline) set |= HVTRANSPORT_S_TIMELINEPREVIEW;
    HvTransport_UpdateStatus(HVTRANSPORT_S_PREVIEW | HVTRANSPORT_S_TIMELINEPREVIEW, set);
    if (!HvEngine_OnUiThread()) Post(HVFRAMEMSG_PREVIEWSTARTED, status, 0);
    return S_OK;
}

HRESULT CTransportClient::OnPreviewStopped(HVTRANSPORTCONTEXT*, int64_t, uint32_t status, int32_t result) {
    uint32_t clear = 0;
    if (status & kRunning) clear |= HVTRANSPORT_S_PREVIEW;
    if (status & kTimeline) clear |= HVTRANSPORT_S_TIMELINEPREVIEW;
    HvTransport_UpdateStatus(clear, 0);
    if (!HvEngine_OnUiThread()) {
        InterlockedExchange(&g_stopPending, 1);
        Post(HVFRAMEMSG_PREVIEWSTOPPED, status, static_cast<LPARAM>(result));
    }
    return S_OK;
}

LRESULT HvTransport_OnPreviewStartedMsg(uint32_t) {
    RaiseDeviceState();
    return 0;
}

LRESULT HvTransport_OnPreviewStoppedMsg(uint32_t, int32_t result) {
    ShowStopFailure(result);
    RaiseDeviceState();
    InterlockedExchange(&g_stopPending, 0);
    return 0;
}

bool HvEngineHost_HandleFrameMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    switch (message) {
        case HVFRAMEMSG_STOPATZERO:
            HvTransport_StopAt(nullptr, 0, HVTRANSPORT_UNIT_TIME);
            break;
        case HVFRAMEMSG_STARTED:
            r = HvTransport_OnStartedMsg(static_cast<uint32_t>(wParam));
            break;
        case HVFRAMEMSG_STOPPED:
            r = HvTransport_OnStoppedMsg(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam));
            break;
        case HVFRAMEMSG_PREVIEWSTARTED:
            r = HvTransport_OnPreviewStartedMsg(static_cast<uint32_t>(wParam));
            break;
        case HVFRAMEMSG_PREVIEWSTOPPED:
            r = HvTransport_OnPreviewStoppedMsg(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam));
            break;
        case HVFRAMEMSG_UNBOUNDED:
            HvTransport_SetUnboundedLength();
            break;
        case HVFRAMEMSG_CHANGED:
            HvTransport_MarkChanged();
            break;
        case HVFRAMEMSG_ENGINEERROR:
            r = HvEngineHost_OnErrorMessage();
            break;
        default:
            return false;
    }
    if (result) *result = r;
    return true;
}
