#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_hooks.h"
#include "dialogs/prefs/prefs_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace prefs_machine_test {

class TempFolder {
public:
    TempFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"prefs_machine_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        for (const std::wstring& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring File(const wchar_t* name) {
        std::wstring f = path_ + name;
        HANDLE h = CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        files_.push_back(f);
        return f;
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

TEST(PrefsMachine, RamPreviewSizeFollowsThePhysicalMemory) {
    const uint64_t mb = 1 << 20;
    EXPECT_EQ(Prefs_RamPreviewMBFor(1024 * mb), 200u) << "the smaller of 256 and 320, clamped";
    EXPECT_EQ(Prefs_RamPreviewMBFor(512 * mb), 64u);
    EXPECT_EQ(Prefs_RamPreviewMBFor(700 * mb), 158u);
    EXPECT_EQ(Prefs_RamPreviewMBFor(2048 * mb), 200u);
    EXPECT_EQ(Prefs_RamPreviewMBFor(64 * 1024 * mb), 200u);
    EXPECT_EQ(Prefs_RamPreviewMBFor(0), 64u);
    const uint32_t here = Prefs_DefaultRamPreviewMB();
    EXPECT_GE(here, 64u);
    EXPECT_LE(here, 200u);
}

TEST(PrefsMachine, TheCaptureApplicationIsKeptFoundOrLeftAsItWas) {
    TempFolder folder;
    auto p = std::make_unique<tHVAPPPREFS>(Prefs_Defaults);
    lstrcpyW(p->videoCaptureApp, folder.File(L"Captor70.EXE").c_str());
    EXPECT_EQ(Prefs_DetectCaptureApp(p.get()), 1);
    lstrcpyW(p->videoCaptureApp, folder.File(L"other.exe").c_str());
    EXPECT_EQ(Prefs_DetectCaptureApp(p.get()), 0);
    const std::wstring gone = folder.Path() + L"captor60.exe";
    lstrcpyW(p->videoCaptureApp, gone.c_str());
    EXPECT_EQ(Prefs_DetectCaptureApp(p.get()), 1) << "a deleted configured application keeps its kind";
    EXPECT_EQ(std::wstring(p->videoCaptureApp), gone) << "and its path, while the program folder has none";
    p->videoCaptureApp[0] = 0;
    EXPECT_EQ(Prefs_DetectCaptureApp(p.get()), 0);
}

TEST(PrefsMachine, TheAudioEditorKindComesFromItsFileName) {
    TempFolder folder;
    auto p = std::make_unique<tHVAPPPREFS>(Prefs_Defaults);
    lstrcpyW(p->soundEditor, folder.File(L"PellorStudio110.exe").c_str());
    EXPECT_EQ(Prefs_DetectAudioEditor(p.get()), 2);
    lstrcpyW(p->soundEditor, folder.File(L"pellor90.EXE").c_str());
    EXPECT_EQ(Prefs_DetectAudioEditor(p.get()), 1);
    const std::wstring unknown = folder.File(L"waves.exe");
    lstrcpyW(p->soundEditor, unknown.c_str());
    EXPECT_EQ(Prefs_DetectAudioEditor(p.get()), 0);
    EXPECT_EQ(lstrcmpiW(p->soundEditor, unknown.c_str()), 0) << "an unknown editor keeps its path";
}

TEST(PrefsMachine, RegisteredEditorsAreFoundThroughTheirClassRegistrations) {
    TempFolder folder;
    const std::wstring editor = folder.File(L"Pellor100.exe");
    const std::wstring component = folder.File(L"OmbrelShell.dll");
    const std::wstring ombrel = folder.File(L"Ombrel.exe");
    const wchar_t* audioKey = L"CLSID\\{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E03}\\LocalServer32";
    const wchar_t* imageKey = L"CLSID\\{A3E1C7F2-0B94-4D6E-8F15-72C4B9D03A61}\\InprocServer32";
    RegSetKeyValueW(HKEY_CLASSES_ROOT, audioKey, nullptr, REG_SZ, editor.c_str(),
                    static_cast<DWORD>((editor.size() + 1) * 2));
    RegSetKeyValueW(HKEY_CLASSES_ROOT, imageKey, nullptr, REG_SZ, component.c_str(),
                    static_cast<DWORD>((component.size() + 1) * 2));
    auto p = std::make_unique<tHVAPPPREFS>(Prefs_Defaults);
    EXPECT_EQ(Prefs_DetectAudioEditor(p.get()), 1);
    EXPECT_EQ(lstrcmpiW(p->soundEditor, editor.c_str()), 0);
    EXPECT_EQ(Prefs_DetectImageEditor(p.get()), 1);
    EXPECT_EQ(lstrcmpiW(p->ombrelPath, ombrel.c_str()), 0);
    lstrcpyW(p->ombrelPath, component.c_str());
    EXPECT_EQ(Prefs_DetectImageEditor(p.get()), 2) << "a configured path of another name";
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"CLSID\\{6C9B7D4E-52A1-4F0B-9E63-1D2A7C8B5E03}");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"CLSID\\{A3E1C7F2-0B94-4D6E-8F15-72C4B9D03A61}");
}

TEST(PrefsMachine, AnUnusableProjectsFolderIsReplacedByAWritableOne) {
    TempFolder folder;
    wchar_t path[260];
    lstrcpyW(path, folder.Path().c_str());
    Prefs_DefaultProjectsFolder(path, 260);
    EXPECT_EQ(std::wstring(path), folder.Path()) << "a writable folder is kept";

    PrefsHooks hooks = {};
    static std::wstring root;
    root = folder.Path();
    hooks.getProjectRootFolderPath = [](HWND, wchar_t* buffer, int capacity, int) {
        lstrcpynW(buffer, root.c_str(), capacity);
        return 1;
    };
    Prefs_SetHooks(&hooks);
    const int32_t legacy = g_AppPrefs.legacyArvexPathBehaviorInEffect;
    g_AppPrefs.legacyArvexPathBehaviorInEffect = 0;
    lstrcpyW(path, L"Q:\\no\\such\\drive");
    Prefs_DefaultProjectsFolder(path, 260);
    EXPECT_EQ(std::wstring(path), folder.Path()) << "the project root folder";
    g_AppPrefs.legacyArvexPathBehaviorInEffect = 1;
    lstrcpyW(path, L"Q:\\no\\such\\drive");
    Prefs_DefaultProjectsFolder(path, 260);
    EXPECT_NE(path[0], 0) << "the program folder or the temporary folder";
    EXPECT_NE(std::wstring(path), L"Q:\\no\\such\\drive");
    g_AppPrefs.legacyArvexPathBehaviorInEffect = legacy;
    Prefs_SetHooks(nullptr);
}

} // namespace prefs_machine_test
