// The frame's registries: command handlers, update listeners, close queries and start-up-complete handlers,
// and the frame's update method that fans each flush of the update words out.
#include "shell/services/appupdate.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/frame_internal.h"
#include "shell/keyroute.h"
#include "shell/statusbar.h"

#include "project/project.h"

#include "hvcore/hvresult.h"

#include <vector>

namespace {

struct CommandRange {
    UINT first, last;
    PFNHVFRAMECOMMAND handler;
    void* context;
};
struct Listener {
    PFNHVFRAMEUPDATELISTENER listener;
    void* context;
};
struct CloseQuery {
    PFNHVFRAMECLOSEQUERY query;
    void* context;
};
struct StartupHandler {
    PFNHVSTARTUPCOMPLETE handler;
    void* context;
};

std::vector<CommandRange> g_commands;
std::vector<Listener> g_listeners;
std::vector<CloseQuery> g_closeQueries;
std::vector<StartupHandler> g_startupHandlers;
PFNHVTOOLBARUPDATE g_toolbarUpdate = nullptr;
void* g_toolbar = nullptr;
PFNHVFRAMEUPDATE g_previousHook = nullptr;
void* g_previousContext = nullptr;
bool g_hookInstalled = false;
bool g_chordShown = false;

// The pending chord's prefix in the status line ("Ctrl+K, ...").
void ShowChord() {
    const uint64_t prefix = KeyMap_GetPendingChord();
    if (!prefix) {
        if (g_chordShown) HvStatusBar_SetIdleText(L"");
        g_chordShown = false;
        return;
    }
    const UINT key = static_cast<UINT>(prefix & 0xFFFF);
    const UINT modifiers = static_cast<UINT>((prefix >> 16) & 0xFFFF);
    wchar_t name[64] = L"";
    UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    if (!scan || !GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64)) wsprintfW(name, L"#%u", key);
    wchar_t text[128];
    wsprintfW(text, L"%s%s%s%s, ...", (modifiers & 0x4) ? L"Ctrl+" : L"", (modifiers & 0x8) ? L"Alt+" : L"",
              (modifiers & 0x2) ? L"Shift+" : L"", name);
    HvStatusBar_SetIdleText(text);
    g_chordShown = true;
}

void FrameUpdate(uint64_t first, uint64_t second, void*) {
    if ((first & (HVUPD1_DEVICESTATE | HVUPD1_MIXERORDER)) && g_toolbarUpdate) g_toolbarUpdate(g_toolbar);
    if (first & HVUPD1_KEYCHORD) ShowChord();
    const uint64_t recordBits1 = HVUPD1_PROJECTCREATED | HVUPD1_SAMPLERATE | HVUPD1_DEVICESTATE;
    const uint64_t recordBits2 = HVDIRTY_TRACKLIST | HVDIRTY_AUDIORECORD | HVDIRTY_AUDIO;
    if ((first & recordBits1) || (second & recordBits2)) HvStatusBar_Update(0);
    // A listener may remove itself while it is told: the list is copied first.
    std::vector<Listener> listeners = g_listeners;
    for (const Listener& l : listeners) l.listener(first, second, l.context);
    if (HvFrame* frame = HvFrame_Get()) {
        std::vector<HvDockWindow*> docks;
        for (HvDockWindow* d = frame->docks; d; d = d->next) docks.push_back(d);
        for (HvDockWindow* d : docks) {
            // A window closed by an earlier one is no longer in the list.
            bool open = false;
            for (HvDockWindow* e = frame->docks; e && !open; e = e->next) open = e == d;
            if (open && d->window && d->ops && d->ops->message)
                d->ops->message(d, WM_HVDOCK_UPDATE, reinterpret_cast<WPARAM>(&first),
                                reinterpret_cast<LPARAM>(&second));
        }
    }
}

} // namespace

HRESULT HvFrame_RegisterCommands(UINT first, UINT last, PFNHVFRAMECOMMAND handler, void* context) {
    if (!handler || last < first) return E_INVALIDARG;
    try {
        g_commands.push_back({first, last, handler, context});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void HvFrame_UnregisterCommands(PFNHVFRAMECOMMAND handler, void* context) {
    for (size_t i = g_commands.size(); i-- > 0;)
        if (g_commands[i].handler == handler && g_commands[i].context == context)
            g_commands.erase(g_commands.begin() + static_cast<ptrdiff_t>(i));
}

HRESULT HvFrame_DispatchCommand(UINT id, UINT code, HWND control) {
    // Newest registration first, so that a later subsystem can take over a command.
    std::vector<CommandRange> ranges = g_commands;
    for (size_t i = ranges.size(); i-- > 0;) {
        const CommandRange& r = ranges[i];
        if (id >= r.first && id <= r.last && r.handler(r.context, id, code, control)) return S_OK;
    }
    return HV_E_NOTFOUND;
}

HRESULT HvFrame_AddUpdateListener(PFNHVFRAMEUPDATELISTENER listener, void* context) {
    if (!listener) return E_INVALIDARG;
    try {
        g_listeners.push_back({listener, context});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void HvFrame_RemoveUpdateListener(PFNHVFRAMEUPDATELISTENER listener, void* context) {
    for (size_t i = g_listeners.size(); i-- > 0;)
        if (g_listeners[i].listener == listener && g_listeners[i].context == context)
            g_listeners.erase(g_listeners.begin() + static_cast<ptrdiff_t>(i));
}

void HvFrame_SetMainToolbarUpdate(PFNHVTOOLBARUPDATE update, void* toolbar) {
    g_toolbarUpdate = update;
    g_toolbar = toolbar;
}

HRESULT HvFrame_AddCloseQuery(PFNHVFRAMECLOSEQUERY query, void* context) {
    if (!query) return E_INVALIDARG;
    try {
        g_closeQueries.push_back({query, context});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void HvFrame_RemoveCloseQuery(PFNHVFRAMECLOSEQUERY query, void* context) {
    for (size_t i = g_closeQueries.size(); i-- > 0;)
        if (g_closeQueries[i].query == query && g_closeQueries[i].context == context)
            g_closeQueries.erase(g_closeQueries.begin() + static_cast<ptrdiff_t>(i));
}

int HvFrame_AskCloseQueries() {
    std::vector<CloseQuery> queries = g_closeQueries;
    for (const CloseQuery& q : queries)
        if (q.query(q.context)) return 1;
    return 0;
}

HRESULT HvFrame_AddStartupCompleteHandler(PFNHVSTARTUPCOMPLETE handler, void* context) {
    if (!handler) return E_INVALIDARG;
    try {
        g_startupHandlers.push_back({handler, context});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void HvFrame_RemoveStartupCompleteHandler(PFNHVSTARTUPCOMPLETE handler, void* context) {
    for (size_t i = g_startupHandlers.size(); i-- > 0;)
        if (g_startupHandlers[i].handler == handler && g_startupHandlers[i].context == context)
            g_startupHandlers.erase(g_startupHandlers.begin() + static_cast<ptrdiff_t>(i));
}

void HvFrame_RunStartupCompleteHandlers() {
    std::vector<StartupHandler> handlers = g_startupHandlers;
    for (const StartupHandler& h : handlers) h.handler(h.context);
}

void HvFrame_InstallUpdateMethod() {
    if (g_hookInstalled) return;
    HvApp_SetFrameUpdateHook(FrameUpdate, nullptr, &g_previousHook, &g_previousContext);
    g_hookInstalled = true;
}

void HvFrame_RemoveUpdateMethod() {
    if (!g_hookInstalled) return;
    HvApp_SetFrameUpdateHook(g_previousHook, g_previousContext, nullptr, nullptr);
    g_previousHook = nullptr;
    g_previousContext = nullptr;
    g_hookInstalled = false;
}

bool HvFrame_GetProjectPath(HVPROJECT* project, wchar_t* path, int room) {
    if (!path || room <= 0) return false;
    path[0] = 0;
    if (!project) return false;
    if (!project->untitled) lstrcpynW(path, project->title, room);
    return true;
}
