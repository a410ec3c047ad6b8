// The framework message loop: used by the application's main loop and by the local loops of dialogs that run
// as modal. UI thread only.
#include "rizu/divazaz/hvanimator.h"
#include "rizu/divazaz/hvcmdset.h"
#include "rizu/divazaz/hvdraghandler.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvidle.h"
#include "rizu/divazaz/hvkeymap.h"
#include "rizu/divazaz/hvwnd.h"

#include <windowsx.h>

#include <climits>

namespace {

constexpr UINT kSystemTimer = 0x0118;
constexpr DWORD kHookInterval = 100;

// Painting, mouse moves and system timers do not restart the idle passes.
bool KeepsIdlePass(UINT message) {
    return message == WM_PAINT || message == WM_NCMOUSEMOVE || message == kSystemTimer ||
           message == WM_MOUSEMOVE;
}

} // namespace

int CHvApp::RunMessageLoop(int mode, PFNHVLOOPFILTER filter, void* user, DWORD flags) {
    const HWND mainWnd = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    const int modal = mode == 0 ? 1 : 0;
    bool idleWanted = true;
    int pass = 0;
    BOOL goOn = TRUE;
    m_dwLastHookTime = timeGetTime();
    MSG msg = {};
    while (goOn) {
        CHvDragHandler* hook = GetMessageHook();
        bool idleTurn = false;
        if (hook) {
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
                if (msg.message == WM_QUIT) break;
                if (!KeepsIdlePass(msg.message)) {
                    idleWanted = true;
                    pass = 0;
                }
                if (timeGetTime() - m_dwLastHookTime < kHookInterval) {
                    goOn = DispatchLoopMessage(mainWnd, &msg, filter, user, flags);
                } else {
                    int handled = hook->OnDragTimer(&msg);
                    m_dwLastHookTime = timeGetTime();
                    if (!handled) goOn = DispatchLoopMessage(mainWnd, &msg, filter, user, flags);
                }
                continue;
            }
            idleTurn = true;
        } else {
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                if (filter && !filter(&msg, HVLOOP_WAITING, user)) break;
                if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break; // WM_QUIT, consumed
                if (!KeepsIdlePass(msg.message)) {
                    idleWanted = true;
                    pass = 0;
                }
                goOn = DispatchLoopMessage(mainWnd, &msg, filter, user, flags);
                continue;
            }
            idleTurn = true;
        }
        if (!idleTurn) continue;
        // The queue is empty: idle work.
        const int moreIdle = OnIdle();
        if (hook && hook->OnDragTimer(nullptr)) continue;
        if (filter && !filter(&msg, HVLOOP_IDLE, user)) break;
        if (idleWanted) {
            int answer = WaitForWork(pass, modal);
            if (answer == 1) {
                ++pass;
            } else if (answer == 0) {
                idleWanted = false;
                if (!moreIdle) WaitMessage();
            }
        } else if (!moreIdle) {
            WaitMessage();
        }
    }
    return 0;
}

BOOL CHvApp::DispatchLoopMessage(HWND mainWnd, MSG* msg, PFNHVLOOPFILTER filter, void* user, DWORD flags) {
    bool mainEnabled = true;
    bool overlay = false;
    if (m_pMainWnd) {
        mainEnabled = m_pMainWnd->m_hWnd && IsWindowEnabled(m_pMainWnd->m_hWnd);
        overlay = m_hwndMainOverlay && IsWindow(m_hwndMainOverlay);
        if (overlay && (msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP)) return TRUE;
    } else if (mainWnd) {
        mainEnabled = IsWindowEnabled(mainWnd);
    }
    if (PreTranslateMessage(msg)) return TRUE;
    if (filter && !filter(msg, HVLOOP_TAKEN, user)) return TRUE;

    if (msg->message == WM_MOUSEWHEEL) {
        POINT pt = {GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        HWND under = WindowFromPoint(pt);
        if (under != msg->hwnd) {
            DWORD process = 0;
            DWORD thread = under ? GetWindowThreadProcessId(under, &process) : 0;
            if (!under || thread != GetCurrentThreadId() || process != GetCurrentProcessId()) return TRUE;
            msg->hwnd = under;
        }
    } else if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        if (HWND capture = GetCapture()) {
            SendMessageW(capture, WM_CANCELMODE, 0, 0);
            return TRUE;
        }
    }

    if (!(flags & HVLOOP_F_NOACCELERATORS) && !overlay && mainEnabled && m_pCommandSet &&
        m_pCommandSet->TranslateKey(msg->message, msg->wParam, msg->lParam, nullptr))
        return filter ? filter(msg, HVLOOP_ACCELERATOR, user) : TRUE;

    const bool systemKey = msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR;
    if ((!systemKey || (flags & HVLOOP_F_DIALOGSYSKEYS)) && m_hwndActiveDialog &&
        IsWindowEnabled(m_hwndActiveDialog) && !KeyMap_IsHotkeyWindowMessage(msg) &&
        IsDialogMessageW(m_hwndActiveDialog, msg))
        return filter ? filter(msg, HVLOOP_DIALOG, user) : TRUE;

    if (filter && !filter(msg, HVLOOP_DISPATCH, user)) return FALSE;
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

int CHvApp::WaitForWork(int pass, int modal) {
    // Running animations pace the idle passes: they are stepped here and the wait for input lasts until the
    // next frame is due.
    if (m_pAnimator && m_pAnimator->HasRunning()) {
        int32_t due = m_pAnimator->Step(1);
        if (due == INT_MAX) return 1;
        if (due <= 0) return 2;
        int answer;
        if (pass < 0)
            answer = 1;
        else if (m_pIdleManager)
            answer = m_pIdleManager->Run(pass, HVIDLE_F_ANIMATING | (modal ? HVIDLE_F_MODAL : 0)) ? 1 : 2;
        else
            answer = 2;
        due = m_pAnimator->Step(0);
        if (due > 0 && due != INT_MAX &&
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(due), 0x4FF) == WAIT_TIMEOUT)
            m_pAnimator->Step(1);
        return answer;
    }
    if (pass < 0) return 1;
    if (m_pIdleManager) return m_pIdleManager->Run(pass, modal ? HVIDLE_F_MODAL : 0) ? 1 : 0;
    return 0;
}

int CHvApp::IdlePass(int* pass, int modal) {
    switch (WaitForWork(*pass, modal)) {
        case 1:
            ++*pass;
            return 1;
        case 2:
            return 1;
        default:
            return 0;
    }
}

void CHvApp::PumpMenuIdle() {
    int pass = 0;
    for (;;) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (msg.message != WM_TIMER && msg.message != kSystemTimer) return;
            if (PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE)) DispatchMessageW(&msg);
            continue;
        }
        int answer = WaitForWork(pass, 2);
        if (answer == 1)
            ++pass;
        else if (answer != 2)
            return;
    }
}

int CHvApp::RunIdle(int level, int modal, int animating) {
    if (level < 0) return 1;
    if (!m_pIdleManager) return 0;
    uint32_t flags = (modal ? HVIDLE_F_MODAL : 0) | (animating ? HVIDLE_F_ANIMATING : 0);
    return m_pIdleManager->Run(level, flags) ? 1 : 0;
}
