// A settings store of its own for each test: a key named after the process under the test company, made the
// core library's default store for the test's time and removed afterwards.
#pragma once
#include "hvcore/hvmetric.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace prefs_test {

class StoreTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The values of the store: (registry name, type).
    std::vector<std::pair<std::wstring, DWORD>> Values() const;
    bool Has(UINT id, int kind) const { return HvDoesMetricExist(store, id, kind) == S_OK; }
    std::wstring keyPath;
    HHVMETRIC store = nullptr;
    HHVMETRIC previousDefault = nullptr;
};

} // namespace prefs_test
