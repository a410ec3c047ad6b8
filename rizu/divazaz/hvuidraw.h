// GDI drawing shared by the framework's and the program's windows: anti-aliased rounded rectangles, frame
// fills, custom non-client borders, an inverting dotted frame, colour blends, a label repeated along a long
// band, and small rectangle helpers, including rectangles with 64-bit coordinates for timeline geometry.
#pragma once

#include <windows.h>

#include <cstdint>

#define HVUI_CORNER_TOPLEFT 1
#define HVUI_CORNER_TOPRIGHT 2
#define HVUI_CORNER_BOTTOMLEFT 4
#define HVUI_CORNER_BOTTOMRIGHT 8
#define HVUI_CORNERS_ALL 15
#define HVUI_SIDE_LEFT 0x10
#define HVUI_SIDE_TOP 0x20
#define HVUI_SIDE_RIGHT 0x40
#define HVUI_SIDE_BOTTOM 0x80

struct HVLONGRECT {
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;
};

// The brush and content of style 2 of HvUI_FillFrameStyled.
class IHvUIFrameProvider {
public:
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual HBRUSH GetBrush(const RECT& inner) = 0;
    virtual void DrawInner(HDC hdc, const RECT& outer, const RECT& inner) = 0;

protected:
    ~IHvUIFrameProvider() = default;
};

COLORREF HvUI_BlendColor(COLORREF a, COLORREF b, int weight);
void HvUI_DrawRoundCorner(HDC hdc, const RECT* square, POINT centre, double radius, COLORREF inside,
                          COLORREF outside);
void HvUI_DrawRoundCorners(HDC hdc, const RECT& rect, double radius, COLORREF inside, COLORREF outside,
                           uint32_t corners);
void HvUI_FillRoundRect(HDC hdc, const RECT& rect, double radius, COLORREF inside, COLORREF outside,
                        uint32_t corners, BOOL fillCentre);
void HvUI_FillFrame(HDC hdc, const RECT& outer, const RECT& inner, BOOL usePatBlt, DWORD rop);
HRESULT HvUI_FillFrameStyled(HDC hdc, const RECT* outer, const RECT* inner, int style, const void* data);
HRESULT HvUI_DrawDottedFrame(HDC hdc, const RECT* rect);
void HvUI_DrawTextAlongBand(HDC hdc, const RECT& clip, const HVLONGRECT& band, const wchar_t* text,
                            COLORREF textColor, COLORREF backColor, BOOL centreSingle, BOOL bottomAligned);
BOOL HvUI_NcRaisedBorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
BOOL HvUI_NcColorBorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, COLORREF color,
                        int width, uint32_t flags);
BOOL HvUI_NcRoundBorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, COLORREF border,
                        COLORREF background, double radius, uint32_t corners);
BOOL HvUI_InflateLongRect(HVLONGRECT* rect, int64_t dx, int64_t dy);
BOOL HvUI_LongRectToRect(const HVLONGRECT& in, RECT* out);
inline int64_t HvUI_LongRectWidth(const HVLONGRECT& r) { return r.right - r.left; }
void HvUI_IntersectLongRect(RECT* out, const HVLONGRECT& a, const RECT& b);
POINT HvUI_RectCenter(const RECT& r);
BOOL HvUI_IsRectCenterOnScreen(const RECT& r);
void HvUI_RectToScreen(HWND hwnd, RECT* r);
UINT HvUI_StateToFrameControlFlags(uint32_t state);

// Holds one GDI object and deletes it when destroyed.
class HvUI_GdiHandle {
public:
    HvUI_GdiHandle() = default;
    explicit HvUI_GdiHandle(HGDIOBJ object) : m_h(object) {}
    ~HvUI_GdiHandle() { Destroy(); }
    HvUI_GdiHandle(const HvUI_GdiHandle&) = delete;
    HvUI_GdiHandle& operator=(const HvUI_GdiHandle&) = delete;
    void Set(HGDIOBJ object) {
        Destroy();
        m_h = object;
    }
    HGDIOBJ Get() const { return m_h; }
    HGDIOBJ Detach() {
        HGDIOBJ h = m_h;
        m_h = nullptr;
        return h;
    }
    bool IsNull() const { return m_h == nullptr; }
    void Destroy() {
        if (m_h) DeleteObject(m_h);
        m_h = nullptr;
    }

private:
    HGDIOBJ m_h = nullptr;
};
