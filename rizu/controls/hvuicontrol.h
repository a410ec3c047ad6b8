// Dialog value binders: a binder ties one value of a dialog to the one or two dialog controls that show it,
// found by control id. It writes the value into its controls (UpdateControl), turns their notifications back
// into the value (HandleMessage) and tells through a change code whether the user is still editing (2), has
// committed a new value (3) or left the control without changing it (4).
#pragma once

#include "rizu/hvstring.h"

#include "hvcore/hvdib.h"
#include "hvcore/hvheapobject.h"

#include <windows.h>

#include <cstdint>

// Binder flags.
#define HVUIC_F_INDETERMINATE 0x1
#define HVUIC_F_SETENABLED 0x2
#define HVUIC_F_ENABLED 0x4
#define HVUIC_F_SETVISIBLE 0x8
#define HVUIC_F_VISIBLE 0x10

// Change codes.
#define HVUIC_CHANGE_NONE 0
#define HVUIC_CHANGE_EDITING 2
#define HVUIC_CHANGE_COMMITTED 3
#define HVUIC_CHANGE_LEFT 4

class CHvUIControl {
public:
    explicit CHvUIControl(UINT id) : m_nId(id), m_dwFlags(0) {}
    virtual ~CHvUIControl() = default;
    CHvUIControl(const CHvUIControl&) = delete;
    CHvUIControl& operator=(const CHvUIControl&) = delete;
    HV_HEAP_OBJECT()

    virtual BOOL OwnsId(UINT id) { return id == m_nId; }
    // Nonzero when the message was meant for this binder; *change is set to 0 first.
    virtual int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                              int* change);
    virtual void UpdateControl(HWND dialog, BOOL initial) {}
    virtual BOOL ReadControl(HWND dialog) { return FALSE; }
    virtual int GetWindowCount() { return 1; }
    virtual HWND GetWindow(HWND dialog, int index) { return GetDlgItem(dialog, m_nId); }

    void SetIndeterminate(int flag) { m_dwFlags = (m_dwFlags & ~1u) | (flag & 1u); }
    BOOL IsIndeterminate() const { return (m_dwFlags & HVUIC_F_INDETERMINATE) != 0; }
    UINT GetId() const { return m_nId; }

    UINT m_nId;
    uint32_t m_dwFlags;
};

// A number shown in an edit with a spinner beside it. The spinner is the common controls' up-down control:
// each of its steps moves the value by the line step (page step with Shift held).
class CHvUIEditSpinControl : public CHvUIControl {
public:
    CHvUIEditSpinControl(UINT editId, UINT spinId, double value = 0);
    ~CHvUIEditSpinControl() override;

    void Init(double minimum, double maximum, double defaultValue, double scale, double tolerance,
              double lineStep, double pageStep, int textLimit, const wchar_t* format, BOOL live);
    // Stores the value and its formatted text as the shown text; clears the indeterminate bit.
    void SetValue(double value);
    double GetValue() const { return m_value; }

    BOOL OwnsId(UINT id) override { return id == m_nId || (m_nSpinId && id == m_nSpinId); }
    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                      int* change) override;
    void UpdateControl(HWND dialog, BOOL initial) override;
    BOOL ReadControl(HWND dialog) override;
    int GetWindowCount() override { return 2; }
    HWND GetWindow(HWND dialog, int index) override { return GetDlgItem(dialog, index ? m_nSpinId : m_nId); }
    // Moves the value by a number of steps (line steps, or page steps), as the spinner does; true when it
    // changed.
    BOOL Step(HWND dialog, int steps, BOOL page);

    UINT m_nSpinId;
    double m_minimum = 0;
    double m_maximum = 0;
    double m_default = 0;
    double m_value = 0;
    double m_scale = 1;
    double m_tolerance = 0;
    double m_lineStep = 1;
    double m_pageStep = 10;
    int32_t m_nTextLimit = 0;
    CHvString m_strFormat;
    CHvString m_strShown;
    CHvString m_strRead;
    BOOL m_fLive = FALSE;
    BOOL m_fTyping = FALSE;
    BOOL m_fScrolling = FALSE;

private:
    CHvString Format(double value) const;
    BOOL m_fSettingText = FALSE;
};

// A colour shown as a swatch button; clicking it opens the colour picker. Change code 3 when the user picked
// a new colour.
class CHvUIColorControl : public CHvUIControl {
public:
    explicit CHvUIColorControl(UINT id) : CHvUIControl(id) {}

    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                      int* change) override;
    void UpdateControl(HWND dialog, BOOL initial) override;

    void SetColor(tHVRGBA color) {
        m_color = color;
        SetIndeterminate(0);
    }
    tHVRGBA GetColor() const { return m_color; }
    // Whether the picker offers the alpha channel.
    void SetAlphaEnabled(BOOL alpha) { m_fAlpha = alpha; }

    tHVRGBA m_color = {};
    BOOL m_fAlpha = FALSE;
};
