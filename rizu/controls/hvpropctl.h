// CHvPropertyCtl: the framework's property grid. Rows of name and value are grouped under collapsible items
// (any depth); each row is drawn by a style handler and edited in place by a control handler (text, number
// with spinner, choice list, colour). The caller describes the rows with tables (HVPROPITEMDESC) whose
// entries name the handler factories and two callbacks: an update callback that fills rows from the caller's
// data (HvPropertyCtl_RefreshItems runs it for every visible item) and an apply callback that hears of every
// value the user commits in a row below it.
#pragma once

#include "rizu/divazaz/hvdrop.h"
#include "rizu/divazaz/hvmousehandler.h"
#include "rizu/divazaz/hvscrollwnd.h"
#include "rizu/hvstring.h"

#include <cstdint>

class CHvPropertyCtl;
class CHvPropertyCtlStyleHandler;
class CHvPropertyCtlControlHandler;
struct HVPROPITEM;

typedef CHvPropertyCtlStyleHandler* (*PFNHVPCSTYLEFACTORY)();
typedef CHvPropertyCtlControlHandler* (*PFNHVPCCONTROLFACTORY)();
// A committed value: (control, the item whose entry carries the callback, the changed row, change kind, the
// control's user data).
typedef void (*PFNHVPCAPPLY)(CHvPropertyCtl* ctl, HVPROPITEM* owner, HVPROPITEM* changed, int kind,
                             void* user);
// Fill an item (and its rows) from the caller's data.
typedef void (*PFNHVPCUPDATE)(CHvPropertyCtl* ctl, HVPROPITEM* item);

// Change kinds of the apply callback.
#define HVPC_CHANGE_GESTURE 0 // an intermediate value during a gesture (spinner drag)
#define HVPC_CHANGE_COMMIT 1  // a committed value
#define HVPC_CHANGE_ENDEDIT 2 // a value that ends the edit (a list row cycled by double-click, a text left)

// One entry of a description table; a table ends with an all-zero entry.
struct HVPROPITEMDESC {
    int64_t id;
    PFNHVPCSTYLEFACTORY pfnStyle; // null: the default style handler
    void* reserved1;
    const wchar_t* label; // a language string id (MAKEINTRESOURCEW) or a text
    PFNHVPCCONTROLFACTORY pfnControl;
    const wchar_t* choices; // list rows: string id or text, one choice per line
    PFNHVPCAPPLY pfnApply;
    PFNHVPCUPDATE pfnUpdate;
    const HVPROPITEMDESC* children; // a group names its child table
    void* reserved2;
};

// Item state bits.
#define HVPI_HIDDEN 0x1   // the row (and what is below it) is not shown
#define HVPI_EXPANDED 0x2 // a group shows its children
#define HVPI_CURRENT 0x4  // the current row
#define HVPI_DISABLED 0x8 // greyed, not editable

struct HVPROPITEM {
    int64_t id;
    uint32_t state;
    int32_t level; // 0 for top-level items
    HVPROPITEM* parent;
    HVPROPITEM* firstChild;
    HVPROPITEM* next;
    CHvString label;
    CHvPropertyCtlStyleHandler* style;
    CHvPropertyCtlControlHandler* control;
    PFNHVPCAPPLY pfnApply;
    PFNHVPCUPDATE pfnUpdate;
    CHvString choices;
    void* data;     // the caller's, found with HvPropertyCtl_FindItemByData
    int32_t mark;   // the caller's
    int32_t top;    // content position of a shown row; -1 when it is not shown
    int32_t height; // 0 when it is not shown

    bool IsGroup() const { return firstChild != nullptr; }
    bool IsShown() const { return top >= 0; }
};

// Creation flags.
#define HVPC_CREATE_COLORSCHEME 0x20000000 // draw with the application's colour scheme
#define HVPC_CREATE_EXSTYLEMASK 0x0000FFFF // low bits: extended window style

// Messages.
#define HVPC_MSG_EDITDONE (WM_USER + 10)   // posted by an in-place editor that finished
#define HVPC_MSG_SELECT (WM_USER + 11)     // lParam an item: select it; 0: close the in-place editor
#define HVPC_MSG_OPENEDITOR (WM_USER + 12) // lParam the current item (or 0): open its in-place editor
// HVPC_MSG_EDITDONE with this lParam: the editor lost the focus; the edit ends only when another window of
// the program took it.
#define HVPC_EDITDONE_FOCUSLOST 2
// HVPC_MSG_EDITDONE: wParam nonzero cancels the value; lParam 1 / -1 edits the next / previous row
// afterwards.

// WM_NOTIFY codes sent to the owner (NMHVPROPCTL).
#define HVPCN_SELCHANGED 1
#define HVPCN_ITEMCHANGED 2
#define HVPCN_EXPANDED 3

struct NMHVPROPCTL {
    NMHDR hdr;
    HVPROPITEM* item;
    int32_t kind;
};

// Hit-test parts.
#define HVPC_HT_NOWHERE 0
#define HVPC_HT_GLYPH 1
#define HVPC_HT_NAME 2
#define HVPC_HT_DIVIDER 3
#define HVPC_HT_VALUE 4

// The colours of the grid.
struct HVPROPCOLORS {
    COLORREF window, text, gutter, groupBack, groupText, grid, selBack, selText, selInactiveBack,
        selInactiveText, disabledText, defaultText;
};

// The grid is also a mouse handler and a drop target, so that grids of other windows (the keyboard
// customisation's command list) take gestures and drops; the handler runs only when a grid gives it options.
class CHvPropertyCtl : public CHvScrollWnd, public CHvMouseHandler, public CHvDropTarget {
public:
    // The divider sits at this fraction of the width after the first layout.
    explicit CHvPropertyCtl(double dividerFraction = 0.5, int styleValue = 0) {
        Construct(dividerFraction, styleValue);
    }
    ~CHvPropertyCtl() override { Destruct(); }

    void Construct(double dividerFraction, int styleValue);
    void Destruct();

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual HVPROPITEM* GetFirstItem() { return m_pFirst; }
    int GetScrollSteps(const RECT& client, HVSCROLLSTEPS* steps) override;
    virtual LRESULT NotifyParent(int code, HVPROPITEM* item, int kind);
    // Selects the row that a typed key starts; true when one was found.
    virtual bool SelectByKey(wchar_t ch);
    virtual int Reserved0() { return 0; }
    // Closes the open in-place editor, committing its value unless cancel.
    virtual void CloseEditors(bool cancel);
    virtual void Layout();
    // Forwards a message from an editor's window to the current row's handler; true when it took it.
    virtual bool ForwardToHandlers(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void PlaceEditor();
    virtual bool OnKeyCommand(UINT vk);
    virtual bool OnTabNavigation(bool backwards);
    virtual HVPROPITEM* HitTest(POINT pt, int* part);
    // The selection operation (message HVPC_MSG_SELECT).
    virtual void OnSelectItem(WPARAM wParam, LPARAM lParam);
    HRESULT GetContentSize(SIZE* size) override;

    // Items.
    void Clear();
    HRESULT SetItems(const HVPROPITEMDESC* table, uint32_t flags);
    // Replaces an item's children from a table.
    HRESULT SetChildren(HVPROPITEM* item, const HVPROPITEMDESC* table);
    void RefreshItems();
    HVPROPITEM* FindItem(HVPROPITEM* parent, int64_t id) const;
    HVPROPITEM* FindItemByData(const void* data) const;
    HVPROPITEM* FindNth(HVPROPITEM* after, int64_t id, int n) const;
    int GetIndexOf(const HVPROPITEM* item) const;
    HVPROPITEM* GetCurrent() const { return m_pCurrent; }
    // Makes an item current (expanding its ancestors) and scrolls it into view.
    void SetCurrent(HVPROPITEM* item, bool notify = true);
    void EnsureVisible(HVPROPITEM* item);
    void Expand(HVPROPITEM* item, bool expand);
    // Opens the current row's in-place editor; false when the row has none or may not be edited.
    bool OpenEditor();
    // Called by handlers when their value was committed: the apply callback of the nearest entry that has one
    // (the row's own first), then the owner's WM_NOTIFY.
    void OnItemChanged(HVPROPITEM* item, int kind);
    // The value cell of a shown item in client coordinates.
    bool GetValueRect(const HVPROPITEM* item, RECT* rect) const;
    bool GetRowRect(const HVPROPITEM* item, RECT* rect) const;
    void InvalidateItem(const HVPROPITEM* item);
    int GetDivider() const { return m_nDivider; }
    void SetDivider(int x);
    int GetRowHeight() const { return m_nRowHeight; }
    int GetEditIndex() const { return m_nEditIndex; }
    bool IsEditorOpen() const { return m_nEditIndex >= 0; }
    HFONT GetFont() const { return m_hFont; }
    HFONT GetBoldFont() const { return m_hFontBold; }
    const HVPROPCOLORS& GetColors() const { return m_colors; }
    void SetColors(const HVPROPCOLORS& colors);
    bool UsesColorScheme() const { return m_fColorScheme != 0; }
    bool HasFocusWithin() const;
    void SetUserData(void* user) { m_pUser = user; }
    void* GetUserData() const { return m_pUser; }
    void SetOwner(HWND owner) { m_hwndOwner = owner; }
    HWND GetOwner() const;
    int GetStyleValue() const { return m_nStyleValue; }
    int GetShownCount() const { return m_nShown; }

    // Creation (HvPropertyCtl_Create).
    HRESULT CreateControl(HWND parent, UINT id, uint32_t flags, const RECT* rect);

protected:
    void Paint(HDC dc, const RECT& update);
    void DrawRow(HDC dc, HVPROPITEM* item, const RECT& row);
    void MoveCurrent(int delta);
    HVPROPITEM* ShownAt(int index) const;
    void OnLButtonDown(POINT pt, bool doubleClick);
    void UpdateFonts();
    void FreeItems(HVPROPITEM* first);
    HRESULT BuildItems(const HVPROPITEMDESC* table, HVPROPITEM* parent, int level, HVPROPITEM** first);

public:
    double m_fDividerFraction;
    int32_t m_nStyleValue;
    int32_t m_nDivider; // -1 until the first layout
    int32_t m_nRowHeight;
    int32_t m_nEditIndex; // shown index of the row whose editor is open, -1 when none
    int32_t m_nShown;
    int32_t m_fColorScheme;
    int32_t m_fDraggingDivider;
    int32_t m_nGutter;
    HVPROPITEM* m_pFirst;
    HVPROPITEM* m_pCurrent;
    void* m_pUser;
    HWND m_hwndOwner;
    HFONT m_hFont;
    HFONT m_hFontBold;
    HVPROPITEM** m_ppShown; // the shown rows in order
    int32_t m_nShownCapacity;
    HVPROPCOLORS m_colors;
    int32_t m_fCustomColors;
    wchar_t m_szTyped[32];
    DWORD m_dwTypedTime;
};

// Holds a property control made by HvPropertyCtl_Create for a window that does not derive its own class.
class CHvPropertyCtlHolder {
public:
    CHvPropertyCtlHolder() = default;
    ~CHvPropertyCtlHolder() { Destroy(); }
    CHvPropertyCtlHolder(const CHvPropertyCtlHolder&) = delete;
    CHvPropertyCtlHolder& operator=(const CHvPropertyCtlHolder&) = delete;

    // Creates the control at a rectangle of the parent with an id.
    HRESULT Create(HWND parent, const RECT& rect, UINT id, uint32_t flags = 0, double dividerFraction = 0.5);
    void Destroy();
    CHvPropertyCtl* Get() const { return m_pCtl; }
    CHvPropertyCtl* operator->() const { return m_pCtl; }
    HWND GetHwnd() const { return m_pCtl ? m_pCtl->m_hWnd : nullptr; }

private:
    CHvPropertyCtl* m_pCtl = nullptr;
};

// The window class of the control.
#define HVPROPCTL_CLASS L"HvKrn_PropertyCtl_Class"

// Whether an item is a group (it has or may have children).
bool HvPropertyCtl_IsGroup(const HVPROPITEM* item);
// SetItems flags: bit n opens the n-th top-level group (0x7FFFFFFF opens all).
#define HVPC_SETITEMS_EXPANDALL 0x7FFFFFFF

HRESULT HvPropertyCtl_Create(CHvPropertyCtl* ctl, HWND parent, UINT id, uint32_t flags);
HRESULT HvPropertyCtl_SetItems(CHvPropertyCtl* ctl, const HVPROPITEMDESC* table, uint32_t flags);
void HvPropertyCtl_RefreshItems(CHvPropertyCtl* ctl);
HVPROPITEM* HvPropertyCtl_FindItem(CHvPropertyCtl* ctl, HVPROPITEM* parent, int64_t id, int flag);
// The control handler of the n-th (from 1) item with that id after the given item (null: from the start),
// staying inside that item's group.
CHvPropertyCtlControlHandler* HvPropertyCtl_FindItemHandler(CHvPropertyCtl* ctl, HVPROPITEM* after,
                                                            int64_t id, int n);
