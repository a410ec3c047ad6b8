// Edge auto-scroll on a keyboard-repeat timer: while the mouse rests in a strip along a window's edges (during a
// drag), the window gets line-scroll messages, first after the keyboard delay and then at the keyboard rate.
#pragma once

#include <windows.h>

#include <cstdint>

// Zone bits of CHvAutoScroll::GetZones.
#define HVAUTOSCROLL_ZONE_LEFT 0x1
#define HVAUTOSCROLL_ZONE_TOP 0x2
#define HVAUTOSCROLL_ZONE_RIGHT 0x4
#define HVAUTOSCROLL_ZONE_BOTTOM 0x8

// Deliberately without a virtual destructor: it lives as a member of the window that uses it.
class CHvAutoScroll {
public:
    CHvAutoScroll() { Construct(); }
    CHvAutoScroll(const CHvAutoScroll&) = delete;
    CHvAutoScroll& operator=(const CHvAutoScroll&) = delete;

    // Milliseconds before the first step and between the following ones.
    virtual void GetRepeatDelays(UINT* firstDelay, UINT* repeatInterval);
    // Posts one line scroll towards each zone the pointer is in.
    virtual void Step(HWND hwnd);

    void Construct();
    // Each rectangle given replaces the four inner (resp. outer) zone widths.
    void SetZones(const RECT* inner, const RECT* outer);
    void SetEnabled(HWND hwnd, int enabled);
    void OnMouseMove(HWND hwnd, POINT pt);
    // Nonzero for the timer messages it handled.
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    int OnTimer(HWND hwnd, UINT_PTR id);
    uint32_t GetZones(HWND hwnd, POINT pt) const;
    bool IsRunning() const { return m_nTimerId != 0; }
    static UINT_PTR FirstDelayTimerId();
    static UINT_PTR RepeatTimerId();

    UINT_PTR m_nTimerId;
    int32_t m_fEnabled;
    RECT m_rcInner; // widths of the inner strips: left, top, right, bottom
    RECT m_rcOuter; // widths beyond the edges that still count

private:
    void Start(HWND hwnd);
    void Stop(HWND hwnd);
};
