// What dialogs and custom controls share for laying out: placing a pop-up beside an anchor inside a bounding
// area, showing, hiding or enabling many dialog items from a table, pop-up menus and bitmap headers from the
// language module, and the state a skinned button is drawn in.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

// Placement codes: the side of the anchor, then the alignment along it.
#define HVUIPLACE_LEFT 0x00u
#define HVUIPLACE_RIGHT 0x01u
#define HVUIPLACE_ABOVE 0x02u
#define HVUIPLACE_BELOW 0x03u
#define HVUIPLACE_SIDE_MASK 0x03u
#define HVUIPLACE_H_LEFT 0x00u // sides above and below
#define HVUIPLACE_H_CENTER 0x04u
#define HVUIPLACE_H_RIGHT 0x08u
#define HVUIPLACE_H_MASK 0x0Cu
#define HVUIPLACE_V_TOP 0x00u // sides left and right
#define HVUIPLACE_V_CENTER 0x10u
#define HVUIPLACE_V_BOTTOM 0x20u
#define HVUIPLACE_V_MASK 0x30u
#define HVUIPLACE_INSIDE 0x40u // the rectangle lies on the inner side of the anchor's edge

// Where a rectangle's centre lies against a window's client area (HvUI_GetRectVisibility).
#define HVUIVIS_OFFSCREEN 0
#define HVUIVIS_OUT_X 1
#define HVUIVIS_OUT_Y 2
#define HVUIVIS_VISIBLE 3

// Dialog item table modes.
#define HVUIDLG_BY_FLAG 0
#define HVUIDLG_INVERT 1
#define HVUIDLG_ALL_ON 2
#define HVUIDLG_ALL_OFF 4

struct HvUIDlgItem {
    int32_t nControlId;
    int32_t nFlag;
};

// Skin element states and button flags.
#define HVUISTATE_NORMAL 1
#define HVUISTATE_HOT 2
#define HVUISTATE_PRESSED 3
#define HVUISTATE_DISABLED 4
#define HVUISTATE_CHECKED 5
#define HVUISTATE_CHECKED_HOT 6
#define HVUIBTN_PRESSED 0x01u
#define HVUIBTN_HOT 0x02u
#define HVUIBTN_DISABLED 0x04u
#define HVUIBTN_CHECKED 0x08u
#define HVUIBTN_FOCUS 0x10u

struct HvUIImageListSet {
    HIMAGELIST lists[3]; // normal, hot, disabled
    int32_t nCount;
};

HRESULT HvUI_PlaceAt(const RECT& anchor, SIZE size, uint32_t code, RECT* out);
// The first code whose rectangle lies inside the bounds; when none does, the first code's rectangle moved
// into them. The size is first cut to the bounds.
HRESULT HvUI_PlaceRect(const RECT& bounds, const RECT& anchor, SIZE size, RECT* out, const uint32_t* codes,
                       int count);
int HvUI_GetRectVisibility(HWND hwnd, const RECT& rect);
void HvUI_ShowDlgItems(HWND dialog, const HvUIDlgItem* table, int count, int mode);
void HvUI_EnableDlgItems(HWND dialog, const HvUIDlgItem* table, int count, int mode);
// The sub-menu at the position of a menu of the language module; the caller owns it. Null when missing.
HMENU HvUI_LoadPopupMenu(UINT menuId, int position);
// Runs the menu (at the point, or where the current message's cursor was) and destroys it; the command chosen.
UINT HvUI_TrackPopupMenu(HWND hwnd, HMENU menu, const POINT* point, UINT flags);
// The header of a bitmap resource of the language module (owned by the module); null and 0 x 0 when missing.
const BITMAPINFOHEADER* HvUI_LoadBitmapHeader(const wchar_t* name, SIZE* size);
int HvUI_StateFromButtonFlags(int kind, uint32_t flags);
HIMAGELIST HvUI_GetImageList(const HvUIImageListSet& set, int index, BOOL fallBack);
