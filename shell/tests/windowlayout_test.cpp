// Window layouts: layout files written and read back, hand-written and damaged files, the slots with their
// menu texts, the save-layout-as dialog reached from a slot's save command, and older blocks converted.
#include "shell/docklayout.h"
#include "shell/frame.h"
#include "shell/frame_internal.h"
#include "shell/mainframe.h"
#include "shell/windowlayout.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace windowlayout_test {

// Files of this test process only: other test programs run beside it.
std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring own = std::wstring(folder) + L"windowlayout_test_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(own.c_str(), nullptr);
    return own + L"\\" + name;
}

// Runs a step on the first dialog of this thread that shows up while a command runs its modal loop. A dialog
// that is still there after the time-out is cancelled, so that a wrong turn fails the test instead of hanging
// it.
class DialogDriver {
public:
    DialogDriver(const wchar_t* caption, std::function<void(HWND)> step) {
        s_caption = caption;
        s_step = std::move(step);
        s_started = GetTickCount();
        s_ran = false;
        m_timer = SetTimer(nullptr, 0, 50, &DialogDriver::Tick);
    }
    ~DialogDriver() {
        KillTimer(nullptr, m_timer);
        s_step = nullptr;
    }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;
    static bool Ran() { return s_ran; }

private:
    static HWND FindDialog() {
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM parameter) -> BOOL {
                wchar_t text[128] = L"";
                GetWindowTextW(window, text, 128);
                if (IsWindowVisible(window) && s_caption == text) {
                    *reinterpret_cast<HWND*>(parameter) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = FindDialog();
        if (dialog && !s_ran && s_step) {
            s_ran = true;
            s_step(dialog);
        } else if (dialog && GetTickCount() - s_started > 10000) {
            ADD_FAILURE() << "the dialog was still open after its step";
            EndDialog(dialog, IDCANCEL);
        }
    }
    static inline std::wstring s_caption;
    static inline std::function<void(HWND)> s_step;
    static inline DWORD s_started = 0;
    static inline bool s_ran = false;
    UINT_PTR m_timer = 0;
};

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

void WriteText(const std::wstring& path, const std::string& text) {
    std::ofstream out(Narrow(path), std::ios::binary | std::ios::trunc);
    out << text;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// A layout file as the XML preference form keeps it, written by hand.
std::string LayoutXml(int version, const std::vector<uint8_t>& block, const char* extra = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XMLPrefs>\n  <Pref Name=\"WindowLayoutVersion\" Type=\"int\">" +
           std::to_string(version) + "</Pref>\n  <Pref Name=\"WindowLayout\" Type=\"binary\">" + Hex(block) +
           "</Pref>\n" + extra + "</XMLPrefs>\n";
}

RECT WorkArea() {
    RECT area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// A valid block with one docked window recorded.
HVDOCKLAYOUT SampleLayout(int dockHeight) {
    HVDOCKLAYOUT layout;
    HvDockLayout_Reset(&layout);
    layout.dockSiteHeight = dockHeight;
    HVDOCKLAYOUTENTRY& e = layout.entries[3];
    e.windowId = 3;
    e.flags = HVDOCKLAYOUT_F_OPEN | HVDOCKLAYOUT_F_DOCKED;
    e.kind = 3;
    e.width = 300;
    e.placement.length = sizeof(WINDOWPLACEMENT);
    e.placement.rcNormalPosition = {0, 0, 300, 200};
    return layout;
}

TEST(WindowLayoutFile, WritesTheBlockWithVersionAndWorkAreaAndReadsItBack) {
    const std::wstring path = TempPath(L"crale_layout_roundtrip.CraleWindowLayout");
    DeleteFileW(path.c_str());
    HVDOCKLAYOUT layout = SampleLayout(240);
    ASSERT_EQ(WindowLayout_WriteFile(path.c_str(), &layout, sizeof layout), S_OK);
    HVDOCKLAYOUT read;
    WindowLayoutFileInfo info = {};
    uint32_t bytes = 0;
    ASSERT_EQ(WindowLayout_ReadFile(path.c_str(), &info, &read, sizeof read, &bytes), S_OK);
    EXPECT_EQ(bytes, 3592u);
    EXPECT_EQ(std::memcmp(&read, &layout, sizeof read), 0);
    const RECT area = WorkArea();
    EXPECT_EQ(info.version, 9);
    EXPECT_EQ(info.width, area.right - area.left);
    EXPECT_EQ(info.height, area.bottom - area.top);
    int32_t version = 0;
    EXPECT_EQ(WindowLayout_ReadVersion(path.c_str(), &version), S_OK);
    EXPECT_EQ(version, 9);
    // Writing again updates the file in place of a new one.
    layout.dockSiteHeight = 300;
    ASSERT_EQ(WindowLayout_WriteFile(path.c_str(), &layout, sizeof layout), S_OK);
    ASSERT_EQ(WindowLayout_ReadFile(path.c_str(), &info, &read, sizeof read, &bytes), S_OK);
    EXPECT_EQ(read.dockSiteHeight, 300);
    DeleteFileW(path.c_str());
}

TEST(WindowLayoutFile, AHandWrittenFileWithoutTheWorkAreaTakesTheCurrentOne) {
    const std::wstring path = TempPath(L"crale_layout_hand.CraleWindowLayout");
    std::vector<uint8_t> block(1512, 0);
    block[0] = 0x20; // the docked area's height, 32
    WriteText(path, LayoutXml(8, block, "  <Pref Name=\"width\" Type=\"int\">1024</Pref>\n"));
    std::vector<uint8_t> read(4000);
    WindowLayoutFileInfo info = {};
    uint32_t bytes = 0;
    ASSERT_EQ(WindowLayout_ReadFile(path.c_str(), &info, read.data(), 4000, &bytes), S_OK);
    EXPECT_EQ(bytes, 1512u);
    EXPECT_EQ(read[0], 0x20);
    EXPECT_EQ(info.version, 8);
    EXPECT_EQ(info.width, 1024);
    EXPECT_EQ(info.height, WorkArea().bottom - WorkArea().top);
    DeleteFileW(path.c_str());
}

struct BadFile {
    const char* name;
    std::string content; // empty: no file at all
    HRESULT expected;
};

class WindowLayoutBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(WindowLayoutBadFile, IsRefusedWithItsCodeAndNothingRead) {
    const std::wstring path = TempPath(L"crale_layout_bad.CraleWindowLayout");
    DeleteFileW(path.c_str());
    if (!GetParam().content.empty()) WriteText(path, GetParam().content);
    std::vector<uint8_t> read(4000, 0xEE);
    uint32_t bytes = 77;
    EXPECT_EQ(WindowLayout_ReadFile(path.c_str(), nullptr, read.data(), 4000, &bytes), GetParam().expected);
    EXPECT_EQ(bytes, 0u);
    DeleteFileW(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowLayoutBadFile,
    ::testing::Values(BadFile{"missing", "", HV_E_OPENFILE},
                      BadFile{"newer", LayoutXml(10, std::vector<uint8_t>(3592)), HV_E_METAITEMBAD},
                      BadFile{"older than 2", LayoutXml(1, std::vector<uint8_t>(1000)), HV_E_METAITEMBAD},
                      BadFile{"no version", "<XMLPrefs><Pref Name=\"WindowLayout\" Type=\"binary\">00</Pref></XMLPrefs>",
                              HV_E_MALFORMED},
                      BadFile{"no block", "<XMLPrefs><Pref Name=\"WindowLayoutVersion\" Type=\"int\">9</Pref></XMLPrefs>",
                              HV_E_MALFORMED},
                      BadFile{"cut short", LayoutXml(9, std::vector<uint8_t>(3592)).substr(0, 300), HV_E_MALFORMED},
                      BadFile{"odd hex", "<XMLPrefs><Pref Name=\"WindowLayout\" Type=\"binary\">abc</Pref></XMLPrefs>",
                              HV_E_MALFORMED},
                      BadFile{"binary noise", std::string("\x01\xFF\xFE<XMLPrefs>\x80\x81", 15), HV_E_MALFORMED}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

TEST(WindowLayoutFile, ArgumentsAndEmptySlotsAreRefused) {
    uint32_t bytes = 0;
    int32_t version = 5;
    EXPECT_EQ(WindowLayout_ReadFile(L"x", nullptr, nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(WindowLayout_ReadVersion(L"", &version), HV_E_VOLUMEROOT);
    EXPECT_EQ(version, 0);
    EXPECT_EQ(WindowLayout_ReadVersion(L"x", nullptr), E_INVALIDARG);
    EXPECT_EQ(WindowLayout_ReadSlot(10, nullptr, nullptr, 0, &bytes), E_INVALIDARG);
    EXPECT_EQ(WindowLayout_ReadSlotVersion(-1, &version), E_INVALIDARG);
    WindowLayout_GetSlotPath(4)[0] = 0;
    EXPECT_EQ(WindowLayout_ReadSlot(4, nullptr, nullptr, 0, &bytes), HV_E_OPENFILE);
    EXPECT_EQ(WindowLayout_WriteSlot(4, &bytes, 4), HV_E_OPENFILE);
    EXPECT_EQ(WindowLayout_BlockSizeOfVersion(2), 1072u);
    EXPECT_EQ(WindowLayout_BlockSizeOfVersion(8), 1512u);
    EXPECT_EQ(WindowLayout_BlockSizeOfVersion(9), 3592u);
    EXPECT_EQ(WindowLayout_BlockSizeOfVersion(10), 0u);
    EXPECT_EQ(WindowLayout_BlockSizeOfVersion(1), 0u);
}

class WindowLayoutFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame of an earlier test posted the quit that ends a program when it went; a dialog's loop would
        // take it and end at once.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(WindowLayout_RegisterCommands(), S_OK);
        for (int i = 0; i < WindowLayout_SlotCount; ++i) WindowLayout_GetSlotPath(i)[0] = 0;
        WindowLayout_SetActiveSlot(-1);
        path = TempPath(L"crale_layout_slot.CraleWindowLayout");
        DeleteFileW(path.c_str());
    }
    void TearDown() override {
        HvFrame_UnregisterCommands(WindowLayout_OnFrameCommand, nullptr);
        if (frame) DestroyWindow(frame);
        for (int i = 0; i < WindowLayout_SlotCount; ++i) WindowLayout_GetSlotPath(i)[0] = 0;
        WindowLayout_SetActiveSlot(-1);
        DeleteFileW(path.c_str());
    }
    // The View menu's submenu that holds the slots.
    HMENU LayoutMenu() {
        HMENU bar = GetMenu(frame);
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
            HMENU top = GetSubMenu(bar, i);
            for (int j = 0; top && j < GetMenuItemCount(top); ++j)
                if (HMENU sub = GetSubMenu(top, j); sub && GetMenuState(sub, 32260, MF_BYCOMMAND) != UINT(-1))
                    return sub;
        }
        return nullptr;
    }
    std::wstring ItemText(UINT id) {
        wchar_t text[256] = L"";
        GetMenuStringW(GetMenu(frame), id, text, 256, MF_BYCOMMAND);
        return text;
    }
    bool Greyed(UINT id) { return (GetMenuState(GetMenu(frame), id, MF_BYCOMMAND) & MF_GRAYED) != 0; }

    HWND frame = nullptr;
    std::wstring path;
};

TEST_F(WindowLayoutFrame, ASlotSavedAndLoadedBringsTheArrangementBackAndTheMenuMarksChanges) {
    lstrcpyW(WindowLayout_GetSlotPath(2), path.c_str());
    HvFrame_GetLayout()->dockSiteHeight = 210;
    HvFrame_Get()->dockSiteHeight = 210;
    ASSERT_EQ(HvFrame_SaveLayoutToFile(path.c_str()), S_OK);
    SendMessageW(frame, WM_COMMAND, 32252, 0); // save to slot 2: its file exists, so no dialog asks for a name
    ASSERT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WindowLayout_GetActiveSlot(), 2);
    EXPECT_FALSE(HvFrame_IsLayoutModified(2));
    WindowLayout_UpdateUserMenu(LayoutMenu());
    EXPECT_EQ(ItemText(32262), L"&2 crale_layout_slot");
    EXPECT_EQ(ItemText(32260), L"&0 (empty)");
    EXPECT_TRUE(Greyed(32260));
    EXPECT_FALSE(Greyed(33471));
    EXPECT_FALSE(Greyed(33474));
    EXPECT_TRUE(GetMenuState(GetMenu(frame), 32262, MF_BYCOMMAND) & MF_CHECKED);

    HvFrame_Get()->dockSiteHeight = 330;
    EXPECT_TRUE(HvFrame_IsLayoutModified(2));
    WindowLayout_UpdateUserMenu(LayoutMenu());
    EXPECT_EQ(ItemText(32262), L"&2 crale_layout_slot *");

    WindowLayout_SetActiveSlot(-1);
    SendMessageW(frame, WM_COMMAND, 32262, 0); // load slot 2
    EXPECT_EQ(HvFrame_Get()->dockSiteHeight, 210);
    EXPECT_EQ(WindowLayout_GetActiveSlot(), 2);

    // The active slot's file gone: greyed with its name, and Save Layout stays enabled.
    DeleteFileW(path.c_str());
    WindowLayout_UpdateUserMenu(LayoutMenu());
    EXPECT_EQ(ItemText(32262), L"&2 crale_layout_slot");
    EXPECT_TRUE(Greyed(32262));
    EXPECT_FALSE(Greyed(33471));

    SendMessageW(frame, WM_COMMAND, 33473, 0); // default layout
    EXPECT_EQ(WindowLayout_GetActiveSlot(), -1);
    WindowLayout_UpdateUserMenu(LayoutMenu());
    EXPECT_TRUE(Greyed(33471));
    EXPECT_TRUE(Greyed(33474));
}

TEST_F(WindowLayoutFrame, AnOlderFileLoadsConvertedAndADamagedOneChangesNothing) {
    std::vector<uint8_t> block(1512, 0);
    HVDOCKLAYOUT sample = SampleLayout(180);
    std::memcpy(block.data(), &sample, block.size()); // the header and the first 13 entries
    WriteText(path, LayoutXml(8, block));
    ASSERT_EQ(HvFrame_LoadWindowLayout(path.c_str(), 0), S_OK);
    EXPECT_EQ(HvFrame_Get()->dockSiteHeight, 180);
    EXPECT_EQ(HvFrame_GetLayout()->entries[3].width, 300);

    WriteText(path, LayoutXml(9, std::vector<uint8_t>(100)));
    EXPECT_EQ(HvFrame_LoadWindowLayout(path.c_str(), 0), HV_E_MALFORMED) << "a block of the wrong length";
    WriteText(path, "<XMLPrefs><Pref Name=");
    EXPECT_EQ(HvFrame_LoadWindowLayout(path.c_str(), 0), HV_E_MALFORMED);
    EXPECT_EQ(HvFrame_Get()->dockSiteHeight, 180) << "nothing applied";
}

TEST_F(WindowLayoutFrame, SavingToAnEmptySlotAsksForANameAndSavesToTheSlotChosen) {
    // The dialog opens with slot 5 chosen; the test names the layout, picks slot 7 and confirms.
    const std::wstring name = L"crale test layout " + std::to_wstring(GetCurrentProcessId());
    {
        DialogDriver driver(L"Save Layout As", [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
        SendMessageW(frame, WM_COMMAND, 32255, 0);
        EXPECT_TRUE(DialogDriver::Ran());
        EXPECT_EQ(WindowLayout_GetActiveSlot(), -1) << "Cancel changes nothing";
        for (int i = 0; i < WindowLayout_SlotCount; ++i) EXPECT_EQ(WindowLayout_GetSlotPath(i)[0], 0) << i;
    }
    {
        DialogDriver driver(L"Save Layout As", [&](HWND dialog) {
            EXPECT_EQ(SendDlgItemMessageW(dialog, 33166, CB_GETCURSEL, 0, 0), 5) << "the slot of the command";
            SetDlgItemTextW(dialog, 33168, L"bad:name");
            SendMessageW(dialog, WM_COMMAND, IDOK, 0); // refused: the dialog stays
            EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog));
            SetDlgItemTextW(dialog, 33168, name.c_str());
            SendDlgItemMessageW(dialog, 33166, CB_SETCURSEL, 7, 0);
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        SendMessageW(frame, WM_COMMAND, 32255, 0);
        EXPECT_TRUE(DialogDriver::Ran()) << "saving to an empty slot asks for a name";
    }
    const std::wstring written(WindowLayout_GetSlotPath(7));
    EXPECT_EQ(WindowLayout_GetActiveSlot(), 7);
    EXPECT_EQ(WindowLayout_GetSlotPath(5)[0], 0) << "slot 5 stays empty";
    ASSERT_NE(written.find(name + L".CraleWindowLayout"), std::wstring::npos) << written.c_str();
    int32_t version = 0;
    EXPECT_EQ(WindowLayout_ReadSlotVersion(7, &version), S_OK);
    EXPECT_EQ(version, 9);
    DeleteFileW(written.c_str());
}

TEST_F(WindowLayoutFrame, TheStandardMenuGreysMissingFilesAndDropsItsSparePlaceholder) {
    HMENU menu = LayoutMenu();
    ASSERT_NE(GetMenuState(GetMenu(frame), 44772, MF_BYCOMMAND), static_cast<UINT>(-1));
    WindowLayout_UpdateStandardMenu(menu);
    EXPECT_EQ(GetMenuState(GetMenu(frame), 44772, MF_BYCOMMAND), static_cast<UINT>(-1)) << "the third placeholder goes";
    EXPECT_EQ(ItemText(44770), L"Audio Mixing (file not found)");
    EXPECT_TRUE(Greyed(44770));
    EXPECT_TRUE(Greyed(44771));
}

} // namespace windowlayout_test
