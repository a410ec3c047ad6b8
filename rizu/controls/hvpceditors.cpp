// The in-place editors that the number, choice and colour rows open.
#include "rizu/controls/hvcolorpicker.h"
#include "rizu/controls/hvpcdraw.h"
#include "rizu/controls/hvpchandlers.h"
#include "rizu/controls/hvuicontrol.h"

#include <commctrl.h>

#include <algorithm>
#include <new>

namespace {

constexpr UINT kEditId = 0x7F01;
constexpr UINT kSpinId = 0x7F02;
constexpr UINT kComboId = 0x7F03;
constexpr UINT_PTR kNumberSubclass = 0x48565044;

LRESULT CALLBACK NumberEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) {
    auto* dlg = reinterpret_cast<CHvPCCHDlg_Double*>(data);
    HWND grid = GetParent(hwnd);
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DefSubclassProc(hwnd, message, wParam, lParam);
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_RETURN:
                    PostMessageW(grid, HVPC_MSG_EDITDONE, 0, 0);
                    return 0;
                case VK_ESCAPE:
                    PostMessageW(grid, HVPC_MSG_EDITDONE, 1, 0);
                    return 0;
                case VK_TAB:
                    PostMessageW(grid, HVPC_MSG_EDITDONE, 0, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
                    return 0;
                case VK_UP:
                case VK_DOWN:
                    dlg->StepBy(wParam == VK_UP ? 1 : -1, GetKeyState(VK_SHIFT) < 0);
                    return 0;
                case VK_PRIOR:
                case VK_NEXT:
                    dlg->StepBy(wParam == VK_PRIOR ? 1 : -1, true);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\r' || wParam == 27 || wParam == L'\t') return 0;
            break;
        case WM_MOUSEWHEEL:
            dlg->StepBy(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : -1, GetKeyState(VK_SHIFT) < 0);
            return 0;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace

// ---- number editor ----

CHvPCCHDlg_Double::~CHvPCCHDlg_Double() {
    Destroy();
}

HRESULT CHvPCCHDlg_Double::Create(CHvPropertyCtl* ctl, CHvPCH_CallbackInterface* callback, const RECT& cell,
                                  double minimum, double maximum, double resetValue, double scale,
                                  double fineStep, double step, double coarseStep, int style,
                                  const wchar_t* format, double value, bool mixed) {
    (void)style;
    m_pCtl = ctl;
    m_pCallback = callback;
    m_coarse = coarseStep;
    m_pBinder = new (std::nothrow) CHvUIEditSpinControl(kEditId, kSpinId, value);
    if (!m_pBinder) return E_OUTOFMEMORY;
    m_pBinder->Init(minimum, maximum, resetValue, scale, fineStep, step, coarseStep, 64, format, FALSE);
    m_pBinder->SetValue(value);
    if (mixed) m_pBinder->SetIndeterminate(1);
    HWND grid = ctl->m_hWnd;
    m_hwndEdit = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | ES_AUTOHSCROLL | ES_LEFT, 0, 0, 0, 0, grid,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)),
                                 GetModuleHandleW(nullptr), nullptr);
    m_hwndSpin = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | UDS_NOTHOUSANDS, 0, 0, 0, 0, grid,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kSpinId)),
                                 GetModuleHandleW(nullptr), nullptr);
    if (!m_hwndEdit || !m_hwndSpin) {
        Destroy();
        return E_FAIL;
    }
    SendMessageW(m_hwndEdit, WM_SETFONT, reinterpret_cast<WPARAM>(ctl->GetFont()), 0);
    SendMessageW(m_hwndSpin, UDM_SETRANGE32, 0, 1000000);
    SendMessageW(m_hwndSpin, UDM_SETPOS32, 0, 500000);
    SetWindowSubclass(m_hwndEdit, NumberEditProc, kNumberSubclass, reinterpret_cast<DWORD_PTR>(this));
    m_pBinder->UpdateControl(grid, TRUE);
    Place(cell);
    ShowWindow(m_hwndEdit, SW_SHOW);
    ShowWindow(m_hwndSpin, SW_SHOW);
    SendMessageW(m_hwndEdit, EM_SETSEL, 0, -1);
    return S_OK;
}

void CHvPCCHDlg_Double::Destroy() {
    if (m_hwndEdit) {
        RemoveWindowSubclass(m_hwndEdit, NumberEditProc, kNumberSubclass);
        DestroyWindow(m_hwndEdit);
    }
    if (m_hwndSpin) DestroyWindow(m_hwndSpin);
    m_hwndEdit = m_hwndSpin = nullptr;
    delete m_pBinder;
    m_pBinder = nullptr;
}

void CHvPCCHDlg_Double::Place(const RECT& cell) {
    if (!m_hwndEdit) return;
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    const int h = cell.bottom - cell.top;
    const int editH = m_pCtl->GetRowHeight() - 8;
    MoveWindow(m_hwndSpin, cell.right - w, cell.top, w, h, TRUE);
    MoveWindow(m_hwndEdit, cell.left + 4, cell.top + std::max(0, h - editH) / 2,
               std::max(0, static_cast<int>(cell.right - cell.left) - w - 6), editH, TRUE);
}

bool CHvPCCHDlg_Double::Commit() {
    return m_pBinder && m_hwndEdit && m_pBinder->ReadControl(m_pCtl->m_hWnd);
}

double CHvPCCHDlg_Double::GetValue() const {
    return m_pBinder ? m_pBinder->GetValue() : 0;
}

void CHvPCCHDlg_Double::SetValue(double value) {
    if (!m_pBinder) return;
    m_pBinder->SetValue(value);
    m_pBinder->UpdateControl(m_pCtl->m_hWnd, FALSE);
}

void CHvPCCHDlg_Double::StepBy(int lines, bool coarse) {
    if (!m_pBinder) return;
    m_pBinder->ReadControl(m_pCtl->m_hWnd);
    if (m_pBinder->Step(m_pCtl->m_hWnd, lines, coarse) && m_pCallback)
        m_pCallback->OnEditorCallback(HVPC_CHANGE_COMMIT);
    SendMessageW(m_hwndEdit, EM_SETSEL, 0, -1);
}

bool CHvPCCHDlg_Double::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                                      int* change) {
    *change = -1;
    if (!m_pBinder) return false;
    HWND from = nullptr;
    if (message == WM_COMMAND || message == WM_VSCROLL) from = reinterpret_cast<HWND>(lParam);
    if (message == WM_NOTIFY) from = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
    if (!Owns(from)) return false;
    int code = 0;
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(UDN_DELTAPOS))
        m_dwFlags |= HVPCCHDLG_F_BUSY;
    m_pBinder->HandleMessage(m_pCtl->m_hWnd, message, wParam, lParam, result, &code);
    if (code == HVUIC_CHANGE_EDITING) *change = HVPC_CHANGE_GESTURE;
    if (code == HVUIC_CHANGE_COMMITTED) {
        *change = HVPC_CHANGE_COMMIT;
        m_dwFlags &= ~HVPCCHDLG_F_BUSY;
    }
    // Leaving the edit for anything but its spinner ends the edit.
    if (message == WM_COMMAND && from == m_hwndEdit && HIWORD(wParam) == EN_KILLFOCUS)
        PostMessageW(m_pCtl->m_hWnd, HVPC_MSG_EDITDONE, 0, HVPC_EDITDONE_FOCUSLOST);
    return true;
}

// ---- choice editor ----

CHvPCCHDlg_List::~CHvPCCHDlg_List() {
    Destroy();
}

HRESULT CHvPCCHDlg_List::Create(CHvPropertyCtl* ctl, CHvPCH_CallbackInterface*, const RECT& cell,
                                const CHvPCCH_List& list, bool dropDown) {
    m_pCtl = ctl;
    m_hwndCombo = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 0, 0,
                                  ctl->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kComboId)),
                                  GetModuleHandleW(nullptr), nullptr);
    if (!m_hwndCombo) return E_FAIL;
    SendMessageW(m_hwndCombo, WM_SETFONT, reinterpret_cast<WPARAM>(ctl->GetFont()), 0);
    for (int i = 0; i < list.GetChoiceCount(); ++i) {
        CHvString choice = list.GetChoice(i);
        SendMessageW(m_hwndCombo, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(static_cast<const wchar_t*>(choice)));
    }
    SendMessageW(m_hwndCombo, CB_SETCURSEL, list.IsMixed() ? -1 : list.GetSelection(), 0);
    Place(cell);
    ShowWindow(m_hwndCombo, SW_SHOW);
    SetFocus(m_hwndCombo);
    if (dropDown) SendMessageW(m_hwndCombo, CB_SHOWDROPDOWN, TRUE, 0);
    return S_OK;
}

void CHvPCCHDlg_List::Destroy() {
    if (m_hwndCombo) DestroyWindow(m_hwndCombo);
    m_hwndCombo = nullptr;
}

void CHvPCCHDlg_List::Place(const RECT& cell) {
    if (!m_hwndCombo) return;
    const int count = static_cast<int>(SendMessageW(m_hwndCombo, CB_GETCOUNT, 0, 0));
    const int item = static_cast<int>(SendMessageW(m_hwndCombo, CB_GETITEMHEIGHT, 0, 0));
    const int dropped = std::min(count, 12) * std::max(item, 1) + 4;
    MoveWindow(m_hwndCombo, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top + dropped,
               TRUE);
    // The closed box fills the cell.
    SendMessageW(m_hwndCombo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                 std::max<LONG>(8, cell.bottom - cell.top - 6));
}

int CHvPCCHDlg_List::GetSelection() const {
    return m_hwndCombo ? static_cast<int>(SendMessageW(m_hwndCombo, CB_GETCURSEL, 0, 0)) : -1;
}

bool CHvPCCHDlg_List::Owns(HWND hwnd) const {
    return hwnd && m_hwndCombo && (hwnd == m_hwndCombo || IsChild(m_hwndCombo, hwnd));
}

// ---- colour editor ----

HRESULT CHvPCCHDlg_Color::Run(CHvPropertyCtl* ctl, tHVDIBPIXEL* color) {
    if (!ctl || !color) return E_POINTER;
    if (m_pPicker) return E_UNEXPECTED;
    RECT cell = {};
    POINT anchor = {0, 0};
    const POINT* where = nullptr;
    if (ctl->GetCurrent() && ctl->GetValueRect(ctl->GetCurrent(), &cell)) {
        anchor = {cell.left, cell.bottom};
        ClientToScreen(ctl->m_hWnd, &anchor);
        where = &anchor;
    }
    auto* picker = new (std::nothrow) CHvColorPicker;
    if (!picker) return E_OUTOFMEMORY;
    HRESULT hr = picker->Create(ctl->m_hWnd, where, HvPropertyCtl_ToBytes(*color), HVCP_F_ALPHA);
    if (SUCCEEDED(hr)) {
        m_pPicker = picker;
        m_dwFlags |= 0x10;
        hr = picker->Run();
        m_dwFlags &= ~0x10u;
        m_pPicker = nullptr;
    }
    if (hr == S_OK) *color = HvPropertyCtl_ToFloats(picker->GetColor());
    delete picker;
    return hr;
}

void CHvPCCHDlg_Color::SetColor(const tHVDIBPIXEL& color) {
    if (m_pPicker) m_pPicker->SetColor(HvPropertyCtl_ToBytes(color));
}

void CHvPCCHDlg_Color::Close(bool cancel) {
    if (m_pPicker && !m_pPicker->IsDone()) m_pPicker->End(cancel ? IDCANCEL : IDOK);
}

HWND CHvPCCHDlg_Color::GetWindow() const {
    return m_pPicker ? m_pPicker->m_hWnd : nullptr;
}

bool CHvPCCHDlg_Color::Owns(HWND hwnd) const {
    HWND picker = GetWindow();
    return hwnd && picker && (hwnd == picker || IsChild(picker, hwnd));
}
