// The colour picker: a modal window with a saturation and brightness field, a hue strip, the old and the new
// colour side by side, and red, green, blue (and optionally alpha) numbers with the hexadecimal form.
#pragma once

#include "rizu/divazaz/hvwnd.h"

#include "hvcore/hvdib.h"

#define HVCOLORPICKER_CLASS L"HvKrn_ColorPicker_Class"
#define HVCP_F_ALPHA 0x1 // offer the alpha channel

// Control ids inside the picker.
#define HVCP_ID_RED 1001
#define HVCP_ID_GREEN 1002
#define HVCP_ID_BLUE 1003
#define HVCP_ID_ALPHA 1004
#define HVCP_ID_HEX 1005

class CHvColorPicker : public CHvWnd {
public:
    CHvColorPicker() = default;
    ~CHvColorPicker() override;

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Creates the picker (hidden until Run or ShowWindow) owned by a window, near a screen point when given.
    HRESULT Create(HWND owner, const POINT* anchor, tHVRGBA color, DWORD flags);
    // Shows the picker and runs until it is closed; S_OK when the user chose OK (the colour is GetColor),
    // S_FALSE when cancelled.
    HRESULT Run();
    tHVRGBA GetColor() const { return m_color; }
    tHVRGBA GetOriginalColor() const { return m_original; }
    void SetColor(tHVRGBA color);
    // Hue 0..360, saturation and value 0..1.
    void GetHSV(double* h, double* s, double* v) const {
        *h = m_h;
        *s = m_s;
        *v = m_v;
    }
    void SetHSV(double h, double s, double v);
    // The field and the strip in client coordinates.
    RECT GetFieldRect() const { return m_rcField; }
    RECT GetHueRect() const { return m_rcHue; }
    bool IsDone() const { return m_nResult != 0; }
    // Ends the picker: IDOK keeps the new colour.
    void End(int result);

    // Runs a picker for a colour; S_OK when a new colour was chosen.
    static HRESULT Pick(HWND owner, const POINT* anchor, tHVRGBA* color, DWORD flags);

private:
    void Layout();
    void Paint(HDC dc);
    void UpdateFromHSV(bool edits);
    void UpdateEdits();
    void OnEditChanged(UINT id);
    void TrackMouse(POINT pt);
    void RebuildField();

    tHVRGBA m_color = {};
    tHVRGBA m_original = {};
    DWORD m_dwFlags = 0;
    double m_h = 0, m_s = 0, m_v = 0;
    RECT m_rcField = {}, m_rcHue = {}, m_rcNew = {}, m_rcOld = {};
    int m_nTracking = 0; // 1 field, 2 hue
    int m_nResult = 0;
    bool m_fUpdatingEdits = false;
    HFONT m_hFont = nullptr;
    HBITMAP m_hField = nullptr; // the field at the current hue
    double m_fieldHue = -1;
    HWND m_hwndOwner = nullptr;
};
