// The track view's window: its class, the routing of every message to the panes and to the owner's tables,
// the keyboard, the caret and the view's timers.
#include "timeline/view/tvview.h"

#include "timeline/tlservices.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

bool g_painting = false; // one paint of any track view at a time (UI thread only)

constexpr UINT_PTR kTimerRepeat = 2, kTimerTip = 3, kTimerScrub = 4, kTimerDigit = 5, kTimerHover = 6,
                   kTimerCaret = 7;

CHvTrackView* FromWindow(HWND window) {
    return reinterpret_cast<CHvTrackView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

TrackViewPane* HitPane(CHvTrackView* view) {
    uint32_t pane = (view->hitCode >> 16) & 0x1F;
    return pane < TRACKVIEW_PANES ? view->panes[pane] : nullptr;
}

LRESULT CallPaneMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!pane || !pane->ops->message) return 0;
    return pane->ops->message(view, pane, message, wParam, lParam);
}

LRESULT CallPaneCommand(CHvTrackView* view, int index, UINT query, WPARAM wParam, LPARAM lParam) {
    if (index < 0 || index >= TRACKVIEW_PANES) return 0;
    TrackViewPane* pane = view->panes[index];
    return pane->ops->command ? pane->ops->command(view, pane, query, wParam, lParam) : 0;
}

bool KeyDown(int key) {
    return GetKeyState(key) < 0;
}

void RefreshShapeAfterModifier(CHvTrackView* view, LPARAM lParam, bool up) {
    if (!view->mouseMode && !(view->flagsA & (TVF_WHEELSCROLL | 0x1000000u))) {
        DWORD pos = GetMessagePos();
        POINT pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
        RECT rect;
        GetWindowRect(view->window, &rect);
        if (PtInRect(&rect, pt)) {
            TrackView_SetCursorShapeFromHit(view);
            SetCursorPos(pt.x, pt.y);
        }
    }
    if ((up || !(lParam & (1 << 30))) && GetCapture() != view->window) TrackView_RefreshHitTest(view);
}

void RouteMouse(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
        message == WM_RBUTTONDBLCLK) {
        if ((view->flagsB & TVFB_HITSTALE) && !view->mouseMode) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            TrackView_HitTest(view, pt);
        }
        if (view->flagsA & TVF_TIPACTIVE) {
            view->flagsA &= ~TVF_TIPWANTED;
            TrackView_SyncHoverTip(view);
        }
        TrackViewPane* pane = HitPane(view);
        if (pane && (pane->flags & TVPANEF_ASKFOCUS)) {
            LRESULT answer = CallPaneCommand(view, (view->hitCode >> 16) & 0x1F, TVQ_FOCUSPANE, 0, view->hitCode);
            if (answer >= 0 && answer < TRACKVIEW_PANES) TrackView_SetFocusPane(view, static_cast<int>(answer));
        } else {
            TrackView_SetFocusPane(view, 0);
        }
    }
    if (view->tooltip && (view->flagsA & TVF_TIPACTIVE)) {
        MSG msg = {view->window, message, wParam, lParam, GetMessageTime(), {}};
        SendMessageW(view->tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    CallPaneMessage(view, HitPane(view), message, wParam, lParam);
}

LRESULT RouteWheel(CHvTrackView* view, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (view->mouseMode) {
        RouteMouse(view, message, wParam, lParam);
        return 0;
    }
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &pt);
    TrackView_HitTest(view, pt);
    TrackViewPane* pane = HitPane(view);
    LRESULT first = CallPaneMessage(view, pane, message, wParam, lParam);
    if (first == TV_WHEEL_TAKEN) return first;
    const int index = (view->hitCode >> 16) & 0x1F;
    switch (index) {
        case 1: case 3: case 8: case 9: case 13: case 14: case 16:
            CallPaneMessage(view, pane, message, wParam, lParam);
            return first;
        default:
            TrackView_OnWheel(view, window, message, wParam, lParam);
            return TV_WHEEL_TAKEN;
    }
}

void FireDigit(CHvTrackView* view) {
    KillTimer(view->window, kTimerDigit);
    if (view->pendingDigitFlags & 1) {
        view->pendingDigitFlags |= 4;
        UINT key = view->pendingDigitKey;
        TrackView_OnKey(view, WM_KEYDOWN, key, 0);
    }
    view->pendingDigitFlags = 0;
}

} // namespace

static LRESULT CALLBACK TrackView_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CHvTrackView* view = FromWindow(window);
    if (!view) {
        if (message == WM_CREATE) {
            auto* created = static_cast<CHvTrackView*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            if (!created || !TrackView_CreatePanes(created)) return -1;
            created->window = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
            TrackView_CreateTooltip(created);
            TrackView_SetVisibleRange(created, created->visibleStart, created->visibleLength, 1);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_DESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        view->tooltip = nullptr;
        TrackView_DestroyPanes(view);
        view->window = nullptr;
        return 0;
    }
    return TrackView_HandleMessage(view, window, message, wParam, lParam);
}

ATOM TrackView_RegisterClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (ATOM atom = static_cast<ATOM>(GetClassInfoExW(instance, TRACKVIEW_CLASS, &wc))) return atom;
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = TrackView_WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = TRACKVIEW_CLASS;
    return RegisterClassExW(&wc);
}

HWND TrackView_CreateWindow(CHvTrackView* view, HWND parent, DWORD style, const RECT* rect) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!TrackView_RegisterClass(instance)) return nullptr;
    RECT r = rect ? *rect : RECT{0, 0, 400, 300};
    return CreateWindowExW(0, TRACKVIEW_CLASS, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, nullptr, instance, view);
}

int TrackView_CreatePanes(CHvTrackView* view) {
    for (int i = 1; i <= TRACKVIEW_PANES; ++i) {
        TrackViewPane* pane = view->panes[i % TRACKVIEW_PANES];
        if (pane->ops->createDestroy && !pane->ops->createDestroy(view, pane, 0)) return 0;
    }
    return 1;
}

void TrackView_DestroyPanes(CHvTrackView* view) {
    for (int i = 1; i <= TRACKVIEW_PANES; ++i) {
        TrackViewPane* pane = view->panes[i % TRACKVIEW_PANES];
        if (pane->ops->createDestroy) pane->ops->createDestroy(view, pane, 1);
    }
}

LRESULT TrackView_HandleMessage(CHvTrackView* view, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const TrackViewHostOps* host = view->host;
    switch (message) {
        case WM_CREATE:
            view->window = window;
            TrackView_CreateTooltip(view);
            return 0;
        case WM_SIZE:
            TrackView_OnSize(view, static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_SETFOCUS:
            TrackView_CreateCaret(view);
            TrackView_RestartCaretBlink(view);
            if (host && host->focusNotice) host->focusNotice(view, view->focusPane, 3);
            Tl_RaiseUpdate(TLUPD_TIMELINE);
            return 0;
        case WM_KILLFOCUS:
            TrackView_HideCaret(view);
            DestroyCaret();
            if (host && host->focusNotice) host->focusNotice(view, view->focusPane, 0);
            Tl_RaiseUpdate(TLUPD_TIMELINE);
            return 0;
        case WM_PAINT: {
            if (g_painting) return 1;
            g_painting = true;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            TrackView_Paint(view, dc, &ps.rcPaint, 1);
            EndPaint(window, &ps);
            g_painting = false;
            return 1;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SYSCOLORCHANGE:
        case WM_WININICHANGE:
            view->dragThresholdX = (GetSystemMetrics(SM_CXDRAG) + 1) / 2;
            view->dragThresholdY = (GetSystemMetrics(SM_CYDRAG) + 1) / 2;
            if (host && host->sysChange) host->sysChange(view, message, wParam, lParam);
            return 0;
        case WM_CANCELMODE:
            if (GetCapture() == window) CallPaneMessage(view, HitPane(view), WM_CANCELMODE, 0, 0);
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_SETCURSOR:
            if (TrackView_OnSetCursor(view, reinterpret_cast<HWND>(wParam), LOWORD(lParam))) return 1;
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
            return host && host->ownerDraw ? host->ownerDraw(view, message, wParam, lParam) : 0;
        case WM_SETFONT:
            view->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(view->font);
        case WM_NOTIFY:
            return host && host->notify ? host->notify(view, wParam, lParam) : 0;
        case WM_HELP:
            if (host && host->help && !host->help(view, message, wParam, lParam))
                return DefWindowProcW(window, message, wParam, lParam);
            return 0;
        case WM_CONTEXTMENU: {
            if (wParam && lParam != -1) {
                POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ScreenToClient(window, &pt);
                TrackView_ShowContextMenu(view, pt, view->hitCode, 1);
            } else {
                const RECT& area = TrackView_AreaRect(view);
                int x = TrackView_TimeToX(view, view->cursor);
                if (x < area.left + 16) x = area.left + 16;
                if (x > area.left + view->paneRecords[0].width) x = area.left + view->paneRecords[0].width;
                TrackView_ShowContextMenu(view, POINT{x, area.top + 16}, static_cast<uint32_t>(view->focusPane) << 16,
                                          0);
            }
            return 0;
        }
        case WM_NCHITTEST: {
            if (GetCapture() != window) {
                POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ScreenToClient(window, &pt);
                TrackView_HitTest(view, pt);
            }
            return DefWindowProcW(window, message, wParam, lParam);
        }
        case WM_GETDLGCODE: {
            const MSG* msg = reinterpret_cast<const MSG*>(lParam);
            if ((view->paneRecords[0].flags & TVPANEF_TABTODIALOG) && msg && msg->message == WM_KEYDOWN &&
                msg->wParam == VK_TAB)
                return 0;
            return DLGC_WANTALLKEYS;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            TrackView_OnKey(view, message, wParam, lParam);
            return 0;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            if (wParam == VK_TAB || wParam == VK_SPACE) return DefWindowProcW(window, message, wParam, lParam);
            if (wParam == VK_SHIFT || wParam == VK_CONTROL || wParam == VK_MENU) {
                RefreshShapeAfterModifier(view, lParam, message == WM_SYSKEYUP);
                return DefWindowProcW(window, message, wParam, lParam);
            }
            TrackView_OnKey(view, message == WM_SYSKEYDOWN ? WM_KEYDOWN : WM_KEYUP, wParam, lParam);
            return 0;
        case WM_COMMAND:
            return host && host->command ? host->command(view, wParam, lParam) : 0;
        case WM_TIMER:
            TrackView_OnTimer(view, wParam);
            return 0;
        case WM_MENUSELECT:
        case WM_ENTERIDLE:
            return view->ownerWindow ? SendMessageW(view->ownerWindow, message, wParam, lParam) : 0;
        case WM_MOUSELEAVE:
            view->hotItem = 0;
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return RouteWheel(view, window, message, wParam, lParam);
        case WM_CUT:
        case WM_COPY:
        case WM_PASTE:
        case WM_CLEAR:
        case WM_UNDO:
        case WM_RENDERFORMAT:
        case WM_RENDERALLFORMATS:
        case WM_DESTROYCLIPBOARD:
            return host && host->edit ? host->edit(view, message, wParam, lParam) : 0;
        case WM_QUERYNEWPALETTE:
        case WM_PALETTEISCHANGING:
        case WM_PALETTECHANGED:
            if (host && host->palette) host->palette(view, message, wParam, lParam);
            return 0;
        case WM_APPCOMMAND:
            if (host && host->appCommand && host->appCommand(view, wParam, lParam)) return 1;
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            break;
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        RouteMouse(view, message, wParam, lParam);
        return 0;
    }
    if (message >= 0x7F00 && message <= 0x7F09)
        return host && host->edit ? host->edit(view, message, wParam, lParam) : 0;
    if (message >= 0x7F0A && message <= 0x7F0E)
        return host && host->privateMessage ? host->privateMessage(view, message, wParam, lParam) : 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TrackView_OfferFrameCommand(CHvTrackView* view, UINT id, UINT code, LPARAM lParam) {
    if (view->pendingDigitFlags & 1) view->pendingDigitFlags = (view->pendingDigitFlags & ~1u) | 2;
    LRESULT r = CallPaneCommand(view, view->focusPane, TVQ_FRAMECOMMAND, MAKELONG(id, code), lParam);
    if (!r && view->focusPane != 0) r = CallPaneCommand(view, 0, TVQ_FRAMECOMMAND, MAKELONG(id, code), lParam);
    if (r && (view->pendingDigitFlags & 2)) view->pendingDigitFlags = 0;
    return r;
}

void TrackView_SetFocusPane(CHvTrackView* view, int pane) {
    if (!view) return;
    if (view->host && view->host->focusNotice) view->host->focusNotice(view, pane, 1);
    const bool focused = view->window && GetFocus() == view->window;
    if (pane != view->focusPane) {
        if (focused) {
            TrackView_HideCaret(view);
            DestroyCaret();
        }
        view->focusPane = pane;
        if (focused) {
            TrackView_CreateCaret(view);
            TrackView_RestartCaretBlink(view);
        }
    }
    if (view->host && view->host->focusNotice) view->host->focusNotice(view, pane, 2);
    if (view->window && !focused) SetFocus(view->window);
}

int TrackView_GetFocusPane(const CHvTrackView* view) {
    return view ? view->focusPane : 0;
}

void TrackView_OnKey(CHvTrackView* view, UINT code, WPARAM key, LPARAM lParam) {
    const bool down = code == WM_KEYDOWN;
    if (down && (view->pendingDigitFlags & 1) && !(view->pendingDigitFlags & 4))
        view->pendingDigitFlags = (view->pendingDigitFlags & ~1u) | 2;
    if (down && key == VK_ESCAPE) CallPaneMessage(view, HitPane(view), WM_CANCELMODE, 0, 0);
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) {
        RefreshShapeAfterModifier(view, lParam, !down);
    }
    LRESULT taken = CallPaneCommand(view, view->focusPane, down ? 256 : 257, key, lParam);
    if (!taken && view->focusPane != 0) taken = CallPaneCommand(view, 0, down ? 256 : 257, key, lParam);
    if (taken) {
        if (down && (view->pendingDigitFlags & 2)) view->pendingDigitFlags = 0;
        return;
    }
    const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
    if (down) {
        if (key == VK_RETURN && !(lParam & (1 << 30))) {
            TrackView_StopOrPlay(view);
            return;
        }
        if (key == VK_ESCAPE && GetCapture() != view->window) {
            TrackView_Stop(view, 0);
            return;
        }
        if (key == VK_SPACE) {
            if (!TrackView_Stop(view, 0)) TrackView_Play(view, shift ? 1 : 0);
            return;
        }
    }
    if (view->mouseMode) return;
    if (!down) {
        if ((key == VK_LEFT || key == VK_RIGHT) && !ctrl && (view->flagsA & TVF_NUDGEHELD)) {
            view->flagsA &= ~TVF_NUDGEHELD;
            if (view->transport && view->transport->nudgeEnd) view->transport->nudgeEnd(view, alt);
        }
        return;
    }
    HWND w = view->window;
    switch (key) {
        case VK_BACK:
            if (alt)
                SendMessageW(w, WM_UNDO, 0, 0);
            else
                TrackView_RecallSelection(view);
            break;
        case VK_PRIOR:
        case VK_NEXT:
            TrackView_JogCursor(view, key == VK_PRIOR ? -100 : 100, shift, 1);
            break;
        case VK_HOME:
        case VK_END:
            TrackView_GoToStartOrEnd(view, key == VK_HOME ? -1 : 1, shift, ctrl);
            break;
        case VK_LEFT:
        case VK_RIGHT:
            TrackView_NudgeCursor(view, key == VK_LEFT ? -1 : 1, shift, alt);
            break;
        case VK_UP:
        case VK_DOWN:
            if (!(view->paneRecords[TVPANE_HSCROLL].flags & TVPANEF_DISABLED) || shift)
                TrackView_ZoomStep(view, key == VK_UP, shift, ctrl, alt);
            break;
        case VK_INSERT:
            if (shift)
                SendMessageW(w, WM_PASTE, 0, 0);
            else if (ctrl)
                SendMessageW(w, WM_COPY, 0, 0);
            break;
        case VK_DELETE:
            if (shift)
                SendMessageW(w, WM_CUT, 0, 0);
            else if (!ctrl)
                SendMessageW(w, WM_CLEAR, 0, 0);
            break;
        case 'A':
            if (ctrl) SendMessageW(w, TVM_SELECTALL, shift, 0);
            break;
        case 'C':
            if (ctrl && !shift)
                SendMessageW(w, WM_COPY, 0, 0);
            else if (!ctrl && !shift)
                TrackView_FollowPlayPosition(view);
            break;
        case 'V':
            if (ctrl) SendMessageW(w, shift ? TVM_PASTEINSERT : WM_PASTE, 0, 0);
            break;
        case 'X':
            if (ctrl && !shift) SendMessageW(w, WM_CUT, 0, 0);
            break;
        case 'Y':
            if (ctrl) SendMessageW(w, WM_UNDO, 1, 0);
            break;
        case 'Z':
            if (ctrl) SendMessageW(w, WM_UNDO, shift, 0);
            break;
        case VK_DECIMAL:
        case VK_OEM_PERIOD:
        case VK_OEM_5:
            TrackView_FollowPlayPosition(view);
            break;
        case VK_F10:
            if (shift) SendMessageW(w, WM_CONTEXTMENU, 0, -1);
            break;
        case VK_APPS:
            SendMessageW(w, WM_CONTEXTMENU, 0, -1);
            break;
        default:
            break;
    }
    if (view->pendingDigitFlags & 2) view->pendingDigitFlags = 0;
}

void TrackView_CreateCaret(CHvTrackView* view) {
    if (!view->window) return;
    if (view->focusPane == 0) {
        view->caretWidth = 1;
        view->caretHeight = view->paneRecords[0].height;
    } else {
        int size[2] = {1, 1};
        CallPaneCommand(view, view->focusPane, TVQ_CARETSIZE, 0, reinterpret_cast<LPARAM>(size));
        view->caretWidth = size[0];
        view->caretHeight = size[1];
    }
    CreateCaret(view->window, nullptr, view->caretWidth, view->caretHeight > 0 ? view->caretHeight : 1);
    view->flagsA &= ~TVF_CARET;
    view->flagsB &= ~TVFB_CARETTIMER;
}

int TrackView_HideCaret(CHvTrackView* view) {
    int was = (view->flagsA & TVF_CARET) || (view->flagsB & TVFB_CARETTIMER);
    if (view->flagsA & TVF_CARET) HideCaret(view->window);
    view->flagsA &= ~TVF_CARET;
    if ((view->flagsB & TVFB_CARETTIMER) && view->window) KillTimer(view->window, kTimerCaret);
    view->flagsB &= ~TVFB_CARETTIMER;
    return was;
}

void TrackView_RestartCaretBlink(CHvTrackView* view) {
    if (!view->window) return;
    TrackView_HideCaret(view);
    view->flagsB |= TVFB_CARETTIMER;
    UINT blink = GetCaretBlinkTime();
    SetTimer(view->window, kTimerCaret, blink == INFINITE ? 250 : blink / 2, nullptr);
}

void TrackView_ShowCaret(CHvTrackView* view) {
    if (!view->window || GetFocus() != view->window) return;
    if (view->focusPane == 0 && TrackView_IsPlaying(view) && TrackView_IsAttached(view)) return;
    POINT pt = {-1, -1};
    const RECT& area = TrackView_AreaRect(view);
    if (view->focusPane == 0) {
        int x = TrackView_TimeToX(view, view->cursor);
        if (x < area.left || x >= area.right) return;
        pt = {x, area.top};
    } else {
        int p[2] = {-1, -1};
        CallPaneCommand(view, view->focusPane, TVQ_CARETPOS, 0, reinterpret_cast<LPARAM>(p));
        pt = {p[0], p[1]};
        if (!PtInRect(&view->panes[view->focusPane]->rect, pt)) return;
    }
    SetCaretPos(pt.x, pt.y);
    ShowCaret(view->window);
    view->flagsA |= TVF_CARET;
    view->flagsB &= ~TVFB_CARETTIMER;
}

void TrackView_OnTimer(CHvTrackView* view, UINT_PTR id) {
    switch (id) {
        case kTimerRepeat:
            if (view->repeatCallback) view->repeatCallback(view);
            if (view->repeatPeriod > 0) SetTimer(view->window, kTimerRepeat, view->repeatPeriod, nullptr);
            break;
        case kTimerTip: {
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(view->window, &pt);
            if (!PtInRect(&view->tipHotRect, pt)) TrackView_HideTip(view);
            break;
        }
        case kTimerScrub:
            KillTimer(view->window, kTimerScrub);
            TrackView_Stop(view, 0);
            break;
        case kTimerDigit:
            FireDigit(view);
            break;
        case kTimerHover: {
            KillTimer(view->window, kTimerHover);
            uint32_t part = view->hitCode & 0xFFFF;
            if ((view->hitCode >> 16) == 0 && (part == 1 || part == 2 || part == 4 || part == 8) && !view->mouseMode) {
                TrackView_RefreshHitTest(view);
                TrackView_SetCursorShapeFromHit(view);
            }
            break;
        }
        case kTimerCaret:
            KillTimer(view->window, kTimerCaret);
            view->flagsB &= ~TVFB_CARETTIMER;
            TrackView_ShowCaret(view);
            break;
        default:
            TrackView_OnAnimationTimer(view, id);
            break;
    }
}
