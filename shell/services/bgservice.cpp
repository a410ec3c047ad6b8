#include "shell/services/bgservice.h"

#include "hvcore/hvlist.h"
#include "hvcore/hvresult.h"
#include "rizu/divazaz/hvguard.h"

#include <objbase.h>

namespace {

struct BgClient {
    void* cache;
    PFNHVBGSERVICEPOLL poll;
    int32_t lastTime; // 0 while the cache's results have been reported
};

struct BgService {
    tHVLIST clients;
    uint32_t ownerThreadId;
    HANDLE wakeEvent;
    HANDLE thread;
    DWORD threadId;
    tHVLIST commands;
    HANDLE ackEvent;
};

BgService g_service = {};
// Pauses come from the UI thread and from the task thread (an undo run): the count and the hand-shake of the
// outermost pause go under one lock, so a second pauser also returns only once the thread has left its pass.
CRITICAL_SECTION g_pauseLock;
INIT_ONCE g_pauseLockOnce = INIT_ONCE_STATIC_INIT;
volatile LONG g_pauseCount = 0;
volatile LONG g_throttle = 100;

constexpr uint32_t kListFlags = HVLIST_F_LOCKED | 0x4;

BOOL CALLBACK InitPauseLock(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&g_pauseLock);
    return TRUE;
}

CRITICAL_SECTION* PauseLock() {
    InitOnceExecuteOnce(&g_pauseLockOnce, InitPauseLock, nullptr, nullptr);
    return &g_pauseLock;
}

PFNHVBGSERVICEPLAYING g_playing = nullptr;

bool PlaybackRuns() {
    const PFNHVBGSERVICEPLAYING playing = g_playing;
    return playing && playing();
}

// Serves every client once; whether any produced a frame.
bool PollClientsOnce() {
    bool produced = false;
    for (int j = 0;; ++j) {
        // A pause asked for while the pass runs ends the pass before the next client: the pauser waits for the
        // acknowledge, and no cache may be served once it holds the count.
        if (InterlockedCompareExchange(&g_pauseCount, 0, 0) > 0) return false;
        HvList_Lock(&g_service.clients);
        if (j >= g_service.clients.nItems) {
            HvList_Unlock(&g_service.clients);
            break;
        }
        const BgClient client = static_cast<BgClient*>(HvList_GetItem(&g_service.clients, j))[0];
        HvList_Unlock(&g_service.clients);
        const int32_t now = static_cast<int32_t>(GetTickCount());
        int reported = 0;
        const int32_t elapsed = client.lastTime ? now - client.lastTime : 0;
        if (client.poll && client.poll(client.cache, elapsed, &reported)) produced = true;
        HvList_Lock(&g_service.clients);
        if (j < g_service.clients.nItems) {
            auto* entry = static_cast<BgClient*>(HvList_GetItem(&g_service.clients, j));
            if (entry->cache == client.cache) entry->lastTime = reported ? 0 : (entry->lastTime ? entry->lastTime : (now ? now : 1));
        }
        HvList_Unlock(&g_service.clients);
    }
    return produced;
}

void PollClients() {
    int32_t pending = 0;
    for (;;) {
        const bool produced = PollClientsOnce();
        const LONG throttle = g_throttle;
        if (PlaybackRuns() && throttle >= 0) Sleep(static_cast<DWORD>(throttle));
        HvBgService_PeekCommand(&pending);
        if (!produced || pending) return;
    }
}

intptr_t ThreadBody(void*) {
    int32_t code = 0;
    for (;;) {
        if (code == HVBGSERVICE_CMD_QUIT) return 0;
        if (code == 0) WaitForSingleObject(g_service.wakeEvent, INFINITE);
        HvBgService_TakeCommand(&code);
        if (code == HVBGSERVICE_CMD_PAUSE) {
            code = 0;
            ResetEvent(g_service.wakeEvent);
            SetEvent(g_service.ackEvent);
            continue;
        }
        if (code != HVBGSERVICE_CMD_QUIT) PollClients();
    }
}

DWORD WINAPI ServiceThread(void*) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HvSeh_GuardCall("VideoCache", ThreadBody, nullptr);
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void Clear() {
    if (g_service.clients.cbItem) HvList_Destroy(&g_service.clients);
    if (g_service.commands.cbItem) HvList_Destroy(&g_service.commands);
    if (g_service.wakeEvent) CloseHandle(g_service.wakeEvent);
    if (g_service.ackEvent) CloseHandle(g_service.ackEvent);
    g_service = {};
}

} // namespace

HRESULT HvBgService_Start() {
    if (g_service.thread) return S_OK;
    Clear();
    HRESULT hr = HvList_CreateExZ(&g_service.clients, sizeof(BgClient), 0, 0, kListFlags, nullptr, 0, nullptr);
    if (SUCCEEDED(hr))
        hr = HvList_CreateExZ(&g_service.commands, sizeof(int32_t), 0, 0, kListFlags, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        Clear();
        return hr;
    }
    g_service.ownerThreadId = GetCurrentThreadId();
    // Created signalled: the thread makes one pass as soon as it runs.
    g_service.wakeEvent = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    g_service.ackEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (g_service.wakeEvent && g_service.ackEvent)
        g_service.thread = CreateThread(nullptr, 0, ServiceThread, nullptr, 0, &g_service.threadId);
    if (!g_service.thread) {
        Clear();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void HvBgService_Stop() {
    if (g_service.thread) {
        HvBgService_PostCommand(HVBGSERVICE_CMD_QUIT);
        SetEvent(g_service.wakeEvent);
        WaitForSingleObject(g_service.thread, INFINITE);
        CloseHandle(g_service.thread);
        g_service.thread = nullptr;
    }
    Clear();
}

bool HvBgService_IsRunning() {
    return g_service.thread != nullptr;
}

void HvBgService_Pause() {
    CRITICAL_SECTION* lock = PauseLock();
    EnterCriticalSection(lock);
    // The thread itself (a cache that pauses while it is served) must not wait for its own acknowledge.
    if (InterlockedIncrement(&g_pauseCount) == 1 && g_service.thread && GetCurrentThreadId() != g_service.threadId) {
        ResetEvent(g_service.ackEvent);
        if (SUCCEEDED(HvBgService_PostCommand(HVBGSERVICE_CMD_PAUSE)))
            WaitForSingleObject(g_service.ackEvent, INFINITE);
    }
    LeaveCriticalSection(lock);
}

void HvBgService_Resume() {
    CRITICAL_SECTION* lock = PauseLock();
    EnterCriticalSection(lock);
    const LONG count = InterlockedDecrement(&g_pauseCount);
    if (count < 0)
        InterlockedExchange(&g_pauseCount, 0);
    else if (count == 0 && g_service.wakeEvent)
        SetEvent(g_service.wakeEvent);
    LeaveCriticalSection(lock);
}

int HvBgService_GetPauseCount() {
    return static_cast<int>(InterlockedCompareExchange(&g_pauseCount, 0, 0));
}

HRESULT HvBgService_AddClient(void* cache, PFNHVBGSERVICEPOLL poll) {
    if (!g_service.clients.cbItem) return HV_E_NOTINITIALIZED;
    const BgClient client = {cache, poll, 0};
    return HvList_InsertList(&g_service.clients, -1, &client, 1);
}

int HvBgService_RemoveClient(void* cache) {
    if (!g_service.clients.cbItem) return 0;
    HvBgService_Pause();
    HvList_Lock(&g_service.clients);
    for (int i = 0; i < g_service.clients.nItems; ++i)
        if (static_cast<BgClient*>(HvList_GetItem(&g_service.clients, i))->cache == cache) {
            HvList_DeleteList(&g_service.clients, i, 1, 0);
            break;
        }
    HvList_Unlock(&g_service.clients);
    HvBgService_Resume();
    return 0;
}

void HvBgService_Wake() {
    if (g_service.wakeEvent) SetEvent(g_service.wakeEvent);
}

HRESULT HvBgService_PostCommand(int32_t code) {
    if (!g_service.commands.cbItem) return HV_E_NOTINITIALIZED;
    const HRESULT hr = HvList_InsertList(&g_service.commands, code == HVBGSERVICE_CMD_QUIT ? 0 : -1, &code, 1);
    if (SUCCEEDED(hr)) SetEvent(g_service.wakeEvent);
    return hr;
}

void HvBgService_PeekCommand(int32_t* code) {
    *code = 0;
    if (!g_service.commands.cbItem) return;
    HvList_Lock(&g_service.commands);
    if (g_service.commands.nItems > 0) *code = *static_cast<int32_t*>(HvList_GetItem(&g_service.commands, 0));
    HvList_Unlock(&g_service.commands);
}

void HvBgService_TakeCommand(int32_t* code) {
    *code = 0;
    if (!g_service.commands.cbItem) return;
    HvList_Lock(&g_service.commands);
    if (g_service.commands.nItems > 0) {
        *code = *static_cast<int32_t*>(HvList_GetItem(&g_service.commands, 0));
        HvList_DeleteList(&g_service.commands, 0, 1, 0);
    }
    HvList_Unlock(&g_service.commands);
}

void HvBgService_SetPlaybackThrottle(int32_t milliseconds) {
    InterlockedExchange(&g_throttle, milliseconds);
}

void HvBgService_SetPlayingQuery(PFNHVBGSERVICEPLAYING playing) {
    g_playing = playing;
}
