#include "hvcore/hvmetricenum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

class MetricTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quenmark\\CraleTest");
        ASSERT_EQ(HvMetric_OpenRegHiveAndVersion(&store, HKEY_CURRENT_USER, L"Quenmark", L"CraleTest",
                                                 0x0C000000, nullptr),
                  S_OK);
    }
    void TearDown() override {
        HvMetric_Close(store);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quenmark\\CraleTest");
    }
    HHVMETRIC store = nullptr;
};

TEST_F(MetricTest, KeyIsCompanyProductVersionAndValuesAreIdsOfTheirKind) {
    ASSERT_EQ(HvSetMetric(store, 100, 77), S_OK);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Quenmark\\CraleTest\\12.0", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, L"100", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(HVMETRIC_KIND_NUMBER));
    EXPECT_EQ(value, 77u);
    RegCloseKey(key);
}

TEST_F(MetricTest, NumbersClampAndMissingKeepsDefault) {
    EXPECT_EQ(HvGetMetricEx(store, 5, 1, 10, 4), 4);
    HvSetMetric(store, 5, 50);
    EXPECT_EQ(HvGetMetricEx(store, 5, 1, 10, 4), 10);
    HvSetMetric(store, 5, static_cast<DWORD>(-3));
    EXPECT_EQ(HvGetMetricEx(store, 5, 1, 10, 4), 1);
    DWORD v = 99;
    EXPECT_LT(HvGetMetric(store, 6, &v), 0);
    EXPECT_EQ(v, 99u);
}

TEST_F(MetricTest, BinaryReturnsStoredSizeAndCopiesWhatFits) {
    const unsigned char data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_EQ(HvSetMetricBinary(store, 3900, data, 10), S_OK);
    EXPECT_EQ(HvGetMetricBinary(store, 3900, nullptr, 0), 10);
    unsigned char small[4] = {};
    EXPECT_EQ(HvGetMetricBinary(store, 3900, small, 4), 10);
    EXPECT_EQ(small[3], 4);
    EXPECT_LT(HvGetMetricBinary(store, 3901, small, 4), 0);
}

TEST_F(MetricTest, StringsExistenceKindsAndDeletion) {
    ASSERT_EQ(HvSetMetricString(store, 7, L"hello"), S_OK);
    wchar_t buf[4];
    EXPECT_EQ(HvGetMetricString(store, 7, buf, 4), 3);
    EXPECT_STREQ(buf, L"hel");
    EXPECT_EQ(HvDoesMetricExist(store, 7, HVMETRIC_KIND_STRING), S_OK);
    EXPECT_NE(HvDoesMetricExist(store, 7, HVMETRIC_KIND_NUMBER), S_OK) << "a value of another kind is not it";
    EXPECT_EQ(HvDeleteMetric(store, 7, HVMETRIC_KIND_STRING), S_OK);
    EXPECT_NE(HvDoesMetricExist(store, 7, HVMETRIC_KIND_STRING), S_OK);
}

TEST_F(MetricTest, SubKeysAndTheDefaultStore) {
    HHVMETRIC app = nullptr;
    ASSERT_EQ(HvMetric_OpenSubKey(&app, store, L"Application"), S_OK);
    HvMetric_SetDefault(app);
    EXPECT_EQ(HvSetMetric(nullptr, 1, 5), S_OK);
    DWORD v = 0;
    EXPECT_EQ(HvGetMetric(app, 1, &v), S_OK);
    EXPECT_EQ(v, 5u);
    HvMetric_Close(app);
    EXPECT_EQ(HvMetric_GetDefault(), nullptr) << "closing the default store clears it";
    EXPECT_EQ(HvSetMetric(nullptr, 1, 5), E_HANDLE);
}

} // namespace

namespace hvmetric_enum_test {

struct Seen {
    std::vector<std::tuple<UINT, int, std::string>> values;
};

BOOL Collect(void* context, UINT id, int kind, const void* data, DWORD size) {
    static_cast<Seen*>(context)->values.emplace_back(id, kind, std::string(static_cast<const char*>(data), size));
    return TRUE;
}

TEST_F(MetricTest, EnumeratesTheValuesNamedByIdsWithTheirKindAndBytes) {
    HvSetMetric(store, 10016, 44100);
    HvSetMetricBinary(store, 10014, "12345678", 8);
    HvSetMetricString(store, 10006, L"C:\\p.crp");
    HKEY key = HvMetric_GetKey(store);
    RegSetValueExW(key, L"name", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4);
    RegSetValueExW(key, L"010", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4);
    Seen seen;
    ASSERT_EQ(HvMetric_EnumValues(store, Collect, &seen), S_OK);
    ASSERT_EQ(seen.values.size(), 3u) << "names that are no metric id are left out";
    std::sort(seen.values.begin(), seen.values.end());
    EXPECT_EQ(std::get<0>(seen.values[0]), 10006u);
    EXPECT_EQ(std::get<1>(seen.values[0]), HVMETRIC_KIND_STRING);
    EXPECT_EQ(std::get<2>(seen.values[0]).size(), 18u);
    EXPECT_EQ(std::get<1>(seen.values[1]), HVMETRIC_KIND_BINARY);
    EXPECT_EQ(std::get<2>(seen.values[1]), "12345678");
    EXPECT_EQ(std::get<1>(seen.values[2]), HVMETRIC_KIND_NUMBER);
    int calls = 0;
    HvMetric_EnumValues(
        store, [](void* c, UINT, int, const void*, DWORD) -> BOOL { return ++*static_cast<int*>(c) < 2; }, &calls);
    EXPECT_EQ(calls, 2) << "a visit that answers FALSE ends the walk";
}

} // namespace hvmetric_enum_test
