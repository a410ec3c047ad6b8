// A splitter divides an owner window's client area between two pane windows, side by side or stacked, with a
// draggable bar between them. It is no window: the owner hands it its messages first. The position may count
// from the near edge, from the far edge, or follow a fraction of the extent when the owner is resized.
#pragma once

#include <windows.h>

#include <climits>
#include <cstdint>

#define HVSPLIT_SIDEBYSIDE 0x001
#define HVSPLIT_DRAGTHRESHOLD 0x002
#define HVSPLIT_OWNERLAYOUT 0x004
#define HVSPLIT_OWNERSIZE 0x008
#define HVSPLIT_PAINTBAR 0x010
#define HVSPLIT_NOREDRAW 0x020
#define HVSPLIT_FROMFAR 0x080
#define HVSPLIT_RATIO 0x100
#define HVSPLIT_NOFOCUS 0x200
#define HVSPLIT_LOCKED 0x400

// Sent to the owner: lay out (wParam the show state, lParam the client size); a drag begins; a drag ended
// (wParam and lParam the panes' client rectangles).
#define WM_HVSPLIT_LAYOUT 1541
#define WM_HVSPLIT_DRAGBEGIN 1543
#define WM_HVSPLIT_DRAGEND 1544

class CHvSplitter {
public:
    explicit CHvSplitter(int position = 0, uint32_t flags = 0) { Construct(position, flags); }
    virtual ~CHvSplitter() = default;

    void Construct(int position, uint32_t flags);
    BOOL HandleMessage(HWND owner, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void SetPosition(HWND owner, int position, BOOL raw);
    void SetPositionAndLayout(HWND owner, int position, BOOL layout, BOOL raw);
    void SetPaneExtentNear(HWND owner, int size, BOOL layout, BOOL raw);
    void SetPaneExtentFar(HWND owner, int size, BOOL layout, BOOL raw);
    int GetBarPos(HWND owner) const;
    void GetBarRect(HWND owner, RECT* rect) const;
    BOOL IsOnBar(HWND owner, POINT pt) const;
    void UpdateOverBar(HWND owner, POINT pt) { m_fOverBar = IsOnBar(owner, pt); }
    void GetLimits(HWND owner, int* minimum, int* maximum) const;
    int ClampToLimits(HWND owner, int position) const;
    int PositionFromRatio(HWND owner, double ratio) const;
    double RatioFromPosition(HWND owner, int position) const;
    void Layout(HWND owner);
    BOOL IsDragging(HWND owner) const { return GetCapture() == owner && m_fCaptured; }
    void SetPanes(HWND first, HWND second) {
        m_hwndFirst = first;
        m_hwndSecond = second;
    }
    void SetPaneMinimums(int first, int second) {
        m_nMinFirst = first;
        m_nMinSecond = second;
    }

    int32_t m_nPos;
    double m_dRatio;
    int32_t m_nDragStartPos;
    uint32_t m_dwSplitFlags;
    int32_t m_nDragState;
    int32_t m_fOverBar;
    POINT m_ptDown;
    HWND m_hwndFirst;
    HWND m_hwndSecond;
    int32_t m_nMinPos;
    int32_t m_nMaxPos;
    int32_t m_nMinFirst;
    int32_t m_nMinSecond;
    int32_t m_fCaptured;
    RECT m_rcBar;

private:
    bool SideBySide() const { return (m_dwSplitFlags & HVSPLIT_SIDEBYSIDE) != 0; }
    // The client rectangle's near and far ends along the axis.
    void Extent(HWND owner, int* nearEnd, int* farEnd) const;
    void SendPaneRects(HWND owner, UINT message);
    void EndDrag(HWND owner);
};
