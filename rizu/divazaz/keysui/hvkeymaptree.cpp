#include "rizu/divazaz/keysui/hvkeymaptree.h"
#include "rizu/divazaz/keysui/hvkeysdlg.h"

#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvscrollwnd.h"

#include "hvcore/hvhotkey.h"

#include <algorithm>
#include <cwctype>
#include <new>

namespace {

constexpr int kKeyTextRoom = 256;

std::wstring Lower(const wchar_t* text) {
    std::wstring s = text ? text : L"";
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

CHvPropertyCtlStyleHandler* NewNameStyle() {
    return new (std::nothrow) CHvCmdNameStyleHandler;
}

CHvPropertyCtlControlHandler* NewValueHandler() {
    return new (std::nothrow) CHvKeyValueHandler;
}

// The key text of a row and its display style (a default is shown as such).
void UpdateRow(CHvPropertyCtl*, HVPROPITEM* item) {
    const auto* row = static_cast<const HvKeyMapRow*>(item->data);
    auto* context = item->parent ? static_cast<HvKeyMapUIContext*>(item->parent->data) : nullptr;
    auto* value = dynamic_cast<CHvPCCH_Default*>(item->control);
    if (!row || !context || !value) return;
    const tHVKEYBINDING* binding = context->BindingOf(*row);
    wchar_t text[kKeyTextRoom] = L"";
    if (binding) Hotkey2_GetKeyName(text, kKeyTextRoom, binding->wKey, binding->wSecondKey, binding->wModifiers);
    value->SetValueText(text, binding && (binding->wModifiers & FHK_NOPERSIST) ? HVPCCH_STYLE_DEFAULTMARK
                                                                                 : HVPCCH_STYLE_NORMAL);
}

// Gives the context's row items their rows.
void AttachRows(HvKeyMapUIContext* context) {
    if (!context->item) return;
    context->item->data = context;
    size_t i = 0;
    for (HVPROPITEM* child = context->item->firstChild; child && i < context->rows.size(); child = child->next, ++i)
        child->data = &context->rows[i];
}

// Rows hidden by the filter; every other row clears its context's mark for having no visible rows.
void ApplyFilter(CHvKeyMapUI* pane, HvKeyMapUIContext* context) {
    if (!context->item) return;
    const std::wstring& filter = pane->GetFilter();
    context->noVisibleRows = true;
    for (HVPROPITEM* child = context->item->firstChild; child; child = child->next) {
        const auto* row = static_cast<const HvKeyMapRow*>(child->data);
        bool visible = true;
        if (!filter.empty())
            visible = row && row->command &&
                      Lower(KeyMap_CommandDisplayText(row->command)).find(filter) != std::wstring::npos;
        if (visible) {
            child->state &= ~HVPI_HIDDEN;
            if (row && row->command) context->noVisibleRows = false;
        } else {
            child->state |= HVPI_HIDDEN;
        }
    }
}

} // namespace

const tHVKEYBINDING* HvKeyMapUIContext::BindingOf(const HvKeyMapRow& row) const {
    if (row.binding < 0 || !working || !HvList_IsListFast(working) || row.binding >= working->nItems) return nullptr;
    return reinterpret_cast<const tHVKEYBINDING*>(working->pItems) + row.binding;
}

// ---- The tree control ----

LRESULT CHvCustomizeKeysProps::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == HVSCROLL_MSG_SETSCROLLINFO && wParam == SB_VERT) {
        auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
        if (info && (info->fMask & SIF_POS)) {
            // Vertical positions snap to the top of a context item.
            const int pos = info->nPos;
            const bool down = m_nLastVertPos >= 0 && pos > m_nLastVertPos;
            for (HVPROPITEM* item = GetFirstItem(); item; item = item->next) {
                if (!item->IsShown() || item->height <= 0) continue;
                auto* context = static_cast<HvKeyMapUIContext*>(item->data);
                if (context && context->noVisibleRows) continue;
                const int bottom = item->top + item->height;
                bool take = false;
                if (down)
                    take = item->top >= pos;
                else
                    take = bottom > pos;
                if (take) {
                    // The bottom of the context above may lie past the new position.
                    if (!down) {
                        HVPROPITEM* last = item;
                        for (HVPROPITEM* c = item->firstChild; c; c = c->next)
                            if (c->IsShown()) last = c;
                        if (last->top + last->height <= pos) continue;
                    }
                    info->nPos = item->top;
                    break;
                }
            }
            m_nLastVertPos = info->nPos;
        }
    } else if (message == HVSCROLL_MSG_SCROLLED && wParam == SB_VERT) {
        InvalidateRect(hwnd, nullptr, FALSE);
    } else if (message == HVKEYMAPUI_MSG_SELECT) {
        OnSelectItem(wParam, lParam);
        return 0;
    }
    return CHvPropertyCtl::WindowProc(hwnd, message, wParam, lParam);
}

HRESULT CHvCustomizeKeysProps::GetContentSize(SIZE* size) {
    HRESULT hr = CHvPropertyCtl::GetContentSize(size);
    if (FAILED(hr) || !m_hWnd) return hr;
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The last context can be scrolled to the top of the tree.
    std::vector<HVPROPITEM*> items;
    for (HVPROPITEM* item = GetFirstItem(); item; item = item->next) items.push_back(item);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        HVPROPITEM* item = *it;
        if (!item->IsShown() || item->height <= 0) continue;
        if (item->top < size->cy - client.bottom) {
            int bottom = item->top + item->height;
            for (HVPROPITEM* c = item->firstChild; c; c = c->next)
                if (c->IsShown()) bottom = c->top + c->height;
            size->cy = bottom + client.bottom;
            break;
        }
    }
    return S_OK;
}

void CHvCustomizeKeysProps::OnSelectItem(WPARAM wParam, LPARAM lParam) {
    auto* item = reinterpret_cast<HVPROPITEM*>(lParam);
    const bool wasCurrent = item && item == GetCurrent();
    CHvPropertyCtl::OnSelectItem(wParam, lParam);
    // A selection that changed nothing is told too: the pane still refreshes from it.
    if (wasCurrent) SendMessageW(GetOwner(), HVKEYMAPUI_MSG_SELECT, wParam, lParam);
}

LRESULT CHvCustomizeKeysProps::NotifyParent(int code, HVPROPITEM* item, int kind) {
    const LRESULT result = CHvPropertyCtl::NotifyParent(code, item, kind);
    if (code == HVPCN_SELCHANGED && m_hWnd)
        SendMessageW(GetOwner(), HVKEYMAPUI_MSG_SELECT, 0, reinterpret_cast<LPARAM>(item));
    return result;
}

int CHvCmdNameStyleHandler::DrawText(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format) {
    if (!text || !m_pItem || !m_pCtl || (format & DT_CALCRECT) || m_pItem->top < m_pItem->height ||
        HvPropertyCtl_IsGroup(m_pItem))
        return CHvPropertyCtlStyleHandler::DrawText(dc, text, length, rect, format);
    // The nearest earlier visible row of the same level.
    const HVPROPITEM* above = nullptr;
    for (const HVPROPITEM* p = m_pItem->parent ? m_pItem->parent->firstChild : nullptr; p && p != m_pItem; p = p->next)
        if (p->IsShown() && p->level == m_pItem->level) above = p;
    if (!above) return CHvPropertyCtlStyleHandler::DrawText(dc, text, length, rect, format);
    const wchar_t* previous = above->label;
    int common = 0, cut = 0;
    while (text[common] && previous[common] && text[common] == previous[common]) {
        if (text[common] == L'.' || text[common] == L':') cut = common + 1;
        ++common;
    }
    if (cut == 0) return CHvPropertyCtlStyleHandler::DrawText(dc, text, length, rect, format);
    SIZE prefix = {};
    GetTextExtentPoint32W(dc, text, cut, &prefix);
    RECT rest = *rect;
    rest.left += prefix.cx;
    return CHvPropertyCtlStyleHandler::DrawText(dc, text + cut, -1, &rest, format);
}

// ---- The pane's side ----

HRESULT KeyMapUI_BuildRows(HvKeyMapUIContext* context) {
    if (!context) return E_POINTER;
    context->rows.clear();
    context->rowTable.clear();
    const tHVLIST* names = context->names;
    const tHVLIST* list = context->working;
    const int bindings = list && HvList_IsListFast(list) ? list->nItems : 0;
    const auto* items = bindings ? reinterpret_cast<const tHVKEYBINDING*>(list->pItems) : nullptr;
    try {
        for (int c = 0; names && HvList_IsListFast(names) && c < names->nItems; ++c) {
            const tHVKEYCOMMAND* command = KeyMap_CommandAt(names, c);
            bool any = false;
            for (int b = 0; b < bindings; ++b)
                if (items[b].wCommand == command->wId) {
                    context->rows.push_back({command, b});
                    any = true;
                }
            if (!any) context->rows.push_back({command, -1});
        }
        context->rows.push_back({nullptr, -1}); // the ending row
        int64_t id = 1;
        for (const HvKeyMapRow& row : context->rows) {
            HVPROPITEMDESC d = {};
            d.id = row.command ? id++ : -1;
            d.pfnStyle = NewNameStyle;
            d.label = row.command ? KeyMap_CommandDisplayText(row.command) : L"";
            d.pfnControl = NewValueHandler;
            d.pfnUpdate = UpdateRow;
            context->rowTable.push_back(d);
        }
        context->rowTable.push_back(HVPROPITEMDESC{});
    } catch (...) {
        context->rows.clear();
        context->rowTable.clear();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT KeyMapUI_BuildContexts(CHvKeyMapUI* pane) {
    CHvPropertyCtl* tree = pane->GetTree();
    if (!tree) return E_UNEXPECTED;
    CHvApp* app = HvGetApp();
    HHVLANG lang = app && app->GetLanguage() ? app->GetLanguage() : HvLang_GetCurrent();
    auto& contexts = pane->Contexts();
    for (int i = 0; i < pane->DescriptorCount(); ++i) {
        const tHVKEYMAPUICONTEXT* d = pane->Descriptor(i);
        auto* context = new (std::nothrow) HvKeyMapUIContext{};
        if (!context) return E_OUTOFMEMORY;
        contexts.push_back(context);
        context->dwFlags = d->dwFlags;
        context->name = d->pszName ? d->pszName : L"";
        const wchar_t* display = nullptr;
        if (d->pszDisplay && IS_INTRESOURCE(d->pszDisplay))
            display = HvGetString(lang, static_cast<UINT>(reinterpret_cast<UINT_PTR>(d->pszDisplay)));
        else
            display = d->pszDisplay;
        context->display = display && display[0] ? display : context->name;
        tHVKEYMAPCONTEXT* row = KeyMap_FindContext(context->name.c_str());
        context->liveSlot = row ? row->ppList : nullptr;
        context->mapSlot = nullptr;
        context->working = context->liveSlot ? *context->liveSlot : nullptr;
        context->names = KeyMap_GetContextCommandNames(context->name.c_str());
        HRESULT hr = KeyMapUI_BuildRows(context);
        if (FAILED(hr)) return hr;
    }
    std::vector<HVPROPITEMDESC>& table = pane->ContextTable();
    table.clear();
    int64_t id = 1;
    for (HvKeyMapUIContext* context : contexts) {
        HVPROPITEMDESC d = {};
        d.id = id++;
        d.label = context->display.c_str();
        d.children = context->rowTable.data();
        table.push_back(d);
    }
    table.push_back(HVPROPITEMDESC{});
    HRESULT hr = tree->SetItems(table.data(), HVPC_SETITEMS_EXPANDALL);
    if (FAILED(hr)) return hr;
    size_t i = 0;
    for (HVPROPITEM* item = tree->GetFirstItem(); item && i < contexts.size(); item = item->next, ++i) {
        contexts[i]->item = item;
        AttachRows(contexts[i]);
        ApplyFilter(pane, contexts[i]);
    }
    tree->RefreshItems();
    return S_OK;
}

void KeyMapUI_ApplyFilterAll(CHvKeyMapUI* pane) {
    for (HvKeyMapUIContext* context : pane->Contexts()) ApplyFilter(pane, context);
    if (pane->GetTree()) pane->GetTree()->RefreshItems();
}

void KeyMapUI_RebuildContext(CHvKeyMapUI* pane, HvKeyMapUIContext* context) {
    CHvPropertyCtl* tree = pane->GetTree();
    if (!tree || !context || !context->item) return;
    if (KeyMapUI_ContextOf(pane, pane->GetCurrentItem()) == context) pane->SetCurrentItem(nullptr);
    if (FAILED(KeyMapUI_BuildRows(context))) return;
    tree->SetChildren(context->item, context->rowTable.data());
    AttachRows(context);
    ApplyFilter(pane, context);
    tree->RefreshItems();
}

void KeyMapUI_BindToMap(HvKeyMapUIContext* context, tHVLIST** mapSlot, bool keep) {
    if (!context) return;
    if (mapSlot && mapSlot == context->mapSlot) {
        if (!keep && context->HasChanges()) KeyMap_DestroyList(context->working, 0);
        if (!keep) context->working = context->BoundList();
        return;
    }
    const bool changed = context->HasChanges();
    tHVLIST* live = context->liveSlot ? *context->liveSlot : nullptr;
    if (!keep) {
        if (changed) KeyMap_DestroyList(context->working, 0);
        context->mapSlot = mapSlot;
        context->working = context->BoundList();
        return;
    }
    if (changed) {
        // The edited copy stays the working list; it will belong to the new map.
        context->mapSlot = mapSlot;
        return;
    }
    tHVLIST* old = context->BoundList();
    if (mapSlot) {
        if (*mapSlot && *mapSlot != live) KeyMap_DestroyList(*mapSlot, 0);
        *mapSlot = nullptr;
        // The new map takes a copy of what the old one showed, or shares the live list.
        if (old && old != live) KeyMap_CopyList(old, mapSlot);
    }
    context->mapSlot = mapSlot;
    context->working = context->BoundList();
}

HvKeyMapUIContext* KeyMapUI_ContextOf(CHvKeyMapUI* pane, HVPROPITEM* item) {
    if (!item) return nullptr;
    while (item->parent) item = item->parent;
    for (HvKeyMapUIContext* context : pane->Contexts())
        if (context->item == item) return context;
    return nullptr;
}

const HvKeyMapRow* KeyMapUI_RowOf(HVPROPITEM* item) {
    return item && item->parent ? static_cast<const HvKeyMapRow*>(item->data) : nullptr;
}

HvKeyMapUIContext* KeyMapUI_GetContextOfCurrent(CHvKeyMapUI* pane) {
    if (!pane->GetCurrentItem() && pane->GetTree()) pane->SetCurrentItem(pane->GetTree()->GetFirstItem());
    return KeyMapUI_ContextOf(pane, pane->GetCurrentItem());
}

int KeyMapUI_SelectItem(CHvKeyMapUI* pane, HVPROPITEM* item) {
    CHvPropertyCtl* tree = pane->GetTree();
    if (!item || !tree) return 0;
    for (HVPROPITEM* p = item->parent; p; p = p->parent) p->state |= HVPI_EXPANDED;
    tree->Layout();
    SendMessageW(tree->m_hWnd, HVKEYMAPUI_MSG_SELECT, 0, reinterpret_cast<LPARAM>(item));
    tree->EnsureVisible(item);
    return 1;
}

int KeyMapUI_SelectCommand(CHvKeyMapUI* pane, HvKeyMapUIContext* context, unsigned commandId) {
    if (!context || !context->item) return 0;
    for (HVPROPITEM* child = context->item->firstChild; child; child = child->next) {
        const auto* row = static_cast<const HvKeyMapRow*>(child->data);
        if (row && row->command && row->command->wId == commandId && row->binding < 0)
            return KeyMapUI_SelectItem(pane, child);
    }
    return 0;
}

int KeyMapUI_SelectBinding(CHvKeyMapUI* pane, const tHVKEYBINDING* binding, HvKeyMapUIContext* context) {
    if (!binding) return 0;
    for (HvKeyMapUIContext* c : pane->Contexts()) {
        if (context && c != context) continue;
        if (!c->item) continue;
        for (HVPROPITEM* child = c->item->firstChild; child; child = child->next) {
            const auto* row = static_cast<const HvKeyMapRow*>(child->data);
            const tHVKEYBINDING* b = row ? c->BindingOf(*row) : nullptr;
            if (!b || KeyMap_CompareBindings(b, binding) != 0 || b->wCommand != binding->wCommand) continue;
            if (child->state & HVPI_HIDDEN) {
                pane->SetFilter(L"");
                SetDlgItemTextW(pane->m_hWnd, IDC_HVKEYS_FILTER, L"");
            }
            return KeyMapUI_SelectItem(pane, child);
        }
    }
    return 0;
}
