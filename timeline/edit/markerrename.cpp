// Renaming a marker in place: an edit box over the marker bar, right of the marker's flag. Enter or leaving
// the box keeps the text, Escape drops it.
#include "timeline/edit/barcommands.h"

#include "timeline/markerlists.h"
#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "hvcore/hvuifont.h"
#include "project/persist/marker.h"
#include "project/project.h"

#include <algorithm>
#include <cwchar>

namespace {

struct RenameState {
    CHvTrackView* view;
    int pane;
    _hvmarker* marker;
    WNDPROC base;
    bool done;
};

// Replaces the entry by one holding the new name (the name lives inline in the entry); the list keeps its
// order. Returns the new entry, or null when memory is short (the old one stays).
_hvmarker* ReplaceName(tHVLIST* list, int at, _hvmarker* old, const wchar_t* name) {
    _hvmarker* renamed = Marker_New(old->position, old->length, old->flags, old->number, name);
    if (!renamed) return nullptr;
    renamed->data = old->data;
    renamed->extension = old->extension;
    renamed->type = old->type;
    old->data = nullptr;
    old->extension = nullptr;
    *static_cast<_hvmarker**>(HvList_GetItem(list, at)) = renamed;
    Marker_Free(old);
    return renamed;
}

void CommitRename(RenameState* s, HWND edit) {
    wchar_t name[260] = {};
    GetWindowTextW(edit, name, 260);
    CHvTrackView* view = s->view;
    tHVLIST* list = TrackView_GetBarList(view, s->pane);
    const int at = list ? HvList_FindSpecificItemRange(list, &s->marker, 0, -1) : -1;
    if (at < 0 || std::wcscmp(name, s->marker->name) == 0) return;
    HVPROJECT* project = view->project;
    const bool region = s->marker->flags & HVMARKER_FLAG_REGION;
    if (project) {
        Tl_UndoBegin(project, region ? 2 : 1);
        Tl_UndoSaveMarker(project, s->marker, 4);
    }
    _hvmarker* renamed = ReplaceName(list, at, s->marker, name);
    if (project) {
        if (renamed) Tl_UndoMarkModified(project);
        Tl_UndoEnd(project, 0);
        if (renamed) Project_SetDirty(project, HVDIRTY_RULER);
    }
    if (renamed && view->hotMarker == s->marker) view->hotMarker = renamed;
    if (!renamed) Tl_ErrorBox(view->window, E_OUTOFMEMORY);
    TrackView_Invalidate(view, 5);
}

void EndRename(HWND edit, bool keep) {
    auto* s = reinterpret_cast<RenameState*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
    if (!s || s->done) return;
    s->done = true;
    if (keep) CommitRename(s, edit);
    if (s->view->window) SetFocus(s->view->window);
    DestroyWindow(edit);
}

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<RenameState*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
    const WNDPROC base = s->base;
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | CallWindowProcW(base, edit, message, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                EndRename(edit, wParam == VK_RETURN);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == L'\r' || wParam == 27) return 0;
            break;
        case WM_KILLFOCUS:
            PostMessageW(edit, WM_APP, 0, 0);
            break;
        case WM_APP:
            EndRename(edit, true);
            return 0;
        case WM_NCDESTROY: {
            SetWindowLongPtrW(edit, GWLP_USERDATA, 0);
            const LRESULT r = CallWindowProcW(base, edit, message, wParam, lParam);
            delete s;
            return r;
        }
        default:
            break;
    }
    return CallWindowProcW(base, edit, message, wParam, lParam);
}

} // namespace

HWND MarkerBar_BeginRename(CHvTrackView* view, int pane, _hvmarker* marker) {
    if (!view || !view->window || !marker) return nullptr;
    // A command marker's text is edited in its dialog, and only a project's markers are renamed.
    if (marker->data && !view->project) return nullptr;
    TrackView_Detach(view);
    SIZE font = {7, 13};
    HvGetUIFontSize(HVUIFONT_SMALL, &font);
    const RECT& bar = view->paneRecords[pane].rect;
    const int cell = 2 * font.cx + 5;
    const int left = TrackView_TimeToX(view, marker->position) + cell;
    const int right = std::max<int>(left + 40, bar.right - 8);
    HWND edit = CreateWindowExW(0, L"EDIT", marker->name, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, left,
                                bar.top + 1, right - left, font.cy + 3, view->window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!edit) return nullptr;
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(HvGetUIFont(HVUIFONT_SMALL)), 0);
    SendMessageW(edit, EM_LIMITTEXT, 259, 0);
    auto* state = new RenameState{view, pane, marker, nullptr, false};
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    state->base = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return edit;
}
