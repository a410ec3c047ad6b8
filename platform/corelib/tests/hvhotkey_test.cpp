#include "hvcore/hvhotkey.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace hvhotkey_test {

std::wstring NameOf(UINT key, UINT second, UINT modifiers, int room = 128) {
    wchar_t buffer[128];
    const int length = Hotkey2_GetKeyName(buffer, room, key, second, modifiers);
    EXPECT_EQ(length, static_cast<int>(std::wstring(buffer).size()));
    return buffer;
}

// A parent that records the control's notifications and may refuse keys.
struct Parent {
    static inline int changes = 0;
    static inline int killFocus = 0;
    static inline UINT refusedKey = 0;
    static inline UINT lastAskedModifiers = 0;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COMMAND && HIWORD(wParam) == HVHOTKEY_CHANGED) ++changes;
        if (message == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (hdr->code == static_cast<UINT>(NM_KILLFOCUS)) ++killFocus;
            if (hdr->code == static_cast<UINT>(NM_KEYDOWN)) {
                auto* nm = reinterpret_cast<tHVHOTKEYNMKEY*>(lParam);
                lastAskedModifiers = nm->modifiers;
                if (nm->key == refusedKey) nm->flags &= ~HVHOTKEY_ACCEPT;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

void HoldKeys(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int k : keys) state[k] = 0x80;
    SetKeyboardState(state);
}

} // namespace hvhotkey_test

namespace hvhotkey_test {

TEST(HotkeyNames, ModifiersKeysAndChords) {
    struct Case {
        UINT key, second, modifiers;
        const wchar_t* expected;
    } cases[] = {
        {'S', 0, HVHOTKEY_CTRL, L"Ctrl+S"},
        {VK_DELETE, 0, 0, L"Delete"},
        {VK_F12, 0, HVHOTKEY_SHIFT | HVHOTKEY_ALT | HVHOTKEY_CTRL, L"Ctrl+Alt+Shift+F12"},
        {'K', 'A', HVHOTKEY_CTRL, L"Ctrl+K, A"},
        {VK_F9, VK_LEFT, 0, L"F9, Left"},
        {0, 'A', HVHOTKEY_CTRL, L"Ctrl+"},
        {0, 0, 0, L""},
        {VK_OEM_1, 0, HVHOTKEY_CTRL, L"Ctrl+VK_186"},
        {7, 0, 0, L"VK_007"},
        {'5', 0, 0x100 | HVHOTKEY_ALT, L"Alt+5"},
        {VK_NUMPAD5, 0, 0, L"Num 5"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameOf(c.key, c.second, c.modifiers), c.expected) << c.key;
}

TEST(HotkeyNames, EveryKeyHasItsOwnName) {
    std::set<std::wstring> names;
    for (UINT key = 1; key < 255; ++key) {
        const std::wstring name = NameOf(key, 0, 0);
        EXPECT_FALSE(name.empty()) << key;
        EXPECT_TRUE(names.insert(name).second) << key << " " << std::string(name.begin(), name.end());
    }
}

TEST(HotkeyNames, TextIsCutToTheRoomAndTerminated) {
    wchar_t buffer[8];
    wmemset(buffer, L'#', 8);
    EXPECT_EQ(Hotkey2_GetKeyName(buffer, 8, VK_PRIOR, 0, HVHOTKEY_CTRL), 7);
    EXPECT_STREQ(buffer, L"Ctrl+Pa");
    EXPECT_EQ(Hotkey2_GetKeyName(buffer, 1, 'A', 0, 0), 0);
    EXPECT_STREQ(buffer, L"");
    EXPECT_EQ(Hotkey2_GetKeyName(nullptr, 8, 'A', 0, 0), 0);
}

TEST(HotkeyControl, TakesStrokesChordsAndAsksTheParent) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    ASSERT_EQ(Hotkey2Class_Initialize(instance), S_OK);
    ASSERT_EQ(Hotkey2Class_Initialize(instance), S_OK) << "a second call succeeds";
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Parent::Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"HotkeyTestParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowW(L"HotkeyTestParent", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr,
                                instance, nullptr);
    ASSERT_TRUE(parent);
    HWND control = CreateWindowW(L"HvHotkey2", L"", WS_CHILD | WS_VISIBLE | HVHOTKEYS_CHORDS, 5, 5, 200, 22,
                                 parent, reinterpret_cast<HMENU>(42), instance, nullptr);
    ASSERT_TRUE(control);
    EXPECT_EQ(SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);

    tHVHOTKEY got = {1, 1, 1};
    EXPECT_EQ(SendMessageW(control, HVHOTKEY_GETKEY, 0, reinterpret_cast<LPARAM>(&got)), 0);
    EXPECT_EQ(got.wKey, 0);

    Parent::changes = 0;
    HoldKeys({VK_CONTROL});
    SendMessageW(control, WM_KEYDOWN, VK_CONTROL, 0); // a modifier alone is no stroke
    EXPECT_EQ(Parent::changes, 0);
    SendMessageW(control, WM_KEYDOWN, 'K', 0);
    HoldKeys({});
    SendMessageW(control, WM_KEYDOWN, 'A', 0); // after Ctrl+K, a plain key finishes the chord
    EXPECT_EQ(Parent::changes, 2);
    EXPECT_EQ(Parent::lastAskedModifiers, static_cast<UINT>(HVHOTKEY_CTRL)) << "the chord keeps the modifiers";
    EXPECT_EQ(SendMessageW(control, HVHOTKEY_GETKEY, 0, reinterpret_cast<LPARAM>(&got)), 1);
    EXPECT_EQ(got.wKey, 'K');
    EXPECT_EQ(got.wSecondKey, 'A');
    EXPECT_EQ(got.wModifiers, HVHOTKEY_CTRL);

    // A plain key after a finished chord starts a new stroke.
    SendMessageW(control, WM_KEYDOWN, VK_F5, 0);
    SendMessageW(control, HVHOTKEY_GETKEY, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wKey, VK_F5);
    EXPECT_EQ(got.wSecondKey, 0);
    EXPECT_EQ(got.wModifiers, 0);

    // The parent refuses a key: the stroke stays.
    Parent::refusedKey = VK_TAB;
    const int before = Parent::changes;
    SendMessageW(control, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(Parent::changes, before);
    SendMessageW(control, HVHOTKEY_GETKEY, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wKey, VK_F5);
    Parent::refusedKey = 0;

    // Setting: a change notifies unless wParam asks for quiet; a zero key clears all.
    const tHVHOTKEY set = {VK_HOME, 0, HVHOTKEY_ALT};
    SendMessageW(control, HVHOTKEY_SETKEY, 1, reinterpret_cast<LPARAM>(&set));
    EXPECT_EQ(Parent::changes, before);
    const tHVHOTKEY clear = {0, 'X', HVHOTKEY_CTRL};
    SendMessageW(control, HVHOTKEY_SETKEY, 0, reinterpret_cast<LPARAM>(&clear));
    EXPECT_EQ(Parent::changes, before + 1);
    EXPECT_EQ(SendMessageW(control, HVHOTKEY_GETKEY, 0, reinterpret_cast<LPARAM>(&got)), 0);
    EXPECT_EQ(got.wModifiers, 0);

    DestroyWindow(parent);
}

} // namespace hvhotkey_test
