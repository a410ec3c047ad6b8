#include "rizu/divazaz/hvpropsheet.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvguard.h"

#include "hvcore/hvlang.h"

#include <memory>

namespace {

// The sheet whose window is being made: PropertySheetW hands the callback no context of its own.
CHvPropertySheet* g_sheetBeingCreated = nullptr;

const DLGTEMPLATE* LanguageTemplate(int id) {
    CHvApp* app = HvGetApp();
    HINSTANCE module = app && app->GetLanguage() ? HvLang_GetModule(app->GetLanguage()) : nullptr;
    if (!module) module = HvGetAppInstance();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), MAKEINTRESOURCEW(5));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    return loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

} // namespace

// ---- CHvPropertyPage ----

HPROPSHEETPAGE CHvPropertyPage::CreatePage(DWORD flags) {
    PROPSHEETPAGEW page = {};
    page.dwSize = sizeof page;
    page.dwFlags = flags;
    page.hInstance = HvGetAppInstance();
    if (flags & PSP_DLGINDIRECT)
        page.pResource = m_pTemplate;
    else
        page.pszTemplate = MAKEINTRESOURCEW(m_nPageId & 0xFFFF);
    page.pfnDlgProc = FrameworkPageProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    CHvActivationScope scope;
    return CreatePropertySheetPageW(&page);
}

CHvPropertyPage* CHvPropertyPage::FromHandle(HWND hwnd) {
    return hwnd ? reinterpret_cast<CHvPropertyPage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

INT_PTR CALLBACK CHvPropertyPage::FrameworkPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CHvPropertyPage* page = FromHandle(hwnd);
    if (message == WM_INITDIALOG) {
        const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, sheetPage ? sheetPage->lParam : 0);
        page = FromHandle(hwnd);
        if (!page) return TRUE;
        page->m_hWnd = hwnd;
        return page->DialogProc(hwnd, message, wParam, lParam);
    }
    if (!page) return 0;
    if (message == WM_DESTROY) {
        const int result = page->DialogProc(hwnd, message, wParam, lParam);
        page->m_hWnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return result;
    }
    return page->DialogProc(hwnd, message, wParam, lParam);
}

// ---- CHvPropertySheet ----

CHvPropertySheet::~CHvPropertySheet() {
    DeletePages();
}

void CHvPropertySheet::DeletePages() {
    if (!m_pPages) return;
    for (int i = 0; i < m_pPages->nItems; ++i) delete GetPage(i);
    HvList_Destroy(m_pPages);
    delete m_pPages;
    m_pPages = nullptr;
}

int CHvPropertySheet::GetPageCount() const {
    return m_pPages ? m_pPages->nItems : 0;
}

CHvPropertyPage* CHvPropertySheet::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return *static_cast<CHvPropertyPage**>(HvList_GetItem(m_pPages, index));
}

HRESULT CHvPropertySheet::AddPagesFrom(const HVPROPPAGEENTRY* table, int count, bool fromLanguage) {
    HRESULT hr = S_OK;
    for (int i = 0; i < count; ++i) {
        if (!m_pPages) {
            m_pPages = new (std::nothrow) tHVLIST{};
            if (!m_pPages) return E_OUTOFMEMORY;
            hr = HvList_CreatePtrList(m_pPages, -1, -1);
            if (FAILED(hr)) {
                delete m_pPages;
                m_pPages = nullptr;
                return hr;
            }
        }
        CHvPropertyPage* page = table[i].pfnCreate ? table[i].pfnCreate(table[i].pArgument) : nullptr;
        if (!page) return E_OUTOFMEMORY;
        const DLGTEMPLATE* dialogTemplate = fromLanguage ? LanguageTemplate(table[i].nTemplateId) : nullptr;
        page->SetPageInfo({table[i].nTemplateId, dialogTemplate, table[i].pArgument, this});
        hr = HvList_InsertList(m_pPages, -1, &page, 1);
        if (FAILED(hr)) {
            delete page;
            return hr;
        }
    }
    return hr;
}

HRESULT CHvPropertySheet::AddPages(const HVPROPPAGEENTRY* table, int count) {
    return AddPagesFrom(table, count, false);
}

HRESULT CHvPropertySheet::AddLanguagePages(const HVPROPPAGEENTRY* table, int count) {
    return AddPagesFrom(table, count, true);
}

HRESULT CHvPropertySheet::Show(HWND parent, const wchar_t* caption, DWORD flags, int startPage) {
    HRESULT result = S_OK;
    const int count = GetPageCount();
    std::unique_ptr<HPROPSHEETPAGE[]> handles(new (std::nothrow) HPROPSHEETPAGE[count ? count : 1]);
    if (!handles) result = E_OUTOFMEMORY;
    for (int i = 0; SUCCEEDED(result) && i < count; ++i) {
        CHvPropertyPage* page = GetPage(i);
        handles[i] = page->CreatePage(page->m_pTemplate ? PSP_DLGINDIRECT : 0);
        if (!handles[i]) {
            for (int j = 0; j < i; ++j) DestroyPropertySheetPage(handles[j]);
            result = E_OUTOFMEMORY;
        }
    }
    if (SUCCEEDED(result)) {
        PROPSHEETHEADERW header = {};
        header.dwSize = sizeof header;
        header.dwFlags = flags | PSH_USECALLBACK;
        header.hwndParent = parent;
        header.hInstance = HvGetAppInstance();
        header.pszCaption = caption;
        header.nPages = static_cast<UINT>(count);
        header.nStartPage = static_cast<UINT>(startPage);
        header.phpage = handles.get();
        header.pfnCallback = SheetCallback;
        PrepareHeader(&header);
        g_sheetBeingCreated = this;
        INT_PTR shown;
        {
            CHvActivationScope scope;
            shown = PropertySheetW(&header);
        }
        g_sheetBeingCreated = nullptr;
        m_hWnd = nullptr;
        result = shown == -1 ? E_OUTOFMEMORY : S_OK;
    }
    DeletePages();
    return result;
}

HRESULT CHvPropertySheet::CreatePagesAndShow(HWND parent, const wchar_t* caption, const HVPROPPAGEENTRY* table,
                                             int count, DWORD flags, int startPage) {
    HRESULT hr = AddLanguagePages(table, count);
    if (FAILED(hr)) {
        DeletePages();
        return hr;
    }
    return Show(parent, caption, flags, startPage);
}

HRESULT CHvPropertySheet::CreatePagesAndShowById(HWND parent, const wchar_t* caption,
                                                 const HVPROPPAGEENTRY* table, int count, DWORD flags,
                                                 int startPage) {
    HRESULT hr = AddPages(table, count);
    if (FAILED(hr)) {
        DeletePages();
        return hr;
    }
    return Show(parent, caption, flags, startPage);
}

CHvPropertyPage* CHvPropertySheet::FindPage(int id, int* index) const {
    for (int i = 0; i < GetPageCount(); ++i) {
        CHvPropertyPage* page = GetPage(i);
        if (page && page->m_nPageId == id) {
            if (index) *index = i;
            return page;
        }
    }
    if (index) *index = -1;
    return nullptr;
}

const DLGTEMPLATE* CHvPropertySheet::FindPageTemplate(int id) const {
    CHvPropertyPage* page = FindPage(id, nullptr);
    return page ? page->m_pTemplate : nullptr;
}

int CHvPropertySheet::FindPageIndex(int id) const {
    int index = -1;
    FindPage(id, &index);
    return index;
}

CHvPropertySheet* CHvPropertySheet::FromHandle(HWND hwnd) {
    return hwnd ? reinterpret_cast<CHvPropertySheet*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

int CALLBACK CHvPropertySheet::SheetCallback(HWND hwnd, UINT message, LPARAM) {
    if (message != PSCB_INITIALIZED || !hwnd || !g_sheetBeingCreated) return 0;
    CHvPropertySheet* sheet = g_sheetBeingCreated;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(sheet));
    sheet->m_pfnSheetOrigProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SheetProc)));
    sheet->m_hWnd = hwnd;
    g_sheetBeingCreated = nullptr;
    return 0;
}

LRESULT CALLBACK CHvPropertySheet::SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return HvSeh_Guard("CHvWnd", [&]() -> intptr_t {
        CHvPropertySheet* sheet = FromHandle(hwnd);
        if (!sheet || !sheet->m_pfnSheetOrigProc) return 1;
        WNDPROC previous = sheet->m_pfnSheetOrigProc;
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CONTEXTHELP) {
            // The current page may answer context help itself; 0 keeps the sheet out of help mode.
            HWND page = reinterpret_cast<HWND>(SendMessageW(hwnd, PSM_GETCURRENTPAGEHWND, 0, 0));
            LRESULT answer = page ? SendMessageW(page, WM_SYSCOMMAND, wParam, lParam) : 1;
            if (answer) answer = CallWindowProcW(previous, hwnd, message, wParam, lParam);
            return answer;
        }
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            sheet->m_hWnd = nullptr;
        }
        return CallWindowProcW(previous, hwnd, message, wParam, lParam);
    });
}

// ---- Tutorial lookups ----

BOOL CHvPropertySheet::IsPageVisible(HWND sheetWindow, int id) {
    CHvPropertySheet* sheet = FromHandle(sheetWindow);
    CHvPropertyPage* page = sheet ? sheet->FindPage(id, nullptr) : nullptr;
    return page && page->m_hWnd && IsWindowVisible(page->m_hWnd);
}

HRESULT CHvPropertySheet::GetPageUIInfo(HWND sheetWindow, int id, HVTUTOR_UI_LOCATION* record) {
    CHvPropertySheet* sheet = FromHandle(sheetWindow);
    if (!sheetWindow || !sheet) {
        record->nKind = 2;
        return S_OK;
    }
    int index = -1;
    CHvPropertyPage* page = sheet->FindPage(id, &index);
    if (!page) return E_UNEXPECTED;
    if (page->m_hWnd && IsWindowVisible(page->m_hWnd)) {
        record->hwnd = sheetWindow;
        return S_OK;
    }
    return sheet->GetTabItemInfo(index, record);
}

HRESULT CHvPropertySheet::GetTabItemInfo(int index, HVTUTOR_UI_LOCATION* record) {
    HWND tab = m_hWnd ? reinterpret_cast<HWND>(SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0)) : nullptr;
    if (!tab) return E_UNEXPECTED;
    if (index < 0 || index >= GetPageCount()) return E_INVALIDARG;
    RECT r;
    if (!SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
        return E_FAIL;
    record->nKind = 1;
    record->rect = r;
    record->hwnd = m_hWnd;
    record->hwndRect = tab;
    record->nValue1 = 0;
    record->nValue2 = 2;
    return S_OK;
}

HRESULT CHvPropertySheet::GetDialogButtonRect(HWND dialog, int kind, RECT* rect) {
    if (!dialog || (kind != 3 && kind != 5)) return E_INVALIDARG;
    HWND button = GetDlgItem(dialog, kind == 3 ? IDOK : IDCANCEL);
    if (!button) return E_FAIL;
    GetWindowRect(button, rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(rect), 2);
    return S_OK;
}
