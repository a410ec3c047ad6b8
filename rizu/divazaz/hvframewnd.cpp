#include "rizu/divazaz/hvframewnd.h"
#include "rizu/divazaz/hvcmdline.h"
#include "rizu/divazaz/hvcmdset.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvfwprefs.h"

#include "hvcore/hvhelp.h"
#include "hvcore/hvplacement.h"
#include "hvcore/hvwndutil.h"

#include <commctrl.h>
#include <cwchar>

namespace {

constexpr UINT kPlexiglasSuffixLength = 260;
const wchar_t kPlexiglasName[] = L"HvKrn_Plexiglas_Class";
constexpr COLORREF kMaskColor = RGB(255, 0, 255);
constexpr UINT kSystemHelpCursor = 32651;
constexpr DWORD kNotifyForAllSessions = 1;
wchar_t g_classPrefix[260] = L"";

const UINT kSysCommands[7] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0xF160, SC_CLOSE};

CHvApp* App() {
    return HvGetApp();
}

LRESULT CALLBACK PlexiglasProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool RegisterPlexiglas(const wchar_t* name) {
    HINSTANCE instance = App() ? App()->GetInstance() : GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    if (GetClassInfoW(instance, name, &wc)) return true;
    wc.lpfnWndProc = PlexiglasProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_WAIT);
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

typedef BOOL(WINAPI* PFNWTSREGISTER)(HWND, DWORD);
typedef BOOL(WINAPI* PFNWTSUNREGISTER)(HWND);

FARPROC WtsFunction(const char* name) {
    HMODULE module = GetModuleHandleW(L"wtsapi32.dll");
    if (!module) module = LoadLibraryW(L"wtsapi32.dll");
    return module ? GetProcAddress(module, name) : nullptr;
}

// The command line a second instance handed over, run through the frame's handler.
HRESULT RunReceived(const wchar_t* text, void* context) {
    return static_cast<CHvFrameWnd*>(context)->HandleCommandLine(text, HVCLH_F_PROCESS);
}

} // namespace

void HvFrameSettings_Init(tHVFRAMESETTINGS* settings) {
    if (settings) *settings = tHVFRAMESETTINGS{};
}

// ---- Menu manager ----

CHvMenuManagerEx::~CHvMenuManagerEx() {
    TermMenuManager();
}

CHvCommandSet* CHvMenuManagerEx::MenuCommandSet() {
    return App() ? App()->GetCommandSet() : nullptr;
}

int CHvMenuManagerEx::MenuMan_GetImageIndex(UINT command) {
    return CHvFrameWnd::GetCommandImage(MenuCommandSet(), static_cast<int>(command));
}

HMENU CHvMenuManagerEx::MenuMan_InitMenuState(HWND, HMENU menu) {
    if (CHvCommandSet* set = MenuCommandSet()) {
        const HvCommandStateSeed seed = {};
        set->UpdateMenuForSeed(menu, &seed);
    }
    return menu;
}

BOOL CHvMenuManagerEx::MenuMan_GetAcceleratorInfo(UINT command, tHVHOTKEY* hotkey) {
    CHvCommandSet* set = MenuCommandSet();
    uint16_t binding[3];
    if (!set || FAILED(set->GetKeyBinding(static_cast<int>(command), binding)) || binding[0] == 0) return FALSE;
    if (hotkey) *hotkey = {binding[0], binding[1], binding[2]};
    return TRUE;
}

HRESULT CHvMenuManagerEx::SetupMenuManager(HWND window) {
    CHvApp* app = App();
    TermMenuManager();
    m_hImageList = app ? app->GetImageList(3) : nullptr;
    m_fOwnsImageList = FALSE;
    if (!m_hImageList) {
        HINSTANCE module = app ? app->GetInstance() : GetModuleHandleW(nullptr);
        CHvActivationScope scope;
        m_hImageList = ImageList_LoadImageW(module, MAKEINTRESOURCEW(HVFRAME_IMAGES_BITMAP), HVFRAME_IMAGE_SIZE, 4,
                                            kMaskColor, IMAGE_BITMAP, LR_CREATEDIBSECTION);
        m_fOwnsImageList = m_hImageList != nullptr;
    }
    if (!m_hImageList) return HV_E_IMAGELIST;
    HRESULT hr = MenuMan_Init(window);
    if (FAILED(hr)) return hr;
    return RefreshMenuInfo();
}

HRESULT CHvMenuManagerEx::RefreshMenuInfo() {
    CHvApp* app = App();
    if (!m_hImageList) return HV_E_NOTINITIALIZED;
    HIMAGELIST images = app ? app->GetImageList(0) : nullptr;
    if (!images) return HV_S_NOTHINGDONE;
    _hvmenuman_info info = {};
    CHvFRMWRKPrefs* prefs = app->GetFrameworkPrefs();
    info.fNewMenus = prefs && prefs->GetPrefs() ? prefs->GetPrefs()->fNewMenus : 1;
    info.nImages = ImageList_GetImageCount(images);
    ImageList_GetIconSize(images, &info.cxImage, &info.cyImage);
    info.hImages = images;
    info.hHotImages = app->GetImageList(1);
    info.hDisabledImages = app->GetImageList(2);
    info.nFrameImages = ImageList_GetImageCount(m_hImageList);
    ImageList_GetIconSize(m_hImageList, &info.cxFrameImage, &info.cyFrameImage);
    info.hFrameImages = m_hImageList;
    info.hGlyphs = app->GetImageList(4);
    if (!info.hGlyphs) info.hGlyphs = m_hImageList;
    info.hExtra = app->GetImageList(5);
    return MenuMan_SetInfo(&info);
}

void CHvMenuManagerEx::TermMenuManager() {
    MenuMan_DeInit();
    if (m_fOwnsImageList && m_hImageList) ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    m_fOwnsImageList = FALSE;
}

// ---- Frame window ----

CHvFrameWnd::CHvFrameWnd() {
    HvFrameSettings_Init(&m_settings);
}

CHvFrameWnd::~CHvFrameWnd() {
    if (m_hMenu && IsMenu(m_hMenu) && !(m_hWnd && GetMenu(m_hWnd) == m_hMenu)) ::DestroyMenu(m_hMenu);
}

int CHvFrameWnd::GetCommandHelpId(CHvCommandSet* set, int command) {
    HvCommandEntry* entry = nullptr;
    if (!set || FAILED(set->FindById(command, &entry))) return 0;
    return entry->row.nLabelString > 0 ? entry->row.nId : 0;
}

int CHvFrameWnd::GetCommandImage(CHvCommandSet* set, int command) {
    HvCommandEntry* entry = nullptr;
    if (!set || FAILED(set->FindById(command, &entry))) return -1;
    return entry->row.nImage;
}

void CHvFrameWnd::SetMenu(HMENU menu) {
    HMENU old = m_hMenu;
    m_hMenu = menu;
    if (m_nState == HVFRAME_CREATED && m_hWnd) {
        ::SetMenu(m_hWnd, menu);
        if (MenuMan_IsInitialized()) MenuMan_AttachMenuBar(menu);
        DrawMenuBar(m_hWnd);
    }
    if (old && old != menu) ::DestroyMenu(old);
}

void CHvFrameWnd::DestroyMenu() {
    if (m_hWnd && GetMenu(m_hWnd) == m_hMenu) ::SetMenu(m_hWnd, nullptr);
    if (m_hMenu) ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
}

HRESULT CHvFrameWnd::OnCreate() {
    CHvApp* app = App();
    if (app) HvMsgBoxSetAppData(app->GetInstance(), m_hWnd, app->GetAppText(HVAPP_TEXT_TITLE));
    if (!m_hMenu && app && app->GetResourceId(1)) m_hMenu = HvLoadMenu(app->GetLanguage(), app->GetResourceId(1));
    if (m_hMenu) ::SetMenu(m_hWnd, m_hMenu);
    HRESULT hr = SetupMenuManager(m_hWnd);
    if (FAILED(hr)) return hr;
    if (auto reg = reinterpret_cast<PFNWTSREGISTER>(WtsFunction("WTSRegisterSessionNotification")))
        m_fSessionNotify = reg(m_hWnd, kNotifyForAllSessions) ? 1 : 0;
    m_nState = HVFRAME_CREATED;
    return S_OK;
}

void CHvFrameWnd::OnDestroy() {
    HideOverlay(true);
    CHvApp* app = App();
    if (app && app->GetSettings()) HvWindowPlacement(app->GetSettings(), HVAPP_FRAME_PLACEMENT, m_hWnd);
    m_nState = HVFRAME_DESTROYING;
    TermMenuManager();
    DestroyMenu();
    if (m_fSessionNotify)
        if (auto unreg = reinterpret_cast<PFNWTSUNREGISTER>(WtsFunction("WTSUnRegisterSessionNotification")))
            unreg(m_hWnd);
    m_fSessionNotify = 0;
    m_nState = HVFRAME_DESTROYED;
}

HRESULT CHvFrameWnd::ShowOverlay(bool takeFocus) {
    if (m_hwndOverlay) {
        SendMessageW(m_hWnd, WM_FW_OVERLAY, 1, 0);
        return HV_S_NOTHINGDONE;
    }
    const bool freeze = IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd);
    if (freeze) SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    wchar_t name[kPlexiglasSuffixLength];
    HRESULT hr = HvMakeFrameworkClassName(name, kPlexiglasName, kPlexiglasSuffixLength);
    if (SUCCEEDED(hr) && RegisterPlexiglas(name)) {
        m_hwndOverlay = CreateWindowExW(WS_EX_TRANSPARENT, name, L"", WS_CHILD, 0, 0, 0, 0, m_hWnd, nullptr,
                                        App() ? App()->GetInstance() : nullptr, nullptr);
    }
    if (m_hwndOverlay) {
        ShowWindow(m_hwndOverlay, SW_SHOWNA);
        SetWindowPos(m_hwndOverlay, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (takeFocus) SetFocus(m_hwndOverlay);
        RECT client;
        GetClientRect(m_hWnd, &client);
        SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        if (App()) App()->SetMainOverlay(m_hwndOverlay);
    }
    if (freeze) {
        SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    }
    if (!m_hwndOverlay) return E_FAIL;
    SendMessageW(m_hWnd, WM_FW_OVERLAY, 1, 0);
    return S_OK;
}

void CHvFrameWnd::SizeOverlay() {
    if (!m_hwndOverlay) return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    SetWindowPos(m_hwndOverlay, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
}

HRESULT CHvFrameWnd::HideOverlay(bool restoreFocus) {
    if (m_hwndOverlay) {
        const bool freeze = IsWindowVisible(m_hWnd) && !IsIconic(m_hWnd);
        if (freeze) SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
        DestroyWindow(m_hwndOverlay);
        m_hwndOverlay = nullptr;
        if (App()) App()->SetMainOverlay(nullptr);
        if (freeze) {
            SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
            RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        }
        if (restoreFocus) SetFocus(m_hWnd);
    }
    if (m_hWnd && IsWindow(m_hWnd)) SendMessageW(m_hWnd, WM_FW_OVERLAY, 0, 0);
    return S_OK;
}

void CHvFrameWnd::EnterHelpMode() {
    SetCapture(m_hWnd);
    m_fHelpMode = 1;
    m_fCapture = 1;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kSystemHelpCursor)));
}

void CHvFrameWnd::LeaveHelpMode() {
    if (!m_fHelpMode) return;
    if (GetCapture() == m_hWnd) ReleaseCapture();
    m_fHelpMode = 0;
    m_fCapture = 0;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

HRESULT CHvFrameWnd::HandleCommandLine(const wchar_t* text, DWORD flags) {
    CHvCommandLineHandler handler;
    return handler.Process(text, flags, nullptr);
}

bool CHvFrameWnd::FilterHelpMode(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (!m_fHelpMode) return false;
    *result = 0;
    switch (message) {
        case WM_CLOSE:
        case WM_ACTIVATEAPP:
        case WM_CANCELMODE:
            LeaveHelpMode();
            return false;
        case WM_SETCURSOR: {
            HCURSOR help = LoadCursorW(nullptr, MAKEINTRESOURCEW(kSystemHelpCursor));
            if (GetCursor() != help) SetCursor(help);
            *result = TRUE;
            return true;
        }
        case 0x004D:
        case WM_KEYUP:
            return true;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) LeaveHelpMode();
            return true;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTCAPTION) {
                LeaveHelpMode();
                HvHelp_ContextHelp(1, hwnd, 0, 0, 0);
                return true;
            }
            if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT) {
                LeaveHelpMode();
                return true;
            }
            return false;
        case WM_COMMAND: {
            LeaveHelpMode();
            if (LOWORD(wParam) == m_settings.uHelpModeCommand) return true;
            HELPINFO help = {};
            help.cbSize = 40;
            help.iContextType = HELPINFO_MENUITEM;
            help.iCtrlId = LOWORD(wParam);
            GetCursorPos(&help.MousePos);
            SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
            return true;
        }
        case WM_SYSCOMMAND: {
            const UINT code = static_cast<UINT>(wParam & 0xFFF0);
            if (code == SC_KEYMENU || code == SC_MOUSEMENU) {
                if (code == SC_MOUSEMENU && GetCapture() == hwnd) ReleaseCapture();
                DefWindowProcW(hwnd, message, wParam, lParam);
                MSG next;
                if (PeekMessageW(&next, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
                    return FilterHelpMode(hwnd, WM_COMMAND, next.wParam, next.lParam, result);
                if (PeekMessageW(&next, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE))
                    return FilterHelpMode(hwnd, WM_SYSCOMMAND, next.wParam, next.lParam, result);
                LeaveHelpMode();
                return true;
            }
            for (int i = 0; i < 7; ++i)
                if (kSysCommands[i] == code && m_settings.uSysCommandHelp[i]) {
                    LeaveHelpMode();
                    HvHelp_ContextHelp(0, hwnd, m_settings.uSysCommandHelp[i], 8, 0);
                    return true;
                }
            return false;
        }
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
            if (GetCapture() == hwnd) ReleaseCapture();
            m_fCapture = 0;
            return false;
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            return m_fCapture != 0;
        case WM_LBUTTONDOWN: {
            if (!m_fCapture) return false;
            POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ClientToScreen(hwnd, &pt);
            HWND under = WindowFromPoint(pt);
            if (under == hwnd) {
                const LRESULT hit = DefWindowProcW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
                if (hit != HTCLIENT) {
                    ReleaseCapture();
                    m_fCapture = 0;
                    if (!FilterHelpMode(hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y), result))
                        DefWindowProcW(hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y));
                    return true;
                }
            }
            LeaveHelpMode();
            if (under) {
                HELPINFO help = {};
                help.cbSize = 40;
                help.iContextType = HELPINFO_WINDOW;
                help.iCtrlId = GetDlgCtrlID(under);
                help.hItemHandle = under;
                help.MousePos = pt;
                SendMessageW(under, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
            }
            return true;
        }
        case WM_CAPTURECHANGED:
            m_fCapture = 0;
            return true;
        default:
            if (message >= WM_SYSKEYDOWN && message <= WM_SYSDEADCHAR) {
                *result = DefWindowProcW(hwnd, message, wParam, lParam);
                return true;
            }
            return false;
    }
}

LRESULT CHvFrameWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CHvApp* app = App();
    LRESULT result = 0;
    if (m_fHelpMode && FilterHelpMode(hwnd, message, wParam, lParam, &result)) return result;
    // 1. Framework preference changes.
    if (message == HvPrefs_GetChangeMessage() && message) {
        PrefHook(0, 2, &wParam);
        if (wParam == HVFWPREFS_SET_ID) {
            RefreshMenuInfo();
            const auto* change = reinterpret_cast<const HVPREFCHANGE*>(lParam);
            if (change && change->pNewValues && change->pOldValues) {
                const auto* now = static_cast<const HVFWPREFS*>(change->pNewValues);
                const auto* before = static_cast<const HVFWPREFS*>(change->pOldValues);
                if (std::wcscmp(now->szCurrentSkyn, before->szCurrentSkyn) != 0 && app && app->GetSkinManager())
                    app->GetSkinManager()->LoadSkin(now->szCurrentSkyn, nullptr);
                if (now->flUIBlendLevel != before->flUIBlendLevel ||
                    now->flUISaturationLevel != before->flUISaturationLevel) {
                    SendMessageW(hwnd, WM_WININICHANGE, 0, 0);
                    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
                }
            }
            return 1;
        }
    }
    // 2. The menu manager; 3. the skin manager's reaction to system changes.
    if (MenuMan_HandleMessage(hwnd, message, wParam, lParam, &result)) return result;
    if (app && app->GetSkinManager() &&
        app->GetSkinManager()->HandleSystemMessage(hwnd, message, wParam, lParam, &result))
        return result;
    CHvCommandSet* set = app ? app->GetCommandSet() : nullptr;
    switch (message) {
        case WM_CREATE:
            return SUCCEEDED(OnCreate()) ? 0 : -1;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_SIZE:
            SizeOverlay();
            break;
        case WM_SETFOCUS:
            if (m_hwndOverlay) SetFocus(m_hwndOverlay);
            return 0;
        case WM_CLOSE:
            m_nState = HVFRAME_CLOSING;
            PostQuitMessage(0);
            return 0;
        case WM_ACTIVATEAPP:
            PostMessageW(hwnd, WM_FW_ACTIVATEAPP, wParam, lParam);
            break;
        case WM_HELP: {
            const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
            if (help && help->iContextType == HELPINFO_MENUITEM && set) {
                const int id = GetCommandHelpId(set, help->iCtrlId);
                if (id) {
                    HvHelp_ContextHelp(0, hwnd, static_cast<UINT>(id), 8, 0);
                    return 1;
                }
            }
            return 0;
        }
        case WM_NCHITTEST:
            if (m_hwndOverlay) {
                const LRESULT hit = DefWindowProcW(hwnd, message, wParam, lParam);
                return hit == HTMENU ? HTERROR : hit;
            }
            break;
        case WM_COMMAND:
            if (set) {
                const UINT id = LOWORD(wParam);
                if (m_settings.uHelpModeCommand && id == m_settings.uHelpModeCommand) {
                    EnterHelpMode();
                    return 0;
                }
                const HRESULT hr = set->ExecuteCommand(static_cast<int>(id), nullptr,
                                                       HIWORD(wParam) == 1 ? HVCMD_MODE_TOOLBAR : HVCMD_MODE_MENU,
                                                       nullptr, nullptr);
                if (hr != HV_E_NOTFOUND) return 0;
            }
            break;
        case WM_ENTERIDLE:
            if (app) app->PumpMenuIdle();
            return 0;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMPOWERSTATUSCHANGE) {
                SYSTEM_POWER_STATUS power;
                if (!GetSystemPowerStatus(&power)) return 1;
                if (power.ACLineStatus == 0 || power.ACLineStatus == 1 || power.ACLineStatus == 255) {
                    if (app)
                        app->SetPowerState(power.ACLineStatus == 0   ? HVAPP_POWER_BATTERY
                                           : power.ACLineStatus == 1 ? HVAPP_POWER_MAINS
                                                                     : HVAPP_POWER_UNKNOWN);
                    return 1;
                }
            }
            return 0;
        case WM_WTSSESSION_CHANGE:
            if (app && wParam == WTS_SESSION_LOCK) app->SetSessionActive(FALSE);
            if (app && wParam == WTS_SESSION_UNLOCK) app->SetSessionActive(TRUE);
            return 0;
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
            if (app && app->IsHighColor()) return 0;
            if (message == WM_PALETTECHANGED) {
                HWND cause = reinterpret_cast<HWND>(wParam);
                if (cause == hwnd || IsChild(hwnd, cause)) return 0;
            }
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            return 0;
        case WM_FW_COMMANDLINE:
            HvCommandLine_Receive(static_cast<DWORD>(wParam), lParam, m_nState < HVFRAME_CLOSING, RunReceived, this);
            return 1;
        case WM_FW_EXECUTECOMMAND:
            if (set) set->ExecuteCommand(static_cast<int>(wParam), nullptr, HVCMD_MODE_MENU, nullptr, nullptr);
            return 0;
        case WM_HVCMD_THREADDONE:
        case WM_HVCMD_THREADPROGRESS:
        case WM_HVCMD_POSTED:
            if (set && set->OnWindowMessage(hwnd, message, wParam, lParam, &result)) return result;
            return 0;
        case WM_FW_ISRUNNING:
            return app && app->GetRunState() == HVAPP_RUN_LOOP ? 1 : 0;
        default:
            break;
    }
    return CHvWnd::WindowProc(hwnd, message, wParam, lParam);
}

// ---- Class names ----

void HvSetFrameworkClassPrefix(const wchar_t* prefix) {
    lstrcpynW(g_classPrefix, prefix ? prefix : L"", 260);
}

HRESULT HvMakeFrameworkClassName(wchar_t* out, const wchar_t* name, int size) {
    if (!out || !name || size < 0) return E_INVALIDARG;
    if (g_classPrefix[0]) {
        if (size < 1 || size > 260) return E_INVALIDARG;
        _snwprintf(out, static_cast<size_t>(size), L"%ls%ls", g_classPrefix, name);
        out[size - 1] = 0;
    } else if (size > 0) {
        lstrcpynW(out, name, size);
    }
    return S_OK;
}

HRESULT HvApp_GetFrameClassName(wchar_t* out) {
    CHvApp* app = App();
    if (!out) return E_POINTER;
    out[0] = 0;
    return app ? app->MakeWindowClassName(out, L"Frame") : E_UNEXPECTED;
}

// ---- The application's frame ----

HRESULT CHvApp::RegisterFrameClass() {
    wchar_t name[260];
    HRESULT hr = MakeWindowClassName(name, L"Frame");
    if (FAILED(hr)) return hr;
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.hInstance = m_hInstance;
    if (GetResourceId(0)) wc.hIcon = HvLoadIcon(m_hLang, static_cast<UINT>(GetResourceId(0)));
    wc.lpszClassName = name;
    return CHvWnd::RegisterClass(&wc);
}

HRESULT CHvApp::UnregisterFrameClass() {
    wchar_t name[260];
    HRESULT hr = MakeWindowClassName(name, L"Frame");
    return SUCCEEDED(hr) ? CHvWnd::UnregisterClass(name) : hr;
}

HRESULT CHvApp::CreateFrameWindow(CHvFrameWnd* frame, HWND parent) {
    if (!frame) return E_INVALIDARG;
    wchar_t name[260];
    HRESULT hr = MakeWindowClassName(name, L"Frame");
    if (FAILED(hr)) return hr;
    frame->SetState(HVFRAME_CREATING);
    return frame->Create(WS_EX_ACCEPTFILES, name, m_szAppText[HVAPP_TEXT_TITLE], WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr);
}

int CHvApp::LoadFramePlacement(UINT record, int show, WINDOWPLACEMENT* placement) {
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof *placement;
    const HRESULT loaded = HvLoadWindowPlacement(m_hSettings, record, placement, HVPLACEMENT_DEFAULT);
    int showCmd = placement->showCmd;
    if (show == 0)
        showCmd = SW_HIDE;
    else if ((m_dwStartupFlags & HVAPP_SF_PREFSRESET) || loaded == S_FALSE)
        showCmd = SW_SHOWMAXIMIZED;
    HvFixWindowPlacement(placement);
    placement->showCmd = static_cast<UINT>(showCmd);
    return showCmd;
}

HRESULT CHvApp::CreateFrame(CHvFrameWnd* frame, const tHVFRAMESETTINGS* settings, int show) {
    if (!frame) return E_INVALIDARG;
    if (settings) frame->Settings() = *settings;
    m_pMainWnd = frame;
    WINDOWPLACEMENT placement;
    LoadFramePlacement(HVAPP_FRAME_PLACEMENT, show, &placement);
    HRESULT hr = CreateFrameWindow(frame, settings ? settings->hwndParent : nullptr);
    if (SUCCEEDED(hr)) SetWindowPlacement(frame->m_hWnd, &placement);
    return hr;
}
