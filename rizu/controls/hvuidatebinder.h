// Binders of a date (a date-time picker that may show no date) and of rich text (a rich edit control holding
// RTF and its plain text).
#pragma once

#include "rizu/controls/hvuicontrol.h"

#include <vector>

// A file time in a date-time picker. "None" keeps the date, so that checking the picker again brings it back.
class CHvUIDateControl : public CHvUIControl {
public:
    explicit CHvUIDateControl(UINT id) : CHvUIControl(id) {}
    // A file time equal to the no-time value means now. Format mode 0: the user's short date; 1: the year.
    void Init(int64_t fileTime, int formatMode);
    void SetValue(int64_t fileTime);
    void SetNone(BOOL none) { m_fNone = none ? 1 : 0; }
    int64_t GetValue() const { return m_value; }
    BOOL IsNone() const { return m_fNone; }

    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                      int* change) override;
    void UpdateControl(HWND dialog, BOOL initial) override;
    BOOL ReadControl(HWND dialog) override;

    int64_t m_value = 0;
    int32_t m_fNone = 0;
    int32_t m_fChanged = 0;
    wchar_t m_szFormat[80] = L"";
    int64_t m_shownValue = -1;
    int32_t m_fShownNone = -1;
};

// RTF and plain text in a rich edit control; Enter in a single-purpose multi-line box presses the default button.
class CHvUIRichEditControl : public CHvUIControl {
public:
    explicit CHvUIRichEditControl(UINT id) : CHvUIControl(id) {}
    // Capacities of the plain text (characters) and of the RTF (bytes); whether edits report changes.
    // E_INVALIDARG for a zero capacity, E_OUTOFMEMORY when a buffer cannot be had (none is kept then).
    HRESULT Init(int textCapacity, BOOL reportText, int rtfCapacity, BOOL reportRtf);
    // Cut to the capacity; clears the indeterminate bit.
    void SetRtf(const char* rtf);
    const char* GetRtf() const { return m_rtf.empty() ? "" : m_rtf.data(); }
    const wchar_t* GetText() const { return m_text.empty() ? L"" : m_text.data(); }

    int HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                      int* change) override;
    void UpdateControl(HWND dialog, BOOL initial) override;

    std::vector<char> m_rtf;
    std::vector<char> m_shownRtf;
    std::vector<wchar_t> m_text;
    int32_t m_fReportText = 0;
    int32_t m_fReportRtf = 0;
    int32_t m_fUpdating = 0;
    LONG m_selection[2] = {}; // the saved selection (a CHARRANGE), put back after the value streams in

private:
    void StreamOut(HWND edit, UINT format, std::vector<char>* into) const;
};
