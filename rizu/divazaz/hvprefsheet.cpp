#include "rizu/divazaz/hvprefsheet.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvprefs.h"
#include "rizu/hvtype.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvwindow.h"

#include <cmath>
#include <cstring>
#include <cwctype>
#include <memory>
#include <vector>

namespace {

constexpr int kNameChars = 64;

struct TypeDeleter {
    void operator()(CHvType* t) const { delete t; }
};
using TypePtr = std::unique_ptr<CHvType, TypeDeleter>;

void FreeBlock(HGLOBAL* block) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
}

HGLOBAL AllocZeroed(int size) {
    return size > 0 ? GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size)) : nullptr;
}

// Visits every preference of a set with its value object and its offset inside the set's values.
template <class F>
bool ForEachPref(CHvPrefs* set, F visit) {
    int position = 0;
    for (int i = 0; i < set->GetCount(); ++i) {
        TypePtr type(set->CreateType(i));
        if (!type) continue;
        int size = 0;
        if (FAILED(type->GetValueSize(&size)) || size < 0 || position + size > set->GetValuesSize()) return false;
        if (!visit(type.get(), position, size)) return false;
        position += size;
    }
    return true;
}

uint16_t FieldKind(const GUID& kind) {
    if (IsEqualGUID(kind, HVTYPE_KIND_DOUBLE)) return HVFIELD_DOUBLE;
    if (IsEqualGUID(kind, HVTYPE_KIND_STRING)) return HVFIELD_STRING;
    if (IsEqualGUID(kind, HVTYPE_KIND_INT32)) return HVFIELD_INT32;
    if (IsEqualGUID(kind, HVTYPE_KIND_INT64)) return HVFIELD_INT64;
    if (IsEqualGUID(kind, HVTYPE_KIND_BOOL)) return HVFIELD_BOOL;
    if (IsEqualGUID(kind, HVTYPE_KIND_COLOR)) return HVFIELD_CUSTOM;
    return HVFIELD_OTHER;
}

// A hexadecimal number after an optional "0x"; the count of digits read.
int ReadHex(const wchar_t* text, uint32_t* value) {
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text += 2;
    int digits = 0;
    uint32_t v = 0;
    for (; iswxdigit(text[digits]); ++digits) {
        const wchar_t c = towlower(text[digits]);
        v = (v << 4) | static_cast<uint32_t>(c <= L'9' ? c - L'0' : c - L'a' + 10);
    }
    *value = v;
    return digits;
}

} // namespace

// ---- The sheet ----

CHvPrefsPropertySheet::CHvPrefsPropertySheet(CHvPrefs* const* sets, int count)
    : m_ppSets(sets), m_nSets(sets ? count : 0), m_cbWorking(0), m_hWorking(nullptr), m_hDefaults(nullptr) {}

CHvPrefsPropertySheet::~CHvPrefsPropertySheet() {
    FreeBlock(&m_hWorking);
    FreeBlock(&m_hDefaults);
}

int CHvPrefsPropertySheet::GetSetOffset(int set) const {
    int offset = 0;
    for (int i = 0; i < set && i < m_nSets; ++i) offset += m_ppSets[i]->GetValuesSize();
    return offset;
}

void* CHvPrefsPropertySheet::GetWorkingValues(int set) const {
    if (!m_hWorking || set < 0 || set >= m_nSets) return nullptr;
    return static_cast<uint8_t*>(GlobalLock(m_hWorking)) + GetSetOffset(set);
}

void* CHvPrefsPropertySheet::GetDefaultValues(int set) const {
    if (!m_hDefaults || set < 0 || set >= m_nSets) return nullptr;
    return static_cast<uint8_t*>(GlobalLock(m_hDefaults)) + GetSetOffset(set);
}

HRESULT CHvPrefsPropertySheet::Init() {
    HRESULT hr = RefreshWorkingCopy();
    if (FAILED(hr)) return hr;
    FreeBlock(&m_hDefaults);
    if (m_cbWorking <= 0) return E_INVALIDARG;
    m_hDefaults = AllocZeroed(m_cbWorking);
    if (!m_hDefaults) return E_OUTOFMEMORY;
    for (int i = 0; i < m_nSets; ++i) m_ppSets[i]->FillDefaults(GetDefaultValues(i));
    return S_OK;
}

HRESULT CHvPrefsPropertySheet::RefreshWorkingCopy() {
    if (!m_nSets) {
        FreeBlock(&m_hWorking);
        return HVPREFS_E_NOSETS;
    }
    const int total = GetSetOffset(m_nSets);
    if (total != m_cbWorking || !m_hWorking) {
        FreeBlock(&m_hWorking);
        m_cbWorking = total;
        m_hWorking = AllocZeroed(total);
        if (!m_hWorking) {
            m_cbWorking = 0;
            return total ? E_OUTOFMEMORY : HVPREFS_S_NOTHING;
        }
    }
    for (int i = 0; i < m_nSets; ++i)
        if (m_ppSets[i]->GetValues())
            std::memcpy(GetWorkingValues(i), m_ppSets[i]->GetValues(), static_cast<size_t>(m_ppSets[i]->GetValuesSize()));
    return S_OK;
}

HRESULT CHvPrefsPropertySheet::Apply(HWND owner) {
    if (!m_hWorking) return S_OK;
    bool restartNotice = false;
    for (int i = 0; i < m_nSets; ++i) {
        CHvPrefs* set = m_ppSets[i];
        auto* current = static_cast<uint8_t*>(set->GetValues());
        const auto* working = static_cast<const uint8_t*>(GetWorkingValues(i));
        if (!current || !working) continue;
        bool differs = false;
        ForEachPref(set, [&](CHvType* type, int offset, int size) {
            if (std::memcmp(current + offset, working + offset, static_cast<size_t>(size)) == 0) return true;
            differs = true;
            if (type->GetFlags() & HVTYPE_FLAG_RESTART) restartNotice = true;
            return true;
        });
        if (!differs) continue;
        std::vector<uint8_t> old;
        try {
            old.assign(current, current + set->GetValuesSize());
        } catch (const std::bad_alloc&) {
            break;
        }
        std::memcpy(current, working, static_cast<size_t>(set->GetValuesSize()));
        if (!set->NotifyChanged(current, old.data())) break;
    }
    if (restartNotice) {
        CHvApp* app = HvGetApp();
        const wchar_t* text = HvGetString(app ? app->GetLanguage() : nullptr, IDS_HVPREFS_RESTART);
        const wchar_t* title = app && app->GetInfo() ? app->GetInfo()->szProductName : L"";
        HvMsgBox_TitledNoF(owner, text ? text : L"", title, MB_OK | MB_ICONINFORMATION);
    }
    return RefreshWorkingCopy();
}

void CHvPrefsPropertySheet::ValidateWorkingCopy() {
    for (int i = 0; i < m_nSets; ++i) {
        auto* working = static_cast<uint8_t*>(GetWorkingValues(i));
        if (!working) continue;
        ForEachPref(m_ppSets[i], [&](CHvType* type, int offset, int size) {
            type->ValidateValue(working + offset, size);
            return true;
        });
    }
}

// ---- The internal page ----

CHvPropertyPage* HvPrefs_CreateInternalPage(void*) {
    return new (std::nothrow) CHvInternalPrefsPP;
}

CHvInternalPrefsPP::~CHvInternalPrefsPP() {
    FreeTables();
}

void CHvInternalPrefsPP::FreeTables() {
    delete[] m_pItems;
    delete[] m_pFiltered;
    delete[] m_pNames;
    m_pItems = nullptr;
    m_pFiltered = nullptr;
    m_pNames = nullptr;
    m_nItems = 0;
}

int HvPrefs_ColorText(int operation, void* value, int size, wchar_t* text, int room, void*) {
    if (size < static_cast<int>(4 * sizeof(float))) return 0;
    auto* c = static_cast<float*>(value);
    auto byte = [](float f) { return static_cast<unsigned>(static_cast<uint8_t>(f * 255.0f)); };
    if (operation == HVFIELD_OP_VALUETOTEXT) {
        swprintf(text, room, L"0x%.02x%.02x%.02x%.02x", byte(c[2]), byte(c[1]), byte(c[0]), byte(c[3]));
        return 1;
    }
    if (operation != HVFIELD_OP_TEXTTOVALUE) return 0;
    uint32_t v = 0;
    const int digits = ReadHex(text, &v);
    const float k = 1.0f / 255.0f;
    if (digits == 0) {
        c[0] = c[1] = c[2] = 0.0f;
        c[3] = 1.0f;
    } else if (digits == 6) {
        c[2] = ((v >> 16) & 0xFF) * k;
        c[1] = ((v >> 8) & 0xFF) * k;
        c[0] = (v & 0xFF) * k;
        c[3] = 1.0f;
    } else if (digits > 6) {
        c[2] = ((v >> 24) & 0xFF) * k;
        c[1] = ((v >> 16) & 0xFF) * k;
        c[0] = ((v >> 8) & 0xFF) * k;
        c[3] = (v & 0xFF) * k;
    }
    return 1;
}

void CHvInternalPrefsPP::BuildGrid(HWND hwnd) {
    m_fBuilding = 1;
    CHvPrefsPropertySheet* sheet = Sheet();
    HWND placeholder = GetDlgItem(hwnd, IDC_HVPREFS_GRID);
    if (!placeholder || !sheet) {
        m_fBuilding = 0;
        return;
    }
    RECT r;
    GetWindowRect(placeholder, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    DestroyWindow(placeholder);
    int total = 0;
    for (int i = 0; i < sheet->GetSetCount(); ++i) total += sheet->GetSet(i)->GetCount();
    FreeTables();
    m_pNames = new (std::nothrow) wchar_t[static_cast<size_t>(total ? total : 1) * kNameChars]();
    if (!m_pNames) {
        EndDialog(hwnd, 3);
        return;
    }
    m_pItems = new (std::nothrow) HVFIELDITEM[total ? total : 1]();
    if (!m_pItems) {
        m_fBuilding = 0;
        return;
    }
    int n = 0;
    bool failed = false;
    for (int s = 0; s < sheet->GetSetCount() && !failed; ++s) {
        const int setOffset = sheet->GetSetOffset(s);
        ForEachPref(sheet->GetSet(s), [&](CHvType* type, int offset, int size) {
            HVTYPEDESCRIPTION description = {};
            if (FAILED(type->GetDescription(&description))) {
                failed = true;
                return false;
            }
            wchar_t* name = m_pNames + static_cast<size_t>(n) * kNameChars;
            lstrcpynW(name, description.szName, kNameChars);
            HVFIELDITEM& item = m_pItems[n++];
            item.pszName = name;
            item.nOffset = static_cast<uint32_t>(setOffset + offset);
            item.cbSize = static_cast<uint32_t>(size);
            item.wKind = FieldKind(description.kind);
            if (item.wKind == HVFIELD_CUSTOM) item.pfnText = HvPrefs_ColorText;
            return true;
        });
    }
    if (failed) {
        EndDialog(hwnd, 3);
        return;
    }
    m_nItems = n;
    wchar_t className[260] = HVSPREAD_CLASS;
    HvViewField_CreateSpread(hwnd, &r, IDC_HVPREFS_GRID, sheet->GetWorkingValues(0), sheet->GetDefaultValues(0),
                             m_pItems, m_nItems, 8, className);
    m_fBuilding = 0;
}

void CHvInternalPrefsPP::Filter(const wchar_t* text) {
    HWND grid = GetGrid();
    if (m_fBuilding || !grid || !m_pItems) return;
    const auto* current = reinterpret_cast<const HVFIELDITEM*>(SendMessageW(grid, HVSPREAD_GETTABLE, 0, 0));
    const int selected = static_cast<int>(SendMessageW(grid, HVSPREAD_GETSEL, 0, 0));
    const wchar_t* selectedName = current && selected >= 0 ? current[selected].pszName : nullptr;
    const HVFIELDITEM* table = m_pItems;
    int count = m_nItems;
    if (text && text[0]) {
        if (!m_pFiltered) m_pFiltered = new (std::nothrow) HVFIELDITEM[m_nItems ? m_nItems : 1];
        if (!m_pFiltered) return;
        std::wstring filter(text);
        for (wchar_t& c : filter) c = towlower(c);
        count = 0;
        bool lastWasSeparator = false;
        for (int i = 0; i < m_nItems; ++i) {
            const HVFIELDITEM& item = m_pItems[i];
            const bool separator = !item.pszName || !item.pszName[0];
            if (separator) {
                if (count == 0 || lastWasSeparator) continue;
            } else {
                std::wstring name(item.pszName);
                for (wchar_t& c : name) c = towlower(c);
                if (name.find(filter) == std::wstring::npos) continue;
            }
            m_pFiltered[count++] = item;
            lastWasSeparator = separator;
        }
        table = m_pFiltered;
    }
    SendMessageW(grid, HVSPREAD_SETTABLE, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(table));
    int reselect = 0;
    for (int i = 0; i < count; ++i)
        if (table[i].pszName == selectedName) reselect = i;
    SendMessageW(grid, HVSPREAD_SETSEL, static_cast<WPARAM>(reselect), 0);
}

int CHvInternalPrefsPP::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            BuildGrid(hwnd);
            return 1;
        case WM_SIZE: {
            HWND grid = GetGrid();
            if (!grid) return 1;
            RECT r;
            GetWindowRect(grid, &r);
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
            SetWindowPos(grid, nullptr, 0, 0, LOWORD(lParam) - 2 * r.left, r.bottom - r.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 1;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_HVPREFS_FILTER && HIWORD(wParam) == EN_CHANGE) {
                wchar_t text[260] = {};
                GetDlgItemTextW(hwnd, IDC_HVPREFS_FILTER, text, 260);
                Filter(text);
                return 1;
            }
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == IDC_HVPREFS_GRID) {
                if (header->code == HVSPREAD_N_EDITED) {
                    m_fModified = 1;
                    if (Sheet()) Sheet()->ValidateWorkingCopy();
                    SendMessageW(GetGrid(), HVSPREAD_REFRESH, 0, 0);
                    SendMessageW(GetParent(hwnd), PSM_CHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
                } else if (header->code == HVSPREAD_N_REFRESH) {
                    SendMessageW(GetGrid(), HVSPREAD_REFRESH, 0, 0);
                }
                return 1;
            }
            switch (header->code) {
                case PSN_SETACTIVE:
                    InvalidateRect(GetGrid(), nullptr, TRUE);
                    return 1;
                case PSN_KILLACTIVE:
                    SendMessageW(GetGrid(), HVSPREAD_ENDEDIT, 0, 0);
                    return 1;
                case PSN_APPLY:
                    SendMessageW(GetGrid(), HVSPREAD_ENDEDIT, 0, 0);
                    if (m_fModified && Sheet()) {
                        Sheet()->Apply(hwnd);
                        m_fApplied = 1;
                        m_fModified = 0;
                    }
                    return 1;
                case PSN_RESET:
                    if (Sheet()) Sheet()->RefreshWorkingCopy();
                    SendMessageW(GetGrid(), HVSPREAD_REFRESH, 0, 0);
                    m_fModified = 0;
                    return 1;
                default:
                    return 0;
            }
        }
        case WM_DESTROY:
            FreeTables();
            return 1;
        default:
            return 0;
    }
}

// ---- Showing ----

HRESULT HvPrefs_ShowSheet(CHvPrefs* const* sets, int setCount, const HVPROPPAGEENTRY* pages, int pageCount,
                          int startPage, HWND owner) {
    std::vector<HVPROPPAGEENTRY> entries;
    if (pages && pageCount > 0) entries.assign(pages, pages + pageCount);
    if (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0)
        entries.push_back({IDD_HVPREFS_INTERNAL, HvPrefs_CreateInternalPage, nullptr});
    if (entries.empty()) return HVPREFS_S_NOTHING;
    CHvPrefsPropertySheet sheet(sets, setCount);
    HRESULT hr = sheet.Init();
    if (FAILED(hr)) return hr;
    CHvApp* app = HvGetApp();
    if (!owner && app) owner = app->GetMainWnd();
    const wchar_t* caption = HvGetString(app ? app->GetLanguage() : nullptr, IDS_HVPREFS_CAPTION);
    return sheet.CreatePagesAndShow(owner, caption ? caption : L"", entries.data(), static_cast<int>(entries.size()),
                                    0, startPage);
}
