#include "grid_fixture.h"

#include <gtest/gtest.h>

namespace gridtest {

Model g_model;

namespace {

CHvPCCH_Double* DoubleOf(CHvPropertyCtl* ctl, HVPROPITEM* group, int64_t id) {
    return dynamic_cast<CHvPCCH_Double*>(HvPropertyCtl_FindItemHandler(ctl, group, id, 1));
}

void UpdatePosition(CHvPropertyCtl* ctl, HVPROPITEM* group) {
    ++g_model.updates;
    if (auto* x = DoubleOf(ctl, group, kRowX)) {
        x->SetRange(-1000, 1000, 0, 10, 0.01, 1, 10, 12, L"$1.2f");
        x->SetValue(g_model.x, 1, 0);
    }
    if (auto* y = DoubleOf(ctl, group, kRowY)) {
        y->SetRange(-1000, 1000, 0, 10, 0.01, 1, 10, 12, L"$1.2f");
        y->SetValue(g_model.y, 1, 0);
    }
    if (auto* mode = dynamic_cast<CHvPCCH_List*>(HvPropertyCtl_FindItemHandler(ctl, group, kRowMode, 1)))
        mode->SetSelection(g_model.mode, 1);
}

void ApplyPosition(CHvPropertyCtl*, HVPROPITEM* owner, HVPROPITEM* row, int kind, void*) {
    g_model.changes.push_back({owner->id, row->id, kind});
    if (auto* d = dynamic_cast<CHvPCCH_Double*>(row->control)) {
        if (row->id == kRowX) g_model.x = d->GetValue();
        if (row->id == kRowY) g_model.y = d->GetValue();
    }
    if (auto* list = dynamic_cast<CHvPCCH_List*>(row->control)) g_model.mode = list->GetSelection();
}

void UpdateLook(CHvPropertyCtl* ctl, HVPROPITEM* group) {
    ++g_model.updates;
    if (auto* c = dynamic_cast<CHvPCCH_Color*>(HvPropertyCtl_FindItemHandler(ctl, group, kRowColor, 1)))
        c->SetValue(g_model.color, 1);
    if (auto* n = dynamic_cast<CHvPCCH_Default*>(HvPropertyCtl_FindItemHandler(ctl, group, kRowName, 1)))
        n->SetValueText(g_model.name.c_str());
    if (HVPROPITEM* locked = ctl->FindItem(group, kRowLocked)) {
        locked->state =
            g_model.lockedDisabled ? locked->state | HVPI_DISABLED : locked->state & ~HVPI_DISABLED;
        if (auto* d = dynamic_cast<CHvPCCH_Double*>(locked->control)) d->SetValue(7, 1, 0);
    }
}

void ApplyLook(CHvPropertyCtl*, HVPROPITEM* owner, HVPROPITEM* row, int kind, void*) {
    g_model.changes.push_back({owner->id, row->id, kind});
    if (auto* c = dynamic_cast<CHvPCCH_Color*>(row->control)) g_model.color = c->GetValue();
    if (row->id == kRowName) g_model.name = static_cast<CHvPCCH_Default*>(row->control)->GetText();
}

void UpdateAdvanced(CHvPropertyCtl* ctl, HVPROPITEM* group) {
    ++g_model.updates;
    if (HVPROPITEM* depth = ctl->FindItem(group, kRowDepth)) {
        depth->state = g_model.hideDepth ? depth->state | HVPI_HIDDEN : depth->state & ~HVPI_HIDDEN;
        static_cast<CHvPCCH_Double*>(depth->control)->SetValue(g_model.depth, 1, 0);
    }
}

void ApplyAdvanced(CHvPropertyCtl*, HVPROPITEM* owner, HVPROPITEM* row, int kind, void*) {
    g_model.changes.push_back({owner->id, row->id, kind});
    if (row->id == kRowDepth) g_model.depth = static_cast<CHvPCCH_Double*>(row->control)->GetValue();
}

void UpdateWorkspace(CHvPropertyCtl* ctl, HVPROPITEM* group) {
    ++g_model.updates;
    for (int i = 0; i < kWorkspaceRows; ++i)
        if (auto* d = DoubleOf(ctl, group, kRowFirstWorkspace + i)) {
            d->SetRange(0, 100, 50, 10, 0.1, 1, 10, 8, L"$1.1f");
            d->SetValue(i * 1.5, 1, 0);
        }
}

const HVPROPITEMDESC kAdvanced[] = {
    {kRowDepth, nullptr, nullptr, L"Depth", HvPCCH_NewDouble, nullptr, nullptr, nullptr, nullptr, nullptr},
    {},
};

const HVPROPITEMDESC kPosition[] = {
    {kRowX, nullptr, nullptr, L"X centre", HvPCCH_NewDouble, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kRowY, nullptr, nullptr, L"Y centre", HvPCCH_NewDouble, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kRowMode, nullptr, nullptr, L"Interpolation", HvPCCH_NewList, L"Linear\nSmooth\nHold", nullptr, nullptr,
     nullptr, nullptr},
    {},
};

const HVPROPITEMDESC kLook[] = {
    {kRowColor, nullptr, nullptr, L"Colour", HvPCCH_NewColor, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kRowName, nullptr, nullptr, L"Name", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {kRowLocked, nullptr, nullptr, L"Locked value", HvPCCH_NewDouble, nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {kGroupAdvanced, nullptr, nullptr, L"Advanced", nullptr, nullptr, ApplyAdvanced, UpdateAdvanced,
     kAdvanced, nullptr},
    {},
};

HVPROPITEMDESC g_workspace[kWorkspaceRows + 1];
wchar_t g_workspaceLabels[kWorkspaceRows][32];

HVPROPITEMDESC g_table[4];

} // namespace

const HVPROPITEMDESC* Table() {
    for (int i = 0; i < kWorkspaceRows; ++i) {
        swprintf(g_workspaceLabels[i], 32, L"Guide %d", i + 1);
        g_workspace[i] = {kRowFirstWorkspace + i,
                          nullptr,
                          nullptr,
                          g_workspaceLabels[i],
                          HvPCCH_NewDouble,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};
    }
    g_workspace[kWorkspaceRows] = {};
    g_table[0] = {kGroupPosition, nullptr,       nullptr,        L"Position", nullptr,
                  nullptr,        ApplyPosition, UpdatePosition, kPosition,   nullptr};
    g_table[1] = {kGroupLook, nullptr,   nullptr,    L"Appearance", nullptr,
                  nullptr,    ApplyLook, UpdateLook, kLook,         nullptr};
    g_table[2] = {kGroupWorkspace, nullptr, nullptr,         L"Workspace", nullptr,
                  nullptr,         nullptr, UpdateWorkspace, g_workspace,  nullptr};
    g_table[3] = {};
    return g_table;
}

namespace {

LRESULT CALLBACK TopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHVPROPCTL*>(lParam);
        g_model.notifications.push_back(static_cast<int>(nm->hdr.code));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

GridWindow::GridWindow(int width, int height, uint32_t flags) {
    g_model = Model();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = TopProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"GridTest.Top";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    top_ = CreateWindowExW(0, wc.lpszClassName, L"Grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                           20, 20, width + 40, height + 60, nullptr, nullptr, wc.hInstance, nullptr);
    RECT r = {8, 8, 8 + width, 8 + height};
    EXPECT_EQ(holder_.Create(top_, r, 500, flags, 0.45), S_OK);
    EXPECT_EQ(HvPropertyCtl_SetItems(grid(), Table(), HVPC_SETITEMS_EXPANDALL), S_OK);
    HvPropertyCtl_RefreshItems(grid());
    UpdateWindow(top_);
    SettleFocus();
}

// The X server reports focus changes late, and a late report moves the focus after a test has begun; so the
// window only counts as ready once it has kept the focus for a while.
void GridWindow::SettleFocus() {
    int steady = 0;
    for (int round = 0; round < 150 && steady < 5; ++round) {
        if (GetForegroundWindow() != top_ || GetFocus() != hwnd()) {
            steady = 0;
            SetForegroundWindow(top_);
            SetFocus(hwnd());
        } else {
            ++steady;
        }
        Pump(20);
    }
}

GridWindow::~GridWindow() {
    holder_.Destroy();
    DestroyWindow(top_);
    Pump(10);
}

POINT GridWindow::NamePoint(int64_t id) const {
    RECT row = {};
    grid()->GetRowRect(Item(id), &row);
    return {(grid()->GetDivider() + grid()->m_nGutter) / 2 + 10, (row.top + row.bottom) / 2};
}

POINT GridWindow::ValuePoint(int64_t id) const {
    RECT cell = {};
    grid()->GetValueRect(Item(id), &cell);
    return {cell.left + 30, (cell.top + cell.bottom) / 2};
}

void GridWindow::Click(POINT pt, bool doubleClick) {
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    SendMessageW(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hwnd(), WM_LBUTTONUP, 0, at);
    if (doubleClick) {
        SendMessageW(hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageW(hwnd(), WM_LBUTTONUP, 0, at);
    }
    Pump();
}

void GridWindow::Key(UINT vk, HWND target) {
    HWND to = target ? target : GetFocus();
    if (!to) to = hwnd();
    SendMessageW(to, WM_KEYDOWN, vk, 1);
    SendMessageW(to, WM_KEYUP, vk, 0xC0000001);
    Pump();
}

void GridWindow::Char(wchar_t ch, HWND target) {
    HWND to = target ? target : GetFocus();
    SendMessageW(to, WM_CHAR, ch, 1);
    Pump();
}

} // namespace gridtest
