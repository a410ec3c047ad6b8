// The application object brings up the framework preferences and the DrawDib pool, with the preference file
// in a temporary roaming folder that a derived application reports as its application-data folder.
#include "rizu/divazaz/hvexec.h"
#include "testapp.h"

#include "hvcore/hvfile.h"
#include "rizu/cgraphics/hvdibdrawmode.h"
#include "rizu/hvdrawdib.h"
#include "rizu/hvfwprefs.h"

#include <gtest/gtest.h>

#include <string>

using namespace divtest;

namespace {

// An application whose roaming folder is a fresh temporary one.
class RoamingApp : public CHvApp {
public:
    explicit RoamingApp(const std::wstring& folder) : m_folder(folder + L"\\") {}
    HRESULT GetAppDataFolder(wchar_t* buffer, int size) override {
        if (!buffer || size <= 0) return E_INVALIDARG;
        if (static_cast<int>(m_folder.size()) >= size) return HV_E_PATHTOOLONG;
        lstrcpyW(buffer, m_folder.c_str());
        return S_OK;
    }

private:
    std::wstring m_folder;
};

class AppPrefs : public testing::Test {
protected:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        m_folder = std::wstring(base) + L"apprefs_" + std::to_wstring(GetCurrentProcessId());
        HvDeleteDirectoryTree(m_folder.c_str(), TRUE);
        CreateDirectoryW(m_folder.c_str(), nullptr);
        HvDib_SetDrawMode(HVDIB_DRAWMODE_AUTO);
    }
    void TearDown() override {
        HvDeleteDirectoryTree(m_folder.c_str(), TRUE);
        HvDib_SetDrawMode(HVDIB_DRAWMODE_AUTO);
    }

    AppPtr Start(uint32_t features = HVEXEC_F_DEFAULT, uint32_t startupFlags = 0) {
        auto* app = new RoamingApp(m_folder);
        if (startupFlags) app->SetStartupFlag(startupFlags, true);
        HRESULT hr = S_OK;
        AppPtr started = StartApp(features, &hr, app);
        EXPECT_EQ(hr, S_OK);
        return started;
    }
    std::wstring FilePath() const { return m_folder + L"\\HVFWPrefs.xml"; }
    bool FileExists() const { return GetFileAttributesW(FilePath().c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::string ReadFile() const {
        HANDLE f = CreateFileW(FilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (f == INVALID_HANDLE_VALUE) return {};
        std::string bytes(GetFileSize(f, nullptr), '\0');
        DWORD read = 0;
        ::ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(f);
        return bytes;
    }
    void WriteFile(const std::string& bytes) const {
        HANDLE f = CreateFileW(FilePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(f);
    }

    std::wstring m_folder;
};

std::string PrefFile(const std::string& prefs) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ROOT><PREFS>" + prefs + "</PREFS></ROOT>\r\n";
}

} // namespace

TEST_F(AppPrefs, AFreshProfileStartsWithDefaultsAndShutdownWritesNothing) {
    AppPtr app = Start();
    ASSERT_TRUE(app);
    CHvFRMWRKPrefs* prefs = app->GetFrameworkPrefs();
    ASSERT_NE(prefs, nullptr);
    ASSERT_NE(prefs->GetPrefs(), nullptr) << "the table is registered";
    EXPECT_FALSE(prefs->IsSaveEnabled()) << "a hosted program marks the set itself";
    EXPECT_EQ(std::wstring(prefs->GetFilePath()), FilePath());
    EXPECT_EQ(prefs->GetPrefs()->fShowSplash, 1);
    EXPECT_EQ(prefs->GetPrefs()->dwSplashDelay, 3000);
    EXPECT_DOUBLE_EQ(prefs->GetPrefs()->flUIBlendLevel, 0.2);
    EXPECT_DOUBLE_EQ(prefs->GetPrefs()->flUISaturationLevel, 0.5);
    EXPECT_STREQ(prefs->GetPrefs()->szCurrentSkyn, L"");
    EXPECT_NE(HvPrefs_GetHost(), nullptr);
    wchar_t folder[MAX_PATH];
    ASSERT_EQ(HvPrefs_GetHost()->GetAppDataFolder(folder, MAX_PATH), S_OK);
    EXPECT_EQ(std::wstring(folder), m_folder + L"\\") << "the store asks the derived application";
    EXPECT_EQ(HvPrefs_GetHost()->GetStartupFlags(), 0u);

    // The default feature word asks for the DrawDib pool: it lends handles.
    CHvDrawDibManager* pool = app->GetDrawDibManager();
    ASSERT_NE(pool, nullptr);
    HDRAWDIB a = nullptr, b = nullptr;
    ASSERT_EQ(pool->Acquire(&a), S_OK);
    ASSERT_EQ(pool->Acquire(&b), S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool->Release(&a), S_OK);
    EXPECT_EQ(pool->Release(&b), S_OK);

    app->Term();
    EXPECT_EQ(app->GetFrameworkPrefs(), nullptr);
    EXPECT_EQ(app->GetDrawDibManager(), nullptr);
    EXPECT_EQ(HvPrefs_GetHost(), nullptr) << "the host goes with the application";
    EXPECT_FALSE(FileExists());
}

TEST_F(AppPrefs, TheStoredFileSteersDrawingAndTheSkinAndAMarkedSetIsSavedAtShutdown) {
    WriteFile(
        PrefFile("<PREF name=\"eDrawDibMode\" type=\"Int32\"><VERSION>1</VERSION><VALUE>2</VALUE></PREF>"
                 "<PREF name=\"szCurrentSkyn\" type=\"String\"><VERSION>4</VERSION>"
                 "<VALUE>Dark.skn</VALUE></PREF>"
                 "<PREF name=\"fEnableXPThemes\" type=\"Bool\"><VERSION>1</VERSION>"
                 "<VALUE>0</VALUE></PREF>"));
    AppPtr app = Start();
    ASSERT_TRUE(app);
    CHvFRMWRKPrefs* prefs = app->GetFrameworkPrefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->GetPrefs()->eDrawDibMode, 2);
    EXPECT_EQ(HvDib_GetDrawMode(), 2) << "loading hands the mode to the imaging code";
    wchar_t skin[64] = L"x";
    ASSERT_EQ(app->GetCurrentSkin(skin, 64), S_OK);
    EXPECT_STREQ(skin, L"Dark.skn");
    wchar_t small[5];
    app->GetCurrentSkin(small, 5);
    EXPECT_STREQ(small, L"Dark") << "cut to the caller's buffer";

    // A change, then the mark the framework main routine sets when its start-up completes.
    prefs->GetPrefs()->dwSplashDelay = 500;
    prefs->GetPrefs()->eDrawDibMode = 0;
    prefs->SetSaveEnabled(TRUE);
    app->Term();
    const std::string file = ReadFile();
    EXPECT_NE(file.find("name=\"dwSplashDelay\""), std::string::npos) << file;
    EXPECT_NE(file.find("<VALUE>500</VALUE>"), std::string::npos) << file;
    EXPECT_NE(file.find("Dark.skn"), std::string::npos) << file;
    EXPECT_EQ(file.find("eDrawDibMode"), std::string::npos) << "back at its default: not stored";
}

TEST_F(AppPrefs, TheStoredThemeChoiceReachesTheSkinManager) {
    WriteFile(
        PrefFile("<PREF name=\"fEnableXPThemes\" type=\"Bool\"><VERSION>1</VERSION><VALUE>0</VALUE></PREF>"));
    AppPtr app = Start();
    ASSERT_TRUE(app);
    ASSERT_NE(app->GetFrameworkPrefs(), nullptr);
    EXPECT_EQ(app->GetFrameworkPrefs()->GetPrefs()->fEnableXPThemes, 0);
    ASSERT_NE(app->GetSkinManager(), nullptr);
    EXPECT_FALSE(app->GetSkinManager()->GetSettings().fEnableThemes);
}

TEST_F(AppPrefs, AResetAtStartUpDeletesTheFileAndLoadsDefaults) {
    WriteFile(
        PrefFile("<PREF name=\"dwSplashDelay\" type=\"Int32\"><VERSION>1</VERSION><VALUE>9</VALUE></PREF>"));
    AppPtr app = Start(HVEXEC_F_DEFAULT, HVAPP_SF_PREFSRESET);
    ASSERT_TRUE(app);
    EXPECT_FALSE(FileExists());
    EXPECT_EQ(app->GetFrameworkPrefs()->GetPrefs()->dwSplashDelay, 3000);
}

TEST_F(AppPrefs, WithoutTheFeatureBitThereIsNoDrawDibPool) {
    AppPtr app = Start(HVEXEC_F_SKINMANAGER);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->GetDrawDibManager(), nullptr);
    EXPECT_NE(app->GetFrameworkPrefs(), nullptr) << "the framework preferences always exist";
}
