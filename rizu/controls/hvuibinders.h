// More dialog value binders (see hvuicontrol.h) and the handler that owns the binders of one dialog, routes the
// dialog's notifications to them and refreshes, enables and shows them together.
#pragma once

#include "rizu/controls/hvuicontrol.h"

#include "hvcore/hvlist.h"

#include <vector>

class CHvUIControlHandler {
public:
    CHvUIControlHandler() : m_list{} {}
    virtual ~CHvUIControlHandler();
    CHvUIControlHandler(const CHvUIControlHandler&) = delete;
    CHvUIControlHandler& operator=(const CHvUIControlHandler&) = delete;

    // A binder's value was edited (2), committed (3) or left unchanged (4).
    virtual void OnControlChanged(UINT id, int change) {}

    // Takes the binder (deleted on failure); E_OUTOFMEMORY for null.
    HRESULT Add(CHvUIControl* binder);
    // WM_NOTIFY, WM_COMMAND, WM_HSCROLL and WM_VSCROLL go to the binders in id order; 1 when one took it.
    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void UpdateAll(HWND dialog, BOOL initial);
    void ShowAll(HWND dialog, BOOL show);
    int GetCount() const { return m_list.cbItem ? m_list.nItems : 0; }
    CHvUIControl* GetAt(int index) const;
    CHvUIControl* Find(UINT id) const;

private:
    tHVLIST m_list;
};

// A number in an edit alone. With the format "WholeNumber" whole values show without decimals.
class CHvUINumberEditControl : public CHvUIControl {
public:
    explicit CHvUINumberEditControl(UINT id) : CHvUIControl(id) {}
    void Init(double minimum, double maximum, double defaultValue, double tolerance, int textLimit,
              const wchar_t* format, BOOL allowEmpty, BOOL trackModify);
    void SetValue(double value);
    double GetValue() const { return m_value; }
    bool IsEmpty() const { return m_fEmpty != 0; }
    void SetEmpty() {
        m_fEmpty = 1;
        SetIndeterminate(0);
    }
    // The text the value shows as.
    CHvString Format(double value) const;

    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                      int* change) override;
    void UpdateControl(HWND dialog, BOOL initial) override;
    BOOL ReadControl(HWND dialog) override;

    double m_minimum = 0, m_maximum = 0, m_default = 0, m_value = 0, m_tolerance = 0;
    int32_t m_nTextLimit = 0;
    CHvString m_strFormat = L"%g";
    CHvString m_strShown;
    int32_t m_fAllowEmpty = 0;
    int32_t m_fEmpty = 0;
    int32_t m_fTrackModify = 0;
};

// A text of a fixed capacity in an edit.
class CHvUIStringEditControl : public CHvUIControl {
public:
    explicit CHvUIStringEditControl(UINT id) : CHvUIControl(id) {}
    HRESULT SetCapacity(int characters, BOOL live, BOOL trackModify);
    void SetText(const wchar_t* text);
    // Copies the value out when the buffer holds the capacity; FALSE otherwise.
    BOOL GetText(wchar_t* buffer, int size) const;
    const wchar_t* GetValue() const { return m_value.empty() ? L"" : m_value.data(); }

    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                      int* change) override;
    void UpdateControl(HWND dialog, BOOL initial) override;
    BOOL ReadControl(HWND dialog) override;

    std::vector<wchar_t> m_value;
    std::vector<wchar_t> m_shown;
    int32_t m_fLive = 0;
    int32_t m_fTrackModify = 0;
    int32_t m_fTyping = 0;
    int32_t m_fSetting = 0;
};

// A check box, optionally three-state.
class CHvUICheckBoxControl : public CHvUIControl {
public:
    explicit CHvUICheckBoxControl(UINT id, BOOL threeState = FALSE) : CHvUIControl(id), m_fThreeState(threeState) {}
    void SetChecked(BOOL checked) {
        m_fChecked = checked;
        SetIndeterminate(0);
    }
    BOOL IsChecked() const { return m_fChecked; }

    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                      int* change) override;
    void UpdateControl(HWND dialog, BOOL initial) override;

    BOOL m_fThreeState;
    BOOL m_fChecked = FALSE;
};

// A drop-down list of items with a selected index.
class CHvUIComboControl : public CHvUIControl {
public:
    explicit CHvUIComboControl(UINT id) : CHvUIControl(id) {}
    struct Item {
        wchar_t szText[260];
        int32_t nData;
        int32_t nImage;
    };
    void AddItem(const Item& item) {
        m_items.push_back(item);
        m_fItemsChanged = 1;
    }
    // One item per line.
    void SetItemList(const wchar_t* text);
    void SetSelection(int index, HWND dialog = nullptr);
    int GetSelection() const { return m_nSelection; }
    BOOL SelectByData(HWND dialog, int data);

    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                      int* change) override;
    void UpdateControl(HWND dialog, BOOL initial) override;

    std::vector<Item> m_items;
    int32_t m_nSelection = 0;
    int32_t m_fItemsChanged = 1;
    int32_t m_fSelectionSet = 0;
};
