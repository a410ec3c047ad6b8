#include "hvcore/hvmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvmenu_test {

constexpr UINT kOpen = 100, kSave = 101, kQuit = 102;

// A manager whose owner answers images, keys and the state of pop-ups.
class TestManager : public CHvMenuManager {
public:
    int MenuMan_GetImageIndex(UINT command) override { return command == kOpen ? 0 : -1; }
    HMENU MenuMan_InitMenuState(HWND, HMENU menu) override {
        ++initCalls;
        EnableMenuItem(menu, kSave, MF_BYCOMMAND | MF_GRAYED);
        return menu;
    }
    BOOL MenuMan_GetAcceleratorInfo(UINT command, tHVHOTKEY* hotkey) override {
        if (command != kQuit) return FALSE;
        *hotkey = {'Q', 0, HVHOTKEY_CTRL};
        return TRUE;
    }
    int initCalls = 0;
};

std::vector<UINT> Types(HMENU menu) {
    std::vector<UINT> types;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_DATA;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii);
        types.push_back(mii.fType);
    }
    return types;
}

ULONG_PTR DataOf(HMENU menu, int position) {
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_DATA;
    GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &mii);
    return mii.dwItemData;
}

std::vector<UINT> Ids(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
    return ids;
}

class MenuManagerTest : public testing::Test {
protected:
    void SetUp() override {
        bar = CreateMenu();
        file = CreatePopupMenu();
        AppendMenuW(file, MF_STRING, kOpen, L"&Open...\tCtrl+O");
        AppendMenuW(file, MF_STRING, kSave, L"&Save");
        AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(file, MF_STRING, kQuit, L"E&xit");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
        window = CreateWindowW(L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, bar,
                               GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(window);
    }
    void TearDown() override { DestroyWindow(window); }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
        LRESULT result = -1;
        *handled = manager.MenuMan_HandleMessage(window, message, wParam, lParam, &result);
        return result;
    }

    TestManager manager;
    HWND window = nullptr;
    HMENU bar = nullptr, file = nullptr;
};

} // namespace hvmenu_test

namespace hvmenu_test {

TEST_F(MenuManagerTest, TheBarAndOpenedPopupsAreDrawnByTheManagerAndGivenBack) {
    EXPECT_EQ(manager.MenuMan_Init(nullptr), E_INVALIDARG);
    EXPECT_EQ(manager.MenuMan_AttachMenuBar(bar), E_UNEXPECTED) << "not yet bound to a window";
    ASSERT_EQ(manager.MenuMan_Init(window), S_OK);
    EXPECT_TRUE(manager.MenuMan_IsInitialized());
    EXPECT_EQ(manager.MenuMan_GetInfo(), nullptr);
    EXPECT_TRUE(Types(bar)[0] & MFT_OWNERDRAW) << "the owner's bar is taken over at once";
    EXPECT_FALSE(Types(file)[0] & MFT_OWNERDRAW) << "pop-ups only when they open";

    BOOL handled = FALSE;
    Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(manager.initCalls, 1);
    EXPECT_TRUE(GetMenuState(file, kSave, MF_BYCOMMAND) & MF_GRAYED) << "the owner brought the items up to date";
    for (UINT type : Types(file)) EXPECT_TRUE(type & MFT_OWNERDRAW);
    EXPECT_TRUE(Types(file)[2] & MFT_SEPARATOR);
    Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, TRUE), &handled);
    EXPECT_FALSE(handled) << "the window menu is the system's";

    Send(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0, &handled);
    EXPECT_FALSE(handled) << "the owner sees it too";
    for (UINT type : Types(file)) EXPECT_FALSE(type & MFT_OWNERDRAW);
    EXPECT_EQ(DataOf(file, 0), 0u) << "the item's own data is back";

    manager.MenuMan_DeInit();
    EXPECT_FALSE(manager.MenuMan_IsInitialized());
    EXPECT_FALSE(Types(bar)[0] & MFT_OWNERDRAW);
}

TEST_F(MenuManagerTest, ItemsAreMeasuredDrawnAndFoundByTheirMnemonic) {
    ASSERT_EQ(manager.MenuMan_Init(window), S_OK);
    HIMAGELIST images = ImageList_Create(20, 18, ILC_COLOR32, 1, 1);
    _hvmenuman_info info = {};
    info.fNewMenus = 1;
    info.nImages = 1;
    info.cxImage = 20;
    info.cyImage = 18;
    info.hImages = images;
    ASSERT_EQ(manager.MenuMan_SetInfo(&info), S_OK);
    EXPECT_EQ(manager.MenuMan_SetInfo(nullptr), E_POINTER);
    ASSERT_NE(manager.MenuMan_GetInfo(), nullptr);
    EXPECT_EQ(manager.MenuMan_GetInfo()->cxImage, 20);

    BOOL handled = FALSE;
    Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0, &handled);
    auto measure = [&](int position) {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemID = GetMenuItemID(file, position);
        mis.itemData = DataOf(file, position);
        BOOL h = FALSE;
        EXPECT_EQ(Send(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis), &h), TRUE);
        EXPECT_TRUE(h);
        return mis;
    };
    const MEASUREITEMSTRUCT open = measure(0), separator = measure(2), quit = measure(3);
    EXPECT_GE(open.itemHeight, 18u + 2) << "room for the image";
    EXPECT_LT(separator.itemHeight, open.itemHeight);
    // Exit has no key text of its own: the owner's stroke Ctrl+Q is shown, so it measures wider than its label.
    MEASUREITEMSTRUCT save = measure(1);
    EXPECT_GT(quit.itemWidth, save.itemWidth);

    MEASUREITEMSTRUCT foreign = {};
    foreign.CtlType = ODT_MENU;
    foreign.itemData = 12345;
    Send(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&foreign), &handled);
    EXPECT_FALSE(handled) << "items the manager did not convert are the owner's";

    // Drawing into a memory bitmap changes its pixels.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 30);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 200, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = kQuit;
    dis.itemState = ODS_SELECTED;
    dis.hDC = dc;
    dis.rcItem = {0, 0, 200, 30};
    dis.itemData = DataOf(file, 3);
    EXPECT_EQ(Send(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis), &handled), TRUE);
    EXPECT_TRUE(handled);
    EXPECT_NE(GetPixel(dc, 100, 15) & 0xFFFFFF, 0u);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    struct Case {
        wchar_t typed;
        LRESULT expected;
    } cases[] = {{L'x', MAKELRESULT(3, MNC_EXECUTE)}, {L'S', MAKELRESULT(1, MNC_EXECUTE)}, {L'o', MAKELRESULT(0, MNC_EXECUTE)}};
    for (const Case& c : cases) {
        LRESULT answer = Send(WM_MENUCHAR, MAKEWPARAM(c.typed, MF_POPUP), reinterpret_cast<LPARAM>(file), &handled);
        EXPECT_TRUE(handled) << static_cast<char>(c.typed);
        EXPECT_EQ(answer, c.expected) << static_cast<char>(c.typed);
    }
    Send(WM_MENUCHAR, MAKEWPARAM(L'z', MF_POPUP), reinterpret_cast<LPARAM>(file), &handled);
    EXPECT_FALSE(handled) << "an unknown letter is left to the system";

    manager.MenuMan_DeInit();
    ImageList_Destroy(images);
}

TEST(CleanMenu, LeadingTrailingAndDoubledSeparatorsAndEmptyPopupsGo) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 1, L"One");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), L"Empty");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 2, L"Two");
    HMENU full = CreatePopupMenu();
    AppendMenuW(full, MF_STRING, 4, L"Inner");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(full), L"Full");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    EXPECT_EQ(HvCleanMenu(menu, 0, -1), 4);
    EXPECT_EQ(Ids(menu), (std::vector<UINT>{1, 0, 2, static_cast<UINT>(-1)}));
    EXPECT_EQ(GetSubMenu(menu, 3), full);
    EXPECT_EQ(HvCleanMenu(menu, 0, -1), 0) << "a tidy menu stays";
    DestroyMenu(menu);

    // Only the range is tidied.
    HMENU ranged = CreatePopupMenu();
    AppendMenuW(ranged, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(ranged, MF_STRING, 1, L"One");
    AppendMenuW(ranged, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(ranged, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(ranged, MF_STRING, 2, L"Two");
    EXPECT_EQ(HvCleanMenu(ranged, 1, 3), 2);
    EXPECT_EQ(Ids(ranged), (std::vector<UINT>{0, 1, 2}));
    DestroyMenu(ranged);
    EXPECT_EQ(HvCleanMenu(nullptr, 0, -1), 0);
}

} // namespace hvmenu_test
