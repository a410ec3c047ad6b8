#include "shell/services/appflags.h"
#include "shell/craleapp.h"
#include "shell/docklayout.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/mainframe.h"
#include "shell/statusbar.h"

#include "cratest/window_capture.h"

#include "hvcore/hvmetric.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

LRESULT Message(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam) {
    return HvDockWindow_DefProc(dock, message, wParam, lParam);
}
const HvDockWindowOps kOps = {Message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

RECT ScreenRect(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

RECT RectIn(HWND parent, HWND child) {
    RECT r = ScreenRect(child);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The frame with the application's settings store, which holds the layout record between runs.
class FrameLayout : public ::testing::Test {
protected:
    void SetUp() override {
        HRESULT hr = E_FAIL;
        app_ = shell::App_Start(GetModuleHandleW(nullptr), &hr);
        ASSERT_NE(app_, nullptr);
        store_ = app_->GetSettings();
        HvDeleteMetric(store_, HVDOCKLAYOUT_METRIC, HVMETRIC_KIND_BINARY);
        HvDeleteMetric(store_, 100, HVMETRIC_KIND_BINARY);
    }
    void TearDown() override {
        if (HWND frame = HvFrame_GetWindow()) DestroyWindow(frame);
        cratest::PumpMessages(20);
        HvDeleteMetric(store_, HVDOCKLAYOUT_METRIC, HVMETRIC_KIND_BINARY);
        HvDeleteMetric(store_, 100, HVMETRIC_KIND_BINARY);
        shell::App_Shutdown(app_);
    }
    HWND Open() {
        HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        if (frame) {
            ShowWindow(frame, SW_SHOWNORMAL);
            cratest::PumpMessages(30);
        }
        return frame;
    }
    HvDockWindow* Dock(int id, uint32_t flags, const WINDOWPLACEMENT* placement = nullptr) {
        HvDockWindow* dock =
            HvDockWindow_Create(flags, -1, &kOps, L"Tool", placement, id, nullptr, 0, nullptr);
        cratest::PumpMessages(10);
        return dock;
    }
    // Drags the splitter above the docked-window area to y (client coordinates of the frame).
    void DragSplitter(HWND frame, int y) {
        RECT site = RectIn(frame, HvFrame_Get()->dockSite);
        const int splitterY = site.top - 2;
        SendMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, splitterY));
        SendMessageW(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, y));
        SendMessageW(frame, WM_LBUTTONUP, 0, MAKELPARAM(100, y));
    }
    HVDOCKLAYOUT ReadRecord(int* size) {
        HVDOCKLAYOUT layout = {};
        *size = HvGetMetricBinary(store_, HVDOCKLAYOUT_METRIC, nullptr, 0);
        if (*size == static_cast<int>(sizeof layout))
            HvGetMetricBinary(store_, HVDOCKLAYOUT_METRIC, &layout, sizeof layout);
        return layout;
    }

    shell::CHvCraleApp* app_ = nullptr;
    HHVMETRIC store_ = nullptr;
};

TEST_F(FrameLayout, OpensResizesClosesAndComesBackWithItsDockedWindowsWhereTheyWere) {
    HWND frame = Open();
    ASSERT_NE(frame, nullptr);
    HvDockWindow* mixer = Dock(3, HVDOCK_F_DOCKED);
    HvDockWindow* explorer = Dock(7, HVDOCK_F_DOCKED);
    WINDOWPLACEMENT floating = {sizeof floating};
    floating.showCmd = SW_SHOWNOACTIVATE;
    floating.rcNormalPosition = {200, 150, 520, 390};
    HvDockWindow* trimmer = Dock(9, 0, &floating);
    ASSERT_TRUE(mixer && explorer && trimmer);
    HvDockWindow* toolbar = Dock(HVDOCK_ID_MAINTOOLBAR, 0);
    ASSERT_NE(toolbar, nullptr);

    // The user drags the docked-window area taller and resizes the frame.
    RECT client;
    GetClientRect(frame, &client);
    DragSplitter(frame, client.bottom / 2);
    SetWindowPos(frame, nullptr, 40, 30, 900, 640, SWP_NOZORDER);
    cratest::PumpMessages(30);
    GetClientRect(frame, &client);
    HvFrame* f = HvFrame_Get();
    const int dockHeight = f->dockSiteHeight;
    ASSERT_GT(dockHeight, 100);
    RECT status = RectIn(frame, f->statusBar);
    RECT site = RectIn(frame, f->dockSite);
    EXPECT_EQ(status.bottom, client.bottom) << "the status bar follows the new size";
    EXPECT_EQ(status.right, client.right);
    EXPECT_EQ(site.bottom, status.top);
    EXPECT_EQ(site.bottom - site.top, dockHeight) << "the area keeps the height the user gave it";
    const RECT mixerRect = RectIn(f->dockSite, mixer->window);
    const RECT explorerRect = RectIn(f->dockSite, explorer->window);
    EXPECT_LT(mixerRect.left, explorerRect.left) << "the older window sits at the left";
    const RECT trimmerRect = ScreenRect(trimmer->window);
    HvFrame_SetActiveDockWindow(explorer);

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(shell::MainFrame_RunMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(frame));

    int size = 0;
    HVDOCKLAYOUT saved = ReadRecord(&size);
    ASSERT_EQ(size, 3592);
    EXPECT_EQ(HvDockLayout_Validate(&saved), S_OK);
    EXPECT_EQ(saved.dockSiteHeight, dockHeight);
    EXPECT_EQ(saved.activeWindowId, 7);
    EXPECT_EQ(saved.entries[3].flags, static_cast<uint32_t>(HVDOCKLAYOUT_F_OPEN | HVDOCKLAYOUT_F_DOCKED));
    EXPECT_EQ(saved.entries[3].order, 0);
    EXPECT_EQ(saved.entries[3].width, mixerRect.right - mixerRect.left);
    EXPECT_EQ(saved.entries[7].flags,
              static_cast<uint32_t>(HVDOCKLAYOUT_F_OPEN | HVDOCKLAYOUT_F_DOCKED | HVDOCKLAYOUT_F_ACTIVE));
    EXPECT_EQ(saved.entries[7].order, 1);
    EXPECT_EQ(saved.entries[9].flags, static_cast<uint32_t>(HVDOCKLAYOUT_F_OPEN | HVDOCKLAYOUT_F_FLOATING));
    EXPECT_TRUE(EqualRect(&saved.entries[9].placement.rcNormalPosition, &trimmerRect));
    for (int id : {0, 1, 2, 4, 24}) EXPECT_EQ(saved.entries[id].flags, 0u) << id;

    // The next run: the frame comes back at its size, and windows opened in another order take their places.
    frame = Open();
    ASSERT_NE(frame, nullptr);
    RECT outer = ScreenRect(frame);
    EXPECT_EQ(outer.right - outer.left, 900);
    EXPECT_EQ(outer.bottom - outer.top, 640);
    f = HvFrame_Get();
    EXPECT_EQ(f->dockSiteHeight, dockHeight);
    site = RectIn(frame, f->dockSite);
    EXPECT_EQ(site.bottom - site.top, dockHeight);
    ASSERT_NE(HvFrame_GetLayoutEntry(9), nullptr);
    EXPECT_EQ(HvFrame_GetLayoutEntry(9)->flags & HVDOCKLAYOUT_F_OPEN, HVDOCKLAYOUT_F_OPEN)
        << "what was open last time can be opened again";
    explorer = Dock(7, HVDOCK_F_DOCKED);
    trimmer = Dock(9, HVDOCK_F_DOCKED);
    mixer = Dock(3, HVDOCK_F_DOCKED);
    ASSERT_TRUE(mixer && explorer && trimmer);
    const RECT mixerAgain = RectIn(f->dockSite, mixer->window);
    const RECT explorerAgain = RectIn(f->dockSite, explorer->window);
    EXPECT_TRUE(EqualRect(&mixerAgain, &mixerRect)) << Text(mixerAgain) << " was " << Text(mixerRect);
    EXPECT_TRUE(EqualRect(&explorerAgain, &explorerRect))
        << Text(explorerAgain) << " was " << Text(explorerRect);
    EXPECT_EQ(trimmer->flags & HVDOCK_F_UNDOCKED, static_cast<uint32_t>(HVDOCK_F_UNDOCKED))
        << "it was floating, so it floats";
    const RECT trimmerAgain = ScreenRect(trimmer->window);
    EXPECT_TRUE(EqualRect(&trimmerAgain, &trimmerRect));
}

TEST_F(FrameLayout, ARunWithoutWindowsLeavesTheUsersArrangementAlone) {
    HvApp_SetFlags(HVAPPF_NOWINDOWS, HVAPPF_NOWINDOWS);
    HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Dock(3, HVDOCK_F_DOCKED), nullptr);
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(shell::MainFrame_RunMessageLoop(), 0);
    HvApp_SetFlags(HVAPPF_NOWINDOWS, 0);
    int size = 0;
    ReadRecord(&size);
    EXPECT_LT(size, 0) << "no layout record written";
    EXPECT_LT(HvGetMetricBinary(store_, 100, nullptr, 0), 0) << "no frame placement written";
}

// Bytes as the settings store holds them: the area's height and window 4 floating at 100,120 - 400,320.
std::vector<uint8_t> HandBuiltRecord() {
    std::vector<uint8_t> bytes(3592, 0);
    auto put = [&](size_t offset, int32_t value) { std::memcpy(&bytes[offset], &value, 4); };
    put(0, 180); // the area's height
    put(4, -1);  // no active window
    const size_t entry = 8 + 4 * 112;
    put(entry + 0, 4);   // window id
    put(entry + 4, 0x5); // open, floating
    put(entry + 8, -1);  // kind
    put(entry + 24, 44); // placement length
    put(entry + 32, SW_SHOWNORMAL);
    put(entry + 52, 100);
    put(entry + 56, 120);
    put(entry + 60, 400);
    put(entry + 64, 320);
    return bytes;
}

TEST_F(FrameLayout, AHandBuiltRecordSizesTheAreaAndPlacesItsWindow) {
    std::vector<uint8_t> bytes = HandBuiltRecord();
    ASSERT_EQ(HvSetMetricBinary(store_, HVDOCKLAYOUT_METRIC, bytes.data(), static_cast<int>(bytes.size())),
              S_OK);
    HWND frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(HvFrame_Get()->dockSiteHeight, 180);
    RECT site = RectIn(frame, HvFrame_Get()->dockSite);
    EXPECT_EQ(site.bottom - site.top, 180);
    HvDockWindow* dock = Dock(4, HVDOCK_F_DOCKED);
    ASSERT_NE(dock, nullptr);
    RECT r = ScreenRect(dock->window);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
}

struct Damage {
    const char* what;
    size_t offset; // where a 32-bit value is written, or the record's new length when resize is set
    int32_t value;
    bool resize;
};

class DamagedLayoutRecord : public FrameLayout, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedLayoutRecord, IsIgnoredAndTheFrameOpensWithItsDefaults) {
    std::vector<uint8_t> bytes = HandBuiltRecord();
    const Damage& d = GetParam();
    if (d.resize)
        bytes.resize(d.offset);
    else
        std::memcpy(&bytes[d.offset], &d.value, 4);
    ASSERT_EQ(HvSetMetricBinary(store_, HVDOCKLAYOUT_METRIC, bytes.data(), static_cast<int>(bytes.size())),
              S_OK);
    HWND frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(HvFrame_Get()->dockSiteHeight, 0) << d.what;
    EXPECT_EQ(HvFrame_GetLayoutEntry(4), nullptr) << d.what;
    HvDockWindow* dock = Dock(4, HVDOCK_F_DOCKED);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(GetParent(dock->window), HvFrame_Get()->dockSite) << d.what << ": docked as asked";
    EXPECT_EQ(HvFrame_LoadLayoutFromSettings(), HV_E_MALFORMED);
}

constexpr size_t kEntry4 = 8 + 4 * 112;

INSTANTIATE_TEST_SUITE_P(Cases, DamagedLayoutRecord,
                         ::testing::Values(Damage{"short", 1000, 0, true}, Damage{"long", 4000, 0, true},
                                           Damage{"empty", 0, 0, true},
                                           Damage{"negative height", 0, -5, false},
                                           Damage{"active window out of range", 4, 99, false},
                                           Damage{"entry at another id", kEntry4, 5, false},
                                           Damage{"docked and floating", kEntry4 + 4, 0x7, false},
                                           Damage{"unknown flag", kEntry4 + 4, 0x105, false},
                                           Damage{"placement length", kEntry4 + 24, 40, false},
                                           Damage{"huge rectangle", kEntry4 + 60, 0x7FFFFFFF, false},
                                           Damage{"inverted rectangle", kEntry4 + 60, 50, false},
                                           Damage{"negative width", kEntry4 + 16, -1, false}),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace
