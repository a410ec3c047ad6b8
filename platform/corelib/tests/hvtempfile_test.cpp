#include "hvcore/hvfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring ScratchFolder() {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring folder =
        std::wstring(dir) + L"hvtempfile_test_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(HvFile, TempFilesAreNewAndUnique) {
    std::wstring folder = ScratchFolder();
    std::wstring prefix = folder + L"Crale undo buffer";
    wchar_t a[MAX_PATH], b[MAX_PATH];
    ASSERT_EQ(HvCreateTempFileAndName(prefix.c_str(), L".tmp", a, MAX_PATH), S_OK);
    ASSERT_EQ(HvCreateTempFileAndName(prefix.c_str(), L".tmp", b, MAX_PATH), S_OK);
    EXPECT_NE(std::wstring(a), std::wstring(b));
    EXPECT_EQ(std::wstring(a).rfind(prefix, 0), 0u);
    EXPECT_EQ(std::wstring(a).substr(std::wcslen(a) - 4), L".tmp");
    EXPECT_TRUE(Exists(a));

    wchar_t c[MAX_PATH];
    ASSERT_EQ(HvCreateTempFileAndName((folder + L"saveprj").c_str(), nullptr, c, MAX_PATH), S_OK);
    EXPECT_EQ(std::wcslen(c), folder.size() + 7 + 8) << "no extension";

    wchar_t tiny[8];
    EXPECT_EQ(HvCreateTempFileAndName(prefix.c_str(), L".tmp", tiny, 8), HV_E_PATHTOOLONG);
    wchar_t missing[MAX_PATH];
    EXPECT_LT(HvCreateTempFileAndName((folder + L"no such folder\\x").c_str(), L".tmp", missing, MAX_PATH),
              0);
    EXPECT_STREQ(missing, L"");

    // Only the files of the pattern go; a folder matching it stays.
    std::wstring keep = folder + L"other.tmp";
    CloseHandle(CreateFileW(keep.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    CreateDirectoryW((prefix + L" folder.tmp").c_str(), nullptr);
    EXPECT_EQ(HvDeleteFiles((prefix + L"*.tmp").c_str()), S_OK);
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(c));
    EXPECT_TRUE(Exists(keep));
    EXPECT_TRUE(Exists(prefix + L" folder.tmp"));

    // A file in use is left and reported.
    wchar_t busy[MAX_PATH];
    ASSERT_EQ(HvCreateTempFileAndName(prefix.c_str(), L".tmp", busy, MAX_PATH), S_OK);
    HANDLE h = CreateFileW(busy, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_LT(HvDeleteFiles((prefix + L"*.tmp").c_str()), 0);
    EXPECT_TRUE(Exists(busy));
    CloseHandle(h);

    for (const std::wstring& p : {std::wstring(busy), std::wstring(c), keep}) DeleteFileW(p.c_str());
    RemoveDirectoryW((prefix + L" folder.tmp").c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(HvFile, ATempFileCreatedOpenCannotBeSweptBeforeItsOwnerUsesIt) {
    std::wstring folder = ScratchFolder();
    std::wstring prefix = folder + L"Crale undo buffer";
    wchar_t path[MAX_PATH];
    HANDLE h = INVALID_HANDLE_VALUE;
    ASSERT_EQ(HvCreateTempFileOpen(prefix.c_str(), L".tmp", path, MAX_PATH, GENERIC_READ | GENERIC_WRITE, &h),
              S_OK);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_LT(HvDeleteFiles((prefix + L"*.tmp").c_str()), 0) << "a sweep by another instance leaves it";
    EXPECT_TRUE(Exists(path));
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    CloseHandle(h);
    DeleteFileW(path);

    HANDLE none = nullptr;
    wchar_t tiny[8];
    EXPECT_EQ(HvCreateTempFileOpen(prefix.c_str(), L".tmp", tiny, 8, GENERIC_WRITE, &none), HV_E_PATHTOOLONG);
    EXPECT_EQ(none, INVALID_HANDLE_VALUE);
    EXPECT_EQ(HvCreateTempFileOpen(prefix.c_str(), L".tmp", path, MAX_PATH, GENERIC_WRITE, nullptr), E_INVALIDARG);
    RemoveDirectoryW(folder.c_str());
}

TEST(HvFile, BasePairOfAMovedProject) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* opened;
        const wchar_t* oldBase;
        const wchar_t* newBase;
    };
    const Case cases[] = {
        {L"C:\\Users\\a\\Projects\\Song\\song.crp", L"E:\\Backup\\Song\\song.crp",
         L"C:\\Users\\a\\Projects\\", L"E:\\Backup\\"},
        {L"C:\\proj\\p.crp", L"D:\\proj\\p.crp", L"C:\\", L"D:\\"},
        {L"C:\\Work\\p.crp", L"c:\\work\\other.crp", L"", L""},
        {L"C:\\a\\b\\p.crp", L"D:\\x\\p.crp", L"C:\\a\\b\\", L"D:\\x\\"},
        {L"\\\\server\\share\\Song\\p.crp", L"C:\\song\\p.crp", L"\\\\server\\share\\", L"C:\\"},
    };
    for (const Case& c : cases) {
        wchar_t oldBase[MAX_PATH], newBase[MAX_PATH];
        ASSERT_EQ(HvGetBasePathRelative(c.stored, c.opened, oldBase, MAX_PATH), S_OK);
        ASSERT_EQ(HvGetBasePathRelative(c.opened, c.stored, newBase, MAX_PATH), S_OK);
        EXPECT_STREQ(oldBase, c.oldBase) << c.stored;
        EXPECT_STREQ(newBase, c.newBase) << c.opened;
    }

    wchar_t out[MAX_PATH];
    EXPECT_EQ(HvReplaceBasePathRelative(L"c:\\users\\A\\projects\\Song\\Audio\\take.wav",
                                        L"C:\\Users\\a\\Projects\\", L"E:\\Backup\\", out, MAX_PATH),
              S_OK);
    EXPECT_STREQ(out, L"E:\\Backup\\Song\\Audio\\take.wav");
    EXPECT_EQ(HvReplaceBasePathRelative(L"D:\\Elsewhere\\x.wav", L"C:\\Users\\", L"E:\\", out, MAX_PATH),
              S_FALSE);
    EXPECT_STREQ(out, L"D:\\Elsewhere\\x.wav");
    EXPECT_EQ(HvReplaceBasePathRelative(L"C:\\Usersx\\y.wav", L"C:\\Users", L"E:\\", out, MAX_PATH), S_FALSE)
        << "a base matches whole folder names only";
    EXPECT_EQ(HvReplaceBasePathRelative(L"C:\\a\\x.wav", L"C:\\a\\", L"E:\\long\\", out, 8),
              HV_E_PATHTOOLONG);
}

} // namespace
