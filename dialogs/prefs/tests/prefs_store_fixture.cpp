#include "prefs_store_fixture.h"

#include "dialogs/prefs/prefs.h"

namespace prefs_test {

void StoreTest::SetUp() {
    const std::wstring product = L"CralePrefsTest" + std::to_wstring(GetCurrentProcessId());
    keyPath = L"Software\\QuenmarkTest\\" + product;
    RegDeleteTreeW(HKEY_CURRENT_USER, keyPath.c_str());
    HHVMETRIC hive = nullptr;
    ASSERT_EQ(HvMetric_OpenRegHiveAndVersion(&hive, HKEY_CURRENT_USER, L"QuenmarkTest", product.c_str(), 0,
                                             nullptr),
              S_OK);
    ASSERT_EQ(HvMetric_OpenSubKey(&store, hive, L"Application"), S_OK);
    HvMetric_Close(hive);
    keyPath += L"\\Application";
    previousDefault = HvMetric_GetDefault();
    HvMetric_SetDefault(store);
}

void StoreTest::TearDown() {
    HvMetric_SetDefault(previousDefault);
    HvMetric_Close(store);
    RegDeleteTreeW(HKEY_CURRENT_USER, keyPath.substr(0, keyPath.rfind(L'\\')).c_str());
    g_AppPrefs = Prefs_Defaults;
}

std::vector<std::pair<std::wstring, DWORD>> StoreTest::Values() const {
    std::vector<std::pair<std::wstring, DWORD>> values;
    HKEY key = HvMetric_GetKey(store);
    for (DWORD i = 0;; ++i) {
        wchar_t name[64];
        DWORD length = 64, type = 0;
        if (RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) break;
        values.emplace_back(name, type);
    }
    return values;
}

} // namespace prefs_test
