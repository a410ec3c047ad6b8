// The command tree of the keyboard customisation dialog: one item per key-map context and below it one row
// per binding of each command (a single row for a command without bindings), with the working list behind
// each context, the filter, the drawing of command names without the dotted prefix they share with the row
// above, and scrolling that snaps to context items. UI thread only.
#pragma once

#include "rizu/controls/hvpchandlers.h"
#include "rizu/controls/hvpropctl.h"
#include "rizu/divazaz/hvkeymapset.h"

#include <string>
#include <vector>

class CHvKeyMapUI;

// The tree reports a selection to its owner with this message, the item in lParam; sent to the tree it
// selects the item.
#define HVKEYMAPUI_MSG_SELECT (WM_USER + 11)

// One row of a context: a binding of a command in the working list (its index), or the command alone.
struct HvKeyMapRow {
    const tHVKEYCOMMAND* command; // null for the ending row
    int32_t binding;              // index in the working list, -1 for a command without bindings
};

// The working state of one context.
struct HvKeyMapUIContext {
    uint32_t dwFlags;         // the descriptor's
    std::wstring display;     // the context's display text
    std::wstring name;        // the context's name
    tHVLIST** liveSlot;       // the global set's slot of the context
    tHVLIST** mapSlot;        // the selected map's slot (its list null: the map shows the live list)
    tHVLIST* working;         // the list shown and edited
    const tHVLIST* names;     // the context's command-name list
    std::vector<HvKeyMapRow> rows;
    std::vector<HVPROPITEMDESC> rowTable; // the rows' descriptions, ended by an empty entry
    HVPROPITEM* item = nullptr;           // the context's top-level item
    bool noVisibleRows = true;

    // The list the bound map shows: its own, or the live list.
    tHVLIST* BoundList() const { return mapSlot && *mapSlot ? *mapSlot : (liveSlot ? *liveSlot : nullptr); }
    // Changes: the working list is an edited copy of the live list.
    bool HasChanges() const { return working && working != BoundList(); }
    const tHVKEYBINDING* BindingOf(const HvKeyMapRow& row) const;
};

// The command tree control.
class CHvCustomizeKeysProps : public CHvPropertyCtl {
public:
    CHvCustomizeKeysProps() : CHvPropertyCtl(0.6, 0) {}

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT GetContentSize(SIZE* size) override;
    void OnSelectItem(WPARAM wParam, LPARAM lParam) override;
    LRESULT NotifyParent(int code, HVPROPITEM* item, int kind) override;

    int32_t m_nLastVertPos = -1;
};

// Command names drawn without the dotted prefix they share with the visible row above.
class CHvCmdNameStyleHandler : public CHvPropertyCtlStyleHandler {
public:
    int DrawText(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format) override;
};

// The value cell of a row: the key text, never edited in place (strokes are entered in the shortcut field).
class CHvKeyValueHandler : public CHvPCCH_Default {
public:
    bool OpenEditor(bool) override { return false; }
    bool OpensOnClick(POINT, const RECT&) override { return false; }
};

// The pane's side of the tree.
HRESULT KeyMapUI_BuildContexts(CHvKeyMapUI* pane);
HRESULT KeyMapUI_BuildRows(HvKeyMapUIContext* context);
void KeyMapUI_RebuildContext(CHvKeyMapUI* pane, HvKeyMapUIContext* context);
// Applies the pane's filter to every row and refreshes the tree.
void KeyMapUI_ApplyFilterAll(CHvKeyMapUI* pane);
void KeyMapUI_BindToMap(HvKeyMapUIContext* context, tHVLIST** mapSlot, bool keep);
int KeyMapUI_SelectItem(CHvKeyMapUI* pane, HVPROPITEM* item);
int KeyMapUI_SelectCommand(CHvKeyMapUI* pane, HvKeyMapUIContext* context, unsigned commandId);
// The row of the binding (in the given context, or in any when null).
int KeyMapUI_SelectBinding(CHvKeyMapUI* pane, const tHVKEYBINDING* binding, HvKeyMapUIContext* context);
HvKeyMapUIContext* KeyMapUI_GetContextOfCurrent(CHvKeyMapUI* pane);
// The context of a tree item (its top-level ancestor's record), or null.
HvKeyMapUIContext* KeyMapUI_ContextOf(CHvKeyMapUI* pane, HVPROPITEM* item);
// The row an item stands for, or null for a context item.
const HvKeyMapRow* KeyMapUI_RowOf(HVPROPITEM* item);
