#include "hvcore/hvvolume.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HvVolume, RootOfAFilePath) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring file = std::wstring(temp) + L"some\\file.bin"; // need not exist
    wchar_t root[260] = {};
    ASSERT_TRUE(HvGetRootPathFromFilePath(file.c_str(), root, 260));
    size_t n = wcslen(root);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(root[n - 1], L'\\');
    EXPECT_EQ(_wcsnicmp(root, temp, n), 0); // a prefix of the path
    EXPECT_NE(GetDriveTypeW(root), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    EXPECT_FALSE(HvGetRootPathFromFilePath(nullptr, root, 260));
    EXPECT_FALSE(HvGetRootPathFromFilePath(L"", root, 260));
    EXPECT_FALSE(HvGetRootPathFromFilePath(file.c_str(), root, 2));
}

} // namespace
