// The program's message loop on the UI thread: every key press passes the key maps first, a modeless dialog
// gets its keyboard navigation, and when the queue runs dry the idle step hands the update words to the frame
// and runs the idle work.
#include "shell/services/appflags.h"
#include "shell/services/appidle.h"
#include "shell/appstate.h"
#include "shell/services/appupdate.h"
#include "shell/craleapp.h"
#include "shell/frame.h"
#include "shell/keyroute.h"
#include "shell/mainframe.h"

#include "rizu/divazaz/hvdraghandler.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvkeymap.h"

#include <mmsystem.h>

#include <vector>

namespace {

// A drag that auto-scrolls makes its window's mouse handler the application's message hook; like the framework's
// own loop, this one lets the hook step on every idle turn and, while messages stream in, at most this often.
constexpr DWORD kHookIntervalMs = 100;

// The loop wakes at least this often, so that bits that worker threads OR into the update words reach the
// windows even when no message arrives.
constexpr DWORD kIdleWakeMs = 100;

PFNHVAPPMSGFILTER g_filter = nullptr;
void* g_filterContext = nullptr;
HWND g_modeless = nullptr;

struct IdleStep {
    PFNHVIDLESTEP step;
    void* context;
};
std::vector<IdleStep> g_idleSteps;

// Painting, mouse moves and timers do not restart the idle passes.
bool KeepsIdlePass(UINT message) {
    return message == WM_PAINT || message == WM_NCMOUSEMOVE || message == WM_MOUSEMOVE ||
           message == WM_TIMER || message == 0x0118;
}

// One message through the loop's stations; false when the message was consumed before dispatching.
bool Route(MSG* msg) {
    if (g_filter && g_filter(msg, g_filterContext)) return false;
    if (!HvFrame_IsKeyRoutingBlocked() && KeyMap_RouteMessage(HvFrame_GetFocusedDockWindow(), msg))
        return false;
    HWND modeless = g_modeless;
    if (modeless && IsWindow(modeless) && !KeyMap_IsHotkeyWindowMessage(msg) &&
        IsDialogMessageW(modeless, msg))
        return false;
    return true;
}

// The framework's idle levels, level by level, until none has work.
bool RunIdleLevels() {
    CHvApp* app = HvGetApp();
    if (!app) return false;
    bool any = false;
    for (int pass = 0; pass < 64; ++pass) {
        if (PeekMessageW(nullptr, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD)) break;
        if (app->WaitForWork(pass, 0) != 1) break;
        any = true;
    }
    return any;
}

} // namespace

int HvApp_SetMessageHook(PFNHVAPPMSGFILTER filter, void* context) {
    if (filter && g_filter && (g_filter != filter || g_filterContext != context)) return 0;
    g_filter = filter;
    g_filterContext = filter ? context : nullptr;
    return 1;
}

void HvApp_SetModelessDialog(HWND window) {
    g_modeless = window;
    if (!window) KeyMap_SetHotkeyWindow(nullptr);
}

HWND HvApp_GetModelessDialog() {
    return g_modeless;
}

HRESULT HvApp_AddIdleStep(PFNHVIDLESTEP step, void* context) {
    if (!step) return E_INVALIDARG;
    try {
        g_idleSteps.push_back({step, context});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void HvApp_RemoveIdleStep(PFNHVIDLESTEP step, void* context) {
    for (size_t i = g_idleSteps.size(); i-- > 0;)
        if (g_idleSteps[i].step == step && g_idleSteps[i].context == context)
            g_idleSteps.erase(g_idleSteps.begin() + static_cast<ptrdiff_t>(i));
}

void HvApp_OnIdleUpdates() {
    HvApp_FlushFrameUpdates();
    // Idle work touches windows: on another thread only the flush is asked for.
    const uint32_t ui = HvApp_GetUIThreadId();
    if (ui && ui != GetCurrentThreadId()) return;
    std::vector<IdleStep> steps = g_idleSteps;
    for (const IdleStep& s : steps) s.step(s.context);
}

namespace shell {

int MainFrame_RunMessageLoop() {
    CHvApp* app = HvGetApp();
    if (app) app->SetRunState(HVAPP_RUN_LOOP);
    if (HvFrame_GetWindow()) HvApp_SetStateFlags(HVAPPSTATE_FRAMEREADY, HVAPPSTATE_FRAMEREADY);
    bool idleWanted = true;
    DWORD lastHook = timeGetTime();
    MSG msg = {};
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                if (app) app->SetRunState(HVAPP_RUN_STOPPING);
                HvApp_SetStateFlags(HVAPPSTATE_FRAMEREADY, 0);
                return static_cast<int>(msg.wParam);
            }
            if (!KeepsIdlePass(msg.message)) idleWanted = true;
            if (CHvDragHandler* hook = app ? app->GetMessageHook() : nullptr) {
                if (timeGetTime() - lastHook >= kHookIntervalMs) {
                    const int handled = hook->OnDragTimer(&msg);
                    lastHook = timeGetTime();
                    if (handled) continue;
                }
            }
            if (!Route(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The queue is empty: the idle step.
        HvApp_OnIdleUpdates();
        if (idleWanted) idleWanted = RunIdleLevels();
        if (CHvDragHandler* hook = app ? app->GetMessageHook() : nullptr)
            if (hook->OnDragTimer(nullptr)) continue; // the next step comes without waiting for a message
        const DWORD due = HvApp_RunIdleCallback();
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) continue;
        const DWORD wake = due < kIdleWakeMs ? due : kIdleWakeMs;
        if (auto* crale = dynamic_cast<CHvCraleApp*>(app))
            crale->WaitForPeriodicCallback(wake);
        else
            MsgWaitForMultipleObjectsEx(0, nullptr, wake, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

} // namespace shell
