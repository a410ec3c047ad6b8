#include "rizu/divazaz/hvuilayout.h"
#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvmenu.h"

#include <cstdlib>

namespace {

HHVLANG UiLayoutLanguage() {
    CHvApp* app = HvGetApp();
    HHVLANG lang = app ? app->GetLanguage() : nullptr;
    return lang ? lang : HvLang_GetCurrent();
}

bool UiLayoutInside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The start of a span of the extent along the anchor's edge from start to end: 0 at the start, 1 centred, 2 at
// the end; false for 3.
bool UiLayoutAlign(LONG start, LONG end, LONG extent, uint32_t alignment, LONG* out) {
    switch (alignment) {
        case 0:
            *out = start;
            return true;
        case 1:
            *out = start + (end - start) / 2 - extent / 2;
            return true;
        case 2:
            *out = end - extent;
            return true;
        default:
            return false;
    }
}

// Shows or enables each existing item of the table in one deferred batch, so the dialog redraws once.
template <class Apply>
void UiLayoutForItems(HWND dialog, const HvUIDlgItem* table, int count, int mode, Apply apply) {
    if (!dialog || !table || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        HWND item = GetDlgItem(dialog, table[i].nControlId);
        if (!item) continue;
        bool on = table[i].nFlag != 0;
        if (mode == HVUIDLG_ALL_ON)
            on = true;
        else if (mode == HVUIDLG_ALL_OFF)
            on = false;
        else if (mode == HVUIDLG_INVERT)
            on = !on;
        apply(item, on);
    }
}

} // namespace

HRESULT HvUI_PlaceAt(const RECT& anchor, SIZE size, uint32_t code, RECT* out) {
    if (!out) return E_POINTER;
    const bool inside = code & HVUIPLACE_INSIDE;
    const LONG w = size.cx, h = size.cy;
    RECT r = {};
    switch (code & HVUIPLACE_SIDE_MASK) {
        case HVUIPLACE_LEFT:
            r.left = inside ? anchor.left : anchor.left - w;
            break;
        case HVUIPLACE_RIGHT:
            r.left = inside ? anchor.right - w : anchor.right;
            break;
        case HVUIPLACE_ABOVE:
            r.top = inside ? anchor.top : anchor.top - h;
            break;
        default:
            r.top = inside ? anchor.bottom - h : anchor.bottom;
            break;
    }
    const bool alongTop = (code & HVUIPLACE_SIDE_MASK) >= HVUIPLACE_ABOVE;
    const bool aligned = alongTop ? UiLayoutAlign(anchor.left, anchor.right, w, (code & HVUIPLACE_H_MASK) >> 2, &r.left)
                                  : UiLayoutAlign(anchor.top, anchor.bottom, h, (code & HVUIPLACE_V_MASK) >> 4, &r.top);
    if (!aligned) return E_FAIL;
    r.right = r.left + w;
    r.bottom = r.top + h;
    *out = r;
    return S_OK;
}

HRESULT HvUI_PlaceRect(const RECT& bounds, const RECT& anchor, SIZE size, RECT* out, const uint32_t* codes,
                       int count) {
    if (!out) return E_POINTER;
    size.cx = size.cx < bounds.right - bounds.left ? size.cx : bounds.right - bounds.left;
    size.cy = size.cy < bounds.bottom - bounds.top ? size.cy : bounds.bottom - bounds.top;
    for (int i = 0; codes && i < count; ++i) {
        RECT candidate;
        if (SUCCEEDED(HvUI_PlaceAt(anchor, size, codes[i], &candidate)) && UiLayoutInside(candidate, bounds)) {
            *out = candidate;
            return S_OK;
        }
    }
    RECT r;
    if (!codes || count <= 0 || FAILED(HvUI_PlaceAt(anchor, size, codes[0], &r))) return E_FAIL;
    if (r.left < bounds.left)
        OffsetRect(&r, bounds.left - r.left, 0);
    else if (r.right > bounds.right)
        OffsetRect(&r, bounds.right - r.right, 0);
    if (r.top < bounds.top)
        OffsetRect(&r, 0, bounds.top - r.top);
    else if (r.bottom > bounds.bottom)
        OffsetRect(&r, 0, bounds.bottom - r.bottom);
    *out = r;
    return S_OK;
}

int HvUI_GetRectVisibility(HWND hwnd, const RECT& rect) {
    RECT client = {};
    GetClientRect(hwnd, &client);
    POINT centre = {rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
    const bool inX = centre.x >= client.left && centre.x < client.right;
    const bool inY = centre.y >= client.top && centre.y < client.bottom;
    if (inX && inY) {
        ClientToScreen(hwnd, &centre);
        return MonitorFromPoint(centre, MONITOR_DEFAULTTONULL) ? HVUIVIS_VISIBLE : HVUIVIS_OFFSCREEN;
    }
    if (inX) return HVUIVIS_OUT_Y;
    if (inY) return HVUIVIS_OUT_X;
    const LONG dx = centre.x < client.left ? client.left - centre.x : centre.x - client.right + 1;
    const LONG dy = centre.y < client.top ? client.top - centre.y : centre.y - client.bottom + 1;
    return dy < dx ? HVUIVIS_OUT_X : HVUIVIS_OUT_Y;
}

void HvUI_ShowDlgItems(HWND dialog, const HvUIDlgItem* table, int count, int mode) {
    HDWP batch = dialog && count > 0 ? BeginDeferWindowPos(count) : nullptr;
    if (!batch) return;
    UiLayoutForItems(dialog, table, count, mode, [&](HWND item, bool on) {
        if (batch)
            batch = DeferWindowPos(batch, item, nullptr, 0, 0, 0, 0,
                                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                       (on ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    });
    if (batch) EndDeferWindowPos(batch);
}

void HvUI_EnableDlgItems(HWND dialog, const HvUIDlgItem* table, int count, int mode) {
    UiLayoutForItems(dialog, table, count, mode, [](HWND item, bool on) { EnableWindow(item, on); });
}

HMENU HvUI_LoadPopupMenu(UINT menuId, int position) {
    HMENU menu = HvLoadMenu(UiLayoutLanguage(), menuId);
    if (!menu) return nullptr;
    HMENU popup = GetSubMenu(menu, position);
    if (popup) RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    DestroyMenu(menu);
    return popup;
}

UINT HvUI_TrackPopupMenu(HWND hwnd, HMENU menu, const POINT* point, UINT flags) {
    if (!menu) return 0;
    POINT at;
    if (point) {
        at = *point;
    } else {
        const DWORD where = GetMessagePos();
        at = {static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    }
    const BOOL chosen = TrackPopupMenu(menu, flags | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
    return static_cast<UINT>(chosen);
}

const BITMAPINFOHEADER* HvUI_LoadBitmapHeader(const wchar_t* name, SIZE* size) {
    if (size) *size = {0, 0};
    HINSTANCE module = HvLang_GetModule(UiLayoutLanguage());
    HRSRC found = module ? FindResourceW(module, name, MAKEINTRESOURCEW(2)) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    if (!header || SizeofResource(module, found) < sizeof(BITMAPINFOHEADER)) return nullptr;
    if (size) *size = {header->biWidth, std::abs(header->biHeight)};
    return header;
}

int HvUI_StateFromButtonFlags(int, uint32_t flags) {
    if (flags & HVUIBTN_PRESSED) return HVUISTATE_PRESSED;
    if (flags & HVUIBTN_HOT) return HVUISTATE_HOT;
    if (flags & HVUIBTN_DISABLED) return HVUISTATE_DISABLED;
    return HVUISTATE_NORMAL;
}

HIMAGELIST HvUI_GetImageList(const HvUIImageListSet& set, int index, BOOL fallBack) {
    if (index >= 0 && index < set.nCount && index < 3) return set.lists[index];
    return fallBack ? set.lists[0] : nullptr;
}
