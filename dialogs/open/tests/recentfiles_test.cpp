#include "dialogs/open/recentfiles.h"

#include "dialogs/prefs/prefs.h"

#include "hvcore/hvmetric.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recentfiles_test {

class RecentFiles : public testing::Test {
protected:
    void SetUp() override {
        saved_ = new tHVAPPPREFS(g_AppPrefs);
        const std::wstring product = L"CraleRecentTest" + std::to_wstring(GetCurrentProcessId());
        keyPath_ = L"Software\\QuenmarkTest\\" + product;
        ASSERT_EQ(HvMetric_OpenRegHiveAndVersion(&store_, HKEY_CURRENT_USER, L"QuenmarkTest", product.c_str(), 0,
                                                 nullptr),
                  S_OK);
        previous_ = HvMetric_GetDefault();
        HvMetric_SetDefault(store_);
        window_ = CreateWindowW(L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuW(file, MF_STRING, 32130, L"&Open");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
        SetMenu(window_, bar);
        g_AppPrefs.maximumRecentFilesInMenu = 3;
        g_AppPrefs.enableRecentFilesMenu = 1;
        g_AppPrefs.showFullPathsForRecentFiles = 1;
        RecentFiles_Reload(window_, &list_);
    }
    void TearDown() override {
        RecentFiles_Store(window_, &list_);
        DestroyWindow(window_);
        HvMetric_SetDefault(previous_);
        HvMetric_Close(store_);
        RegDeleteTreeW(HKEY_CURRENT_USER, keyPath_.c_str());
        g_AppPrefs = *saved_;
        delete saved_;
    }
    HMENU File() const { return GetSubMenu(GetMenu(window_), 0); }
    // The menu's texts after its first (fixed) item.
    std::vector<std::wstring> Items() const {
        std::vector<std::wstring> items;
        HMENU menu = File();
        for (int i = 1; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[300] = L"";
            GetMenuStringW(menu, static_cast<UINT>(i), text, 300, MF_BYPOSITION);
            items.push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) ? L"-" : text);
        }
        return items;
    }

    tHVRECENTFILES list_ = {};
    HWND window_ = nullptr;

private:
    tHVAPPPREFS* saved_ = nullptr;
    std::wstring keyPath_;
    HHVMETRIC store_ = nullptr;
    HHVMETRIC previous_ = nullptr;
};

TEST_F(RecentFiles, AddsMovesDropsAndRemovesEntries) {
    EXPECT_TRUE(Items().empty()) << "an empty store gives no separator";
    RecentFiles_Add(window_, L"C:\\p\\a.crp", &list_);
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"-", L"&1 C:\\p\\a.crp"}));
    RecentFiles_Add(window_, L"C:\\p\\b.crp", &list_);
    RecentFiles_Add(window_, L"C:\\p\\c.crp", &list_);
    RecentFiles_Add(window_, L"C:\\p\\d.crp", &list_);
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"-", L"&1 C:\\p\\d.crp", L"&2 C:\\p\\c.crp", L"&3 C:\\p\\b.crp"}))
        << "a full list drops its last entry";
    RecentFiles_Add(window_, L"c:\\P\\B.crp", &list_);
    EXPECT_EQ(Items()[1], L"&1 c:\\P\\B.crp") << "a known path moves to the top";
    EXPECT_EQ(Items().size(), 4u);
    RecentFiles_Add(window_, L"c:\\P\\B.crp", &list_);
    EXPECT_EQ(list_.count, 3);
    EXPECT_EQ(RecentFiles_Remove(window_, L"C:\\p\\d.crp", &list_), S_OK);
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"-", L"&1 c:\\P\\B.crp", L"&2 C:\\p\\c.crp"}));
    EXPECT_EQ(RecentFiles_Remove(window_, L"C:\\p\\nothere.crp", &list_), E_FAIL);
    RecentFiles_Remove(window_, L"c:\\p\\b.crp", &list_);
    RecentFiles_Remove(window_, L"C:\\p\\c.crp", &list_);
    EXPECT_TRUE(Items().empty()) << "removing the last entry removes the separator";
}

TEST_F(RecentFiles, TheListComesBackFromTheStore) {
    RecentFiles_Add(window_, L"C:\\p\\a.crp", &list_);
    RecentFiles_Add(window_, L"C:\\p\\b.crp", &list_);
    RecentFiles_Store(window_, &list_);
    EXPECT_TRUE(Items().empty());
    DWORD marker = 0;
    EXPECT_EQ(HvGetMetricBinary(nullptr, 1001, &marker, 4), 4);
    EXPECT_EQ(marker, 400u);
    wchar_t path[260];
    HvGetMetricString(nullptr, 1000, path, 260);
    EXPECT_STREQ(path, L"C:\\p\\b.crp");
    RecentFiles_Reload(window_, &list_);
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"-", L"&1 C:\\p\\b.crp", L"&2 C:\\p\\a.crp"}));
}

TEST_F(RecentFiles, MenuTextsNumberTheFilesAndDoubleAmpersands) {
    wchar_t text[HVRECENTFILE_MENUTEXT];
    RecentFiles_FormatMenuText(2, L"C:\\Rock & Roll\\A&B.crp", text, HVRECENTFILE_MENUTEXT);
    EXPECT_STREQ(text, L"&2 C:\\Rock && Roll\\A&&B.crp");
    g_AppPrefs.showFullPathsForRecentFiles = 0;
    RecentFiles_FormatMenuText(1, L"C:\\Rock & Roll\\A&B.crp", text, HVRECENTFILE_MENUTEXT);
    EXPECT_STREQ(text, L"&1 A&&B.crp") << "file names only, the stored path stays whole";
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'x');
    RecentFiles_FormatMenuText(1, longPath.c_str(), text, HVRECENTFILE_MENUTEXT);
    EXPECT_EQ(std::wcslen(text), static_cast<size_t>(HVRECENTFILE_MENUTEXT - 1));
}

TEST_F(RecentFiles, AnEntryThatNoLongerOpensDropsOut) {
    RecentFiles_Add(window_, L"C:\\no\\such\\project.crp", &list_);
    EXPECT_LT(RecentFiles_Open(window_, 0, &list_), 0);
    EXPECT_EQ(list_.count, 0);
    EXPECT_TRUE(Items().empty());
    g_AppPrefs.enableRecentFilesMenu = 0;
    EXPECT_EQ(RecentFiles_Open(window_, 0, &list_), E_FAIL);
}

} // namespace recentfiles_test
