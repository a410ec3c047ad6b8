// Property sheets whose pages are framework objects made by creator functions listed in a table. The pages'
// dialog templates come from the program's resources or from the language module. A sheet is filled, shown
// once (modal) and empty again: its pages live only while it is shown.
#pragma once

#include "rizu/divazaz/hvwnd.h"

#include <commctrl.h>

#include "hvcore/hvlist.h"

class CHvPropertySheet;
class CHvPropertyPage;

typedef CHvPropertyPage* (*PFNHVPAGECREATOR)(void* argument);

// One entry of a page table.
struct HVPROPPAGEENTRY {
    int32_t nTemplateId;
    PFNHVPAGECREATOR pfnCreate;
    void* pArgument;
};

// SetPageInfo's record.
struct HVPROPPAGEINFO {
    int32_t nPageId;
    const DLGTEMPLATE* pTemplate;
    void* pCreatorArg;
    CHvPropertySheet* pSheet;
};

// Where a tutorial should point (kind 1: the rectangle of the window; 2: nothing to show).
struct HVTUTOR_UI_LOCATION {
    int32_t nKind;
    HWND hwnd;
    RECT rect;
    HWND hwndRect;
    int32_t nValue1;
    int32_t nValue2;
};

class CHvPropertyPage : public CHvWnd {
public:
    CHvPropertyPage() { Construct(); }
    ~CHvPropertyPage() override = default;

    virtual HPROPSHEETPAGE CreatePage(DWORD flags);
    virtual int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return 0; }
    virtual HRESULT GetPageId(int* id) {
        *id = m_nPageId;
        return S_OK;
    }

    void Construct() {
        m_nPageId = 0;
        m_pTemplate = nullptr;
        m_pCreatorArg = nullptr;
        m_pSheet = nullptr;
    }
    void SetPageInfo(const HVPROPPAGEINFO& info) {
        m_nPageId = info.nPageId;
        m_pTemplate = info.pTemplate;
        m_pCreatorArg = info.pCreatorArg;
        m_pSheet = info.pSheet;
    }
    static CHvPropertyPage* FromHandle(HWND hwnd);
    static INT_PTR CALLBACK FrameworkPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    int32_t m_nPageId;
    const DLGTEMPLATE* m_pTemplate;
    void* m_pCreatorArg;
    CHvPropertySheet* m_pSheet;
};

class CHvPropertySheet {
public:
    CHvPropertySheet() { Construct(); }
    virtual ~CHvPropertySheet();
    CHvPropertySheet(const CHvPropertySheet&) = delete;
    CHvPropertySheet& operator=(const CHvPropertySheet&) = delete;

    // Called with the filled header just before the sheet is shown.
    virtual int PrepareHeader(PROPSHEETHEADERW* header) { return 0; }

    void Construct() {
        m_pPages = nullptr;
        m_hWnd = nullptr;
        m_pfnSheetOrigProc = nullptr;
    }
    HRESULT AddPages(const HVPROPPAGEENTRY* table, int count);
    // Each page's template is the dialog resource of the entry's id in the language module.
    HRESULT AddLanguagePages(const HVPROPPAGEENTRY* table, int count);
    HRESULT Show(HWND parent, const wchar_t* caption, DWORD flags, int startPage);
    HRESULT CreatePagesAndShow(HWND parent, const wchar_t* caption, const HVPROPPAGEENTRY* table, int count,
                               DWORD flags, int startPage);
    HRESULT CreatePagesAndShowById(HWND parent, const wchar_t* caption, const HVPROPPAGEENTRY* table,
                                   int count, DWORD flags, int startPage);
    int GetPageCount() const;
    CHvPropertyPage* GetPage(int index) const;
    const DLGTEMPLATE* FindPageTemplate(int id) const;
    int FindPageIndex(int id) const;
    CHvPropertyPage* FindPage(int id, int* index) const;

    // Tutorial lookups.
    static BOOL IsPageVisible(HWND sheet, int id);
    static HRESULT GetPageUIInfo(HWND sheet, int id, HVTUTOR_UI_LOCATION* record);
    HRESULT GetTabItemInfo(int index, HVTUTOR_UI_LOCATION* record);
    static HRESULT GetDialogButtonRect(HWND dialog, int kind, RECT* rect);

    static CHvPropertySheet* FromHandle(HWND hwnd);
    HWND GetHwnd() const { return m_hWnd; }

    tHVLIST* m_pPages;
    HWND m_hWnd;
    WNDPROC m_pfnSheetOrigProc;

private:
    HRESULT AddPagesFrom(const HVPROPPAGEENTRY* table, int count, bool fromLanguage);
    void DeletePages();
    static int CALLBACK SheetCallback(HWND hwnd, UINT message, LPARAM lParam);
    static LRESULT CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
