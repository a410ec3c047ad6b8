#include "rizu/hvfile.h"

#include <gtest/gtest.h>

#include <cwchar>

TEST(HvFilePath, AbsoluteAndRoot) {
    EXPECT_TRUE(HvFile_IsAbsolutePath(L"C:\\a"));
    EXPECT_TRUE(HvFile_IsAbsolutePath(L"c:"));
    EXPECT_TRUE(HvFile_IsAbsolutePath(L"\\a"));
    EXPECT_FALSE(HvFile_IsAbsolutePath(L"a\\b"));
    EXPECT_FALSE(HvFile_IsAbsolutePath(L"1:\\"));
    EXPECT_FALSE(HvFile_IsAbsolutePath(L""));
    CHvString root(L"C:\\a\\b.txt");
    HvFile_KeepRoot(root);
    EXPECT_STREQ(root, L"C:\\");
    CHvString bare(L"name");
    HvFile_KeepRoot(bare);
    EXPECT_STREQ(bare, L"name");
}

TEST(HvFilePath, SplittingAtTheLastBackslash) {
    CHvString folder, name;
    ASSERT_EQ(HvFile_SplitPath(CHvString(L"C:\\x\\y.z"), &folder, &name), S_OK);
    EXPECT_STREQ(folder, L"C:\\x\\");
    EXPECT_STREQ(name, L"y.z");
    EXPECT_EQ(HvFile_SplitPath(CHvString(L"plain"), &folder, &name), E_INVALIDARG);
    EXPECT_EQ(HvFile_SplitPath(CHvString(L"a\\"), nullptr, &name), S_OK);
    EXPECT_STREQ(name, L"");
    CHvString path(L"d\\e\\f");
    ASSERT_EQ(HvFile_GetFolder(path, path), S_OK) << "the output may be the input";
    EXPECT_STREQ(path, L"d\\e\\");
    EXPECT_EQ(HvFile_GetFolder(CHvString(L"d\\f"), static_cast<CHvString*>(nullptr)), S_OK);
    ASSERT_EQ(HvFile_GetFileName(CHvString(L"d\\e\\f"), name), S_OK);
    EXPECT_STREQ(name, L"f");
    EXPECT_EQ(HvFile_GetFileName(CHvString(L"f"), name), E_INVALIDARG);
}

TEST(HvFilePath, Extensions) {
    struct Case {
        const wchar_t *path, *ext, *stem, *changed;
    };
    const Case cases[] = {
        {L"C:\\a\\b.txt", L"txt", L"C:\\a\\b", L"C:\\a\\b.wav"},
        {L"C:\\a.d\\b", L"d\\b", L"C:\\a", L"C:\\a.wav"},
        {L"b.tar.gz", L"gz", L"b.tar", L"b.tar.wav"},
        {L"noext", L"", L"noext", L"noext.wav"},
        {L"dot.", L"", L"dot", L"dot.wav"},
    };
    for (const Case& c : cases) {
        CHvString ext, stem, changed(c.path);
        HvFile_GetExtension(CHvString(c.path), ext);
        HvFile_RemoveExtension(CHvString(c.path), stem);
        HvFile_ChangeExtension(changed, L"wav");
        EXPECT_STREQ(ext, c.ext) << c.path;
        EXPECT_STREQ(stem, c.stem) << c.path;
        EXPECT_STREQ(changed, c.changed) << c.path;
    }
}

TEST(HvFilePath, DriveLetter) {
    wchar_t letter = L'?';
    EXPECT_EQ(HvFile_GetDriveLetter(L"D:\\", &letter), S_OK);
    EXPECT_EQ(letter, L'D');
    EXPECT_EQ(HvFile_GetDriveLetter(L"D:", &letter), E_FAIL);
    EXPECT_EQ(letter, 0);
    EXPECT_EQ(HvFile_GetDriveLetter(L"\\\\srv\\share", &letter), E_FAIL);
}

TEST(HvFilePath, FolderPartIntoABuffer) {
    wchar_t buffer[8];
    EXPECT_EQ(HvFile_GetFolderPart(L"C:\\ab\\c.d", buffer, 8), 6);
    EXPECT_STREQ(buffer, L"C:\\ab\\");
    EXPECT_EQ(HvFile_GetFolderPart(L"C:file", buffer, 8), 2);
    EXPECT_STREQ(buffer, L"C:");
    wcscpy(buffer, L"keep");
    EXPECT_EQ(HvFile_GetFolderPart(L"C:\\abcdef\\x", buffer, 8), 10)
        << "too small: the length, nothing copied";
    EXPECT_STREQ(buffer, L"keep");
    EXPECT_EQ(HvFile_GetFolderPart(L"file", buffer, 8), 0);
    EXPECT_EQ(HvFile_GetFolderPart(L"", buffer, 8), 0);
    // Only the first 259 characters count.
    std::wstring longText(300, L'a');
    longText[270] = L'\\';
    EXPECT_EQ(HvFile_GetFolderPart(longText.c_str(), nullptr, 0), 0);
    longText[100] = L'\\';
    EXPECT_EQ(HvFile_GetFolderPart(longText.c_str(), nullptr, 0), 101);
}

TEST(HvFilePath, AppendBackslash) {
    wchar_t buffer[5] = L"ab";
    EXPECT_EQ(HvFile_AppendBackslash(buffer, 5), 3);
    EXPECT_STREQ(buffer, L"ab\\");
    EXPECT_EQ(HvFile_AppendBackslash(buffer, 5), 3) << "already there";
    wchar_t full[4] = L"abc";
    EXPECT_EQ(HvFile_AppendBackslash(full, 4), 0) << "no room";
    EXPECT_STREQ(full, L"abc");
    wchar_t empty[4] = L"";
    EXPECT_EQ(HvFile_AppendBackslash(empty, 4), 0);
}

TEST(HvFilePath, MakeAbsoluteJoinsTheCurrentFolder) {
    CHvString absolute(L"C:\\x");
    EXPECT_EQ(HvFile_MakeAbsolute(absolute), 0);
    EXPECT_STREQ(absolute, L"C:\\x");
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    CHvString relative(L"rel\\f.txt");
    EXPECT_EQ(HvFile_MakeAbsolute(relative), 1);
    std::wstring cur(current);
    std::wstring expected = cur + (cur.back() == L'\\' ? L"" : L"\\") + L"rel\\f.txt";
    EXPECT_STREQ(relative, expected.c_str());
}

TEST(HvFilePath, ValidNames) {
    EXPECT_TRUE(HvFile_IsValidFileName(L"take 1 (final).wav"));
    for (const wchar_t* bad : {L"a\"b", L"a*", L"a/b", L"a:b", L"a<b", L"a>b", L"a?", L"a\\b", L"a|b"})
        EXPECT_FALSE(HvFile_IsValidFileName(bad)) << bad;
}

TEST(HvFilePath, ValidPaths) {
    struct Case {
        const wchar_t* path;
        bool valid;
    };
    const Case cases[] = {
        {L"C:\\media\\clip.avi", true},  {L"C:\\a<b", false},    {L"a>b", true},      {L"C:\\a:b", false},
        {L"\\\\server\\share\\x", true}, {L"\\\\\\x", false},    {L"a\\/\\b", false}, {L"a|b", false},
        {L"\"C:\\quoted\"", true},       {L"\"C:\\half", false}, {L"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(HvFile_IsValidPath(c.path), c.valid) << c.path;
}
