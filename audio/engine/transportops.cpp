#include "audio/engine/transportops.h"
#include "audio/engine/engine_shell.h"
#include "audio/engine/host_mixer.h"
#include "audio/engine/timelinetransport.h"
#include "audio/engine/transportclient.h"

#include "audio/transport.h"
#include "control/controlsurface.h"
#include "dialogs/appprefs.h"
#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvloop.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/tempomap.h"
#include "shell/services/appframe.h"
#include "shell/services/appupdate.h"

#include <algorithm>
#include <climits>

namespace {

HVPLAYREQUEST g_last{};

IHVTransport* Internal() {
    CTransportClient* c = HvTransport_GetClient();
    return c ? c->transport : nullptr;
}

bool IsRecordingNow() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_RECORDING) != 0;
}

int64_t ToTime(int64_t ticks) {
    return Project_TicksToTime(ticks);
}

} // namespace

const HVPLAYREQUEST* HvTransport_GetLastPlayRequest() {
    return &g_last;
}

HRESULT CTransportClient::BuildPlayRegion(int64_t start, int64_t regionStart, int64_t regionLength, int unit, int loop,
                                          _tag_looppoint* r) {
    *r = _tag_looppoint{};
    r->start = r->startSamples = r->length = r->lengthSamples = -1;
    r->reserved1 = -1;
    int used = loop;
    if (unit == HVTRANSPORT_UNIT_TICKS) {
        if (!Project_GetTempoMap(HvEngine_CurrentProject())) return S_FALSE;
        if (regionStart >= 0) r->start = ToTime(regionStart);
        if (regionStart >= 0 && regionLength >= 0) r->length = ToTime(regionStart + regionLength) - r->start;
        if (start >= 0 && regionStart >= 0 && regionLength >= 0 && loop && r->start + r->length < ToTime(start))
            used = 0;
    } else {
        r->start = regionStart;
        r->length = regionLength;
    }
    r->enabled = used;
    r->requested = loop;
    r->format = HVTRANSPORT_UNIT_TIME;
    return S_OK;
}

HRESULT CTransportClient::Play(int64_t start, int64_t end, int64_t regionStart, int64_t regionLength, int unit,
                               int loop, double rate) {
    if (!transport) return E_UNEXPECTED;
    if (IsRecordingNow()) return HV_S_NOTHINGDONE;
    if (HvTransport_IsStopPending()) return S_FALSE;
    _tag_looppoint region;
    HRESULT hr = BuildPlayRegion(start, regionStart, regionLength, unit, loop, &region);
    if (hr != S_OK) return hr;
    const bool clamp = loop && AppPrefs_Get()->loopClamp != 0;
    if (unit == HVTRANSPORT_UNIT_TICKS) {
        start = ToTime(start);
        if (end >= 0) end = ToTime(end);
        regionStart = region.start;
        regionLength = region.length;
        unit = HVTRANSPORT_UNIT_TIME;
    }
    if (end < 0) end = INT64_MAX;
    if (clamp && regionStart >= 0 && regionLength >= 0) start = std::clamp(start, regionStart, regionStart + regionLength);
    HVPROJECT* project = HvEngine_CurrentProject();
    g_last = {project, start, end, regionStart, regionLength, loop, rate};
    HvTransport_GetContext()->project = project;
    HvEngineHost_GetContext()->project = project;
    transport->SetRate(rate, 0);
    transport->SetEndPosition(end);
    transport->SetPlayRegion(&region);
    CHostMixer* host = HvHostMixer_Get();
    if (host) {
        host->StartRealTimeRender();
        if (host->mixer) host->mixer->SetPlayOption(0);
    }
    hr = transport->Start(HVTRANSPORT_MODE_PLAY, start, unit);
    if (hr == S_OK) {
        ControlSurface_NotifyChange(2, 0, 0, nullptr, nullptr);
        return hr;
    }
    HvApp_CloseSplash();
    HvLog_Write(L"audio: playback could not start (0x%08X)", static_cast<unsigned>(hr));
    if (!HvEngine_Windowless()) HvErrorHandler_MsgBox(HvEngine_FrameWindow(), 48, 11, hr, nullptr, 0);
    if (host) host->StopRealTimeRender(1);
    return hr;
}

HRESULT CTransportClient::Relocate(int64_t start, int64_t end, int64_t regionStart, int64_t regionLength, int unit,
                                   int loop) {
    if (!transport || IsRecordingNow()) return S_FALSE;
    CHostMixer* host = HvHostMixer_Get();
    if (host) host->StopRealTimeRender(0);
    _tag_looppoint region;
    HRESULT hr = BuildPlayRegion(start, regionStart, regionLength, unit, loop, &region);
    if (hr != S_OK) return hr;
    if (unit == HVTRANSPORT_UNIT_TICKS) {
        if (start >= 0) start = ToTime(start);
        if (end >= 0) end = ToTime(end);
        unit = HVTRANSPORT_UNIT_TIME;
    } else if (end < 0) {
        end = INT64_MAX;
    }
    g_last.project = HvEngine_CurrentProject();
    if (end != -1) g_last.end = end;
    if (regionStart != -1) g_last.regionStart = regionStart;
    if (regionLength != -1) g_last.regionLength = regionLength;
    g_last.loop = loop;
    int64_t effective = start;
    if (loop && AppPrefs_Get()->loopClamp && regionStart >= 0 && regionLength >= 0)
        effective = std::clamp(start, regionStart, regionStart + regionLength);
    HvPlayViewState view{};
    HvTimelineTransport_GetViewState(&view);
    const bool atCursor = start < 0 || start == view.cursor;
    return transport->Relocate(atCursor ? 0xB0000000u : 0x30000000u, effective, end, unit, &region);
}

HRESULT CTransportClient::Stop(int64_t position, int unit) {
    if (!transport) return S_OK;
    HRESULT hr = S_OK;
    const uint32_t state = HvTransport_GetStatus();
    if (state & HVTRANSPORT_S_PLAYING) {
        hr = transport->Stop((state & HVTRANSPORT_S_ARMED) ? 0xBC800000u : HVTRANSPORT_MODE_PLAY);
        if (position >= 0) SetPosition(position, unit);
    }
    ControlSurface_NotifyChange(2, 0, 0, nullptr, nullptr);
    int64_t none = -1;
    ControlSurface_NotifyChange(16, 0, 0, &none, nullptr);
    return hr;
}

HRESULT CTransportClient::SetPosition(int64_t position, int unit) {
    if (!transport) return S_FALSE;
    if (unit == HVTRANSPORT_UNIT_TICKS) {
        position = TempoMap_TicksToTimeLive(Project_GetTempoMap(HvEngine_CurrentProject()), position);
        unit = HVTRANSPORT_UNIT_TIME;
    }
    HRESULT hr = transport->SetPosition(position, -1, unit);
    ControlSurface_NotifyChange(16, 0, 0, &position, nullptr);
    return hr;
}

HRESULT CTransportClient::SetRate(double rate) {
    if (!transport) return S_FALSE;
    if (HvTransport_IsRecording()) return HV_S_NOTHINGDONE;
    HRESULT hr = transport->SetRate(rate, 0);
    ControlSurface_NotifyChange(2, 0, 0, nullptr, nullptr);
    HvApp_OrUpdateWord(0, 0x200);
    return hr;
}

// ---- the global operations ----------------------------------------------------------------------------------

HRESULT HvTransport_Relocate(HVPROJECT*, int64_t start, int64_t end, int64_t regionStart, int64_t regionLength,
                             int unit, int loop, int loopFunctions) {
    HvHostMixer_ClearLoopFunctions(loopFunctions);
    CTransportClient* c = HvTransport_GetClient();
    return c ? c->Relocate(start, end, regionStart, regionLength, unit, loop) : E_UNEXPECTED;
}

HRESULT HvTransport_StopAt(HVPROJECT*, int64_t position, int unit) {
    CTransportClient* c = HvTransport_GetClient();
    if (!c || !HvHostMixer_Get()) return E_UNEXPECTED;
    return c->Stop(position, unit);
}

HRESULT HvTransport_StopAtOrPreview(HVPROJECT* project, int64_t position) {
    HRESULT hr = HvTransport_StopAt(project, position, HVTRANSPORT_UNIT_TIME);
    if (hr == HV_S_NOTHINGDONE) HvTransport_StopPreview(0);
    return hr;
}

HRESULT HvTransport_StopPreview(int) {
    // Media previews are a part of the host this program does not have yet: none runs.
    return S_FALSE;
}

HRESULT HvTransport_SetPosition(int64_t position) {
    CTransportClient* c = HvTransport_GetClient();
    return c ? c->SetPosition(position, HVTRANSPORT_UNIT_TIME) : S_FALSE;
}

int64_t HvTransport_GetPosition(int) {
    int32_t unit = HVTRANSPORT_UNIT_TIME;
    return HvTransport_GetPositionEx(0, &unit);
}

int64_t HvTransport_GetPositionEx(int, int32_t* unit) {
    IHVTransport* t = Internal();
    if (!t) return 0;
    if (unit && *unit == HVTRANSPORT_UNIT_TICKS) {
        int64_t value = 0;
        int32_t u = HVTRANSPORT_UNIT_TIME;
        t->GetPosition(&value, &u, 0);
        HVPROJECT* project = HvEngine_CurrentProject();
        if (!project || value <= 0) return 0;
        Project_Lock(project, 0);
        const int64_t ticks = TempoMap_TimeToTicks(Project_GetTempoMap(project), value);
        Project_Unlock(project, 0);
        return ticks;
    }
    int64_t value = 0;
    t->GetPosition(&value, unit, 0);
    return value;
}

int64_t HvTransport_GetPositionRaw(int32_t* unit) {
    IHVTransport* t = Internal();
    if (!t) return 0;
    int64_t value = 0;
    t->GetPosition(&value, unit, 0);
    return value;
}

double HvTransport_GetRate() {
    IHVTransport* t = Internal();
    double rate = 1.0;
    if (!t || FAILED(t->GetRate(&rate))) return 1.0;
    return rate;
}

HRESULT HvTransport_SetRate(double rate) {
    CTransportClient* c = HvTransport_GetClient();
    return c ? c->SetRate(rate) : S_FALSE;
}

HRESULT HvTransport_Refresh(int stopAll, int resetMixer, int) {
    CTransportClient* c = HvTransport_GetClient();
    if (!c || !HvHostMixer_Get()) return S_OK;
    if (stopAll) HvHostMixer_EnableProcessing(0);
    const uint32_t state = HvTransport_GetStatus();
    const bool playing = state & HVTRANSPORT_S_PLAYING;
    const bool previewing = state & (HVTRANSPORT_S_PREVIEW | HVTRANSPORT_S_TIMELINEPREVIEW);
    const bool reset = resetMixer && HvHostMixer_Get()->IsActive();
    if (playing) c->Stop(-1, HVTRANSPORT_UNIT_TIME);
    if (previewing) HvTransport_StopPreview(1);
    if (reset) HvHostMixer_ResetContext();
    return S_OK;
}

HRESULT HvTransport_Shutdown() {
    HvTransport_Refresh(1, 1, 1);
    if (CHostMixer* h = HvHostMixer_Get())
        if (h->mixer) h->mixer->Locate(0, 0, 0);
    HvHostMixer_SetDeviceActive(0);
    return S_OK;
}

HRESULT HvTransport_Suspend() {
    HRESULT hr = Transport_SuspendEx();
    CHostMixer* h = HvHostMixer_Get();
    if (h && h->mixer && h->suspendNesting++ == 0) {
        h->StopDevice();
        h->CloseDevice();
    }
    return hr;
}

HRESULT HvTransport_Resume(int flag) {
    CHostMixer* h = HvHostMixer_Get();
    if (h && h->mixer && h->suspendNesting > 0 && --h->suspendNesting == 0) {
        h->OpenDevice();
        h->StartDevice();
    }
    return Transport_ResumeEx(flag);
}

HRESULT HvTransport_ResumeRaw(int flag) {
    return Transport_ResumeEx(flag);
}

HRESULT HvTransport_SetUnboundedLength() {
    Transport_SetLength(0x0FFFFFFFFFFFFFFFLL);
    HvApp_OrUpdateWord(0, 0x200);
    return S_OK;
}

HRESULT HvTransport_MarkChanged() {
    HvApp_OrUpdateWord(0, 0x200);
    return S_OK;
}

HRESULT HvTransport_SyncTempo(HVPROJECT* project) {
    const HVTEMPOMAP* map = Project_GetTempoMap(project);
    return Transport_SetTempo(map ? TempoMap_GetTempoAt(map, 0, nullptr) : 500000);
}

HRESULT HvTransport_SyncOffset(HVPROJECT* project) {
    if (!project) return S_FALSE;
    return Transport_SetOffset(Project_GetRulerOffset(project));
}

// ---- state tests --------------------------------------------------------------------------------------------

int HvTransport_IsStopped() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING) ? 0 : 1;
}
int HvTransport_IsPreviewPlaying() {
    return (HvTransport_GetStatus() & (HVTRANSPORT_S_PREVIEW | HVTRANSPORT_S_TIMELINEPREVIEW)) ? 1 : 0;
}
int HvTransport_IsTimelinePreview() {
    const uint32_t s = HvTransport_GetStatus();
    return (s & HVTRANSPORT_S_TIMELINEPREVIEW) && !(s & HVTRANSPORT_S_PREVIEW) ? 1 : 0;
}
int HvTransport_IsPreviewIdle() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_PREVIEW) ? 0 : 1;
}
int HvTransport_IsBusy() {
    return (HvTransport_GetStatus() & 0x1F) ? 1 : 0;
}
int HvTransport_IsShuttleForward() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_FORWARDSHUTTLE) ? -1 : 0;
}
int HvTransport_IsShuttleReverse() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_REVERSESHUTTLE) ? -1 : 0;
}
int HvTransport_IsScrubbing() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_SCRUB) ? -1 : 0;
}
int HvTransport_IsJogging() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_JOG) ? -1 : 0;
}
