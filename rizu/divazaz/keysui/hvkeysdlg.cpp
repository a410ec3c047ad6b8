#include "rizu/divazaz/keysui/hvkeysdlg.h"

#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvpath.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwndutil.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <cwctype>
#include <new>

namespace {

constexpr int kNameRoom = 127;
constexpr int kTextRoom = 1024;
constexpr COLORREF kMaskColor = RGB(255, 0, 255);

CHvApp* App() {
    return HvGetApp();
}

HHVLANG Lang() {
    CHvApp* app = App();
    return app && app->GetLanguage() ? app->GetLanguage() : HvLang_GetCurrent();
}

const wchar_t* Caption() {
    CHvApp* app = App();
    return app ? app->GetAppText(HVAPP_TEXT_TITLE) : L"";
}

int Ask(HWND owner, UINT id, UINT flags) {
    return MessageBoxW(owner, HvGetString(Lang(), id), Caption(), flags);
}

// Places a new control where a placeholder of the template sits (rectangle and z-order) and removes the
// placeholder.
RECT PlaceholderRect(HWND dialog, int id, HWND* placeholder) {
    RECT r = {};
    *placeholder = GetDlgItem(dialog, id);
    if (*placeholder) {
        GetWindowRect(*placeholder, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

void ReplacePlaceholder(HWND placeholder, HWND control, int id) {
    if (!control) return;
    if (placeholder) {
        SetWindowPos(control, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        DestroyWindow(placeholder);
    }
    SetWindowLongPtrW(control, GWLP_ID, id);
}

bool SameBinding(const tHVKEYBINDING& a, const tHVHOTKEY& s) {
    return a.wKey == s.wKey && a.wSecondKey == s.wSecondKey &&
           KeyMap_EffectiveModifiers(a.wModifiers) == KeyMap_EffectiveModifiers(s.wModifiers);
}

tHVKEYBINDING FromStroke(const tHVHOTKEY& s, uint16_t command) {
    return {s.wKey, s.wSecondKey, s.wModifiers, command};
}

// The name dialog of Save As (template 9).
class CHvSaveKeymapAsDlg : public CHvDialog {
public:
    CHvSaveKeymapAsDlg(CHvKeyMapUI* pane, const wchar_t* start) : m_pane(pane) {
        lstrcpynW(m_name, start && std::wcslen(start) < static_cast<size_t>(kNameRoom) ? start : L"", kNameRoom);
    }

    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_INITDIALOG:
                HvWndCenter(hwnd, m_pane->m_hWnd);
                SendDlgItemMessageW(hwnd, IDC_HVSAVEAS_NAME, EM_LIMITTEXT, kNameRoom - 1, 0);
                SetDlgItemTextW(hwnd, IDC_HVSAVEAS_NAME, m_name);
                return 1;
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK) {
                    GetDlgItemTextW(hwnd, IDC_HVSAVEAS_NAME, m_name, kNameRoom);
                    if (Accepts(hwnd)) End(hwnd, IDOK);
                    return 1;
                }
                break;
            default:
                break;
        }
        return CHvDialog::DialogProc(hwnd, message, wParam, lParam);
    }

    const wchar_t* GetName() const { return m_name; }

private:
    bool Accepts(HWND hwnd) {
        if (!m_name[0] || !HvValidateFileName(m_name)) {
            Ask(hwnd, IDS_HVKEYS_BADNAME, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (lstrcmpiW(m_name, HvGetString(Lang(), IDS_HVKEYS_DEFAULTMAP)) == 0) {
            Ask(hwnd, IDS_HVKEYS_DEFAULTREADONLY, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        HWND chooser = GetDlgItem(m_pane->m_hWnd, IDC_HVKEYS_CHOOSER);
        if (SendMessageW(chooser, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_name)) !=
            CB_ERR)
            return Ask(hwnd, IDS_HVKEYS_OVERWRITE, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
        return true;
    }

    CHvKeyMapUI* m_pane;
    wchar_t m_name[kNameRoom];
};

// The frame of the dialog (template 17101): it holds the pane and keeps it sized.
class CHvKeysDlg : public CHvDialog {
public:
    CHvKeysDlg(int count, const tHVKEYMAPUICONTEXT* descriptors) : m_count(count), m_descriptors(descriptors) {}
    ~CHvKeysDlg() override { delete m_pane; }

    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (m_resizer.HandleMessage(hwnd, message, wParam, lParam, nullptr, hwnd)) return 1;
        switch (message) {
            case WM_INITDIALOG:
                return OnInit(hwnd) ? 1 : 0;
            case WM_GETMINMAXINFO: {
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                if (m_minimum.cx > 0) info->ptMinTrackSize = {m_minimum.cx, m_minimum.cy};
                return 1;
            }
            case WM_MENUSELECT:
                if (HWND parent = GetParent(hwnd)) PostMessageW(parent, WM_MENUSELECT, wParam, lParam);
                return 1;
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK) {
                    if (m_pane) m_pane->ApplyOK();
                    End(hwnd, 1);
                    return 1;
                }
                if (LOWORD(wParam) == IDCANCEL) {
                    End(hwnd, 2);
                    return 1;
                }
                break;
            default:
                break;
        }
        return 0;
    }

private:
    bool OnInit(HWND hwnd) {
        HvWndCenter(hwnd, GetParent(hwnd));
        m_pane = new (std::nothrow) CHvKeyMapUI(m_count, m_descriptors);
        HWND placeholder = nullptr;
        const RECT r = PlaceholderRect(hwnd, IDC_HVKEYS_PANE, &placeholder);
        if (!m_pane || FAILED(m_pane->Create(IDD_HVKEYMAPUI, hwnd, IDC_HVKEYS_PANE)) || !m_pane->m_hWnd) {
            End(hwnd, 2);
            return false;
        }
        SetWindowPos(m_pane->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ReplacePlaceholder(placeholder, m_pane->m_hWnd, IDC_HVKEYS_PANE);
        ShowWindow(m_pane->m_hWnd, SW_SHOW);
        RECT outer;
        GetWindowRect(hwnd, &outer);
        m_minimum = {outer.right - outer.left, outer.bottom - outer.top};
        static const HVRESIZERROW kRows[] = {
            {IDC_HVKEYS_PANE, HVRS_LEFT, HVRS_TOP, HVRS_RIGHT, HVRS_BOTTOM, HVRS_O_REDRAW},
            {IDOK, HVRS_RIGHT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, 0},
            {IDCANCEL, HVRS_RIGHT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, 0},
            {IDC_HVKEYS_GRIP, HVRS_RIGHT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, 0},
        };
        m_resizer.SetLayout(hwnd, kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]));
        return true;
    }

    int m_count;
    const tHVKEYMAPUICONTEXT* m_descriptors;
    CHvKeyMapUI* m_pane = nullptr;
    CHvResizer m_resizer;
    SIZE m_minimum = {};
};

} // namespace

int HvKeysDlg_Run(HWND parent, int count, const tHVKEYMAPUICONTEXT* descriptors) {
    if (count < 0 || (count > 0 && !descriptors)) return E_INVALIDARG;
    CHvKeysDlg dialog(count, descriptors);
    const INT_PTR result = dialog.DoModal(IDD_HVKEYSDLG, parent);
    if (result == -1 || result == 0) return E_FAIL;
    return static_cast<int>(result);
}

// ---- The pane ----

CHvKeyMapUI::CHvKeyMapUI(int count, const tHVKEYMAPUICONTEXT* descriptors) {
    if (count > 0 && descriptors) m_descriptors.assign(descriptors, descriptors + count);
}

CHvKeyMapUI::~CHvKeyMapUI() {
    OnDestroy();
}

int CHvKeyMapUI::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_resizer.HandleMessage(hwnd, message, wParam, lParam, nullptr, hwnd)) return 1;
    switch (message) {
        case WM_INITDIALOG:
            if (FAILED(OnInitDialog())) DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case HVKEYMAPUI_MSG_SELECT:
            OnTreeSelection(reinterpret_cast<HVPROPITEM*>(lParam));
            return 1;
        case WM_SIZE: {
            HWND list = GetDlgItem(hwnd, IDC_HVKEYS_ASSIGNED);
            RECT client;
            if (list && GetClientRect(list, &client) && client.right > 0) {
                const int width = client.right - 4 * GetSystemMetrics(SM_CXBORDER);
                const int parts[3] = {3, 5, 2};
                for (int c = 0; c < 3; ++c) {
                    const int w = width * parts[c] / 10;
                    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), w > 1 ? w : 1);
                }
            }
            return 0;
        }
        case WM_NOTIFY:
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, OnNotify(reinterpret_cast<NMHDR*>(lParam)));
            return 1;
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam), code = HIWORD(wParam);
            switch (id) {
                case IDC_HVKEYS_CHOOSER:
                    if (code == CBN_SELENDOK) OnChooserChange();
                    return 1;
                case IDC_HVKEYS_FILTER:
                    if (code == EN_CHANGE) {
                        wchar_t text[256] = L"";
                        GetDlgItemTextW(hwnd, IDC_HVKEYS_FILTER, text, 256);
                        SetFilter(text);
                    }
                    return 1;
                case IDC_HVKEYS_HOTKEY:
                    if (code == HVHOTKEY_CHANGED) RefreshAssigned();
                    return 1;
                case IDC_HVKEYS_ADD:
                    AddBinding();
                    return 1;
                case IDC_HVKEYS_REMOVE:
                    RemoveBinding();
                    return 1;
                case IDC_HVKEYS_REPLACE:
                    ReplaceBinding();
                    return 1;
                case IDC_HVKEYS_SAVEAS:
                    OnSaveAs();
                    return 1;
                case IDC_HVKEYS_DELETE:
                    OnDelete();
                    return 1;
                case IDC_HVKEYS_FIND:
                    OnFind();
                    return 1;
                default:
                    break;
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

HRESULT CHvKeyMapUI::OnInitDialog() {
    HWND hwnd = m_hWnd;
    CHvApp* app = App();
    HINSTANCE instance = app ? app->GetInstance() : GetModuleHandleW(nullptr);
    // The command tree.
    m_pTree = new (std::nothrow) CHvCustomizeKeysProps;
    if (!m_pTree) return E_OUTOFMEMORY;
    HWND placeholder = nullptr;
    RECT r = PlaceholderRect(hwnd, IDC_HVKEYS_TREE, &placeholder);
    HRESULT hr = m_pTree->CreateControl(hwnd, IDC_HVKEYS_TREE, WS_EX_CLIENTEDGE, &r);
    if (FAILED(hr)) return hr;
    ReplacePlaceholder(placeholder, m_pTree->m_hWnd, IDC_HVKEYS_TREE);
    m_pTree->SetOwner(hwnd);
    m_pTree->SetUserData(this);
    // The contexts with their rows.
    hr = KeyMapUI_BuildContexts(this);
    if (FAILED(hr)) return hr;
    // The key maps, and the one in use.
    hr = FillChooser();
    if (FAILED(hr)) return hr;
    // The shortcut-entry control.
    hr = Hotkey2Class_Initialize(instance);
    if (FAILED(hr)) return hr;
    r = PlaceholderRect(hwnd, IDC_HVKEYS_HOTKEY, &placeholder);
    m_hwndHotkey = CreateWindowExW(WS_EX_CLIENTEDGE, L"HvHotkey2", L"",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x20E1, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, hwnd, reinterpret_cast<HMENU>(IDC_HVKEYS_HOTKEY), instance,
                                   nullptr);
    if (!m_hwndHotkey) return HV_E_WINDOWCREATE;
    ReplacePlaceholder(placeholder, m_hwndHotkey, IDC_HVKEYS_HOTKEY);
    KeyMap_SetHotkeyWindow(m_hwndHotkey);
    // The balloon and the assigned list.
    m_balloon.Bind(hwnd);
    HWND list = GetDlgItem(hwnd, IDC_HVKEYS_ASSIGNED);
    if (list) {
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW column = {};
            column.mask = LVCF_WIDTH;
            column.cx = 60;
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        m_hIcons = ImageList_LoadImageW(instance, MAKEINTRESOURCEW(IDB_HVKEYMAPUI_ICONS), 16, 0, kMaskColor,
                                        IMAGE_BITMAP, LR_CREATEDIBSECTION);
        if (m_hIcons) SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hIcons));
    }
    static const HVRESIZERROW kRows[] = {
        {IDC_HVKEYS_CHOOSER, HVRS_LEFT, HVRS_TOP, HVRS_RIGHT, HVRS_TOP, 0},
        {IDC_HVKEYS_SAVEAS, HVRS_RIGHT, HVRS_TOP, HVRS_RIGHT, HVRS_TOP, 0},
        {IDC_HVKEYS_DELETE, HVRS_RIGHT, HVRS_TOP, HVRS_RIGHT, HVRS_TOP, 0},
        {IDC_HVKEYS_FILTER, HVRS_LEFT, HVRS_TOP, HVRS_RIGHT, HVRS_TOP, 0},
        {IDC_HVKEYS_TREE, HVRS_LEFT, HVRS_TOP, HVRS_RIGHT, HVRS_BOTTOM, HVRS_O_REDRAW},
        {IDC_HVKEYS_HOTKEYLABEL, HVRS_LEFT, HVRS_BOTTOM, HVRS_LEFT, HVRS_BOTTOM, 0},
        {IDC_HVKEYS_HOTKEY, HVRS_LEFT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, HVRS_O_REDRAW},
        {IDC_HVKEYS_ADD, HVRS_RIGHT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, 0},
        {IDC_HVKEYS_REPLACE, HVRS_RIGHT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, 0},
        {IDC_HVKEYS_REMOVE, HVRS_RIGHT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, 0},
        {IDC_HVKEYS_ASSIGNEDLABEL, HVRS_LEFT, HVRS_BOTTOM, HVRS_LEFT, HVRS_BOTTOM, 0},
        {IDC_HVKEYS_ASSIGNED, HVRS_LEFT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, 0},
        {IDC_HVKEYS_FIND, HVRS_RIGHT, HVRS_BOTTOM, HVRS_RIGHT, HVRS_BOTTOM, 0},
    };
    m_resizer.SetLayout(hwnd, kRows, static_cast<int>(sizeof kRows / sizeof kRows[0]));
    RECT client;
    GetClientRect(hwnd, &client);
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    UpdateButtons();
    return S_OK;
}

void CHvKeyMapUI::OnDestroy() {
    if (m_hwndHotkey) {
        if (KeyMap_GetHotkeyWindow() == m_hwndHotkey) KeyMap_SetHotkeyWindow(nullptr);
        m_hwndHotkey = nullptr;
    }
    m_balloon.Destroy();
    if (m_pTree) {
        if (m_pTree->m_hWnd && IsWindow(m_pTree->m_hWnd)) DestroyWindow(m_pTree->m_hWnd);
        delete m_pTree;
        m_pTree = nullptr;
    }
    for (HvKeyMapUIContext* context : m_contexts) {
        if (context->HasChanges()) KeyMap_DestroyList(context->working, 0);
        delete context;
    }
    m_contexts.clear();
    DestroyMaps();
    if (m_hIcons) {
        ImageList_Destroy(m_hIcons);
        m_hIcons = nullptr;
    }
}

void CHvKeyMapUI::DestroyMaps() {
    for (tHVKEYMAPSET* set : m_maps) KeyMapSet_Destroy(set, 1);
    m_maps.clear();
    m_nSelected = -1;
}

// ---- Key maps ----

HRESULT CHvKeyMapUI::FillChooser() {
    HWND chooser = GetDlgItem(m_hWnd, IDC_HVKEYS_CHOOSER);
    SendMessageW(chooser, CB_RESETCONTENT, 0, 0);
    DestroyMaps();
    tHVKEYMAPSET* global = KeyMap_GetGlobalSet();
    auto add = [&](const wchar_t* file, const wchar_t* display, bool writeName) -> HRESULT {
        auto* set = new (std::nothrow) tHVKEYMAPSET;
        if (!set) return E_OUTOFMEMORY;
        KeyMapSet_Construct(set);
        set->strFolder = global->strFolder;
        KeyMapSet_SetFileName(set, file);
        CHvString name = display ? CHvString(display) : KeyMapSet_ReadName(set);
        if (name.IsEmpty()) {
            KeyMapSet_Destroy(set, 1);
            return S_FALSE;
        }
        if (writeName) KeyMapSet_WriteName(set, name);
        const LRESULT at = SendMessageW(chooser, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const wchar_t*>(name)));
        if (at < 0) {
            KeyMapSet_Destroy(set, 1);
            return E_OUTOFMEMORY;
        }
        m_maps.insert(m_maps.begin() + at, set);
        return S_OK;
    };
    if (!global->strFolder.IsEmpty()) {
        WIN32_FIND_DATAW found;
        CHvString pattern = CHvString::ConcatText(global->strFolder, L"*.ini");
        HANDLE find = FindFirstFileW(pattern, &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
                if (lstrcmpiW(found.cFileName, HVKEYMAP_DEFAULT_FILE) == 0) continue;
                HRESULT hr = add(found.cFileName, nullptr, false);
                if (FAILED(hr)) {
                    FindClose(find);
                    return hr;
                }
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
    }
    HRESULT hr = add(HVKEYMAP_DEFAULT_FILE, HvGetString(Lang(), IDS_HVKEYS_DEFAULTMAP), true);
    if (FAILED(hr)) return hr;
    int selected = -1, fallback = -1;
    for (size_t i = 0; i < m_maps.size(); ++i) {
        if (lstrcmpiW(m_maps[i]->strFileName, global->strFileName) == 0) selected = static_cast<int>(i);
        if (lstrcmpiW(m_maps[i]->strFileName, HVKEYMAP_DEFAULT_FILE) == 0) fallback = static_cast<int>(i);
    }
    return SelectMap(selected >= 0 ? selected : fallback, false);
}

bool CHvKeyMapUI::AnyChanges() const {
    for (const HvKeyMapUIContext* context : m_contexts)
        if (context->HasChanges()) return true;
    return false;
}

HRESULT CHvKeyMapUI::SelectMap(int index, bool keep) {
    if (index < 0 || index >= GetMapCount()) return E_INVALIDARG;
    tHVKEYMAPSET* set = m_maps[static_cast<size_t>(index)];
    if (set->ownSlots.GetCount() == 0) {
        HRESULT hr = KeyMapSet_BindContexts(set, m_descriptors.data(), static_cast<int>(m_descriptors.size()));
        if (FAILED(hr)) return hr;
        // The map in use is not loaded: its slots stay empty, so its contexts show the live lists.
        if (lstrcmpiW(set->strFileName, KeyMap_GetGlobalSet()->strFileName) != 0) {
            hr = KeyMapSet_LoadAll(set);
            if (FAILED(hr)) return hr;
        }
    }
    SendDlgItemMessageW(m_hWnd, IDC_HVKEYS_CHOOSER, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    m_nSelected = index;
    for (size_t i = 0; i < m_contexts.size(); ++i) {
        tHVLIST** slot = static_cast<int>(i) < set->ownSlots.GetCount() ? set->ownSlots.GetAt(static_cast<int>(i)) : nullptr;
        KeyMapUI_BindToMap(m_contexts[i], slot, keep);
        KeyMapUI_RebuildContext(this, m_contexts[i]);
    }
    EnableWindow(GetDlgItem(m_hWnd, IDC_HVKEYS_DELETE), lstrcmpiW(set->strFileName, HVKEYMAP_DEFAULT_FILE) != 0);
    RefreshAssigned();
    return S_OK;
}

void CHvKeyMapUI::OnChooserChange() {
    HWND chooser = GetDlgItem(m_hWnd, IDC_HVKEYS_CHOOSER);
    const int wanted = static_cast<int>(SendMessageW(chooser, CB_GETCURSEL, 0, 0));
    const int previous = m_nSelected;
    if (wanted == previous) return;
    bool go = true;
    if (AnyChanges()) go = Ask(m_hWnd, IDS_HVKEYS_DISCARD, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
    if (!go || FAILED(SelectMap(wanted, false))) SendMessageW(chooser, CB_SETCURSEL, static_cast<WPARAM>(previous), 0);
    UpdateButtons();
}

HRESULT CHvKeyMapUI::SaveAs(const wchar_t* name) {
    // The name becomes a file name in the key-map folder: nothing that could leave it.
    if (!name || !HvValidateFileName(name)) return E_INVALIDARG;
    HWND chooser = GetDlgItem(m_hWnd, IDC_HVKEYS_CHOOSER);
    LRESULT index = SendMessageW(chooser, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    // The default map is never written over.
    if (index != CB_ERR && index >= 0 && index < GetMapCount() &&
        lstrcmpiW(m_maps[static_cast<size_t>(index)]->strFileName, HVKEYMAP_DEFAULT_FILE) == 0)
        return E_ACCESSDENIED;
    if (index == CB_ERR) {
        auto* set = new (std::nothrow) tHVKEYMAPSET;
        if (!set) return E_OUTOFMEMORY;
        KeyMapSet_Construct(set);
        set->strFolder = KeyMap_GetGlobalSet()->strFolder;
        CHvString file(name);
        file += L".ini";
        KeyMapSet_SetFileName(set, file);
        KeyMapSet_WriteName(set, name);
        index = SendMessageW(chooser, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (index < 0) {
            KeyMapSet_Destroy(set, 1);
            return E_OUTOFMEMORY;
        }
        if (index <= m_nSelected) ++m_nSelected;
        m_maps.insert(m_maps.begin() + index, set);
    }
    HRESULT hr = SelectMap(static_cast<int>(index), true);
    if (FAILED(hr)) return hr;
    tHVKEYMAPSET* set = m_maps[static_cast<size_t>(index)];
    // The edits now belong to the map.
    for (size_t i = 0; i < m_contexts.size(); ++i) {
        HvKeyMapUIContext* context = m_contexts[i];
        tHVLIST** slot = context->mapSlot;
        if (!slot || context->working == context->BoundList()) continue;
        if (*slot) KeyMap_DestroyList(*slot, 0);
        *slot = context->working;
    }
    KeyMapSet_SaveAll(set, 1);
    for (HvKeyMapUIContext* context : m_contexts) KeyMapUI_RebuildContext(this, context);
    UpdateButtons();
    return S_OK;
}

void CHvKeyMapUI::OnSaveAs() {
    wchar_t current[kNameRoom] = L"";
    GetDlgItemTextW(m_hWnd, IDC_HVKEYS_CHOOSER, current, kNameRoom);
    CHvSaveKeymapAsDlg dialog(this, current);
    if (dialog.DoModal(IDD_HVSAVEKEYMAPAS, m_hWnd) != IDOK) return;
    SaveAs(dialog.GetName());
}

HRESULT CHvKeyMapUI::DeleteSelectedMap(bool recycle) {
    if (m_nSelected < 0) return E_UNEXPECTED;
    tHVKEYMAPSET* set = m_maps[static_cast<size_t>(m_nSelected)];
    if (lstrcmpiW(set->strFileName, HVKEYMAP_DEFAULT_FILE) == 0) return E_ACCESSDENIED;
    const CHvString path = KeyMapSet_GetPath(set);
    std::wstring from(static_cast<const wchar_t*>(path));
    from.push_back(0); // double-zero ended
    SHFILEOPSTRUCTW op = {};
    op.hwnd = m_hWnd;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI | (recycle ? FOF_ALLOWUNDO : 0);
    HWND owner = GetParent(m_hWnd);
    if (owner) EnableWindow(owner, FALSE);
    SHFileOperationW(&op);
    if (owner) EnableWindow(owner, TRUE);
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    int fallback = -1;
    for (size_t i = 0; i < m_maps.size(); ++i)
        if (lstrcmpiW(m_maps[i]->strFileName, HVKEYMAP_DEFAULT_FILE) == 0) fallback = static_cast<int>(i);
    const int removed = m_nSelected;
    if (fallback >= 0) SelectMap(fallback, false);
    KeyMap_SetFileName(HVKEYMAP_DEFAULT_FILE);
    SendDlgItemMessageW(m_hWnd, IDC_HVKEYS_CHOOSER, CB_DELETESTRING, static_cast<WPARAM>(removed), 0);
    KeyMapSet_Destroy(m_maps[static_cast<size_t>(removed)], 1);
    m_maps.erase(m_maps.begin() + removed);
    if (m_nSelected > removed) --m_nSelected;
    SendDlgItemMessageW(m_hWnd, IDC_HVKEYS_CHOOSER, CB_SETCURSEL, static_cast<WPARAM>(m_nSelected), 0);
    UpdateButtons();
    return S_OK;
}

void CHvKeyMapUI::OnDelete() {
    DeleteSelectedMap(GetKeyState(VK_SHIFT) >= 0);
}

void CHvKeyMapUI::ApplyOK() {
    if (m_nSelected >= 0) KeyMap_SetFileName(m_maps[static_cast<size_t>(m_nSelected)]->strFileName);
    for (HvKeyMapUIContext* context : m_contexts) {
        if (!context->liveSlot || !context->working || context->working == *context->liveSlot) continue;
        tHVLIST* installed = context->working;
        tHVLIST* old = *context->liveSlot;
        *context->liveSlot = installed;
        KeyMap_DestroyList(old, 1);
        if (context->mapSlot && *context->mapSlot == installed) *context->mapSlot = nullptr;
        context->mapSlot = nullptr;
    }
}

// ---- The stroke ----

bool CHvKeyMapUI::GetStroke(tHVHOTKEY* stroke) const {
    tHVHOTKEY s = {};
    const bool present = m_hwndHotkey && SendMessageW(m_hwndHotkey, HVHOTKEY_GETKEY, 0, reinterpret_cast<LPARAM>(&s));
    if (stroke) *stroke = s;
    return present && s.wKey;
}

void CHvKeyMapUI::SetStroke(const tHVHOTKEY* stroke) {
    if (m_hwndHotkey) SendMessageW(m_hwndHotkey, HVHOTKEY_SETKEY, 1, reinterpret_cast<LPARAM>(stroke));
}

bool CHvKeyMapUI::IsStrokeAllowed(const tHVHOTKEY& stroke, const HvKeyMapUIContext* context) const {
    if (!context || (context->dwFlags & HVKEYMAPUI_F_PLAINKEYS)) return true;
    if (stroke.wModifiers & (FHK_CTRL | FHK_ALT)) return true;
    return !(stroke.wKey >= 3 && stroke.wKey <= 95);
}

void CHvKeyMapUI::ShowBalloon(bool show) {
    if (!show) {
        m_balloon.Hide();
        return;
    }
    HvKeyMapUIContext* context = KeyMapUI_ContextOf(this, m_pCurrentItem);
    const wchar_t* display = context ? context->display.c_str() : L"";
    wchar_t text[kTextRoom] = L"";
    const wchar_t* format = HvGetString(Lang(), IDS_HVKEYS_NEEDMODIFIER);
    DWORD_PTR args[1] = {reinterpret_cast<DWORD_PTR>(display)};
    FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, format, 0, 0, text, kTextRoom,
                   reinterpret_cast<va_list*>(args));
    RECT r;
    GetWindowRect(m_hwndHotkey, &r);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    m_balloon.Show(text, POINT{(r.left + r.right) / 2, r.bottom});
}

void CHvKeyMapUI::OnTreeSelection(HVPROPITEM* item) {
    HvKeyMapUIContext* before = KeyMapUI_ContextOf(this, m_pCurrentItem);
    m_pCurrentItem = item;
    HvKeyMapUIContext* context = KeyMapUI_ContextOf(this, item);
    tHVHOTKEY stroke = {};
    if (const HvKeyMapRow* row = KeyMapUI_RowOf(item)) {
        if (!row->command) return;
        if (!(item->state & HVPI_CURRENT)) return;
        if (const tHVKEYBINDING* b = context ? context->BindingOf(*row) : nullptr)
            stroke = {b->wKey, b->wSecondKey, b->wModifiers};
    } else {
        GetStroke(&stroke);
        if (context && context != before && stroke.wKey) {
            const tHVKEYBINDING wanted = FromStroke(stroke, 0);
            const tHVLIST* list = context->working;
            const auto* items = list && HvList_IsListFast(list) ? reinterpret_cast<const tHVKEYBINDING*>(list->pItems) : nullptr;
            for (int i = 0; items && i < list->nItems; ++i)
                if (KeyMap_CompareBindings(&items[i], &wanted) == 0) {
                    KeyMapUI_SelectBinding(this, &items[i], context);
                    return;
                }
        }
    }
    const bool allowed = IsStrokeAllowed(stroke, context);
    if (allowed)
        SetStroke(&stroke);
    else
        SetStroke(nullptr);
    ShowBalloon(!allowed);
    RefreshAssigned();
}

void CHvKeyMapUI::SetFilter(const wchar_t* text) {
    std::wstring lower = text ? text : L"";
    if (lower.size() > 255) lower.resize(255);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    m_filter = lower;
    KeyMapUI_ApplyFilterAll(this);
}

// ---- The assigned list and the buttons ----

void CHvKeyMapUI::RefreshAssigned() {
    HWND list = GetDlgItem(m_hWnd, IDC_HVKEYS_ASSIGNED);
    if (!list) return;
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    m_assigned.clear();
    tHVHOTKEY stroke = {};
    if (!GetStroke(&stroke)) {
        UpdateButtons();
        return;
    }
    HvKeyMapUIContext* currentContext = KeyMapUI_ContextOf(this, m_pCurrentItem);
    const HvKeyMapRow* currentRow = KeyMapUI_RowOf(m_pCurrentItem);
    const tHVKEYBINDING* currentBinding =
        currentRow && currentContext ? currentContext->BindingOf(*currentRow) : nullptr;
    const tHVKEYBINDING wanted = FromStroke(stroke, 0);
    bool focused = false;
    for (HvKeyMapUIContext* context : m_contexts) {
        const tHVLIST* working = context->working;
        if (!working || !HvList_IsListFast(working)) continue;
        const auto* items = reinterpret_cast<const tHVKEYBINDING*>(working->pItems);
        std::vector<const tHVKEYBINDING*> matches;
        for (int i = 0; i < working->nItems; ++i)
            if (KeyMap_CompareBindings(&items[i], &wanted) == 0) matches.push_back(&items[i]);
        if (matches.empty() && stroke.wSecondKey == 0)
            for (int i = 0; i < working->nItems; ++i)
                if (items[i].wKey == stroke.wKey &&
                    KeyMap_EffectiveModifiers(items[i].wModifiers) == KeyMap_EffectiveModifiers(stroke.wModifiers))
                    matches.push_back(&items[i]);
        for (const tHVKEYBINDING* b : matches) {
            const wchar_t* name = KeyMap_FindCommandName(context->names, b->wCommand);
            if (!name) continue;
            const tHVKEYCOMMAND* command = KeyMap_FindCommandByName(context->names, name);
            wchar_t keys[256];
            Hotkey2_GetKeyName(keys, 256, b->wKey, b->wSecondKey, b->wModifiers);
            const bool mine = context == currentContext;
            LVITEMW item = {};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
            item.iItem = static_cast<int>(m_assigned.size());
            item.pszText = const_cast<wchar_t*>(context->display.c_str());
            item.iImage = mine && b != currentBinding ? 0 : 1;
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = mine ? LVIS_SELECTED | (focused ? 0 : LVIS_FOCUSED) : 0;
            const int at = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            if (at < 0) continue;
            LVITEMW sub = {};
            sub.iSubItem = 1;
            sub.pszText = const_cast<wchar_t*>(KeyMap_CommandDisplayText(command));
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
            sub.iSubItem = 2;
            sub.pszText = keys;
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
            if (mine && !focused) {
                SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(at), FALSE);
                focused = true;
            }
            m_assigned.push_back(*b);
        }
    }
    UpdateButtons();
}

void CHvKeyMapUI::UpdateButtons() {
    HWND hwnd = m_hWnd;
    HWND list = GetDlgItem(hwnd, IDC_HVKEYS_ASSIGNED);
    const int selected = list ? static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
    EnableWindow(GetDlgItem(hwnd, IDC_HVKEYS_FIND), selected == 1);
    tHVHOTKEY stroke = {};
    const bool hasStroke = GetStroke(&stroke);
    HvKeyMapUIContext* context = KeyMapUI_ContextOf(this, m_pCurrentItem);
    const HvKeyMapRow* row = KeyMapUI_RowOf(m_pCurrentItem);
    bool add = false, replace = false, remove = false;
    if (hasStroke && row && row->command && context) {
        const tHVKEYBINDING* own = context->BindingOf(*row);
        add = !own || !SameBinding(*own, stroke);
        replace = own && !SameBinding(*own, stroke);
        remove = own && SameBinding(*own, stroke);
    }
    EnableWindow(GetDlgItem(hwnd, IDC_HVKEYS_ADD), add);
    EnableWindow(GetDlgItem(hwnd, IDC_HVKEYS_REPLACE), replace);
    EnableWindow(GetDlgItem(hwnd, IDC_HVKEYS_REMOVE), remove);
    // The owner's status line shows the command's help.
    int command = -1;
    if (list && selected > 0) {
        const int at = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        if (at >= 0 && at < static_cast<int>(m_assigned.size())) command = m_assigned[static_cast<size_t>(at)].wCommand;
    }
    if (command < 0 && row && row->command) command = row->command->wId;
    if (HWND owner = GetParent(hwnd))
        PostMessageW(owner, WM_MENUSELECT, command >= 0 ? MAKEWPARAM(command, 0x80) : 0xFFFF0000, 0);
}

HRESULT CHvKeyMapUI::ApplyEdit(int kind) {
    HvKeyMapUIContext* context = KeyMapUI_ContextOf(this, m_pCurrentItem);
    const HvKeyMapRow* row = KeyMapUI_RowOf(m_pCurrentItem);
    tHVHOTKEY stroke = {};
    if (!context || !row || !row->command || !context->working || !GetStroke(&stroke)) return HV_S_NOTHINGDONE;
    const tHVKEYCOMMAND* command = row->command;
    tHVKEYBINDING binding = FromStroke(stroke, command->wId);
    binding.wModifiers = static_cast<uint16_t>((binding.wModifiers & FHK_MODIFIERS) |
                                               (command->wFlags & (FHK_USES_REPEAT | FHK_USES_SHIFT | FHK_USES_CTRL |
                                                                   FHK_USES_ALT)));
    const tHVLIST* live = context->liveSlot ? *context->liveSlot : nullptr;
    HRESULT hr = S_OK;
    if (kind == IDC_HVKEYS_REPLACE) {
        if (const tHVKEYBINDING* own = context->BindingOf(*row)) {
            const tHVKEYBINDING old = *own;
            hr = KeyMap_ApplyBinding(&old, &context->working, live, 1);
        }
        if (SUCCEEDED(hr)) hr = KeyMap_ApplyBinding(&binding, &context->working, live, 0);
    } else {
        hr = KeyMap_ApplyBinding(&binding, &context->working, live, kind == IDC_HVKEYS_REMOVE ? 1 : 0);
    }
    KeyMapUI_RebuildContext(this, context);
    // The row of the entered stroke, else the command's own row, else a cleared field.
    const tHVLIST* working = context->working;
    const auto* items = working && HvList_IsListFast(working) ? reinterpret_cast<const tHVKEYBINDING*>(working->pItems) : nullptr;
    for (int i = 0; items && i < working->nItems; ++i)
        if (KeyMap_CompareBindings(&items[i], &binding) == 0 && items[i].wCommand == binding.wCommand) {
            KeyMapUI_SelectBinding(this, &items[i], context);
            return hr;
        }
    if (KeyMapUI_SelectCommand(this, context, command->wId)) return hr;
    SetStroke(nullptr);
    ShowBalloon(false);
    RefreshAssigned();
    return hr;
}

HRESULT CHvKeyMapUI::AddBinding() {
    return ApplyEdit(IDC_HVKEYS_ADD);
}

HRESULT CHvKeyMapUI::RemoveBinding() {
    return ApplyEdit(IDC_HVKEYS_REMOVE);
}

HRESULT CHvKeyMapUI::ReplaceBinding() {
    return ApplyEdit(IDC_HVKEYS_REPLACE);
}

void CHvKeyMapUI::OnFind() {
    HWND list = GetDlgItem(m_hWnd, IDC_HVKEYS_ASSIGNED);
    const int at = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (at < 0 || at >= static_cast<int>(m_assigned.size())) return;
    const tHVKEYBINDING binding = m_assigned[static_cast<size_t>(at)];
    KeyMapUI_SelectBinding(this, &binding, nullptr);
}

LRESULT CHvKeyMapUI::OnNotify(NMHDR* header) {
    if (!header) return 0;
    if (header->idFrom == IDC_HVKEYS_HOTKEY) {
        if (header->code == static_cast<UINT>(NM_KEYDOWN)) {
            auto* nm = reinterpret_cast<tHVHOTKEYNMKEY*>(header);
            const tHVHOTKEY stroke = {static_cast<WORD>(nm->key), 0, static_cast<WORD>(nm->modifiers)};
            const bool allowed = IsStrokeAllowed(stroke, KeyMapUI_ContextOf(this, m_pCurrentItem));
            if (!allowed) nm->flags &= ~static_cast<UINT>(HVHOTKEY_ACCEPT);
            if (nm->key != 0 && nm->key != VK_BACK) ShowBalloon(!allowed);
        } else if (header->code == static_cast<UINT>(NM_KILLFOCUS)) {
            ShowBalloon(false);
        }
        return 0;
    }
    if (header->idFrom == IDC_HVKEYS_ASSIGNED) {
        if (header->code == LVN_ITEMCHANGED) UpdateButtons();
        if (header->code == static_cast<UINT>(NM_DBLCLK)) OnFind();
    }
    return 0;
}
