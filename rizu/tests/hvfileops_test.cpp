#include "hvtempfolder.h"

#include "hvcore/hvresult.h"
#include "rizu/hvfile.h"
#include "rizu/hvprogress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class RecordingProgress : public IHvProgress {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE Begin(const wchar_t*, uint64_t) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetText(const wchar_t*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetRange(uint64_t) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPos(uint64_t position) override {
        positions.push_back(position);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsCancelled() override {
        return int(positions.size()) >= cancelAfter ? HV_E_CANCELLED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE End() override { return S_OK; }

    std::vector<uint64_t> positions;
    int cancelAfter = 1 << 30;
};

FILETIME WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

int CountFiles(const std::wstring& pattern) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do n += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileW(find, &found));
    FindClose(find);
    return n;
}

} // namespace

TEST(HvFileOps, ExistenceTests) {
    TempFolder dir;
    ASSERT_TRUE(TempFolder::Write(dir / L"one.wav", "abc"));
    EXPECT_TRUE(HvFile_Exists((dir / L"*.wav").c_str()));
    EXPECT_FALSE(HvFile_Exists((dir / L"*.avi").c_str()));
    CHvString name(L"stale");
    EXPECT_TRUE(HvFile_FindFirstName((dir / L"o*").c_str(), name));
    EXPECT_STREQ(name, L"one.wav");
    EXPECT_FALSE(HvFile_FindFirstName((dir / L"x*").c_str(), name));
    EXPECT_STREQ(name, L"");
    wchar_t before[MAX_PATH], after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    EXPECT_TRUE(HvFile_FolderExists(dir.Path().c_str()));
    EXPECT_FALSE(HvFile_FolderExists((dir / L"one.wav").c_str()));
    EXPECT_FALSE(HvFile_FolderExists((dir / L"none").c_str()));
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(before, after);
    EXPECT_EQ(HvFile_GetSizeByName((dir / L"one.wav").c_str()), 3u);
    EXPECT_EQ(HvFile_GetSizeByName((dir / L"none").c_str()), 0u);
}

TEST(HvFileOps, DiskFreeSpace) {
    TempFolder dir;
    uint64_t freeBytes = 0, total = 0, free2 = 0;
    ASSERT_TRUE(HvFile_GetDiskFreeSpace(dir.Path().c_str(), &freeBytes, &total, &free2));
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeBytes, total);
    EXPECT_EQ(free2, freeBytes);
    EXPECT_TRUE(HvFile_GetDiskFreeSpace(nullptr, nullptr, &total, nullptr));
    freeBytes = total = 1;
    EXPECT_FALSE(HvFile_GetDiskFreeSpace(L"Q:\\", &freeBytes, &total, nullptr));
    EXPECT_EQ(freeBytes, 0u);
    EXPECT_EQ(total, 0u);
}

TEST(HvFileOps, ModuleFolderAndLongNames) {
    wchar_t folder[MAX_PATH];
    ASSERT_EQ(HvFile_GetModuleFolder(nullptr, folder, MAX_PATH), S_OK);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring full(exe);
    EXPECT_EQ(std::wstring(folder), full.substr(0, full.find_last_of(L'\\') + 1));
    wchar_t small[4];
    EXPECT_EQ(HvFile_GetModuleFolder(nullptr, small, 4), HV_E_PATHTOOLONG);
    EXPECT_STREQ(small, L"");
}

TEST(HvFileOps, TempFileSkipsTakenNumbers) {
    TempFolder dir;
    ASSERT_TRUE(TempFolder::Write(dir / L"rec0001.wav", ""));
    CHvString name;
    ASSERT_EQ(HvFile_CreateTempFile(dir.Path().c_str(), L"rec", 1, L"wav", name), S_OK);
    EXPECT_STREQ(name, (dir / L"rec0002.wav").c_str());
    EXPECT_TRUE(TempFolder::Exists(name.GetString()));
    ASSERT_EQ(HvFile_CreateTempFile((dir.Path() + L"\\").c_str(), L"x", 0xffff, L"t", name), S_OK);
    EXPECT_STREQ(name, (dir / L"xffff.t").c_str());
    ASSERT_EQ(HvFile_CreateTempFile(dir.Path().c_str(), L"x", 0xffff, L"t", name), S_OK);
    EXPECT_STREQ(name, (dir / L"x0000.t").c_str()) << "the number wraps";
    EXPECT_EQ(HvFile_CreateTempFile((dir / L"missing").c_str(), L"x", 1, L"t", name), E_ACCESSDENIED);
    std::wstring deep = dir.Path() + L"\\" + std::wstring(250, L'd');
    EXPECT_EQ(HvFile_CreateTempFile(deep.c_str(), L"x", 1, L"t", name), HV_E_PATHTOOLONG);
}

TEST(HvFileOps, FolderTreeCreatesEveryLevel) {
    TempFolder dir;
    std::wstring deep = dir / L"a\\b\\c";
    EXPECT_TRUE(HvFile_CreateFolderTree(deep.c_str(), nullptr));
    EXPECT_TRUE(HvFile_FolderExists(deep.c_str()));
    EXPECT_TRUE(HvFile_CreateFolderTree((deep + L"\\").c_str(), nullptr)) << "existing, trailing separator";
    ASSERT_TRUE(TempFolder::Write(dir / L"file", ""));
    EXPECT_FALSE(HvFile_CreateFolderTree((dir / L"file\\sub").c_str(), nullptr));
    EXPECT_FALSE(HvFile_CreateFolderTree(L"\\\\serveronly", nullptr));
}

TEST(HvFileOps, FolderTreeOnAUncPathStartsBelowTheShare) {
    // The share of an unreachable server cannot be created, so only a refusal at the share is seen: the
    // tree never tries to create "\\server" itself.
    EXPECT_FALSE(HvFile_CreateFolderTree(L"\\\\no-such-server-here\\share\\a", nullptr));
}

TEST(HvFileOps, DeletingByPatternAndTrees) {
    TempFolder dir;
    for (const wchar_t* n : {L"a.tmp", L"b.tmp", L"c.wav"}) ASSERT_TRUE(TempFolder::Write(dir / n, "x"));
    EXPECT_EQ(HvFile_DeleteFiles(dir.Path().c_str(), L"*.tmp"), 2);
    EXPECT_EQ(HvFile_DeleteMatching((dir / L"*.wav").c_str()), 1);
    EXPECT_EQ(HvFile_DeleteMatching(L"nofolder"), 0);
    std::wstring tree = dir / L"tree";
    ASSERT_TRUE(HvFile_CreateFolderTree((tree + L"\\x\\y").c_str(), nullptr));
    ASSERT_TRUE(TempFolder::Write(tree + L"\\x\\y\\f", "1"));
    ASSERT_TRUE(TempFolder::Write(tree + L"\\g", "2"));
    HvFile_DeleteTree(tree.c_str());
    EXPECT_FALSE(TempFolder::Exists(tree));
}

TEST(HvFileOps, MoveReplacesOnlyWhenAsked) {
    TempFolder dir;
    ASSERT_TRUE(TempFolder::Write(dir / L"src", "new"));
    ASSERT_TRUE(TempFolder::Write(dir / L"dst", "old"));
    EXPECT_FALSE(HvFile_Move((dir / L"src").c_str(), (dir / L"dst").c_str(), 0));
    EXPECT_EQ(TempFolder::Read(dir / L"dst"), "old");
    EXPECT_TRUE(HvFile_Move((dir / L"src").c_str(), (dir / L"dst").c_str(), HVFILE_MOVE_REPLACE));
    EXPECT_EQ(TempFolder::Read(dir / L"dst"), "new");
    EXPECT_FALSE(TempFolder::Exists(dir / L"src"));
    EXPECT_FALSE(HvFile_Move((dir / L"missing").c_str(), (dir / L"dst").c_str(), HVFILE_MOVE_REPLACE));
    EXPECT_EQ(TempFolder::Read(dir / L"dst"), "new") << "a failed move keeps the target";
}

TEST(HvFileOps, CopyWithProgressReportsPercentagesAndKeepsTimes) {
    TempFolder dir;
    std::string data(300000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    ASSERT_TRUE(TempFolder::Write(dir / L"src", data));
    RecordingProgress progress;
    ASSERT_EQ(HvFile_CopyWithProgress((dir / L"src").c_str(), (dir / L"dst").c_str(), true, &progress), S_OK);
    EXPECT_EQ(TempFolder::Read(dir / L"dst"), data);
    EXPECT_EQ(progress.positions, (std::vector<uint64_t>{43, 87, 100}));
    FILETIME a = WriteTime(dir / L"src"), b = WriteTime(dir / L"dst");
    EXPECT_EQ(CompareFileTime(&a, &b), 0);
    EXPECT_EQ(HvFile_CopyWithProgress((dir / L"src").c_str(), (dir / L"dst").c_str(), true, nullptr),
              HV_HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
    EXPECT_EQ(HvFile_CopyWithProgress((dir / L"none").c_str(), (dir / L"x").c_str(), false, nullptr),
              HV_HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST(HvFileOps, CopyingAnEmptyFileGivesAnEmptyTargetWithTheSourceTimes) {
    TempFolder dir;
    ASSERT_TRUE(TempFolder::Write(dir / L"empty", ""));
    HvFile file;
    FILETIME when{0x11111111, 0x01D10000};
    ASSERT_EQ(file.OpenAttributes((dir / L"empty").c_str()), S_OK);
    ASSERT_EQ(file.SetTimes(&when, &when, &when), S_OK);
    file.Close();
    RecordingProgress progress;
    ASSERT_EQ(HvFile_CopyWithProgress((dir / L"empty").c_str(), (dir / L"copy").c_str(), false, &progress),
              S_OK);
    EXPECT_EQ(TempFolder::Read(dir / L"copy"), "");
    FILETIME got = WriteTime(dir / L"copy");
    EXPECT_EQ(CompareFileTime(&got, &when), 0);
    EXPECT_TRUE(progress.positions.empty());
}

TEST(HvFileOps, CancelledCopyLeavesNoTargetAndKeepsAReplacedOne) {
    TempFolder dir;
    ASSERT_TRUE(TempFolder::Write(dir / L"src", std::string(400000, 's')));
    RecordingProgress cancel;
    cancel.cancelAfter = 1;
    EXPECT_EQ(HvFile_CopyWithProgress((dir / L"src").c_str(), (dir / L"new").c_str(), true, &cancel),
              HV_E_CANCELLED);
    EXPECT_FALSE(TempFolder::Exists(dir / L"new"));
    ASSERT_TRUE(TempFolder::Write(dir / L"old", "previous contents"));
    RecordingProgress cancelLater;
    cancelLater.cancelAfter = 2;
    EXPECT_EQ(HvFile_CopyWithProgress((dir / L"src").c_str(), (dir / L"old").c_str(), false, &cancelLater),
              HV_E_CANCELLED);
    EXPECT_EQ(TempFolder::Read(dir / L"old"), "previous contents");
    EXPECT_EQ(CountFiles(dir / L"*"), 2) << "no temporary file is left behind";
    ASSERT_EQ(HvFile_CopyWithProgress((dir / L"src").c_str(), (dir / L"old").c_str(), false, nullptr), S_OK);
    EXPECT_EQ(TempFolder::Read(dir / L"old"), std::string(400000, 's'));
    EXPECT_EQ(CountFiles(dir / L"*"), 2);
}

TEST(HvFileOps, MappingFilesAndThePagingFile) {
    TempFolder dir;
    ASSERT_TRUE(TempFolder::Write(dir / L"m", "mapped!"));
    HvFileMapping mapping;
    ASSERT_TRUE(HvFile_MapFile(mapping, false, (dir / L"m").c_str(), nullptr, 0));
    EXPECT_EQ(mapping.GetSize(), 7u);
    EXPECT_EQ(std::string(static_cast<char*>(mapping.GetBase()), 7), "mapped!");
    ASSERT_TRUE(HvFile_MapFile(mapping, true, (dir / L"w").c_str(), nullptr, 16));
    EXPECT_EQ(mapping.GetSize(), 16u);
    std::memcpy(mapping.GetBase(), "written", 7);
    mapping.Unmap();
    EXPECT_EQ(TempFolder::Read(dir / L"w").substr(0, 7), "written");
    ASSERT_TRUE(HvFile_MapFile(mapping, true, nullptr, L"Local\\rizu_test_block", 4096));
    static_cast<char*>(mapping.GetBase())[4095] = 1;
    void* before = mapping.GetBase();
    EXPECT_FALSE(HvFile_MapFile(mapping, false, (dir / L"missing").c_str(), nullptr, 0));
    EXPECT_EQ(mapping.GetBase(), before) << "a failed mapping keeps the old view";
    EXPECT_FALSE(HvFile_MapFile(mapping, true, nullptr, nullptr, 0));
}
