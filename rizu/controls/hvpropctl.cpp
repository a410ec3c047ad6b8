// The property grid's window: items, layout, painting, mouse and keyboard.
#include "rizu/controls/hvpropctl.h"
#include "rizu/controls/hvpchandlers.h"
#include "rizu/controls/hvpcdraw.h"

#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"

#include <windowsx.h>

#include <algorithm>
#include <cwctype>
#include <new>

namespace {

HINSTANCE ControlInstance() {
    CHvApp* app = HvGetApp();
    return app && app->GetInstance() ? app->GetInstance() : GetModuleHandleW(nullptr);
}

HRESULT RegisterGridClass() {
    WNDCLASSW existing;
    if (GetClassInfoW(ControlInstance(), HVPROPCTL_CLASS, &existing)) return S_OK;
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hInstance = ControlInstance();
    wc.lpszClassName = HVPROPCTL_CLASS;
    return CHvWnd::RegisterClass(&wc);
}

bool IsEndEntry(const HVPROPITEMDESC& d) {
    return !d.id && !d.pfnStyle && !d.reserved1 && !d.label && !d.pfnControl && !d.choices && !d.pfnApply &&
           !d.pfnUpdate && !d.children && !d.reserved2;
}

// A label or choices text: a language string id or a text.
CHvString TextOf(const wchar_t* text) {
    if (!text) return CHvString();
    if (IS_INTRESOURCE(text)) {
        CHvApp* app = HvGetApp();
        HHVLANG lang = app && app->GetLanguage() ? app->GetLanguage() : HvLang_GetCurrent();
        return CHvString(HvGetString(lang, static_cast<UINT>(reinterpret_cast<UINT_PTR>(text))));
    }
    return CHvString(text);
}

// Groups: entries that name a child table, and items built with children.
constexpr uint32_t kGroupBit = 0x100;

bool IsGroupItem(const HVPROPITEM* item) {
    return item->firstChild || (item->state & kGroupBit);
}

// Walks the tree in display order.
template <typename F> bool Walk(HVPROPITEM* first, F&& visit) {
    for (HVPROPITEM* item = first; item; item = item->next) {
        if (visit(item)) return true;
        if (Walk(item->firstChild, visit)) return true;
    }
    return false;
}

constexpr int kIndent = 14;
constexpr int kMinColumn = 24;

} // namespace

bool HvPropertyCtl_IsGroup(const HVPROPITEM* item) {
    return item && IsGroupItem(item);
}

// ---- construction ----

void CHvPropertyCtl::Construct(double dividerFraction, int styleValue) {
    m_fDividerFraction = dividerFraction > 0 && dividerFraction < 1 ? dividerFraction : 0.5;
    m_nStyleValue = styleValue;
    m_nDivider = -1;
    m_nRowHeight = 20;
    m_nEditIndex = -1;
    m_nShown = 0;
    m_fColorScheme = 0;
    m_fDraggingDivider = 0;
    m_nGutter = 16;
    m_pFirst = nullptr;
    m_pCurrent = nullptr;
    m_pUser = nullptr;
    m_hwndOwner = nullptr;
    m_hFont = nullptr;
    m_hFontBold = nullptr;
    m_ppShown = nullptr;
    m_nShownCapacity = 0;
    m_fCustomColors = 0;
    m_szTyped[0] = 0;
    m_dwTypedTime = 0;
    HvPropertyCtl_DefaultColors(false, &m_colors);
}

void CHvPropertyCtl::Destruct() {
    if (m_hWnd) DestroyWindow(m_hWnd);
    Clear();
    if (m_ppShown) HvMem_Free(m_ppShown);
    m_ppShown = nullptr;
    m_nShownCapacity = 0;
    if (m_hFont) DeleteObject(m_hFont);
    if (m_hFontBold) DeleteObject(m_hFontBold);
    m_hFont = m_hFontBold = nullptr;
}

HRESULT CHvPropertyCtl::CreateControl(HWND parent, UINT id, uint32_t flags, const RECT* rect) {
    if (!parent) return E_INVALIDARG;
    HRESULT hr = RegisterGridClass();
    if (FAILED(hr)) return hr;
    m_fColorScheme = (flags & HVPC_CREATE_COLORSCHEME) ? 1 : 0;
    if (!m_fCustomColors) HvPropertyCtl_DefaultColors(m_fColorScheme != 0, &m_colors);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_GROUP | WS_TABSTOP;
    RECT r = rect ? *rect : RECT{0, 0, 0, 0};
    hr = Create(flags & HVPC_CREATE_EXSTYLEMASK, HVPROPCTL_CLASS, L"", style, r.left, r.top, r.right - r.left,
                r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
    if (FAILED(hr)) return hr;
    if (!m_hWnd) return E_FAIL;
    return S_OK;
}

void CHvPropertyCtl::UpdateFonts() {
    if (m_hFont) DeleteObject(m_hFont);
    if (m_hFontBold) DeleteObject(m_hFontBold);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTW lf = {};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        lf = metrics.lfMessageFont;
    else
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_hFont = CreateFontIndirectW(&lf);
    lf.lfWeight = FW_BOLD;
    m_hFontBold = CreateFontIndirectW(&lf);
    HDC dc = GetDC(m_hWnd);
    HGDIOBJ old = SelectObject(dc, m_hFont);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(m_hWnd, dc);
    m_nRowHeight = tm.tmHeight + 8;
    m_nGutter = std::max(14, m_nRowHeight - 4);
}

void CHvPropertyCtl::SetColors(const HVPROPCOLORS& colors) {
    m_colors = colors;
    m_fCustomColors = 1;
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

HWND CHvPropertyCtl::GetOwner() const {
    if (m_hwndOwner) return m_hwndOwner;
    return m_hWnd ? GetParent(m_hWnd) : nullptr;
}

bool CHvPropertyCtl::HasFocusWithin() const {
    HWND focus = GetFocus();
    return m_hWnd && focus && (focus == m_hWnd || IsChild(m_hWnd, focus));
}

// ---- items ----

void CHvPropertyCtl::FreeItems(HVPROPITEM* first) {
    while (first) {
        HVPROPITEM* next = first->next;
        FreeItems(first->firstChild);
        if (first->control) {
            first->control->CloseEditor(true);
            first->control->Detach();
            delete first->control;
        }
        if (first->style) {
            first->style->Detach();
            delete first->style;
        }
        delete first;
        first = next;
    }
}

void CHvPropertyCtl::Clear() {
    if (m_pCurrent && m_pCurrent->control) m_pCurrent->control->CloseEditor(true);
    m_nEditIndex = -1;
    m_pCurrent = nullptr;
    HVPROPITEM* first = m_pFirst;
    m_pFirst = nullptr;
    m_nShown = 0;
    FreeItems(first);
}

HRESULT CHvPropertyCtl::BuildItems(const HVPROPITEMDESC* table, HVPROPITEM* parent, int level,
                                   HVPROPITEM** first) {
    *first = nullptr;
    HVPROPITEM** link = first;
    for (const HVPROPITEMDESC* d = table; d && !IsEndEntry(*d); ++d) {
        auto* item = new (std::nothrow) HVPROPITEM{};
        if (!item) return E_OUTOFMEMORY;
        *link = item;
        link = &item->next;
        item->id = d->id;
        item->level = level;
        item->parent = parent;
        item->label = TextOf(d->label);
        item->choices = TextOf(d->choices);
        item->pfnApply = d->pfnApply;
        item->pfnUpdate = d->pfnUpdate;
        item->top = -1;
        if (d->children) item->state |= kGroupBit | HVPI_EXPANDED;
        item->style = d->pfnStyle ? d->pfnStyle() : HvPropertyCtl_NewStyleHandler();
        if (!item->style) return E_OUTOFMEMORY;
        item->style->Attach(this, item);
        if (d->pfnControl) {
            item->control = d->pfnControl();
            if (!item->control) return E_OUTOFMEMORY;
        } else if (!d->children) {
            // Plain rows show their value as text.
            item->control = HvPCCH_NewDefault();
            if (!item->control) return E_OUTOFMEMORY;
        }
        if (item->control) item->control->Attach(this, item);
        if (d->children) {
            HRESULT hr = BuildItems(d->children, item, level + 1, &item->firstChild);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}

HRESULT CHvPropertyCtl::SetItems(const HVPROPITEMDESC* table, uint32_t flags) {
    Clear();
    HVPROPITEM* first = nullptr;
    HRESULT hr = BuildItems(table, nullptr, 0, &first);
    if (FAILED(hr)) {
        FreeItems(first);
        Layout();
        return hr;
    }
    m_pFirst = first;
    // Flag bit n: the n-th top-level group starts expanded.
    int index = 0;
    for (HVPROPITEM* item = m_pFirst; item; item = item->next) {
        if (!IsGroupItem(item)) continue;
        const bool open = index < 31 && (flags & (1u << index));
        item->state = open ? item->state | HVPI_EXPANDED : item->state & ~HVPI_EXPANDED;
        ++index;
    }
    if (m_hWnd) CHvScrollWnd::ScrollTo(0, 0, SW_INVALIDATE);
    Layout();
    return S_OK;
}

HRESULT CHvPropertyCtl::SetChildren(HVPROPITEM* item, const HVPROPITEMDESC* table) {
    if (!item) return E_INVALIDARG;
    for (HVPROPITEM* p = m_pCurrent; p; p = p->parent)
        if (p->parent == item || p == item) {
            if (p != item) {
                if (m_pCurrent->control) m_pCurrent->control->CloseEditor(false);
                m_nEditIndex = -1;
                m_pCurrent->state &= ~HVPI_CURRENT;
                m_pCurrent = nullptr;
            }
            break;
        }
    HVPROPITEM* old = item->firstChild;
    item->firstChild = nullptr;
    FreeItems(old);
    HVPROPITEM* first = nullptr;
    HRESULT hr = BuildItems(table, item, item->level + 1, &first);
    if (FAILED(hr)) {
        FreeItems(first);
        first = nullptr;
    }
    item->firstChild = first;
    item->state |= kGroupBit;
    Layout();
    return hr;
}

void CHvPropertyCtl::RefreshItems() {
    // Rows inside a collapsed or hidden group are skipped.
    struct Local {
        static void Visit(CHvPropertyCtl* ctl, HVPROPITEM* first) {
            for (HVPROPITEM* item = first; item; item = item->next) {
                if (item->state & HVPI_HIDDEN) continue;
                if (item->pfnUpdate) item->pfnUpdate(ctl, item);
                if (item->state & HVPI_HIDDEN) continue;
                if (item->firstChild && (item->state & HVPI_EXPANDED)) Visit(ctl, item->firstChild);
            }
        }
    };
    Local::Visit(this, m_pFirst);
    Layout();
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

HVPROPITEM* CHvPropertyCtl::FindItem(HVPROPITEM* parent, int64_t id) const {
    HVPROPITEM* found = nullptr;
    Walk(parent ? parent->firstChild : m_pFirst, [&](HVPROPITEM* item) {
        if (item->id != id) return false;
        found = item;
        return true;
    });
    return found;
}

HVPROPITEM* CHvPropertyCtl::FindItemByData(const void* data) const {
    HVPROPITEM* found = nullptr;
    Walk(m_pFirst, [&](HVPROPITEM* item) {
        if (item->data != data) return false;
        found = item;
        return true;
    });
    return found;
}

HVPROPITEM* CHvPropertyCtl::FindNth(HVPROPITEM* after, int64_t id, int n) const {
    if (n < 1) n = 1;
    HVPROPITEM* found = nullptr;
    auto match = [&](HVPROPITEM* item) {
        if (item->id != id || --n > 0) return false;
        found = item;
        return true;
    };
    if (!after) {
        Walk(m_pFirst, match);
    } else if (after->firstChild) {
        Walk(after->firstChild, match);
    } else {
        // The rows after it inside its group.
        for (HVPROPITEM* item = after->next; item && !found; item = item->next) {
            if (match(item)) break;
            if (Walk(item->firstChild, match)) break;
        }
    }
    return found;
}

int CHvPropertyCtl::GetIndexOf(const HVPROPITEM* item) const {
    if (!item) return -1;
    int index = 0;
    for (HVPROPITEM* p = item->parent ? item->parent->firstChild : m_pFirst; p; p = p->next, ++index)
        if (p == item) return index;
    return -1;
}

// ---- layout ----

void CHvPropertyCtl::Layout() {
    // The shown rows: not hidden, every ancestor expanded and not hidden.
    int count = 0;
    Walk(m_pFirst, [&](HVPROPITEM* item) {
        item->top = -1;
        item->height = 0;
        ++count;
        return false;
    });
    if (count > m_nShownCapacity) {
        auto** list = static_cast<HVPROPITEM**>(HvMem_AllocZ(sizeof(HVPROPITEM*) * count));
        if (list) {
            if (m_ppShown) HvMem_Free(m_ppShown);
            m_ppShown = list;
            m_nShownCapacity = count;
        }
    }
    m_nShown = 0;
    int top = 0;
    HDC dc = m_hWnd ? GetDC(m_hWnd) : nullptr;
    struct Local {
        static void Visit(CHvPropertyCtl* ctl, HVPROPITEM* first, HDC dc, int* top) {
            for (HVPROPITEM* item = first; item; item = item->next) {
                if (item->state & HVPI_HIDDEN) continue;
                if (ctl->m_nShown >= ctl->m_nShownCapacity) return;
                item->top = *top;
                item->height = item->style ? item->style->Measure(dc) : ctl->m_nRowHeight;
                if (item->height <= 0) item->height = ctl->m_nRowHeight;
                *top += item->height;
                ctl->m_ppShown[ctl->m_nShown++] = item;
                if (item->firstChild && (item->state & HVPI_EXPANDED)) Visit(ctl, item->firstChild, dc, top);
            }
        }
    };
    Local::Visit(this, m_pFirst, dc, &top);
    if (dc) ReleaseDC(m_hWnd, dc);
    // The current row lost to a collapse or a hide gives way to its nearest shown ancestor.
    if (m_pCurrent && !m_pCurrent->IsShown()) {
        HVPROPITEM* p = m_pCurrent;
        while (p && !p->IsShown()) p = p->parent;
        if (m_pCurrent->control) m_pCurrent->control->CloseEditor(false);
        m_nEditIndex = -1;
        m_pCurrent->state &= ~HVPI_CURRENT;
        m_pCurrent = p;
        if (p) p->state |= HVPI_CURRENT;
    }
    if (!m_hWnd) return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (m_nDivider < 0 && client.right > 0) m_nDivider = static_cast<int>(client.right * m_fDividerFraction);
    if (m_nDivider >= 0) SetDivider(m_nDivider);
    UpdateScrollBars();
    if (m_nEditIndex >= 0 && m_pCurrent) m_nEditIndex = GetIndexOf(m_pCurrent) >= 0 ? m_nEditIndex : -1;
    if (m_nEditIndex >= 0) {
        for (int i = 0; i < m_nShown; ++i)
            if (m_ppShown[i] == m_pCurrent) m_nEditIndex = i;
    }
    PlaceEditor();
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHvPropertyCtl::SetDivider(int x) {
    RECT client = {};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    const int low = m_nGutter + kMinColumn;
    const int high = std::max(low, static_cast<int>(client.right) - kMinColumn);
    const int clamped = std::clamp(x, low, high);
    if (clamped == m_nDivider) return;
    m_nDivider = clamped;
    if (m_hWnd) {
        PlaceEditor();
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

HRESULT CHvPropertyCtl::GetContentSize(SIZE* size) {
    RECT client = {};
    if (m_hWnd) GetClientRect(m_hWnd, &client);
    size->cx = client.right;
    size->cy = m_nShown ? m_ppShown[m_nShown - 1]->top + m_ppShown[m_nShown - 1]->height : 0;
    return S_OK;
}

int CHvPropertyCtl::GetScrollSteps(const RECT& r, HVSCROLLSTEPS* steps) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    steps->nHorzPage = w / 2;
    steps->nVertPage = h / 2;
    steps->nHorzLine = w / 10;
    steps->nVertLine = 16;
    steps->nHorzGranularity = 1;
    steps->nVertGranularity = 1;
    return w < 0;
}

HVPROPITEM* CHvPropertyCtl::ShownAt(int index) const {
    return index >= 0 && index < m_nShown ? m_ppShown[index] : nullptr;
}

bool CHvPropertyCtl::GetRowRect(const HVPROPITEM* item, RECT* rect) const {
    if (!item || !item->IsShown() || !m_hWnd) return false;
    RECT client;
    GetClientRect(m_hWnd, &client);
    *rect = {0, item->top - GetVertPos(), client.right, item->top - GetVertPos() + item->height};
    return true;
}

bool CHvPropertyCtl::GetValueRect(const HVPROPITEM* item, RECT* rect) const {
    if (!GetRowRect(item, rect) || !item->control) return false;
    rect->left = m_nDivider + 1;
    rect->bottom -= 1; // the grid line
    return true;
}

void CHvPropertyCtl::InvalidateItem(const HVPROPITEM* item) {
    RECT r;
    if (GetRowRect(item, &r)) InvalidateRect(m_hWnd, &r, FALSE);
}

void CHvPropertyCtl::PlaceEditor() {
    if (!m_pCurrent || !m_pCurrent->control) return;
    RECT cell;
    if (GetValueRect(m_pCurrent, &cell)) m_pCurrent->control->PlaceEditor(cell);
}

// ---- current row, expanding, editing ----

void CHvPropertyCtl::EnsureVisible(HVPROPITEM* item) {
    if (!item || !item->IsShown() || !m_hWnd) return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int pos = GetVertPos();
    int target = pos;
    if (item->top < pos)
        target = item->top;
    else if (item->top + item->height > pos + client.bottom)
        target = item->top + item->height - client.bottom;
    if (target != pos) {
        CHvScrollWnd::ScrollTo(GetHorzPos(), target, SW_INVALIDATE | SW_SCROLLCHILDREN);
        UpdateWindow(m_hWnd);
    }
}

void CHvPropertyCtl::SetCurrent(HVPROPITEM* item, bool notify) {
    if (item == m_pCurrent) {
        EnsureVisible(item);
        return;
    }
    CloseEditors(false);
    bool expanded = false;
    for (HVPROPITEM* p = item ? item->parent : nullptr; p; p = p->parent)
        if (!(p->state & HVPI_EXPANDED)) {
            p->state |= HVPI_EXPANDED;
            expanded = true;
        }
    if (expanded) Layout();
    if (m_pCurrent) {
        m_pCurrent->state &= ~HVPI_CURRENT;
        InvalidateItem(m_pCurrent);
    }
    m_pCurrent = item;
    if (item) {
        item->state |= HVPI_CURRENT;
        InvalidateItem(item);
        EnsureVisible(item);
    }
    if (notify) NotifyParent(HVPCN_SELCHANGED, item, 0);
}

void CHvPropertyCtl::Expand(HVPROPITEM* item, bool expand) {
    if (!item || !IsGroupItem(item)) return;
    const bool open = (item->state & HVPI_EXPANDED) != 0;
    if (open == expand) return;
    item->state ^= HVPI_EXPANDED;
    Layout();
    NotifyParent(HVPCN_EXPANDED, item, expand ? 1 : 0);
    if (expand && item->firstChild && m_hWnd) {
        // Show as much of the opened group as fits.
        HVPROPITEM* last = item;
        for (HVPROPITEM* c = item->firstChild; c; c = c->next)
            if (c->IsShown()) last = c;
        EnsureVisible(last);
        EnsureVisible(item);
    }
}

bool CHvPropertyCtl::OpenEditor() {
    HVPROPITEM* item = m_pCurrent;
    if (!item || !item->control || (item->state & (HVPI_DISABLED | HVPI_HIDDEN))) return false;
    if (item->control->IsEditorOpen()) return true;
    EnsureVisible(item);
    RECT cell;
    if (!GetValueRect(item, &cell)) return false;
    item->control->PlaceEditor(cell);
    if (!item->control->OpenEditor(true) || !item->control->IsEditorOpen()) {
        InvalidateItem(item);
        return false;
    }
    for (int i = 0; i < m_nShown; ++i)
        if (m_ppShown[i] == item) m_nEditIndex = i;
    InvalidateItem(item);
    return true;
}

void CHvPropertyCtl::CloseEditors(bool cancel) {
    const bool hadFocus = HasFocusWithin() && GetFocus() != m_hWnd;
    if (m_pCurrent && m_pCurrent->control && m_pCurrent->control->IsEditorOpen()) {
        m_nEditIndex = -1; // before the handler's callbacks run
        m_pCurrent->control->CloseEditor(cancel);
        InvalidateItem(m_pCurrent);
    }
    m_nEditIndex = -1;
    if (hadFocus && m_hWnd && IsWindowVisible(m_hWnd)) SetFocus(m_hWnd);
}

void CHvPropertyCtl::OnItemChanged(HVPROPITEM* item, int kind) {
    if (!item) return;
    for (HVPROPITEM* p = item; p; p = p->parent)
        if (p->pfnApply) {
            p->pfnApply(this, p, item, kind, m_pUser);
            break;
        }
    InvalidateItem(item);
    NotifyParent(HVPCN_ITEMCHANGED, item, kind);
}

LRESULT CHvPropertyCtl::NotifyParent(int code, HVPROPITEM* item, int kind) {
    HWND owner = GetOwner();
    if (!owner || !m_hWnd) return 0;
    NMHVPROPCTL nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hWnd));
    nm.hdr.code = static_cast<UINT>(code);
    nm.item = item;
    nm.kind = kind;
    return SendMessageW(owner, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void CHvPropertyCtl::OnSelectItem(WPARAM, LPARAM lParam) {
    auto* item = reinterpret_cast<HVPROPITEM*>(lParam);
    if (!item) {
        CloseEditors(false);
        return;
    }
    // Only items of this control.
    bool mine = Walk(m_pFirst, [&](HVPROPITEM* p) { return p == item; });
    if (mine) SetCurrent(item);
}

bool CHvPropertyCtl::ForwardToHandlers(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!m_pCurrent || !m_pCurrent->control) return false;
    return m_pCurrent->control->HandleEditNotify(message, wParam, lParam, result) != 0;
}

// ---- keyboard ----

void CHvPropertyCtl::MoveCurrent(int delta) {
    if (!m_nShown) return;
    int index = -1;
    for (int i = 0; i < m_nShown; ++i)
        if (m_ppShown[i] == m_pCurrent) index = i;
    if (index < 0)
        index = delta >= m_nShown ? m_nShown - 1 : 0;
    else
        index = std::clamp(index + delta, 0, m_nShown - 1);
    SetCurrent(m_ppShown[index]);
}

bool CHvPropertyCtl::OnKeyCommand(UINT vk) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const int page =
        std::max(1, static_cast<int>(client.bottom) / std::max(1, static_cast<int>(m_nRowHeight)) - 1);
    HVPROPITEM* item = m_pCurrent;
    switch (vk) {
        case VK_UP:
            if (alt) break;
            MoveCurrent(-1);
            return true;
        case VK_DOWN:
            if (alt) return OpenEditor();
            MoveCurrent(1);
            return true;
        case VK_PRIOR:
            MoveCurrent(-page);
            return true;
        case VK_NEXT:
            MoveCurrent(page);
            return true;
        case VK_HOME:
            MoveCurrent(-m_nShown);
            return true;
        case VK_END:
            MoveCurrent(m_nShown);
            return true;
        case VK_LEFT:
            if (!item) return false;
            if (IsGroupItem(item) && (item->state & HVPI_EXPANDED))
                Expand(item, false);
            else if (item->parent)
                SetCurrent(item->parent);
            return true;
        case VK_RIGHT:
            if (!item) return false;
            if (IsGroupItem(item) && !(item->state & HVPI_EXPANDED))
                Expand(item, true);
            else if (item->firstChild)
                MoveCurrent(1);
            return true;
        case VK_ADD:
            Expand(item, true);
            return true;
        case VK_SUBTRACT:
            Expand(item, false);
            return true;
        case VK_RETURN:
            if (!item) return false;
            if (IsGroupItem(item) && !item->control) {
                Expand(item, !(item->state & HVPI_EXPANDED));
                return true;
            }
            return OpenEditor();
        case VK_F2:
        case VK_F4:
            return OpenEditor();
        default:
            break;
    }
    return item && item->control && item->control->OnKey(vk);
}

bool CHvPropertyCtl::OnTabNavigation(bool backwards) {
    // From an open editor, Tab commits and edits the next editable row.
    if (!m_pCurrent) return false;
    int index = -1;
    for (int i = 0; i < m_nShown; ++i)
        if (m_ppShown[i] == m_pCurrent) index = i;
    for (int i = index + (backwards ? -1 : 1); i >= 0 && i < m_nShown; i += backwards ? -1 : 1) {
        HVPROPITEM* next = m_ppShown[i];
        if (next->control && !(next->state & HVPI_DISABLED)) {
            SetCurrent(next);
            OpenEditor();
            return true;
        }
    }
    CloseEditors(false);
    return false;
}

bool CHvPropertyCtl::SelectByKey(wchar_t ch) {
    if (!m_nShown || !std::iswprint(ch)) return false;
    const DWORD now = GetTickCount();
    size_t length = wcslen(m_szTyped);
    if (now - m_dwTypedTime > 1000 || length >= 31) length = 0;
    m_szTyped[length] = static_cast<wchar_t>(std::towlower(ch));
    m_szTyped[length + 1] = 0;
    m_dwTypedTime = now;
    int start = 0;
    for (int i = 0; i < m_nShown; ++i)
        if (m_ppShown[i] == m_pCurrent) start = length ? i : i + 1;
    for (int n = 0; n < m_nShown; ++n) {
        HVPROPITEM* item = m_ppShown[(start + n) % m_nShown];
        const wchar_t* label = item->label;
        if (!label) continue;
        size_t k = 0;
        while (m_szTyped[k] && label[k] && std::towlower(label[k]) == m_szTyped[k]) ++k;
        if (!m_szTyped[k]) {
            SetCurrent(item);
            return true;
        }
    }
    return false;
}

// ---- mouse ----

HVPROPITEM* CHvPropertyCtl::HitTest(POINT pt, int* part) {
    if (part) *part = HVPC_HT_NOWHERE;
    const int y = pt.y + GetVertPos();
    HVPROPITEM* hit = nullptr;
    int low = 0, high = m_nShown - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        HVPROPITEM* item = m_ppShown[mid];
        if (y < item->top)
            high = mid - 1;
        else if (y >= item->top + item->height)
            low = mid + 1;
        else {
            hit = item;
            break;
        }
    }
    if (!hit || !part) return hit;
    const int glyphRight = m_nGutter + std::max(0, hit->level - (IsGroupItem(hit) ? 0 : 1)) * kIndent;
    if (IsGroupItem(hit) && pt.x < glyphRight && pt.x >= glyphRight - m_nGutter)
        *part = HVPC_HT_GLYPH;
    else if (hit->control && std::abs(pt.x - m_nDivider) <= 2)
        *part = HVPC_HT_DIVIDER;
    else if (hit->control && pt.x > m_nDivider)
        *part = HVPC_HT_VALUE;
    else
        *part = HVPC_HT_NAME;
    return hit;
}

void CHvPropertyCtl::OnLButtonDown(POINT pt, bool doubleClick) {
    int part = 0;
    HVPROPITEM* item = HitTest(pt, &part);
    if (part == HVPC_HT_DIVIDER) {
        SetFocus(m_hWnd);
        m_fDraggingDivider = 1;
        SetCapture(m_hWnd);
        return;
    }
    if (!item) {
        SetFocus(m_hWnd);
        return;
    }
    if (part == HVPC_HT_GLYPH || (doubleClick && IsGroupItem(item) && part == HVPC_HT_NAME)) {
        SetFocus(m_hWnd);
        SetCurrent(item);
        Expand(item, !(item->state & HVPI_EXPANDED));
        return;
    }
    const bool wasCurrent = item == m_pCurrent;
    if (!(item->control && item->control->IsEditorOpen())) SetFocus(m_hWnd);
    SetCurrent(item);
    if (part != HVPC_HT_VALUE && !(doubleClick && part == HVPC_HT_NAME)) return;
    if (item->control && item->control->OnMouse(doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, pt)) {
        if (doubleClick) return;
    }
    if (!item->control || (item->state & HVPI_DISABLED)) return;
    RECT cell = {};
    GetValueRect(item, &cell);
    if (!item->control->IsEditorOpen() && (part == HVPC_HT_VALUE || wasCurrent) &&
        item->control->OpensOnClick(pt, cell))
        PostMessageW(m_hWnd, HVPC_MSG_OPENEDITOR, 0, reinterpret_cast<LPARAM>(item));
}

// ---- painting ----

void CHvPropertyCtl::DrawRow(HDC dc, HVPROPITEM* item, const RECT& row) {
    const bool group = IsGroupItem(item);
    const bool selected = (item->state & HVPI_CURRENT) != 0;
    const bool focused = HasFocusWithin();
    const int depth = group ? item->level : std::max(0, item->level - 1);
    const int glyphLeft = depth * kIndent;
    const int nameLeft = m_nGutter + depth * kIndent;
    // The gutter (and the indent) in the group colour, as a margin along the grid.
    RECT gutter = {row.left, row.top, nameLeft, row.bottom};
    HvPropertyCtl_FillRect(dc, gutter, group ? m_colors.groupBack : m_colors.gutter);
    if (group) {
        RECT glyph = {glyphLeft, row.top, glyphLeft + m_nGutter, row.bottom};
        HvPropertyCtl_DrawExpandGlyph(dc, glyph, (item->state & HVPI_EXPANDED) != 0,
                                      selected && focused ? m_colors.groupText : m_colors.text);
    }
    const int nameRight = item->control ? m_nDivider : row.right;
    RECT name = {nameLeft, row.top, nameRight, row.bottom - 1};
    if (item->style) item->style->Draw(dc, name, selected, focused);
    RECT line = {nameLeft, row.bottom - 1, row.right, row.bottom};
    HvPropertyCtl_FillRect(dc, line, m_colors.grid);
    if (item->control) {
        RECT divider = {m_nDivider, row.top, m_nDivider + 1, row.bottom};
        HvPropertyCtl_FillRect(dc, divider, m_colors.grid);
        RECT value = {m_nDivider + 1, row.top, row.right, row.bottom - 1};
        if (!item->control->IsEditorOpen()) item->control->DrawValue(dc, value, selected, focused);
    }
}

void CHvPropertyCtl::Paint(HDC target, const RECT& update) {
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, m_hFont);
    SetBkMode(dc, TRANSPARENT);
    HvPropertyCtl_FillRect(dc, client, m_colors.window);
    const int pos = GetVertPos();
    int bottom = 0;
    for (int i = 0; i < m_nShown; ++i) {
        HVPROPITEM* item = m_ppShown[i];
        RECT row = {0, item->top - pos, client.right, item->top - pos + item->height};
        bottom = row.bottom;
        if (row.bottom <= update.top) continue;
        if (row.top >= update.bottom) break;
        DrawRow(dc, item, row);
    }
    // Below the last row the gutter runs on.
    if (m_nShown) bottom = m_ppShown[m_nShown - 1]->top - pos + m_ppShown[m_nShown - 1]->height;
    if (bottom < client.bottom) {
        RECT rest = {0, std::max(0, bottom), m_nGutter, client.bottom};
        HvPropertyCtl_FillRect(dc, rest, m_colors.gutter);
    }
    BitBlt(target, update.left, update.top, update.right - update.left, update.bottom - update.top, dc,
           update.left, update.top, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// ---- window procedure ----

LRESULT CHvPropertyCtl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (message) {
        case WM_CREATE:
            CHvScrollWnd::WindowProc(hwnd, message, wParam, lParam);
            UpdateFonts();
            Layout();
            return 0;
        case WM_DESTROY:
            CloseEditors(false);
            return 0;
        case WM_SIZE:
            CHvScrollWnd::WindowProc(hwnd, message, wParam, lParam);
            Layout();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (!IsRectEmpty(&ps.rcPaint)) Paint(dc, ps.rcPaint);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETFONT:
        case WM_SETTINGCHANGE:
            UpdateFonts();
            Layout();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (m_pCurrent) InvalidateItem(m_pCurrent);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (OnKeyCommand(static_cast<UINT>(wParam))) return 0;
            break;
        case WM_CHAR: {
            const wchar_t ch = static_cast<wchar_t>(wParam);
            if (ch < L' ') return 0;
            // Typing over an editable row starts its editor with the typed character.
            CHvPCCH_Default* text =
                m_pCurrent ? dynamic_cast<CHvPCCH_Default*>(m_pCurrent->control) : nullptr;
            const bool typable =
                text && !dynamic_cast<CHvPCCH_List*>(text) && !dynamic_cast<CHvPCCH_Color*>(text);
            if (typable && !(m_pCurrent->state & HVPI_DISABLED) && OpenEditor()) {
                HWND focus = GetFocus();
                if (!focus || focus == hwnd) focus = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
                if (focus && focus != hwnd) {
                    SetWindowTextW(focus, L"");
                    SendMessageW(focus, WM_CHAR, wParam, lParam);
                }
                return 0;
            }
            SelectByKey(ch);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnLButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, message == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            if (m_fDraggingDivider) SetDivider(GET_X_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (m_fDraggingDivider) {
                m_fDraggingDivider = 0;
                if (message == WM_LBUTTONUP) ReleaseCapture();
            }
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == hwnd) {
                POINT pt;
                GetCursorPos(&pt);
                ScreenToClient(hwnd, &pt);
                int part = 0;
                HitTest(pt, &part);
                if (part == HVPC_HT_DIVIDER || m_fDraggingDivider) {
                    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
            }
            break;
        case WM_VSCROLL:
            // From a spinner of an editor, or from the grid's own bar.
            if (lParam && ForwardToHandlers(message, wParam, lParam, &result)) return result;
            if (lParam) return 0;
            return CHvScrollWnd::WindowProc(hwnd, message, wParam, lParam);
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            if (ForwardToHandlers(message, wParam, lParam, &result)) return result;
            break;
        case HVSCROLL_MSG_SCROLLED:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case HVPC_MSG_EDITDONE:
            if (lParam == HVPC_EDITDONE_FOCUSLOST) {
                // Another application took the focus, or the editor has it again: the edit goes on.
                HWND focus = GetFocus();
                if (!focus || (m_pCurrent && m_pCurrent->control && m_pCurrent->control->HasFocus()))
                    return 0;
                CloseEditors(false);
                return 0;
            }
            CloseEditors(wParam != 0);
            if (lParam) OnTabNavigation(lParam < 0);
            return 0;
        case HVPC_MSG_SELECT:
            OnSelectItem(wParam, lParam);
            return 0;
        case HVPC_MSG_OPENEDITOR:
            if (!lParam || reinterpret_cast<HVPROPITEM*>(lParam) == m_pCurrent) OpenEditor();
            return 0;
        default:
            break;
    }
    if (m_dwMouseFlags && CHvMouseHandler::HandleMessage(hwnd, message, wParam, lParam, &result)) return result;
    return CHvScrollWnd::WindowProc(hwnd, message, wParam, lParam);
}

// ---- holder and free functions ----

HRESULT CHvPropertyCtlHolder::Create(HWND parent, const RECT& rect, UINT id, uint32_t flags,
                                     double dividerFraction) {
    Destroy();
    m_pCtl = new (std::nothrow) CHvPropertyCtl(dividerFraction, 0);
    if (!m_pCtl) return E_OUTOFMEMORY;
    HRESULT hr = m_pCtl->CreateControl(parent, id, flags, &rect);
    if (FAILED(hr)) Destroy();
    return hr;
}

void CHvPropertyCtlHolder::Destroy() {
    CHvPropertyCtl* ctl = m_pCtl;
    m_pCtl = nullptr;
    delete ctl;
}

HRESULT HvPropertyCtl_Create(CHvPropertyCtl* ctl, HWND parent, UINT id, uint32_t flags) {
    if (!ctl) return E_POINTER;
    return ctl->CreateControl(parent, id, flags, nullptr);
}

HRESULT HvPropertyCtl_SetItems(CHvPropertyCtl* ctl, const HVPROPITEMDESC* table, uint32_t flags) {
    if (!ctl) return E_POINTER;
    return ctl->SetItems(table, flags);
}

void HvPropertyCtl_RefreshItems(CHvPropertyCtl* ctl) {
    if (ctl) ctl->RefreshItems();
}

HVPROPITEM* HvPropertyCtl_FindItem(CHvPropertyCtl* ctl, HVPROPITEM* parent, int64_t id, int) {
    return ctl ? ctl->FindItem(parent, id) : nullptr;
}

CHvPropertyCtlControlHandler* HvPropertyCtl_FindItemHandler(CHvPropertyCtl* ctl, HVPROPITEM* after,
                                                            int64_t id, int n) {
    HVPROPITEM* item = ctl ? ctl->FindNth(after, id, n) : nullptr;
    return item ? item->control : nullptr;
}
