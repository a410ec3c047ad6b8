// Opening through the real crale.exe with windows: a project opens in the background with its progress shown
// and can be cancelled, and missing media are reported while the project opens.
#include "crale_projects.h"
#include "crale_runner.h"

#include "media/mpool/tests/wav_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace crale_openwindow_test {

using cralerun::RunCrale;
using cralerun::RunOptions;
using cralerun::RunResult;
using namespace craleproj;
using craleproj::Narrow; // before any other test file's helper of that name

std::wstring TitleOf(HWND window) {
    wchar_t title[300] = {};
    GetWindowTextW(window, title, 300);
    return title;
}

class CraleOpenWindow : public testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder(L"crale_openwindow");
        sound = folder + L"tone.wav";
        WriteBytes(sound, MakeToneWav(48000, 2, 4800));
    }
    std::wstring folder, sound;
};

TEST_F(CraleOpenWindow, AProjectOpensInTheBackgroundWithItsProgressAndCanBeCancelled) {
    const std::wstring big = folder + L"big.crp";
    WriteProject(big, sound, 2, 200000);

    enum { kWaitingForProgress, kCancelled, kDone } stage = kWaitingForProgress;
    std::wstring progressTitle, afterTitle;
    RunOptions options;
    options.whileRunning = [&](HANDLE, HWND frame) {
        if (!frame) return true;
        HWND bar = FindWindowExW(frame, nullptr, L"HvStatusBar", nullptr);
        HWND cancel = bar ? GetDlgItem(bar, 2) : nullptr;
        const std::wstring title = TitleOf(frame);
        switch (stage) {
            case kWaitingForProgress:
                // The title shows how far the open is, and the status bar offers to cancel it.
                if (cancel && IsWindowVisible(cancel) && title.find(L'%') != std::wstring::npos) {
                    progressTitle = title;
                    SendMessageW(cancel, BM_CLICK, 0, 0);
                    stage = kCancelled;
                }
                return true;
            case kCancelled:
                if (cancel && IsWindowVisible(cancel)) return true;
                afterTitle = title;
                stage = kDone;
                return false;
            default:
                return false;
        }
    };
    RunResult r = RunCrale(Quoted(L"-OPEN:", big), options);
    ASSERT_EQ(stage, kDone) << r.log;
    EXPECT_NE(r.errors.find("The operation was cancelled"), std::string::npos) << r.errors;
    EXPECT_EQ(r.exitCode, 1u) << "the last task of the run was cancelled\n" << r.log;
    EXPECT_NE(progressTitle.find(L"Untitled - Crale"), std::wstring::npos)
        << "the progress stands before the title of the project still current";
    EXPECT_EQ(afterTitle, L"Untitled - Crale 12.0") << "the cancelled project never became current";
}

TEST_F(CraleOpenWindow, MissingMediaAreNamedAndTheProjectOpensWithThemOffline) {
    const std::wstring gone = folder + L"gone.wav";
    WriteBytes(gone, MakeToneWav(48000, 2, 4800));
    const std::wstring project = folder + L"offline.crp";
    WriteProject(project, gone, 1, 2);
    DeleteFileW(gone.c_str());

    std::wstring title;
    RunOptions options;
    options.whileRunning = [&](HANDLE, HWND frame) {
        if (!frame) return true;
        title = TitleOf(frame);
        return title.find(L"offline") == std::wstring::npos;
    };
    RunResult r = RunCrale(Quoted(L"-OPEN:", project), options);
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    EXPECT_NE(title.find(L"offline"), std::wstring::npos) << "the project became current\n" << r.log;
    EXPECT_NE(r.errors.find("could not be found"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(Narrow(gone)), std::string::npos) << "the box names the missing file\n" << r.errors;
}

} // namespace crale_openwindow_test
