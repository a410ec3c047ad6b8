#include "rizu/divazaz/hvkeymapcmds.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <fstream>
#include <string>
#include <vector>

namespace keymapcmds_test {

// A folder tree of files made for one test and removed after it.
class ScriptTree : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root = std::wstring(temp) + L"crale_scripts_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root.c_str(), nullptr);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    void TearDown() override {
        KeyMap_FreeScriptCommands();
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (!DeleteFileW(it->c_str())) RemoveDirectoryW(it->c_str());
        RemoveDirectoryW(root.c_str());
        CoUninitialize();
    }
    std::wstring Folder(const std::wstring& relative) {
        const std::wstring path = root + L"\\" + relative;
        CreateDirectoryW(path.c_str(), nullptr);
        made.push_back(path);
        return path;
    }
    std::wstring File(const std::wstring& relative) {
        const std::wstring path = root + L"\\" + relative;
        std::ofstream(std::string(path.begin(), path.end())) << "// script\n";
        made.push_back(path);
        return path;
    }
    bool Shortcut(const std::wstring& relative, const std::wstring& target, const wchar_t* description) {
        IShellLinkW* link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link))))
            return false;
        link->SetPath(target.c_str());
        link->SetDescription(description);
        IPersistFile* file = nullptr;
        bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
        const std::wstring path = root + L"\\" + relative;
        if (ok) ok = SUCCEEDED(file->Save(path.c_str(), TRUE));
        if (file) file->Release();
        link->Release();
        if (ok) made.push_back(path);
        return ok;
    }
    std::vector<const tHVSCRIPTCOMMAND*> Items() const {
        std::vector<const tHVSCRIPTCOMMAND*> items;
        if (const tHVLIST* list = KeyMap_GetScriptCommandList())
            for (int i = 0; i < list->nItems; ++i)
                items.push_back(reinterpret_cast<tHVSCRIPTCOMMAND* const*>(list->pItems)[i]);
        return items;
    }

    std::wstring root;
    std::vector<std::wstring> made;
};

} // namespace keymapcmds_test

namespace keymapcmds_test {

TEST_F(ScriptTree, AScriptDeepInFoldersWithoutScriptsInheritsTheirNames) {
    Folder(L"A");
    Folder(L"A\\B");
    File(L"A\\B\\x.js");
    File(L"A\\readme.txt");
    ASSERT_EQ(KeyMap_ScanScriptFolder(root.c_str(), L"P", 500, 600), S_OK);
    const auto items = Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_STREQ(items[0]->cmd.pszName, L"PA.B.x");
    EXPECT_STREQ(items[0]->pszTitle, L"x");
    EXPECT_STREQ(items[0]->pszSubFolder, L"B.x");
    EXPECT_EQ(items[0]->nDepth, 2);
    EXPECT_EQ(items[0]->nClosingDepth, 0);
    EXPECT_STREQ(items[0]->pszInherited, L"A");
    EXPECT_EQ(items[0]->pszInherited[2], 0) << "one name, then the empty one";
    EXPECT_EQ(items[0]->cmd.wId, 500);
    EXPECT_EQ(std::wstring(KeyMap_GetScriptCommandPath(500, nullptr)), root + L"\\A\\B\\x.js");
    EXPECT_STREQ(KeyMap_GetScriptCommandTitle(500), L"x");
    EXPECT_STREQ(KeyMap_GetScriptCommandTitle(501), L"");
    EXPECT_EQ(KeyMap_GetScriptCommandFile(499), nullptr);
    EXPECT_EQ(KeyMap_ScanScriptFolder(root.c_str(), L"P", 500, 600), E_UNEXPECTED) << "scanned once";
}

TEST_F(ScriptTree, IdsFollowTheTitleOrderAndTheRangeStopsTheScan) {
    for (const wchar_t* name : {L"zeta.vb", L"B.cs", L"a.js", L"c.dll", L"d.txt"}) File(name);
    ASSERT_EQ(KeyMap_ScanScriptFolder(root.c_str(), L"", 100, 200), S_OK);
    auto items = Items();
    ASSERT_EQ(items.size(), 4u);
    const wchar_t* order[] = {L"a", L"B", L"c", L"zeta"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(items[i]->pszTitle, order[i]);
        EXPECT_EQ(items[i]->cmd.wId, 100 + i);
        EXPECT_EQ(items[i]->nDepth, 0);
        EXPECT_EQ(items[i]->pszSubFolder, nullptr);
    }
    KeyMap_FreeScriptCommands();

    for (int i = 0; i < 12; ++i) File(L"s" + std::to_wstring(i) + L".js");
    ASSERT_EQ(KeyMap_ScanScriptFolder(root.c_str(), L"", 100, 110), S_OK);
    EXPECT_EQ(Items().size(), 10u);
}

TEST_F(ScriptTree, ShortcutsToScriptsAreTakenAndOthersSkipped) {
    const std::wstring library = File(L"tool.dll.bin");
    const std::wstring text = File(L"notes.txt");
    Folder(L"targets");
    const std::wstring dll = File(L"targets\\tool.dll");
    if (!Shortcut(L"Tool.lnk", dll, L"A tool") || !Shortcut(L"Notes.lnk", text, L"")) GTEST_SKIP() << "no shortcuts";
    ASSERT_EQ(KeyMap_ScanScriptFolder(root.c_str(), L"", 1, 50), S_OK);
    std::vector<const tHVSCRIPTCOMMAND*> fromShortcuts;
    for (const tHVSCRIPTCOMMAND* item : Items())
        if (item->pszShortcutPath) fromShortcuts.push_back(item);
    ASSERT_EQ(fromShortcuts.size(), 1u);
    EXPECT_STREQ(fromShortcuts[0]->pszTitle, L"Tool");
    EXPECT_EQ(std::wstring(fromShortcuts[0]->pszShortcutPath), root + L"\\Tool.lnk");
    EXPECT_EQ(lstrcmpiW(fromShortcuts[0]->pszPath, dll.c_str()), 0);
    const wchar_t* description = nullptr;
    KeyMap_GetScriptCommandPath(fromShortcuts[0]->cmd.wId, &description);
    EXPECT_STREQ(description, L"A tool");
    EXPECT_EQ(std::wstring(KeyMap_GetScriptCommandFile(fromShortcuts[0]->cmd.wId)), root + L"\\Tool.lnk");
}

TEST(ScriptScan, ShortOrMissingRootsGiveNothing) {
    EXPECT_EQ(KeyMap_ScanScriptFolder(nullptr, L"", 1, 2), S_FALSE);
    EXPECT_EQ(KeyMap_ScanScriptFolder(L"C:", L"", 1, 2), S_FALSE);
    EXPECT_EQ(KeyMap_GetScriptCommandList(), nullptr);
}

} // namespace keymapcmds_test
