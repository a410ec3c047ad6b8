// crale.exe driven as a user drives it: menus opened and shortcuts pressed through the input queue, the
// key-map file read at start, a second start handing its files to the running one, and the frame's placement
// kept between runs.
#include "crale_runner.h"

#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace crale_frame_run_test {

using cralerun::Beside;

std::wstring Folder(int csidl, const wchar_t* tail) {
    wchar_t base[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, base))) return L"";
    return std::wstring(base) + tail;
}

// The folder the program reads its key maps from by default: the preference "Keyboard Mapping Folder", which
// starts as the program's versioned folder under the roaming data folder.
std::wstring KeyMapPath() {
    return Folder(CSIDL_APPDATA, L"\\Crale\\12.0\\keyboard.ini");
}

std::string ReadLog() {
    return cralerun::ReadProcessLog();
}

bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        if (GetTickCount() - start > milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// A visible top-level window of a class that belongs to the process.
HWND FindProcessWindow(DWORD pid, const wchar_t* className) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// One run of crale.exe with windows (error boxes go to the log, not on screen).
class Crale {
public:
    explicit Crale(const std::wstring& arguments, bool deleteLog = true) {
        if (deleteLog) cralerun::DeleteProcessLog();
        std::wstring command = L"\"" + Beside(L"crale.exe") + L"\" " + arguments;
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        SetEnvironmentVariableW(L"CRALE_HEADLESS", L"1");
        for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
            if (attempt) Sleep(200);
            std::wstring line = command;
            started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
        }
        SetEnvironmentVariableW(L"CRALE_HEADLESS", nullptr);
    }
    ~Crale() {
        if (!started_) return;
        if (!Ended(0)) {
            if (frame_) PostMessageW(frame_, WM_CLOSE, 0, 0);
            if (!Ended(20000)) TerminateProcess(pi_.hProcess, 99);
        }
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    Crale(const Crale&) = delete;
    Crale& operator=(const Crale&) = delete;

    bool Started() const { return started_ != FALSE; }
    DWORD Pid() const { return pi_.dwProcessId; }
    // Waits for the shown frame and the end of start-up (the log's milestone).
    HWND WaitReady() {
        WaitUntil([&] { return (frame_ = FindProcessWindow(pi_.dwProcessId, L"Crale.Class.Frame")) != nullptr || Ended(0); },
                  60000);
        WaitUntil([&] { return ReadLog().find("Init Complete") != std::string::npos || Ended(0); }, 20000);
        return frame_;
    }
    HWND Frame() const { return frame_; }
    bool Ended(DWORD milliseconds) {
        bool ended = false;
        WaitUntil([&] { return ended = WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; }, milliseconds);
        return ended;
    }
    DWORD ExitCode() {
        DWORD code = 99;
        GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }
    void Close() {
        if (frame_ && IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    }
    // The UI thread of the frame, for input posted with modifier keys held.
    DWORD UiThread() const { return frame_ ? GetWindowThreadProcessId(frame_, nullptr) : 0; }

private:
    PROCESS_INFORMATION pi_ = {};
    BOOL started_ = FALSE;
    HWND frame_ = nullptr;
};

// Posts a key press to the frame, as the input queue delivers it, with modifiers held in the key state that
// the program's thread reads (the test's thread shares its input state for the length of the press).
void PressKey(Crale& crale, UINT key, bool ctrl = false) {
    const DWORD self = GetCurrentThreadId(), ui = crale.UiThread();
    const bool attached = ctrl && AttachThreadInput(self, ui, TRUE);
    BYTE state[256] = {};
    if (attached) {
        GetKeyboardState(state);
        state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
        SetKeyboardState(state);
    }
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(crale.Frame(), WM_KEYDOWN, key, 1 | (scan << 16));
    PostMessageW(crale.Frame(), WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
    if (attached) {
        // The press is taken while the state still holds the modifier.
        WaitUntil([] { return false; }, 300);
        state[VK_CONTROL] = state[VK_LCONTROL] = 0;
        SetKeyboardState(state);
        AttachThreadInput(self, ui, FALSE);
    }
}

// Opens a menu of the menu bar by its access key, as Alt and the letter do, and picks an item with the keys.
void PickFromMenu(Crale& crale, wchar_t access, int downs) {
    PostMessageW(crale.Frame(), WM_SYSCOMMAND, SC_KEYMENU, access);
    WaitUntil([] { return false; }, 300);
    for (int i = 0; i < downs; ++i) PostMessageW(crale.Frame(), WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(crale.Frame(), WM_KEYDOWN, VK_RETURN, 0);
}

std::string Narrow(const std::wstring& path) {
    return std::string(path.begin(), path.end());
}

void WriteKeyMap(const std::string& content) {
    const std::wstring path = KeyMapPath();
    SHCreateDirectoryExW(nullptr, path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    std::ofstream out(Narrow(path), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

class CraleFrameRun : public ::testing::Test {
protected:
    void SetUp() override { DeleteFileW(KeyMapPath().c_str()); }
    void TearDown() override { DeleteFileW(KeyMapPath().c_str()); }
};

TEST_F(CraleFrameRun, TheFileMenuExitsTheProgramAndTheHelpMenuShowsTheAboutBox) {
    {
        Crale crale(L"");
        ASSERT_TRUE(crale.Started());
        ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
        EXPECT_NE(GetMenu(crale.Frame()), nullptr) << "the frame has its menu bar";
        EXPECT_EQ(ReadLog().find("menus are drawn by the system"), std::string::npos) << "the menu manager draws them";
        PickFromMenu(crale, L'h', 0);
        HWND about = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (about = FindProcessWindow(crale.Pid(), L"HvAboutBox")) != nullptr; }, 10000))
            << "Help, About shows the about box";
        wchar_t caption[64] = L"";
        if (about) GetWindowTextW(about, caption, 64);
        EXPECT_STREQ(caption, L"About Crale");
        if (about) PostMessageW(about, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 10000));
        // Exit comes after New, Open, Close, Save, Save As, Render As and Properties; the separators are passed
        // over.
        PickFromMenu(crale, L'f', 7);
        ASSERT_TRUE(crale.Ended(20000)) << "File, Exit ends the program";
        EXPECT_EQ(crale.ExitCode(), 0u) << ReadLog();
    }
}

TEST_F(CraleFrameRun, ShortcutsOfTheKeyMapFileAndOfTheBuiltInDefaultsReachTheirCommands) {
    // A single key and a two-key chord for the about box; Ctrl+Q, a built-in default, exits.
    WriteKeyMap("[Global]\r\nHelp.About=F11;F9,A\r\n");
    Crale crale(L"");
    ASSERT_TRUE(crale.Started());
    ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
    for (const auto& strokes : {std::initializer_list<UINT>{VK_F11}, std::initializer_list<UINT>{VK_F9, 'A'}}) {
        for (UINT key : strokes) PressKey(crale, key);
        HWND about = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (about = FindProcessWindow(crale.Pid(), L"HvAboutBox")) != nullptr; }, 10000))
            << "the keys of the key-map file show the about box";
        if (about) PostMessageW(about, WM_COMMAND, IDOK, 0);
        WaitUntil([&] { return !IsWindow(about); }, 10000);
    }
    PressKey(crale, 'Q', true);
    ASSERT_TRUE(crale.Ended(20000)) << "Ctrl+Q exits";
    EXPECT_EQ(crale.ExitCode(), 0u);
}

struct DamagedKeyMap {
    const char* content;
    size_t length; // the content may hold zero bytes
    const char* reported;
};
#define CRALE_BYTES(text) text, sizeof(text) - 1

class CraleDamagedKeyMap : public CraleFrameRun, public ::testing::WithParamInterface<DamagedKeyMap> {};

// A key-map file that is damaged or cut short is reported and left out where it cannot be read; the program
// runs on with the defaults and does not write over the file.
TEST_P(CraleDamagedKeyMap, IsReportedAndTheDefaultsStay) {
    const std::string content(GetParam().content, GetParam().length);
    WriteKeyMap(content);
    Crale crale(L"");
    ASSERT_TRUE(crale.Started());
    ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
    EXPECT_TRUE(WaitUntil([&] { return ReadLog().find(GetParam().reported) != std::string::npos; }, 10000)) << ReadLog();
    PressKey(crale, 'Q', true);
    ASSERT_TRUE(crale.Ended(20000)) << "the default Ctrl+Q still exits";
    EXPECT_EQ(crale.ExitCode(), 0u);
    std::ifstream in(Narrow(KeyMapPath()), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, content) << "the file is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Files, CraleDamagedKeyMap,
    ::testing::Values(
        DamagedKeyMap{CRALE_BYTES("[Global]\r\nHelp.About=F11\r\n\0\0\x01\xFF binary"), "is damaged and was not read"},
        DamagedKeyMap{CRALE_BYTES("[Global]\r\nHelp.About=Ctrl+"), "were left out: 1, the first of them [Global] Help.About"},
        DamagedKeyMap{CRALE_BYTES("[Global]\r\nHelp.About=VK_99999;%\r\nFile.Exit=Ctrl+Q,%\r\n"), "were left out: 2"}));

TEST_F(CraleFrameRun, ASecondStartWithAFileHandsItToTheRunningOneAndEnds) {
    Crale first(L"");
    ASSERT_TRUE(first.Started());
    ASSERT_NE(first.WaitReady(), nullptr) << ReadLog();
    {
        Crale second(L"C:\\handed\\over.wav", false);
        ASSERT_TRUE(second.Started());
        ASSERT_TRUE(second.Ended(30000)) << "the second start ends";
        EXPECT_EQ(second.ExitCode(), 0u);
        EXPECT_EQ(FindProcessWindow(second.Pid(), L"Crale.Class.Frame"), nullptr) << "it showed no frame of its own";
    }
    EXPECT_TRUE(WaitUntil([] { return ReadLog().find("C:\\handed\\over.wav") != std::string::npos; }, 10000))
        << "the running one acts on the file:\n"
        << ReadLog();
    EXPECT_FALSE(first.Ended(0)) << "the running one goes on";
    first.Close();
    ASSERT_TRUE(first.Ended(20000));
    EXPECT_EQ(first.ExitCode(), 0u);
}

// The splash's window: the application's layered picture window of the "StaticHV" class.
HWND FindSplash(DWORD pid) {
    HWND splash = FindProcessWindow(pid, L"Crale 12.0.StaticHV.Class");
    return splash && (GetWindowLongW(splash, GWL_EXSTYLE) & WS_EX_LAYERED) ? splash : nullptr;
}

DWORD StoredSplashSteps() {
    HKEY key;
    DWORD steps = 0, size = sizeof steps;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quenmark\\Crale\\12.0\\Application", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        RegQueryValueExW(key, L"5002", nullptr, nullptr, reinterpret_cast<BYTE*>(&steps), &size);
        RegCloseKey(key);
    }
    return steps;
}

TEST_F(CraleFrameRun, LogoShowsTheSplashWhileItStartsAndNoLogoDoesNot) {
    {
        Crale crale(L"/LOGO");
        ASSERT_TRUE(crale.Started());
        HWND splash = nullptr;
        EXPECT_TRUE(WaitUntil([&] { return (splash = FindSplash(crale.Pid())) != nullptr || crale.Ended(0); }, 30000))
            << "the splash shows";
        RECT r = {};
        if (splash) GetWindowRect(splash, &r);
        EXPECT_EQ(r.right - r.left, 480) << "the picture's size";
        EXPECT_EQ(r.bottom - r.top, 300);
        ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
        EXPECT_TRUE(WaitUntil([] { return StoredSplashSteps() > 0; }, 10000))
            << "the steps of this start are kept for the next";
        crale.Close();
        ASSERT_TRUE(crale.Ended(20000));
        EXPECT_EQ(crale.ExitCode(), 0u);
    }
    Crale crale(L"/NOLOGO");
    ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
    EXPECT_EQ(FindSplash(crale.Pid()), nullptr);
    crale.Close();
    ASSERT_TRUE(crale.Ended(20000));
}

TEST_F(CraleFrameRun, TheFrameClosedMaximisedOpensMaximised) {
    {
        Crale crale(L"");
        ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
        ShowWindow(crale.Frame(), SW_MAXIMIZE);
        EXPECT_TRUE(WaitUntil([&] { return IsZoomed(crale.Frame()) != FALSE; }, 10000));
        crale.Close();
        ASSERT_TRUE(crale.Ended(20000));
    }
    {
        Crale crale(L"");
        ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
        EXPECT_TRUE(IsZoomed(crale.Frame()));
        // The next runs open as before.
        ShowWindow(crale.Frame(), SW_RESTORE);
        WaitUntil([&] { return !IsZoomed(crale.Frame()); }, 10000);
        crale.Close();
        ASSERT_TRUE(crale.Ended(20000));
    }
    Crale crale(L"");
    ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
    EXPECT_FALSE(IsZoomed(crale.Frame())) << "closed restored, it opens restored";
    crale.Close();
    ASSERT_TRUE(crale.Ended(20000));
}

// Pixels of the colour in the top `height` rows of a window as the screen shows them.
int CountScreenPixels(HWND window, COLORREF color, int height) {
    RECT r;
    if (!GetWindowRect(window, &r) || r.right <= r.left) return -1;
    const int width = r.right - r.left;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    int count = 0;
    const uint32_t want = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    for (int i = 0; bits && i < width * height; ++i) count += (static_cast<const uint32_t*>(bits)[i] & 0xFFFFFF) == want;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return count;
}

// Insert, Marker puts a marker at the cursor: its orange flag appears in the bar along the timeline's top.
TEST_F(CraleFrameRun, TheInsertMenuPutsAMarkerFlagOnTheTimeline) {
    Crale crale(L"");
    ASSERT_TRUE(crale.Started());
    ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
    HWND timeline = FindWindowExW(crale.Frame(), nullptr, L"QuenmarkInc_TrackView", nullptr);
    ASSERT_NE(timeline, nullptr);
    const COLORREF flag = RGB(255, 136, 0);
    SetForegroundWindow(crale.Frame());
    ASSERT_TRUE(WaitUntil([&] { return CountScreenPixels(timeline, flag, 40) == 0; }, 10000))
        << "no marker before";
    PickFromMenu(crale, L'i', 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            SetForegroundWindow(crale.Frame());
            return CountScreenPixels(timeline, flag, 40) > 20;
        },
        10000))
        << "the marker's flag is drawn";
    crale.Close();
    EXPECT_TRUE(crale.Ended(20000));
}

} // namespace crale_frame_run_test

namespace crale_frame_run_test {

// The main toolbar's control: the docked window 101 across the frame's top holds a host that holds it.
HWND MainToolbarControl(HWND frame) {
    HWND dock = GetDlgItem(frame, 101);
    HWND host = dock ? GetDlgItem(dock, 101) : nullptr;
    return host ? FindWindowExW(host, nullptr, TOOLBARCLASSNAMEW, nullptr) : nullptr;
}

LRESULT ButtonState(HWND toolbar, UINT command) {
    return SendMessageW(toolbar, TB_GETSTATE, command, 0);
}

// A button's rectangle, read through memory of the program's own: the control writes where it is told.
RECT ButtonRect(HWND toolbar, DWORD pid, UINT command) {
    RECT rect = {};
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return rect;
    void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote && SendMessageW(toolbar, TB_GETRECT, command, reinterpret_cast<LPARAM>(remote)))
        ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return rect;
}

// The shown edit history list of the program: a top-level dialog with the list 1232.
HWND FindHistoryList(DWORD pid) {
    struct Search {
        DWORD pid;
        HWND found;
    } search = {pid, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->pid && IsWindowVisible(window) && GetDlgItem(window, 1232)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring WindowText(HWND window) {
    wchar_t text[128] = L"";
    GetWindowTextW(window, text, 128);
    return text;
}

// Three markers, the cursor moved on between them: three steps in the edit history. Choosing the second item of
// the Undo button's drop-down list undoes the two newest at once, and the Redo button then has them.
TEST_F(CraleFrameRun, TheUndoButtonsListUndoesSeveralStepsAtOnce) {
    Crale crale(L"");
    ASSERT_TRUE(crale.Started());
    ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
    HWND toolbar = MainToolbarControl(crale.Frame());
    ASSERT_NE(toolbar, nullptr) << "the toolbar is shown at start";
    EXPECT_TRUE(WaitUntil([&] { return !(ButtonState(toolbar, 32159) & TBSTATE_ENABLED); }, 10000))
        << "nothing to undo yet";
    HWND timeline = FindWindowExW(crale.Frame(), nullptr, L"QuenmarkInc_TrackView", nullptr);
    ASSERT_NE(timeline, nullptr);
    for (int i = 0; i < 3; ++i) {
        if (i) {
            for (int step = 0; step < 5; ++step) PostMessageW(timeline, WM_KEYDOWN, VK_RIGHT, 1);
        }
        PostMessageW(crale.Frame(), WM_COMMAND, 32465, 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return (ButtonState(toolbar, 32159) & TBSTATE_ENABLED) != 0; }, 10000))
        << "Undo is enabled after the edits";
    const RECT button = ButtonRect(toolbar, crale.Pid(), 32159);
    ASSERT_GT(button.right, button.left);
    // The arrow is the right end of a drop-down button.
    const LPARAM arrow = MAKELPARAM(button.right - 4, (button.top + button.bottom) / 2);
    PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, arrow);
    PostMessageW(toolbar, WM_LBUTTONUP, 0, arrow);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = FindHistoryList(crale.Pid())) != nullptr; }, 10000))
        << "the arrow drops the history list down";
    HWND list = GetDlgItem(dialog, 1232);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3) << "one item per step";
    EXPECT_TRUE(WaitUntil([&] { return WindowText(GetDlgItem(dialog, 1436)) == L"Undo 1 action"; }, 5000));
    RECT listRect, buttonOnScreen = button, dialogRect;
    GetWindowRect(list, &listRect);
    GetWindowRect(dialog, &dialogRect);
    MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&buttonOnScreen), 2);
    EXPECT_EQ(dialogRect.left, buttonOnScreen.left) << "it drops down at the button's left edge";
    EXPECT_EQ(dialogRect.top, buttonOnScreen.bottom + 2) << "2 pixels below it";
    PostMessageW(list, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(GetDlgItem(dialog, 1436)) == L"Undo 2 actions"; }, 5000))
        << "the selection runs from the newest step to the caret";
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 2);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10000)) << "Enter ends the list";
    EXPECT_TRUE(WaitUntil([&] { return ReadLog().find("edit history: undo step 2 of 2 ended") != std::string::npos; },
                          10000))
        << ReadLog();
    EXPECT_TRUE(WaitUntil([&] { return (ButtonState(toolbar, 32160) & TBSTATE_ENABLED) != 0; }, 10000))
        << "the undone steps can be redone";
    EXPECT_NE(ButtonState(toolbar, 32159) & TBSTATE_ENABLED, 0) << "one step is left to undo";
    // The Redo list holds the two undone steps; Escape closes it without running anything.
    const RECT redo = ButtonRect(toolbar, crale.Pid(), 32160);
    const LPARAM redoArrow = MAKELPARAM(redo.right - 4, (redo.top + redo.bottom) / 2);
    PostMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, redoArrow);
    PostMessageW(toolbar, WM_LBUTTONUP, 0, redoArrow);
    ASSERT_TRUE(WaitUntil([&] { return (dialog = FindHistoryList(crale.Pid())) != nullptr; }, 10000));
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 1232), LB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(GetDlgItem(dialog, 1436)) == L"Redo 1 action"; }, 5000));
    PostMessageW(GetDlgItem(dialog, 1232), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 10000)) << "Escape ends the list";
    EXPECT_EQ(ReadLog().find("edit history: redo"), std::string::npos) << "nothing was redone";
    crale.Close();
    EXPECT_TRUE(crale.Ended(20000));
}

// View > Toolbar hides the toolbar and shows it again; the timeline takes the room it leaves.
TEST_F(CraleFrameRun, TheViewMenuHidesAndShowsTheToolbar) {
    Crale crale(L"");
    ASSERT_TRUE(crale.Started());
    ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
    HWND timeline = FindWindowExW(crale.Frame(), nullptr, L"QuenmarkInc_TrackView", nullptr);
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(MainToolbarControl(crale.Frame()), nullptr);
    auto timelineTop = [&] {
        RECT r;
        GetWindowRect(timeline, &r);
        POINT p = {r.left, r.top};
        ScreenToClient(crale.Frame(), &p);
        return p.y;
    };
    RECT dock;
    GetWindowRect(GetDlgItem(crale.Frame(), 101), &dock);
    EXPECT_GT(timelineTop(), 0) << "the timeline lies below the toolbar";
    PostMessageW(crale.Frame(), WM_COMMAND, 32239, 0);
    EXPECT_TRUE(WaitUntil([&] { return GetDlgItem(crale.Frame(), 101) == nullptr; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return timelineTop() == 0; }, 10000)) << "the timeline moves up";
    PostMessageW(crale.Frame(), WM_COMMAND, 32239, 0);
    EXPECT_TRUE(WaitUntil([&] { return MainToolbarControl(crale.Frame()) != nullptr; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return timelineTop() == dock.bottom - dock.top; }, 10000));
    crale.Close();
    EXPECT_TRUE(crale.Ended(20000));
}


// The docked-window area's top in the frame's client area.
int DockSiteTop(HWND frame) {
    HWND site = FindWindowExW(frame, nullptr, L"Crale.Class.DockSite", nullptr);
    RECT r = {};
    if (!site || !GetWindowRect(site, &r)) return -1;
    POINT p = {r.left, r.top};
    ScreenToClient(frame, &p);
    return p.y;
}

// Drags the splitter above the docked-window area to a new height, as the pointer would.
void DragSplitter(HWND frame, int toY) {
    const int from = DockSiteTop(frame) - 2;
    PostMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, from));
    PostMessageW(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, toY));
    PostMessageW(frame, WM_LBUTTONUP, 0, MAKELPARAM(100, toY));
}

// A visible dialog of the process with the caption.
HWND FindProcessDialog(DWORD pid, const wchar_t* caption) {
    for (HWND w = FindWindowW(L"#32770", caption); w; w = FindWindowExW(nullptr, w, L"#32770", caption)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// Saving to an empty layout slot asks for a name; the file written brings the arrangement back after it was
// changed, through the slot's load command.
TEST_F(CraleFrameRun, AWindowLayoutSavedToASlotComesBack) {
    const std::wstring name = L"run test layout " + std::to_wstring(GetCurrentProcessId());
    Crale crale(L"");
    ASSERT_TRUE(crale.Started());
    ASSERT_NE(crale.WaitReady(), nullptr) << ReadLog();
    HWND frame = crale.Frame();
    const int saved = DockSiteTop(frame);
    ASSERT_GT(saved, 0);
    PostMessageW(frame, WM_COMMAND, 32258, 0); // save to slot 8
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = FindProcessDialog(crale.Pid(), L"Save Layout As")) != nullptr; },
                          10000))
        << "an empty slot asks for a name first";
    EXPECT_EQ(SendDlgItemMessageW(dialog, 33166, CB_GETCURSEL, 0, 0), 8) << "with the slot of the command";
    wchar_t folder[MAX_PATH] = L"";
    GetDlgItemTextW(dialog, 33170, folder, MAX_PATH);
    SetDlgItemTextW(dialog, 33168, name.c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    const std::wstring file = std::wstring(folder) + name + L".CraleWindowLayout";
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000))
        << "the layout is written to " << Narrow(file);
    DragSplitter(frame, saved - 60);
    EXPECT_TRUE(WaitUntil([&] { return DockSiteTop(frame) < saved - 30; }, 10000)) << "the docked area grew";
    PostMessageW(frame, WM_COMMAND, 32268, 0); // load slot 8
    EXPECT_TRUE(WaitUntil([&] { return DockSiteTop(frame) == saved; }, 10000))
        << "the saved arrangement comes back: " << DockSiteTop(frame) << " for " << saved;
    crale.Close();
    EXPECT_TRUE(crale.Ended(20000));
    DeleteFileW(file.c_str());
}

} // namespace crale_frame_run_test
