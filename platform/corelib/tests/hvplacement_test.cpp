#include "hvcore/hvplacement.h"

#include <gtest/gtest.h>

namespace hvplacement_test {

class PlacementTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quenmark\\CraleTestPlacement");
        ASSERT_EQ(HvMetric_OpenRegHiveAndVersion(&store, HKEY_CURRENT_USER, L"Quenmark", L"CraleTestPlacement",
                                                 0x0C000000, nullptr),
                  S_OK);
    }
    void TearDown() override {
        HvMetric_Close(store);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quenmark\\CraleTestPlacement");
    }
    HHVMETRIC store = nullptr;
};

RECT WorkArea() {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

} // namespace hvplacement_test

namespace hvplacement_test {

TEST_F(PlacementTest, NothingStoredGivesTheDefaultOnlyWhenAskedFor) {
    WINDOWPLACEMENT p = {};
    p.showCmd = 77;
    EXPECT_EQ(HvLoadWindowPlacement(store, 9, &p, HVPLACEMENT_STORED), S_FALSE);
    EXPECT_EQ(p.showCmd, 77u) << "left untouched";
    EXPECT_EQ(HvLoadWindowPlacement(store, 9, &p, HVPLACEMENT_DEFAULT), S_FALSE);
    EXPECT_EQ(p.length, sizeof p);
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    const RECT work = WorkArea();
    const RECT& r = p.rcNormalPosition;
    EXPECT_EQ(r.right - r.left, (work.right - work.left) * 3 / 4);
    EXPECT_EQ(r.bottom - r.top, (work.bottom - work.top) * 3 / 4);
    EXPECT_NEAR((r.left + r.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_EQ(HvLoadWindowPlacement(store, 9, nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(HvLoadWindowPlacement(store, 9, &p, 3), E_INVALIDARG);
}

TEST_F(PlacementTest, AStoredPlacementRoundTripsAndAWrongSizedOneIsIgnored) {
    HWND window = CreateWindowW(L"STATIC", L"", WS_OVERLAPPEDWINDOW, 30, 40, 400, 300, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(window);
    ASSERT_EQ(HvWindowPlacement(store, 5, window), S_OK);
    DestroyWindow(window);
    WINDOWPLACEMENT p = {};
    ASSERT_EQ(HvLoadWindowPlacement(store, 5, &p, HVPLACEMENT_STORED), S_OK);
    EXPECT_EQ(p.rcNormalPosition.right - p.rcNormalPosition.left, 400);
    EXPECT_EQ(p.rcNormalPosition.bottom - p.rcNormalPosition.top, 300);
    EXPECT_EQ(HvWindowPlacement(store, 5, nullptr), E_INVALIDARG);

    const BYTE shortRecord[20] = {};
    ASSERT_EQ(HvSetMetricBinary(store, 6, shortRecord, sizeof shortRecord), S_OK);
    EXPECT_EQ(HvLoadWindowPlacement(store, 6, &p, HVPLACEMENT_STORED), S_FALSE);
    WINDOWPLACEMENT bad = {};
    bad.length = 12; // a record of the right size whose own length is wrong
    ASSERT_EQ(HvSetMetricBinary(store, 7, &bad, sizeof bad), S_OK);
    EXPECT_EQ(HvLoadWindowPlacement(store, 7, &p, HVPLACEMENT_STORED), S_FALSE);
}

TEST(PlacementFix, MinimisedSmallAndOffscreenPlacementsAreMadeUsable) {
    const RECT work = WorkArea();
    WINDOWPLACEMENT p = {};
    p.showCmd = SW_SHOWMINIMIZED;
    p.flags = WPF_RESTORETOMAXIMIZED;
    p.rcNormalPosition = {work.right + 5000, work.bottom + 5000, work.right + 5050, work.bottom + 5040};
    EXPECT_TRUE(HvFixWindowPlacement(&p));
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED)) << "restores to maximised";
    const RECT& r = p.rcNormalPosition;
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 150);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);

    p.showCmd = SW_MINIMIZE;
    p.flags = 0;
    HvFixWindowPlacement(&p);
    EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

    WINDOWPLACEMENT fine = {};
    fine.showCmd = SW_SHOWMAXIMIZED;
    fine.rcNormalPosition = {work.left + 10, work.top + 10, work.left + 410, work.top + 310};
    EXPECT_FALSE(HvFixWindowPlacement(&fine));
    EXPECT_EQ(fine.length, sizeof fine);

    WINDOWPLACEMENT huge = {};
    huge.showCmd = SW_SHOWNORMAL;
    huge.rcNormalPosition = {work.left - 100, work.top, work.right + 900, work.bottom + 900};
    EXPECT_TRUE(HvFixWindowPlacement(&huge));
    EXPECT_EQ(huge.rcNormalPosition.left, work.left);
    EXPECT_EQ(huge.rcNormalPosition.right, work.right);
    EXPECT_EQ(huge.rcNormalPosition.bottom, work.bottom);
    EXPECT_FALSE(HvFixWindowPlacement(nullptr));
}

} // namespace hvplacement_test
