#include "hvcore/hvfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring TempBase() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    return std::wstring(base) + L"hvfile_test_" + std::to_wstring(GetCurrentProcessId());
}

TEST(HvFile, FolderOfAFilePath) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\a\\b\\file.xml", L"C:\\a\\b"},
        {L"C:\\file.xml", L"C:\\"},
        {L"file.xml", L""},
        {L"a/b/c.txt", L"a/b"},
        {L"\\name", L"\\"},
        {L"\\\\server\\share\\x.xml", L"\\\\server\\share"},
    };
    for (const Case& c : cases) {
        wchar_t buffer[MAX_PATH] = L"junk";
        EXPECT_EQ(HvGetPathNameFromFilePath(c.path, buffer, MAX_PATH), static_cast<int>(wcslen(c.folder)))
            << c.path;
        EXPECT_STREQ(buffer, c.folder);
    }
    wchar_t small[4];
    EXPECT_EQ(HvGetPathNameFromFilePath(L"C:\\abc\\x", small, 4), 3);
    EXPECT_STREQ(small, L"C:\\");
}

TEST(HvFile, CreatesNestedFoldersAndReadsWholeFiles) {
    std::wstring base = TempBase();
    std::wstring deep = base + L"\\one\\two\\three\\";
    ASSERT_EQ(HvCreateDirectory(deep.c_str()), S_OK);
    EXPECT_TRUE(HvDoesDirectoryExist((base + L"\\one\\two\\three").c_str()));
    EXPECT_EQ(HvCreateDirectory(deep.c_str()), S_OK); // already there

    std::wstring file = base + L"\\one\\data.bin";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(h, "0123456789", 10, &written, nullptr);
    CloseHandle(h);
    EXPECT_EQ(HvCreateDirectory(file.c_str()), HV_E_CREATEFILE); // a file is in the way
    EXPECT_EQ(HvCreateDirectory((file + L"\\below").c_str()), HV_E_CREATEFILE);
    EXPECT_FALSE(HvDoesDirectoryExist(file.c_str()));

    h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    uint64_t read = 0;
    EXPECT_EQ(HvReadFile(h, buffer, 4, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(HvReadFile(h, buffer, 16, &read), HV_E_READ); // the file ends first
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    CloseHandle(h);

    DeleteFileW(file.c_str());
    RemoveDirectoryW((base + L"\\one\\two\\three").c_str());
    RemoveDirectoryW((base + L"\\one\\two").c_str());
    RemoveDirectoryW((base + L"\\one").c_str());
    RemoveDirectoryW(base.c_str());
    EXPECT_EQ(HvCreateDirectory(L""), E_INVALIDARG);
}

} // namespace
