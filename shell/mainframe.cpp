#include "shell/mainframe.h"
#include "shell/audiostart.h"

#include "shell/appcommands.h"
#include "shell/services/appflags.h"
#include "shell/appstate.h"
#include "shell/services/appframe.h"
#include "shell/services/appupdate.h"
#include "shell/cmdline.h"
#include "project/currentproject.h"
#include "shell/docklayout.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/frameres.h"
#include "shell/frame_internal.h"
#include "shell/keymaps.h"
#include "shell/keynames.h"
#include "shell/keyroute.h"
#include "shell/maintimeline.h"
#include "shell/maintoolbar.h"
#include "shell/openservices.h"
#include "shell/progressdisplay.h"
#include "shell/quillet.h"
#include "shell/services/shelltext.h"
#include "shell/splash.h"
#include "shell/statusbar.h"
#include "shell/undocommands.h"
#include "shell/windowlayout.h"
#include "shell/services/task.h"

#include "dialogs/prefs/prefs.h"
#include "dialogs/project/projecttitle.h"
#include "rizu/divazaz/hvcmdline.h"
#include "rizu/divazaz/hvcmdset.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvframewnd.h"
#include "rizu/divazaz/hvkeymap.h"

#include "hvcore/hvlog.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvmetric.h"
#include "hvcore/hvplacement.h"
#include "hvcore/hvprintf.h"

#include <cwchar>
#include <new>

namespace {

constexpr int kSplitter = 4;
constexpr int kMinArea = 60;
constexpr UINT kPlacementMetric = 100;

HvFrame* g_frame = nullptr;
// Whether the frame being created (and living) takes messages only: a run without windows.
bool g_messageOnly = false;
bool g_startupComplete = false;
// How the frame opens: the show command of its stored placement (maximised when it was closed maximised).
int g_openShow = SW_SHOWNORMAL;

// The frame's menus are drawn by the menu manager with the command set's images and states; the key texts
// beside the items are the keys bound in the key maps.
// Before a menu of the menu bar opens: the timeline's and the edit history's item states, and the key names
// of every item from the key maps in use, so that customised shortcuts show where they act.
void InitMainMenuPopup(HMENU menu) {
    MainTimeline_InitMenu(menu);
    HvUndo_UpdateMenu(menu);
    WindowLayout_UpdateUserMenu(menu);
    WindowLayout_UpdateStandardMenu(menu);
    CheckMenuItem(menu, ID_MAINTOOLBAR_TOGGLE,
                  MF_BYCOMMAND | (HvFrame_FindDockWindow(HVDOCK_ID_MAINTOOLBAR) ? MF_CHECKED : MF_UNCHECKED));
    const tHVLIST* maps[3];
    const int mapCount = HvApp_GetMainMenuKeyMaps(maps);
    HvMenu_AddKeyNames(menu, maps, mapCount, 0);
}

class CFrameMenuManager : public CHvMenuManagerEx {
public:
    BOOL MenuMan_GetAcceleratorInfo(UINT command, tHVHOTKEY* stroke) override {
        return HvApp_FindCommandKey(command, stroke) ? TRUE : FALSE;
    }
    // The timeline's Edit items are not in the command set: the timeline enables them itself.
    HMENU MenuMan_InitMenuState(HWND window, HMENU menu) override {
        InitMainMenuPopup(menu);
        return CHvMenuManagerEx::MenuMan_InitMenuState(window, menu);
    }
};
CFrameMenuManager* g_menus = nullptr;

void AttachMenus(HWND window) {
    CHvApp* app = HvGetApp();
    if (g_messageOnly || (HvApp_GetFlags() & HVAPPF_NOWINDOWS)) return;
    if (!app) {
        // A frame made without the application (a test's) has the module's menu, drawn by the system.
        SetMenu(window, LoadMenuW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)),
                                  MAKEINTRESOURCEW(IDR_CRALE_MAINMENU)));
        return;
    }
    HMENU menu = HvLoadMenu(app->GetLanguage(), static_cast<UINT>(app->GetResourceId(1)));
    if (!menu) return;
    SetMenu(window, menu);
    g_menus = new (std::nothrow) CFrameMenuManager;
    const HRESULT hr = g_menus ? g_menus->SetupMenuManager(window) : E_OUTOFMEMORY;
    if (FAILED(hr)) HvLog_Write(L"frame: the menus are drawn by the system (0x%08X)", static_cast<unsigned>(hr));
}

void DetachMenus() {
    if (!g_menus) return;
    g_menus->TermMenuManager();
    delete g_menus;
    g_menus = nullptr;
}

// The application's title (text 3: the product name with its version).
const wchar_t* AppTitle() {
    CHvApp* app = HvGetApp();
    return app && app->GetAppText(HVAPP_TEXT_TITLE)[0] ? app->GetAppText(HVAPP_TEXT_TITLE) : L"Crale";
}

// A command line that another start of the program handed over: run like one that arrives by WM_COPYDATA,
// without its program path.
HRESULT RunHandedOver(const wchar_t* text, void*) {
    const CHvString line(text ? text : L"");
    int position = 0, end = 0;
    if (!line.NextToken(position, end)) return HV_S_NOTHINGDONE;
    const HRESULT hr = HvCmdLine_QueueRun(static_cast<const wchar_t*>(line) + end);
    if (HWND frame = HvFrame_GetWindow()) HvWindow_BringToFront(frame);
    return hr;
}

// The frame takes command lines of other starts once it is up and running with windows.
bool AcceptsCommandLines(const HvFrame* f) {
    return f->state == HVFRAME_STATE_READY && g_startupComplete && !(HvApp_GetFlags() & HVAPPF_NOWINDOWS);
}

HvFrame* FromWindow(HWND window) {
    return reinterpret_cast<HvFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The frame's areas: the main view on top, the splitter, the docked windows, the status bar at the bottom.
struct Areas {
    RECT toolbar, main, splitter, dock, status, cover;
};

Areas ComputeAreas(HvFrame* f) {
    RECT client;
    GetClientRect(f->window, &client);
    Areas a;
    const int statusHeight = f->statusBar ? HvStatusBar_GetHeight() : 0;
    a.status = {client.left, client.bottom - statusHeight, client.right, client.bottom};
    const int above = a.status.top - client.top;
    int dockHeight = f->dockSiteHeight > 0 ? f->dockSiteHeight : above / 3;
    if (dockHeight > above - kMinArea - kSplitter) dockHeight = above - kMinArea - kSplitter;
    if (dockHeight < kMinArea) dockHeight = above >= kMinArea ? kMinArea : above;
    a.dock = {client.left, a.status.top - dockHeight, client.right, a.status.top};
    a.splitter = {client.left, a.dock.top - kSplitter, client.right, a.dock.top};
    if (a.splitter.top < client.top) a.splitter.top = client.top;
    const int toolbarHeight = MainToolbar_GetRowHeight();
    const int toolbarBottom = client.top + (toolbarHeight < a.splitter.top - client.top ? toolbarHeight : 0);
    a.toolbar = {client.left, client.top, client.right, toolbarBottom};
    a.main = {client.left, toolbarBottom, client.right, a.splitter.top};
    a.cover = {client.left, client.top, client.right, a.status.top};
    return a;
}

void SaveRecordPlacement(HWND window) {
    CHvApp* app = HvGetApp();
    HHVMETRIC store = app ? app->GetSettings() : nullptr;
    if (store) HvWindowPlacement(store, kPlacementMetric, window);
}

// The caption names the current project after the progress prefix.
void RebuildTitle(HvFrame* f) {
    wchar_t title[600], current[600];
    Project_FormatMainWindowTitle(App_GetCurrentProject(), f->titlePrefix, AppTitle(), title, 600);
    GetWindowTextW(f->window, current, 600);
    if (std::wcscmp(current, title) != 0) SetWindowTextW(f->window, title);
}

// WM_COPYDATA: a command line to run or a project to bring to the front. Nothing from outside is trusted:
// the text is copied with its bounds and needs no terminator.
LRESULT OnCopyData(HvFrame* f, const COPYDATASTRUCT* data) {
    if (!data || !data->lpData || data->cbData < sizeof(wchar_t) || data->cbData % sizeof(wchar_t)) return 0;
    const size_t length = data->cbData / sizeof(wchar_t);
    if (length > HVCMDLINE_MAX_TEXT) return E_INVALIDARG;
    auto* text = static_cast<wchar_t*>(HvMem_AllocZ((length + 1) * sizeof(wchar_t)));
    if (!text) return E_OUTOFMEMORY;
    std::wmemcpy(text, static_cast<const wchar_t*>(data->lpData), length);
    text[length] = 0;
    LRESULT answer = 0;
    switch (data->dwData) {
        case HVFRAME_COPYDATA_COMMANDLINE:
            // The sender waits in SendMessage: the command line runs after this message returns.
            answer = SUCCEEDED(HvCmdLine_QueueRun(text)) ? 1 : 0;
            break;
        case HVFRAME_COPYDATA_PROJECT: {
            HVPROJECT* project = App_GetCurrentProject();
            wchar_t path[MAX_PATH];
            if (project && HvFrame_GetProjectPath(project, path, MAX_PATH) && lstrcmpiW(path, text) == 0) {
                if (IsIconic(f->window)) ShowWindow(f->window, SW_RESTORE);
                SetForegroundWindow(f->window);
                answer = 1;
            }
            break;
        }
        default:
            break;
    }
    HvMem_Free(text);
    return answer;
}

void OnStartupComplete() {
    g_startupComplete = true;
    HvApp_SetStateFlags(HVAPPSTATE_STARTED, HVAPPSTATE_STARTED);
    CHvApp* app = HvGetApp();
    // The milestone goes to the crash reporter's text log and to the process log.
    wchar_t line[512];
    HvPrintF(line, 512, L"Init Complete: $(AppName.Full) %s", app ? app->GetVersionText() : L"");
    Quillet_AddText(line);
    HvLog_Write(L"%s", line);
    Shell_ArmSplash();
    HvCmdLine_RunStartup();
    HvFrame_RunStartupCompleteHandlers();
}

bool OnClose(HvFrame* f) {
    if (HvProgress_CancelRenderDialog()) {
        PostMessageW(f->window, WM_CLOSE, 0, 0);
        return false;
    }
    if (!HvTask_ConfirmShutdown()) return false;
    if (HvFrame_AskCloseQueries()) return false;
    f->state = HVFRAME_STATE_CLOSING;
    HvApp_SetStateFlags(HVAPPSTATE_CLOSING, HVAPPSTATE_CLOSING);
    // A run without windows keeps the user's arrangement as it was.
    if (!(HvApp_GetFlags() & HVAPPF_NOWINDOWS)) {
        SaveRecordPlacement(f->window);
        HvFrame_SaveLayoutToSettings();
    }
    DestroyWindow(f->window);
    return true;
}

void BeginSplitterDrag(HvFrame* f, int y) {
    Areas a = ComputeAreas(f);
    f->splitterDrag = 1;
    f->splitterOffset = y - a.splitter.top;
    SetCapture(f->window);
}

void MoveSplitter(HvFrame* f, int y) {
    RECT client;
    GetClientRect(f->window, &client);
    const int statusTop = client.bottom - (f->statusBar ? HvStatusBar_GetHeight() : 0);
    int top = y - f->splitterOffset;
    int height = statusTop - (top + kSplitter);
    if (height < kMinArea) height = kMinArea;
    if (height > statusTop - client.top - kMinArea - kSplitter)
        height = statusTop - client.top - kMinArea - kSplitter;
    if (height != f->dockSiteHeight) {
        f->dockSiteHeight = height;
        HvFrame_Layout();
    }
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HvFrame* f = FromWindow(window);
    if (message == WM_NCCREATE) {
        f = static_cast<HvFrame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(f));
        f->window = window;
    }
    if (!f) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    if (g_menus && g_menus->MenuMan_HandleMessage(window, message, wParam, lParam, &result)) return result;
    if (HvTask_HandleFrameMessage(window, message, wParam, lParam, &result)) return result;
    if (Shell_HandleAudioFrameMessage(window, message, wParam, lParam, &result)) return result;
    switch (message) {
        case WM_CREATE:
            // A message-only frame shows nothing; without a display it could not have children either.
            if (!g_messageOnly) {
                f->statusBar = HvStatusBar_Create(window, HVSTATUSBAR_ID);
                f->dockSite = HvDockSite_Create(window);
                if (!f->statusBar || !f->dockSite) return -1;
                // Files and regions dragged in from other programs open where they are dropped.
                if (FAILED(HvFrame_RegisterDropTarget(f))) return -1;
            }
            HvTask_AttachFrame(window);
            HvFrame_InstallUpdateMethod();
            // Commands no registered range takes go to the application's command set.
            HvFrame_RegisterCommands(0, 0xFFFF, Shell_RunCommandSetCommand, nullptr);
            AttachMenus(window);
            HvApp_LoadKeyMaps();
            f->state = HVFRAME_STATE_READY;
            HvStatusBar_Update(0);
            return 0;
        case WM_SIZE:
            HvFrame_Layout();
            return 0;
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            Areas a = ComputeAreas(f);
            FillRect(dc, &a.main, GetSysColorBrush(COLOR_APPWORKSPACE));
            FillRect(dc, &a.splitter, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT) {
                POINT pt;
                GetCursorPos(&pt);
                ScreenToClient(window, &pt);
                Areas a = ComputeAreas(f);
                if (PtInRect(&a.splitter, pt)) {
                    SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
                    return TRUE;
                }
            }
            break;
        case WM_LBUTTONDOWN: {
            Areas a = ComputeAreas(f);
            POINT pt = {static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            if (PtInRect(&a.splitter, pt)) BeginSplitterDrag(f, pt.y);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (f->splitterDrag) MoveSplitter(f, static_cast<int16_t>(HIWORD(lParam)));
            return 0;
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (f->splitterDrag) {
                f->splitterDrag = 0;
                if (message == WM_LBUTTONUP) ReleaseCapture();
            }
            return 0;
        case WM_COMMAND:
            if (SUCCEEDED(
                    HvFrame_DispatchCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))))
                return 0;
            break;
        case WM_APPCOMMAND:
            if (int bound =
                    KeyMap_HasAppCommandBinding(HvApp_GetKeyMapList(HVKEYMAP_ROW_GLOBAL), wParam, lParam))
                return bound;
            break;
        case WM_MENUSELECT: {
            const UINT id = LOWORD(wParam);
            const UINT flags = HIWORD(wParam);
            wchar_t text[HVSTATUSBAR_TEXT_ROOM] = L"";
            if (!(flags == 0xFFFF && !lParam) && !(flags & (MF_POPUP | MF_SEPARATOR)))
                Shell_LoadString(id, text, HVSTATUSBAR_TEXT_ROOM);
            // A command's text is its help line, then its short name.
            if (wchar_t* feed = std::wcschr(text, L'\n')) *feed = 0;
            HvStatusBar_SetIdleText(text);
            return 0;
        }
        case WM_FW_ISRUNNING:
            return AcceptsCommandLines(f) ? 1 : 0;
        case WM_FW_COMMANDLINE:
            HvCommandLine_Receive(static_cast<DWORD>(wParam), lParam, AcceptsCommandLines(f), RunHandedOver, nullptr);
            return 1;
        case WM_HVCMD_THREADDONE:
        case WM_HVCMD_THREADPROGRESS:
        case WM_HVCMD_POSTED:
            if (CHvApp* app = HvGetApp())
                if (CHvCommandSet* set = app->GetCommandSet())
                    if (set->OnWindowMessage(window, message, wParam, lParam, &result)) return result;
            return 0;
        case WM_COPYDATA:
            return OnCopyData(f, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case WM_SETFOCUS:
            if (f->mainTrackView && IsWindow(f->mainTrackView))
                SetFocus(f->mainTrackView);
            else if (f->activeDock && f->activeDock->window)
                SetFocus(f->activeDock->window);
            return 0;
        case WM_HVFRAME_STARTUPCOMPLETE:
            OnStartupComplete();
            return 0;
        case WM_HVCMDLINE_RUN:
            HvCmdLine_RunQueued();
            return 0;
        case WM_HVFRAME_SYNCCOVER:
            HvFrame_SyncCover();
            return 0;
        case WM_HVFRAME_FLUSHUPDATES:
            HvApp_FlushFrameUpdates();
            return 0;
        case WM_INITMENUPOPUP:
            InitMainMenuPopup(reinterpret_cast<HMENU>(wParam));
            break;
        case WM_ENTERMENULOOP:
            HvApp_SetStateFlags(HVAPPSTATE_MENU, HVAPPSTATE_MENU);
            break;
        case WM_EXITMENULOOP:
            HvApp_SetStateFlags(HVAPPSTATE_MENU, 0);
            break;
        case WM_CLOSE:
            OnClose(f);
            return 0;
        case WM_ENDSESSION:
            // Windows logs off or shuts down: the preferences are kept as at a normal end.
            if (wParam && !(HvApp_GetFlags() & HVAPPF_NOWINDOWS)) Prefs_Save(&g_AppPrefs);
            return 0;
        case WM_DESTROY:
            f->state = HVFRAME_STATE_DESTROYING;
            HvFrame_EndDrag(f);
            HvFrame_RevokeDropTarget(f);
            FileMenu_Remove(window);
            HvApp_UnloadKeyMaps();
            HvFrame_UnregisterCommands(Shell_RunCommandSetCommand, nullptr);
            HvFrame_ReleaseTaskbar();
            DetachMenus();
            HvApp_SetStateFlags(HVAPPSTATE_FRAMEREADY, 0);
            HvTask_AttachFrame(nullptr);
            HvFrame_RemoveUpdateMethod();
            HvFrame_DestroyCover();
            // Docked windows go with the frame (children and owned windows); each unlinks its record.
            if (f->statusBar) HvStatusBar_Destroy(f->statusBar);
            f->statusBar = nullptr;
            PostQuitMessage(HvProgress_GetResultKind());
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            if (g_frame == f) g_frame = nullptr;
            HvMem_Free(f);
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool FrameExists() {
    return HvFrame_Get() != nullptr;
}

// What the services below the frame ask of it; each operation copes with there being no frame.
const HvAppFrameOps kFrameOps = {
    HvFrame_GetWindow,    FrameExists,        HvFrame_PushPlexiglass,  HvFrame_PopPlexiglass,
    HvFrame_CloseSplash, HvFrame_GetProgressWindow, HvProgress_UpdateDisplay,
};

} // namespace

namespace shell {

HRESULT MainFrame_RegisterClass(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(instance, kFrameClassName, &wc)) return S_OK;
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = kFrameClassName;
    return RegisterClassExW(&wc) ? S_OK : HRESULT_FROM_WIN32(GetLastError());
}

HWND MainFrame_Create(HINSTANCE instance, bool messageOnly) {
    if (g_frame) return nullptr; // one frame per process
    if (FAILED(MainFrame_RegisterClass(instance))) return nullptr;
    HvApp_SetFrameOps(&kFrameOps);
    auto* f = static_cast<HvFrame*>(HvMem_AllocZ(sizeof(HvFrame)));
    if (!f) return nullptr;
    f->state = HVFRAME_STATE_CREATED;
    HvDockLayout_Reset(reinterpret_cast<HVDOCKLAYOUT*>(f->layoutBlock));
    g_frame = f;
    wchar_t title[260];
    lstrcpynW(title, AppTitle(), 260);
    g_messageOnly = messageOnly;
    HWND window = CreateWindowExW(messageOnly ? 0 : WS_EX_APPWINDOW, kFrameClassName, title,
                                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 1024, 720,
                                  messageOnly ? HWND_MESSAGE : nullptr, nullptr, instance, f);
    if (!window) {
        // WM_NCDESTROY freed the record when the window got that far.
        if (g_frame == f) {
            g_frame = nullptr;
            HvMem_Free(f);
        }
        return nullptr;
    }
    // The placement the frame had when it last closed; it opens maximised the first time and after the
    // preferences were reset.
    g_openShow = SW_SHOWNORMAL;
    if (CHvApp* app = HvGetApp()) {
        WINDOWPLACEMENT placement;
        g_openShow = app->LoadFramePlacement(kPlacementMetric, SW_SHOWNORMAL, &placement);
        placement.showCmd = SW_HIDE;
        SetWindowPlacement(window, &placement);
    }
    // The docked-window layout of the last run: the area's height now, each window's place when it opens.
    if (!messageOnly) HvFrame_LoadLayoutFromSettings();
    return window;
}

} // namespace shell

namespace shell {

int MainFrame_GetShowCommand(int requested) {
    switch (requested) {
        case SW_SHOWNORMAL:
        case SW_SHOW:
        case SW_SHOWDEFAULT:
            return g_openShow;
        default:
            return requested;
    }
}

} // namespace shell

HvFrame* HvFrame_Get() {
    return g_frame;
}

HWND HvFrame_GetWindow() {
    return g_frame && g_frame->window && IsWindow(g_frame->window) ? g_frame->window : nullptr;
}

void HvFrame_Layout() {
    HvFrame* f = g_frame;
    if (!f || !f->window) return;
    Areas a = ComputeAreas(f);
    auto place = [](HWND w, const RECT& r) {
        if (w)
            SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(f->statusBar, a.status);
    place(f->dockSite, a.dock);
    if (HvDockWindow* toolbar = HvFrame_FindDockWindow(HVDOCK_ID_MAINTOOLBAR);
        toolbar && GetParent(toolbar->window) == f->window)
        place(toolbar->window, a.toolbar);
    if (f->mainTrackView && IsWindow(f->mainTrackView)) place(f->mainTrackView, a.main);
    if (f->cover && IsWindow(f->cover))
        SetWindowPos(f->cover, HWND_TOP, a.cover.left, a.cover.top, a.cover.right - a.cover.left,
                     a.cover.bottom - a.cover.top, SWP_NOACTIVATE);
    InvalidateRect(f->window, &a.splitter, TRUE);
}

void HvFrame_GetCoverRect(RECT* rect) {
    if (!rect) return;
    *rect = {};
    if (g_frame && g_frame->window) *rect = ComputeAreas(g_frame).cover;
}

void HvFrame_RefreshTitle() {
    if (g_frame && g_frame->window) RebuildTitle(g_frame);
}

void HvFrame_SetTitlePrefix(const wchar_t* prefix) {
    HvFrame* f = g_frame;
    if (!f || !f->window) return;
    lstrcpynW(f->titlePrefix, prefix ? prefix : L"", 40);
    RebuildTitle(f);
}

bool HvFrame_IsCollapsedLayout() {
    return g_frame && g_frame->collapsedLayout;
}

void HvFrame_SetCollapsedLayout(bool collapsed) {
    if (!g_frame || (g_frame->collapsedLayout != 0) == collapsed) return;
    g_frame->collapsedLayout = collapsed ? 1 : 0;
    HvFrame_Layout();
}

void HvFrame_BlockKeyRouting(bool block) {
    if (g_frame) g_frame->blockKeyRouting = block ? 1 : 0;
}

bool HvFrame_IsKeyRoutingBlocked() {
    return g_frame && (g_frame->blockKeyRouting || g_frame->coverCount > 0);
}

void HvFrame_SetMainView(HWND view) {
    if (!g_frame) return;
    g_frame->mainTrackView = view;
    HvFrame_Layout();
}

HvDockWindow* HvFrame_FindDockWindow(int windowId) {
    if (!g_frame) return nullptr;
    for (HvDockWindow* d = g_frame->docks; d; d = d->next)
        if (d->windowId == windowId && d->window) return d;
    return nullptr;
}

HvDockWindow* HvFrame_GetFocusedDockWindow() {
    if (!g_frame) return nullptr;
    HWND focus = GetFocus();
    return focus ? HvDockWindow_FromWindow(focus) : nullptr;
}

HvDockWindow* HvFrame_GetActiveDockWindow() {
    return g_frame ? g_frame->activeDock : nullptr;
}

void HvFrame_SetActiveDockWindow(HvDockWindow* dock) {
    if (!g_frame || g_frame->activeDock == dock) return;
    HvDockWindow* previous = g_frame->activeDock;
    g_frame->activeDock = dock;
    // Both captions change colour.
    for (HvDockWindow* d : {previous, dock})
        if (d && d->window)
            SetWindowPos(d->window, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool HvFrame_IsStartupComplete() {
    return g_startupComplete;
}
