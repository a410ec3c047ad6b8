// The menu manager: the owner's menu bar and every pop-up that opens from it are drawn here. A pop-up's items
// become owner-drawn while it is open and plain again when it closes, so the program edits its menus as
// ordinary menus at any other time; the menu bar stays owner-drawn while it is attached.
#include "hvcore/hvmenu.h"

#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTextRoom = 520;
constexpr int kBarPadding = 7;
constexpr int kPopupPadding = 3;
constexpr int kKeyGap = 24;
constexpr int kArrowRoom = 16;
constexpr int kSeparatorHeight = 7;

struct ItemRecord {
    HMENU menu;
    UINT id;
    HMENU submenu;
    UINT appType; // the item's type before it was drawn here
    ULONG_PTR appData;
    bool bar;
    bool separator;
    bool isDefault;
    std::wstring text; // with its key part after a tab or U+0008
};

// The item's visible label and key part.
void SplitText(const std::wstring& text, std::wstring* label, std::wstring* keys) {
    size_t at = text.find_first_of(L"\t\b");
    if (at == std::wstring::npos) {
        *label = text;
        keys->clear();
    } else {
        *label = text.substr(0, at);
        *keys = text.substr(at + 1);
    }
}

// The mnemonic character of a label ("&File" gives F), or 0.
wchar_t Mnemonic(const std::wstring& label) {
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != L'&') continue;
        if (label[i + 1] == L'&') {
            ++i;
            continue;
        }
        return label[i + 1];
    }
    return 0;
}

wchar_t MenuUpper(wchar_t c) {
    wchar_t text[2] = {c, 0};
    CharUpperW(text);
    return text[0];
}

// The stroke the owner gives a command, as the key text of an item whose own text has none.
std::wstring OwnerKeyText(CHvMenuManager* manager, UINT command) {
    tHVHOTKEY hotkey = {};
    wchar_t name[128];
    if (manager->MenuMan_GetAcceleratorInfo(command, &hotkey) && hotkey.wKey &&
        Hotkey2_GetKeyName(name, 128, hotkey.wKey, hotkey.wSecondKey, hotkey.wModifiers) > 0)
        return name;
    return {};
}

SIZE MeasureText(HDC dc, const std::wstring& text, UINT format) {
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT | DT_SINGLELINE);
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

struct CHvMenuManager::Impl {
    HWND owner = nullptr;
    HMENU bar = nullptr;
    bool initialized = false;
    bool hasInfo = false;
    _hvmenuman_info info = {};
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
    std::map<HMENU, std::vector<std::unique_ptr<ItemRecord>>> converted;
    std::set<const ItemRecord*> live;

    void MakeFonts() {
        FreeFonts();
        NONCLIENTMETRICSW ncm = {};
        ncm.cbSize = sizeof ncm;
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
            ncm.lfMenuFont = LOGFONTW{};
            ncm.lfMenuFont.lfHeight = -12;
            lstrcpyW(ncm.lfMenuFont.lfFaceName, L"Tahoma");
        }
        font = CreateFontIndirectW(&ncm.lfMenuFont);
        LOGFONTW bold = ncm.lfMenuFont;
        bold.lfWeight = FW_BOLD;
        boldFont = CreateFontIndirectW(&bold);
    }
    void FreeFonts() {
        if (font) DeleteObject(font);
        if (boldFont) DeleteObject(boldFont);
        font = boldFont = nullptr;
    }

    ItemRecord* RecordOf(ULONG_PTR data) const {
        auto* record = reinterpret_cast<ItemRecord*>(data);
        return live.count(record) ? record : nullptr;
    }
    // The record of the item at a position, when the manager draws that item.
    ItemRecord* RecordAt(HMENU menu, int position) const {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_DATA;
        return GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &mii) ? RecordOf(mii.dwItemData) : nullptr;
    }

    // Makes the menu's items owner-drawn (items already drawn here get their text read again).
    void Convert(HMENU menu, bool isBar) {
        const int count = GetMenuItemCount(menu);
        auto& records = converted[menu];
        for (int i = 0; i < count; ++i) {
            wchar_t text[kTextRoom] = L"";
            MENUITEMINFOW mii = {};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
            mii.dwTypeData = text;
            mii.cch = kTextRoom;
            if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) continue;
            if (ItemRecord* existing = RecordOf(mii.dwItemData)) {
                existing->text = text;
                existing->isDefault = (mii.fState & MFS_DEFAULT) != 0;
                continue;
            }
            // Items the program draws itself, and pictures, stay as they are.
            if (mii.fType & (MFT_OWNERDRAW | MFT_BITMAP)) continue;
            auto record = std::make_unique<ItemRecord>();
            record->menu = menu;
            record->id = mii.wID;
            record->submenu = mii.hSubMenu;
            record->appType = mii.fType;
            record->appData = mii.dwItemData;
            record->bar = isBar;
            record->separator = (mii.fType & MFT_SEPARATOR) != 0;
            record->isDefault = (mii.fState & MFS_DEFAULT) != 0;
            record->text = text;
            MENUITEMINFOW set = {};
            set.cbSize = sizeof set;
            set.fMask = MIIM_FTYPE | MIIM_DATA;
            set.fType = mii.fType | MFT_OWNERDRAW;
            set.dwItemData = reinterpret_cast<ULONG_PTR>(record.get());
            if (!SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &set)) continue;
            live.insert(record.get());
            records.push_back(std::move(record));
        }
    }

    // Gives the menu's items back their own type and data.
    void Restore(HMENU menu) {
        auto found = converted.find(menu);
        if (found == converted.end()) return;
        if (IsMenu(menu)) {
            const int count = GetMenuItemCount(menu);
            for (int i = 0; i < count; ++i) {
                ItemRecord* record = RecordAt(menu, i);
                if (!record) continue;
                MENUITEMINFOW set = {};
                set.cbSize = sizeof set;
                set.fMask = MIIM_FTYPE | MIIM_DATA;
                set.fType = record->appType;
                set.dwItemData = record->appData;
                SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &set);
            }
        }
        for (auto& record : found->second) live.erase(record.get());
        converted.erase(found);
    }

    void RestoreAllPopups() {
        std::vector<HMENU> menus;
        for (auto& entry : converted)
            if (entry.first != bar) menus.push_back(entry.first);
        for (HMENU menu : menus) Restore(menu);
    }

    int ImageWidth() const { return hasInfo && info.hImages && info.cxImage > 0 ? info.cxImage : 16; }
    int ImageHeight() const { return hasInfo && info.hImages && info.cyImage > 0 ? info.cyImage : 16; }
    int Gutter() const { return ImageWidth() + 2 * kPopupPadding + 2; }
};

CHvMenuManager::CHvMenuManager() : m_impl(new Impl) {}

CHvMenuManager::~CHvMenuManager() {
    MenuMan_DeInit();
    delete m_impl;
}

int CHvMenuManager::MenuMan_GetImageIndex(UINT) {
    return -1;
}

HMENU CHvMenuManager::MenuMan_InitMenuState(HWND, HMENU menu) {
    return menu;
}

BOOL CHvMenuManager::MenuMan_GetAcceleratorInfo(UINT, tHVHOTKEY*) {
    return FALSE;
}

HRESULT CHvMenuManager::MenuMan_Init(HWND owner) {
    if (!owner || !IsWindow(owner)) return E_INVALIDARG;
    MenuMan_DeInit();
    m_impl->owner = owner;
    m_impl->initialized = true;
    m_impl->MakeFonts();
    HMENU bar = GetMenu(owner);
    if (bar) MenuMan_AttachMenuBar(bar);
    return S_OK;
}

void CHvMenuManager::MenuMan_DeInit() {
    Impl& m = *m_impl;
    if (!m.initialized) return;
    m.RestoreAllPopups();
    if (m.bar) m.Restore(m.bar);
    m.bar = nullptr;
    m.converted.clear();
    m.live.clear();
    m.FreeFonts();
    if (m.owner && IsWindow(m.owner) && GetMenu(m.owner)) DrawMenuBar(m.owner);
    m.owner = nullptr;
    m.initialized = false;
    m.hasInfo = false;
    m.info = {};
}

HRESULT CHvMenuManager::MenuMan_SetInfo(const _hvmenuman_info* info) {
    if (!info) return E_POINTER;
    m_impl->info = *info;
    m_impl->hasInfo = true;
    if (m_impl->owner && m_impl->bar) DrawMenuBar(m_impl->owner);
    return S_OK;
}

HRESULT CHvMenuManager::MenuMan_AttachMenuBar(HMENU bar) {
    Impl& m = *m_impl;
    if (!m.initialized) return E_UNEXPECTED;
    if (m.bar && m.bar != bar) m.Restore(m.bar);
    m.bar = bar && IsMenu(bar) ? bar : nullptr;
    if (m.bar) {
        m.Convert(m.bar, true);
        DrawMenuBar(m.owner);
    }
    return S_OK;
}

BOOL CHvMenuManager::MenuMan_IsInitialized() const {
    return m_impl->initialized;
}

const _hvmenuman_info* CHvMenuManager::MenuMan_GetInfo() const {
    return m_impl->hasInfo ? &m_impl->info : nullptr;
}

BOOL CHvMenuManager::MenuMan_HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT* result) {
    Impl& m = *m_impl;
    if (!m.initialized || window != m.owner) return FALSE;
    LRESULT answer = 0;
    switch (message) {
        case WM_INITMENUPOPUP: {
            if (HIWORD(lParam)) return FALSE; // the window menu is the system's
            HMENU popup = reinterpret_cast<HMENU>(wParam);
            HMENU shown = MenuMan_InitMenuState(window, popup);
            if (!shown) shown = popup;
            m.Convert(shown, false);
            answer = 0;
            break;
        }
        case WM_UNINITMENUPOPUP:
            m.Restore(reinterpret_cast<HMENU>(wParam));
            return FALSE;
        case WM_EXITMENULOOP:
            m.RestoreAllPopups();
            return FALSE;
        case WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (!mis || mis->CtlType != ODT_MENU) return FALSE;
            ItemRecord* record = m.RecordOf(mis->itemData);
            if (!record) return FALSE;
            HDC dc = GetDC(window);
            HGDIOBJ old = SelectObject(dc, record->isDefault && m.boldFont ? m.boldFont : m.font);
            std::wstring label, keys;
            SplitText(record->text, &label, &keys);
            if (record->bar) {
                SIZE text = MeasureText(dc, label, 0);
                mis->itemWidth = static_cast<UINT>(text.cx + 2 * kBarPadding);
                mis->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU));
            } else if (record->separator) {
                mis->itemWidth = 0;
                mis->itemHeight = kSeparatorHeight;
            } else {
                if (keys.empty()) keys = OwnerKeyText(this, record->id);
                SIZE text = MeasureText(dc, label, 0);
                SIZE key = keys.empty() ? SIZE{0, 0} : MeasureText(dc, keys, 0);
                const int height = text.cy + 2 * kPopupPadding;
                const int imageHeight = m.ImageHeight() + 2 * kPopupPadding;
                mis->itemHeight = static_cast<UINT>(height > imageHeight ? height : imageHeight);
                mis->itemWidth = static_cast<UINT>(m.Gutter() + kPopupPadding + text.cx +
                                                   (key.cx ? kKeyGap + key.cx : 0) + kArrowRoom);
            }
            SelectObject(dc, old);
            ReleaseDC(window, dc);
            answer = TRUE;
            break;
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (!dis || dis->CtlType != ODT_MENU) return FALSE;
            ItemRecord* record = m.RecordOf(dis->itemData);
            if (!record) return FALSE;
            HDC dc = dis->hDC;
            RECT rc = dis->rcItem;
            const bool selected = (dis->itemState & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
            const bool disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
            const bool checked = (dis->itemState & ODS_CHECKED) != 0;
            const bool flat = !m.hasInfo || m.info.fNewMenus;
            const int saved = SaveDC(dc);
            SelectObject(dc, record->isDefault && m.boldFont ? m.boldFont : m.font);
            SetBkMode(dc, TRANSPARENT);
            std::wstring label, keys;
            SplitText(record->text, &label, &keys);
            UINT prefix = (dis->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
            if (record->bar) {
                FillRect(dc, &rc, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENUBAR));
                SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT
                                                      : (selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT)));
                DrawTextW(dc, label.c_str(), -1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | prefix);
            } else if (record->separator) {
                FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
                RECT line = rc;
                line.left += flat ? m.Gutter() + kPopupPadding : kPopupPadding;
                line.right -= kPopupPadding;
                line.top = (rc.top + rc.bottom) / 2 - 1;
                line.bottom = line.top + 2;
                DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            } else {
                FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
                RECT gutter = rc;
                gutter.right = rc.left + m.Gutter();
                if (flat) FillRect(dc, &gutter, GetSysColorBrush(COLOR_BTNFACE));
                if (selected && !disabled) {
                    RECT hl = rc;
                    InflateRect(&hl, -1, 0);
                    FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
                }
                // The command's image, or the check mark in its place.
                const int image = MenuMan_GetImageIndex(record->id);
                const int cx = m.ImageWidth(), cy = m.ImageHeight();
                const int ix = gutter.left + (gutter.right - gutter.left - cx) / 2;
                const int iy = rc.top + (rc.bottom - rc.top - cy) / 2;
                if (checked) {
                    RECT box = {ix - 2, iy - 2, ix + cx + 2, iy + cy + 2};
                    FrameRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
                }
                if (image >= 0 && m.hasInfo && m.info.hImages) {
                    HIMAGELIST list = m.info.hImages;
                    if (disabled && m.info.hDisabledImages) list = m.info.hDisabledImages;
                    else if (selected && m.info.hHotImages) list = m.info.hHotImages;
                    const UINT style = disabled && list == m.info.hImages ? ILD_BLEND50 : ILD_NORMAL;
                    ImageList_Draw(list, image, dc, ix, iy, style);
                } else if (checked) {
                    const bool radio = (record->appType & MFT_RADIOCHECK) != 0;
                    HIMAGELIST glyphs = m.hasInfo ? m.info.hGlyphs : nullptr;
                    if (glyphs && ImageList_GetImageCount(glyphs) > (radio ? 1 : 0)) {
                        int gx = 0, gy = 0;
                        ImageList_GetIconSize(glyphs, &gx, &gy);
                        ImageList_Draw(glyphs, radio ? 1 : 0, dc, gutter.left + (gutter.right - gutter.left - gx) / 2,
                                       rc.top + (rc.bottom - rc.top - gy) / 2, ILD_TRANSPARENT);
                    } else {
                        RECT mark = {ix, iy, ix + cx, iy + cy};
                        DrawFrameControl(dc, &mark, DFC_MENU, radio ? DFCS_MENUBULLET : DFCS_MENUCHECK);
                    }
                }
                if (keys.empty()) keys = OwnerKeyText(this, record->id);
                SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT
                                                      : (selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT)));
                RECT text = rc;
                text.left = gutter.right + kPopupPadding + 2;
                text.right -= kArrowRoom;
                DrawTextW(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
                if (!keys.empty())
                    DrawTextW(dc, keys.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
            }
            RestoreDC(dc, saved);
            answer = TRUE;
            break;
        }
        case WM_MENUCHAR: {
            HMENU menu = reinterpret_cast<HMENU>(lParam);
            auto found = m.converted.find(menu);
            if (found == m.converted.end()) return FALSE;
            const wchar_t typed = MenuUpper(static_cast<wchar_t>(LOWORD(wParam)));
            const int count = GetMenuItemCount(menu);
            for (int i = 0; i < count; ++i) {
                ItemRecord* record = m.RecordAt(menu, i);
                if (!record || record->separator) continue;
                std::wstring label, keys;
                SplitText(record->text, &label, &keys);
                const wchar_t c = Mnemonic(label);
                if (c && MenuUpper(c) == typed) {
                    answer = MAKELRESULT(i, MNC_EXECUTE);
                    if (result) *result = answer;
                    return TRUE;
                }
            }
            return FALSE;
        }
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            m.MakeFonts();
            if (m.bar) DrawMenuBar(window);
            return FALSE;
        default:
            return FALSE;
    }
    if (result) *result = answer;
    return TRUE;
}

HVCORE_FN(HMENU) HvLoadMenu(HHVLANG lang, UINT id) {
    HINSTANCE module = HvLang_GetModule(lang);
    if (module && FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_MENU)))
        return LoadMenuW(module, MAKEINTRESOURCEW(id));
    return LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
}

HVCORE_FN(int) HvCleanMenu(HMENU menu, int first, int last) {
    if (!menu || !IsMenu(menu)) return 0;
    int removed = 0;
    int count = GetMenuItemCount(menu);
    if (first < 0) first = 0;
    if (last < 0 || last >= count) last = count - 1;
    auto isSeparator = [&](int i) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE;
        return GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii) && (mii.fType & MFT_SEPARATOR);
    };
    // Empty pop-ups first, so that the separators around them are tidied too.
    for (int i = last; i >= first; --i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub && GetMenuItemCount(sub) == 0 && DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION)) {
            --last;
            ++removed;
        }
    }
    bool previousSeparator = true; // a separator at the start of the range goes
    for (int i = first; i <= last;) {
        if (isSeparator(i) && previousSeparator) {
            RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
            --last;
            ++removed;
            continue;
        }
        previousSeparator = isSeparator(i);
        ++i;
    }
    if (last >= first && isSeparator(last)) {
        RemoveMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
        ++removed;
    }
    return removed;
}
