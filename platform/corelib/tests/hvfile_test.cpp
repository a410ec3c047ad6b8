#include "hvcore/hvfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FileTest : public testing::Test {
protected:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        root = std::wstring(base) + L"hvfile_test_" + std::to_wstring(GetCurrentProcessId());
        HvDeleteDirectoryTree(root.c_str(), TRUE);
    }
    void TearDown() override { HvDeleteDirectoryTree(root.c_str(), TRUE); }
    static void Touch(const std::wstring& path, const char* text) {
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        WriteFile(f, text, DWORD(strlen(text)), &n, nullptr);
        CloseHandle(f);
    }
    std::wstring root;
};

} // namespace

TEST_F(FileTest, CreateDirectoryMakesEveryLevel) {
    std::wstring deep = root + L"\\a\\b\\c\\";
    ASSERT_EQ(HvCreateDirectory(deep.c_str()), S_OK);
    EXPECT_TRUE(HvDoesFileExist((root + L"\\a\\b\\c").c_str()));
    EXPECT_EQ(HvCreateDirectory(deep.c_str()), S_OK) << "an existing folder is fine";
    Touch(root + L"\\file", "x");
    EXPECT_LT(HvCreateDirectory((root + L"\\file").c_str()), 0) << "a file is in the way";
    EXPECT_LT(HvCreateDirectory((root + L"\\file\\sub").c_str()), 0);
    std::wstring tooLong = root + L"\\" + std::wstring(MAX_PATH, L'x');
    EXPECT_EQ(HvCreateDirectory(tooLong.c_str()), HV_E_PATHTOOLONG);
    EXPECT_EQ(HvCreateDirectory(L""), E_INVALIDARG);
    EXPECT_EQ(HvCreateDirectory(L"\\\\noshare"), E_INVALIDARG);
}

TEST_F(FileTest, DeleteTreeWithAndWithoutTheFolder) {
    ASSERT_EQ(HvCreateDirectory((root + L"\\x\\y").c_str()), S_OK);
    Touch(root + L"\\x\\y\\f", "1");
    Touch(root + L"\\ro", "2");
    SetFileAttributesW((root + L"\\ro").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(HvDeleteDirectoryTree(root.c_str(), FALSE), S_OK);
    EXPECT_TRUE(HvDoesFileExist(root.c_str()));
    EXPECT_FALSE(HvDoesFileExist((root + L"\\x").c_str()));
    EXPECT_FALSE(HvDoesFileExist((root + L"\\ro").c_str()));
    ASSERT_EQ(HvDeleteDirectoryTree((root + L"\\").c_str(), TRUE), S_OK);
    EXPECT_FALSE(HvDoesFileExist(root.c_str()));
    EXPECT_EQ(HvDeleteDirectoryTree(root.c_str(), TRUE), S_OK) << "nothing to delete";
}

TEST_F(FileTest, SizesAndReads) {
    ASSERT_EQ(HvCreateDirectory(root.c_str()), S_OK);
    std::wstring path = root + L"\\data";
    Touch(path, "hello");
    EXPECT_EQ(HvGetFileSizeByName(path.c_str()), 5u);
    EXPECT_EQ(HvGetFileSizeByName((root + L"\\none").c_str()), 0u);
    EXPECT_EQ(HvGetFileSizeByName(root.c_str()), 0u) << "a folder has no size";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char buf[8] = {};
    DWORD n = 99;
    ASSERT_TRUE(HvReadFile(f, buf, 8, &n, nullptr));
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buf, "hello");
    ASSERT_TRUE(HvReadFile(f, buf, 8, nullptr, nullptr));
    CloseHandle(f);
    EXPECT_FALSE(HvReadFile(INVALID_HANDLE_VALUE, buf, 8, &n, nullptr));
    EXPECT_EQ(n, 0u);
}

TEST(HvFileNames, FolderPartAndModuleName) {
    struct Case {
        const wchar_t *path, *folder;
    };
    const Case cases[] = {{L"C:\\a\\b.txt", L"C:\\a\\"}, {L"C:/a/b", L"C:/a/"}, {L"C:b", L"C:"}, {L"b", L""}};
    for (const Case& c : cases) {
        wchar_t buffer[MAX_PATH];
        ASSERT_EQ(HvGetPathNameFromFilePath(c.path, buffer, MAX_PATH), S_OK);
        EXPECT_STREQ(buffer, c.folder);
    }
    wchar_t small[6] = L"xxxxx";
    EXPECT_EQ(HvGetPathNameFromFilePath(L"C:\\abcd\\e", small, 6), HV_E_PATHTOOLONG);
    EXPECT_STREQ(small, L"");
    wchar_t exact[9];
    EXPECT_EQ(HvGetPathNameFromFilePath(L"C:\\abcd\\e", exact, 9), S_OK)
        << "eight characters and a terminator";

    wchar_t name[MAX_PATH];
    ASSERT_EQ(HvGetModuleFileName(nullptr, name, MAX_PATH), S_OK);
    int length = int(wcslen(name));
    std::wstring fit(length + 1, L'\0');
    EXPECT_EQ(HvGetModuleFileName(nullptr, fit.data(), length + 1), S_OK);
    EXPECT_STREQ(fit.c_str(), name);
    EXPECT_EQ(HvGetModuleFileName(nullptr, fit.data(), length), HV_E_PATHTOOLONG);
    EXPECT_STREQ(fit.c_str(), L"");
}
