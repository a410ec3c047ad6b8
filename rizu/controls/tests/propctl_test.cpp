// The property grid driven as a user drives it: clicks, keys and typing into real windows under Xvfb.
#include "grid_fixture.h"

#include "rizu/controls/hvcolorpicker.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <cwchar>

using namespace gridtest;

namespace {

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    if (hwnd) GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[128] = {};
    if (hwnd) GetWindowTextW(hwnd, text, 128);
    return text;
}

// The open in-place edit control of a grid.
HWND Editor(const GridWindow& w) {
    return FindWindowExW(w.hwnd(), nullptr, WC_EDITW, nullptr);
}

} // namespace

TEST(PropertyGrid, RowsShowTheModelAfterARefresh) {
    GridWindow w;
    cratest::CaptureOnFailure onFailure(w.hwnd());
    CHvPropertyCtl* grid = w.grid();
    ASSERT_NE(w.hwnd(), nullptr);
    const LONG style = GetWindowLongW(w.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongW(w.hwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
        << "low flag bits are the extended style";
    // 3 groups, 3 + 4 + 14 rows and the nested group's row.
    EXPECT_EQ(grid->GetShownCount(), 3 + 3 + 4 + 1 + kWorkspaceRows);
    EXPECT_EQ(w.Handler<CHvPCCH_Double>(kRowX)->GetText(), std::wstring(L"12.50"));
    EXPECT_EQ(w.Handler<CHvPCCH_Double>(kRowY)->GetText(), std::wstring(L"-3.25"));
    EXPECT_EQ(w.Handler<CHvPCCH_List>(kRowMode)->GetText(), std::wstring(L"Smooth"));
    EXPECT_EQ(w.Handler<CHvPCCH_Color>(kRowColor)->GetText(), std::wstring(L"255, 128, 0"));
    EXPECT_EQ(w.Handler<CHvPCCH_Default>(kRowName)->GetText(), std::wstring(L"Clip 1"));
    EXPECT_TRUE(w.Item(kRowLocked)->state & HVPI_DISABLED);
    // The divider starts at the fraction given at construction.
    RECT client;
    GetClientRect(w.hwnd(), &client);
    EXPECT_EQ(grid->GetDivider(), static_cast<int>(client.right * 0.45));
    // Lookups.
    HVPROPITEM* look = w.Item(kGroupLook);
    EXPECT_EQ(grid->GetIndexOf(look), 1);
    EXPECT_EQ(w.Item(kRowDepth)->parent, w.Item(kGroupAdvanced));
    EXPECT_EQ(HvPropertyCtl_FindItemHandler(grid, look, kRowX, 1), nullptr) << "stays inside the group";
    EXPECT_EQ(HvPropertyCtl_FindItemHandler(grid, nullptr, kRowX, 1), w.Item(kRowX)->control);
    EXPECT_EQ(HvPropertyCtl_FindItemHandler(grid, w.Item(kRowX), kRowMode, 1), w.Item(kRowMode)->control)
        << "after a row: the rows that follow it";
    EXPECT_EQ(HvPropertyCtl_FindItemHandler(grid, w.Item(kRowMode), kRowX, 1), nullptr);
    int data = 0;
    w.Item(kRowName)->data = &data;
    EXPECT_EQ(grid->FindItemByData(&data), w.Item(kRowName));

    // A look at the grid as a user sees it.
    w.grid()->SetCurrent(w.Item(kRowX));
    w.Pump(50);
    cratest::Capture capture = w.Capture();
    cratest::SavePng(capture, cratest::ArtifactFolder() + L"\\property_grid.png");
    // The colour row's swatch shows its colour.
    RECT cell;
    ASSERT_TRUE(grid->GetValueRect(w.Item(kRowColor), &cell));
    EXPECT_EQ(capture.At(cell.left + 10, (cell.top + cell.bottom) / 2), 0xFF8000u);
    // The focused current row is drawn highlighted.
    RECT row;
    ASSERT_TRUE(grid->GetRowRect(w.Item(kRowX), &row));
    const COLORREF sel = grid->GetColors().selBack;
    const uint32_t selRgb = (GetRValue(sel) << 16) | (GetGValue(sel) << 8) | GetBValue(sel);
    const COLORREF inactive = grid->GetColors().selInactiveBack;
    const uint32_t inactiveRgb =
        (GetRValue(inactive) << 16) | (GetGValue(inactive) << 8) | GetBValue(inactive);
    const uint32_t drawn = capture.At(grid->GetDivider() - 4, row.top + 2);
    // Focused unless another program took the foreground meanwhile.
    EXPECT_TRUE(drawn == selRgb || (GetForegroundWindow() != w.top() && drawn == inactiveRgb))
        << std::hex << drawn;
    // Group rows span the whole width in the group colour.
    ASSERT_TRUE(grid->GetRowRect(w.Item(kGroupLook), &row));
    const COLORREF back = grid->GetColors().groupBack;
    EXPECT_EQ(capture.At(row.right - 5, row.top + 3),
              static_cast<uint32_t>((GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back)));
}

TEST(PropertyGrid, KeyboardMovesExpandsAndCollapses) {
    GridWindow w;
    cratest::CaptureOnFailure onFailure(w.hwnd());
    CHvPropertyCtl* grid = w.grid();
    SetFocus(w.hwnd());
    w.Key(VK_HOME, w.hwnd());
    EXPECT_EQ(grid->GetCurrent(), w.Item(kGroupPosition));
    w.Key(VK_DOWN, w.hwnd());
    w.Key(VK_DOWN, w.hwnd());
    EXPECT_EQ(grid->GetCurrent(), w.Item(kRowY));
    w.Key(VK_UP, w.hwnd());
    EXPECT_EQ(grid->GetCurrent(), w.Item(kRowX));
    // Left from a row goes to its group; Left again collapses it.
    const int shown = grid->GetShownCount();
    w.Key(VK_LEFT, w.hwnd());
    EXPECT_EQ(grid->GetCurrent(), w.Item(kGroupPosition));
    w.Key(VK_LEFT, w.hwnd());
    EXPECT_FALSE(w.Item(kGroupPosition)->state & HVPI_EXPANDED);
    EXPECT_EQ(grid->GetShownCount(), shown - 3);
    EXPECT_FALSE(w.Item(kRowX)->IsShown());
    w.Key(VK_DOWN, w.hwnd());
    EXPECT_EQ(grid->GetCurrent(), w.Item(kGroupLook)) << "collapsed rows are skipped";
    w.Key(VK_UP, w.hwnd());
    w.Key(VK_RIGHT, w.hwnd());
    EXPECT_TRUE(w.Item(kGroupPosition)->state & HVPI_EXPANDED);
    w.Key(VK_RIGHT, w.hwnd());
    EXPECT_EQ(grid->GetCurrent(), w.Item(kRowX)) << "Right on an open group enters it";
    // Enter on a group toggles it; the numeric keypad opens and closes.
    w.Key(VK_LEFT, w.hwnd());
    w.Key(VK_RETURN, w.hwnd());
    EXPECT_FALSE(w.Item(kGroupPosition)->state & HVPI_EXPANDED);
    w.Key(VK_ADD, w.hwnd());
    EXPECT_TRUE(w.Item(kGroupPosition)->state & HVPI_EXPANDED);
    // End reaches the last row and scrolls it into view.
    w.Key(VK_END, w.hwnd());
    HVPROPITEM* last = w.Item(kRowFirstWorkspace + kWorkspaceRows - 1);
    EXPECT_EQ(grid->GetCurrent(), last);
    RECT row, client;
    ASSERT_TRUE(grid->GetRowRect(last, &row));
    GetClientRect(w.hwnd(), &client);
    EXPECT_GT(grid->GetVertPos(), 0);
    EXPECT_LE(row.bottom, client.bottom);
    // On a group, typing a label's first letters selects it (on a number row typing starts the editor).
    w.Key(VK_HOME, w.hwnd());
    w.Char(L'c', w.hwnd());
    EXPECT_EQ(grid->GetCurrent(), w.Item(kRowColor));
    // The owner hears of selections and expansions.
    EXPECT_NE(std::count(g_model.notifications.begin(), g_model.notifications.end(), HVPCN_SELCHANGED), 0);
    EXPECT_NE(std::count(g_model.notifications.begin(), g_model.notifications.end(), HVPCN_EXPANDED), 0);
}

TEST(PropertyGrid, ClickingAGlyphOrDoubleClickingAGroupToggles) {
    GridWindow w;
    CHvPropertyCtl* grid = w.grid();
    RECT row;
    ASSERT_TRUE(grid->GetRowRect(w.Item(kGroupLook), &row));
    w.Click({grid->m_nGutter / 2, (row.top + row.bottom) / 2});
    EXPECT_FALSE(w.Item(kGroupLook)->state & HVPI_EXPANDED);
    EXPECT_FALSE(w.Item(kRowColor)->IsShown());
    w.Click(w.NamePoint(kGroupLook), true);
    EXPECT_TRUE(w.Item(kGroupLook)->state & HVPI_EXPANDED);
    // The nested group collapses on its own.
    ASSERT_TRUE(grid->GetRowRect(w.Item(kGroupAdvanced), &row));
    w.Click({grid->m_nGutter + 14 / 2, (row.top + row.bottom) / 2});
    EXPECT_FALSE(w.Item(kGroupAdvanced)->state & HVPI_EXPANDED);
    EXPECT_FALSE(w.Item(kRowDepth)->IsShown());
}

TEST(PropertyGrid, NumbersAreTypedSteppedAndCommittedToTheOwner) {
    GridWindow w;
    cratest::CaptureOnFailure onFailure(w.hwnd());
    CHvPropertyCtl* grid = w.grid();
    w.Click(w.ValuePoint(kRowX));
    ASSERT_TRUE(grid->IsEditorOpen());
    HWND edit = Editor(w);
    ASSERT_EQ(ClassOf(edit), L"Edit");
    EXPECT_TRUE(GetFocus() == edit || GetForegroundWindow() != w.top()) << "the editor takes the focus";
    EXPECT_EQ(TextOf(edit), L"12.50");
    // Type a value and press Enter.
    SetWindowTextW(edit, L"42.5");
    w.Key(VK_RETURN, edit);
    EXPECT_FALSE(grid->IsEditorOpen());
    EXPECT_TRUE(GetFocus() == w.hwnd() || GetForegroundWindow() != w.top())
        << "the grid takes the focus back";
    EXPECT_DOUBLE_EQ(g_model.x, 42.5);
    ASSERT_FALSE(g_model.changes.empty());
    EXPECT_EQ(g_model.changes.back().owner, kGroupPosition) << "the group's apply callback hears of its row";
    EXPECT_EQ(g_model.changes.back().row, kRowX);
    EXPECT_EQ(g_model.changes.back().kind, HVPC_CHANGE_COMMIT);
    EXPECT_EQ(w.Handler<CHvPCCH_Double>(kRowX)->GetText(), std::wstring(L"42.50"));

    // Out of range is clamped; nonsense keeps the value.
    struct Case {
        const wchar_t* typed;
        double expected;
    } cases[] = {{L"5000", 1000.0}, {L"abc", 1000.0}, {L" -7,25 ", -7.25}};
    for (const Case& c : cases) {
        w.Key(VK_RETURN, w.hwnd());
        ASSERT_TRUE(grid->IsEditorOpen()) << c.typed;
        SetWindowTextW(Editor(w), c.typed);
        w.Key(VK_RETURN, Editor(w));
        EXPECT_DOUBLE_EQ(g_model.x, c.expected) << c.typed;
    }

    // Escape drops what was typed.
    w.Key(VK_F2, w.hwnd());
    SetWindowTextW(Editor(w), L"99");
    w.Key(VK_ESCAPE, Editor(w));
    EXPECT_FALSE(grid->IsEditorOpen());
    EXPECT_DOUBLE_EQ(g_model.x, -7.25);

    // Arrow keys in the editor step by the step (Shift: coarse), each committed.
    w.Key(VK_RETURN, w.hwnd());
    edit = Editor(w);
    w.Key(VK_UP, edit);
    EXPECT_DOUBLE_EQ(g_model.x, -6.25);
    w.Key(VK_PRIOR, edit);
    EXPECT_DOUBLE_EQ(g_model.x, 3.75);
    EXPECT_EQ(TextOf(edit), L"3.75");

    // The spinner: a press on its upper half steps up during the gesture, the release commits.
    HWND spin = FindWindowExW(w.hwnd(), nullptr, UPDOWN_CLASSW, nullptr);
    ASSERT_NE(spin, nullptr);
    RECT sr;
    GetClientRect(spin, &sr);
    g_model.changes.clear();
    SendMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(sr.right / 2, 2));
    SendMessageW(spin, WM_LBUTTONUP, 0, MAKELPARAM(sr.right / 2, 2));
    w.Pump();
    EXPECT_DOUBLE_EQ(g_model.x, 4.75);
    ASSERT_FALSE(g_model.changes.empty());
    EXPECT_EQ(g_model.changes.front().kind, HVPC_CHANGE_GESTURE);
    EXPECT_EQ(g_model.changes.back().kind, HVPC_CHANGE_COMMIT);

    // Tab commits and edits the next row.
    SetWindowTextW(edit, L"1");
    w.Key(VK_TAB, edit);
    EXPECT_DOUBLE_EQ(g_model.x, 1.0);
    EXPECT_EQ(grid->GetCurrent(), w.Item(kRowY));
    EXPECT_TRUE(grid->IsEditorOpen());
    EXPECT_EQ(TextOf(Editor(w)), L"-3.25");
    // Typing on a row starts its editor with the typed character.
    w.Key(VK_ESCAPE, Editor(w));
    w.Char(L'8', w.hwnd());
    ASSERT_TRUE(grid->IsEditorOpen());
    // Under a loaded X server a late focus event may blink the editor's focus, which commits and shows
    // the typed value formatted; either way the editor holds what was typed.
    EXPECT_DOUBLE_EQ(wcstod(TextOf(Editor(w)).c_str(), nullptr), 8.0) << TextOf(Editor(w));
    w.Key(VK_RETURN, Editor(w));
    EXPECT_DOUBLE_EQ(g_model.y, 8.0);
}

// The keys of an open number editor, each from a value set from outside (which the open editor shows): the
// arrows step by the step, with Shift or the page keys by the coarse step, never beyond the range; Enter
// commits what was typed, Escape drops it.
TEST(PropertyGrid, TheNumberEditorsKeysStepWithinTheRangeCommitAndCancel) {
    struct Case {
        const char* name;
        double start;
        const wchar_t* typed; // null: nothing typed
        UINT vk;
        bool shift;
        double expected;
        bool stillOpen;
    } cases[] = {
        {"up", 12.5, nullptr, VK_UP, false, 13.5, true},
        {"down", 12.5, nullptr, VK_DOWN, false, 11.5, true},
        {"shift up", 12.5, nullptr, VK_UP, true, 22.5, true},
        {"shift down", 12.5, nullptr, VK_DOWN, true, 2.5, true},
        {"page up", 12.5, nullptr, VK_PRIOR, false, 22.5, true},
        {"page down", 12.5, nullptr, VK_NEXT, false, 2.5, true},
        {"up at the maximum", 1000, nullptr, VK_UP, false, 1000, true},
        {"up just below the maximum", 999.5, nullptr, VK_UP, false, 1000, true},
        {"page up below the maximum", 995, nullptr, VK_PRIOR, false, 1000, true},
        {"down at the minimum", -1000, nullptr, VK_DOWN, false, -1000, true},
        {"page down above the minimum", -995, nullptr, VK_NEXT, false, -1000, true},
        {"up from what was typed", 12.5, L"40", VK_UP, false, 41, true},
        {"enter commits what was typed", 12.5, L"40", VK_RETURN, false, 40, false},
        {"escape drops what was typed", 12.5, L"40", VK_ESCAPE, false, 12.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridWindow w;
        cratest::CaptureOnFailure onFailure(w.hwnd());
        auto* row = w.Handler<CHvPCCH_Double>(kRowX);
        ASSERT_NE(row, nullptr);
        w.Click(w.ValuePoint(kRowX));
        ASSERT_TRUE(w.grid()->IsEditorOpen());
        HWND edit = Editor(w);
        ASSERT_NE(edit, nullptr);
        row->SetValue(c.start, 1, 1);
        wchar_t shown[64];
        swprintf(shown, 64, L"%.2f", c.start);
        EXPECT_EQ(TextOf(edit), shown) << "the open editor shows a value set from outside";
        const double modelBefore = g_model.x;
        if (c.typed) SetWindowTextW(edit, c.typed);
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        const BYTE shiftWas = keys[VK_SHIFT];
        if (c.shift) {
            keys[VK_SHIFT] = 0x80;
            SetKeyboardState(keys);
        }
        w.Key(c.vk, edit);
        if (c.shift) {
            keys[VK_SHIFT] = shiftWas;
            SetKeyboardState(keys);
        }
        EXPECT_DOUBLE_EQ(row->GetValue(), c.expected);
        EXPECT_DOUBLE_EQ(g_model.x, c.expected != c.start ? c.expected : modelBefore)
            << "what the row shows is what the owner heard of";
        EXPECT_EQ(w.grid()->IsEditorOpen(), c.stillOpen);
        if (c.stillOpen) {
            swprintf(shown, 64, L"%.2f", c.expected);
            EXPECT_EQ(TextOf(Editor(w)), shown);
        }
    }
}

TEST(PropertyGrid, DisabledRowsAreNotEditable) {
    GridWindow w;
    w.Click(w.ValuePoint(kRowLocked));
    EXPECT_EQ(w.grid()->GetCurrent(), w.Item(kRowLocked)) << "selectable";
    EXPECT_FALSE(w.grid()->IsEditorOpen());
    w.Key(VK_RETURN, w.hwnd());
    EXPECT_FALSE(w.grid()->IsEditorOpen());
}

TEST(PropertyGrid, ChoicesCycleOnDoubleClickAndPickFromTheList) {
    GridWindow w;
    cratest::CaptureOnFailure onFailure(w.hwnd());
    CHvPropertyCtl* grid = w.grid();
    auto* mode = w.Handler<CHvPCCH_List>(kRowMode);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetChoiceCount(), 3);
    w.Click(w.NamePoint(kRowMode));
    EXPECT_FALSE(grid->IsEditorOpen());
    w.Click(w.ValuePoint(kRowMode), true);
    EXPECT_EQ(g_model.mode, 2);
    EXPECT_EQ(g_model.changes.back().kind, HVPC_CHANGE_ENDEDIT);
    EXPECT_FALSE(grid->IsEditorOpen()) << "a click on the value does not drop the list";
    w.Click(w.NamePoint(kRowMode), true);
    EXPECT_EQ(g_model.mode, 0) << "wraps to the first choice";
    EXPECT_EQ(mode->GetText(), std::wstring(L"Linear"));
    // Space steps without opening the list.
    grid->CloseEditors(false);
    SetFocus(w.hwnd());
    w.Key(VK_SPACE, w.hwnd());
    EXPECT_EQ(g_model.mode, 1);
    // Enter opens the drop-down list in the cell; choosing an entry commits it.
    w.Key(VK_RETURN, w.hwnd());
    ASSERT_TRUE(grid->IsEditorOpen());
    HWND combo = FindWindowExW(w.hwnd(), nullptr, WC_COMBOBOXW, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(combo));
    SendMessageW(w.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_CLOSEUP),
                 reinterpret_cast<LPARAM>(combo));
    w.Pump();
    EXPECT_EQ(g_model.mode, 2);
    EXPECT_FALSE(grid->IsEditorOpen());
    EXPECT_EQ(mode->GetText(), std::wstring(L"Hold"));
}

namespace {

// Picks a colour in the picker as soon as it shows.
void CALLBACK PickLater(HWND, UINT, UINT_PTR id, DWORD) {
    HWND picker = FindWindowW(HVCOLORPICKER_CLASS, nullptr);
    if (!picker || !IsWindowVisible(picker)) return;
    KillTimer(nullptr, id);
    SetDlgItemTextW(picker, HVCP_ID_HEX, L"#336699");
    SetDlgItemTextW(picker, HVCP_ID_ALPHA, L"128");
    SendMessageW(picker, WM_COMMAND, IDOK, 0);
}

void CALLBACK CancelLater(HWND, UINT, UINT_PTR id, DWORD) {
    HWND picker = FindWindowW(HVCOLORPICKER_CLASS, nullptr);
    if (!picker || !IsWindowVisible(picker)) return;
    KillTimer(nullptr, id);
    SetDlgItemTextW(picker, HVCP_ID_HEX, L"#000000");
    SendMessageW(picker, WM_CLOSE, 0, 0);
}

} // namespace

TEST(PropertyGrid, TheColourRowOpensThePickerAndTakesItsColour) {
    GridWindow w;
    cratest::CaptureOnFailure onFailure(w.hwnd());
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, PickLater);
    w.Click(w.ValuePoint(kRowColor));
    KillTimer(nullptr, timer);
    EXPECT_EQ(w.Handler<CHvPCCH_Color>(kRowColor)->GetText(), std::wstring(L"51, 102, 153, 128"));
    const tHVRGBA picked = {{0x99, 0x66, 0x33, 128}};
    EXPECT_NEAR(g_model.color.r, 0x33 / 255.0, 1e-6);
    EXPECT_NEAR(g_model.color.g, 0x66 / 255.0, 1e-6);
    EXPECT_NEAR(g_model.color.b, picked.b / 255.0, 1e-6);
    EXPECT_NEAR(g_model.color.a, 128 / 255.0, 1e-6);
    EXPECT_TRUE(IsWindowEnabled(w.top())) << "the owner is enabled again";
    // Cancelling changes nothing.
    g_model.changes.clear();
    const UINT_PTR cancel = SetTimer(nullptr, 0, 20, CancelLater);
    w.Key(VK_RETURN, w.hwnd());
    KillTimer(nullptr, cancel);
    EXPECT_TRUE(g_model.changes.empty());
    EXPECT_NEAR(g_model.color.a, 128 / 255.0, 1e-6);
}

namespace colourpicker {

// What the open picker showed and what the row said while it was open.
struct Step {
    GridWindow* w = nullptr;
    int action = 0;
    bool ran = false;
    bool editorOpen = false;
    bool focusInPicker = false;
    bool rowHasFocus = false;
    std::wstring hex;
};
Step* g_step = nullptr;

HWND g_found = nullptr;
BOOL CALLBACK FindPicker(HWND hwnd, LPARAM) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (wcscmp(name, HVCOLORPICKER_CLASS) != 0 || !IsWindowVisible(hwnd)) return TRUE;
    g_found = hwnd;
    return FALSE;
}

// The picker of this thread (other test programs may show theirs on the same display).
HWND OwnPicker() {
    g_found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindPicker, 0);
    return g_found;
}

enum Action { kCloseFromTheGrid, kCancelFromTheGrid, kRebuildTheRows };

void CALLBACK ActOnOpenPicker(HWND, UINT, UINT_PTR id, DWORD) {
    HWND picker = OwnPicker();
    if (!picker || !g_step || g_step->ran) return;
    KillTimer(nullptr, id);
    Step& s = *g_step;
    s.ran = true;
    auto* row = s.w->Handler<CHvPCCH_Color>(kRowColor);
    s.editorOpen = row->IsEditorOpen();
    HWND focus = GetFocus();
    s.focusInPicker = focus && (focus == picker || IsChild(picker, focus));
    s.rowHasFocus = row->HasFocus();
    // The model changes while the picker is open: the picker shows the new colour.
    row->SetValue(tHVDIBPIXEL{0.2f, 0.4f, 0.6f, 1.0f}, 1);
    wchar_t hex[16] = {};
    GetDlgItemTextW(picker, HVCP_ID_HEX, hex, 16);
    s.hex = hex;
    switch (s.action) {
        case kCloseFromTheGrid:
            // The owner asks the grid to end its edit, as a window does before it acts on the model.
            PostMessageW(s.w->hwnd(), HVPC_MSG_SELECT, 0, 0);
            break;
        case kCancelFromTheGrid:
            s.w->grid()->CloseEditors(true);
            break;
        case kRebuildTheRows:
            // The row and its handler go while the picker runs.
            HvPropertyCtl_SetItems(s.w->grid(), Table(), HVPC_SETITEMS_EXPANDALL);
            break;
        default:
            break;
    }
}

} // namespace colourpicker

TEST(PropertyGrid, TheColourRowsPickerShowsOutsideChangesReportsItsFocusAndClosesFromTheGrid) {
    struct Case {
        const char* name;
        colourpicker::Action action;
        bool committed;
    } cases[] = {{"closed by the grid keeps the colour it shows", colourpicker::kCloseFromTheGrid, true},
                 {"cancelled by the grid changes nothing", colourpicker::kCancelFromTheGrid, false},
                 {"rows rebuilt under it", colourpicker::kRebuildTheRows, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_model = Model{};
        GridWindow w;
        cratest::CaptureOnFailure onFailure(w.hwnd());
        colourpicker::Step step;
        step.w = &w;
        step.action = c.action;
        colourpicker::g_step = &step;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, colourpicker::ActOnOpenPicker);
        // The picker runs modally inside the click; a picker left open would hold the test, so the timer that
        // acts on it is the only way out.
        w.Click(w.ValuePoint(kRowColor));
        KillTimer(nullptr, timer);
        colourpicker::g_step = nullptr;
        ASSERT_TRUE(step.ran);
        EXPECT_TRUE(step.editorOpen);
        EXPECT_EQ(step.hex, L"#996633");
        if (step.focusInPicker) {
            EXPECT_TRUE(step.rowHasFocus) << "the picker holds the focus";
        }
        EXPECT_EQ(colourpicker::OwnPicker(), nullptr) << "the picker has gone";
        auto* row = w.Handler<CHvPCCH_Color>(kRowColor);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->IsEditorOpen());
        EXPECT_FALSE(row->HasFocus()) << "no editor, no focus";
        if (c.committed) {
            EXPECT_NEAR(g_model.color.r, 0.6, 0.003);
            EXPECT_NEAR(g_model.color.g, 0.4, 0.003);
            EXPECT_NEAR(g_model.color.b, 0.2, 0.003);
            ASSERT_FALSE(g_model.changes.empty());
            EXPECT_EQ(g_model.changes.back().row, kRowColor);
            EXPECT_EQ(g_model.changes.back().kind, HVPC_CHANGE_COMMIT);
        } else {
            EXPECT_TRUE(g_model.changes.empty());
            EXPECT_FLOAT_EQ(g_model.color.r, 1.0f);
        }
        EXPECT_TRUE(IsWindowEnabled(w.top())) << "the owner is enabled again";
    }
}

TEST(PropertyGrid, TextRowsCommitWhenTheEditorLosesTheFocus) {
    GridWindow w;
    w.Click(w.ValuePoint(kRowName));
    ASSERT_TRUE(w.grid()->IsEditorOpen());
    HWND edit = GetFocus();
    SetWindowTextW(edit, L"Title card");
    SetFocus(w.top());
    w.Pump();
    EXPECT_FALSE(w.grid()->IsEditorOpen());
    EXPECT_EQ(g_model.name, L"Title card");
    EXPECT_EQ(g_model.changes.back().kind, HVPC_CHANGE_ENDEDIT);
}

TEST(PropertyGrid, RefreshRunsVisibleUpdatesAndHonoursHiddenRows) {
    GridWindow w;
    CHvPropertyCtl* grid = w.grid();
    const int shown = grid->GetShownCount();
    g_model.updates = 0;
    g_model.x = 3;
    g_model.hideDepth = true;
    HvPropertyCtl_RefreshItems(grid);
    EXPECT_EQ(g_model.updates, 4) << "every group's update callback";
    EXPECT_EQ(w.Handler<CHvPCCH_Double>(kRowX)->GetText(), std::wstring(L"3.00"));
    EXPECT_EQ(grid->GetShownCount(), shown - 1) << "the hidden row is gone";
    // A collapsed group's nested groups are skipped.
    grid->Expand(w.Item(kGroupLook), false);
    g_model.updates = 0;
    HvPropertyCtl_RefreshItems(grid);
    EXPECT_EQ(g_model.updates, 3);
    // Mixed values: several differing values show nothing.
    auto* y = w.Handler<CHvPCCH_Double>(kRowY);
    y->SetValue(-3.25, 0, 0);
    EXPECT_FALSE(y->IsMixed()) << "equal within half the fine step";
    y->SetValue(5, 0, 0);
    EXPECT_TRUE(y->IsMixed());
    EXPECT_EQ(y->GetText(), std::wstring(L""));
    auto* mode = w.Handler<CHvPCCH_List>(kRowMode);
    mode->SetSelection(0, 0);
    EXPECT_TRUE(mode->IsMixed());
    // Selecting through the control message, as the owner does.
    SendMessageW(w.hwnd(), HVPC_MSG_SELECT, 0, reinterpret_cast<LPARAM>(w.Item(kRowY)));
    EXPECT_EQ(grid->GetCurrent(), w.Item(kRowY));
    HVPROPITEM stranger{};
    SendMessageW(w.hwnd(), HVPC_MSG_SELECT, 0, reinterpret_cast<LPARAM>(&stranger));
    EXPECT_EQ(grid->GetCurrent(), w.Item(kRowY)) << "an item of another control is ignored";
}

TEST(PropertyGrid, ScrollsWithTheWheelAndTheBar) {
    GridWindow w(300, 160);
    cratest::CaptureOnFailure onFailure(w.hwnd());
    CHvPropertyCtl* grid = w.grid();
    SCROLLINFO info = {sizeof info, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(w.hwnd(), SB_VERT, &info));
    EXPECT_GT(info.nMax, 160);
    const cratest::Capture before = w.Capture();
    SendMessageW(w.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    w.Pump();
    EXPECT_EQ(grid->GetVertPos(), 16) << "one notch is one line";
    SendMessageW(w.hwnd(), WM_VSCROLL, SB_BOTTOM, 0);
    w.Pump();
    EXPECT_EQ(grid->GetVertPos(), grid->GetVertMaxPos());
    const cratest::Capture after = w.Capture();
    EXPECT_NE(before.pixels, after.pixels) << "the content moved";
    // Scrolled away, the current row comes back into view when chosen.
    grid->SetCurrent(w.Item(kRowX));
    EXPECT_EQ(grid->GetVertPos(), w.Item(kRowX)->top);
    // Resizing taller than the content hides the bar and returns to the top.
    SetWindowPos(w.hwnd(), nullptr, 0, 0, 300, 2000, SWP_NOMOVE | SWP_NOZORDER);
    w.Pump();
    EXPECT_EQ(grid->GetVertPos(), 0);
    EXPECT_FALSE(GetWindowLongW(w.hwnd(), GWL_STYLE) & WS_VSCROLL);
}

TEST(PropertyGrid, TheDividerDragsAndStaysInside) {
    GridWindow w;
    CHvPropertyCtl* grid = w.grid();
    const int x = grid->GetDivider();
    RECT row;
    grid->GetRowRect(w.Item(kRowX), &row);
    const int y = (row.top + row.bottom) / 2;
    SendMessageW(w.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(w.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 40, y));
    SendMessageW(w.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x + 40, y));
    EXPECT_EQ(grid->GetDivider(), x + 40);
    grid->SetDivider(100000);
    RECT client;
    GetClientRect(w.hwnd(), &client);
    EXPECT_LT(grid->GetDivider(), client.right);
    grid->SetDivider(-5);
    EXPECT_GT(grid->GetDivider(), grid->m_nGutter);
}

TEST(PropertyGrid, TheColourSchemeDrawsDark) {
    GridWindow w(300, 300, HVPC_CREATE_COLORSCHEME);
    EXPECT_TRUE(w.grid()->UsesColorScheme());
    const cratest::Capture capture = w.Capture();
    cratest::SavePng(capture, cratest::ArtifactFolder() + L"\\property_grid_dark.png");
    RECT cell;
    ASSERT_TRUE(w.grid()->GetValueRect(w.Item(kRowY), &cell));
    EXPECT_EQ(capture.At(cell.right - 3, cell.top + 2), 0x2D2D30u);
}

TEST(PropertyGrid, SetChildrenReplacesAGroupsRows) {
    GridWindow w;
    CHvPropertyCtl* grid = w.grid();
    grid->SetCurrent(w.Item(kRowY));
    const HVPROPITEMDESC rows[] = {
        {100, nullptr, nullptr, L"Only row", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {},
    };
    ASSERT_EQ(grid->SetChildren(w.Item(kGroupPosition), rows), S_OK);
    EXPECT_EQ(grid->GetCurrent(), nullptr) << "the current row went with its group's rows";
    EXPECT_EQ(w.Item(kRowY), nullptr);
    ASSERT_NE(w.Item(100), nullptr);
    EXPECT_EQ(w.Item(100)->parent, w.Item(kGroupPosition));
    auto* text = w.Handler<CHvPCCH_Default>(100);
    ASSERT_NE(text, nullptr) << "rows without a factory get the text handler";
    text->SetValueText(L"Ctrl+K", HVPCCH_STYLE_DEFAULTMARK);
    EXPECT_EQ(text->m_nDisplayStyle, HVPCCH_STYLE_DEFAULTMARK);
    // Clearing the control empties it.
    ASSERT_EQ(HvPropertyCtl_SetItems(grid, nullptr, 0), S_OK);
    EXPECT_EQ(grid->GetShownCount(), 0);
    EXPECT_EQ(grid->GetFirstItem(), nullptr);
}
