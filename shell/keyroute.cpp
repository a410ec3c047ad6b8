#include "shell/keyroute.h"

#include "shell/services/appupdate.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/keymaps.h"

#include "rizu/divazaz/hvkeymap.h"

namespace {

struct PendingChord {
    uint64_t prefix;
    const tHVLIST* map;
    HWND windowHandle;
    HvDockWindow* window;
};
PendingChord g_chord;

tHVLIST* g_lists[HVKEYMAP_BUILTIN_ROWS];

const wchar_t* const kRowNames[HVKEYMAP_BUILTIN_ROWS] = {
    L"",           L"Global",        L"TrackView",   L"TrackList",   L"Explorer",
    L"Trimmer",    L"Mixer",         L"EditDetails", L"Transitions", L"Filters",
    L"Generators", L"PlugInManager", L"Scopes",      L"TrackMotion", L"ScriptEditor",
};

uint16_t HeldModifiers() {
    uint16_t m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= FHK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) m |= FHK_CTRL;
    if (GetKeyState(VK_MENU) < 0) m |= FHK_ALT;
    return m;
}

void ClearChord() {
    if (!g_chord.prefix && !g_chord.map && !g_chord.windowHandle) return;
    KeyMap_SetPendingChord(0, nullptr, nullptr, nullptr);
}

bool IsModifierKey(WPARAM key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

// A hit: a chord begins or the command goes out.
int Fire(const tHVKEYBINDING* binding, uint16_t askedSecond, const tHVLIST* map, HvDockWindow* window,
         const MSG* msg, uint16_t key, uint16_t modifiers) {
    if (binding->wSecondKey != askedSecond) {
        KeyMap_SetPendingChord(static_cast<uint64_t>(key) | (static_cast<uint64_t>(modifiers) << 16), map,
                               msg->hwnd, window);
        return 1;
    }
    ClearChord();
    const UINT command = binding->wCommand;
    const WPARAM wParam = MAKEWPARAM(command, modifiers | 1);
    if (window && window->ops && window->ops->command) {
        window->ops->command(window, command, modifiers | 1, msg->lParam);
    } else if (window && window->ops && window->ops->message) {
        window->ops->message(window, WM_COMMAND, wParam, 0);
    } else if (HWND frame = HvFrame_GetWindow()) {
        SendMessageW(frame, WM_COMMAND, wParam, 0);
    }
    return 1;
}

} // namespace

void KeyMap_SetPendingChord(uint64_t prefix, const tHVLIST* map, HWND windowHandle, HvDockWindow* window) {
    g_chord = {prefix, map, windowHandle, window};
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_KEYCHORD);
}

uint64_t KeyMap_GetPendingChord() {
    return g_chord.prefix;
}

int KeyMap_RouteMessage(HvDockWindow* window, const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
    if (IsModifierKey(msg->wParam)) return 0;
    uint16_t key = static_cast<uint16_t>(msg->wParam);
    uint16_t second = 0;
    uint16_t modifiers = HeldModifiers();

    if (g_chord.prefix) {
        if (msg->hwnd == g_chord.windowHandle) {
            const uint16_t prefixKey = static_cast<uint16_t>(g_chord.prefix & 0xFFFF);
            const uint16_t prefixModifiers = static_cast<uint16_t>((g_chord.prefix >> 16) & 0xFFFF);
            const tHVKEYBINDING* hit = KeyMap_FindBinding(g_chord.map, prefixKey, key, prefixModifiers);
            if (hit) return Fire(hit, key, g_chord.map, g_chord.window, msg, prefixKey, prefixModifiers);
            // The chord's map has no such pair: look the pair up elsewhere.
            second = key;
            key = prefixKey;
            modifiers = prefixModifiers;
        } else {
            ClearChord();
        }
    }

    if (window && (window->flags & HVDOCK_F_KEYSTOACTIVE)) window = HvFrame_GetActiveDockWindow();
    if (window) {
        if (window->ops && window->ops->keyHook && window->ops->keyHook(window, msg)) return 1;
        if (const tHVKEYBINDING* hit = KeyMap_FindBinding(window->keyMap, key, second, modifiers)) {
            if ((window->flags & HVDOCK_F_PLAINKEYS) && second == 0 && hit->wSecondKey == 0) return 0;
            return Fire(hit, second, window->keyMap, window, msg, key, modifiers);
        }
    }
    const tHVLIST* global = g_lists[HVKEYMAP_ROW_GLOBAL];
    if (const tHVKEYBINDING* hit = KeyMap_FindBinding(global, key, second, modifiers))
        return Fire(hit, second, global, nullptr, msg, key, modifiers);

    const bool wasSecond = second != 0;
    if (g_chord.prefix) ClearChord();
    return wasSecond ? 1 : 0;
}

int KeyMap_TranslateKey(const tHVLIST* map, UINT key, LPARAM keyData, uint64_t* pending, UINT* command,
                        int* shift, int* ctrl, int* alt, int* repeat) {
    const uint16_t held = HeldModifiers();
    int s = (held & FHK_SHIFT) ? 1 : 0, c = (held & FHK_CTRL) ? 1 : 0, a = (held & FHK_ALT) ? 1 : 0;
    int r = (keyData & (1 << 30)) ? 1 : 0;
    UINT cmd = key;
    int matched = 0;
    uint64_t prefix = pending ? *pending : 0;
    const tHVKEYBINDING* hit;
    uint16_t asked;
    if (prefix) {
        asked = static_cast<uint16_t>(key);
        hit = KeyMap_FindBinding(map, static_cast<uint16_t>(prefix & 0xFFFF), asked,
                                 static_cast<uint16_t>((prefix >> 16) & 0xFFFF));
    } else {
        asked = 0;
        hit = KeyMap_FindBinding(map, static_cast<uint16_t>(key), 0, held);
    }
    if (!hit) {
        if (!IsModifierKey(key)) prefix = 0;
    } else if (hit->wSecondKey == asked) {
        matched = 1;
        cmd = hit->wCommand;
        prefix = 0;
        if (!(hit->wModifiers & FHK_USES_SHIFT)) s = 0;
        if (!(hit->wModifiers & FHK_USES_CTRL)) c = 0;
        if (!(hit->wModifiers & FHK_USES_ALT)) a = 0;
        if (!(hit->wModifiers & FHK_USES_REPEAT)) r = 0;
    } else {
        matched = 1;
        cmd = 0;
        prefix = static_cast<uint64_t>(key & 0xFFFF) | (static_cast<uint64_t>(held) << 16);
    }
    if (pending) *pending = prefix;
    if (command) *command = cmd;
    if (shift) *shift = s;
    if (ctrl) *ctrl = c;
    if (alt) *alt = a;
    if (repeat) *repeat = r;
    return matched;
}

tHVLIST* HvApp_GetKeyMapList(int row) {
    return row >= 0 && row < HVKEYMAP_BUILTIN_ROWS ? g_lists[row] : nullptr;
}

tHVLIST** HvApp_GetKeyMapSlot(int row) {
    return row >= 0 && row < HVKEYMAP_BUILTIN_ROWS ? &g_lists[row] : nullptr;
}

tHVLIST* HvApp_SetKeyMapList(int row, tHVLIST* list) {
    if (row < 0 || row >= HVKEYMAP_BUILTIN_ROWS) return list;
    HvApp_EnsureKeyMapContexts();
    tHVLIST* previous = g_lists[row];
    g_lists[row] = list;
    if (g_chord.map == previous) ClearChord();
    return previous;
}

const wchar_t* HvApp_GetKeyMapContextName(int row) {
    return row >= 0 && row < HVKEYMAP_BUILTIN_ROWS ? kRowNames[row] : nullptr;
}
