// The program's key maps are read from the folder and file that the live preferences record names, so that the
// maps a run reads are the ones the preferences dialog shows and the shut-down writes back.
#include "shell/frameres.h"
#include "shell/keymaps.h"

#include "dialogs/prefs/prefs.h"
#include "rizu/divazaz/hvkeymapset.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace keymaps_test {

std::wstring TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    return std::wstring(base) + L"crale_keymaps_" + std::to_wstring(GetCurrentProcessId());
}

void WriteFile(const std::wstring& path, const std::string& content) {
    std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
    out << content;
}

class KeyMapPreferences : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_AppPrefs;
        folder_ = TempFolder();
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    void TearDown() override {
        HvApp_UnloadKeyMaps();
        g_AppPrefs = saved_;
        for (const wchar_t* name : {L"\\keyboard.ini", L"\\mine.ini"}) DeleteFileW((folder_ + name).c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // The key the loaded maps give the about box, 0 when none.
    static UINT AboutKey() {
        tHVHOTKEY stroke = {};
        return HvApp_FindCommandKey(ID_CRALE_ABOUT, &stroke) ? stroke.wKey : 0;
    }
    tHVAPPPREFS saved_ = {};
    std::wstring folder_;
};

TEST_F(KeyMapPreferences, TheFolderAndFileOfTheRecordAreRead) {
    WriteFile(folder_ + L"\\keyboard.ini", "[Global]\r\nHelp.About=F11\r\n");
    WriteFile(folder_ + L"\\mine.ini", "[Global]\r\nHelp.About=F7\r\n");
    lstrcpynW(g_AppPrefs.keyboardMappingFolder, folder_.c_str(), 260);

    g_AppPrefs.currentKeyboardMappingFile[0] = 0;
    ASSERT_EQ(HvApp_LoadKeyMaps(), S_OK);
    EXPECT_EQ(AboutKey(), static_cast<UINT>(VK_F11)) << "without a file name the folder's default map is read";
    EXPECT_STREQ(static_cast<const wchar_t*>(KeyMapSet_GetPath(KeyMap_GetGlobalSet())),
                 (folder_ + L"\\keyboard.ini").c_str());

    lstrcpynW(g_AppPrefs.currentKeyboardMappingFile, L"mine.ini", 260);
    ASSERT_EQ(HvApp_LoadKeyMaps(), S_OK);
    EXPECT_EQ(AboutKey(), static_cast<UINT>(VK_F7)) << "the record's file is the map in use";
}

} // namespace keymaps_test
