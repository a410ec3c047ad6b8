#include "hvtempfolder.h"

#include "rizu/hvpath.h"

#include <gtest/gtest.h>

TEST(HvPath, Combine) {
    struct Case {
        const wchar_t *folder, *name, *result;
    };
    const Case cases[] = {
        {L"C:\\a", L"b.txt", L"C:\\a\\b.txt"},
        {L"C:\\a\\", L"b", L"C:\\a\\b"},
        {L"C:/a/", L"b", L"C:/a/b"},
        {L"", L"b", L"b"},
        {L"C:\\a", L"", L"C:\\a"},
        {L"C:\\a", L"D:\\x", L"D:\\x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HvPath_Combine(c.folder, c.name), c.result) << c.folder << " " << c.name;
}

TEST(HvPath, PartsOfAPath) {
    struct Case {
        const wchar_t *path, *folder, *file, *base, *ext, *replaced;
    };
    const Case cases[] = {
        {L"C:\\a\\b.txt", L"C:\\a", L"b.txt", L"b", L".txt", L"C:\\a\\b.wav"},
        {L"C:/a/b.tar.gz", L"C:/a", L"b.tar.gz", L"b.tar", L".gz", L"C:/a/b.tar.wav"},
        {L"C:\\dir.v2\\file", L"C:\\dir.v2", L"file", L"file", L".v2\\file", L"C:\\dir.wav"},
        {L"plain", L"", L"plain", L"plain", L"", L"plain.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HvPath_GetFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(HvPath_GetFileName(c.path), c.file) << c.path;
        EXPECT_EQ(HvPath_GetBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(HvPath_GetExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(HvPath_ReplaceExtension(c.path, L".wav"), c.replaced) << c.path;
    }
}

TEST(HvPath, ModuleNames) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    EXPECT_EQ(HvPath_GetModuleFileName(nullptr), exe);
    EXPECT_EQ(HvPath_GetModuleFolder(nullptr), HvPath_GetFolder(exe));
}

TEST(HvPath, FilesAndFolders) {
    TempFolder dir;
    std::wstring file = dir / L"f.bin";
    EXPECT_FALSE(HvPath_Exists(file));
    HANDLE h = HvPath_Create(file, GENERIC_WRITE, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, "12345", 5, &n, nullptr);
    CloseHandle(h);
    EXPECT_TRUE(HvPath_Exists(file));
    EXPECT_FALSE(HvPath_IsDirectory(file));
    EXPECT_TRUE(HvPath_IsDirectory(dir.Path()));
    EXPECT_EQ(HvPath_GetSize(file), 5u);
    h = HvPath_OpenRead(file);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_FALSE(HvPath_GetShortPath(file).empty());
    EXPECT_TRUE(HvPath_GetShortPath(dir / L"missing").empty());
    std::wstring temp = HvPath_GetTempFileName(dir.Path(), L"tmp");
    EXPECT_TRUE(HvPath_Exists(temp));
    EXPECT_EQ(HvPath_GetFolder(temp), dir.Path());
    EXPECT_TRUE(HvPath_Delete(temp));
    EXPECT_FALSE(HvPath_Delete(temp));
}

TEST(HvPath, FolderTreesAreCreatedAndDeleted) {
    TempFolder dir;
    std::wstring tree = dir / L"x\\y\\z";
    EXPECT_TRUE(HvPath_CreateFolder(tree));
    EXPECT_TRUE(HvPath_IsDirectory(tree));
    ASSERT_TRUE(TempFolder::Write(tree + L"\\file", "1"));
    EXPECT_TRUE(HvPath_DeleteTreeContents(dir / L"x"));
    EXPECT_TRUE(HvPath_IsDirectory(dir / L"x"));
    EXPECT_FALSE(HvPath_Exists(dir / L"x\\y"));
    EXPECT_TRUE(HvPath_DeleteTree(dir / L"x"));
    EXPECT_FALSE(HvPath_Exists(dir / L"x"));
}

TEST(HvPath, UniqueTempFoldersDiffer) {
    TempFolder dir;
    std::wstring base = dir / L"work";
    std::wstring a = HvPath_CreateUniqueTempFolder(base, L"job");
    std::wstring b = HvPath_CreateUniqueTempFolder(base, L"job");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(HvPath_IsDirectory(a));
    EXPECT_TRUE(HvPath_IsDirectory(b));
    std::wstring name = HvPath_GetFileName(a);
    ASSERT_EQ(name.size(), 3u + 8u);
    EXPECT_EQ(name.substr(0, 3), L"job");
    EXPECT_EQ(name.find_first_not_of(L"0123456789abcdef", 3), std::wstring::npos);
    ASSERT_TRUE(TempFolder::Write(dir / L"blocker", ""));
    EXPECT_TRUE(HvPath_CreateUniqueTempFolder(dir / L"blocker", L"job").empty());
}

TEST(HvPath, CopiesReplaceOnlyWhenAskedAndThroughACompleteFile) {
    TempFolder dir;
    ASSERT_TRUE(TempFolder::Write(dir / L"src", "fresh"));
    ASSERT_TRUE(TempFolder::Write(dir / L"dst", "old"));
    EXPECT_FALSE(HvPath_CopyTo(dir / L"src", dir / L"dst", false));
    EXPECT_EQ(TempFolder::Read(dir / L"dst"), "old");
    EXPECT_TRUE(HvPath_CopyTo(dir / L"src", dir / L"dst", true));
    EXPECT_EQ(TempFolder::Read(dir / L"dst"), "fresh");
    EXPECT_FALSE(HvPath_CopyTo(dir / L"missing", dir / L"dst", true));
    EXPECT_FALSE(HvPath_CopyTo(dir / L"src", dir.Path(), true)) << "a folder is no target";
    EXPECT_TRUE(HvPath_CopyIntoFolder(dir / L"src", dir / L"into\\deep", false));
    EXPECT_EQ(TempFolder::Read(dir / L"into\\deep\\src"), "fresh");
    EXPECT_FALSE(HvPath_CopyIntoFolder(dir / L"src", dir / L"into\\deep", false));
    EXPECT_TRUE(HvPath_CopyIntoFolder(dir / L"src", dir / L"into\\deep", true));
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((dir / L"~hv*").c_str(), &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no temporary copy is left behind";
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}
