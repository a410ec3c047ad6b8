// The row handlers of the property grid: the style handler that draws a row's name, and the control handlers
// that show and edit its value in place: text (CHvPCCH_Default), number with spinner (CHvPCCH_Double), choice
// list (CHvPCCH_List) and colour (CHvPCCH_Color), with the in-place editors they open.
#pragma once

#include "rizu/controls/hvpropctl.h"

#include "hvcore/hvdib.h"

class CHvPCCHDlg_Double;
class CHvPCCHDlg_List;
class CHvPCCHDlg_Color;

class CHvPropertyCtlStyleHandler {
public:
    CHvPropertyCtlStyleHandler() = default;
    virtual ~CHvPropertyCtlStyleHandler() = default;
    HV_HEAP_OBJECT()

    virtual void Attach(CHvPropertyCtl* ctl, HVPROPITEM* item);
    virtual void Detach() {}
    // The row's height in pixels.
    virtual int Measure(HDC dc);
    // Draws the name part of a row (glyph, label) into rect.
    virtual void Draw(HDC dc, const RECT& rect, bool selected, bool focused);
    // Draws a text of the row (DrawTextW).
    virtual int DrawText(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format);
    virtual void MarkDirty() { m_fDirty = 1; }
    virtual void DrawCaption(HDC dc, const RECT& rect);

    CHvString m_caption;
    CHvPropertyCtl* m_pCtl = nullptr;
    HVPROPITEM* m_pItem = nullptr;
    int32_t m_fDirty = 0;
    int32_t m_fSkinColors = 0;
};

class CHvPCH_CallbackInterface {
public:
    // An in-place editor tells its handler of a value (code: a change kind).
    virtual void OnEditorCallback(int code) = 0;

protected:
    ~CHvPCH_CallbackInterface() = default;
};

class CHvPropertyCtlControlHandler : public CHvPCH_CallbackInterface {
public:
    CHvPropertyCtlControlHandler() = default;
    virtual ~CHvPropertyCtlControlHandler() = default;
    HV_HEAP_OBJECT()

    void OnEditorCallback(int) override {}
    virtual void Attach(CHvPropertyCtl* ctl, HVPROPITEM* item);
    virtual void Detach();
    virtual void PlaceEditor(const RECT&) {}
    // Draws the value into the value cell.
    virtual void DrawValue(HDC dc, const RECT& rect, bool selected, bool focused);
    virtual int HandleEditNotify(UINT, WPARAM, LPARAM, LRESULT*) { return 0; }
    virtual int Reserved7() { return 0; }
    virtual int SetState(int state) {
        m_nState = state;
        return 1;
    }
    virtual LRESULT Forward(int code, int kind);
    virtual int GetOverflowWidth(HDC, const RECT&) { return 0; }
    virtual void GetValueText(CHvString* out) { out->Empty(); }
    virtual int OnMouse(UINT, POINT) { return 0; }
    virtual int Reserved13() { return 0; }
    // open: opens the editor (true when one is open afterwards); !open: whether it may close.
    virtual bool OpenEditor(bool open) { return false; }
    virtual bool IsEditorOpen() { return false; }
    virtual bool IsEditorBusy() { return false; }
    virtual bool HasFocus() { return false; }
    // Closes an open editor, committing its value unless cancel.
    virtual void CloseEditor(bool cancel) {}
    // Whether a click at a point of the value cell opens the editor.
    virtual bool OpensOnClick(POINT, const RECT&) { return true; }
    // A key pressed while the row is current and no editor is open; true when taken.
    virtual bool OnKey(UINT) { return false; }

    CHvPCH_CallbackInterface* m_pCallback = nullptr;
    CHvPropertyCtl* m_pCtl = nullptr;
    HVPROPITEM* m_pItem = nullptr;
    int32_t m_nState = 0;
    int32_t m_fSkinColors = 0;
};

// Value display styles of the text handler.
#define HVPCCH_STYLE_NORMAL 0
#define HVPCCH_STYLE_DEFAULTMARK 1 // drawn as a value that is not stored (a default)

// Text handler flags.
#define HVPCCH_F_MIXED 0x1 // several differing values: nothing is drawn
#define HVPCCH_F_CLICKED 0x8
#define HVPCCH_F_PATHELLIPSIS 0x10

class CHvPCCH_Default : public CHvPropertyCtlControlHandler {
public:
    CHvPCCH_Default() = default;
    ~CHvPCCH_Default() override;

    void PlaceEditor(const RECT& rect) override;
    void DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) override;
    int HandleEditNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int GetOverflowWidth(HDC dc, const RECT& rect) override;
    void GetValueText(CHvString* out) override { *out = m_strValue; }
    int OnMouse(UINT message, POINT pt) override;
    bool OpenEditor(bool open) override;
    bool IsEditorOpen() override { return m_hwndEdit != nullptr; }
    bool HasFocus() override;
    void CloseEditor(bool cancel) override;

    // Sets the shown text and its display style.
    void SetValueText(const wchar_t* text, int style = HVPCCH_STYLE_NORMAL);
    const wchar_t* GetText() const { return m_strValue; }
    bool IsMixed() const { return (m_dwFlags & HVPCCH_F_MIXED) != 0; }
    // Whether the row may be edited now.
    bool MayEdit() const;

    HWND m_hwndEdit = nullptr;
    RECT m_rcRow = {};
    RECT m_rcSecond = {};
    CHvString m_strValue;
    int32_t m_nColorIndex = 0xFFFF;
    uint32_t m_dwFlags = 0;
    int32_t m_nDisplayStyle = HVPCCH_STYLE_NORMAL;

protected:
    // Draws text in the value cell with the row's colours; returns the text colour used.
    COLORREF PrepareCell(HDC dc, const RECT& rect, bool selected, bool focused);
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);
    bool m_fCancelled = false;
};

// Numeric handler flags.
#define HVPCCHD_F_MIXED 0x1

class CHvPCCH_Double : public CHvPCCH_Default {
public:
    CHvPCCH_Double();
    ~CHvPCCH_Double() override;

    void OnEditorCallback(int code) override;
    void DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) override;
    bool OpenEditor(bool open) override;
    bool IsEditorOpen() override { return m_pDlg != nullptr; }
    bool IsEditorBusy() override;
    bool HasFocus() override;
    void CloseEditor(bool cancel) override;
    int HandleEditNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnKey(UINT vk) override;
    void PlaceEditor(const RECT& rect) override;

    // single: show the value; otherwise compare with the shown value and show the mixed state when they
    // differ by more than half the fine step. updateEditor: an open editor shows the value too.
    void SetValue(double value, int single, int updateEditor);
    double GetValue() const { return m_value; }
    void SetRange(double minimum, double maximum, double resetValue, double scale, double fineStep,
                  double step, double coarseStep, int style, const wchar_t* format);
    void SetFormat(const wchar_t* format) { m_strFormat = format; }

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 1.0;
    double m_reset = 0.5;
    double m_scale = 1000.0;
    double m_fineStep = 0.001;
    double m_step = 0.01;
    double m_coarseStep = 0.1;
    int32_t m_nEditorStyle = 6;
    CHvString m_strFormat;
    CHvPCCHDlg_Double* m_pDlg = nullptr;
    uint32_t m_dwDoubleFlags = 0x6;

private:
    void ShowValue();
};

class CHvPCCH_List : public CHvPCCH_Default {
public:
    CHvPCCH_List();
    ~CHvPCCH_List() override;

    void OnEditorCallback(int code) override;
    void Attach(CHvPropertyCtl* ctl, HVPROPITEM* item) override;
    void DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) override;
    int OnMouse(UINT message, POINT pt) override;
    bool OpenEditor(bool open) override;
    bool IsEditorOpen() override { return m_pDlg != nullptr; }
    bool IsEditorBusy() override;
    bool HasFocus() override;
    void CloseEditor(bool cancel) override;
    int HandleEditNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnKey(UINT vk) override;
    // Only the drop-down button opens the list: a double click on the value cycles through the choices.
    bool OpensOnClick(POINT pt, const RECT& cell) override {
        return pt.x >= cell.right - GetSystemMetrics(SM_CXVSCROLL);
    }

    // Shows the index-th choice (single) or, when it differs from the shown one, the mixed state.
    void SetSelection(int index, int single);
    int GetSelection() const { return m_nSelection; }
    int GetChoiceCount() const { return m_nChoices; }
    // The index-th line of the choices text.
    CHvString GetChoice(int index) const;
    void SetChoices(const wchar_t* text);

    int32_t m_nSelection = 0;
    int32_t m_nReserved = 4;
    int32_t m_nChoices = 0;
    CHvString m_strChoices;
    CHvPCCHDlg_List* m_pDlg = nullptr;
    int32_t m_nMark = 0;
    uint32_t m_dwListFlags = 0x2;

private:
    void Step(int delta, int kind);
};

class CHvPCCH_Color : public CHvPCCH_Default {
public:
    CHvPCCH_Color();
    ~CHvPCCH_Color() override;

    void OnEditorCallback(int code) override;
    void DrawValue(HDC dc, const RECT& rect, bool selected, bool focused) override;
    bool OpenEditor(bool open) override;
    bool IsEditorOpen() override { return m_pDlg != nullptr; }
    bool IsEditorBusy() override;
    bool HasFocus() override;
    void CloseEditor(bool cancel) override;
    int OnMouse(UINT message, POINT pt) override;

    // show: set the colour; otherwise compare and show the mixed state when the colours differ.
    void SetValue(const tHVDIBPIXEL& color, int show);
    const tHVDIBPIXEL& GetValue() const { return m_color; }

    tHVDIBPIXEL m_color = {};
    CHvPCCHDlg_Color* m_pDlg = nullptr;
    uint32_t m_dwColorFlags = 0x6;

private:
    // Set while the picker runs: the handler may be destroyed under its modal loop.
    bool* m_pGone = nullptr;
};

// The row factories that description tables name.
CHvPropertyCtlStyleHandler* HvPropertyCtl_NewStyleHandler();
CHvPropertyCtlControlHandler* HvPCCH_NewDefault();
CHvPropertyCtlControlHandler* HvPCCH_NewDouble();
CHvPropertyCtlControlHandler* HvPCCH_NewList();
CHvPropertyCtlControlHandler* HvPCCH_NewColor();

// The in-place number editor: an edit with a spinner in the row's value cell.
#define HVPCCHDLG_F_BUSY 0x10 // a spinner gesture runs

class CHvPCCHDlg_Double {
public:
    CHvPCCHDlg_Double() = default;
    ~CHvPCCHDlg_Double();
    HV_HEAP_OBJECT()

    HRESULT Create(CHvPropertyCtl* ctl, CHvPCH_CallbackInterface* callback, const RECT& cell, double minimum,
                   double maximum, double resetValue, double scale, double fineStep, double step,
                   double coarseStep, int style, const wchar_t* format, double value, bool mixed);
    void Destroy();
    void Place(const RECT& cell);
    // Reads the edit; true when the value changed.
    bool Commit();
    // Handles WM_COMMAND / WM_NOTIFY / WM_VSCROLL from its windows; the change kind in *change (-1: none).
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result, int* change);
    // Steps the value by lines of the step (coarse with page).
    void StepBy(int lines, bool coarse);
    void SetValue(double value);
    double GetValue() const;
    HWND GetEdit() const { return m_hwndEdit; }
    HWND GetSpinner() const { return m_hwndSpin; }
    bool Owns(HWND hwnd) const { return hwnd && (hwnd == m_hwndEdit || hwnd == m_hwndSpin); }

    uint32_t m_dwFlags = 0;
    class CHvUIEditSpinControl* m_pBinder = nullptr;

private:
    CHvPropertyCtl* m_pCtl = nullptr;
    CHvPCH_CallbackInterface* m_pCallback = nullptr;
    HWND m_hwndEdit = nullptr;
    HWND m_hwndSpin = nullptr;
    double m_coarse = 0;
};

// The in-place choice editor: a drop-down list in the row's value cell.
class CHvPCCHDlg_List {
public:
    CHvPCCHDlg_List() = default;
    ~CHvPCCHDlg_List();
    HV_HEAP_OBJECT()

    HRESULT Create(CHvPropertyCtl* ctl, CHvPCH_CallbackInterface* callback, const RECT& cell,
                   const CHvPCCH_List& list, bool dropDown);
    void Destroy();
    void Place(const RECT& cell);
    int GetSelection() const;
    HWND GetCombo() const { return m_hwndCombo; }
    bool Owns(HWND hwnd) const;

    uint32_t m_dwFlags = 0;

private:
    CHvPropertyCtl* m_pCtl = nullptr;
    HWND m_hwndCombo = nullptr;
    int m_nItemHeight = 0;
};

// The colour editor of a colour row: the colour picker, run modally over the grid. While it runs, the row can
// show it another colour, ask whether it holds the focus, and close it.
class CHvPCCHDlg_Color {
public:
    CHvPCCHDlg_Color() = default;
    HV_HEAP_OBJECT()

    // Runs the picker; S_OK with *color set when the user chose one, S_FALSE when cancelled.
    HRESULT Run(CHvPropertyCtl* ctl, tHVDIBPIXEL* color);
    // Shows a colour in the open picker (its original colour stays for comparison).
    void SetColor(const tHVDIBPIXEL& color);
    // Ends the open picker: cancel drops the colour it shows, otherwise it is taken as chosen.
    void Close(bool cancel);
    bool Owns(HWND hwnd) const;
    HWND GetWindow() const;

    uint32_t m_dwFlags = 0;

private:
    class CHvColorPicker* m_pPicker = nullptr;
};
