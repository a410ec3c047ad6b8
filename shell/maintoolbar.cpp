#include "shell/maintoolbar.h"

#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/undocommands.h"

#include "project/currentproject.h"
#include "rizu/divazaz/hvtoolbar.h"

#include <commctrl.h>

#include <cwchar>
#include <vector>

namespace maintoolbar {

constexpr int kTitleRoom = 128;
constexpr int kLabelRoom = 64;
// The host sits one pixel down and three in from the docked window's corner.
constexpr int kHostLeft = 3;
constexpr int kHostTop = 1;

struct Button {
    UINT command; // 0: a separator
    BYTE style;
};

// The buttons of commands this program runs, in the order a user expects them along the top.
constexpr Button kButtons[] = {
    {32129, BTNS_BUTTON},   // New
    {32130, BTNS_BUTTON},   // Open
    {32132, BTNS_BUTTON},   // Save
    {0, BTNS_SEP},
    {HVUNDO_CMD_UNDO, BTNS_DROPDOWN},
    {HVUNDO_CMD_REDO, BTNS_DROPDOWN},
};

// Undo and Redo drop down the edit history under their button.
class MainToolbarHost : public CHvToolBar {
public:
    LRESULT OnDropDown(const RECT* screenRect, int command) override {
        if (command != static_cast<int>(HVUNDO_CMD_UNDO) && command != static_cast<int>(HVUNDO_CMD_REDO)) return 1;
        HvUndo_ShowHistoryList(static_cast<UINT>(command), screenRect);
        return 0;
    }
};

MainToolbarHost* g_host = nullptr;

// A button's label: its main menu item's text without the access key mark and the shortcut.
void MenuLabel(UINT command, wchar_t* label, int room) {
    label[0] = 0;
    HMENU menu = GetMenu(HvFrame_GetWindow());
    wchar_t text[kLabelRoom] = L"";
    if (!menu || !GetMenuStringW(menu, command, text, kLabelRoom, MF_BYCOMMAND)) return;
    int out = 0;
    for (const wchar_t* c = text; *c && *c != L'\t' && out < room - 1; ++c) {
        if (*c == L'&' && c[1] != L'&') continue;
        label[out++] = *c;
    }
    label[out] = 0;
    // "Open..." reads as "Open" on a button.
    while (out > 0 && label[out - 1] == L'.') label[--out] = 0;
}

HRESULT CreateHost(HvDockWindow* dock) {
    wchar_t labels[ARRAYSIZE(kButtons)][kLabelRoom];
    std::vector<TBBUTTON> buttons;
    for (size_t i = 0; i < ARRAYSIZE(kButtons); ++i) {
        TBBUTTON b = {};
        b.idCommand = static_cast<int>(kButtons[i].command);
        b.fsStyle = kButtons[i].style;
        if (kButtons[i].command) {
            b.fsStyle |= BTNS_AUTOSIZE;
            b.fsState = TBSTATE_ENABLED;
            b.iBitmap = I_IMAGENONE;
            MenuLabel(kButtons[i].command, labels[i], kLabelRoom);
            b.iString = reinterpret_cast<INT_PTR>(labels[i]);
        }
        buttons.push_back(b);
    }
    auto* host = new (std::nothrow) MainToolbarHost;
    if (!host) return E_OUTOFMEMORY;
    const HRESULT hr = host->Create(dock->window, WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS,
                                    TBSTYLE_EX_DRAWDDARROWS, HVDOCK_ID_MAINTOOLBAR, buttons.data(),
                                    static_cast<int>(buttons.size()), nullptr, nullptr, nullptr);
    if (FAILED(hr)) {
        host->Close();
        delete host;
        return hr;
    }
    host->SetCommandTarget(HvFrame_GetWindow());
    ShowWindow(host->GetHwnd(), SW_SHOWNA);
    g_host = host;
    return S_OK;
}

void DestroyHost() {
    if (!g_host) return;
    MainToolbarHost* host = g_host;
    g_host = nullptr;
    host->Close();
    delete host;
}

// One row of buttons: the toolbar's own height, with the host's margins.
int RowHeight() {
    if (!g_host) return 0;
    SIZE size = {};
    g_host->Measure(&size);
    return size.cy + 2 * kHostTop;
}

LRESULT DockMessage(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            if (FAILED(CreateHost(dock))) return -1;
            MainToolbar_UpdateStates();
            return 0;
        case WM_SIZE:
            if (g_host)
                SetWindowPos(g_host->GetHwnd(), nullptr, kHostLeft, kHostTop, LOWORD(lParam) - kHostLeft,
                             HIWORD(lParam) - kHostTop, SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        case WM_COMMAND:
            // The buttons reach the frame through the host; anything else a child sends goes there too.
            if (LOWORD(wParam) != HVDOCK_ID_MAINTOOLBAR)
                return SendMessageW(HvFrame_GetWindow(), WM_COMMAND, wParam, lParam);
            return 0;
        case WM_DESTROY:
            DestroyHost();
            break;
        default:
            break;
    }
    return HvDockWindow_DefProc(dock, message, wParam, lParam);
}

void DockRelease(HvDockWindow*) {
    DestroyHost();
    HvFrame_Layout();
}

const HvDockWindowOps kDockOps = {DockMessage, nullptr, nullptr, DockRelease, nullptr, nullptr, nullptr};

int OnCommand(void*, UINT id, UINT, HWND) {
    const int done = MainToolbar_Toggle(HvFrame_GetWindow(), static_cast<int>(id - ID_MAINTOOLBAR_TOGGLE));
    if (!done && HvFrame_GetWindow()) return 1;
    MainToolbar_UpdateStates();
    return 1;
}

void OnUpdate(uint64_t, uint64_t, void*) {
    MainToolbar_UpdateStates();
}

} // namespace maintoolbar

int MainToolbar_Toggle(HWND frameWindow, int index) {
    if (!frameWindow || index != 0) return 0;
    if (HvDockWindow* open = HvFrame_FindDockWindow(HVDOCK_ID_MAINTOOLBAR + index)) {
        HvDockWindow_Destroy(open);
        HvFrame_Layout();
        return 1;
    }
    wchar_t title[maintoolbar::kTitleRoom] = L"";
    maintoolbar::MenuLabel(ID_MAINTOOLBAR_TOGGLE, title, maintoolbar::kTitleRoom);
    WINDOWPLACEMENT placement = {sizeof placement};
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = {0, 3, 500, 60};
    HvDockWindow* dock = HvDockWindow_Create(HVDOCK_F_DOCKED, -1, &maintoolbar::kDockOps, title, &placement,
                                             HVDOCK_ID_MAINTOOLBAR, nullptr, 0, nullptr);
    if (!dock) return 0;
    HvFrame_Layout();
    return 1;
}

void MainToolbar_UpdateStates() {
    if (!maintoolbar::g_host || !maintoolbar::g_host->GetControl()) return;
    HvUndo_UpdateToolbar(maintoolbar::g_host->GetControl(), App_GetCurrentProject());
}

HWND MainToolbar_GetControl() {
    return maintoolbar::g_host ? maintoolbar::g_host->GetControl() : nullptr;
}

int MainToolbar_GetRowHeight() {
    return maintoolbar::RowHeight();
}

void Shell_InstallMainToolbar(bool open) {
    HvFrame_RegisterCommands(ID_MAINTOOLBAR_TOGGLE, ID_MAINTOOLBAR_TOGGLE_LAST, maintoolbar::OnCommand, nullptr);
    HvFrame_AddUpdateListener(maintoolbar::OnUpdate, nullptr);
    if (open) MainToolbar_Toggle(HvFrame_GetWindow(), 0);
}

void Shell_UninstallMainToolbar() {
    HvFrame_RemoveUpdateListener(maintoolbar::OnUpdate, nullptr);
    HvFrame_UnregisterCommands(maintoolbar::OnCommand, nullptr);
    if (HvDockWindow* open = HvFrame_FindDockWindow(HVDOCK_ID_MAINTOOLBAR)) HvDockWindow_Destroy(open);
}
