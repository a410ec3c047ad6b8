// The mouse handler: a mix-in that a framework window adds to its own class and asks first about every
// message. It turns raw mouse messages into a few callbacks (press, move, release, double click, hit test,
// cursor, context menu, wheel, hover and leave), tells clicks from drags with a two-pixel threshold, captures
// the mouse while a gesture runs, scrolls the window while a drag is outside it, offers middle-button auto-
// scroll and shows hover tooltips.
#pragma once

#include "rizu/divazaz/hvdraghandler.h"
#include "rizu/divazaz/hvtooltipctl.h"

#include "hvcore/hvwheel.h"

#include <commctrl.h>
#include <cstdint>

// Options of a mouse handler.
#define HVMOUSE_CAPTURE 0x0002
#define HVMOUSE_ESCAPECANCELS 0x0004
#define HVMOUSE_IDCANCELCANCELS 0x0008
#define HVMOUSE_CONTEXTMENU 0x0010
#define HVMOUSE_FOCUS 0x0020
#define HVMOUSE_DBLCLKASDOWN 0x0040
#define HVMOUSE_NOCURSORREFRESH 0x0080
#define HVMOUSE_NONCLIENT 0x0100
#define HVMOUSE_AUTOSCROLL 0x0200
#define HVMOUSE_WHEELAUTOSCROLL 0x0400
#define HVMOUSE_TRACKLEAVE 0x0800
#define HVMOUSE_TRACKHOVER 0x1000
#define HVMOUSE_TOOLTIPS 0x2000

// Gesture kinds that OnButtonDown and OnNcButtonDown return.
#define HVGESTURE_NONE 1
#define HVGESTURE_PRESS 2
#define HVGESTURE_DRAG 3
#define HVGESTURE_CAPTURE 4

// The gesture state: a button bit, the non-client bit and a phase in the low byte; or wheel auto-scroll.
#define HVMSTATE_IDLE 0
#define HVMSTATE_WHEELSCROLL 5
#define HVMSTATE_PRESSED 1
#define HVMSTATE_DRAGGING 2
#define HVMSTATE_CAPTURED 3
#define HVMSTATE_DBLCLK 4
#define HVMSTATE_NONCLIENT 0x100
#define HVMSTATE_LBUTTON 0x01000000
#define HVMSTATE_MBUTTON 0x02000000
#define HVMSTATE_RBUTTON 0x04000000
#define HVMSTATE_XBUTTON1 0x10000000
#define HVMSTATE_XBUTTON2 0x20000000

// Key flags the handler computes itself (the usual MK_ bits and Alt).
#define HVMK_ALT 0x20

// Axes flags of the auto-scroll parameters.
#define HVAUTOSCROLL_HORZ 0x01
#define HVAUTOSCROLL_VERT 0x02
#define HVAUTOSCROLL_IGNORECTRL 0x08
#define HVAUTOSCROLL_DISTANCE 0x10

// Auto-scroll modes.
#define HVAUTOSCROLL_MODE_ORIGIN 0
#define HVAUTOSCROLL_MODE_EDGE 1

// Scroll positions and limits of a window as the mouse handler sees them.
struct HVSCROLLSTATE {
    int64_t x;
    int64_t y;
    int64_t xMin;
    int64_t xLast;
    int64_t yMin;
    int64_t yLast;
    double xScale;
    double yScale;
};

struct HVAUTOSCROLLPARAMS {
    uint32_t dwAxes;
    int32_t nMinInterval; // ms between two steps
    float flSpeed;        // pixels of scroll per pixel beyond the edge
    float flDistanceFactor;
    RECT rcMargin;        // beyond it (relative to the client edges) no auto-scroll
};

struct HVAUTOSCROLLSTATE {
    POINT pt;
    uint32_t dwKeys;
    uint32_t dwLastStep;
    int32_t fStepped;
    int32_t nMode;
    POINT ptOrigin;
    double dAccumX;
    double dAccumY;
    HVSCROLLSTATE scroll;
};

// What a window tells about the tip at a point (GetToolTip).
#define HVTIP_INPLACE 0x1
#define HVTIP_BIND_RECT 0
#define HVTIP_BIND_HITCODE 1
#define HVTIP_DEFAULT_FONT 1107

struct HVMOUSETOOLTIP {
    uint32_t dwFlags;
    int32_t nBinding;
    RECT rc;
    int32_t nHitCode;
    wchar_t szText[2048];
    int32_t nFontElement; // -1: the skin's tooltip font
    int32_t nFontVariant;
};

class CHvMouseHandler : public CHvDragHandler {
public:
    explicit CHvMouseHandler(uint32_t options = 0) { Construct(options); }
    ~CHvMouseHandler() override { Destruct(); }
    CHvMouseHandler(const CHvMouseHandler&) = delete;
    CHvMouseHandler& operator=(const CHvMouseHandler&) = delete;

    // The auto-scroll step while the handler is the application's message hook.
    int OnDragTimer(MSG* msg) override;
    virtual int OnButtonDown(HWND hwnd, UINT message, POINT pt, DWORD keys);
    virtual void OnButtonUp(HWND hwnd, UINT message, POINT pt, DWORD keys, DWORD state);
    virtual void OnMouseMove(HWND hwnd, POINT pt, DWORD keys, DWORD state);
    virtual int OnDoubleClick(HWND hwnd, UINT message, POINT pt, DWORD keys);
    virtual int HitTest(HWND hwnd, POINT pt);
    virtual HCURSOR GetCursor(HWND hwnd, int hitCode);
    virtual void OnCancelDrag(HWND hwnd);
    virtual void OnFocus(HWND hwnd, BOOL gained);
    virtual void OnContextMenu(HWND hwnd, POINT screen, BOOL fromKeyboard);
    virtual void OnMouseLeave(HWND hwnd);
    virtual void OnMouseHover(HWND hwnd);
    virtual int GetToolTip(HWND hwnd, POINT pt, HVMOUSETOOLTIP* tip);
    // Non-client points are relative to the top-left corner of the window rectangle.
    virtual int OnNcButtonDown(HWND hwnd, UINT message, POINT pt, DWORD keys);
    virtual void OnNcButtonUp(HWND hwnd, UINT message, POINT pt, DWORD keys, DWORD state);
    virtual int OnNcDoubleClick(HWND hwnd, UINT message, POINT pt, DWORD keys);
    // Nonzero when it decided the hit test: *hitCode is the message result, *storedHit the handler's hit code.
    virtual int OnNcHitTest(HWND hwnd, POINT pt, LRESULT* hitCode, int* storedHit);
    virtual void OnNcMouseMove(HWND hwnd, POINT pt, DWORD keys, DWORD state);
    virtual int OnMouseWheel(HWND hwnd, POINT screen, DWORD keys, int delta);
    // Zero refuses the drag: the gesture is cancelled.
    virtual int OnBeginDrag(HWND hwnd, POINT pt, DWORD keys, DWORD state);
    virtual void GetScrollState(HWND hwnd, HVSCROLLSTATE* state);
    virtual void ScrollTo(HWND hwnd, const HVSCROLLSTATE& current, int64_t x, int64_t y);
    virtual int CanScroll(HWND hwnd, HVWHEELAUTOSCROLL* wheel);

    void Construct(uint32_t options);
    void Destruct();

    // The window procedure asks this first; TRUE when the message was handled, with *result its result.
    BOOL HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    int BeginDrag(HWND hwnd, POINT pt, DWORD keys);
    void CancelGesture(HWND hwnd);
    void RefreshCursor(HWND hwnd, POINT pt);
    static DWORD CurrentKeyFlags();

    uint32_t GetState() const { return m_dwState; }
    void SetState(uint32_t state) { m_dwState = state; }
    void ClearState() { m_dwState = HVMSTATE_IDLE; }
    bool IsIdle() const { return m_dwState == HVMSTATE_IDLE; }
    bool IsWheelScrolling() const { return m_dwState == HVMSTATE_WHEELSCROLL; }
    int GetPhase() const { return IsWheelScrolling() ? 0 : static_cast<int>(m_dwState & 0xFF); }
    bool IsNonClient() const { return !IsWheelScrolling() && (m_dwState & HVMSTATE_NONCLIENT); }
    bool IsDragging() const { return GetPhase() == HVMSTATE_DRAGGING; }
    bool IsGestureRunning() const { return !IsIdle() && !IsWheelScrolling(); }
    int GetContextPending() const { return m_fContextPending; }
    void SetContextPending(int pending) { m_fContextPending = pending; }
    int GetAutoScroll() const { return m_fAutoScroll; }
    void SetAutoScroll(int allowed) { m_fAutoScroll = allowed; }
    int InContextMenu() const { return m_fInContextMenu; }
    // The window being auto-scrolled: the value the application stores with its message hook.
    HWND GetScrollHwnd() const { return reinterpret_cast<HWND>(m_hookValue); }
    void SetScrollHwnd(HWND hwnd) { m_hookValue = reinterpret_cast<LONG_PTR>(hwnd); }
    HVAUTOSCROLLPARAMS& AutoScrollParams() { return m_autoScroll; }
    const HVMOUSETOOLTIP& CurrentTip() const { return m_tip; }
    HWND GetTipWindow() const { return m_toolTip.m_hWnd; }
    bool IsTipShown() const { return m_fTipShown != 0; }

    // Hover tooltips and mouse tracking.
    void HideTip(HWND hwnd, BOOL suppress);
    int UpdateTip(HWND hwnd, POINT pt);

    // Gesture state for a press message and the kind OnButtonDown returned (0: no gesture).
    static uint32_t LookupState(UINT message, int kind, WORD xButton);
    // The button bit that a release message ends (0 for other messages).
    static uint32_t ReleaseButton(UINT message, WORD xButton);

    uint32_t m_dwState;
    uint32_t m_dwMouseFlags;
    int32_t m_fRefreshCursor;
    int32_t m_nHitCode;
    POINT m_ptDown;
    int32_t m_fContextPending;
    int32_t m_fAutoScroll;
    int32_t m_fInContextMenu;
    HWND m_hwndLeaveTracked;
    HWND m_hwndHoverTracked;
    CHvToolTipCtl m_toolTip;
    HVMOUSETOOLTIP m_tip;
    TOOLINFOW m_toolInfo;
    int32_t m_fTipShown;
    int32_t m_fTipSuppressed;
    POINT m_ptTip;
    HVWHEELAUTOSCROLL m_wheel;
    DWORD m_dwHoverTime;
    HVAUTOSCROLLPARAMS m_autoScroll;
    HVAUTOSCROLLSTATE m_scroll;

private:
    BOOL OnButtonDownMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL OnNcButtonDownMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL StartGesture(HWND hwnd, POINT pt, DWORD keys);
    BOOL OnMouseMoveMessage(HWND hwnd, WPARAM wParam, LPARAM lParam);
    BOOL OnButtonUpMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnNcButtonUpMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void EndGesture(HWND hwnd, UINT message, POINT pt, DWORD keys, bool nonClient);
    BOOL OnDoubleClickMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL OnNcDoubleClickMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnNcHitTestMessage(HWND hwnd, LPARAM lParam, LRESULT* result);
    BOOL OnSetCursorMessage(HWND hwnd, LPARAM lParam);
    void ReleaseGesture(HWND hwnd);

    // Auto-scroll (hvmouseautoscroll.cpp).
    void UpdateAutoScroll(HWND hwnd, bool nonClient, POINT pt, DWORD keys);
    void StopAutoScroll();
    void AutoScrollStep();
    bool StartWheelScroll(HWND hwnd, POINT pt);
    void EndWheelScroll(HWND hwnd);

    // Tooltips and tracking (hvmousetip.cpp).
    HRESULT CreateTip(HWND hwnd);
    void OnTipMouseMove(HWND hwnd, POINT pt);
    void TrackMouse(HWND hwnd);
    BOOL OnMouseHoverMessage(HWND hwnd);
    BOOL OnMouseLeaveMessage(HWND hwnd);
    void DeactivateTip();
    void PlaceTip(HWND hwnd, POINT pt);
    HFONT TipFont() const;
};

// A window point: a client point moved by the offset of the client area inside the window rectangle.
POINT HvMouse_ClientToWindow(HWND hwnd, POINT client);
POINT HvMouse_WindowToClient(HWND hwnd, POINT window);
