#include "audio/transport.h"

#include <algorithm>
#include <cstdio>

namespace {
volatile LONG g_status = 0;
volatile LONG g_mixerActive = 0;
volatile LONG g_videoOutputs = 1;
} // namespace

uint32_t HvTransport_GetStatus() {
    return static_cast<uint32_t>(InterlockedCompareExchange(&g_status, 0, 0));
}

void HvTransport_SetStatus(uint32_t status) {
    InterlockedExchange(&g_status, static_cast<LONG>(status));
}

uint32_t HvTransport_UpdateStatus(uint32_t clear, uint32_t set) {
    for (;;) {
        const LONG old = InterlockedCompareExchange(&g_status, 0, 0);
        const LONG next = static_cast<LONG>((static_cast<uint32_t>(old) & ~clear) | set);
        if (InterlockedCompareExchange(&g_status, next, old) == old) return static_cast<uint32_t>(next);
    }
}

namespace {
PFNHVTRANSPORTPROJECT g_projectHandler = nullptr;
} // namespace

void HvTransport_SetProjectHandler(PFNHVTRANSPORTPROJECT handler) {
    g_projectHandler = handler;
}

void HvTransport_CurrentProjectChanged(HVPROJECT* project) {
    if (g_projectHandler) g_projectHandler(project);
}

bool HvTransport_IsRunning() {
    return (HvTransport_GetStatus() &
            (HVTRANSPORT_S_PLAYING | HVTRANSPORT_S_PREVIEW | HVTRANSPORT_S_TIMELINEPREVIEW)) != 0;
}

bool HvTransport_IsRecording() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_RECORDING) != 0;
}

int HvTransport_IsPlaying() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING) ? -1 : 0;
}

bool HvHostMixer_IsActive() {
    return InterlockedCompareExchange(&g_mixerActive, 0, 0) != 0;
}

void HvHostMixer_SetActive(bool active) {
    InterlockedExchange(&g_mixerActive, active ? 1 : 0);
}

int Transport_GetVideoOutputCount() {
    return static_cast<int>(InterlockedCompareExchange(&g_videoOutputs, 0, 0));
}

void Transport_SetVideoOutputCount(int count) {
    InterlockedExchange(&g_videoOutputs, std::clamp(count, 0, 8));
}

HRESULT Transport_QueryVideoOutputs(tHVLIST* outputs, tHVLIST* descriptions) {
    if (!outputs || !descriptions) return E_POINTER;
    HRESULT hr = HvList_CreateExZ(outputs, sizeof(HvVideoOutputInfo), 2, 2, 0x40000000, nullptr, 0, nullptr);
    if (FAILED(hr)) return hr;
    hr = HvList_CreateExZ(descriptions, sizeof(HvVideoOutputInfo), 2, 2, 0x40000000, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        HvList_Destroy(outputs);
        return hr;
    }
    int count = Transport_GetVideoOutputCount();
    for (int i = 0; i < count && SUCCEEDED(hr); ++i) {
        HvVideoOutputInfo info{};
        info.index = i;
        info.kind = i == 0 ? 0 : 1;
        swprintf(info.name, 64, i == 0 ? L"Main" : L"Output %d", i + 1);
        hr = HvList_InsertList(outputs, -1, &info, 1);
        if (SUCCEEDED(hr)) hr = HvList_InsertList(descriptions, -1, &info, 1);
    }
    if (FAILED(hr)) {
        HvList_Destroy(outputs);
        HvList_Destroy(descriptions);
    }
    return hr;
}
