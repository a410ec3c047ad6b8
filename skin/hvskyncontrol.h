// Control elements: how a skinned control (a push button, a toolbar button, a separator, a drop-down part)
// looks in each of its states. A theme control asks the system's visual styles for its class and part and
// uses the state as the theme state; without active styles it draws the classic look of that state itself,
// so a skinned control paints and measures the same way whichever the system offers.
#pragma once

#include "skin/hvskyn.h"

// Theme classes as skin files name them.
#define HVSKYN_THEME_BUTTON 1
#define HVSKYN_THEME_TOOLBAR 3
#define HVSKYN_THEME_TAB 8
#define HVSKYN_THEME_TRACKBAR 9
#define HVSKYN_THEME_TREEVIEW 11
#define HVSKYN_THEME_SCROLLBAR 13
#define HVSKYN_THEME_COMBOBOX 15

// Element states.
#define HVSKYN_STATE_NORMAL 1
#define HVSKYN_STATE_HOT 2
#define HVSKYN_STATE_PRESSED 3
#define HVSKYN_STATE_DISABLED 4
#define HVSKYN_STATE_CHECKED 5
#define HVSKYN_STATE_CHECKED_HOT 6

class CHvWSkynElementControl : public CHvWSkynElement {
public:
    CHvWSkynElementControl(int id, const wchar_t* name) : CHvWSkynElement(id, HVSKYN_KIND_CONTROL, name) {}
    virtual bool IsUserControl() const = 0;
    virtual HRESULT PaintFill(CHvWSkynManager* manager, CHvWSkynPaintContext* context, int state,
                              const RECT& rect) = 0;
    // Text in the element's text style for the state; format 4 left and vertically centred, 5 centred.
    virtual HRESULT DrawText(CHvWSkynManager* manager, CHvWSkynPaintContext* context, int state,
                             const wchar_t* text, const RECT& rect, int format) = 0;
    virtual HRESULT GetContentRect(CHvWSkynManager* manager, int state, const RECT& in, RECT* out) = 0;
    virtual HRESULT MeasureText(CHvWSkynManager* manager, int state, const wchar_t* text, SIZE* out) = 0;
    virtual HRESULT GetPreferredSize(int state, SIZE* out) = 0;
    // kind 0 asks for a fill state, 1 for a text state.
    virtual bool HasState(int kind, int state) const = 0;
};

class CHvWSkynElementThemeControl : public CHvWSkynElementControl {
public:
    CHvWSkynElementThemeControl(int id, const wchar_t* name, int themeClass, int part, SIZE preferred);
    bool IsUserControl() const override { return false; }
    HRESULT PaintFill(CHvWSkynManager* manager, CHvWSkynPaintContext* context, int state,
                      const RECT& rect) override;
    HRESULT DrawText(CHvWSkynManager* manager, CHvWSkynPaintContext* context, int state, const wchar_t* text,
                     const RECT& rect, int format) override;
    HRESULT GetContentRect(CHvWSkynManager* manager, int state, const RECT& in, RECT* out) override;
    HRESULT MeasureText(CHvWSkynManager* manager, int state, const wchar_t* text, SIZE* out) override;
    HRESULT GetPreferredSize(int state, SIZE* out) override;
    bool HasState(int kind, int state) const override;
    int GetThemeClass() const { return m_class; }
    int GetPart() const { return m_part; }

    // The highest theme state of a class and part; 0 for a pair that has no states.
    static int HighestState(int themeClass, int part);

private:
    void PaintClassic(HDC dc, int state, const RECT& rect) const;

    int m_class;
    int m_part;
    SIZE m_preferred;
};
