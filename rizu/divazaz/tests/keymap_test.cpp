#include "rizu/divazaz/hvkeymap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint16_t S = FHK_SHIFT, C = FHK_CTRL, A = FHK_ALT;

struct ListDeleter {
    void operator()(tHVLIST* l) const { KeyMap_DestroyList(l, 1); }
};
using List = std::unique_ptr<tHVLIST, ListDeleter>;

List FromTable(std::vector<tHVKEYBINDING> rows) {
    rows.push_back({HVKEY_TABLE_END, 0, 0, 0});
    tHVLIST* l = nullptr;
    EXPECT_EQ(KeyMap_CreateFromDefaults(rows.data(), &l), S_OK);
    return List(l);
}

std::vector<tHVKEYBINDING> Contents(const tHVLIST* l) {
    auto* b = reinterpret_cast<const tHVKEYBINDING*>(l->pItems);
    return std::vector<tHVKEYBINDING>(b, b + l->nItems);
}

bool Same(const tHVKEYBINDING& a, const tHVKEYBINDING& b) {
    return a.wKey == b.wKey && a.wSecondKey == b.wSecondKey && a.wModifiers == b.wModifiers &&
           a.wCommand == b.wCommand;
}

void ExpectSorted(const tHVLIST* l) {
    auto rows = Contents(l);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(KeyMap_CompareBindings(&rows[i - 1], &rows[i]), 0) << i;
}

} // namespace

TEST(KeyMapOrder, ComparesKeyThenRequiredModifiersThenSecondKeyWithSingleKeysLast) {
    struct Case {
        tHVKEYBINDING a, b;
        int expected;
    } cases[] = {
        {{'A', 0, 0, 1}, {'B', 0, 0, 1}, -1},
        {{'B', 0, 0, 1}, {'A', 0, C, 1}, 1},
        {{'A', 0, C, 1}, {'A', 0, S, 1}, 1},
        {{'A', 0, C | FHK_USES_SHIFT, 1}, {'A', 0, C, 9}, 0}, // used bits and the command take no part
        {{'A', 'X', C, 1}, {'A', 0, C, 1}, -1},               // a chord sorts before the single key
        {{'A', 'X', C, 1}, {'A', 'Y', C, 1}, -1},
        {{0xFFFE, 0, 0, 1}, {0x0001, 0, 0, 1}, 1}, // keys compare unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyMap_CompareBindings(&c.a, &c.b), c.expected) << c.a.wKey << "/" << c.b.wKey;
        EXPECT_EQ(KeyMap_CompareBindings(&c.b, &c.a), -c.expected);
    }
}

TEST(KeyMapDefaults, TableInAnyOrderBecomesSortedKeepingDuplicatesAndNullGivesEmptyList) {
    List l = FromTable({{'Z', 0, C | FHK_NOPERSIST, 1},
                        {'C', 0, C | FHK_NOPERSIST, 2},
                        {'K', 'B', C, 3},
                        {'K', 'A', C, 4},
                        {'C', 0, C | FHK_NOPERSIST, 5}});
    ASSERT_TRUE(l);
    EXPECT_EQ(l->nItems, 5);
    ExpectSorted(l.get());
    tHVLIST* empty = nullptr;
    ASSERT_EQ(KeyMap_CreateFromDefaults(nullptr, &empty), S_OK);
    EXPECT_EQ(empty->nItems, 0);
    EXPECT_EQ(KeyMap_FindBinding(empty, 'C', 0, C), nullptr);
    KeyMap_DestroyList(empty, 1);
    EXPECT_EQ(KeyMap_FindBinding(nullptr, 'C', 0, C), nullptr);
}

TEST(KeyMapLookup, MatchesModifiersWithIgnoredBits) {
    List l = FromTable({{'A', 0, C | FHK_USES_SHIFT, 10},
                        {'B', 0, S | FHK_USES_SHIFT, 11},
                        {'D', 0, 0, 12},
                        {'D', 0, A, 13},
                        {'E', 0, FHK_USES_SHIFT | FHK_USES_CTRL | FHK_USES_ALT, 14}});
    struct Case {
        uint16_t key, modifiers, command; // command 0: no match
    } cases[] = {
        {'A', C, 10}, {'A', C | S, 10},     {'A', C | A, 0},
        {'A', 0, 0},  {'B', S, 0},          {'B', 0, 0}, // required Shift that is also ignored never matches
        {'D', 0, 12}, {'D', A, 13},         {'D', C, 0},
        {'E', 0, 14}, {'E', C | S | A, 14}, {'F', 0, 0},
    };
    for (const Case& c : cases) {
        const tHVKEYBINDING* b = KeyMap_FindBinding(l.get(), c.key, 0, c.modifiers);
        if (c.command == 0)
            EXPECT_EQ(b, nullptr) << char(c.key) << " mods " << c.modifiers;
        else {
            ASSERT_NE(b, nullptr) << char(c.key) << " mods " << c.modifiers;
            EXPECT_EQ(b->wCommand, c.command);
        }
    }
}

TEST(KeyMapLookup, FirstKeyOfAChordAnswersTheFirstChordAndTheSecondKeyFindsItsBinding) {
    // 'K' with Ctrl is both a single key and the start of chords in this default table: the chord wins.
    List l =
        FromTable({{'K', 0, C, 1}, {'K', 'B', C, 3}, {'K', 'A', C, 2}, {'J', 0, C, 4}, {'L', 'A', C, 5}});
    const tHVKEYBINDING* first = KeyMap_FindBinding(l.get(), 'K', 0, C);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->wSecondKey, 'A') << "the chord run starts the pending state";
    EXPECT_EQ(first->wCommand, 2);
    const tHVKEYBINDING* b = KeyMap_FindBinding(l.get(), 'K', 'B', C);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->wCommand, 3);
    EXPECT_EQ(KeyMap_FindBinding(l.get(), 'K', 'Q', C), nullptr);
    EXPECT_EQ(KeyMap_FindBinding(l.get(), 'L', 'A', 0), nullptr) << "modifiers of the first key count";
    const tHVKEYBINDING* j = KeyMap_FindBinding(l.get(), 'J', 0, C);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->wSecondKey, 0) << "a plain single key fires";
}

TEST(KeyMapLookup, FindsEveryBindingOfALargeListAndStepsBackToTheFirstOfARun) {
    std::vector<tHVKEYBINDING> rows;
    for (uint16_t k = 1; k < 250; ++k) {
        rows.push_back({k, 0, 0, k});
        rows.push_back({k, 0, C, static_cast<uint16_t>(1000 + k)});
        rows.push_back({k, 'Q', S, static_cast<uint16_t>(2000 + k)});
        rows.push_back({k, 'R', S, static_cast<uint16_t>(3000 + k)});
    }
    List l = FromTable(rows);
    for (uint16_t k = 1; k < 250; ++k) {
        const tHVKEYBINDING* b = KeyMap_FindBinding(l.get(), k, 0, 0);
        ASSERT_TRUE(b && b->wCommand == k) << k;
        b = KeyMap_FindBinding(l.get(), k, 0, C);
        ASSERT_TRUE(b && b->wCommand == 1000 + k) << k;
        b = KeyMap_FindBinding(l.get(), k, 0, S);
        ASSERT_TRUE(b && b->wCommand == 2000 + k) << "first chord of the run, " << k;
        b = KeyMap_FindBinding(l.get(), k, 'R', S);
        ASSERT_TRUE(b && b->wCommand == 3000 + k) << k;
    }
}

TEST(KeyMapApply, SingleKeyRemovesItsChordsAndAChordOverwritesTheSingleKey) {
    List base = FromTable({{'K', 'A', C, 1}, {'K', 'B', C, 2}, {'M', 0, 0, 7}});
    tHVLIST* work = base.get();
    tHVKEYBINDING single = {'K', 0, C, 9};
    ASSERT_EQ(KeyMap_ApplyBinding(&single, &work, base.get(), 0), S_OK);
    ASSERT_NE(work, base.get()) << "the base list is copied first";
    EXPECT_EQ(base->nItems, 3) << "and never changed";
    auto rows = Contents(work);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(Same(rows[0], single));
    EXPECT_EQ(rows[1].wKey, 'M');

    tHVKEYBINDING chord = {'K', 'A', C, 11};
    tHVLIST* before = work;
    ASSERT_EQ(KeyMap_ApplyBinding(&chord, &work, base.get(), 0), S_OK);
    EXPECT_EQ(work, before) << "a working copy is changed in place";
    rows = Contents(work);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(Same(rows[0], chord));

    // Removal of a held binding, and an addition that matches nothing.
    ASSERT_EQ(KeyMap_ApplyBinding(&chord, &work, base.get(), 1), S_OK);
    ASSERT_EQ(work->nItems, 1);
    tHVKEYBINDING other = {'A', 0, C | S, 12};
    ASSERT_EQ(KeyMap_ApplyBinding(&other, &work, base.get(), 0), S_OK);
    ASSERT_EQ(work->nItems, 2);
    ExpectSorted(work);
    KeyMap_DestroyList(work, 1);
}

TEST(KeyMapApply, ReplacesByEffectiveModifiersSoAnIgnoredModifierVariantOverwrites) {
    List base = FromTable({{'A', 0, C, 1}});
    tHVLIST* work = base.get();
    tHVKEYBINDING b = {'A', 0, C | FHK_USES_SHIFT, 2};
    ASSERT_EQ(KeyMap_ApplyBinding(&b, &work, base.get(), 0), S_OK);
    ASSERT_EQ(work->nItems, 1);
    EXPECT_TRUE(Same(Contents(work)[0], b));
    KeyMap_DestroyList(work, 1);
}

TEST(KeyMapMerge, OverridesReplaceAddAndDeleteAndCommandZeroThatMatchesNothingIsIgnored) {
    List l = FromTable({{'C', 0, C, 1}, {'V', 0, C, 2}, {'K', 'A', C, 3}, {'K', 'B', C, 4}});
    List overrides = FromTable({});
    std::vector<tHVKEYBINDING> o = {
        {'C', 0, C, 10},             // replace
        {'V', 0, C, 0},              // delete
        {'X', 0, A, 0},              // matches nothing: ignored
        {HVKEY_TABLE_END, 0, 0, 77}, // skipped
        {'K', 0, C, 12},             // single key: its chords go
        {'Z', 'Q', A, 13},           // new chord
    };
    ASSERT_EQ(HvList_InsertList(overrides.get(), -1, o.data(), static_cast<int>(o.size())), S_OK);
    ASSERT_EQ(KeyMap_MergeOverrides(l.get(), overrides.get()), S_OK);
    auto rows = Contents(l.get());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(Same(rows[0], {'C', 0, C, 10}));
    EXPECT_TRUE(Same(rows[1], {'K', 0, C, 12}));
    EXPECT_TRUE(Same(rows[2], {'Z', 'Q', A, 13}));
}

TEST(KeyMapCopy, CopyHoldsTheSameRecordsInTheSameOrder) {
    List l = FromTable({{'C', 0, C, 1}, {'K', 'A', C, 3}, {'A', 0, 0, 3}});
    tHVLIST* copy = nullptr;
    ASSERT_EQ(KeyMap_CopyList(l.get(), &copy), S_OK);
    auto a = Contents(l.get()), b = Contents(copy);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(Same(a[i], b[i]));
    KeyMap_DestroyList(copy, 1);
}

TEST(KeyMapDestroy, ALiveListOfAGlobalContextIsKeptUnlessAlways) {
    tHVLIST* live = nullptr;
    ASSERT_EQ(KeyMap_CreateFromDefaults(nullptr, &live), S_OK);
    tHVKEYMAPCONTEXT rows[] = {{&live, L"Global", nullptr, nullptr}};
    KeyMap_SetGlobalContexts(rows, 1);
    KeyMap_DestroyList(live, 0);
    EXPECT_TRUE(HvList_IsListFast(live)) << "kept";
    KeyMap_DestroyList(live, 1);
    KeyMap_SetGlobalContexts(nullptr, 0);
}

TEST(KeyMapAppCommand, MapsCommandsOneToEighteenOntoBrowserToLaunchKeys) {
    List l = FromTable({{VK_VOLUME_UP, 0, 0, 1}, {VK_BROWSER_BACK, 0, C, 2}, {VK_LAUNCH_APP2, 0, S, 3}});
    auto lp = [](unsigned cmd, unsigned keys) { return static_cast<LPARAM>((cmd << 16) | keys); };
    EXPECT_EQ(KeyMap_HasAppCommandBinding(l.get(), 0, lp(APPCOMMAND_VOLUME_UP, 0)), 1);
    EXPECT_EQ(KeyMap_HasAppCommandBinding(l.get(), 0, lp(APPCOMMAND_VOLUME_UP, MK_CONTROL)), 0);
    EXPECT_EQ(KeyMap_HasAppCommandBinding(l.get(), 0, lp(APPCOMMAND_BROWSER_BACKWARD, MK_CONTROL)), 1);
    EXPECT_EQ(KeyMap_HasAppCommandBinding(l.get(), 0, lp(APPCOMMAND_LAUNCH_APP2, MK_SHIFT)), 1);
    EXPECT_EQ(KeyMap_HasAppCommandBinding(l.get(), 0, lp(APPCOMMAND_LAUNCH_APP2 | 0x8000, MK_SHIFT)), 1)
        << "the device bits are not part of the command";
    EXPECT_EQ(KeyMap_HasAppCommandBinding(l.get(), 0, lp(0, 0)), 0);
    EXPECT_EQ(KeyMap_HasAppCommandBinding(l.get(), 0, lp(19, 0)), 0);
    EXPECT_EQ(KeyMap_HasAppCommandBinding(nullptr, 0, lp(APPCOMMAND_VOLUME_UP, 0)), 0);
}

namespace {

// An entry control that wants all keys, as the shortcut-entry control does.
LRESULT CALLBACK WantAllKeys(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    return DefWindowProcW(w, m, wp, lp);
}

} // namespace

TEST(KeyMapHotkeyWindow, MessagesForTheEntryWindowBypassDialogProcessingAndClaimAppCommands) {
    MSG msg = {};
    msg.message = WM_SYSKEYDOWN;
    EXPECT_EQ(KeyMap_IsHotkeyWindowMessage(&msg), 0) << "no window registered";

    WNDCLASSW wc = {};
    wc.lpfnWndProc = WantAllKeys;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KeyMapTest.Entry";
    RegisterClassW(&wc);
    HWND entry = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr,
                                 nullptr, wc.hInstance, nullptr);
    HWND other =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(entry && other);
    EXPECT_EQ(KeyMap_SetHotkeyWindow(entry), 1);

    struct Case {
        HWND hwnd;
        UINT message;
        int expected;
    } cases[] = {
        {entry, WM_SYSKEYDOWN, 1}, {entry, WM_SYSKEYUP, 1}, {entry, WM_SYSCHAR, 1}, {entry, WM_KEYDOWN, 1},
        {entry, WM_KEYUP, 1},      {entry, WM_CHAR, 0},     {other, WM_KEYDOWN, 0},
    };
    for (const Case& c : cases) {
        msg.hwnd = c.hwnd;
        msg.message = c.message;
        EXPECT_EQ(KeyMap_IsHotkeyWindowMessage(&msg), c.expected) << c.message;
    }

    SetForegroundWindow(entry);
    SetFocus(entry);
    if (GetFocus() == entry) {
        EXPECT_EQ(KeyMap_HasAppCommandBinding(nullptr, 0, 0), 1);
    }

    KeyMap_SetHotkeyWindow(nullptr);
    msg.hwnd = entry;
    msg.message = WM_SYSKEYDOWN;
    EXPECT_EQ(KeyMap_IsHotkeyWindowMessage(&msg), 0);
    DestroyWindow(entry);
    DestroyWindow(other);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}
