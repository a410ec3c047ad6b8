#include "plugins/pluginchooser.h"

#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/videopluginregistry.h"

#include <vector>

namespace pluginchooser {

struct ChooserState {
    const wchar_t* title;
    int kind;
    CVideoPluginDescriptor** chosen;
    int room;
    int count;
};

const wchar_t* DisplayName(const CVideoPluginDescriptor* d) {
    const CQvfxPlugIn* record = d->PlugIn();
    const wchar_t* name = record ? record->GetName() : nullptr;
    return name && *name ? name : L"?";
}

void Fill(HWND dialog, const ChooserState* state) {
    HWND list = GetDlgItem(dialog, IDC_PLUGINCHOOSER_LIST);
    const CVideoPluginRegistry* registry = HvVideoPluginRegistry_Get();
    const int n = HvVideoPluginRegistry_Count(registry);
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        CVideoPluginDescriptor* d = HvVideoPluginRegistry_At(registry, i);
        if (!d || d->IsHiddenClass() || VideoPlugInInfo_GetKind(d) != state->kind) continue;
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayName(d)));
        if (at < 0) continue;
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(d));
        ++shown;
    }
    if (shown) SendMessageW(list, LB_SETSEL, TRUE, 0);
    ShowWindow(GetDlgItem(dialog, IDC_PLUGINCHOOSER_EMPTY), shown ? SW_HIDE : SW_SHOW);
    EnableWindow(GetDlgItem(dialog, IDC_PLUGINCHOOSER_OK), shown != 0);
}

void Collect(HWND dialog, ChooserState* state) {
    HWND list = GetDlgItem(dialog, IDC_PLUGINCHOOSER_LIST);
    const int selected = static_cast<int>(SendMessageW(list, LB_GETSELCOUNT, 0, 0));
    if (selected <= 0) return;
    std::vector<int> indexes(static_cast<size_t>(selected));
    const int got = static_cast<int>(
        SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(indexes.data())));
    for (int i = 0; i < got && state->count < state->room; ++i) {
        const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(indexes[static_cast<size_t>(i)]), 0);
        if (data && data != LB_ERR) state->chosen[state->count++] = reinterpret_cast<CVideoPluginDescriptor*>(data);
    }
}

INT_PTR CALLBACK ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<ChooserState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            state = reinterpret_cast<ChooserState*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            if (state->title && *state->title) SetWindowTextW(dialog, state->title);
            Fill(dialog, state);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_PLUGINCHOOSER_LIST:
                    if (HIWORD(wParam) != LBN_DBLCLK) return FALSE;
                    [[fallthrough]];
                case IDOK:
                case IDC_PLUGINCHOOSER_OK:
                    Collect(dialog, state);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDCANCEL:
                case IDC_PLUGINCHOOSER_CANCEL:
                    state->count = 0;
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

} // namespace pluginchooser

int PlugInChooser_KindOfMode(int mode) {
    switch (mode) {
        case PLUGINCHOOSER_TRANSITIONS: return VIDEOPLUGIN_KIND_TRANSITION;
        case PLUGINCHOOSER_GENERATORS: return VIDEOPLUGIN_KIND_GENERATOR;
        case PLUGINCHOOSER_COMPOSITORS: return VIDEOPLUGIN_KIND_COMPOSITOR;
        default: return VIDEOPLUGIN_KIND_FILTER;
    }
}

int PlugInChooser_PickVideo(HWND owner, const wchar_t* title, int mode, CVideoPluginDescriptor** chosen, int room) {
    if (!chosen || room <= 0) return -1;
    pluginchooser::ChooserState state = {title, PlugInChooser_KindOfMode(mode), chosen, room, 0};
    const INT_PTR ended = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PLUGINCHOOSER), owner,
                                          pluginchooser::ChooserProc, reinterpret_cast<LPARAM>(&state));
    if (ended == -1) return -1;
    return ended == IDOK ? state.count : 0;
}
