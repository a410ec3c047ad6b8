#include "rizu/divazaz/keysui/hvkeysdlg.h"
#include "rizu/divazaz/tests/testapp.h"

#include "rizu/divazaz/hvkeymapfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvkeysdlg_test {

using divtest::AppPtr;
using divtest::StartApp;

constexpr uint16_t kCopy = 11, kPaste = 12, kDelete = 13, kExit = 14, kFind = 15;

tHVKEYCOMMAND g_commands[] = {
    {L"Edit.Copy", kCopy, 0, 0, 0, nullptr},     {L"Edit.Paste", kPaste, 0, 0, 0, nullptr},
    {L"Edit.Delete", kDelete, 0, 0, 0, nullptr}, {L"File.Exit", kExit, 0, 0, 0, nullptr},
    {L"Edit.Find", kFind, 0, 0, 0, nullptr},     {nullptr, 0, 0, 0, 0, nullptr},
};
const tHVKEYBINDING g_globalDefaults[] = {{'C', 0, FHK_CTRL, kCopy}, {HVKEY_TABLE_END, 0, 0, 0}};
const tHVKEYBINDING g_mainDefaults[] = {
    {VK_DELETE, 0, 0, kDelete},
    {VK_F2, 0, 0, kPaste},
    {VK_F2, 0, FHK_SHIFT, kPaste},
    {VK_F2, 0, FHK_CTRL, kPaste},
    {HVKEY_TABLE_END, 0, 0, 0},
};
const tHVKEYMAPUICONTEXT g_offered[] = {{L"Everywhere", L"Global", 0}, {L"Main window", L"Main", HVKEYMAPUI_F_PLAINKEYS}};

bool Holds(const tHVLIST* l, uint16_t key, uint16_t modifiers, uint16_t command) {
    if (!l) return false;
    const auto* b = reinterpret_cast<const tHVKEYBINDING*>(l->pItems);
    for (int i = 0; i < l->nItems; ++i)
        if (b[i].wKey == key && (b[i].wModifiers & FHK_MODIFIERS) == modifiers && b[i].wCommand == command) return true;
    return false;
}

class KeysPaneTest : public testing::Test {
protected:
    void SetUp() override {
        app = StartApp();
        ASSERT_TRUE(app);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"crale_keyspane_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        rows[0] = {&unnamed, L"", nullptr, g_commands};
        rows[1] = {&global, L"Global", g_globalDefaults, g_commands};
        rows[2] = {&main, L"Main", g_mainDefaults, g_commands};
        KeyMap_SetFolder(folder.c_str());
        KeyMap_SetFileName(L"keyboard.ini");
        ASSERT_EQ(KeyMap_Initialize(3, rows), S_OK);
        parent = CreateWindowW(L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(parent);
        pane = new CHvKeyMapUI(2, g_offered);
        ASSERT_EQ(pane->Create(IDD_HVKEYMAPUI, parent, IDC_HVKEYS_PANE), S_OK);
        ASSERT_TRUE(IsWindow(pane->m_hWnd));
        ASSERT_EQ(pane->Contexts().size(), 2u);
    }
    void TearDown() override {
        if (parent) DestroyWindow(parent);
        delete pane;
        KeyMap_Reset();
        KeyMap_SetFileName(L"keyboard.ini");
        KeyMap_SetFolder(L"");
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + L"\\*.ini").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do DeleteFileW((folder + L"\\" + found.cFileName).c_str());
            while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }

    HvKeyMapUIContext* Context(const wchar_t* name) {
        for (HvKeyMapUIContext* c : pane->Contexts())
            if (c->name == name) return c;
        return nullptr;
    }
    std::vector<const HvKeyMapRow*> RowsOf(HvKeyMapUIContext* context, uint16_t command, bool visibleOnly = false) {
        std::vector<const HvKeyMapRow*> out;
        for (HVPROPITEM* child = context->item->firstChild; child; child = child->next) {
            const HvKeyMapRow* row = KeyMapUI_RowOf(child);
            if (!row || !row->command || row->command->wId != command) continue;
            if (visibleOnly && (child->state & HVPI_HIDDEN)) continue;
            out.push_back(row);
        }
        return out;
    }
    void Select(HvKeyMapUIContext* context, uint16_t command) {
        for (HVPROPITEM* child = context->item->firstChild; child; child = child->next) {
            const HvKeyMapRow* row = KeyMapUI_RowOf(child);
            if (row && row->command && row->command->wId == command) {
                ASSERT_TRUE(KeyMapUI_SelectItem(pane, child));
                return;
            }
        }
        FAIL() << "no row of command " << command;
    }
    void Enter(uint16_t key, uint16_t modifiers) {
        const tHVHOTKEY stroke = {key, 0, modifiers};
        pane->SetStroke(&stroke);
    }

    AppPtr app;
    std::wstring folder;
    tHVLIST* unnamed = nullptr;
    tHVLIST* global = nullptr;
    tHVLIST* main = nullptr;
    tHVKEYMAPCONTEXT rows[3];
    HWND parent = nullptr;
    CHvKeyMapUI* pane = nullptr;
};

} // namespace hvkeysdlg_test

namespace hvkeysdlg_test {

TEST_F(KeysPaneTest, OneRowPerBindingAndAFilterThatIgnoresCase) {
    HvKeyMapUIContext* mainContext = Context(L"Main");
    ASSERT_TRUE(mainContext && mainContext->item);
    EXPECT_EQ(mainContext->display, L"Main window");
    EXPECT_EQ(RowsOf(mainContext, kPaste).size(), 3u) << "three bindings, three rows";
    ASSERT_EQ(RowsOf(mainContext, kExit).size(), 1u);
    EXPECT_EQ(RowsOf(mainContext, kExit)[0]->binding, -1) << "a command without bindings has one row";

    pane->SetFilter(L"PAS");
    EXPECT_EQ(pane->GetFilter(), L"pas");
    EXPECT_EQ(RowsOf(mainContext, kPaste, true).size(), 3u);
    EXPECT_EQ(RowsOf(mainContext, kExit, true).size(), 0u);
    pane->SetFilter(L"dit.fi");
    EXPECT_EQ(RowsOf(mainContext, kFind, true).size(), 1u) << "the text anywhere in the name";
    pane->SetFilter(L"");
    EXPECT_EQ(RowsOf(mainContext, kExit, true).size(), 1u);
}

TEST_F(KeysPaneTest, TheGlobalContextTakesOnlyStrokesWithCtrlOrAltOrOutsideTheTypingKeys) {
    const HvKeyMapUIContext* globalContext = Context(L"Global");
    const HvKeyMapUIContext* mainContext = Context(L"Main");
    struct Case {
        uint16_t key, modifiers;
        bool global;
    } cases[] = {
        {VK_SPACE, 0, false}, {'A', 0, false},       {'A', FHK_SHIFT, false}, {VK_BACK, 0, false},
        {'7', 0, false},      {'A', FHK_CTRL, true}, {'A', FHK_ALT, true},    {VK_F5, 0, true},
        {VK_NUMPAD1, 0, true},
    };
    for (const Case& c : cases) {
        const tHVHOTKEY stroke = {c.key, 0, c.modifiers};
        EXPECT_EQ(pane->IsStrokeAllowed(stroke, globalContext), c.global) << c.key << "/" << c.modifiers;
        EXPECT_TRUE(pane->IsStrokeAllowed(stroke, mainContext)) << "plain keys may be bound in Main";
    }
}

TEST_F(KeysPaneTest, AddingAStrokeTakesItFromAnotherCommandOfTheContextOnlyAndOKMakesItLive) {
    HvKeyMapUIContext* mainContext = Context(L"Main");
    Select(mainContext, kFind);
    Enter(VK_F2, 0);
    ASSERT_EQ(pane->AddBinding(), S_OK);
    EXPECT_TRUE(Holds(mainContext->working, VK_F2, 0, kFind));
    EXPECT_FALSE(Holds(mainContext->working, VK_F2, 0, kPaste)) << "Paste lost F2";
    EXPECT_EQ(RowsOf(mainContext, kPaste).size(), 2u);

    Select(mainContext, kExit);
    Enter('C', FHK_CTRL);
    ASSERT_EQ(pane->AddBinding(), S_OK);
    EXPECT_TRUE(Holds(mainContext->working, 'C', FHK_CTRL, kExit));
    EXPECT_TRUE(Holds(Context(L"Global")->working, 'C', FHK_CTRL, kCopy)) << "the other context keeps it";
    EXPECT_TRUE(pane->AnyChanges());
    EXPECT_FALSE(Holds(main, VK_F2, 0, kFind)) << "nothing live before OK";

    pane->ApplyOK();
    EXPECT_TRUE(Holds(main, VK_F2, 0, kFind));
    EXPECT_TRUE(Holds(main, 'C', FHK_CTRL, kExit));
    EXPECT_TRUE(KeyMap_IsGlobalLiveList(main));
}

TEST_F(KeysPaneTest, SaveAsWritesANamedMapAndDeleteFallsBackToTheDefault) {
    ASSERT_EQ(pane->GetMapCount(), 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(pane->m_hWnd, IDC_HVKEYS_DELETE))) << "the default map stays";
    EXPECT_EQ(pane->DeleteSelectedMap(false), E_ACCESSDENIED);
    EXPECT_EQ(pane->SaveAs(L"[Default]"), E_ACCESSDENIED);
    EXPECT_EQ(pane->SaveAs(L"..\\outside"), E_INVALIDARG);
    EXPECT_EQ(pane->SaveAs(L""), E_INVALIDARG);

    HvKeyMapUIContext* mainContext = Context(L"Main");
    Select(mainContext, kExit);
    Enter(VK_F9, 0);
    ASSERT_EQ(pane->AddBinding(), S_OK);
    ASSERT_EQ(pane->SaveAs(L"Mine"), S_OK);
    const std::wstring file = folder + L"\\Mine.ini";
    wchar_t text[64] = L"";
    GetPrivateProfileStringW(L"HvKeyMap", L"Name", L"", text, 64, file.c_str());
    EXPECT_STREQ(text, L"Mine");
    GetPrivateProfileStringW(L"Main", L"File.Exit", L"", text, 64, file.c_str());
    EXPECT_STREQ(text, L"F9");
    EXPECT_EQ(pane->GetMapCount(), 2);
    EXPECT_EQ(pane->GetMap(pane->GetSelectedMap())->strFileName, CHvString(L"Mine.ini"));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(pane->m_hWnd, IDC_HVKEYS_DELETE)));

    ASSERT_EQ(pane->DeleteSelectedMap(false), S_OK);
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(pane->GetMapCount(), 1);
    wchar_t name[32];
    KeyMap_GetFileName(name, 32);
    EXPECT_STREQ(name, L"keyboard.ini") << "the map in use is the default one again";
}

} // namespace hvkeysdlg_test
