#include "rizu/divazaz/hvkeymapcmds.h"
#include "rizu/divazaz/hvkeymapfile.h"
#include "rizu/divazaz/hvkeymapset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace keymapfile_test {

constexpr uint16_t kCopy = 11, kPaste = 12, kDelete = 13, kExit = 14, kFind = 15;

tHVKEYCOMMAND g_commands[] = {
    {L"Edit.Copy", kCopy, 0, 0, 0, nullptr},     {L"Edit.Paste", kPaste, 0, 0, 0, nullptr},
    {L"Edit.Delete", kDelete, 0, 0, 0, nullptr}, {L"File.Exit", kExit, 0, 0, 0, nullptr},
    {L"Edit.Find", kFind, FHK_USES_SHIFT, 0, 0, L"Find"}, {nullptr, 0, 0, 0, 0, nullptr},
};

const tHVKEYBINDING g_mainDefaults[] = {
    {'C', 0, FHK_CTRL | FHK_NOPERSIST, kCopy},
    {VK_DELETE, 0, FHK_NOPERSIST, kDelete},
    {HVKEY_TABLE_END, 0, 0, 0},
};
const tHVKEYBINDING g_unnamedDefaults[] = {{'Q', 0, FHK_CTRL, kExit}, {HVKEY_TABLE_END, 0, 0, 0}};

std::vector<tHVKEYBINDING> Contents(const tHVLIST* l) {
    if (!l) return {};
    auto* b = reinterpret_cast<const tHVKEYBINDING*>(l->pItems);
    return std::vector<tHVKEYBINDING>(b, b + l->nItems);
}

bool Holds(const tHVLIST* l, uint16_t key, uint16_t second, uint16_t modifiers, uint16_t command) {
    for (const tHVKEYBINDING& b : Contents(l))
        if (b.wKey == key && b.wSecondKey == second && (b.wModifiers & FHK_MODIFIERS) == modifiers &&
            b.wCommand == command)
            return true;
    return false;
}

std::wstring ReadValue(const std::wstring& path, const wchar_t* section, const wchar_t* name) {
    wchar_t value[600] = L"";
    GetPrivateProfileStringW(section, name, L"", value, 600, path.c_str());
    return value;
}

std::vector<std::wstring> ValueNames(const std::wstring& path, const wchar_t* section) {
    wchar_t names[4000] = L"";
    const DWORD got = GetPrivateProfileStringW(section, nullptr, L"", names, 4000, path.c_str());
    std::vector<std::wstring> out;
    for (const wchar_t* n = names; n < names + got && *n; n += wcslen(n) + 1) out.emplace_back(n);
    return out;
}

// The global key-map set over two contexts (the unnamed one and "Main") and a key-map file in a folder of
// its own.
class KeyMapFileTest : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"crale_keymapfile_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"\\keyboard.ini";
        DeleteFileW(path.c_str());
        rows[0] = {&unnamed, L"", g_unnamedDefaults, g_commands};
        rows[1] = {&main, L"Main", g_mainDefaults, g_commands};
        KeyMap_SetFolder(folder.c_str());
        KeyMap_SetFileName(L"keyboard.ini");
        KeyMap_ResetLoadReport();
    }
    void TearDown() override {
        KeyMap_Reset();
        KeyMap_SetFolder(L"");
        DeleteFileW(path.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    void WriteFile(const std::string& bytes) {
        std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary);
        out << bytes;
    }
    HRESULT Load() { return KeyMap_Initialize(2, rows); }

    std::wstring folder, path;
    tHVLIST* unnamed = nullptr;
    tHVLIST* main = nullptr;
    tHVKEYMAPCONTEXT rows[2];
};

} // namespace keymapfile_test

namespace keymapfile_test {

TEST(KeyMapText, FormatsStrokesAndChords) {
    struct Case {
        tHVKEYBINDING b;
        const wchar_t* text;
    } cases[] = {
        {{'C', 0, FHK_CTRL, 1}, L"Ctrl+C"},
        {{'K', 'A', FHK_CTRL, 1}, L"Ctrl+K,A"},
        {{186, 0, FHK_CTRL, 1}, L"Ctrl+VK_186"},
        {{226, 0, 0, 1}, L"VK_226"},
        {{227, 0, 0, 1}, L"VK_227"}, // outside the layout range: the key-name rule gives the same form
        {{183, 0, 0, 1}, L"Launch App 2"},
        {{VK_F5, VK_OEM_2, FHK_SHIFT | FHK_USES_CTRL, 1}, L"Shift+F5,VK_191"},
        {{0, 0, FHK_CTRL, 1}, L""},
    };
    for (const Case& c : cases) {
        wchar_t text[64];
        KeyMap_FormatBinding(text, 64, &c.b);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(KeyMapText, ParsesEveryFormOfAKeyAndRefusesTheRest) {
    struct Case {
        const wchar_t* text;
        int ok;
        uint16_t key, modifiers;
    } cases[] = {
        {L"vk65", 1, 65, 0},          {L"VK_065", 1, 65, 0},   {L"65", 1, 65, 0},
        {L"a", 1, 'A', 0},             {L"Ctrl+VK_186", 1, 186, FHK_CTRL},
        {L"  shift+ctrl+Page Down ", 1, VK_NEXT, FHK_SHIFT | FHK_CTRL},
        {L"Alt+F12", 1, VK_F12, FHK_ALT}, {L";Delete", 1, VK_DELETE, 0},
        {L"%", 0, 0, 0},               {L"Ctrl+", 0, 0, 0},     {L"", 0, 0, 0},
        {L"255", 0, 0, 0},             {L"99999", 0, 0, 0},     {L"0", 1, '0', 0},
        {L"12x", 0, 0, 0},             {L"Nonsense", 0, 0, 0},
    };
    for (const Case& c : cases) {
        tHVKEYBINDING b = {0, 0, FHK_USES_REPEAT | FHK_ALT, 0};
        const wchar_t* end = nullptr;
        EXPECT_EQ(KeyMap_ParseKey(c.text, &b, &end), c.ok) << std::string(c.text, c.text + wcslen(c.text));
        if (!c.ok) continue;
        EXPECT_EQ(b.wKey, c.key);
        EXPECT_EQ(b.wModifiers, c.modifiers | FHK_USES_REPEAT) << "flag bits kept, modifiers replaced";
        EXPECT_EQ(*end, 0);
    }
    // Every key written reads back.
    for (unsigned key = 1; key < 255; ++key) {
        tHVKEYBINDING in = {static_cast<uint16_t>(key), 0, FHK_CTRL | FHK_SHIFT, 1}, out = {};
        wchar_t text[64];
        ASSERT_GT(KeyMap_FormatBinding(text, 64, &in), 0) << key;
        ASSERT_EQ(KeyMap_ParseKey(text, &out, nullptr), 1) << key;
        EXPECT_EQ(out.wKey, key);
        EXPECT_EQ(out.wModifiers, FHK_CTRL | FHK_SHIFT);
    }
}

TEST_F(KeyMapFileTest, AHandWrittenFileOverridesAndRemovesDefaults) {
    WriteFile("[Main]\r\n"
              "Edit.Copy=Ctrl+Insert;Ctrl+K,A\r\n"
              "Null.0=Delete\r\n"
              "Edit.Find=Ctrl+Shift+Alt+K, Ctrl+B\r\n"
              "No.Such.Command=F7\r\n"
              "[]\r\n"
              "File.Exit=F4\r\n");
    ASSERT_EQ(Load(), S_OK);
    ASSERT_TRUE(main);
    EXPECT_TRUE(Holds(main, VK_INSERT, 0, FHK_CTRL, kCopy));
    EXPECT_TRUE(Holds(main, 'K', 'A', FHK_CTRL, kCopy)) << "a chord";
    EXPECT_TRUE(Holds(main, 'C', 0, FHK_CTRL, kCopy)) << "the default stays";
    EXPECT_FALSE(Holds(main, VK_DELETE, 0, 0, kDelete)) << "Null.0 removed the default";
    EXPECT_TRUE(Holds(main, 'K', 'B', FHK_CTRL | FHK_SHIFT | FHK_ALT, kFind))
        << "modifier names before the second key are read and ignored";
    for (const tHVKEYBINDING& b : Contents(main))
        if (b.wCommand == kFind) EXPECT_TRUE(b.wModifiers & FHK_USES_SHIFT) << "the command's flags";
    EXPECT_EQ(Contents(main).size(), 4u) << "the unknown command is ignored";
    EXPECT_EQ(Contents(unnamed).size(), 1u) << "the unnamed context is never read";
    EXPECT_EQ(KeyMap_GetLoadReport()->unreadValues, 0);
}

TEST_F(KeyMapFileTest, SavingWritesOnlyTheUsersBindingsAndRemovals) {
    ASSERT_EQ(Load(), S_OK);
    // The user adds two strokes to Paste, removes Delete and rebinds Ctrl+C to Find.
    const tHVKEYBINDING added[] = {{'V', 0, FHK_CTRL, kPaste}, {VK_INSERT, 0, FHK_SHIFT, kPaste}};
    for (const tHVKEYBINDING& b : added) ASSERT_EQ(KeyMap_ApplyBinding(&b, &main, nullptr, 0), S_OK);
    const tHVKEYBINDING removed = {VK_DELETE, 0, 0, kDelete};
    ASSERT_EQ(KeyMap_ApplyBinding(&removed, &main, nullptr, 1), S_OK);
    const tHVKEYBINDING rebound = {'C', 0, FHK_CTRL, kFind};
    ASSERT_EQ(KeyMap_ApplyBinding(&rebound, &main, nullptr, 0), S_OK);
    KeyMap_Save(0);

    EXPECT_EQ(ReadValue(path, L"Main", L"Edit.Paste"), L"Shift+Insert;Ctrl+V");
    EXPECT_EQ(ReadValue(path, L"Main", L"Edit.Find"), L"Ctrl+C");
    EXPECT_EQ(ReadValue(path, L"Main", L"Null.0"), L"Delete");
    EXPECT_EQ(ReadValue(path, L"Main", L"Null.1"), L"") << "the rebound default is no removal";
    EXPECT_EQ(ReadValue(path, L"Main", L"Edit.Copy"), L"");
    EXPECT_TRUE(ValueNames(path, L"").empty()) << "the unnamed context is never written";

    // Read back, the file gives the same list.
    const std::vector<tHVKEYBINDING> saved = Contents(main);
    KeyMap_Reset();
    main = nullptr;
    ASSERT_EQ(Load(), S_OK);
    const std::vector<tHVKEYBINDING> loaded = Contents(main);
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(loaded[i].wKey, saved[i].wKey) << i;
        EXPECT_EQ(loaded[i].wCommand, saved[i].wCommand) << i;
    }
}

TEST_F(KeyMapFileTest, DefaultsModesWriteTheDefaultsAside) {
    ASSERT_EQ(Load(), S_OK);
    KeyMap_Save(1);
    EXPECT_EQ(ReadValue(path, L"Main.Default", L"Edit.Copy"), L"Ctrl+C");
    EXPECT_EQ(ReadValue(path, L"Main.Default", L"Edit.Delete"), L"Delete");
    EXPECT_EQ(ReadValue(path, L"Main", L"Edit.Copy"), L"");
    KeyMap_Save(2);
    EXPECT_EQ(ReadValue(path, L"Main", L"Edit.Copy"), L"Ctrl+C");
    EXPECT_EQ(ReadValue(path, L"Main.Default", L"Edit.Copy"), L"Ctrl+C") << "mode 2 leaves the aside section";
}

TEST_F(KeyMapFileTest, AnEmptyListLeavesItsOldSection) {
    WriteFile("[Main]\r\nEdit.Paste=F2\r\n");
    ASSERT_EQ(Load(), S_OK);
    tHVLIST* empty = nullptr;
    ASSERT_EQ(KeyMap_CreateFromDefaults(nullptr, &empty), S_OK);
    EXPECT_EQ(KeyMap_WriteSection(empty, g_mainDefaults, L"Main", path.c_str(), 0), 1);
    EXPECT_EQ(KeyMap_WriteSection(nullptr, g_mainDefaults, L"Main", path.c_str(), 0), 1);
    KeyMap_DestroyList(empty, 1);
    EXPECT_EQ(ReadValue(path, L"Main", L"Edit.Paste"), L"F2");
}

TEST_F(KeyMapFileTest, DamagedFilesGiveTheDefaultsAndAReportAndStayUntouched) {
    struct Case {
        const char* name;
        std::string bytes;
        int damaged, unread;
    } cases[] = {
        {"binary", std::string("\x7f" "ELF\0\0\x01\x02[Main]\r\nEdit.Paste=F2\r\n", 29), 1, 0},
        {"modifier alone", "[Main]\r\nEdit.Paste=Ctrl+\r\n", 0, 1},
        {"number out of range", "[Main]\r\nEdit.Paste=VK_99999;%\r\n", 0, 1},
        {"good then bad", "[Main]\r\nEdit.Paste=F2;%\r\nEdit.Find=F3\r\n", 0, 1},
        {"huge", std::string(1 << 21, 'x'), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.bytes);
        KeyMap_ResetLoadReport();
        ASSERT_EQ(Load(), S_OK);
        const tHVKEYMAPLOADREPORT* report = KeyMap_GetLoadReport();
        EXPECT_EQ(report->fileDamaged, c.damaged);
        EXPECT_EQ(report->unreadValues, c.unread);
        EXPECT_TRUE(Holds(main, 'C', 0, FHK_CTRL, kCopy)) << "defaults stay";
        if (c.damaged) {
            EXPECT_EQ(std::wstring(report->damagedFile), path);
            EXPECT_FALSE(Holds(main, VK_F2, 0, 0, kPaste)) << "nothing is read from a damaged file";
        } else {
            EXPECT_EQ(std::wstring(report->firstUnread), L"[Main] Edit.Paste");
        }
        KeyMap_Reset();
        main = unnamed = nullptr;
        std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary | std::ios::ate);
        EXPECT_EQ(static_cast<size_t>(in.tellg()), c.bytes.size()) << "loading never writes";
    }
}

TEST_F(KeyMapFileTest, DisplayNameFileNameAndCommandLists) {
    ASSERT_EQ(Load(), S_OK);
    tHVKEYMAPSET* set = KeyMap_GetGlobalSet();
    KeyMapSet_WriteName(set, L"My keys");
    EXPECT_STREQ(KeyMapSet_ReadName(set), L"My keys");
    wchar_t name[8];
    EXPECT_EQ(KeyMap_GetFileName(nullptr, 0), 12);
    EXPECT_EQ(KeyMap_GetFileName(name, 8), 7);
    EXPECT_STREQ(name, L"keyboar");
    KeyMap_SetFileName(L"");
    EXPECT_EQ(KeyMap_GetFileName(nullptr, 0), 12) << "an empty name means the default file";

    const tHVLIST* names = KeyMap_GetContextCommandNames(L"main");
    ASSERT_TRUE(names);
    EXPECT_EQ(names, KeyMap_GetContextCommandNames(L"Main")) << "built once per table";
    ASSERT_EQ(names->nItems, 5);
    EXPECT_STREQ(KeyMap_CommandAt(names, 0)->pszName, L"Edit.Copy");
    EXPECT_STREQ(KeyMap_CommandAt(names, 4)->pszName, L"File.Exit");
    tHVKEYBINDING b = {};
    EXPECT_EQ(KeyMap_LookupCommand(L"edit.find", &b, names), 1);
    EXPECT_EQ(b.wCommand, kFind);
    EXPECT_EQ(b.wModifiers, FHK_USES_SHIFT);
    EXPECT_EQ(KeyMap_LookupCommand(L"Edit.Nothing", &b, names), 0);
    EXPECT_EQ(b.wCommand, 0);
    EXPECT_STREQ(KeyMap_FindCommandName(names, kExit), L"File.Exit");
    EXPECT_STREQ(KeyMap_CommandDisplayText(KeyMap_FindCommandByName(names, L"Edit.Find")), L"Find");
    EXPECT_STREQ(KeyMap_CommandDisplayText(KeyMap_FindCommandByName(names, L"Edit.Copy")), L"Edit.Copy");
    EXPECT_EQ(KeyMap_GetContextCommandNames(L"Elsewhere"), nullptr);
}

TEST_F(KeyMapFileTest, RegisteredCommandsJoinEveryContextsNames) {
    ASSERT_EQ(KeyMap_RegisterCommand(L"Script.Hello", 40000, 0, 0, 0, L"Hello"), S_OK);
    WriteFile("[Main]\r\nScript.Hello=Ctrl+H\r\n");
    ASSERT_EQ(Load(), S_OK);
    EXPECT_TRUE(Holds(main, 'H', 0, FHK_CTRL, 40000));
    const tHVLIST* names = KeyMap_GetContextCommandNames(L"Main");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->nItems, 6);
    KeyMap_Reset();
    KeyMap_FreeRegisteredCommands();
    main = nullptr;
}

TEST(KeyMapCopies, AUISetBindsTheGlobalContextsWithListsOfItsOwn) {
    tHVLIST* live = nullptr;
    tHVKEYMAPCONTEXT rows[] = {{&live, L"Main", keymapfile_test::g_mainDefaults, keymapfile_test::g_commands}};
    KeyMap_SetFolder(L"");
    ASSERT_EQ(KeyMap_Initialize(1, rows), S_OK);
    tHVKEYMAPSET copy;
    KeyMapSet_Construct(&copy);
    const tHVKEYMAPUICONTEXT wanted[] = {{nullptr, L"Main", 0}};
    ASSERT_EQ(KeyMapSet_BindContexts(&copy, wanted, 1), S_OK);
    EXPECT_EQ(KeyMapSet_BindContexts(&copy, wanted, 1), S_FALSE);
    ASSERT_EQ(KeyMapSet_LoadAll(&copy), S_OK);
    tHVKEYMAPCONTEXT* own = KeyMapSet_FindContext(&copy, L"Main");
    ASSERT_TRUE(own && own->ppList && *own->ppList);
    EXPECT_NE(*own->ppList, live) << "a list of its own";
    EXPECT_EQ((*own->ppList)->nItems, live->nItems);
    KeyMapSet_Destroy(&copy, 0);
    EXPECT_TRUE(KeyMap_IsGlobalLiveList(live)) << "the live list outlives the copy";

    tHVKEYMAPSET bad;
    KeyMapSet_Construct(&bad);
    const tHVKEYMAPUICONTEXT unknown[] = {{nullptr, L"Nowhere", 0}};
    EXPECT_EQ(KeyMapSet_BindContexts(&bad, unknown, 1), E_UNEXPECTED);
    KeyMapSet_Destroy(&bad, 0);
    KeyMap_Reset();
}

} // namespace keymapfile_test
