// The preferences dialog over any number of preference sets: a property sheet that works on a copy of all the
// sets' values, applies what changed set by set with a change notification, and says so when a change takes
// effect only after a restart. Opened with Ctrl and Shift held, it adds an internal page that lists every
// preference of every set in a grid with a filter box.
#pragma once

#include "rizu/divazaz/hvpropsheet.h"

#include "hvcore/hvspread.h"

class CHvPrefs;

// Ids of the framework's preference texts and of the internal page.
#define IDS_HVPREFS_CAPTION 33001
#define IDS_HVPREFS_RESTART 33018
#define IDD_HVPREFS_INTERNAL 17001
#define IDC_HVPREFS_GRID 30001
#define IDC_HVPREFS_FILTER 30002
// Nothing was done (no page to show).
#define HVPREFS_S_NOTHING ((HRESULT)0x0004E001L)
#define HVPREFS_E_NOSETS ((HRESULT)0x8004E01BL)

class CHvPrefsPropertySheet : public CHvPropertySheet {
public:
    CHvPrefsPropertySheet(CHvPrefs* const* sets, int count);
    ~CHvPrefsPropertySheet() override;

    HRESULT Init();
    HRESULT RefreshWorkingCopy();
    void* GetWorkingValues(int set) const;
    void* GetDefaultValues(int set) const;
    HRESULT Apply(HWND owner);
    void ValidateWorkingCopy();
    int GetSetCount() const { return m_nSets; }
    CHvPrefs* GetSet(int index) const { return index >= 0 && index < m_nSets ? m_ppSets[index] : nullptr; }
    int GetWorkingSize() const { return m_cbWorking; }
    // Byte offset of a set's part in the copies.
    int GetSetOffset(int set) const;

private:
    CHvPrefs* const* m_ppSets;
    int32_t m_nSets;
    int32_t m_cbWorking;
    HGLOBAL m_hWorking;
    HGLOBAL m_hDefaults;
};

// Application pages derive from this to reach the sheet's copy.
class CHvPrefsPropertyPage : public CHvPropertyPage {
public:
    CHvPrefsPropertySheet* Sheet() const { return static_cast<CHvPrefsPropertySheet*>(m_pSheet); }
    HRESULT Apply(HWND owner) { return Sheet() ? Sheet()->Apply(owner) : E_UNEXPECTED; }
    HRESULT Refresh() { return Sheet() ? Sheet()->RefreshWorkingCopy() : E_UNEXPECTED; }
    void MarkChanged() {
        if (m_hWnd) SendMessageW(GetParent(m_hWnd), PSM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
    }
    int GetSetCount() const { return Sheet() ? Sheet()->GetSetCount() : 0; }
    CHvPrefs* GetSet(int i) const { return Sheet() ? Sheet()->GetSet(i) : nullptr; }
    void* GetWorkingValues(int i) const { return Sheet() ? Sheet()->GetWorkingValues(i) : nullptr; }
    void* GetDefaultValues(int i) const { return Sheet() ? Sheet()->GetDefaultValues(i) : nullptr; }
};

// Every preference of every set in a grid, with a filter.
class CHvInternalPrefsPP : public CHvPrefsPropertyPage {
public:
    ~CHvInternalPrefsPP() override;
    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    void BuildGrid(HWND hwnd);
    void Filter(const wchar_t* text);
    HWND GetGrid() const { return m_hWnd ? GetDlgItem(m_hWnd, IDC_HVPREFS_GRID) : nullptr; }
    int GetItemCount() const { return m_nItems; }
    const HVFIELDITEM* GetItems() const { return m_pItems; }

    int32_t m_fBuilding = 0;
    int32_t m_fModified = 0;
    int32_t m_fApplied = 0;
    HVFIELDITEM* m_pItems = nullptr;
    int32_t m_nItems = 0;
    HVFIELDITEM* m_pFiltered = nullptr;
    wchar_t* m_pNames = nullptr;

private:
    void FreeTables();
};

CHvPropertyPage* HvPrefs_CreateInternalPage(void* argument);
// The colour cells' text conversion: four floats c0..c3.
int HvPrefs_ColorText(int operation, void* value, int size, wchar_t* text, int room, void* data);
// Shows the sheet over the sets with the caller's pages (owner null: the main window); 0x0004E001 when there
// is no page to show.
HRESULT HvPrefs_ShowSheet(CHvPrefs* const* sets, int setCount, const HVPROPPAGEENTRY* pages, int pageCount,
                          int startPage, HWND owner);
