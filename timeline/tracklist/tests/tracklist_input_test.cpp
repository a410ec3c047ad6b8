// The track list driven with real input on the shared display: the pointer clicks and drags the header
// controls of a track view in a window of its own, keys are typed into the name box and the context menu, and
// the project is checked afterwards, with one Undo restoring each change.
#include "timeline/tracklist/trackheader.h"
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/tlgroups.h"

#include "shell/maintimeline.h"
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"

#include "project/currentproject.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "project/trackmutesolo.h"
#include "timeline/edit/mainview.h"
#include "timeline/trackgroups.h"
#include "timeline/view/tvview.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace tracklist_input_test {

// Pumps this thread's messages until done() holds or five seconds passed. The time limit holds inside the
// pump too: a window that keeps asking for paints would otherwise keep it busy for ever.
bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000) {
    const DWORD until = GetTickCount() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (static_cast<LONG>(until - GetTickCount()) <= 0) break;
        }
        HvApp_FlushFrameUpdates();
        if (done()) return true;
        if (static_cast<LONG>(until - GetTickCount()) <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void Mouse(DWORD flags, POINT screen = {-1, -1}) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (screen.x >= 0) {
        in.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        in.mi.dwFlags |= MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    SendInput(1, &in, sizeof in);
}

void Key(WORD vk, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

void Tap(WORD vk) {
    Key(vk, false);
    Key(vk, true);
}

void Type(const wchar_t* text) {
    for (; *text; ++text) {
        INPUT in[2] = {};
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            in[i].ki.wScan = *text;
            in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, in, sizeof in[0]);
    }
}

// The edit box and the context menu run modal loops inside the handler of the click that opened them, so the
// test thread cannot act on them: a second thread waits for the modal window, posts its keys to it (keyboard
// input sent through the display would go to whichever window is in front, which another program may own) and,
// should the keys not end the loop, closes the window with Escape so that the test fails instead of hanging.
class ModalHelper {
public:
    // find() answers the modal window once it is up; act() drives it.
    ModalHelper(std::function<HWND()> find, std::function<void(HWND)> act)
        : find_(std::move(find)), act_(std::move(act)), thread_([this] { Run(); }) {}
    ~ModalHelper() {
        stop_ = true;
        thread_.join();
    }
    bool Acted() const { return acted_; }

private:
    void Run() {
        HWND modal = nullptr;
        for (DWORD start = GetTickCount(); !stop_ && !modal && GetTickCount() - start < 5000; Sleep(10))
            modal = find_();
        if (!modal) return;
        act_(modal);
        acted_ = true;
        for (DWORD start = GetTickCount(); !stop_ && IsWindow(modal) && IsWindowVisible(modal); Sleep(10)) {
            if (GetTickCount() - start > 5000) {
                PostMessageW(modal, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                start = GetTickCount();
            }
        }
    }
    std::function<HWND()> find_;
    std::function<void(HWND)> act_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> acted_{false};
    std::thread thread_;
};

void PostKey(HWND window, WORD vk) {
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(window, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
}

// The visible popup menu of this process, null while none is open.
HWND OpenMenu() {
    for (HWND w = FindWindowW(L"#32768", nullptr); w; w = FindWindowExW(nullptr, w, L"#32768", nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The in-place edit box runs its loop inside the double-click's handler: the helper types the text and Enter
// once the box over the view has this thread's focus, and answers the box.
std::unique_ptr<ModalHelper> TypeIntoEditBox(HWND view, const wchar_t* text, HWND* edit) {
    const DWORD ui = GetCurrentThreadId();
    return std::make_unique<ModalHelper>(
        [view, ui, edit]() -> HWND {
            HWND box = FindWindowExW(view, nullptr, L"EDIT", nullptr);
            GUITHREADINFO info = {sizeof info};
            if (!box || !IsWindowVisible(box) || !GetGUIThreadInfo(ui, &info) || info.hwndFocus != box) return nullptr;
            *edit = box;
            return box;
        },
        [text](HWND box) {
            for (const wchar_t* c = text; *c; ++c) PostMessageW(box, WM_CHAR, *c, 1);
            PostKey(box, VK_RETURN);
        });
}

POINT Centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class TrackListInput : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CraleTrackListInputHost";
        RegisterClassW(&wc);
        host_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                                900, 420, nullptr, nullptr, wc.hInstance, nullptr);
    }
    static void TearDownTestSuite() {
        if (host_) DestroyWindow(host_);
        host_ = nullptr;
    }

    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        Shell_InstallTimelineServices();
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        for (int i = 0; i < 2; ++i) {
            HVTRACK* track = nullptr;
            ASSERT_EQ(Project_InsertTrack(&track, project, 2, -1, nullptr, 0), S_OK);
        }
        view = static_cast<CHvTrackView*>(calloc(1, sizeof(CHvTrackView)));
        MainTrackView_Init(view, nullptr, project);
        ASSERT_NE(host_, nullptr);
        RECT rect = {0, 0, 900, 420};
        window = TrackView_CreateWindow(view, host_, WS_CHILD | WS_VISIBLE, &rect);
        ASSERT_NE(window, nullptr);
        SetWindowPos(host_, HWND_TOPMOST, 20, 20, 900, 420, SWP_SHOWWINDOW);
        SetForegroundWindow(host_);
        SetFocus(window);
        ASSERT_TRUE(WaitFor([&] {
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            return Header(0) && Header(1) && Header(0)->muteRect.right > 0 && Header(0)->volumeFaderRect.right > 0;
        })) << "the headers are laid out";
    }

    void TearDown() override {
        if (GetCapture() == window) ReleaseCapture();
        if (window) DestroyWindow(window);
        TrackView_Release(view);
        TrackView_SetMain(nullptr);
        free(view);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        TrackList_SetInPlaceEditor(nullptr);
    }

    HVTRACK* Track(int i) { return Project_GetTrack(project, i); }
    HvTrackLeftAudioHeader* Header(int i) {
        return static_cast<HvTrackLeftAudioHeader*>(TrackHeader_FromTrack(Track(i)));
    }
    POINT Screen(POINT client) {
        ClientToScreen(window, &client);
        return client;
    }
    // Moves the pointer there and waits until the view has hit-tested the spot.
    void MoveTo(POINT client) {
        Mouse(0, Screen(client));
        WaitFor([&] {
            POINT p;
            GetCursorPos(&p);
            const POINT s = Screen(client);
            return p.x == s.x && p.y == s.y;
        }, 2000);
        WaitFor([] { return false; }, 30);
    }
    void Click(POINT client) {
        MoveTo(client);
        Mouse(MOUSEEVENTF_LEFTDOWN);
        Mouse(MOUSEEVENTF_LEFTUP);
    }
    void Undo() { EditHistory_RunCommand(32159, 1); }

    HVPROJECT* project = nullptr;
    CHvTrackView* view = nullptr;
    HWND window = nullptr;
    static HWND host_;
};
HWND TrackListInput::host_ = nullptr;

TEST_F(TrackListInput, MuteAndSoloActWhenReleasedOverTheirButtons) {
    Click(Centre(Header(1)->muteRect));
    ASSERT_TRUE(WaitFor([&] { return Track_IsMuted(Track(1)); })) << "a click mutes";
    EXPECT_FALSE(Track_IsMuted(Track(0)));
    Click(Centre(Header(1)->muteRect));
    ASSERT_TRUE(WaitFor([&] { return !Track_IsMuted(Track(1)); })) << "a second click unmutes";
    // Pressed on the button, released off it: nothing.
    MoveTo(Centre(Header(1)->muteRect));
    Mouse(MOUSEEVENTF_LEFTDOWN);
    WaitFor([&] { return TrackList_GetPane(view)->pressedCode != 0; }, 2000);
    MoveTo(Centre(Header(1)->nameRect));
    Mouse(MOUSEEVENTF_LEFTUP);
    WaitFor([&] { return GetCapture() != window; }, 2000);
    WaitFor([] { return false; }, 100);
    EXPECT_FALSE(Track_IsMuted(Track(1))) << "released off the button";
    Click(Centre(Header(0)->soloRect));
    ASSERT_TRUE(WaitFor([&] { return (Track(1)->flags & HVTRACK_F_SILENT) != 0; })) << "solo silences the other";
    EXPECT_TRUE(Track(0)->flags & HVTRACK_F_SOLO);
}

TEST_F(TrackListInput, DraggingTheFaderAndThePanIsOneUndoStepEach) {
    const RECT fader = Header(0)->volumeFaderRect;
    const int y = (fader.top + fader.bottom) / 2;
    // The thumb sits at 0 dB; the press there grabs it, the drag to the left end lowers the volume to silence.
    const int thumbX = fader.left + 4 +
                       static_cast<int>((fader.right - fader.left - 9) * std::pow(10.0, -120 / 800.0) + 0.5);
    MoveTo({thumbX, y});
    Mouse(MOUSEEVENTF_LEFTDOWN);
    for (int x = thumbX; x >= fader.left - 20; x -= 12) MoveTo({x, y});
    Mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor([&] { return AudioHeader_GetParamSliderValue(Track(0), TLPARAM_VOLUME) <= -600; }))
        << AudioHeader_GetParamSliderValue(Track(0), TLPARAM_VOLUME);
    WaitFor([&] { return GetCapture() != window; }, 2000);
    EXPECT_EQ(AudioHeader_GetParamSliderValue(Track(1), TLPARAM_VOLUME), 0) << "the other track keeps its volume";

    const RECT pan = Header(0)->panSliderRect;
    const int py = (pan.top + pan.bottom) / 2;
    MoveTo({(pan.left + pan.right) / 2, py});
    Mouse(MOUSEEVENTF_LEFTDOWN);
    for (int x = (pan.left + pan.right) / 2; x <= pan.right + 20; x += 12) MoveTo({x, py});
    Mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(WaitFor([&] { return AudioHeader_GetParamSliderValue(Track(0), TLPARAM_PAN) == 100; }))
        << AudioHeader_GetParamSliderValue(Track(0), TLPARAM_PAN);
    WaitFor([&] { return GetCapture() != window; }, 2000);
    Undo();
    EXPECT_EQ(AudioHeader_GetParamSliderValue(Track(0), TLPARAM_PAN), 0);
    EXPECT_LE(AudioHeader_GetParamSliderValue(Track(0), TLPARAM_VOLUME), -600);
    Undo();
    EXPECT_EQ(AudioHeader_GetParamSliderValue(Track(0), TLPARAM_VOLUME), 0);
}

TEST_F(TrackListInput, ADoubleClickOnTheNameOpensAnEditBoxThatRenamesOnEnter) {
    const POINT name = Centre(Header(1)->nameRect);
    HWND edit = nullptr;
    auto typist = TypeIntoEditBox(window, L"Vox", &edit);
    MoveTo(name);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    const bool renamed = WaitFor([&] { return Track(1)->name && lstrcmpW(Track(1)->name, L"Vox") == 0; });
    ASSERT_TRUE(typist->Acted()) << "the edit box opens over the name with the focus";
    ASSERT_TRUE(renamed) << (Track(1)->name ? "other name" : "no name");
    EXPECT_FALSE(IsWindow(edit));
    Undo();
    EXPECT_TRUE(!Track(1)->name || !Track(1)->name[0]);
}

TEST_F(TrackListInput, ClicksSelectTracksAndTheContextMenuRunsItsCommand) {
    Click(Centre(Header(1)->numberBoxRect));
    ASSERT_TRUE(WaitFor([&] { return view->currentTrack == 1 && (Track(1)->flags & TLTRACK_SELECTED); }));
    EXPECT_FALSE(Track(0)->flags & TLTRACK_SELECTED);
    MoveTo(Centre(Header(0)->numberBoxRect));
    Key(VK_CONTROL, false);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    Key(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return (Track(0)->flags & TLTRACK_SELECTED) && (Track(1)->flags & TLTRACK_SELECTED); }))
        << "Ctrl+click adds a track";

    // The menu runs modally inside the right button's release; the helper picks its first item (Mute).
    ModalHelper chooser(
        OpenMenu,
        [](HWND menu) {
            PostKey(menu, VK_DOWN);
            PostKey(menu, VK_RETURN);
        });
    MoveTo(Centre(Header(1)->nameRect));
    Mouse(MOUSEEVENTF_RIGHTDOWN);
    Mouse(MOUSEEVENTF_RIGHTUP);
    const bool muted = WaitFor([&] { return Track_IsMuted(Track(1)); });
    ASSERT_TRUE(chooser.Acted()) << "the context menu opens";
    ASSERT_TRUE(muted) << "Mute from the context menu";
    EXPECT_FALSE(Track_IsMuted(Track(0))) << "the menu's mute is the clicked track's";
}

TEST_F(TrackListInput, DraggingAStripsLowerEdgeSetsItsHeightWithinTheRowLimits) {
    // Only the dragged track: a selected one would carry the other selected tracks with it.
    TrackList_ClearSelection(view);
    ASSERT_FALSE((Track(0)->flags | Track(1)->flags) & TLTRACK_SELECTED);
    const int before = Track(0)->row.height;
    const int otherRow = Track(1)->row.height;
    const int x = Centre(Header(0)->nameRect).x;
    auto drag = [&](int dy) {
        const int edge = Track(0)->row.top + Track(0)->row.height - 1;
        MoveTo({x, edge});
        Mouse(MOUSEEVENTF_LEFTDOWN);
        for (int step = 1; step <= 4; ++step) MoveTo({x, edge + dy * step / 4});
        Mouse(MOUSEEVENTF_LEFTUP);
        WaitFor([&] { return GetCapture() != window && TrackList_GetPane(view)->dragState == 0; }, 2000);
    };
    drag(40);
    ASSERT_TRUE(WaitFor([&] { return Track(0)->height == before + 40; })) << Track(0)->height;
    EXPECT_FALSE((Track(0)->flags | Track(1)->flags) & TLTRACK_SELECTED) << "a drag on the edge selects nothing";
    EXPECT_TRUE(WaitFor([&] { return Track(1)->row.top == Track(0)->row.top + before + 40; }))
        << "the next row moves down";
    EXPECT_EQ(Track(1)->row.height, otherRow) << "the other track keeps its height";
    drag(-(before + 40));
    ASSERT_TRUE(WaitFor([&] { return Track(0)->height == 23; })) << "no row is lower than 23: " << Track(0)->height;
}

TEST_F(TrackListInput, TheMenuGroupsTheSelectedTracksAndTheBandsButtonCollapsesThem) {
    Click(Centre(Header(0)->numberBoxRect));
    MoveTo(Centre(Header(1)->numberBoxRect));
    Key(VK_CONTROL, false);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    Key(VK_CONTROL, true);
    ASSERT_TRUE(WaitFor([&] { return (Track(0)->flags & TLTRACK_SELECTED) && (Track(1)->flags & TLTRACK_SELECTED); }));
    {
        // "Create Track &Group" by its mnemonic.
        ModalHelper chooser(OpenMenu, [](HWND menu) { PostMessageW(menu, WM_CHAR, L'g', 1); });
        MoveTo(Centre(Header(1)->nameRect));
        Mouse(MOUSEEVENTF_RIGHTDOWN);
        Mouse(MOUSEEVENTF_RIGHTUP);
        const bool grouped = WaitFor([&] { return TrackGroup_IsHead(view, Track(0), 0); });
        ASSERT_TRUE(chooser.Acted()) << "the context menu opens";
        ASSERT_TRUE(grouped) << "Create Track Group";
    }
    EXPECT_TRUE(TrackGroup_IsLast(view, Track(1), 1));
    // The band is drawn above the head's strip; its button collapses the group into it.
    RECT band;
    ASSERT_TRUE(WaitFor([&] {
        TrackGroup_GetLaneRects(view, Track(0), 0, Track(0)->row.top + Track(0)->row.height, &band, nullptr, nullptr);
        return band.bottom > band.top;
    }));
    const POINT button = {band.left + 8, (band.top + band.bottom) / 2};
    Click(button);
    ASSERT_TRUE(WaitFor([&] { return Track(1)->row.height == 0; })) << "the member is hidden";
    EXPECT_TRUE(Track(0)->flags & HVTRACK_F_GROUPCOLLAPSED);
    EXPECT_EQ(Track(0)->row.height, band.bottom - band.top) << "the head shows only its band";
    Click(button);
    ASSERT_TRUE(WaitFor([&] { return Track(1)->row.height > 0; })) << "a second click expands";
    EXPECT_FALSE(Track(0)->flags & HVTRACK_F_GROUPCOLLAPSED);
    Undo();
    EXPECT_FALSE(TrackGroup_IsGrouped(view, Track(0), 0)) << "one Undo takes the group away";
    EXPECT_FALSE(TrackGroup_IsGrouped(view, Track(1), 1));
}

TEST_F(TrackListInput, TheGroupBandsButtonsMuteAndSoloTheGroupAndADoubleClickOnItsNameRenamesIt) {
    Track(0)->flags |= TLTRACK_SELECTED;
    Track(1)->flags |= TLTRACK_SELECTED;
    ASSERT_EQ(TrackHeader_OnMessage(view, nullptr, 2260, 0, Track(0)), 0);
    RECT mute = {}, solo = {}, name = {};
    ASSERT_TRUE(WaitFor([&] {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        mute = TrackGroup_GetBandPart(view, Track(0), TLPART_GROUPMUTE);
        solo = TrackGroup_GetBandPart(view, Track(0), TLPART_GROUPSOLO);
        name = TrackGroup_GetBandPart(view, Track(0), TLPART_GROUPNAME);
        return mute.right > mute.left && solo.right > solo.left && name.right > name.left;
    })) << "the head's band shows its name, mute and solo";
    auto both = [&](uint32_t bit) { return (Track(0)->flags & bit) && (Track(1)->flags & bit); };
    Click(Centre(mute));
    ASSERT_TRUE(WaitFor([&] { return both(HVTRACK_F_GROUPMUTE); })) << "the band's mute mutes the whole group";
    EXPECT_TRUE(both(HVTRACK_F_SILENT)) << "and the group is not heard";
    Click(Centre(solo));
    ASSERT_TRUE(WaitFor([&] { return both(HVTRACK_F_GROUPSOLO); })) << "the band's solo";
    EXPECT_FALSE(Track(0)->flags & HVTRACK_F_GROUPMUTE) << "group solo clears group mute";
    EXPECT_FALSE(Track(1)->flags & HVTRACK_F_SILENT);

    HWND edit = nullptr;
    auto typist = TypeIntoEditBox(window, L"Drums", &edit);
    MoveTo(Centre(name));
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    Mouse(MOUSEEVENTF_LEFTUP);
    auto named = [&] { return Track(0)->description && lstrcmpW(Track(0)->description, L"Drums") == 0; };
    const bool renamed = WaitFor(named);
    ASSERT_TRUE(typist->Acted()) << "the edit box opens over the group's name";
    ASSERT_TRUE(renamed);
    EXPECT_FALSE(IsWindow(edit));
    Undo();
    EXPECT_TRUE(!Track(0)->description || !Track(0)->description[0]) << "one Undo takes the name back";
    EXPECT_TRUE(TrackGroup_IsHead(view, Track(0), 0)) << "and leaves the group";
}

} // namespace tracklist_input_test
