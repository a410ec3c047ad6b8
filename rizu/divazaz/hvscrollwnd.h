// Scrolling windows: a CHvScrollWnd owns one CHvScroller per scroll bar and keeps the window's standard
// scroll bars in step with the content size its derived class reports. A scroller reaches its window through
// the small CHvScrollParent interface; the window hears of both hooks as messages, so that a derived window
// procedure can adjust a position before it is set (HVSCROLL_MSG_SETSCROLLINFO) and react after the content
// scrolled (HVSCROLL_MSG_SCROLLED).
#pragma once

#include "rizu/divazaz/hvwnd.h"

#include <cstdint>

// Sent to the window before every SetScrollInfo: wParam the bar, lParam the SCROLLINFO it may change.
#define HVSCROLL_MSG_SETSCROLLINFO 1556
// Sent to the window after its content scrolled: wParam the bar, lParam 0.
#define HVSCROLL_MSG_SCROLLED 1542

class CHvScrollParent {
public:
    virtual HWND GetScrollWindow() = 0;
    virtual void OnSetScrollInfo(int bar, SCROLLINFO* info) = 0;
    virtual void OnScrolled(int bar, int position) = 0;

protected:
    ~CHvScrollParent() = default;
};

class CHvScroller {
public:
    CHvScroller() { Construct(0, 100, 1, 1, 10, 1, 0); }
    virtual ~CHvScroller() = default;
    virtual void Reserved() {}

    void Construct(int minimum, int maximum, int page, int line, int pageStep, int granularity,
                   int disableNoScroll);
    void SetRange(int minimum, int maximum, int page, int line, int pageStep, int granularity, BOOL redraw);
    void Attach(int bar, CHvScrollParent* parent) {
        m_nBar = bar;
        m_pParent = parent;
    }
    HWND GetWindow() const { return m_pParent ? m_pParent->GetScrollWindow() : nullptr; }
    // Stores the normalised position and returns how much it changed; the content is not scrolled.
    int SetPos(int position, BOOL redraw);
    // A WM_HSCROLL / WM_VSCROLL code.
    void OnScroll(int code, BOOL redraw);
    void ScrollLines(int lines);
    void ScrollBy(int delta, BOOL update);
    int GetMaxPos() const;
    int SnapDown(int value) const {
        return m_nGranularity > 1 ? m_nGranularity * (value / m_nGranularity) : value;
    }
    void SetDisableNoScroll(int flag);

    int m_nMax;
    int m_nMin;
    int m_nPage;
    int m_nLine;
    int m_nPageStep;
    int m_nGranularity;
    int m_fDisableNoScroll;
    int m_nPos;
    int m_nBar;
    CHvScrollParent* m_pParent;

private:
    int LastPos() const { return m_nMax - (m_nPage >= 2 ? m_nPage - 1 : 0); }
    int Normalise(int position) const;
    int TargetFromBar(int code, const SCROLLINFO& bar) const;
};

// Page, line and granularity steps of both bars.
struct HVSCROLLSTEPS {
    int32_t nHorzPage;
    int32_t nVertPage;
    int32_t nHorzLine;
    int32_t nVertLine;
    int32_t nHorzGranularity;
    int32_t nVertGranularity;
};

class CHvScrollWnd : public CHvWnd, public CHvScrollParent {
public:
    CHvScrollWnd() { Construct(); }
    ~CHvScrollWnd() override { Destruct(); }

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void ScrollReserved() {}
    // The size of the whole content; a failure means no scroll bars (E_NOTIMPL in the base).
    virtual HRESULT GetContentSize(SIZE* size);
    virtual int GetScrollSteps(const RECT& client, HVSCROLLSTEPS* steps);

    HWND GetScrollWindow() override { return m_hWnd; }
    void OnSetScrollInfo(int bar, SCROLLINFO* info) override;
    void OnScrolled(int bar, int position) override;

    void Construct();
    void Destruct() {}
    void UpdateScrollBars();
    BOOL ScrollTo(int x, int y, UINT flags);
    void GetHorzScrollInfo(int* minimum, int* last, int* page, int* pos) const;
    void GetVertScrollInfo(int* minimum, int* last, int* page, int* pos) const;
    int SetHorzPos(int pos, BOOL redraw) { return m_horz.SetPos(pos, redraw); }
    int SetVertPos(int pos, BOOL redraw) { return m_vert.SetPos(pos, redraw); }
    void SetHorzRange(int minimum, int maximum, int page, int line, int pageStep, int granularity,
                      BOOL redraw) {
        m_horz.SetRange(minimum, maximum, page, line, pageStep, granularity, redraw);
    }
    void SetVertRange(int minimum, int maximum, int page, int line, int pageStep, int granularity,
                      BOOL redraw) {
        m_vert.SetRange(minimum, maximum, page, line, pageStep, granularity, redraw);
    }
    void ResetHorzScroller(int value);
    void ResetVertScroller(int value);

    int GetHorzPos() const { return m_horz.m_nPos; }
    int GetVertPos() const { return m_vert.m_nPos; }
    int GetHorzPage() const { return m_horz.m_nPage; }
    int GetVertPage() const { return m_vert.m_nPage; }
    int GetVertMaxPos() const { return m_vert.GetMaxPos(); }
    int GetHorzMaxPos() const { return m_horz.GetMaxPos(); }

    CHvScroller m_horz;
    CHvScroller m_vert;
    int32_t m_nReserved1;
    int32_t m_nReserved2;
    int32_t m_nWheelRemainder;
    int32_t m_fInLayout;

private:
    void GetScrollInfoOf(const CHvScroller& scroller, DWORD styleBit, int* minimum, int* last, int* page,
                         int* pos) const;
};
